#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include "notch/notchscroll.h"

#include <optional>

class AppStore;
class DesktopActions;
class EmptyHint;
class PermissionCard;
class PermissionShortcuts;
class PromptColumn;
class QLabel;
class QVBoxLayout;
class SessionCard;
class ClockFollow;
class VisibleRefresh;
class ConnectHooksButton;

// The notch's sessions tab: a card for every pending permission prompt,
// oldest first, then the first twelve active sessions, an empty hint when
// there is nothing to show, and a button that connects the hooks while they
// are not installed. Cards follow the store in place, keyed by request and
// session id; the tab recomputes once per burst of store changes, and only
// while it is visible. The cards of a burst come a slice at a time, one per
// turn of the event loop, oldest first.
//
// The answer keys act on the card the focus is in, else on the first card
// still waiting. Whenever cards come or go and no waiting card shows, the
// first one is brought into view, unless the user is on a waiting card
// (the pointer over it, or the focus in it).
class SessionsTab : public NotchScroll
{
    Q_OBJECT
public:
    static constexpr int kMaxSessions = 12;

    SessionsTab(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);
    ~SessionsTab() override;

    QList<PermissionCard *> permissionCards() const;
    QList<SessionCard *> sessionCards() const;
    EmptyHint *emptyHint() const { return m_empty; }
    QWidget *connectButton() const;
    QLabel *connectError() const { return m_connectError; }
    PromptColumn *promptColumn() const { return m_prompts; }
    PermissionShortcuts &shortcuts() const { return *m_shortcuts; }
    // How many times the content was brought up to date (for benchmarks).
    int recomputeCount() const { return m_recomputes; }

    // Brings everything up to date now (normally queued); the cards of a
    // burst take one slice per call.
    void recompute();
    // The first card still waiting for an answer (none: no prompt).
    PermissionCard *firstPending() const;
    // Whether the card's header and command lie wholly in the view.
    bool shows(const PermissionCard *card) const;

private:
    void syncAll();
    void refreshAges();
    void connectHooks();
    void syncPermissions();
    void syncSessions();
    void syncEmpty();
    // Without prompts the column is hidden, once the rows that went are
    // deleted: hidden before, it would hide each of them first, a thousand
    // in one turn after a burst.
    void hideEmptyPrompts();
    // Hands the answer keys to the card the focus is in, else the first waiting.
    void followKeys();
    PermissionCard *pendingCardOf(QWidget *widget) const;
    bool userOnPending() const;
    void revealPending();

    AppStore &m_store;
    DesktopActions &m_desktop;
    PromptColumn *m_prompts;
    QVBoxLayout *m_sessionColumn;
    QHash<QUuid, PermissionCard *> m_permissionByRequest;
    // The session title each card's label was made from (none: from its
    // folder): a card is looked at again only when its title changed.
    QHash<QUuid, std::optional<QString>> m_labelTitles;
    QList<PermissionCard *> m_permissionCards;
    QHash<QString, SessionCard *> m_sessionById;
    QList<SessionCard *> m_sessionCards;
    EmptyHint *m_empty;
    ConnectHooksButton *m_connect;
    QLabel *m_connectError;
    PermissionShortcuts *m_shortcuts;
    VisibleRefresh *m_refresh;
    // The cards still to build after a slice.
    VisibleRefresh *m_promptRefresh;
    ClockFollow *m_clock;
    int m_recomputes = 0;
    bool m_revealQueued = false;
};
