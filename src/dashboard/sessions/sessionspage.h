#pragma once

#include "core/agentkind.h"
#include "dashboard/pageframe.h"

#include <QHash>
#include <QUuid>

#include <optional>

class AppStore;
class DesktopActions;
class PermissionRow;
class QLabel;
class QMenu;
class StyledButton;
class QVBoxLayout;
class SessionsTable;
class VisibleRefresh;

// Every agent session in one table, narrowed by an agent chosen in the header,
// with the permission prompts waiting for the user above it: the oldest few
// as rows keyed by request, and a line that counts the others.
class SessionsPage : public PageFrame
{
    Q_OBJECT
public:
    // Pending prompts shown as rows at once.
    static constexpr int kShownPrompts = 5;

    SessionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    std::optional<AgentKind> agent() const { return m_agent; }
    void chooseAgent(std::optional<AgentKind> agent);
    SessionsTable *table() const { return m_table; }
    QList<PermissionRow *> permissionRows() const { return m_rowOrder; }
    // "N more prompts waiting" while some are not shown, else empty.
    QString moreText() const;
    // Brings the rows up to date now (normally once per turn of the event loop).
    void flushPermissions();

private:
    void refreshPermissions();
    void openAgentMenu();
    void fillAgentMenu();

    AppStore &m_store;
    DesktopActions &m_desktop;
    std::optional<AgentKind> m_agent;
    StyledButton *m_agentButton;
    QMenu *m_agentMenu;
    QWidget *m_pending;
    QVBoxLayout *m_pendingRows;
    QLabel *m_more;
    VisibleRefresh *m_refresh;
    QHash<QUuid, PermissionRow *> m_rows;
    QList<PermissionRow *> m_rowOrder;
    SessionsTable *m_table;
};
