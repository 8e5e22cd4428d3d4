/*
 * Paints the bar's glass, divider and sliding highlight, and leaves the icons to child buttons
 * lying on top. A click on a tab only sets the tab in the model; the model's change signal then
 * marks the button and moves the highlight, so a tab chosen elsewhere takes the same path.
 * Shortcut clicks go to the store and then to its callback that opens the dashboard. The buttons
 * are placed once, in the constructor, and the highlight and divider take their positions from the
 * buttons' geometry.
 */
#include "notch/notchtabbar.h"

#include "notch/notchcontroller.h"
#include "notch/notchbackdrop.h"
#include "notch/notchmodel.h"
#include "notch/tabicon.h"
#include "store/appstore.h"
#include "theme/accessiblerole.h"
#include "theme/behindwindowblur.h"
#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/spring.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
// --- style
constexpr int kPadding = 4;
constexpr int kSpacing = 4;
constexpr qreal kDividerWidth = 1;
constexpr qreal kDividerHeight = 16;
constexpr qreal kDividerPadding = 3;
constexpr qreal kDividerOpacity = 0.12;
constexpr qreal kHudFill = 0.06;       // the translucent bar stands in for a blur behind it
constexpr qreal kUnderBlack = 0.35;
constexpr qreal kBorderTop = 0.16, kBorderBottom = 0.04;
constexpr qreal kHighlightFill = 0.17;
constexpr qreal kHighlightBorder = 0.10;
constexpr qreal kBorderWidth = 1;
const Spring kSlideSpring{0.32, 0.82};

struct Shortcut {
    QString symbol;
    QString tip;
    DashPage page;
};
const QList<Shortcut> &shortcuts()
{
    // The header's chat, board and widgets accessors pick their buttons by index, 0 to 2, so this
    // order must match them.
    static const QList<Shortcut> list{{QStringLiteral("bubble.left"), QStringLiteral("Chat"), DashPage::chat},
                                      {QStringLiteral("rectangle.split.3x1"), QStringLiteral("Board"), DashPage::board},
                                      {QStringLiteral("square.grid.2x2"), QStringLiteral("Widgets"), DashPage::widgets}};
    return list;
}

QString tabSymbol(NotchTab tab)
{
    switch (tab) {
    case NotchTab::sessions: return QStringLiteral("rectangle.stack");
    case NotchTab::usage: return QStringLiteral("chart.bar.xaxis");
    case NotchTab::servers: return QStringLiteral("server.rack");
    case NotchTab::routes: return QStringLiteral("folder");
    case NotchTab::actions: return QStringLiteral("bolt");
    case NotchTab::views: return QStringLiteral("macwindow.on.rectangle");
    }
    return {};
}

// The divider with its padding on both sides: 3 + 1 + 3 = 7 px.
qreal dividerSlot() { return kDividerPadding * 2 + kDividerWidth; }

void strokeInside(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    // A pen is centred on its path, so the path moves in by half the pen's width; on the edge
    // itself, the outer half of the bar's border would be cut off by the widget.
    const qreal inset = kBorderWidth / 2;
    painter.strokePath(Shapes::capsule(rect.adjusted(inset, inset, -inset, -inset)), QPen(brush, kBorderWidth));
}
}

NotchTabBar::NotchTabBar(NotchController &controller, QWidget *parent)
    : QWidget(parent)
    , m_model(controller.model())
    , m_store(controller.store())
    , m_slide(new SpringAnimation(kSlideSpring, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // To screen readers the tabs are page tabs, the current one selected.
    setAccessibleName(QStringLiteral("Tabs"));
    AccessibleRole::set(this, QAccessible::PageTabList);

    qreal x = kPadding;
    for (NotchTab tab : NotchTabs::allCases()) {
        auto *button = new TabIcon(tabSymbol(tab), this);
        button->move(int(x), kPadding);
        button->setTip(NotchTabs::rawValue(tab));
        button->setAccessibleName(NotchTabs::rawValue(tab));
        AccessibleRole::set(button, QAccessible::PageTab);
        AccessibleRole::setChecked(button, false);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_model.setTab(tab); });
        m_tabs.append(button);
        x += TabIcon::kWidth + kSpacing;
    }
    // x already stands one spacing past the last tab, so tabs and shortcuts end up 4 + 7 + 4 = 15
    // px apart.
    x += dividerSlot() + kSpacing;
    for (const Shortcut &shortcut : shortcuts()) {
        auto *button = new TabIcon(shortcut.symbol, this);
        button->move(int(x), kPadding);
        button->setTip(shortcut.tip);
        button->setAccessibleName(shortcut.tip);
        connect(button, &QAbstractButton::clicked, this, [this, page = shortcut.page] { openDashboard(page); });
        m_shortcuts.append(button);
        x += TabIcon::kWidth + kSpacing;
    }

    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlight = value.toRectF();
        update();
    });
    connect(&m_model, &NotchModel::tabChanged, this, &NotchTabBar::followTab);
    connect(&m_store, &AppStore::permissionsChanged, this, &NotchTabBar::followPermissions);
    // The first highlight is set without a slide; it needs the buttons in place, as it is read
    // from their geometry.
    m_highlight = slotRect(m_model.tab());
    for (TabIcon *button : m_tabs)
        button->setSelected(button == tabButton(m_model.tab()));
    followPermissions();
}

