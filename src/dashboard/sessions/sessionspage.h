#pragma once

#include "core/agentkind.h"
#include "dashboard/pageframe.h"

#include <QHash>
#include <QUuid>

#include <optional>

class AppStore;
class DesktopActions;
class PermissionRow;
class QMenu;
class StyledButton;
class QVBoxLayout;
class SessionsTable;

// Every agent session in one table, narrowed by an agent chosen in the header,
// with the permission prompts waiting for the user above it.
class SessionsPage : public PageFrame
{
    Q_OBJECT
public:
    SessionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    std::optional<AgentKind> agent() const { return m_agent; }
    void chooseAgent(std::optional<AgentKind> agent);
    SessionsTable *table() const { return m_table; }
    QList<PermissionRow *> permissionRows() const { return m_rowOrder; }

protected:
    void showEvent(QShowEvent *event) override;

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
    QHash<QUuid, PermissionRow *> m_rows;
    QList<PermissionRow *> m_rowOrder;
    SessionsTable *m_table;
};
