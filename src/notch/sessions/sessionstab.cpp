#include "notch/sessions/sessionstab.h"

#include "desktop/desktopactions.h"
#include "notch/sessions/connecthooksbutton.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/permissionshortcuts.h"
#include "notch/sessions/sessioncard.h"
#include "store/appstore.h"
#include "store/clocksteps.h"
#include "store/promptqueue.h"
#include "store/sessionorder.h"
#include "store/sessiontexts.h"
#include "theme/announcement.h"
#include "theme/clockfollow.h"
#include "theme/ds.h"
#include "theme/emptyhint.h"
#include "theme/keyedrows.h"
#include "theme/plainlabel.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kSpacing = 8;
constexpr qreal kErrorFont = 11.5;
constexpr qreal kMoreFont = 11.5;
} // namespace

SessionsTab::SessionsTab(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : NotchScroll(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_permissionColumn(new QVBoxLayout)
    , m_sessionColumn(new QVBoxLayout)
    , m_shortcuts(new PermissionShortcuts(this))
{
    QVBoxLayout *items = content();
    m_morePrompts = plainLabel(QString(), ThemeFont::system(kMoreFont), DS::notchMuted(), this);
    m_morePrompts->setAlignment(Qt::AlignCenter);
    m_morePrompts->hide();
    for (QVBoxLayout *column : {m_permissionColumn, m_sessionColumn}) {
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kSpacing);
        items->addLayout(column);
        if (column == m_permissionColumn)
            items->addWidget(m_morePrompts);
    }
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

    m_refresh = new VisibleRefresh(this, [this] { syncAll(); });
    for (auto signal : {&AppStore::sessionsChanged, &AppStore::permissionsChanged, &AppStore::indexingChanged,
                        &AppStore::hooksInstalledChanged, &AppStore::hookOperationChanged, &AppStore::settingsChanged})
        m_refresh->watch(&store, signal);
    connect(&store, &AppStore::tickCountChanged, this, &SessionsTab::refreshAges);
    // A finished session leaves the list when its active window ends.
    m_clock = new ClockFollow(this, store, [this] { m_refresh->refreshNow(); });
    m_refresh->refreshNow();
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
    const Date now = m_store.now();
    for (SessionCard *card : std::as_const(m_sessionCards))
        card->setNow(now);
}

void SessionsTab::recompute()
{
    m_refresh->refreshNow();
}

void SessionsTab::syncAll()
{
    ++m_recomputes;
    syncPermissions();
    syncSessions();
    const bool nothing = m_permissionCards.isEmpty() && m_sessionCards.isEmpty();
    if (nothing) {
        if (m_store.indexing())
            m_empty->setTexts(QStringLiteral("hourglass"), QStringLiteral("Indexing transcripts…"),
                              QStringLiteral("Reading Claude Code and Codex history"));
        else
            m_empty->setTexts(QStringLiteral("moon.zzz"), QStringLiteral("No active sessions"),
                              QStringLiteral("Start Claude Code, Codex or any supported agent and it shows up here."));
    }
    m_empty->setVisible(nothing);
    m_connect->setVisible(!m_store.hooksInstalled());
    m_connect->setConnecting(m_store.hookOperation() == HookOperation::connecting);
    m_connectError->setVisible(!m_store.hooksInstalled() && !m_connectError->text().isEmpty());
}

void SessionsTab::syncPermissions()
{
    const QList<PermissionRequest> &requests = m_store.permissions();
    const QList<AgentSession> &sessions = m_store.sessions();
    m_permissionCards = KeyedRows::sync(
        m_permissionColumn, m_permissionByRequest, PromptQueue::shown(requests, kShownPrompts),
        [](const PermissionRequest &request) { return request.id; },
        [this](const PermissionRequest &request) {
            auto *card = new PermissionCard(request, m_store, m_desktop, this);
            // Answered here: the keys leave it at once, before the store's
            // change reaches the tab.
            connect(card, &PermissionCard::answered, this, [this, card] {
                if (m_shortcuts->owner() == card)
                    m_shortcuts->setOwner(nullptr);
            });
            return card;
        },
        // The session's title may have come since.
        [&sessions](const PermissionCard &card, const PermissionRequest &) {
            return card.label() == SessionTexts::permissionLabel(card.request(), sessions);
        },
        [&sessions](PermissionCard &card, const PermissionRequest &) { card.updateLabel(sessions); });
    const QString more = PromptQueue::moreText(requests.size() - m_permissionCards.size());
    m_morePrompts->setText(more);
    m_morePrompts->setVisible(!more.isEmpty());
    PermissionCard *oldest = nullptr;
    for (PermissionCard *card : std::as_const(m_permissionCards)) {
        if (!card->isAnswered()) {
            oldest = card;
            break;
        }
    }
    m_shortcuts->setOwner(oldest);
}

void SessionsTab::syncSessions()
{
    const Date now = m_store.now();
    const QList<AgentSession> active = m_store.activeSessions();
    ClockSteps steps(now);
    for (const AgentSession &session : active) {
        if (session.status == SessionStatus::done)
            steps.cutoff(SessionOrder::leavesActive(session, m_store.settings().activeWindowMinutes));
    }
    m_clock->setNext(steps.next());
    m_sessionCards = KeyedRows::sync(
        m_sessionColumn, m_sessionById, active.first(std::min<qsizetype>(active.size(), kMaxSessions)),
        [](const AgentSession &session) { return session.id; },
        [&](const AgentSession &session) { return new SessionCard(session, now, m_store, m_desktop, this); },
        [](const SessionCard &card, const AgentSession &session) { return card.session() == session; },
        [&now](SessionCard &card, const AgentSession &session) { card.setSession(session, now); });
    for (SessionCard *card : std::as_const(m_sessionCards))
        card->setNow(now);
}

void SessionsTab::connectHooks()
{
    // While the hooks are written the button keeps the focus and ignores presses.
    if (m_store.hookOperation() != HookOperation::none)
        return;
    m_store.installHooks(this, [this](const HookOutcome &outcome) {
        if (!outcome) {
            m_connectError->clear();
            m_connectError->hide();
            return;
        }
        const bool shownBefore = m_connectError->isVisible();
        m_connectError->setText(outcome->isEmpty() ? QStringLiteral("The hooks could not be installed.") : *outcome);
        m_connectError->show();
        if (shownBefore)
            Announcement::announce(m_connectError);
        m_desktop.beep();
    });
}
