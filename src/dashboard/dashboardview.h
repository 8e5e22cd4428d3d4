#pragma once

#include "store/dashpage.h"
#include "theme/spring.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppStore;
class DesktopActions;
class PageCrossFade;
class PagePanel;
class Sidebar;

// The dashboard window's content: the sidebar beside a rounded panel that
// shows the page the store names. A page is built fresh whenever it becomes
// the current page; the one it replaces hides at once and is deleted later
// (the change may come from a click inside it). A page chosen in the sidebar
// cross-fades from the one before on a spring; every other change swaps at
// once. Hidden, the view does no work and catches up when shown.
class DashboardView : public QWidget
{
    Q_OBJECT
public:
    DashboardView(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    QWidget *currentPage() const { return m_page; }
    std::optional<DashPage> shownPage() const { return m_shownPage; }
    Sidebar *sidebar() const { return m_sidebar; }
    PagePanel *panel() const { return m_panel; }
    // The fade of the page before, while one runs.
    PageCrossFade *pageFade() const;

    static constexpr Spring kPageSpring{0.3, 0.8};

    // The dashboard's palette: light in every role, whatever the desktop's theme.
    static QPalette lightPalette();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void pageChanged();
    void showStorePage();

    AppStore &m_store;
    DesktopActions &m_desktop;
    Sidebar *m_sidebar;
    PagePanel *m_panel;
    QPointer<QWidget> m_page;
    QPointer<PageCrossFade> m_fade;
    bool m_animateNextChange = false;
    std::optional<DashPage> m_shownPage;
    QPixmap m_background; // window colour and the panel's shadow, for the current size
    QRect m_backgroundPanel;
};

// The rounded panel that holds the page; content is clipped to its corners.
class PagePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal radius = 28;

    explicit PagePanel(QWidget *parent = nullptr);
    void setPage(QWidget *page);
    // Whether a repaint of dirty reaches the panel's rounded corners or its
    // border; one that does not is covered by the panel's plain fill.
    static bool touchesEdge(const QRect &panel, const QRect &dirty);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_corners;
};
