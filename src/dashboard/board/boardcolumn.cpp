/*
 * Shows one titled column of the board: a header with a count over a scrolling stack of cards. The
 * constructor builds the fixed parts once, and setSessions then matches the cards to the sessions
 * picked for this column, keyed by session id. The count and the "Nothing here" label follow from
 * the order which that sync returns. Messages from the cards are passed on through the column's
 * own signal.
 */
#include "dashboard/board/boardcolumn.h"

#include "dashboard/board/boardcard.h"
#include "dashboard/colourdot.h"
#include "theme/ds.h"
#include "theme/keyedrows.h"
#include "theme/themefont.h"
#include "theme/slimscrollbar.h"

#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {
// --- style
constexpr int kPadding = 12;
constexpr int kSpacing = 10;
constexpr qreal kRadius = 14;
constexpr int kHeaderSide = 4;
constexpr int kDot = 7;
constexpr int kNothingMargin = 30;
constexpr qreal kTitleSize = 12;
constexpr qreal kCountSize = 12.5;
constexpr qreal kNothingSize = 13;
} // namespace

BoardColumn::BoardColumn(AppStore &store, DesktopActions &desktop, const QString &title, const QColor &accent,
                         QWidget *parent)
    : QWidget(parent), m_store(store), m_desktop(desktop), m_accent(accent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kHeaderSide, 0, kHeaderSide, 0);
    header->setSpacing(kSpacing - 2);
    header->addWidget(new ColourDot(kDot, accent), 0, Qt::AlignVCenter);
    header->addWidget(plainTextLabel(ThemeFont::mono(kTitleSize, QFont::DemiBold), accent, title.toUpper()));
    header->addStretch();
    // Starts at "0" beside a "Nothing here" label that is not hidden, which fits a column before
    // its first setSessions.
    m_count = plainTextLabel(ThemeFont::system(kCountSize), DS::faint(), QStringLiteral("0"));
    header->addWidget(m_count);
    layout->addLayout(header);

    auto *scroll = new QScrollArea;
    makeSlim(scroll->verticalScrollBar());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the cards
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hides the bar but leaves wheel scrolling working.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the content stay unfilled so that the rounded background from paintEvent
    // shows through behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_cards = new QVBoxLayout(content);
    m_cards->setContentsMargins(0, 0, 0, 2);
    m_cards->setSpacing(kSpacing);
    // Cards get a layout of their own, so that syncing them leaves the label and the stretch below
    // in place.
    m_cardRows = new QVBoxLayout;
    m_cardRows->setSpacing(kSpacing);
    m_cards->addLayout(m_cardRows);
    m_nothing = plainTextLabel(ThemeFont::system(kNothingSize), DS::faint(), QStringLiteral("Nothing here"));
    m_nothing->setAlignment(Qt::AlignCenter);
    m_nothing->setContentsMargins(0, kNothingMargin, 0, kNothingMargin);
    m_cards->addWidget(m_nothing);
    // Takes the spare height, which keeps a few cards at the top instead of spread over the
    // column.
    m_cards->addStretch();
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    layout->addWidget(scroll, 1);
}

// The rows are indexes into sessions, in the order the cards should appear, and have to be in
// range because at() does not check them in release builds. A column can thus show sessions 4 and
// 1 of a shared list without copying them.
void BoardColumn::setSessions(const QList<AgentSession> &sessions, const QList<int> &rows, Date now)
{
    // Every card is brought up to date: its age moves.
    m_order = KeyedRows::sync(
        m_cardRows, m_byId, rows, [&sessions](int i) { return sessions.at(i).id; },
        [&](int i) {
            auto *card = new BoardCard(m_store, m_desktop);
            connect(card, &BoardCard::told, this, &BoardColumn::told);
            card->setSession(sessions.at(i), now);
            return card;
        },
        [](const BoardCard &, int) { return false; },
        [&](BoardCard &card, int i) { card.setSession(sessions.at(i), now); });
    m_nothing->setVisible(m_order.isEmpty());
    m_count->setText(QString::number(m_order.size()));
}

QString BoardColumn::countText() const
{
    return m_count->text();
}

bool BoardColumn::showsNothingHere() const
{
    // Asks whether the label would show if the column did, so the answer is right even while the
    // column itself is not on screen.
    return m_nothing->isVisibleTo(this);
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(shape, DS::cardOuter());
    p.setPen(QPen(DS::border(), 1));
    p.drawPath(shape);
}
