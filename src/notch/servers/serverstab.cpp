/*
 * Shows the store's dev servers as a list of rows, or a hint when there are none. Store changes
 * reach recompute through the refresh helper, and recompute syncs the rows by server id, which
 * yields the ordered list that rows() returns. Row buttons are wired by ServerCommands::serve:
 * stopping comes back to this class, and failures go to the line above the rows.
 */
#include "notch/servers/serverstab.h"

#include "commands/servercommands.h"
#include "desktop/desktopactions.h"
#include "notch/servers/serverrow.h"
#include "store/appstore.h"
#include "theme/emptyhint.h"
#include "theme/errorline.h"
#include "theme/keyedrows.h"
#include "theme/visiblerefresh.h"

#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kFailureSize = 11.5;
} // namespace

ServersTab::ServersTab(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : NotchScroll(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_empty(new EmptyHint(QStringLiteral("server.rack"), QStringLiteral("No dev servers running"),
                            QStringLiteral("Local servers listening on a port show up here."), true))
    , m_listBox(new QWidget)
{
    // Why a server's page or folder did not open, above the rows.
    m_failure = new ErrorLine(kFailureSize);
    m_failure->setObjectName(QStringLiteral("serverFailure"));
    addWidget(m_failure);
    addWidget(m_empty);
    auto *list = new QVBoxLayout(m_listBox);
    list->setContentsMargins(0, 0, 0, 0);
    // No spacing is needed, as each row brings its own padding and divider.
    list->setSpacing(0);
    addWidget(m_listBox);

    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&store, &AppStore::serversChanged);
}

void ServersTab::flush()
{
    m_refresh->flush();
}

QString ServersTab::failure() const
{
    return m_failure->error();
}

void ServersTab::stop(const DevServer &server)
{
    ServerCommands::stop(m_store, server);
    // Refreshes within this call instead of waiting for the scheduled one. recompute reads only
    // the store's list, so the store call has to come first.
    m_refresh->flush();
}

// The id decides which row belongs to a server, and the full comparison whether that row is out of
// date. A server with the same id but a new uptime keeps its row, and setServer rewrites the
// contents.
void ServersTab::recompute()
{
    const QList<DevServer> &servers = m_store.servers();
    // Rows of a process and port seen before are updated in place.
    m_ordered = KeyedRows::sync(
        static_cast<QVBoxLayout *>(m_listBox->layout()), m_rows, servers, [](const DevServer &server) { return server.id(); },
        [this](const DevServer &server) {
            return ServerCommands::serve(new ServerRow(server, m_store.home(), m_listBox), m_desktop, m_store.home(),
                                         [this](const DevServer &server) { stop(server); },
                                         [this](const QString &why) { m_failure->setError(why); });
        },
        [](const ServerRow &row, const DevServer &server) { return row.server() == server; },
        [](ServerRow &row, const DevServer &server) { row.setServer(server); });
    // Rows made while the tab is being shown would wait for a later turn of
    // the event loop to appear.
    for (ServerRow *row : std::as_const(m_ordered))
        row->show();
    // Both lines test the same list, so either the hint or the list box is set visible, not both.
    m_empty->setVisible(servers.isEmpty());
    m_listBox->setVisible(!servers.isEmpty());
}
