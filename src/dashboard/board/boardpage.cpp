/*
 * Builds the board page's three columns and keeps them in step with the store. A change of
 * sessions or search, or a tick of the clock, leads to refresh(), which has the store's sessions
 * sorted into row indexes per column, hands each column its rows, then tells the clock when the
 * shown cards next change. Messages travel the other way: a column's told signal goes straight to
 * the error line above the columns, which failure() reads back.
 */
#include "dashboard/board/boardpage.h"

#include "dashboard/board/boardcard.h"
#include "dashboard/board/boardcolumn.h"
#include "store/appstore.h"
#include "store/clocksteps.h"
#include "store/sessionsfigures.h"
#include "theme/clockfollow.h"
#include "theme/ds.h"
#include "theme/errorline.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kColumnSpacing = 16;
constexpr int kFailureGap = 10;
constexpr qreal kFailureSize = 12.5;
} // namespace

BoardPage::BoardPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::board, store, parent, Body::fill), m_store(store)
{
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kFailureGap);
    // Why a card's folder or terminal did not open, above the columns.
    m_failure = new ErrorLine(kFailureSize);
    m_failure->setObjectName(QStringLiteral("boardFailure"));
    stack->addWidget(m_failure);
    auto *columnRow = new QWidget;
    // The stretch gives the columns the height that the error line leaves.
    stack->addWidget(columnRow, 1);
    auto *columns = new QHBoxLayout(columnRow);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnSpacing);
    m_working = new BoardColumn(store, desktop, SessionsFigures::statusWord(SessionStatus::working), DS::green());
    m_needsYou = new BoardColumn(store, desktop, SessionsFigures::statusWord(SessionStatus::needsYou), DS::orange());
    m_done = new BoardColumn(store, desktop, SessionsFigures::statusWord(SessionStatus::done), DS::blue());
    for (BoardColumn *column : {m_working, m_needsYou, m_done}) {
        columns->addWidget(column, 1);
        // An empty text is passed on too, so a card that opens clears the reason an earlier one
        // left.
        connect(column, &BoardColumn::told, m_failure, &ErrorLine::setError);
    }
    addSection(body);

    watch(&store, &AppStore::sessionsChanged);
    watch(&store, &AppStore::searchChanged);
    m_clock = new ClockFollow(this, store, [this] { refresher()->refreshNow(); });
}

void BoardPage::refresh()
{
    // The rows computed below are indexes into this list, so columns and list must come from the
    // same state of the store.
    const QList<AgentSession> &sessions = m_store.sessions();
    const Date now = m_store.now();
    const SessionsFigures::BoardColumns columns = SessionsFigures::boardColumns(sessions, now, m_store.search());
    m_working->setSessions(sessions, columns.working, now);
    m_needsYou->setSessions(sessions, columns.needsYou, now);
    m_done->setSessions(sessions, columns.done, now);

    // The cards' ages, and the moment each done card leaves the board.
    ClockSteps steps(now);
    for (const QList<int> *rows : {&columns.working, &columns.needsYou, &columns.done}) {
        for (int i : *rows)
            steps.shortAge(sessions.at(i).updatedAt);
    }
    // Done cards need a second step besides their age: one last updated at T drops out at T plus
    // the window, with no store change to announce it.
    for (int i : columns.done)
        steps.cutoff(sessions.at(i).updatedAt.addSeconds(SessionsFigures::kBoardDoneWindowSeconds));
    m_clock->setNext(steps.next());
}

QString BoardPage::failure() const
{
    return m_failure->error();
}

QWidget *BoardPage::firstFocus() const
{
    // This order must match the order in which the constructor lays the columns out.
    for (const BoardColumn *column : {m_working, m_needsYou, m_done}) {
        const QList<BoardCard *> cards = column->cards();
        if (!cards.isEmpty())
            return cards.first();
    }
    return PageFrame::firstFocus();
}

std::optional<SearchResults::Count> BoardPage::searchResults() const
{
    // Sorted afresh with the same inputs as refresh(), so the count does not depend on the columns
    // having been filled already.
    const SessionsFigures::BoardColumns columns =
        SessionsFigures::boardColumns(m_store.sessions(), m_store.now(), m_store.search());
    const qsizetype cards = columns.working.size() + columns.needsYou.size() + columns.done.size();
    return SearchResults::Count{int(cards), SearchResults::Noun::session};
}
