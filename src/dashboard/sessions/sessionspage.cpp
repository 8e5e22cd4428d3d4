#include "dashboard/sessions/sessionspage.h"

#include "dashboard/exportbutton.h"
#include "dashboard/pageheader.h"
#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionstable.h"
#include "store/appstore.h"
#include "store/sessionsfigures.h"
#include "theme/sectionlabel.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPendingSpacing = 10;
constexpr int kMenuHeight = 36;
constexpr int kTrailingSpacing = 10;
const QString kAllAgents = QStringLiteral("All agents");
}

SessionsPage::SessionsPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::sessions, store, parent), m_store(store), m_desktop(desktop)
{
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(kTrailingSpacing);
    m_agentButton = new QPushButton(kAllAgents);
    m_agentButton->setFont(ThemeFont::system(13, QFont::Medium));
    m_agentButton->setFixedHeight(kMenuHeight);
    auto *menu = new QMenu(m_agentButton);
    m_agentButton->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &SessionsPage::fillAgentMenu);
    trailingRow->addWidget(m_agentButton);
    trailingRow->addWidget(new ExportButton(store, desktop));
    header()->setTrailing(trailing);

    m_pending = new QWidget;
    auto *pendingLayout = new QVBoxLayout(m_pending);
    pendingLayout->setContentsMargins(0, 0, 0, 0);
    pendingLayout->setSpacing(kPendingSpacing);
    pendingLayout->addWidget(new SectionLabel(QStringLiteral("Pending permissions")));
    m_pendingRows = new QVBoxLayout;
    m_pendingRows->setSpacing(kPendingSpacing);
    pendingLayout->addLayout(m_pendingRows);
    addSection(m_pending);

    m_table = new SessionsTable(store, desktop, QStringLiteral("All sessions"));
    addSection(m_table);

    connect(&store, &AppStore::permissionsChanged, this, &SessionsPage::refreshPermissions);
    refreshPermissions();
    fillAgentMenu();
}

void SessionsPage::showEvent(QShowEvent *event)
{
    PageFrame::showEvent(event);
    refreshPermissions();
}

void SessionsPage::chooseAgent(std::optional<AgentKind> agent)
{
    m_agent = agent;
    m_agentButton->setText(agent ? Agents::name(*agent) : kAllAgents);
    m_table->setAgentFilter(agent);
}

void SessionsPage::fillAgentMenu()
{
    QMenu *menu = m_agentButton->menu();
    menu->clear();
    menu->addAction(kAllAgents, this, [this] { chooseAgent(std::nullopt); });
    for (AgentKind kind : SessionsFigures::agentMenu(m_store.sessions()))
        menu->addAction(Agents::name(kind), this, [this, kind] { chooseAgent(kind); });
}

QStringList SessionsPage::agentMenuItems() const
{
    QStringList items;
    for (const QAction *action : m_agentButton->menu()->actions())
        items.append(action->text());
    return items;
}

void SessionsPage::refreshPermissions()
{
    const QList<PermissionRequest> &requests = m_store.permissions();
    QHash<QUuid, PermissionRow *> kept;
    QList<PermissionRow *> order;
    for (const PermissionRequest &request : requests) {
        PermissionRow *row = m_rows.take(request.id);
        if (!row)
            row = new PermissionRow(m_store, request);
        kept.insert(request.id, row);
        order.append(row);
    }
    for (PermissionRow *gone : std::as_const(m_rows)) {
        gone->hide();
        gone->deleteLater();
    }
    if (order != m_rowOrder) {
        for (int i = 0; i < order.size(); ++i) {
            m_pendingRows->removeWidget(order[i]);
            m_pendingRows->insertWidget(i, order[i]);
            order[i]->show();
        }
    }
    m_rows = kept;
    m_rowOrder = order;
    m_pending->setVisible(!order.isEmpty());
}
