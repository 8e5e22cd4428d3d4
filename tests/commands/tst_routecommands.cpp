#include "commands/routecommands.h"
#include "support/viewfixture.h"

#include <QSignalSpy>

// A route card as the views have them: it hands on a clicked place and
// remembers what the place check told it.
class RouteView : public QObject
{
    Q_OBJECT
public:
    explicit RouteView(AgentRoutes routes) : m_routes(std::move(routes)) {}
    void showPlaceAnswers(const PlaceCheck &places)
    {
        shown.clear();
        for (const RouteItem &item : m_routes.items)
            shown.append(places.answer(item.path));
    }
    QList<std::optional<bool>> shown;

signals:
    void placeClicked(const QString &path);

private:
    AgentRoutes m_routes;
};

// Its connection holds its own address and the view's map: a copy would dangle.
static_assert(!std::is_copy_constructible_v<RouteCommands::Places<RouteView>>);
static_assert(!std::is_copy_assignable_v<RouteCommands::Places<RouteView>>);

class RouteCommandsTest : public QObject, public ViewFixture
{
    Q_OBJECT

private slots:
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void openPlace_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QList<DesktopCall>>("calls");
        QTest::addColumn<QString>("why");
        const DesktopCall reveal{"reveal", {"/home/u/.claude/settings.json"}};
        QTest::newRow("there") << true << QList<DesktopCall>{reveal} << QString();
        QTest::newRow("gone") << false << QList<DesktopCall>{reveal, {"beep", {}}}
                              << "Could not show \u2068~/.claude/settings.json\u2069: it no longer exists.";
    }
    void openPlace()
    {
        QFETCH(bool, exists);
        QFETCH(QList<DesktopCall>, calls);
        QFETCH(QString, why);
        desktop.succeeds = exists;
        QCOMPARE(RouteCommands::openPlace(desktop, "/home/u/.claude/settings.json", "/home/u"), why);
        QCOMPARE(desktop.calls, calls);
    }

    // A card's clicks open its places; every card shows what the check found,
    // at once and again when its answer comes.
    void placesServeTheCards()
    {
        const QString there = f->env.home() + "/there";
        QVERIFY(QDir().mkpath(there));
        AgentRoutes routes;
        routes.items = {RouteItem{"Here", "folder", there}, RouteItem{"Gone", "folder", f->env.home() + "/gone"}};

        QObject view;
        QMap<AgentKind, RouteView *> cards;
        PlaceCheck check;
        QStringList told;
        RouteCommands::Places<RouteView> places(&view, check, desktop, f->env.home(), cards,
                                                [&told](const QString &why) { told.append(why); });
        QCOMPARE(places.placeCheck(), &check);
        RouteView card(routes);
        QCOMPARE(places.serve(&card), &card);
        cards.insert(AgentKind::claude, &card);

        emit card.placeClicked(there);
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"reveal", {there}}}));
        QCOMPARE(told, QStringList{QString()});
        desktop.succeeds = false;
        emit card.placeClicked(there);
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.last().startsWith("Could not open the folder"), qPrintable(told.last()));
        desktop.succeeds = true;

        QSignalSpy checked(&check, &PlaceCheck::checked);
        places.check({routes});
        // Nothing is known before the first answer, and the card says so at once.
        QCOMPARE(card.shown, (QList<std::optional<bool>>{std::nullopt, std::nullopt}));
        QTRY_VERIFY_WITH_TIMEOUT(!check.isChecking() && !checked.isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(card.shown, (QList<std::optional<bool>>{true, false}), 30000);
    }
};

QTEST_MAIN(RouteCommandsTest)
#include "tst_routecommands.moc"
