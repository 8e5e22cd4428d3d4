#include "commands/servercommands.h"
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
        // The browser's answer is its own: nothing to beep about.
        QTest::newRow("open, no browser") << "open" << false << QList<DesktopCall>{url};
        QTest::newRow("reveal") << "reveal" << true << QList<DesktopCall>{reveal};
        QTest::newRow("folder gone") << "reveal" << false << QList<DesktopCall>{reveal, {"beep", {}}};
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(bool, succeeds);
        QFETCH(QList<DesktopCall>, calls);
        desktop.succeeds = succeeds;
        if (command == "open")
            ServerCommands::open(desktop, server("/src/site"));
        else
            ServerCommands::reveal(desktop, server("/src/site"));
        QCOMPARE(desktop.calls, calls);
    }

    // Each request of a view reaches its command with the server the view handed on.
    void serveHandsEachRequestOn()
    {
        ServerView view;
        QList<DevServer> stopped;
        QCOMPARE(ServerCommands::serve(&view, desktop, [&](const DevServer &server) { stopped.append(server); }),
                 &view);
        emit view.openRequested(server("/a"));
        emit view.revealRequested(server("/b"));
        emit view.stopRequested(server("/c"));
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"openUrl", {"http://localhost:5173"}}, {"reveal", {"/b"}}}));
        QCOMPARE(stopped, QList<DevServer>{server("/c")});
    }
};

QTEST_MAIN(ServerCommandsTest)
#include "tst_servercommands.moc"
