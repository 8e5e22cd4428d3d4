#include "notch/routes/routecard.h"
#include "notch/routes/routestab.h"
#include "store/placecheck.h"
#include "notch/routes/routetile.h"
#include "support/viewfixture.h"
#include "theme/emptyhint.h"
#include "theme/visiblerefresh.h"

#include <QAbstractButton>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

// The notch's Routes tab: cards per agent, one open at a time, and tiles that
// show their place in the file manager.
class RoutesTabTest : public QObject, ViewFixture
{
    Q_OBJECT

    QList<AgentRoutes> scanned; // what the next route scan finds

    QString home() const { return f->env.home(); }

    AgentRoutes claude(qint64 servers = 2) const
    {
        const QString folder = home() + "/.claude";
        return {AgentKind::claude, servers,
                {{"Skills", "sparkles", folder + "/skills"},
                 {"Agents", "person.2", folder + "/agents"},
                 {"Commands", "command", folder + "/commands"},
                 {"Rules", "doc.text", folder + "/CLAUDE.md"},
                 {"Plugins", "puzzlepiece.extension", folder + "/plugins"},
                 {"Config", "gearshape", folder + "/settings.json"}}};
    }
    AgentRoutes codex(qint64 servers = 0) const
    {
        const QString folder = home() + "/.codex";
        return {AgentKind::codex, servers,
                {{"Skills", "sparkles", folder + "/skills"}, {"Config", "gearshape", folder + "/config.toml"}}};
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
    static RouteCard *card(RoutesTab &tab, AgentKind agent)
    {
        for (RouteCard *each : tab.cards())
            if (each->routes().agent == agent)
                return each;
        return nullptr;
    }
    static RouteTile *tile(RouteCard *card, const QString &name)
    {
        for (RouteTile *each : card->tiles())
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

    void noAgentFoldersShowsTheHintOnly()
    {
        RoutesTab tab(*store, desktop);
        tab.show();
        QVERIFY(tab.emptyHint()->isVisibleTo(&tab));
        QCOMPARE(tab.emptyHint()->title(), QString("No agent folders found"));
        QCOMPARE(tab.emptyHint()->detail(), QString("Install Claude Code or Codex to see their files here."));
        QVERIFY(tab.cards().isEmpty());

        scan({codex()});
        tab.refresher()->flush();
        QVERIFY(!tab.emptyHint()->isVisibleTo(&tab));
        QCOMPARE(tab.cards().size(), 1);
    }

    // Claude's card opens first; a header click opens its card and closes
    // any other, and a click on the open card's header closes it.
    void oneCardOpenAtATime_data()
    {
        QTest::addColumn<QList<int>>("agents");      // AgentKind values, in the store's order
        QTest::addColumn<QList<int>>("clicks");      // headers clicked, in turn
        QTest::addColumn<QList<int>>("open");        // the open card after each step (-1: none)
        const int cl = int(AgentKind::claude);
        const int cx = int(AgentKind::codex);
        const int ge = int(AgentKind::gemini);
        QTest::newRow("claude opens first") << QList<int>{cx, cl} << QList<int>{} << QList<int>{cl};
        QTest::newRow("without claude all closed") << QList<int>{cx, ge} << QList<int>{} << QList<int>{-1};
        QTest::newRow("open one closes the other") << QList<int>{cl, cx} << QList<int>{cx} << QList<int>{cl, cx};
        QTest::newRow("open header closes it") << QList<int>{cl, cx} << QList<int>{cl, cl} << QList<int>{cl, -1, cl};
    }
    void oneCardOpenAtATime()
    {
        QFETCH(QList<int>, agents);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, open);
        QList<AgentRoutes> routes;
        for (int agent : agents)
            routes.append(agent == int(AgentKind::claude) ? claude()
                          : agent == int(AgentKind::codex) ? codex()
                                                           : AgentRoutes{AgentKind(agent), 0, {{"Folder", "folder", home()}}});
        scan(routes);
        RoutesTab tab(*store, desktop);
        tab.resize(612, 300);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        for (int step = 0; step <= clicks.size(); ++step) {
            if (step > 0)
                click(card(tab, AgentKind(clicks[step - 1]))->header());
            for (RouteCard *each : tab.cards()) {
                const bool shouldOpen = int(each->routes().agent) == open[step];
                QCOMPARE(each->isOpen(), shouldOpen);
                for (RouteTile *t : each->tiles())
                    QTRY_COMPARE(t->isVisibleTo(&tab), shouldOpen); // once the card has closed
            }
        }
    }

    void headerCountsServersForEveryAgent()
    {
        scan({claude(3), codex(0)});
        RoutesTab tab(*store, desktop);
        tab.show();
        QCOMPARE(card(tab, AgentKind::claude)->countText(), QString("· 3 MCP"));
        QCOMPARE(card(tab, AgentKind::codex)->countText(), QString("· 0 MCP"));
    }

    // Waits for the look-up of the places that `start` sets off; it runs off
    // the GUI thread and its answer comes later.
    static void looked(RoutesTab &tab, const std::function<void()> &start)
    {
        QSignalSpy checked(tab.placeCheck(), &PlaceCheck::checked);
        start();
        QTRY_VERIFY(!checked.isEmpty() && !tab.placeCheck()->isChecking());
    }

    // Every tile stays clickable: a place is revealed (a file too, never
    // opened), and a place that is gone beeps.
    void tilesRevealTheirPlace()
    {
        f->env.writeHomeFile(".claude/CLAUDE.md", "# rules\n");
        QDir().mkpath(home() + "/.claude/skills");
        scan({claude()});
        RoutesTab tab(*store, desktop);
        tab.resize(612, 300);
        looked(tab, [&] { tab.show(); });
        RouteCard *claudeCard = card(tab, AgentKind::claude);

        RouteTile *rules = tile(claudeCard, "Rules");
        QCOMPARE(rules->drawnOpacity(), 1.0);
        click(rules);
        QCOMPARE(desktop.calls, (QList<DesktopCall>{{"reveal", {home() + "/.claude/CLAUDE.md"}}}));

        desktop.calls.clear();
        desktop.succeeds = false; // nothing there: the desktop says so
        RouteTile *commands = tile(claudeCard, "Commands");
        QVERIFY(commands->isEnabled());
        QCOMPARE(commands->drawnOpacity(), 0.4);
        click(commands);
        QCOMPARE(desktop.calls,
                 (QList<DesktopCall>{{"reveal", {home() + "/.claude/commands"}}, {"beep", {}}}));

        QVERIFY(tile(claudeCard, "Skills")->toolTip().contains("~/.claude/skills"));
    }

    // Existence is looked up when the routes change or the tab shows again,
    // never while painting.
    void existenceFollowsScansAndShowsNotPaints()
    {
        scan({claude()});
        RoutesTab tab(*store, desktop);
        tab.resize(612, 300);
        looked(tab, [&] { tab.show(); });
        RouteTile *skills = tile(card(tab, AgentKind::claude), "Skills");
        QVERIFY(!skills->exists());

        QDir().mkpath(home() + "/.claude/skills");
        skills->repaint();
        tab.grab();
        QVERIFY(!skills->exists());

        tab.hide();
        looked(tab, [&] { tab.show(); });
        QVERIFY(skills->exists());

        QDir(home() + "/.claude/skills").removeRecursively();
        looked(tab, [&] {
            scan({claude(), codex()});
            tab.refresher()->flush();
        });
        QVERIFY(!skills->exists());
    }

    // A tile makes no claim until its place is first looked at: the normal
    // look, neither existing nor missing. A tab made later (the notch makes
    // one each time the tab is chosen) shows the last answer at once.
    void tilesWaitForTheFirstAnswerThenRememberIt()
    {
        QDir().mkpath(home() + "/.claude/skills");
        scan({claude()});
        {
            RoutesTab tab(*store, desktop);
            tab.resize(612, 300);
            tab.show();
            RouteTile *commands = tile(card(tab, AgentKind::claude), "Commands");
            QVERIFY(!commands->isKnown());
            QVERIFY(!commands->exists());
            QCOMPARE(commands->drawnOpacity(), 1.0);
            QTRY_VERIFY(commands->isKnown());
            QCOMPARE(commands->drawnOpacity(), 0.4);
            // Each place has its own look-up; both answers are in before the tab goes.
            QTRY_VERIFY(tile(card(tab, AgentKind::claude), "Skills")->isKnown());
        }
        RoutesTab again(*store, desktop);
        again.resize(612, 300);
        again.show();
        RouteCard *claudeCard = card(again, AgentKind::claude);
        QVERIFY(tile(claudeCard, "Skills")->exists());
        QVERIFY(tile(claudeCard, "Commands")->isKnown());
        QCOMPARE(tile(claudeCard, "Commands")->drawnOpacity(), 0.4);
    }

    // The notch makes a new tab each time the tab is chosen. While a place's
    // look-up hangs (a dead network mount), however often that happens, the
    // place has one look-up; a tab made after the answer shows it at once.
    void tabsShareOneLookUpPerPlace()
    {
        struct Held
        {
            QSemaphore go;
            QMutex mutex;
            QHash<QString, int> calls;
        };
        auto held = std::make_shared<Held>();
        AppStoreEnvironment environment = f->environment();
        environment.scanRoutes = [this] { return scanned; };
        environment.placeExists = [held](const QString &path) {
            {
                QMutexLocker lock(&held->mutex);
                ++held->calls[path];
            }
            held->go.acquire();
            return true;
        };
        store = std::make_unique<AppStore>(environment);
        scan({codex()});
        const auto calls = [&] {
            QMutexLocker lock(&held->mutex);
            return held->calls;
        };
        const QHash<QString, int> once{{home() + "/.codex/skills", 1}, {home() + "/.codex/config.toml", 1}};
        for (int opened = 0; opened < 5; ++opened) {
            RoutesTab tab(*store, desktop);
            tab.show();
            QTRY_COMPARE(calls(), once);
        }

        held->go.release(100);
        QTRY_VERIFY(!store->placeCheck().isChecking());
        RoutesTab later(*store, desktop);
        later.show();
        QVERIFY(tile(card(later, AgentKind::codex), "Skills")->exists());
    }

    // A new scan keeps the card of an unchanged agent (and the open state),
    // replaces a changed one and drops a gone one.
    void cardsFollowTheScanByAgent()
    {
        scan({claude(1), codex(0)});
        RoutesTab tab(*store, desktop);
        tab.show();
        QPointer<RouteCard> claudeCard = card(tab, AgentKind::claude);
        QPointer<RouteCard> codexCard = card(tab, AgentKind::codex);

        scan({codex(4), claude(1)});
        tab.refresher()->flush();
        QCOMPARE(tab.cards().size(), 2);
        QCOMPARE(tab.cards()[0]->routes().agent, AgentKind::codex);
        QCOMPARE(tab.cards()[1], claudeCard.data());
        QVERIFY(claudeCard->isOpen());
        QCOMPARE(tab.cards()[0]->countText(), QString("· 4 MCP"));
        QVERIFY(tab.cards()[0] != codexCard.data());

        scan({codex(4)});
        tab.refresher()->flush();
        QCOMPARE(tab.cards().size(), 1);
        QTRY_VERIFY(!claudeCard);
        QCOMPARE(tab.openAgent(), std::optional<AgentKind>(AgentKind::claude)); // opens again if Claude returns
    }

    void sevenPlacesMakeTwoRows()
    {
        AgentRoutes seven = claude();
        seven.items.append({"Hooks", "command", home() + "/.claude/hooks"});
        scan({seven});
        RoutesTab tab(*store, desktop);
        tab.resize(612, 400);
        tab.show();
        const QList<RouteTile *> tiles = card(tab, AgentKind::claude)->tiles();
        QCOMPARE(tiles.size(), 7);
        for (int i = 1; i < 6; ++i) {
            QCOMPARE(tiles[i]->y(), tiles[0]->y());
            QVERIFY(tiles[i]->x() > tiles[i - 1]->x());
            QVERIFY(std::abs(tiles[i]->width() - tiles[0]->width()) <= 1); // equal columns, up to rounding
        }
        QVERIFY(tiles[6]->y() > tiles[0]->y() + tiles[0]->height() - 1);
        QCOMPARE(tiles[6]->x(), tiles[0]->x());
        QVERIFY(std::abs(tiles[6]->width() - tiles[0]->width()) <= 1);
    }
};

QTEST_MAIN(RoutesTabTest)
#include "tst_routestab.moc"
