/*
 * Keeps the prompt cards and the session cards in step with the store. Store signals reach two
 * refreshers: m_promptRefresh runs syncPermissions, m_refresh runs syncAll for the session cards
 * and the connect button, and both bring the empty hint up to date. sessionsChanged feeds both,
 * since a prompt's label depends on its session's title. After a prompt sync the answer keys are
 * handed on, and if the list of cards changed, revealPending is queued for a later turn. Clock
 * ticks go past both refreshers and only renew the ages on the existing session cards.
 */
#include "notch/sessions/sessionstab.h"

#include "desktop/desktopactions.h"
#include "notch/sessions/connecthooksbutton.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/permissionshortcuts.h"
#include "notch/sessions/sessioncard.h"
#include "store/appstore.h"
#include "store/clocksteps.h"
#include "store/sessionorder.h"
#include "store/sessiontexts.h"
#include "theme/announcement.h"
#include "theme/clockfollow.h"
#include "theme/ds.h"
#include "theme/emptyhint.h"
#include "theme/keyedrows.h"
#include "theme/plainlabel.h"
#include "theme/promptcolumn.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kSpacing = 8;
constexpr qreal kErrorFont = 11.5;
} // namespace

SessionsTab::SessionsTab(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : NotchScroll(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_prompts(new PromptColumn(kSpacing, this))
    , m_sessionColumn(new QVBoxLayout)
    , m_shortcuts(new PermissionShortcuts(this))
{
    QVBoxLayout *items = content();
    items->addWidget(m_prompts);
    // syncPermissions cannot hide the column while rows are still retiring; this signal makes the
    // second attempt once they are gone.
    connect(m_prompts, &PromptColumn::retired, this, &SessionsTab::hideEmptyPrompts);
    m_sessionColumn->setContentsMargins(0, 0, 0, 0);
    m_sessionColumn->setSpacing(kSpacing);
    items->addLayout(m_sessionColumn);
    // Has no texts yet: syncEmpty sets them when there is nothing to show.
    m_empty = new EmptyHint(QString(), QString(), QString(), true, this);
    items->addWidget(m_empty);
    m_connect = new ConnectHooksButton(this);
    connect(m_connect, &QAbstractButton::clicked, this, &SessionsTab::connectHooks);
    items->addWidget(m_connect);
    m_connectError = plainLabel({}, ThemeFont::system(kErrorFont), DS::red(), this);
    m_connectError->setWordWrap(true);
    Announcement::mark(m_connectError, Announcement::Kind::alert);
    m_connectError->hide();
    items->addWidget(m_connectError);

    // The cards of the prompts follow the prompts and the sessions' titles;
    // a burst of them takes a slice per turn.
    m_promptRefresh = new VisibleRefresh(this, [this] {
        syncPermissions();
        syncEmpty();
    });
    // The signals can share one braced list because they have the same signature; one with another
    // signature needs its own watch call.
    for (auto signal : {&AppStore::permissionsChanged, &AppStore::sessionsChanged})
        m_promptRefresh->watch(&store, signal);
    m_refresh = new VisibleRefresh(this, [this] { syncAll(); });
    for (auto signal : {&AppStore::sessionsChanged, &AppStore::indexingChanged, &AppStore::hooksInstalledChanged,
                        &AppStore::hookOperationChanged, &AppStore::settingsChanged})
        m_refresh->watch(&store, signal);
    connect(&store, &AppStore::tickCountChanged, this, &SessionsTab::refreshAges);
    // A finished session leaves the list when its active window ends.
    m_clock = new ClockFollow(this, store, [this] { m_refresh->refreshNow(); });
    // The keys go with the focus from card to card.
    connect(qApp, &QApplication::focusChanged, this, &SessionsTab::followKeys);
    // Stays last: syncSessions sets the next step on m_clock, and the syncs touch the widgets made
    // above.
    recompute();
}

// Qt itself would cut this connection only in QObject's destructor, after the lists and hashes
// that followKeys reads are gone and the child widgets are deleted.
SessionsTab::~SessionsTab()
{
    // The focus moves while the widgets go: the keys follow it no more.
    disconnect(qApp, nullptr, this, nullptr);
}

// An answered card can stay in the list until the store's change arrives, so it is passed over:
// with A answered and B and C waiting, the result is B.
PermissionCard *SessionsTab::firstPending() const
{
    for (PermissionCard *card : m_permissionCards) {
        if (!card->isAnswered())
            return card;
    }
    return nullptr;
}

// Climbs from widget towards the tab; the first permission card on the way decides. A card that is
// leaving can still be a child here, but its request no longer maps to it, so it does not count.
// Null, or a widget outside the tab, ends in nullptr.
PermissionCard *SessionsTab::pendingCardOf(QWidget *widget) const
{
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (auto *card = qobject_cast<PermissionCard *>(w))
            return m_permissionByRequest.value(card->request().id) == card && !card->isAnswered() ? card : nullptr;
    }
    return nullptr;
}

// Runs at every focus change and after every prompt sync. With no card waiting the owner becomes
// null.
void SessionsTab::followKeys()
{
    PermissionCard *focused = pendingCardOf(QApplication::focusWidget());
    m_shortcuts->setOwner(focused ? focused : firstPending());
}

// Moves the card's own rectangle into the viewport's coordinates and wants all of it inside. For a
// part 80 pixels high in a view of 300, a card at y 20 shows, while one at y -10 does not, as its
// first ten rows are cut off.
bool SessionsTab::shows(const PermissionCard *card) const
{
    const QRect part = card->mustShow().translated(card->mapTo(viewport(), QPoint(0, 0)));
    return card->isVisible() && viewport()->rect().contains(part);
}

bool SessionsTab::userOnPending() const
{
    if (pendingCardOf(QApplication::focusWidget()))
        return true;
    // Where the pointer is now (what was under it may have scrolled away).
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    // childAt gives the innermost widget under the pointer, from which pendingCardOf climbs to the
    // card; over bare background it gives null, which counts as no card.
    return viewport()->rect().contains(pointer) && pendingCardOf(viewport()->childAt(pointer));
}

void SessionsTab::revealPending()
{
    // Cleared before any return: left set after an early one, it would keep syncPermissions from
    // ever queueing a reveal again.
    m_revealQueued = false;
    PermissionCard *first = firstPending();
    if (!first || !isVisible() || userOnPending())
        return;
    // One waiting card in view is enough, even if it is not the first; the list is then not
    // scrolled.
    for (PermissionCard *card : std::as_const(m_permissionCards)) {
        if (!card->isAnswered() && shows(card))
            return;
    }
    bringIntoView(first, first);
}

QList<PermissionCard *> SessionsTab::permissionCards() const
{
    return m_permissionCards;
}

QList<SessionCard *> SessionsTab::sessionCards() const
{
    return m_sessionCards;
}

QWidget *SessionsTab::connectButton() const
{
    return m_connect;
}

void SessionsTab::refreshAges()
{
    if (!isVisible())
        return;
    // Read once, so that all cards measure their age from the same moment.
    const Date now = m_store.now();
    for (SessionCard *card : std::as_const(m_sessionCards))
        card->setNow(now);
}

void SessionsTab::recompute()
{
    m_promptRefresh->refreshNow();
    m_refresh->refreshNow();
}

void SessionsTab::syncAll()
{
    ++m_recomputes;
    // Goes before syncEmpty, which looks at the list of session cards renewed here.
    syncSessions();
    syncEmpty();
    m_connect->setVisible(!m_store.hooksInstalled());
    m_connect->setConnecting(m_store.hookOperation() == HookOperation::connecting);
    // The text of a failed attempt outlives the label's hiding, so both conditions count: the line
    // goes as soon as the hooks are installed, by whatever way, and does not show without a text.
    m_connectError->setVisible(!m_store.hooksInstalled() && !m_connectError->text().isEmpty());
}

void SessionsTab::syncEmpty()
{
    // Prompts are counted in the store, not by their cards: during a burst some cards are not
    // built yet, and the hint must not appear meanwhile.
    const bool nothing = m_store.permissions().isEmpty() && m_sessionCards.isEmpty();
    if (nothing) {
        if (m_store.indexing())
            m_empty->setTexts(QStringLiteral("hourglass"), QStringLiteral("Indexing transcripts…"),
                              QStringLiteral("Reading Claude Code and Codex history"));
        else
            m_empty->setTexts(QStringLiteral("moon.zzz"), QStringLiteral("No active sessions"),
                              QStringLiteral("Start Claude Code, Codex or any supported agent and it shows up here."));
    }
    m_empty->setVisible(nothing);
}

void SessionsTab::syncPermissions()
{
    const QList<AgentSession> &sessions = m_store.sessions();
    // The title of each prompt's session, found once per sync rather than
    // by a walk of every session for every card.
    QHash<QString, const AgentSession *> sessionById;
    // The pointers lead into the store's own list and serve only within this call. If two sessions
    // share an id, the first one wins.
    if (!m_store.permissions().isEmpty()) {
        sessionById.reserve(sessions.size());
        for (const AgentSession &session : sessions)
            if (!sessionById.contains(session.id))
                sessionById.insert(session.id, &session);
    }
    // nullopt means that no session has the prompt's id, which stays distinct from a session whose
    // title is empty.
    const auto titleOf = [&sessionById](const PermissionRequest &request) -> std::optional<QString> {
        const AgentSession *session = sessionById.value(request.sessionId);
        return session ? std::optional<QString>(session->title) : std::nullopt;
    };
    // Without prompts the column is hidden, so that no spacing stands above
    // the session cards; shown again, it builds its rows at the list's width.
    if (!m_store.permissions().isEmpty() && m_prompts->isHidden()) {
        m_prompts->resize(widget()->width(), m_prompts->height());
        m_prompts->show();
    }
    // The callbacks create a card, tell whether it is still current and update it. sync also
    // maintains m_permissionByRequest, which the lines below rely on; a false result means that
    // rows are left for another slice.
    const bool complete = m_prompts->sync(
        m_permissionByRequest, m_store.permissions(),
        [this, &titleOf](const PermissionRequest &request) {
            auto *card = new PermissionCard(request, m_store, m_desktop, this);
            // Answered here: the keys leave it at once, before the store's
            // change reaches the tab.
            connect(card, &PermissionCard::answered, this, [this, card] {
                m_prompts->answeredHere(card);
                // Only if this card holds the keys. They then have no owner until followKeys runs,
                // at the next focus change or prompt sync.
                if (m_shortcuts->owner() == card)
                    m_shortcuts->setOwner(nullptr);
            });
            m_labelTitles.insert(request.id, titleOf(request));
            return card;
        },
        // The session's title may have come since.
        [&](const PermissionCard &, const PermissionRequest &request) {
            // A prompt that came before its session has nullopt stored. Once the session appears
            // with the title "Fix tests", the two differ, and the update below renews the label
            // and the stored title.
            return m_labelTitles.value(request.id) == titleOf(request);
        },
        [&](PermissionCard &card, const PermissionRequest &request) {
            card.updateLabel(sessions);
            m_labelTitles.insert(request.id, titleOf(request));
        });
    const QList<PermissionCard *> before = m_permissionCards;
    m_permissionCards = m_prompts->rowsAs<PermissionCard>();
    // Creating a card stores its title, so more titles than cards means that some belong to
    // prompts that are gone: of 5 titles for 3 cards, 2 are removed. With equal sizes the walk is
    // spared.
    if (m_labelTitles.size() > m_permissionByRequest.size())
        m_labelTitles.removeIf([this](const auto &entry) { return !m_permissionByRequest.contains(entry.key()); });
    hideEmptyPrompts();
    if (!complete)
        m_promptRefresh->schedule();
    // Needs the new m_permissionCards, from which firstPending picks.
    followKeys();
    // Cards came or went: once placed, a waiting one is in view.
    if (m_permissionCards != before && !m_revealQueued) {
        // Several syncs before the timer fires share one reveal.
        m_revealQueued = true;
        QTimer::singleShot(0, this, &SessionsTab::revealPending);
    }
}

void SessionsTab::hideEmptyPrompts()
{
    if (m_permissionCards.isEmpty() && !m_prompts->isRetiring())
        m_prompts->hide();
}

void SessionsTab::syncSessions()
{
    const Date now = m_store.now();
    const QList<AgentSession> active = m_store.activeSessions();
    ClockSteps steps(now);
    // Each finished session gives the moment it leaves the active list, and the clock is set to
    // the next of them. Without this a finished card would stay until some store change came
    // along. The walk also covers sessions beyond the twelve shown.
    for (const AgentSession &session : active) {
        if (session.status == SessionStatus::done)
            steps.cutoff(SessionOrder::leavesActive(session, m_store.settings().activeWindowMinutes));
    }
    m_clock->setNext(steps.next());
    // first(n) must not ask for more than the list holds, hence the min: 5 active sessions give 5
    // cards, 20 give 12.
    m_sessionCards = KeyedRows::sync(
        m_sessionColumn, m_sessionById, active.first(std::min<qsizetype>(active.size(), kMaxSessions)),
        [](const AgentSession &session) { return session.id; },
        [&](const AgentSession &session) { return new SessionCard(session, now, m_store, m_desktop, this); },
        [](const SessionCard &card, const AgentSession &session) { return card.session() == session; },
        [&now](SessionCard &card, const AgentSession &session) { card.setSession(session, now); });
    // Cards whose session is unchanged were not given to setSession above, so their ages are
    // renewed here.
    for (SessionCard *card : std::as_const(m_sessionCards))
        card->setNow(now);
}

void SessionsTab::connectHooks()
{
    // While the hooks are written the button keeps the focus and ignores presses.
    if (m_store.hookOperation() != HookOperation::none)
        return;
    // An outcome without a value is success, which clears the error; a value is a failure, and an
    // empty one is a failure without a reason, for which a general sentence is shown.
    m_store.installHooks(this, [this](const HookOutcome &outcome) {
        if (!outcome) {
            m_connectError->clear();
            m_connectError->hide();
            return;
        }
        // Taken before show(), which does nothing to a label already visible. A second failure in
        // a row is therefore announced explicitly.
        const bool shownBefore = m_connectError->isVisible();
        m_connectError->setText(outcome->isEmpty() ? QStringLiteral("The hooks could not be installed.") : *outcome);
        m_connectError->show();
        if (shownBefore)
            Announcement::announce(m_connectError);
        m_desktop.beep();
    });
}
