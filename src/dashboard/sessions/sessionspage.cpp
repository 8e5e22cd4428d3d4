/*
 * Builds the dashboard page that stacks pending permission prompts above the table of sessions,
 * with an agent menu and an export button in its header. Permission changes in the store pass
 * through a VisibleRefresh to refreshPermissions, which syncs the prompt rows and asks for another
 * turn while some are still owed. The agent menu leads to chooseAgent, which hands the filter to
 * the table; the table follows the store through a refresh of its own. The rows, the menu and the
 * refresh have to exist before the constructor's last two calls, which use them.
 */
#include "dashboard/sessions/sessionspage.h"

#include "dashboard/exportbutton.h"
#include "dashboard/pageheader.h"
#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionstable.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "theme/keyedrows.h"
#include "theme/pressable.h"
#include "theme/promptcolumn.h"
#include "theme/sectionlabel.h"
#include "theme/styledbutton.h"
#include "theme/visiblerefresh.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kPendingSpacing = 10;
constexpr qreal kMenuHeight = 36;
constexpr qreal kMenuPadding = 16;
constexpr int kTrailingSpacing = 10;
const QString kAllAgents = QStringLiteral("All agents");

// The agent menu's button: the theme's soft capsule at the header's height.
ButtonStyle agentMenuStyle()
{
    ButtonStyle style = SoftButtonStyle();
    style.height = kMenuHeight;
    style.horizontalPadding = kMenuPadding;
    style.symbolAfterText = true;
    return style;
}
}

SessionsPage::SessionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::sessions, store, parent), m_store(store), m_desktop(desktop)
{
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(kTrailingSpacing);
    m_agentButton = new StyledButton(agentMenuStyle(), kAllAgents, QStringLiteral("chevron.down"));
    m_agentButton->setAccessibleName(kAllAgents);
    // Screen readers hear a button that opens a menu.
    Pressable::attach(m_agentButton, QAccessible::ButtonMenu, [button = m_agentButton] { button->click(); }, {});
    m_agentMenu = new QMenu(this);
    connect(m_agentButton, &QAbstractButton::clicked, this, &SessionsPage::openAgentMenu);
    trailingRow->addWidget(m_agentButton, 0, Qt::AlignVCenter);
    trailingRow->addWidget(new ExportButton(store, desktop));
    header()->setTrailing(trailing);

    // Answering a prompt may end the page's scrolling: the rows that stay
    // keep their width, so they stay where they were seen, and stay armed.
    keepScrollBarRoom();

    m_pending = new QWidget;
    auto *pendingLayout = new QVBoxLayout(m_pending);
    pendingLayout->setContentsMargins(0, 0, 0, 0);
    pendingLayout->setSpacing(kPendingSpacing);
    pendingLayout->addWidget(new SectionLabel(QStringLiteral("Pending permissions")));
    m_rows = new PromptColumn(kPendingSpacing);
    pendingLayout->addWidget(m_rows);
    addSection(m_pending);

    m_table = new SessionsTable(store, desktop, QStringLiteral("All sessions"));
    addSection(m_table);

    // A burst of prompts is one refresh, made while the page is on screen.
    m_refresh = new VisibleRefresh(this, [this] { refreshPermissions(); });
    m_refresh->watch(&store, &AppStore::permissionsChanged);
    // The first fill runs at once. m_refresh must be assigned by now, since refreshPermissions
    // schedules through it when the rows come in slices.
    m_refresh->refreshNow();
    fillAgentMenu();
}

// No agent means all of them. The button's text and its accessible name change together, so what
// is seen and what is read aloud agree.
void SessionsPage::chooseAgent(std::optional<AgentKind> agent)
{
    m_agent = agent;
    const QString label = agent ? Agents::name(*agent) : kAllAgents;
    m_agentButton->setText(label);
    m_agentButton->setAccessibleName(label);
    m_table->setAgentFilter(agent);
}

void SessionsPage::openAgentMenu()
{
    // Filled again at each opening, so the menu offers the agents of the sessions the store holds
    // at that moment.
    fillAgentMenu();
    m_agentMenu->popup(m_agentButton->mapToGlobal(QPoint(0, m_agentButton->height())));
}

void SessionsPage::fillAgentMenu()
{
    QMenu *menu = m_agentMenu;
    // clear() deletes the actions the menu owns, so refilling does not pile up old entries with
    // their connections.
    menu->clear();
    menu->addAction(kAllAgents, this, [this] { chooseAgent(std::nullopt); });
    for (AgentKind kind : SessionsFigures::agentMenu(m_store.sessions()))
        menu->addAction(Agents::name(kind), this, [this, kind] { chooseAgent(kind); });
}

void SessionsPage::refreshPermissions()
{
    const bool complete = m_rows->sync(
        m_rowByRequest, m_store.permissions(),
        [this](const PermissionRequest &request) { return new PermissionRow(m_store, request); },
        // A prompt never changes: its row stays as it is.
        [](const PermissionRow &, const PermissionRequest &) { return true; });
    // The order is kept as of this sync; permissionRows and firstFocus read it without asking for
    // a refresh.
    m_rowOrder = m_rows->rowsAs<PermissionRow>();
    // Hides the section's label along with its rows when nothing is pending.
    m_pending->setVisible(!m_rowOrder.isEmpty());
    if (!complete)
        m_refresh->schedule();
}

void SessionsPage::flushPermissions()
{
    m_refresh->flush();
}

QWidget *SessionsPage::firstFocus() const
{
    return m_rowOrder.isEmpty() ? PageFrame::firstFocus() : m_rowOrder.first();
}

std::optional<SearchResults::Count> SessionsPage::searchResults() const
{
    // A search or filter change may still be waiting for its turn; flushing first makes the count
    // match the rows it asks for.
    m_table->flush();
    return SearchResults::Count{m_table->model()->rowCount(), SearchResults::Noun::session};
}
