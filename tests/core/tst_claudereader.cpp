/*
 * Feeds short AgentKind::claude transcripts, one JSON object per line, to readTranscriptLines()
 * and compares the FileState it returns. That state carries a summary for the whole session, usage
 * buckets keyed "hour|model", and the ids of messages already counted. Passing an earlier state
 * back in makes a read carry on from it, which the tests on repeated messages and cleared names
 * depend on. Tool labels are checked twice: through whole transcript lines, and directly through
 * TranscriptIndex::describeTool().
 */
#include "indextestlines.h"

#include "core/pricing.h"
#include "core/transcriptindex.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Builds one complete assistant line, newline included, so that calls can be joined with + into a
// transcript. The timestamp, model and 10 input tokens are fixed, so two calls differ just in
// their ids and output count.
QByteArray assistant(const QByteArray &id, const QByteArray &requestId, int output, const QByteArray &extra = {})
{
    return JX("{'type':'assistant','requestId':'") + requestId + JX("','timestamp':'2025-03-01T10:00:00Z',"
 "'message':{'id':'") + id + JX("','model':'m','content':[],'usage':{'input_tokens':10,'output_tokens':")
        + QByteArray::number(output) + "}}" + extra + "}\n";
}

// Stands one minute past a full hour, so a bucket that falls back to this clock must show 7200 and
// not 7260.
const Clock fixedClock = [] { return Date::fromUnix(7200.0 + 60); };

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once per row.
class TestClaudeReader : public QObject
{
    Q_OBJECT

private slots:
    // A message is written again while it grows, with the same ids and larger counts. Adding up
    // the lines would bill it twice, so the expected numbers are those of the largest snapshot.
    void growingSnapshotsCountOnceAtTheLargestTotal()
    {
        const FileState state = readTranscriptLines(AgentKind::claude, testData("claude-snapshots.jsonl"));
        const FileSummary &s = state.summary;
        QCOMPARE(s.input, 100);
        QCOMPARE(s.output, 480);
        QCOMPARE(s.cacheRead, 5000);
        QCOMPARE(s.cacheWrite, 1000);
        const Pricing::Rate rate = Pricing::rate(QStringLiteral("claude-sonnet-4-5"));
        // Pricing::cost() takes input, output, cache read, cache write in that order. The
        // comparison allows a tiny difference because floating-point sums depend on the steps they
        // were added in.
        QVERIFY(qAbs(s.cost - Pricing::cost(rate, 100, 480, 5000, 1000)) < 1e-12);
        QCOMPARE(state.buckets.size(), 1);
        const UsageBucket bucket = state.buckets.first();
        QCOMPARE(bucket.output, 480);
        QCOMPARE(bucket.project, QStringLiteral("web"));
        QCOMPARE(bucket.sessionId, QStringLiteral("s-1"));
        // The key is the message id and the request id joined without a separator. Two snapshots
        // of one message leave a single entry.
        QCOMPARE(state.recentIds.toList(), QList<QByteArray>{"msg_1req_1"});
        // Both lines' content was read.
        QCOMPARE(s.currentTool, QStringLiteral("$ make test"));
        QCOMPARE(s.lastMessage, QStringLiteral("Looking at it."));
        QCOMPARE(s.lastEventKind, QStringLiteral("tool"));
        QCOMPARE(s.firstPrompt, QStringLiteral("Fix the parser"));
    }

    // The state of the first read is handed to the second, whose lines start with the snapshot
    // already counted. That one adds nothing and the next adds 45, giving 5 + 0 + 45 = 50. If the
    // key were forgotten between reads, output would be 55 and input 20.
    void repeatedKeysAcrossReads()
    {
        // The growth is also found when the second snapshot arrives in a later read.
        FileState first = readTranscriptLines(AgentKind::claude, assistant("a", "r", 5));
        FileState second = readTranscriptLines(AgentKind::claude, assistant("a", "r", 5) + assistant("a", "r", 50),
                                               systemClock(), first);
        QCOMPARE(second.summary.output, 50);
        QCOMPARE(second.summary.input, 10);
    }