TabIcon *NotchTabBar::tabButton(NotchTab tab) const
{
    // The buttons were appended in the order of allCases(), so the index fits both lists. A tab
    // missing there gives index -1 and thus null, which the callers here do not check for.
    return m_tabs.value(int(NotchTabs::allCases().indexOf(tab)));
}

bool NotchTabBar::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

QSize NotchTabBar::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

QRectF NotchTabBar::slotRect(NotchTab tab) const
{
    return QRectF(tabButton(tab)->geometry());
}

void NotchTabBar::followTab()
{
    // Every button is set, so the one selected before loses its mark.
    for (TabIcon *button : m_tabs)
        button->setSelected(button == tabButton(m_model.tab()));
    const QRectF target = slotRect(m_model.tab());
    if (isVisible()) {
        // The slide sets out from where the highlight is drawn now, so a second change in
        // mid-slide turns it towards the new tab without a jump.
        m_slide->animateTo(m_highlight, target);
        return;
    }
    // Stopped before the jump, as a running slide would write its next value over the highlight.
    m_slide->stop();
    m_highlight = target;
    update();
}

void NotchTabBar::followPermissions()
{
    tabButton(NotchTab::sessions)->setDot(!m_store.permissions().isEmpty());
}

void NotchTabBar::openDashboard(DashPage page)
{
    // Chat opens on the first active session, or with the selection cleared when none is active;
    // the other pages leave the selection alone.
    if (page == DashPage::chat) {
        const QList<AgentSession> active = m_store.activeSessions();
        m_store.setSelectedChatSession(active.isEmpty() ? std::nullopt : std::optional<QString>(active.first().id));
    }
    // Page and selection are in the store before the dashboard is asked to open; without a
    // callback they are still set.
    m_store.setDashPage(page);
    if (const auto &open = m_store.onOpenDashboard())
        open();
}

// A stopped slide leaves the highlight between two tabs, so it is put on the selected one and the
// bar shows it settled when it comes back.
void NotchTabBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (isSliding()) {
        m_slide->stop();
        m_highlight = slotRect(m_model.tab());
    }
}

void NotchTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(rect());
    const QPainterPath pill = Shapes::capsule(bar);
    // Nothing blurs the panel's own content under the bar (a tab springing
    // to a new height slides its cards beneath it): the glass is opaque, so
    // no card text reads through the bar.
    BehindWindowBlur::paint(painter, pill, false);
    // Two tints over the glass, first 35 % black to darken it, then 6 % white to lift it.
    painter.fillPath(pill, DS::withOpacity(Qt::black, kUnderBlack));
    painter.fillPath(pill, DS::withOpacity(Qt::white, kHudFill));
    QLinearGradient border(bar.topLeft(), bar.bottomLeft());
    border.setColorAt(0, DS::withOpacity(Qt::white, kBorderTop));
    border.setColorAt(1, DS::withOpacity(Qt::white, kBorderBottom));
    strokeInside(painter, bar, border);

    // QRect::right() is one less than the real edge, hence the + 1; the line then starts 4 + 3 = 7
    // px past the last tab. Its top lies at (36 - 16) / 2 = 10.
    const qreal dividerX = m_tabs.last()->geometry().right() + 1 + kSpacing + kDividerPadding;
    painter.fillRect(QRectF(dividerX, (bar.height() - kDividerHeight) / 2, kDividerWidth, kDividerHeight),
                     DS::withOpacity(Qt::white, kDividerOpacity));

    // Painted last, yet below the icons, since child widgets are drawn after their parent.
    painter.fillPath(Shapes::capsule(m_highlight), DS::withOpacity(Qt::white, kHighlightFill));
    strokeInside(painter, m_highlight, DS::withOpacity(Qt::white, kHighlightBorder));
}
