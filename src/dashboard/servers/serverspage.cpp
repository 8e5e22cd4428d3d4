/*
 * Shows the store's servers that match the search as cards in a grid, or a hint when there are
 * none. refresh() filters the list, syncs the cards by server id and keeps the result in
 * m_ordered, which cards() and searchResults() read. The cards' buttons are wired through
 * ServerCommands, with stopping led back to stop() and failures to the error line.
 */
#include "dashboard/servers/serverspage.h"

#include "commands/servercommands.h"
#include "dashboard/pageheader.h"
#include "dashboard/servers/servercard.h"
#include "desktop/desktopactions.h"
#include "store/appstore.h"
#include "store/serversfigures.h"
#include "theme/adaptivegrid.h"
#include "theme/emptyhint.h"
#include "theme/errorline.h"
#include "theme/keyedrows.h"
#include "theme/panelcard.h"
#include "theme/styledbutton.h"


namespace {
// --- style
constexpr qreal kEmptyPadding = 20;
constexpr qreal kFailureSize = 12.5;
} // namespace

ServersPage::ServersPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::servers, store, parent)
    , m_store(store)
    , m_desktop(desktop)
{
    QWidget *content = this->content();
    auto *refresh = new StyledButton(SoftButtonStyle(), QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"));
    refresh->setObjectName("refresh");
    // The local variable hides the refresh() method. The button asks the store instead, because
    // refresh() only shows the list the store already has.
    connect(refresh, &QAbstractButton::clicked, this, [this] { m_store.refreshProcesses(); });
    m_refreshButton = refresh;
    header()->setTrailing(refresh);

    // Why a server's page or folder did not open, above the cards.
    m_failure = new ErrorLine(kFailureSize, content);
    m_failure->setObjectName(QStringLiteral("serverFailure"));
    addSection(m_failure);

    m_emptyCard = new PanelCard(kEmptyPadding, content);
    m_empty = new EmptyHint(QStringLiteral("server.rack"), QStringLiteral("No dev servers running"),
                            QStringLiteral("Start one (pnpm dev, vite, rails s…) and it appears here."), false);
    m_emptyCard->addContent(m_empty);
    addSection(m_emptyCard);

    m_grid = new AdaptiveGrid(kCardMinimumWidth, kGridSpacing, content);
    addSection(m_grid);

    watch(&store, &AppStore::serversChanged);
    watch(&store, &AppStore::searchChanged);
}

QString ServersPage::failure() const
{
    return m_failure->error();
}

void ServersPage::stop(const DevServer &server)
{
    // The flush comes second, so that the page is brought up to date after the store was told. The
    // argument may be the server held by the very card that goes, so it must not be used after the
    // flush.
    ServerCommands::stop(m_store, server);
    PageFrame::flush();
}

void ServersPage::refresh()
{
    const QList<DevServer> shown = ServersFigures::filtered(m_store.servers(), m_store.search());
    // No layout is passed, as the grid places the cards; the returned list gives it their order. A
    // card whose server has the same id but other values is updated through setServer(), which
    // also changes what its buttons hand on.
    m_ordered = KeyedRows::sync(
        nullptr, m_cards, shown, [](const DevServer &server) { return server.id(); },
        [this](const DevServer &server) {
            return ServerCommands::serve(new ServerCard(server, m_store.home(), m_grid), m_desktop, m_store.home(),
                                         [this](const DevServer &server) { stop(server); },
                                         [this](const QString &why) { m_failure->setError(why); });
        },
        [](const ServerCard &card, const DevServer &server) { return card.server() == server; },
        [](ServerCard &card, const DevServer &server) { card.setServer(server); });
    m_grid->setItems({m_ordered.cbegin(), m_ordered.cend()});
    // Goes by the filtered list, so the hint also shows when servers run but the search matches
    // none.
    m_emptyCard->setVisible(shown.isEmpty());
}

std::optional<SearchResults::Count> ServersPage::searchResults() const
{
    // Counts the cards of the last refresh, so the number told agrees with what the page lists.
    return SearchResults::Count{int(m_ordered.size()), SearchResults::Noun::server};
}