    void usageKeys_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<qint64>("output");
        // The expected values carry LL because QTest checks a cell's type against its column, and
        // a plain int does not match qint64.
        QTest::newRow("same id and request counted once") << assistant("a", "r", 5) + assistant("a", "r", 5) << 5LL;
        QTest::newRow("smaller repeat adds nothing") << assistant("a", "r", 9) + assistant("a", "r", 5) << 9LL;
        QTest::newRow("other request id counts again") << assistant("a", "r1", 5) + assistant("a", "r2", 5) << 10LL;
        // Without a message id there is nothing to recognise a repeat by, so both identical lines
        // count: 5 + 5 = 10.
        const QByteArray noId = J("{'type':'assistant','requestId':'r','message':{'model':'m','usage':{'output_tokens':5}}}");
        QTest::newRow("no message id counts every line") << noId + noId << 10LL;
        // A record with empty usage must not mark the message as finished, or the 5 tokens that
        // follow under the same key would be lost.
        const QByteArray zero = J("{'type':'assistant','requestId':'r','message':{'id':'a','model':'m','usage':{}}}");
        QTest::newRow("zero record, then its growth") << zero + assistant("a", "r", 5) << 5LL;
        // Each field is counted at its largest value, whatever the line's total.
        const QByteArray inputOnly = J("{'type':'assistant','requestId':'r','message':{'id':'a','model':'m','usage':{'input_tokens':500}}}");
        // The first line totals 500 tokens and the second 10 + 50 = 60. Comparing totals would
        // drop the second line and its 50 output tokens.
        QTest::newRow("a field grows while the total falls") << inputOnly + assistant("a", "r", 50) << 50LL;
        const QByteArray synthetic = J("{'type':'assistant','message':{'id':'x','model':'<synthetic>',"
 "'usage':{'output_tokens':7},'content':[{'type':'text','text':'hi'}]}}");
        QTest::newRow("synthetic message adds no usage") << synthetic << 0LL;
        // 2.5 counts as no value at all; it is not rounded to 2 or 3.
        QTest::newRow("fraction is not an integer")
            << QByteArray(J("{'type':'assistant','message':{'id':'a','model':'m','usage':{'output_tokens':2.5}}}"))
            << 0LL;
    }

    void usageKeys()
    {
        QFETCH(QByteArray, lines);
        QFETCH(qint64, output);
        QCOMPARE(readTranscriptLines(AgentKind::claude, lines).summary.output, output);
    }

    // A missing model name is recorded as "unknown". The later "<synthetic>" message must not
    // replace it or open a bucket of its own, yet its text still becomes the last message.
    void modelAndSyntheticMessages()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'assistant','message':{'id':'1','usage':{'output_tokens':3}}}")
            + J("{'type':'assistant','message':{'model':'<synthetic>','content':[{'type':'text','text':'No response'}]}}"));
        QCOMPARE(state.summary.model, QStringLiteral("unknown"));
        QCOMPARE(state.summary.lastMessage, QStringLiteral("No response"));
        QCOMPARE(state.buckets.size(), 1);
        // These lines have no timestamp, so the hour in front of the bar is not fixed and just the
        // end of the key is compared.
        QVERIFY(state.buckets.firstKey().endsWith(QLatin1String("|unknown")));
    }

    // 01:30 is second 5400 and belongs to the hour starting at 3600. The unreadable time falls
    // back to the clock at 7260, hence the hour 7200, but it leaves startedAt at 5400.
    void bucketHours()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'assistant','timestamp':'1970-01-01T01:30:00Z','message':{'id':'1','model':'m','usage':{'output_tokens':3}}}")
            + J("{'type':'assistant','timestamp':'not a time','message':{'id':'2','model':'m','usage':{'output_tokens':4}}}"),
            fixedClock);
        QCOMPARE(state.buckets.keys(), (QStringList{"3600|m", "7200|m"}));
        QCOMPARE(state.buckets.value("3600|m").hour, Date::fromUnix(3600));
        QCOMPARE(state.buckets.value("7200|m").output, 4);
        QCOMPARE(state.summary.startedAt, Date::fromUnix(5400));
    }

    // Both lines fall in the same hour and model, so they share one bucket. The first line opens
    // it without a session or directory and the second fills them in; the trailing slash of
    // "/src/api/" must not yield an empty project name.
    void bucketProjectFilledLater()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'assistant','timestamp':'2025-01-01T10:00:00Z','message':{'id':'1','model':'m','usage':{'output_tokens':3}}}")
            + J("{'type':'assistant','sessionId':'s','cwd':'/src/api/','timestamp':'2025-01-01T10:10:00Z','message':{'id':'2','model':'m','usage':{'output_tokens':4}}}"));
        QCOMPARE(state.buckets.size(), 1);
        QCOMPARE(state.buckets.first().project, QStringLiteral("api"));
        QCOMPARE(state.buckets.first().sessionId, QStringLiteral("s"));
    }

    // The second system line must leave the session id, directory and branch of the first
    // untouched. Compare the codex reader, where a later session id wins.
    void sessionFields()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'system','sessionId':'first','cwd':'/a/web','gitBranch':'dev'}")
            + J("{'type':'system','sessionId':'second','cwd':'','gitBranch':'HEAD'}")
            + J("{'type':'agent-name','agentName':'Builder'}")
            + J("{'type':'summary','summary':'Later summary'}")
            + J("{'type':'custom-title','customTitle':'Title'}"));
        QCOMPARE(state.summary.sessionId, QStringLiteral("first"));
        QCOMPARE(state.summary.cwd, QStringLiteral("/a/web"));
        QCOMPARE(state.summary.branch, QStringLiteral("dev"));
        QCOMPARE(state.summary.agentName, QStringLiteral("Builder"));
        QCOMPARE(state.summary.customTitle, QStringLiteral("Title"));
        // Continues from the finished state. A name or title line without its value clears the
        // stored one, so both fields must end up empty and not keep "Builder" and "Title".
        const FileState cleared = readTranscriptLines(AgentKind::claude,
                                                      J("{'type':'agent-name'}")
                                                      + J("{'type':'custom-title'}"),
                                                      systemClock(), state);
        QVERIFY(!cleared.summary.agentName);
        QVERIFY(!cleared.summary.customTitle);
    }

    // Covers which user lines count as prompts. Outer whitespace is trimmed from the first one,
    // while the meta line, the tool result and the slash command all leave both prompts at "first
    // words". The command also leaves the last event at "tool_result".
    void userLines()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'user','timestamp':'2025-01-01T10:00:00Z','message':{'content':'  first words \\n'}}")
            + J("{'type':'assistant','timestamp':'2025-01-01T09:00:00Z','message':{'model':'m','content':[{'type':'tool_use','name':'Read','input':{'file_path':'/tmp/notes.txt'}}]}}")
            + J("{'type':'user','isMeta':true,'timestamp':'2025-01-01T12:00:00Z','message':{'content':'meta'}}")
            + J("{'type':'user','timestamp':'2025-01-01T11:00:00Z','message':{'content':[{'type':'tool_result','content':'ok'}]}}")
            + J("{'type':'user','message':{'content':'<command-name>/clear</command-name>'}}"));
        const FileSummary &s = state.summary;
        QCOMPARE(s.firstPrompt, QStringLiteral("first words"));
        QCOMPARE(s.lastPrompt, QStringLiteral("first words"));
        QCOMPARE(s.lastEventKind, QStringLiteral("tool_result"));
        // A tool result does not clear the label of the tool that was called.
        QCOMPARE(s.currentTool, QStringLiteral("Read notes.txt"));
        QCOMPARE(s.startedAt, Date::fromUnix(1735722000)); // 09:00, out of order
        QCOMPARE(s.updatedAt, Date::fromUnix(1735729200)); // 11:00; the meta line does not count
    }

    void editsAndTodos()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'assistant','message':{'model':'m','content':["
 "{'type':'tool_use','name':'Edit','input':{'old_string':'a','new_string':'a\\nb\\r\\nc'}},"
 "{'type':'tool_use','name':'MultiEdit','input':{'edits':[{'old_string':'x\\n','new_string':''}]}},"
 "{'type':'tool_use','name':'Write','input':{'content':'1\\n2\\n'}},"
 "{'type':'tool_use','name':'TodoWrite','input':{'todos':[{'content':'Plan','status':'completed'},{'content':'Ship'},{'status':'x'}]}}]}}"));
        // One term per call: Edit, MultiEdit, Write. An empty string has 0 lines, "1\n2\n" has 3
        // because the empty piece after the last newline counts, and "a\nb\r\nc" has 2 because
        // "\r\n" is not taken as a break.
        QCOMPARE(state.summary.linesAdded, 2 + 0 + 3);
        QCOMPARE(state.summary.linesRemoved, 1 + 2);
        QCOMPARE(state.summary.todos,
                 (QList<TodoItem>{{"Plan", "completed"}, {"Ship", "pending"}}));
        // The last tool call of a message wins, and its input has no field to describe it by, so
        // the bare name remains.
        QCOMPARE(state.summary.currentTool, QStringLiteral("TodoWrite"));
    }

    // Covers which input field describes a tool and where the text is cut. The long rows sit
    // exactly at and just above a limit.
    void describeTool_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("label");
        const QString long61(61, u'd');
        QTest::newRow("command lines joined") << "Bash" << QByteArray(JX("{'command':'ls -la\\npwd'}")) << "$ ls -la pwd";
        QTest::newRow("command of 90 stays") << "Bash" << QByteArray(JX("{'command':'") + QByteArray(90, 'x') + "\"}")
                                             << "$ " + QString(90, u'x');
        // The limit of 90 characters covers the command without its "$ " prefix. At 91 the first
        // 89 stay and the ellipsis makes 90.
        QTest::newRow("command of 91 cut") << "Bash" << QByteArray(JX("{'command':'") + QByteArray(91, 'x') + "\"}")
                                           << "$ " + QString(89, u'x') + "…";
        // The file path is chosen over the pattern, and just its last component is shown.
        QTest::newRow("file path") << "Read" << QByteArray(JX("{'file_path':'/tmp/notes.txt','pattern':'p'}"))
                                   << "Read notes.txt";
        // Descriptions have a shorter limit of 60: from 61 characters, 59 stay plus the ellipsis.
        QTest::newRow("description") << "Task" << QByteArray(JX("{'description':'") + long61.toUtf8() + "\"}")
                                     << "Task · " + QString(59, u'd') + "…";
        QTest::newRow("url") << "WebFetch" << QByteArray(JX("{'url':'https://x.test'}")) << "WebFetch https://x.test";
        // A command that is a number and not text is passed over.
        QTest::newRow("name alone") << "Think" << QByteArray(JX("{'command':5}")) << "Think";
    }

    void describeTool()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, input);
        QFETCH(QString, label);
        // If a row's JSON did not parse, object() would be empty and the label would shrink to the
        // name, so a typo in a row shows up as a wrong label.
        QCOMPARE(TranscriptIndex::describeTool(name, QJsonDocument::fromJson(input).object()), label);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestClaudeReader)
#include "tst_claudereader.moc"
