#include "dashboard/dashboardview.h"

#include "dashboard/pagecrossfade.h"
#include "dashboard/pageframe.h"
#include "dashboard/pagefactory.h"
#include "dashboard/sidebar.h"
#include "dashboard/sidebaritem.h"
#include "store/appstore.h"
#include "theme/cozyshadoweffect.h"
#include "theme/ds.h"
#include "theme/keyboardaccess.h"
#include "theme/shapes.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <QVBoxLayout>

#include <utility>

namespace {
// --- style
constexpr int kPanelInset = 12;
constexpr qreal kPanelBorder = 1;
constexpr qreal kPanelBorderOpacity = 0.7;
constexpr qreal kShadowOpacity = 0.05;
constexpr qreal kShadowBlur = 20;
constexpr qreal kShadowOffset = 6;

// Drawn above the page: the window colour outside the panel's rounded
// corners, so scrolled content never shows there, and the panel's border.
class PanelCorners : public QWidget
{
public:
    explicit PanelCorners(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // A small repaint inside the page (a pulse, an age) meets neither corner nor border.
        if (!PagePanel::touchesEdge(rect(), event->rect()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = Shapes::roundedRect(rect(), PagePanel::radius);
        // The rectangle and the shape inside it, odd-even filled: only the corners.
        QPainterPath corners = shape;
        corners.addRect(rect());
        corners.setFillRule(Qt::OddEvenFill);
        painter.fillPath(corners, DS::window());
        const qreal half = kPanelBorder / 2;
        painter.setPen(QPen(DS::withOpacity(Qt::white, kPanelBorderOpacity), kPanelBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            Shapes::roundedRect(QRectF(rect()).adjusted(half, half, -half, -half), PagePanel::radius - half));
    }
};
} // namespace

PagePanel::PagePanel(QWidget *parent)
    : QWidget(parent)
    , m_corners(new PanelCorners(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PagePanel::setPage(QWidget *page)
{
    layout()->addWidget(page);
    m_corners->raise();
}

bool PagePanel::touchesEdge(const QRect &panel, const QRect &dirty)
{
    const int band = qCeil(radius + kPanelBorder);
    return !panel.adjusted(band, band, -band, -band).contains(dirty);
}

void PagePanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!touchesEdge(rect(), event->rect())) {
        painter.fillRect(event->rect(), DS::panel()); // away from the rounded corners: a plain fill
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::roundedRect(rect(), radius), DS::panel());
}

void PagePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_corners->setGeometry(rect());
}

QPalette DashboardView::lightPalette()
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? DS::faint() : DS::text();
        p.setColor(group, QPalette::Window, DS::window());
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, DS::card());
        p.setColor(group, QPalette::AlternateBase, DS::panel());
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, DS::faint());
        p.setColor(group, QPalette::Button, DS::card());
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, disabled ? DS::track() : DS::ink());
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, DS::card());
        p.setColor(group, QPalette::ToolTipText, DS::text());
        p.setColor(group, QPalette::Link, DS::blue());
        p.setColor(group, QPalette::LinkVisited, DS::blue());
        p.setColor(group, QPalette::Light, Qt::white);
        p.setColor(group, QPalette::Midlight, DS::panel());
        p.setColor(group, QPalette::Mid, DS::track());
        p.setColor(group, QPalette::Dark, DS::muted());
        p.setColor(group, QPalette::Shadow, DS::text());
    }
    return p;
}

DashboardView::DashboardView(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
{
    setPalette(lightPalette());
    KeyboardAccess::install();
    setAutoFillBackground(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new Sidebar(store, this);
    row->addWidget(m_sidebar);
    auto *panelFrame = new QVBoxLayout;
    panelFrame->setContentsMargins(0, kPanelInset, kPanelInset, kPanelInset);
    m_panel = new PagePanel(this);
    panelFrame->addWidget(m_panel);
    row->addLayout(panelFrame, 1);

    connect(m_sidebar, &Sidebar::pageChosen, this, [this] { m_animateNextChange = true; });
    connect(&store, &AppStore::dashPageChanged, this, &DashboardView::pageChanged);
}

PageCrossFade *DashboardView::pageFade() const
{
    return m_fade;
}

void DashboardView::pageChanged()
{
    const bool animate = std::exchange(m_animateNextChange, false);
    if (!isVisible())
        return;
    if (animate && m_page && m_shownPage != m_store.dashPage()) {
        PageCrossFade *before = m_fade;
        m_fade = PageCrossFade::start(m_panel, kPageSpring);
        delete before; // pictured in the new fade
    }
    showStorePage();
    if (m_fade)
        m_fade->raise(); // above the page just put in
}

void DashboardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownPage != m_store.dashPage())
        showStorePage();
    // A window opened with nothing focused starts on the shown page's row of
    // the sidebar, as a group of radio buttons does on its chosen one, rather
    // than on the first row whatever the page.
    if (!window()->focusWidget())
        if (SidebarItem *chosen = m_sidebar->item(m_store.dashPage()))
            chosen->setFocus(Qt::OtherFocusReason);
}

void DashboardView::showStorePage()
{
    const DashPage page = m_store.dashPage();
    if (m_page && m_shownPage == page)
        return;
    // An act inside the page (a card, a row, a link) opens the next one: the
    // focus goes to the new page's first useful place, before the old page
    // hides, so it never passes through the sidebar or a widget about to go.
    // A page chosen in the sidebar keeps the focus on its row.
    QWidget *focused = window()->focusWidget();
    const bool focusInPage = m_page && (!focused || m_page->isAncestorOf(focused));
    QPointer<QWidget> before = m_page;
    if (before)
        m_panel->layout()->removeWidget(before); // the new page alone takes the panel's room
    m_page = makePage(page, m_store, m_desktop, m_panel);
    m_shownPage = page;
    m_panel->setPage(m_page);
    m_page->show();
    if (focusInPage)
        if (auto *frame = qobject_cast<PageFrame *>(m_page.data()))
            if (QWidget *first = frame->firstFocus())
                first->setFocus(Qt::OtherFocusReason);
    if (before) {
        // Hidden at once (its shortcuts go with it); deleted once the click
        // or signal that got here has returned.
        before->hide();
        before->setParent(nullptr);
        before->deleteLater();
    }
}

void DashboardView::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    if (m_panel->geometry().contains(dirty)
        && !PagePanel::touchesEdge(m_panel->rect(), dirty.translated(-m_panel->pos())))
        return; // the panel paints all of it

    // The soft shadow is costly to draw: drawn once per size.
    const qreal ratio = devicePixelRatioF();
    if (m_background.size() != size() * ratio || m_backgroundPanel != m_panel->geometry()) {
        m_backgroundPanel = m_panel->geometry();
        m_background = QPixmap(size() * ratio);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(DS::window());
        QPainter background(&m_background);
        paintSoftShadow(background, m_panel->geometry(), PagePanel::radius, kShadowBlur, kShadowOffset,
                        kShadowOpacity);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}
