#pragma once

#include "core/agentkind.h"
#include "dashboard/pageframe.h"

#include <QHash>
#include <QUuid>

#include <optional>

class AppStore;
class DesktopActions;
class PermissionRow;
class PromptColumn;
class QMenu;
class StyledButton;
class QVBoxLayout;
class SessionsTable;
class VisibleRefresh;

// Every agent session in one table, narrowed by an agent chosen in the header,
// with every permission prompt waiting for the user above it, oldest first,
// as rows keyed by request; the rows of a burst come a slice per turn of the
// event loop.
class SessionsPage : public PageFrame
{
    Q_OBJECT
public:
    SessionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    std::optional<AgentKind> agent() const { return m_agent; }
    void chooseAgent(std::optional<AgentKind> agent);
    SessionsTable *table() const { return m_table; }
    QList<PermissionRow *> permissionRows() const { return m_rowOrder; }
    PromptColumn *promptColumn() const { return m_rows; }
    // Brings the rows up to date now (normally once per turn of the event
    // loop); the rows of a burst take one slice per call.
    void flushPermissions();
    // The first pending prompt's row, else the page's title.
    QWidget *firstFocus() const override;

protected:
    std::optional<SearchResults::Count> searchResults() const override;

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
    PromptColumn *m_rows;
    VisibleRefresh *m_refresh;
    QHash<QUuid, PermissionRow *> m_rowByRequest;
    QList<PermissionRow *> m_rowOrder;
    SessionsTable *m_table;
};
