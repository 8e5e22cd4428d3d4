#pragma once

#include "notch/notchexpandedview.h"
#include "notch/notchviewfactory.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class AppStore;
class NotchCollapsedView;
class NotchController;
class NotchExpandedView;
class NotchModel;

// The whole content of the notch panel: the collapsed or the expanded look
// hanging from the top edge, centred, on the notch backdrop. It keeps the
// model's hit rectangle equal to the frame of what it shows, and a click on
// the collapsed notch opens the panel pinned. The expanded look is built when
// the panel opens and thrown away when it closes.
class NotchRootView : public QWidget
{
    Q_OBJECT
public:
    NotchRootView(NotchController &controller, NotchViewFactory factory, QWidget *parent = nullptr);

    NotchCollapsedView *collapsedView() const { return m_collapsed; }
    NotchExpandedView *expandedView() const { return m_expanded; }
    // The visible content in the panel, ear margins included.
    QRectF contentRect() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void switchLook();
    void scheduleGlance();
    void refreshGlance();
    void relayout();

    NotchController &m_controller;
    NotchModel &m_model;
    AppStore &m_store;
    NotchViewFactory m_factory;
    NotchCollapsedView *m_collapsed;
    QPointer<NotchExpandedView> m_expanded;
    QRectF m_content;
    struct BackdropKey {
        QRectF content;
        bool expanded = false;
        qreal notchHeight = 0;
        qreal pixelRatio = 1;
        bool operator==(const BackdropKey &) const = default;
    };
    BackdropKey m_backdropKey;
    QPixmap m_backdrop;
    bool m_glancePending = false;
    bool m_glanceDirty = true;
};
