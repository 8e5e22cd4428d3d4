#pragma once

#include "notch/notchtab.h"
#include "store/dashpage.h"

#include <QList>
#include <QRectF>
#include <QWidget>

class AppStore;
class NotchController;
class NotchModel;
class SpringAnimation;
class TabIcon;

// The floating pill at the bottom of the open notch: one button per tab with
// a highlight that slides to the selected one, a thin divider, and the Chat,
// Board and Widgets shortcuts into the dashboard. The sessions button carries
// an orange dot while a permission prompt waits. 357 × 36.
class NotchTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 357;
    static constexpr int kHeight = 36;

    explicit NotchTabBar(NotchController &controller, QWidget *parent = nullptr);

    TabIcon *tabButton(NotchTab tab) const;
    TabIcon *chatButton() const { return m_shortcuts[0]; }
    TabIcon *boardButton() const { return m_shortcuts[1]; }
    TabIcon *widgetsButton() const { return m_shortcuts[2]; }
    // Where the highlight is drawn now (it slides while animating).
    QRectF highlightRect() const { return m_highlight; }
    bool isSliding() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followTab();
    void followPermissions();
    void openDashboard(DashPage page);
    QRectF slotRect(NotchTab tab) const;

    NotchModel &m_model;
    AppStore &m_store;
    QList<TabIcon *> m_tabs;
    QList<TabIcon *> m_shortcuts;
    QRectF m_highlight;
    SpringAnimation *m_slide;
};
