/*
 * Checks which desktop calls and which failure sentence the server commands produce from a
 * DevServer. The table test calls open and reveal directly, while the other passes a ServerView
 * through serve and emits its signals, so the same commands run as a view would trigger them. Both
 * set the fixture's desktop to succeed or fail through its succeeds flag, then compare its list of
 * calls in order. The store is set up anew around each test row.
 */
#include "commands/servercommands.h"
#include "core/textutil.h"
#include "support/viewfixture.h"

namespace {

DevServer server(const QString &cwd)
{
    DevServer server;
    server.pid = 4242;
    server.port = 5173;
    server.process = QStringLiteral("node");
    server.cwd = cwd;
    return server;
}

} // namespace

// A row or card of a server, as the views have them: it only hands its server on.
class ServerView : public QObject
{
    Q_OBJECT
signals:
    void openRequested(const DevServer &server);
    void revealRequested(const DevServer &server);
    void stopRequested(const DevServer &server);
};

class ServerCommandsTest : public QObject, public ViewFixture
{
    Q_OBJECT

private slots:
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QList<DesktopCall>>("calls");
        const DesktopCall url{"openUrl", {"http://localhost:5173"}};
        const DesktopCall reveal{"reveal", {"/src/site"}};
        QTest::newRow("open") << "open" << true << QList<DesktopCall>{url};
        // Nothing could open the address: a beep, and the caller is told why.
        QTest::newRow("open, no browser") << "open" << false << QList<DesktopCall>{url, {"beep", {}}};
        QTest::newRow("reveal") << "reveal" << true << QList<DesktopCall>{reveal};
        QTest::newRow("folder gone") << "reveal" << false << QList<DesktopCall>{reveal, {"beep", {}}};
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(bool, succeeds);
        QFETCH(QList<DesktopCall>, calls);
        desktop.succeeds = succeeds;
        const QString why = command == "open" ? ServerCommands::open(desktop, server("/src/site"))
                                              : ServerCommands::reveal(desktop, server("/src/site"), "/home/u");
        QCOMPARE(desktop.calls, calls);
        // An empty sentence stands for success, so it has to agree with the flag in both
        // directions.
        QCOMPARE(why.isEmpty(), succeeds);
        if (!succeeds)
            QVERIFY2(why.startsWith(command == "open" ? "Could not open " + TextUtil::embedded("http://localhost:5173")
                                                      : "Could not open the folder " + TextUtil::embedded("/src/site")),
                     qPrintable(why));
    }

    // Each request of a view reaches its command with the server the view handed on.
    void serveHandsEachRequestOn()
    {
        ServerView view;
        QList<DevServer> stopped;
        QStringList told;
        QCOMPARE(ServerCommands::serve(
                     &view, desktop, "/home/u", [&](const DevServer &server) { stopped.append(server); },
                     [&](const QString &why) { told.append(why); }),
                 &view);
        // The slots run inside each emit, so the results can be compared without an event loop.
        emit view.openRequested(server("/a"));
        emit view.revealRequested(server("/b"));
        emit view.stopRequested(server("/c"));
        // The stop request leaves no desktop call: it goes only to the callback, which collects it
        // in stopped.
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"openUrl", {"http://localhost:5173"}}, {"reveal", {"/b"}}}));
        QCOMPARE(stopped, QList<DevServer>{server("/c")});
        // Each open's outcome is told: nothing to say when it worked.
        QCOMPARE(told, QStringList({QString(), QString()}));
        desktop.succeeds = false;
        emit view.revealRequested(server("/b"));
        // The two empty answers from before are still in the list, so the failure is the third.
        QCOMPARE(told.size(), 3);
        QVERIFY(told.last().startsWith("Could not open the folder"));
    }
};

QTEST_MAIN(ServerCommandsTest)
#include "tst_servercommands.moc"
