/*
 * Builds one agent's collapsible card, a clickable header row over a grid of tiles, made once in
 * the constructor from a copy of the routes. Clicks travel outward only: the header emits its
 * agent and a tile emits its path, and the card does not open itself. The owner answers through
 * setOpen, which moves the accessible state, the chevron and the reveal together, and through
 * showPlaceAnswers, which hands look-up results down to the tiles.
 */
#include "notch/routes/routecard.h"

#include "notch/routes/routetile.h"
#include "store/placecheck.h"
#include "store/routesfigures.h"
#include "theme/accessiblerole.h"
#include "theme/agenticon.h"
#include "theme/ds.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"
#include "theme/plainlabel.h"
#include "theme/revealbox.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kPadding = 12;
constexpr int kSpacing = 10;
constexpr int kOpenMs = 200;
constexpr qreal kRadius = 14;
constexpr int kHeaderSpacing = 8;
constexpr qreal kIconSize = 18;
constexpr qreal kNameSize = 13;
constexpr qreal kCountSize = 12;
constexpr qreal kChevronSize = 11;
constexpr int kGridSpacing = 8;
constexpr int kColumnMinimum = 10;
const char *const kOpenChevron = "chevron.down";
const char *const kClosedChevron = "chevron.right";

// The header row takes clicks over its whole rectangle; its children draw it.
class HeaderButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so this empty body is what lets the class be
    // created at all.
    void paintEvent(QPaintEvent *) override {}
};

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color)
{
    QLabel *label = plainLabel(text, font, color);
    // Inside a button a label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}
}

RouteCard::RouteCard(const AgentRoutes &routes, const QString &home, QWidget *parent)
    : QWidget(parent)
    , m_routes(routes)
    , m_header(new HeaderButton)
    , m_count(textLabel(RoutesFigures::mcpShort(routes.mcpCount), ThemeFont::mono(kCountSize), DS::notchMuted()))
    , m_chevron(new SymbolView(kClosedChevron, kChevronSize, DS::notchMuted()))
    , m_grid(new QWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The fixed vertical policy holds the card at its size hint, so spare height in the list does
    // not stretch it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0); // the reveal below holds the gap under the header

    m_header->setObjectName("header");
    m_header->setCursor(Qt::PointingHandCursor);
    // Tab can reach the header, but a mouse click does not move the keyboard focus to it.
    m_header->setFocusPolicy(Qt::TabFocus);
    m_header->setAccessibleName(Agents::name(routes.agent));
    // A switch that opens the card's places: checked while they show.
    AccessibleRole::set(m_header, QAccessible::CheckBox);
    // Set by hand to match m_open, which starts false: setOpen returns early when nothing changes,
    // so it would not announce the initial closed state.
    AccessibleRole::setChecked(m_header, false);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kHeaderSpacing);
    row->addWidget(new AgentIcon(routes.agent, kIconSize));
    row->addWidget(textLabel(Agents::name(routes.agent), ThemeFont::system(kNameSize, QFont::DemiBold), DS::notchText()));
    m_count->setObjectName("count");
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(m_chevron);
    // The card only reports the click. Its owner decides, because opening one card may mean
    // closing another.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit headerClicked(m_routes.agent); });
    column->addWidget(m_header);

    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(kGridSpacing);
    for (int c = 0; c < RoutesFigures::kColumns; ++c) {
        // Equal stretch on every column, including those without a tile, keeps tile widths alike
        // when there are fewer tiles than columns.
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, kColumnMinimum);
    }
    const QColor agentColor = DS::fromRgb(Agents::color(routes.agent));
    for (int i = 0; i < routes.items.size(); ++i) {
        const RouteItem &item = routes.items[i];
        auto *tile = new RouteTile(item, agentColor, home, m_grid);
        // The path is copied into the lambda, since item refers into the constructor's argument
        // and may be gone by the time of a click.
        connect(tile, &QAbstractButton::clicked, this, [this, path = item.path] { emit placeClicked(path); });
        // The cell holds the column in x and the row in y, while addWidget takes the row first.
        const QPoint cell = RoutesFigures::gridCell(i);
        grid->addWidget(tile, cell.y(), cell.x());
        m_tiles.append(tile);
    }
    // The gap between header and grid opens and closes with the grid.
    m_reveal = new RevealBox(m_grid, kSpacing, kOpenMs, this);
    column->addWidget(m_reveal);
}

void RouteCard::setOpen(bool open, bool animated)
{
    // The owner calls this for its cards on every refresh, so an unchanged state must do nothing.
    // This also keeps an unanimated refresh from cutting short an opening that a click has just
    // started.
    if (open == m_open)
        return;
    m_open = open;
    AccessibleRole::setChecked(m_header, open);
    m_chevron->setSymbol(open ? kOpenChevron : kClosedChevron);
    // A card without tiles keeps its reveal shut, or the 10 pixel gap would open onto nothing. The
    // chevron and the checked state still follow open.
    m_reveal->setOpen(open && !m_tiles.isEmpty(), animated);
}

void RouteCard::showPlaceAnswers(const PlaceCheck &places)
{
    // Each tile is matched by its own path, so the order of the answers does not matter. as_const
    // keeps the loop from detaching the shared list.
    for (RouteTile *tile : std::as_const(m_tiles))
        tile->setExists(places.answer(tile->item().path));
}

QString RouteCard::countText() const
{
    return m_count->text();
}

void RouteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The corners outside this shape stay unpainted and show what lies behind the card.
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, DS::notchCard());
}
