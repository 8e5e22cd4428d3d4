/*
 * Checks how session files under .claude/sessions become a map of running sessions keyed by
 * session id. The table-driven parse tests feed raw JSON to LiveSessions::parse, where the columns
 * give the expected acceptance, pid and status. The folder tests write files into a
 * TestEnvironment home and read them back through readLiveClaude, mostly with a probe passed in,
 * so the outcome doesn't hang on which processes the machine runs. The last test puts processRuns
 * against the real process table.
 */
#include "store/livesessions.h"

#include "support/testenvironment.h"

#include <QtTest>

#include <unistd.h>

class LiveSessionsTest : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint32>("pid");
        QTest::addColumn<QString>("status");
        QTest::newRow("full") << QByteArray(R"({"pid":4211,"sessionId":"s","name":"n","status":"busy","cwd":"/w"})") << true
                              << 4211 << "busy";
        QTest::newRow("no status is idle") << QByteArray(R"({"pid":4211,"sessionId":"s"})") << true << 4211 << "idle";
        QTest::newRow("status of another type") << QByteArray(R"({"pid":7,"sessionId":"s","status":3})") << true << 7
                                                << "idle";
        // A fractional pid is cut, not rounded: 4.7 becomes 4. A pid given as text is refused
        // outright.
        QTest::newRow("fraction dropped") << QByteArray(R"({"pid":4.7,"sessionId":"s"})") << true << 4 << "idle";
        QTest::newRow("pid as text") << QByteArray(R"({"pid":"4211","sessionId":"s"})") << false << 0 << "";
        QTest::newRow("no session id") << QByteArray(R"({"pid":4211})") << false << 0 << "";
        QTest::newRow("session id a number") << QByteArray(R"({"pid":4211,"sessionId":5})") << false << 0 << "";
        // 0 and negative pids name process groups: a signal probe would succeed for them.
        QTest::newRow("pid 0") << QByteArray(R"({"pid":0,"sessionId":"s"})") << false << 0 << "";
        QTest::newRow("pid -1") << QByteArray(R"({"pid":-1,"sessionId":"s"})") << false << 0 << "";
        QTest::newRow("pid past 2^31-1") << QByteArray(R"({"pid":2147483648,"sessionId":"s"})") << false << 0 << "";
        // This is the largest pid a qint32 holds; one more, in the row above, would not fit and is
        // rejected rather than wrapped or clamped.
        QTest::newRow("pid 2^31-1") << QByteArray(R"({"pid":2147483647,"sessionId":"s"})") << true << 2147483647
                                    << "idle";
        QTest::newRow("array") << QByteArray("[1,2]") << false << 0 << "";
        QTest::newRow("garbage") << QByteArray("{\"pid\": 12, \"sess") << false << 0 << "";
    }
    void parse()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(qint32, pid);
        QFETCH(QString, status);
        const auto parsed = LiveSessions::parse(json);
        QCOMPARE(bool(parsed), accepted);
        // Rejected rows carry 0 and an empty status as fillers, and reading through an empty
        // result would be undefined, so the test ends here for them.
        if (!parsed)
            return;
        QCOMPARE(parsed->second.pid, pid);
        QCOMPARE(parsed->second.status, status);
    }

    void readsRunningSessionsOnly()
    {
        TestEnvironment env;
        const QByteArray self = QByteArray::number(::getpid());
        env.writeHomeFile(".claude/sessions/a.json",
                          R"({"pid":)" + self + R"(,"sessionId":"live","name":"Refactor","cwd":"/w"})");
        // The probe below knows just the test's own pid, so 999999 counts as ended whatever the
        // machine runs.
        env.writeHomeFile(".claude/sessions/b.json", R"({"pid":999999,"sessionId":"ended"})");
        // The suffix match is case-sensitive and anchored at the end: .JSON and .json.bak are
        // skipped although their content names a running pid.
        env.writeHomeFile(".claude/sessions/c.JSON", R"({"pid":)" + self + R"(,"sessionId":"capitals"})");
        env.writeHomeFile(".claude/sessions/d.json.bak", R"({"pid":)" + self + R"(,"sessionId":"suffix"})");
        env.writeHomeFile(".claude/sessions/e.json", "not json");

        const QSet<qint32> running{qint32(::getpid())};
        const LiveClaudeMap map =
            LiveSessions::readLiveClaude(env.home(), [&](qint32 pid) { return running.contains(pid); });
        QCOMPARE(map.keys(), QStringList({"live"}));
        QCOMPARE(map.value("live"), (LiveClaudeSession{qint32(::getpid()), QString("Refactor"), "idle", "/w"}));
    }

    void laterFileWinsForTheSameSession()
    {
        TestEnvironment env;
        env.writeHomeFile(".claude/sessions/1.json", R"({"pid":100,"sessionId":"s","status":"idle"})");
        env.writeHomeFile(".claude/sessions/2.json", R"({"pid":200,"sessionId":"s","status":"busy"})");
        const LiveClaudeMap map = LiveSessions::readLiveClaude(env.home(), [](qint32) { return true; });
        // Both files pass the probe and share the id "s", so the entry from 2.json replaces that
        // of 1.json and pid 200 remains.
        QCOMPARE(map.value("s").pid, 200);
    }

    void missingFolderGivesNothing()
    {
        TestEnvironment env;
        QVERIFY(LiveSessions::readLiveClaude(env.home()).isEmpty());
    }

    void probesTheRealProcessTable()
    {
        QVERIFY(LiveSessions::processRuns(::getpid()));
        // These two pids must be refused before any signal is tried, as the probe would otherwise
        // report them as running.
        QVERIFY(!LiveSessions::processRuns(0));
        QVERIFY(!LiveSessions::processRuns(-1));
    }
};

QTEST_GUILESS_MAIN(LiveSessionsTest)
#include "tst_livesessions.moc"
