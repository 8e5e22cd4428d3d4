#include "indextestlines.h"

#include "core/pricing.h"

#include <QTest>

namespace {

QByteArray tokens(qint64 input, qint64 cached, qint64 output, const char *time = "2025-05-01T10:00:00.000Z")
{
    return JX("{'timestamp':'") + time + JX("','type':'event_msg','payload':{'type':'token_count','info':")
        + JX("{'total_token_usage':{'input_tokens':") + QByteArray::number(input) + JX(",'cached_input_tokens':")
        + QByteArray::number(cached) + JX(",'output_tokens':") + QByteArray::number(output) + "}}}}\n";
}

const Clock fixedClock = [] { return Date::fromUnix(1'000'000'000); };

} // namespace

class TestCodexReader : public QObject
{
    Q_OBJECT

private slots:
    void runningTotalsBecomeIncrements_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QList<qint64>>("counted"); // uncached input, cache read, output
        QTest::newRow("two reports") << tokens(1000, 400, 50) + tokens(1500, 400, 80)
                                     << QList<qint64>{600 + 500, 400, 80};
        QTest::newRow("lower totals reset the base")
            << tokens(1000, 0, 50) + tokens(300, 0, 10) + tokens(400, 0, 30) << QList<qint64>{1100, 0, 70};
        QTest::newRow("empty totals reset to zeros")
            << tokens(1000, 0, 50) + J("{'type':'event_msg','payload':{'type':'token_count','info':{'total_token_usage':{}}}}")
                   + tokens(1000, 0, 50)
            << QList<qint64>{2000, 0, 100};
        QTest::newRow("cached rise above input rise") << tokens(100, 0, 0) + tokens(150, 300, 0)
                                                      << QList<qint64>{100, 300, 0};
        QTest::newRow("repeated totals") << tokens(100, 0, 5) + tokens(100, 0, 5) << QList<qint64>{100, 0, 5};
    }

    void runningTotalsBecomeIncrements()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QList<qint64>, counted);
        const FileState state = readTranscriptLines(AgentKind::codex, lines);
        QCOMPARE(state.summary.input, counted[0]);
        QCOMPARE(state.summary.cacheRead, counted[1]);
        QCOMPARE(state.summary.output, counted[2]);
        QCOMPARE(state.summary.cacheWrite, 0);
    }

    void usageBeforeAnyModelIsPricedAsDefault()
    {
        const FileState state = readTranscriptLines(
            AgentKind::codex, tokens(1000, 400, 50)
                + J("{'type':'turn_context','payload':{'model':'o3','cwd':'/w/api'}}") + tokens(2000, 400, 50));
        QCOMPARE(state.buckets.size(), 2);
        const UsageBucket first = state.buckets.value(QStringLiteral("1746093600|gpt-5"));
        QCOMPARE(first.input, 600);
        QCOMPARE(first.project, QString()); // no directory known yet
        const double expected = Pricing::cost(Pricing::rate(QStringLiteral("gpt-5")), 600, 50, 400, 0);
        QVERIFY(qAbs(first.cost - expected) < 1e-15);
        QCOMPARE(state.buckets.value(QStringLiteral("1746093600|o3")).input, 1000);
        QCOMPARE(state.summary.model, QStringLiteral("o3"));
    }

    void rateLimits()
    {
        const FileState state = readTranscriptLines(
            AgentKind::codex,
            tokens(10, 0, 1)
                + J("{'timestamp':'2025-05-01T10:00:00Z','type':'event_msg','payload':{'type':'token_count','rate_limits':"
                    "{'primary':{'window_minutes':300},'secondary':{'used_percent':12,'window_minutes':300,'resets_at':1700000000}}}}")
                + J("{'type':'event_msg','payload':{'type':'token_count','info':{'total_token_usage':{'input_tokens':10,'output_tokens':1}},"
                    "'rate_limits':{'primary':{'used_percent':55.5,'window_minutes':'x'}}}}"),
            fixedClock);
        QVERIFY(state.limits);
        QCOMPARE(state.limits->primary, (RateWindow{55.5, 0, std::nullopt}));
        QVERIFY(!state.limits->secondary);
        QCOMPARE(state.limits->observedAt, Date::fromUnix(1'000'000'000));
        QCOMPARE(state.summary.input, 10); // the repeated totals counted nothing

        const FileState earlier = readTranscriptLines(
            AgentKind::codex,
            J("{'timestamp':'2025-05-01T10:00:00Z','type':'event_msg','payload':{'type':'token_count','rate_limits':"
              "{'primary':{'window_minutes':300},'secondary':{'used_percent':12,'window_minutes':300,'resets_at':1700000000}}}}"));
        QVERIFY(!earlier.limits->primary);
        QCOMPARE(earlier.limits->secondary, (RateWindow{12, 300, Date::fromUnix(1'700'000'000)}));
        QCOMPARE(earlier.limits->observedAt, Date::fromUnix(1746093600));
    }

    void toolLabels_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("label");
        QTest::newRow("function call command list")
            << J("{'type':'response_item','payload':{'type':'function_call','name':'shell','arguments':'{\\'command\\':[\\'bash\\',\\'-lc\\',\\'ls\\']}'}}")
                   .replace("\\\"", "\\\"")
            << "$ bash -lc ls";
        QTest::newRow("custom tool input")
            << J("{'type':'response_item','payload':{'type':'custom_tool_call','name':'apply_patch','input':'a\\nb'}}")
            << "$ a b";
        QTest::newRow("arguments that are not JSON")
            << J("{'type':'response_item','payload':{'type':'function_call','arguments':'{oops'}}") << "tool";
        QTest::newRow("local shell call cut")
            << J("{'type':'response_item','payload':{'type':'local_shell_call','action':{'command':['echo','"
                 "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx']}}}")
            << "$ echo " + QString(84, u'x') + "…"; // 91 characters: the first 89 and "…"
    }

    void toolLabels()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, label);
        const FileState state = readTranscriptLines(AgentKind::codex, line);
        QCOMPARE(state.summary.currentTool, label);
        QCOMPARE(state.summary.lastEventKind, QStringLiteral("tool"));
    }

    void shellCallDoesNotMoveTheTimeSpan()
    {
        const FileState state = readTranscriptLines(
            AgentKind::codex,
            J("{'timestamp':'2025-05-01T10:00:00Z','type':'response_item','payload':{'type':'local_shell_call','action':{'command':['ls']}}}"));
        QVERIFY(!state.summary.updatedAt);
    }

    void sessionAndMessages()
    {
        const FileState state = readTranscriptLines(
            AgentKind::codex,
            J("{'type':'session_meta','timestamp':'2025-05-01T09:00:00Z','payload':{'id':'one','session_id':'x','cwd':'/w/web','git':{'branch':'HEAD'}}}")
                + J("{'type':'event_msg','timestamp':'2025-05-01T09:05:00Z','payload':{'type':'user_message','message':'  do it \\n'}}")
                + J("{'type':'event_msg','timestamp':'2025-05-01T09:06:00Z','payload':{'type':'user_message','message':' \\n '}}")
                + J("{'type':'event_msg','payload':{'type':'agent_message','message':'done '}}")
                + J("{'type':'event_msg','payload':{'type':'task_complete'}}")
                + J("{'type':'session_meta','payload':{'session_id':'two'}}")
                + J("{'type':'event_msg','payload':{'type':'item_completed','item':{'type':'UserMessage','content':[{'type':'x','text':'a'},{'text':'b'}]}}}"));
        const FileSummary &s = state.summary;
        QCOMPARE(s.sessionId, QStringLiteral("two"));
        QCOMPARE(s.cwd, QStringLiteral("/w/web"));
        QCOMPARE(s.branch, QStringLiteral("HEAD"));
        QCOMPARE(s.firstPrompt, QStringLiteral("do it"));
        QCOMPARE(s.lastPrompt, QStringLiteral("a\nb"));
        QCOMPARE(s.lastMessage, QStringLiteral("done "));
        QCOMPARE(s.lastEventKind, QStringLiteral("complete"));
        QCOMPARE(s.startedAt, Date::fromUnix(1746090000));
        QCOMPARE(s.updatedAt, Date::fromUnix(1746090360)); // the blank message still moved it
    }
};

QTEST_GUILESS_MAIN(TestCodexReader)
#include "tst_codexreader.moc"
