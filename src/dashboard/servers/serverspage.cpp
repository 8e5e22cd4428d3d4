#include "dashboard/servers/serverspage.h"

#include "dashboard/pageheader.h"
#include "dashboard/pagescroll.h"
#include "dashboard/servers/servercard.h"
#include "desktop/desktopactions.h"
#include "notch/servers/serveractions.h"
#include "notch/widgets/keyedrows.h"
#include "store/appstore.h"
#include "store/serversfigures.h"
#include "theme/adaptivegrid.h"
#include "theme/emptyhint.h"
#include "theme/panelcard.h"
#include "theme/styledbutton.h"
#include "theme/visiblerefresh.h"

#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kEmptyPadding = 20;
} // namespace

ServersPage::ServersPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PageScroll(this);
    layout->addWidget(scroll);
    QWidget *content = scroll->content();

    m_header = new PageHeader(store, QStringLiteral("Servers"),
                              QStringLiteral("Local dev servers listening on this computer."),
                              QStringLiteral("Search sessions, projects…"), content);
    auto *refresh = new StyledButton(SoftButtonStyle(), QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"));
    refresh->setObjectName("refresh");
    connect(refresh, &QAbstractButton::clicked, this, [this] { m_store.refreshProcesses(); });
    m_refreshButton = refresh;
    m_header->setTrailing(refresh);
    scroll->addWidget(m_header);

    m_emptyCard = new PanelCard(kEmptyPadding, content);
    m_empty = new EmptyHint(QStringLiteral("server.rack"), QStringLiteral("No dev servers running"),
                            QStringLiteral("Start one (pnpm dev, vite, rails s…) and it appears here."), false);
    m_emptyCard->addContent(m_empty);
    scroll->addWidget(m_emptyCard);

    m_grid = new AdaptiveGrid(kCardMinimumWidth, kGridSpacing, content);
    scroll->addWidget(m_grid);

    m_refresh = new VisibleRefresh(this, [this] { recompute(); });
    m_refresh->watch(&store, &AppStore::serversChanged);
    m_refresh->watch(&store, &AppStore::searchChanged);
}

void ServersPage::flush()
{
    m_refresh->flush();
}

void ServersPage::stop(const DevServer &server)
{
    m_store.killServer(server);
    m_refresh->flush();
}

void ServersPage::recompute()
{
    const QList<DevServer> shown = ServersFigures::filtered(m_store.servers(), m_store.search());
    m_ordered = syncKeyed(
        m_cards, shown, [](const DevServer &server) { return server.id(); },
        [this](const DevServer &server) {
            auto *card = new ServerCard(server, m_store.home(), m_grid);
            connect(card, &ServerCard::openRequested, this,
                    [this](const DevServer &server) { ServerActions::open(m_desktop, server); });
            connect(card, &ServerCard::revealRequested, this,
                    [this](const DevServer &server) { ServerActions::reveal(m_desktop, server); });
            connect(card, &ServerCard::stopRequested, this, &ServersPage::stop);
            return card;
        },
        [](ServerCard &card, const DevServer &server) {
            if (!(card.server() == server))
                card.setServer(server);
            return true;
        });
    m_grid->setItems({m_ordered.cbegin(), m_ordered.cend()});
    m_emptyCard->setVisible(shown.isEmpty());
}
