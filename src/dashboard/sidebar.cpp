/*
 * Builds the dashboard's left column and keeps it in step with the store. The constructor lays out
 * the brand, the scrolling page list and the user card, then watches six store signals; refresh()
 * pushes the current page, the badges and the user name into the widgets. A click does not select
 * its row directly: it sets the store's page, and the selection comes back through refresh(). Two
 * flags carry state between these steps: one lets the selection after a click animate, the other
 * holds back scrolling until the list is on screen.
 */
#include "dashboard/sidebar.h"

#include "dashboard/sidebaritem.h"
#include "dashboard/sidebarusercard.h"
#include "store/appstore.h"
#include "store/sidebarfigures.h"
#include "theme/ds.h"
#include "theme/sectionlabel.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// --- style
constexpr qreal kBrandSize = 21;
constexpr qreal kBrandTracking = -0.4;
constexpr QMargins kBrandMargins{18, 40, 18, 0};
constexpr int kBrandGap = 6;
constexpr QMargins kListMargins{12, 0, 12, 12};
constexpr int kGroupSpacing = 4;
constexpr int kItemSpacing = 3;
constexpr QMargins kGroupLabelMargins{10, 18, 0, 6};
constexpr int kCardOuterMargin = 14;

// The product's name and a full stop in a fainter colour, painted: a rich-text
// label would build a text document for two coloured runs.
class BrandMark : public QWidget
{
public:
    explicit BrandMark(QWidget *parent) : QWidget(parent)
    {
        QFont brandFont = ThemeFont::rounded(kBrandSize, QFont::Bold);
        brandFont.setLetterSpacing(QFont::AbsoluteSpacing, kBrandTracking);
        setFont(brandFont);
        setAccessibleName(name());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Name and dot are measured as one string. toSize() rounds to the nearest pixel, so one
        // more is added to keep the dot from being cut: 92.4 becomes 92, then 93.
        return QSizeF(metrics.horizontalAdvance(name() + dot()), metrics.height()).toSize() + QSize(1, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF metrics(font());
        // drawText() with a point takes the baseline, not the top: half the spare height centres
        // the line, and the ascent leads down from its top to the baseline.
        const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        painter.setPen(DS::text());
        painter.drawText(QPointF(0, baseline), name());
        painter.setPen(DS::faint());
        painter.drawText(QPointF(metrics.horizontalAdvance(name()), baseline), dot());
    }

private:
    static QString name() { return QStringLiteral("Tarnwick"); }
    static QString dot() { return QStringLiteral("."); }
};
} // namespace

// Built on the first call and shared by reference. The order here is the order on screen. A page
// belongs in one group only: the constructor makes a row for each entry, and m_items would keep
// just the last row of a repeated page.
const QList<Sidebar::Group> &Sidebar::groups()
{
    static const QList<Group> all{
        {QStringLiteral("Analytics"), {DashPage::overview, DashPage::usage, DashPage::sessions}},
        {QStringLiteral("Planning"), {DashPage::board, DashPage::chat}},
        {QStringLiteral("Workspace"),
         {DashPage::servers, DashPage::routes, DashPage::actions, DashPage::views, DashPage::widgets,
          DashPage::settings}},
    };
    return all;
}

