#pragma once

#include "store/widgetcontent.h"

#include <QWidget>

class AppStore;
class ElidedLabel;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class SymbolView;
class VisibleRefresh;

// The dark card of one desktop widget: a header line (icon, title, counter,
// close button) over the session's tasks, the usage gauges or the live
// activity rows. It recomputes only while visible and rebuilds its body only
// when what it shows has changed.
class WidgetView : public QWidget
{
    Q_OBJECT
public:
    WidgetView(AppStore &store, const WidgetSpec &spec, QWidget *parent = nullptr);

    const WidgetContent &content() const { return m_content; }
    QAbstractButton *closeButton() const { return m_close; }
    // Times the body was built; what it shows changed that often.
    int renderCount() const { return m_renders; }
    // Whether pos (in this view) is card background, where a press starts a drag.
    bool isBackground(const QPoint &pos) const;

    // Recomputes now, visible or not.
    void refresh();
    // Shows content (the body is rebuilt only when it differs).
    void setContent(const WidgetContent &content);

    // The card's width is fixed: its height is what wrapped texts need at it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void buildTasks();
    void buildGauges();
    void buildRows();

    AppStore &m_store;
    const WidgetSpec m_spec;
    WidgetContent m_content;
    bool m_hasContent = false;
    VisibleRefresh *m_refresh;
    int m_renders = 0;

    SymbolView *m_icon = nullptr;
    ElidedLabel *m_header = nullptr;
    QLabel *m_counter = nullptr;
    QAbstractButton *m_close = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
