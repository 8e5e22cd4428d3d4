/*
 * Paints a dark card with two narrower cards rising behind its top edge, and fills it with a
 * header count, clickable session rows and three tallies. The constructor builds everything that
 * stays; setFigures() then writes each new set of figures and has KeyedRows match row widgets to
 * sessions by id. A row's icon and badge are fixed when it is built, so a changed agent or status
 * calls for a new row, while title and age are rewritten in place. The dates behind the shown ages
 * are kept from that same call, and addClockSteps() reads them later.
 */
#include "dashboard/overview/livenowcard.h"

#include "core/textutil.h"
#include "core/format.h"
#include "dashboard/colourdot.h"
#include "dashboard/overview/pulsingdot.h"
#include "store/appstore.h"
#include "theme/agenticon.h"
#include "theme/capsulelabel.h"
#include "store/clocksteps.h"
#include "store/sessionsfigures.h"
#include "store/spokenfigures.h"
#include "theme/shadowunderlay.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/keyedrows.h"
#include "theme/plainlabel.h"
#include "theme/pressable.h"
#include "theme/statuslook.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kInset = 20;
// The strip left above the face for the cards behind it. It equals the 12 by which kBackCardInset
// raises the outermost card; a greater raise would be clipped at the widget's top edge.
constexpr int kPeek = 12;
constexpr qreal kRadius = 22;
constexpr qreal kRowRadius = 12;
constexpr qreal kTallyRadius = 14;
constexpr int kBadge = 22;
constexpr qreal kBadgeSymbol = 10;
constexpr qreal kPauseSymbol = 8;
constexpr qreal kIdleSymbolOpacity = 0.6;
constexpr qreal kIdleFillOpacity = 0.18;
constexpr qreal kDoneFillOpacity = 0.85;
constexpr int kHeaderBottom = 14;
constexpr qreal kTitleSize = 19;
constexpr qreal kCountBadgeSize = 11.5;
constexpr QMarginsF kCountBadgePadding{9, 3, 9, 3};
constexpr int kRowSpacing = 4;
constexpr int kRowsBottom = 12;
constexpr int kTallySpacing = 8;
// Tiles are white at a low opacity over the dark face, so 0.06 here makes the tallies slightly
// lighter than the rows at 0.04.
constexpr qreal kTallyOpacity = 0.06;
constexpr int kTallyPadding = 12;
constexpr int kTallyLineSpacing = 2;
constexpr qreal kTallyCountSize = 22;
constexpr int kTallyDotSpacing = 5;
constexpr int kTallyDot = 6;
constexpr qreal kTallyLabelSize = 11.5;
constexpr qreal kIdleDotOpacity = 0.5;
constexpr qreal kRowOpacity = 0.04;
constexpr QMargins kRowPadding{10, 8, 10, 8};
constexpr int kRowLineSpacing = 11;
constexpr qreal kRowIcon = 26;
constexpr int kRowTextSpacing = 2;
constexpr qreal kRowTitleSize = 13;
constexpr qreal kRowDetailSize = 11;
// The two cards peeking out behind the face, outermost first.
constexpr QMarginsF kBackCardInset{26, -12, 26, 12};
// A negative top margin moves the edge up instead of in. The equal positive bottom margin keeps
// the height, so the lower edge ends above the face's own and stays hidden behind it.
constexpr QMarginsF kMiddleCardInset{13, -6, 13, 6};
const QColor kWhite = Qt::white;


