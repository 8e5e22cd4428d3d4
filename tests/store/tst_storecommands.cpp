/*
 * Checks the text that store commands are built from: which session ids are accepted, the shell
 * line that sends a reply, the failure message and the dashboard page names. The reply line is
 * compared as text and then run in a real shell, because the text alone doesn't prove the quoting.
 */
#include "store/dashpage.h"
#include "store/storecommands.h"

#include <QProcess>
#include <QtTest>

class StoreCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void sessionIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("uuid") << "0d9f6c1e-5b2a-4c3e-9f7a-1b2c3d4e5f60" << true;
        QTest::newRow("dots and underscores") << "rollout_2025.01" << true;
        QTest::newRow("empty") << "" << false;
        // A command could read an id that starts with a dash as an option.
        QTest::newRow("leading dash") << "-rf" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("quote") << "a'b" << false;
        QTest::newRow("semicolon") << "a;b" << false;
        // A Unicode letter test would accept the "ó", so the rule has to be limited to ASCII.
        QTest::newRow("non-ascii letter") << "sessión" << false;
    }
    void sessionIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(StoreCommands::isValidSessionId(id), valid);
    }

    void replyLines()
    {
        // The line names the variables instead of holding their values. Double quotes keep each
        // value whole, and "--" ends the options before the reply.
        QCOMPARE(StoreCommands::replyCommandLine(AgentKind::claude),
                 std::optional<QString>("claude -p --resume \"$TARNWICK_SESSION\" -- \"$TARNWICK_REPLY\""));
        QCOMPARE(StoreCommands::replyCommandLine(AgentKind::codex),
                 std::optional<QString>("codex exec resume \"$TARNWICK_SESSION\" -- \"$TARNWICK_REPLY\""));
        QVERIFY(!StoreCommands::replyCommandLine(AgentKind::cursor));
    }

    // The shell hands the reply over as exactly one argument, whatever it holds.
    void shellPassesTheReplyWhole()
    {
        const QString reply = "it's done; echo $HOME `id` \"x\"\nline two -- --flag";
        const QString line = *StoreCommands::replyCommandLine(AgentKind::claude);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(StoreCommands::sessionVariable, "abc");
        environment.insert(StoreCommands::replyVariable, reply);
        shell.setProcessEnvironment(environment);
        // The shell function takes the place of the real program and ends each argument with a
        // NUL, which no argument can contain, so the reply's line break survives the split.
        shell.start("/bin/sh", {"-c", "claude() { printf '%s\\0' \"$@\"; }; " + line});
        QVERIFY(shell.waitForFinished(10000));
        const QList<QByteArray> args = shell.readAllStandardOutput().split('\0');
        // The output ends in a NUL, so the split leaves an empty last piece; mid drops it.
        QCOMPARE(args.mid(0, 5), QList<QByteArray>({"-p", "--resume", "abc", "--", reply.toUtf8()}));
    }

    void startFailureText()
    {
        QCOMPARE(StoreCommands::startFailure(AgentKind::codex, "No such directory"),
                 QString("Could not start Codex: No such directory"));
    }

    void dashPages()
    {
        QCOMPARE(DashPages::allCases().size(), 11);
        QCOMPARE(DashPages::fromRawValue(u"Overview"), std::optional<DashPage>(DashPage::overview));
        // Page names match exactly: neither case nor a trailing space is forgiven.
        QVERIFY(!DashPages::fromRawValue(u"overview"));
        QVERIFY(!DashPages::fromRawValue(u"Overview "));
        QCOMPARE(DashPages::rawValue(DashPage::settings), QString("Settings"));
        QCOMPARE(DashPages::symbol(DashPage::board), QString("rectangle.split.3x1"));
    }
};

QTEST_GUILESS_MAIN(StoreCommandsTest)
#include "tst_storecommands.moc"
