#include "dashboard/pageheader.h"
#include "dashboard/routes/routeagentcard.h"
#include "dashboard/routes/routeplacetile.h"
#include "dashboard/routes/routespage.h"
#include "support/viewfixture.h"
#include "theme/capsulelabel.h"
#include "theme/visiblerefresh.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// The dashboard's Routes page: a card per agent with its MCP server count and
// a tile per configuration place.
class RoutesPageTest : public QObject, ViewFixture
{
    Q_OBJECT

    QList<AgentRoutes> scanned; // what the next route scan finds

    QString home() const { return f->env.home(); }

    AgentRoutes places(AgentKind agent, qint64 servers, const QStringList &names) const
    {
        AgentRoutes routes{agent, servers, {}};
        for (const QString &name : names)
            routes.items.append({name, "folder", home() + "/.claude/" + name});
        return routes;
    }
    void scan(const QList<AgentRoutes> &routes)
    {
        if (store->routes() == routes)
            return; // nothing a scan would change
        scanned = routes;
        // On a worker: its result comes through the event loop, and nothing
        // after it is handled here.
        QSignalSpy changed(store.get(), &AppStore::routesChanged);
        store->refreshRoutes();
        QVERIFY(changed.wait(60000));
        QCOMPARE(store->routes(), routes);
    }
    static RoutePlaceTile *tile(RoutesPage &page, const QString &name)
    {
        for (RouteAgentCard *card : page.cards())
            for (RoutePlaceTile *each : card->tiles())
                if (each->item().name == name)
                    return each;
        return nullptr;
    }
private slots:
    void init()
    {
        setUpStore();
        // A store whose route scans find what the test says.
        AppStoreEnvironment environment = f->environment();
        environment.scanRoutes = [this] { return scanned; };
        store = std::make_unique<AppStore>(environment);
        scanned.clear();
    }
    void cleanup() { tearDownStore(); }

    void capsuleCountsServers()
    {
        scan({places(AgentKind::claude, 0, {"a"}), places(AgentKind::codex, 1, {"b"}),
              places(AgentKind::gemini, 2, {"c"})});
        RoutesPage page(*store, desktop);
        QStringList titles, capsules;
        for (RouteAgentCard *card : page.cards()) {
            titles << card->title();
            capsules << card->findChild<CapsuleLabel *>()->text();
        }
        QCOMPARE(titles, QStringList({"Claude", "Codex", "Gemini"}));
        QCOMPARE(capsules, QStringList({"0 MCP servers", "1 MCP server", "2 MCP servers"}));
    }

    // An existing place shows its path from "~" and is revealed, a file too
    // (never opened); a missing one reads "Not created", is dimmed and takes
    // no click.
    void tilesShowWhetherTheirPlaceExists()
    {
        f->env.writeHomeFile(".claude/CLAUDE.md", "# rules\n");
        AgentRoutes claude = places(AgentKind::claude, 0, {"CLAUDE.md", "commands"});
        scan({claude});
        RoutesPage page(*store, desktop);
        page.resize(1100, 600);
        page.show();

        RoutePlaceTile *rules = tile(page, "CLAUDE.md");
        // Looked up off the GUI thread: until the answer comes a moment later,
        // a tile shows its path at the normal look and takes no click.
        QVERIFY(!rules->isKnown());
        QCOMPARE(tile(page, "commands")->caption(), QString("~/.claude/commands"));
        QCOMPARE(tile(page, "commands")->drawnOpacity(), 1.0);
        QVERIFY(!rules->isEnabled());
        QTRY_VERIFY(rules->isKnown());
        QCOMPARE(rules->caption(), QString("~/.claude/CLAUDE.md"));
        QVERIFY(rules->isEnabled());
        QCOMPARE(rules->drawnOpacity(), 1.0);
        click(rules);
        QCOMPARE(desktop.calls, (QList<DesktopCall>{{"reveal", {home() + "/.claude/CLAUDE.md"}}}));

        desktop.calls.clear();
        RoutePlaceTile *commands = tile(page, "commands");
        QCOMPARE(commands->caption(), QString("Not created"));
        QCOMPARE(commands->drawnOpacity(), 0.45);
        QVERIFY(!commands->isEnabled());
        click(commands);
        QVERIFY(desktop.calls.isEmpty());

        // Looked at again when the routes change.
        QDir().mkpath(home() + "/.claude/commands");
        claude.mcpCount = 1;
        scan({claude});
        page.refresher()->flush();
        // The new card shows the last answer at once, then the new one.
        commands = tile(page, "commands");
        QCOMPARE(commands->caption(), QString("Not created"));
        QTRY_COMPARE(commands->caption(), QString("~/.claude/commands"));
        QVERIFY(commands->isEnabled());
    }

    void eightPlacesMakeRowsOfSixAndTwo()
    {
        scan({places(AgentKind::claude, 0, {"1", "2", "3", "4", "5", "6", "7", "8"})});
        RoutesPage page(*store, desktop);
        page.resize(1100, 700);
        page.show();
        const QList<RoutePlaceTile *> tiles = page.cards().first()->tiles();
        QCOMPARE(tiles.size(), 8);
        QMap<int, QList<int>> rows; // y → x of each tile
        for (RoutePlaceTile *each : tiles)
            rows[each->y()].append(each->x());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().size(), 6);
        QCOMPARE(rows.last().size(), 2);
        QCOMPARE(rows.last(), rows.first().mid(0, 2)); // the second row starts in the first columns
        for (RoutePlaceTile *each : tiles)
            QVERIFY(std::abs(each->width() - tiles.first()->width()) <= 1); // equal columns, up to rounding
    }

    void noAgentFoldersShowsOnlyTheHeader()
    {
        RoutesPage page(*store, desktop);
        page.resize(1100, 600);
        page.show();
        QVERIFY(page.cards().isEmpty());
        QVERIFY(page.header()->isVisible());
    }

    void searchChangesNothing()
    {
        scan({places(AgentKind::claude, 0, {"skills"}), places(AgentKind::codex, 0, {"prompts"})});
        RoutesPage page(*store, desktop);
        page.show();
        const QList<RouteAgentCard *> before = page.cards();
        QTest::keyClicks(page.header()->searchEdit(), "zzz");
        QCOMPARE(store->search(), QString("zzz"));
        page.refresher()->flush();
        QCoreApplication::processEvents();
        QCOMPARE(page.cards(), before);
        for (RouteAgentCard *card : before)
            QVERIFY(card->isVisible());
    }
};

QTEST_MAIN(RoutesPageTest)
#include "tst_routespage.moc"