// A round badge: a symbol on a filled circle.
class SymbolBadge : public QWidget
{
public:
    // The layout centres the symbol within the fixed square, so symbolSize has to stay below
    // kBadge for the circle to show around it.
    SymbolBadge(const QString &symbol, qreal symbolSize, const QColor &symbolColor, const QColor &fill, QWidget *parent)
        : QWidget(parent), m_fill(fill)
    {
        setFixedSize(kBadge, kBadge);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolView(symbol, symbolSize, symbolColor, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(QRectF(0, 0, kBadge, kBadge));
    }

private:
    QColor m_fill;
};

// The returned widget is new and belongs to parent. Nothing here changes a badge afterwards, which
// is why LiveRow::fits() compares the status.
QWidget *statusBadge(SessionStatus status, QWidget *parent)
{
    switch (status) {
    case SessionStatus::working: return new PulsingDot(DS::green(), parent);
    case SessionStatus::needsYou: return new SymbolBadge("hand.raised.fill", kBadgeSymbol, DS::ink(), DS::amber(), parent);
    case SessionStatus::idle:
        return new SymbolBadge("pause.fill", kPauseSymbol, DS::withOpacity(kWhite, kIdleSymbolOpacity),
                               DS::withOpacity(kWhite, kIdleFillOpacity), parent);
    case SessionStatus::done:
        return new SymbolBadge("checkmark", kBadgeSymbol, DS::ink(), DS::withOpacity(kWhite, kDoneFillOpacity), parent);
    }
    // A value outside the four cases gets an empty widget, so the caller can add the result to a
    // layout without a null check.
    return new QWidget(parent);
}

// A rounded translucent tile; clickable when given an action.
class Tile : public QWidget
{
public:
    // The body tests m_action, not action, which has been moved from by then. An empty action, as
    // the tallies pass, leaves a plain tile with no hand cursor and no button role.
    Tile(qreal radius, qreal opacity, std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_radius(radius), m_opacity(opacity), m_action(std::move(action))
    {
        if (m_action) {
            setCursor(Qt::PointingHandCursor);
            Pressable::attach(this, QAccessible::Button, m_action, {.ringRadius = radius});
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::withOpacity(kWhite, m_opacity));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is in the tile's own coordinates, as rect() is. Dragging off the tile
        // before letting go therefore cancels the click.
        if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    qreal m_radius;
    qreal m_opacity;
    std::function<void()> m_action;
};

// One session of the card: icon, title, project and age, status badge.
class LiveRow : public Tile
{
public:
    // Icon and badge are built from the session here and never replaced. The two text lines start
    // empty, so setSession() has to follow before the row shows anything useful.
    LiveRow(const AgentSession &session, std::function<void()> action, QWidget *parent)
        : Tile(kRowRadius, kRowOpacity, std::move(action), parent), m_agent(session.agent), m_status(session.status)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(kRowPadding);
        line->setSpacing(kRowLineSpacing);
        line->addWidget(new AgentIcon(session.agent, kRowIcon, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(kRowTextSpacing);
        m_title = new ElidedLabel(QString(), this);
        m_title->setFont(ThemeFont::system(kRowTitleSize, QFont::Medium));
        m_title->setColor(DS::notchText());
        m_detail = new ElidedLabel(QString(), this);
        m_detail->setFont(ThemeFont::system(kRowDetailSize));
        m_detail->setColor(DS::notchFaint());
        texts->addWidget(m_title);
        texts->addWidget(m_detail);
        line->addLayout(texts, 1);
        // The texts above take the stretch, so the badge keeps its own width at the trailing edge
        // and long titles give way first.
        line->addWidget(statusBadge(session.status, this), 0, Qt::AlignVCenter);
    }

    // Whether the row's icon and badge still fit the session.
    bool fits(const AgentSession &session) const { return session.agent == m_agent && session.status == m_status; }

    // Rewrites only what can change while fits() holds. A session without a title in the project
    // "api" shows "api" as its title, and "api" again before the age in the line below.
    void setSession(const AgentSession &session, Date now)
    {
        const QString title = session.title.isEmpty() ? session.project() : session.title;
        const QString detail = TextUtil::embedded(session.project()) + " · " + Format::relativeLong(session.updatedAt, now);
        // A refresh often brings the same words with only the age moved on, so a label whose text
        // is unchanged is left alone.
        if (m_title->text() != title)
            m_title->setText(title);
        if (m_detail->text() != detail)
            m_detail->setText(detail);
        // The status is a badge on screen and not part of either text line, so its word is added
        // here for screen readers.
        setAccessibleName(TextUtil::withoutIsolates(title + QStringLiteral(", ") + detail + QStringLiteral(", ")
                                                    + StatusLook::of(session.status).word));
    }

private:
    AgentKind m_agent;
    SessionStatus m_status;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
};
} // namespace

LiveNowCard::LiveNowCard(AppStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    // The cards' shadow, under the face only: the peeking cards stand on it.
    // It is a widget of its own under the card: a pulsing badge then repaints
    // itself alone, not the whole card through a shadow effect.
    new ShadowUnderlay(this, kRadius, QMarginsF(0, kPeek, 0, 0));

    auto *column = new QVBoxLayout(this);
    // The face starts kPeek below the widget's top, so the top margin is 12 + 20 = 32 to leave the
    // same 20 inside the face on every side.
    column->setContentsMargins(kInset, kPeek + kInset, kInset, kInset);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, kHeaderBottom);
    header->addWidget(plainLabel("Live now", ThemeFont::rounded(kTitleSize, QFont::DemiBold), kWhite, this));
    header->addStretch(1);
    m_badge = new CapsuleLabel("0/0", ThemeFont::rounded(kCountBadgeSize, QFont::Bold), kCountBadgePadding, DS::ink(),
                               DS::amber(), this);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The hint and the rows share the column. Hidden, the hint takes no room, so the rows move up
    // into its place.
    m_empty = new EmptyHint("moon.zzz.fill", "All agents are napping", "Start a session and it'll show up here.", true,
                            this);
    column->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(kRowSpacing);
    column->addLayout(m_rows);
    column->addSpacing(kRowsBottom);
    // Spare height goes here, which keeps the tallies at the bottom of a card stretched taller
    // than its content.
    column->addStretch(1);

    auto *tallies = new QHBoxLayout;
    tallies->setSpacing(kTallySpacing);
    // setFigures() writes the counts by position, so this order has to stay working, needs you,
    // idle.
    const struct
    {
        QString label;
        QColor color;
    } specs[] = {{SessionsFigures::statusWord(SessionStatus::working), DS::green()},
                 {SessionsFigures::statusWord(SessionStatus::needsYou), DS::amber()},
                 {QStringLiteral("Idle"), DS::withOpacity(kWhite, kIdleDotOpacity)}};
    for (const auto &spec : specs) {
        auto *tile = new Tile(kTallyRadius, kTallyOpacity, {}, this);
        auto *stack = new QVBoxLayout(tile);
        stack->setContentsMargins(kTallyPadding, kTallyPadding, kTallyPadding, kTallyPadding);
        stack->setSpacing(kTallyLineSpacing);
        QLabel *count = plainLabel("0", ThemeFont::rounded(kTallyCountSize, QFont::DemiBold), kWhite, tile);
        stack->addWidget(count);
        auto *line = new QHBoxLayout;
        line->setSpacing(kTallyDotSpacing);
        auto *dot = new ColourDot(kTallyDot, spec.color, tile);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        line->addWidget(plainLabel(spec.label, ThemeFont::system(kTallyLabelSize), DS::notchMuted(), tile));
        line->addStretch(1);
        stack->addLayout(line);
        tallies->addWidget(tile, 1);
        m_tallies.append(count);
    }
    column->addLayout(tallies);
}

// Can be called again and again: m_rowsById carries the row widgets from one call to the next, and
// now is the moment the ages are measured against.
void LiveNowCard::setFigures(const OverviewFigures::Live &live, Date now)
{
    m_badge->setText(live.badge);
    m_badge->setSpokenText(SpokenFigures::workingOf(live.working, live.total));
    m_tallies[0]->setText(QString::number(live.working));
    m_tallies[1]->setText(QString::number(live.needsYou));
    m_tallies[2]->setText(QString::number(live.idle));
    m_empty->setVisible(live.total == 0);

    // The callbacks give a session's key, build a row for it, and tell whether an existing row
    // still suits it. A session going from working to idle keeps its id but fails the last test.
    // The loop below relies on one widget per session, in the order of live.rows.
    const QList<QWidget *> rows = KeyedRows::sync(
        m_rows, m_rowsById, live.rows, [](const AgentSession &session) { return session.id; },
        [this](const AgentSession &session) -> QWidget * {
            // The row is a child of this card, so the captured pointer stays valid for as long as
            // the row can be clicked. The session itself plays no part: each row opens the same
            // page.
            return new LiveRow(session, [this] { m_store.setDashPage(DashPage::board); }, this);
        },
        [](QWidget &row, const AgentSession &session) { return static_cast<LiveRow &>(row).fits(session); });
    // Refilled from scratch, so dates of sessions no longer shown don't linger.
    m_shownAges.clear();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The cast holds because the factory above makes nothing but LiveRow widgets for this map.
        static_cast<LiveRow *>(rows[i])->setSession(live.rows[i], now);
        m_shownAges.append(live.rows[i].updatedAt);
    }
    m_rowWidgets = rows;
}

// Adds nothing until setFigures() has brought rows. The ages count as long ones because the rows
// write them with Format::relativeLong().
void LiveNowCard::addClockSteps(ClockSteps &steps) const
{
    for (Date date : m_shownAges)
        steps.longAge(date);
}

void LiveNowCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // In a card of 300 by 400 the face is 388 high from y 12. The outermost card is then 248 wide
    // from y 0 and the middle one 274 wide from y 6, both also 388 high. They have to be painted
    // from back to front, as each covers most of the one before.
    const QRectF face(0, kPeek, width(), height() - kPeek);
    p.setBrush(DS::stackBack());
    p.drawRoundedRect(face.marginsRemoved(kBackCardInset), kRadius, kRadius);
    p.setBrush(DS::stackMiddle());
    p.drawRoundedRect(face.marginsRemoved(kMiddleCardInset), kRadius, kRadius);
    p.setBrush(DS::ink());
    p.drawRoundedRect(face, kRadius, kRadius);
}