Sidebar::Sidebar(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *brand = new BrandMark(this);
    auto *brandRow = new QVBoxLayout;
    brandRow->setContentsMargins(kBrandMargins);
    brandRow->addWidget(brand);
    column->addLayout(brandRow);
    column->addSpacing(kBrandGap);

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the rows
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars hidden the list still scrolls, by the wheel and through revealSelected().
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new SidebarList(scroll);
    auto *groupsColumn = new QVBoxLayout(m_list);
    groupsColumn->setContentsMargins(kListMargins);
    groupsColumn->setSpacing(kGroupSpacing);
    for (const Group &group : groups()) {
        auto *groupColumn = new QVBoxLayout;
        groupColumn->setSpacing(kItemSpacing);
        auto *label = new SectionLabel(group.label, m_list);
        label->setContentsMargins(kGroupLabelMargins);
        groupColumn->addWidget(label);
        for (DashPage page : group.pages) {
            auto *item = new SidebarItem(page, m_list);
            m_items.insert(page, item);
            m_list->items.append(item);
            groupColumn->addWidget(item);
            connect(item, &QAbstractButton::clicked, this, [this, &store, page] {
                // A click on the current page must stop here: no page change would follow, and the
                // flag set below would wait and animate some later, unrelated change.
                if (store.dashPage() == page)
                    return;
                // Set before setDashPage(), so that the refresh brought on by the store's change
                // finds it.
                m_selectionChosen = true;
                emit pageChosen(page);
                store.setDashPage(page);
            });
            connect(item, &SidebarItem::hoverChanged, this, [this](DashPage page, bool entered) {
                // A late leave of one row never clears the hover of the next.
                if (entered) {
                    // One pass lights the entered row and puts out the others, so at most one row
                    // hovers even if a leave never came. The selected row gets no hover look.
                    for (SidebarItem *other : std::as_const(m_list->items))
                        other->setHovering(other->page() == page && !other->isSelected());
                } else if (SidebarItem *left = m_items.value(page)) {
                    left->setHovering(false);
                }
            });
        }
        groupsColumn->addLayout(groupColumn);
    }
    groupsColumn->addStretch(1);
    scroll->setWidget(m_list);
    // setWidget() switches the widget's background fill on, so it can be switched off only after
    // that call.
    m_list->setAutoFillBackground(false);
    // The stretch gives the list the spare height and keeps the card at the foot of the column.
    column->addWidget(scroll, 1);

    m_card = new SidebarUserCard(store, this);

    auto *cardFrame = new QVBoxLayout;
    cardFrame->setContentsMargins(kCardOuterMargin, kCardOuterMargin, kCardOuterMargin,
                                  kCardOuterMargin);
    cardFrame->addWidget(m_card);
    column->addLayout(cardFrame);

    m_refresh = new VisibleRefresh(this, [this] { refresh(); });
    for (auto signal : {&AppStore::dashPageChanged, &AppStore::permissionsChanged, &AppStore::serversChanged,
                        &AppStore::sessionsChanged, &AppStore::settingsChanged, &AppStore::tickCountChanged})
        m_refresh->watch(&store, signal);
    // refresh() uses m_list, m_scroll and m_card, so the first run has to come after all three are
    // built.
    m_refresh->refreshNow();
}

void Sidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Cleared as it is read: a pending reveal scrolls once, and later shows leave the list where
    // the user scrolled it.
    if (!std::exchange(m_revealPending, false))
        return;
    // Once laid out at its size: a row that shows already leaves the list at its top.
    QMetaObject::invokeMethod(this, &Sidebar::revealSelected, Qt::QueuedConnection);
}

void Sidebar::revealSelected()
{
    // A page without a row gives null from the hash, and the list then stays where it is.
    if (SidebarItem *item = m_items.value(m_store.dashPage()))
        m_scroll->ensureWidgetVisible(item, 0, 0);
}

QString Sidebar::shownFirstName() const
{
    return m_card->shownFirstName();
}

QString Sidebar::shownComputerName() const
{
    return m_card->shownComputerName();
}

QWidget *Sidebar::userCard() const
{
    return m_card;
}

QToolButton *Sidebar::menuButton() const
{
    return m_card->menuButton();
}

// Reads everything anew, whichever signal came. The row setters return early on equal values, so a
// run that finds nothing new repaints no row.
void Sidebar::refresh()
{
    const DashPage current = m_store.dashPage();
    // Taken once for the whole loop, so the old row and the new one both spring after a click. A
    // page set from elsewhere finds false and switches at once.
    const bool chosen = std::exchange(m_selectionChosen, false);
    const SidebarFigures::BadgeCounts counts = SidebarFigures::badgeCounts(m_store);
    for (SidebarItem *item : std::as_const(m_list->items)) {
        item->setSelected(item->page() == current, chosen);
        // A clicked row usually still has the pointer on it, so its hover look is taken away as it
        // becomes the selected one.
        if (item->isSelected())
            item->setHovering(false);
        item->setBadge(SidebarFigures::badge(item->page(), counts), SidebarFigures::rowName(item->page(), counts));
    }
    // Below the window's minimum height the list scrolls: a newly chosen row
    // comes into sight. Not before the list is first laid out on screen: the
    // scroll area's view is then still its default size, and the list would
    // open scrolled, its top heading cut.
    if (std::exchange(m_selectedPage, current) != current) {
        if (m_scroll->isVisible())
            revealSelected();
        else
            m_revealPending = true;
    }
    const QString userName = m_store.settings().userName;
    // An empty user name equals the initial m_userName, so the first test alone would never hand
    // it to the card. The second does, for as long as the card shows no first name.
    if (userName != m_userName || m_card->shownFirstName().isEmpty()) {
        m_userName = userName;
        m_card->setUserName(userName);
    }
}
