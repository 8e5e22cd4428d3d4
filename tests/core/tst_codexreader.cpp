/*
 * Feeds AgentKind::codex transcript lines to readTranscriptLines() and checks the resulting
 * FileState. Token reports in this format carry running totals, so the reader has to turn them
 * into increments, and the last totals stay in the state as the base for the next report. Around
 * that the tests cover hourly buckets per model, rate limits, tool labels, prompts and session
 * fields. Short cases build their lines with the helpers below; two longer ones read recorded
 * rollouts through testData().
 */
#include "indextestlines.h"

#include "core/pricing.h"

#include <QTest>

namespace {

// One token report with running totals and no usage of its own response. The input total includes
// the cached tokens, so 1000 input with 400 cached means 600 uncached. The default time puts
// reports in the hour starting at 1746093600.
QByteArray tokens(qint64 input, qint64 cached, qint64 output, const char *time = "2025-05-01T10:00:00.000Z")
{
    return JX("{'timestamp':'") + time + JX("','type':'event_msg','payload':{'type':'token_count','info':")
        + JX("{'total_token_usage':{'input_tokens':") + QByteArray::number(input) + JX(",'cached_input_tokens':")
        + QByteArray::number(cached) + JX(",'output_tokens':") + QByteArray::number(output) + "}}}}\n";
}

// A token report whose totals come with the last response's own usage.
QByteArray tokensWithLast(QList<qint64> total, QList<qint64> last)
{
    // Takes input, cached input and output in this order and needs all three entries, since it
    // indexes without checking the size.
    const auto usage = [](const QList<qint64> &c) {
        return JX("{'input_tokens':") + QByteArray::number(c[0]) + JX(",'cached_input_tokens':")
            + QByteArray::number(c[1]) + JX(",'output_tokens':") + QByteArray::number(c[2]) + "}";
    };
    return JX("{'timestamp':'2025-05-01T10:00:00.000Z','type':'event_msg','payload':{'type':'token_count','info':")
        + JX("{'total_token_usage':") + usage(total) + JX(",'last_token_usage':") + usage(last) + "}}}\n";
}

// A first report whose last_token_usage is given as raw JSON (or left out when empty).
QByteArray tokensWithLastJson(const char *last)
{
    // The first character of last is read to see whether it is empty, so pass "" and not a null
    // pointer to leave the field out.
    return JX("{'timestamp':'2025-05-01T10:00:00.000Z','type':'event_msg','payload':{'type':'token_count','info':")
        + JX("{'total_token_usage':{'input_tokens':10831,'cached_input_tokens':5120,'output_tokens':507}")
        + (*last ? JX(",'last_token_usage':") + JX(last) : QByteArray()) + "}}}\n";
}

// The family text is pasted in front of 'primary', so it must be empty or a complete field with
// its trailing comma. The line has no timestamp, which leaves the time of observation to the
// clock.
QByteArray limitsOfFamily(const char *family, int usedPercent)
{
    return JX("{'type':'event_msg','payload':{'type':'token_count','rate_limits':{") + JX(family)
        + JX("'primary':{'used_percent':") + QByteArray::number(usedPercent) + JX(",'window_minutes':300}}}}\n");
}

// An arbitrary fixed instant, far from the 2025 times in the lines, so a value taken from the
// clock cannot be mistaken for one read from a line.
const Clock fixedClock = [] { return Date::fromUnix(1'000'000'000); };

} // namespace

class TestCodexReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists the tokens that must be counted after all its reports. Input is compared
    // without its cached part, so a rise of the input total is first reduced by the rise of the
    // cached total.
    void runningTotalsBecomeIncrements_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QList<qint64>>("counted"); // uncached input, cache read, output
        // The first report counts 600 uncached, 400 cached and 50 output. The second adds the
        // rises: 500 uncached, 0 cached and 30 output.
        QTest::newRow("two reports") << tokens(1000, 400, 50) + tokens(1500, 400, 80)
                                     << QList<qint64>{600 + 500, 400, 80};
        // A fall means the counter started over. The report with 300 becomes the new base and adds
        // nothing itself, then 400 adds 100 input and 20 output: 1000 + 100 and 50 + 20.
        QTest::newRow("lower totals reset the base")
            << tokens(1000, 0, 50) + tokens(300, 0, 10) + tokens(400, 0, 30) << QList<qint64>{1100, 0, 70};
        // An empty totals object is a report of zeros and not a missing one. The base drops to 0,
        // so the next 1000 and 50 count in full again.
        QTest::newRow("empty totals reset to zeros")
            << tokens(1000, 0, 50) + J("{'type':'event_msg','payload':{'type':'token_count','info':{'total_token_usage':{}}}}")
                   + tokens(1000, 0, 50)
            << QList<qint64>{2000, 0, 100};
        // Input rises by 50 and cached input by 300. The uncached part would be -250 and is held
        // at 0, so input stays at 100.
        QTest::newRow("cached rise above input rise") << tokens(100, 0, 0) + tokens(150, 300, 0)
                                                      << QList<qint64>{100, 300, 0};
        QTest::newRow("repeated totals") << tokens(100, 0, 5) + tokens(100, 0, 5) << QList<qint64>{100, 0, 5};
        // A forked session's first totals hold its parent's usage; its own response is the last usage.
        QTest::newRow("first report counts its own response")
            << tokensWithLast({10831, 5120, 507}, {1291, 1024, 97}) << QList<qint64>{267, 1024, 97};
        // Once there is a base, the response's own usage is ignored, here {1, 1, 1}. The totals
        // rise by 1669 input, of which 1024 are cached, leaving 645, and by 93 output.
        QTest::newRow("later reports count the rise of the totals")
            << tokensWithLast({10831, 5120, 507}, {1291, 1024, 97}) + tokensWithLast({12500, 6144, 600}, {1, 1, 1})
            << QList<qint64>{267 + 645, 2048, 190};
        // Each count is limited to its total separately: 500 to 100, 30 to 0 and 50 to 10.
        QTest::newRow("own usage above the totals is capped")
            << tokensWithLast({100, 0, 10}, {500, 30, 50}) << QList<qint64>{100, 0, 10};
        // Without the response's own counts the first totals count whole.
        QTest::newRow("first report, own usage missing") << tokensWithLastJson("") << QList<qint64>{5711, 5120, 507};
        // The three fallback rows expect 10831 - 5120 = 5711 uncached input. Own usage is taken as
        // a whole or not at all: one missing or non-numeric count discards the others too.
        QTest::newRow("first report, own usage empty") << tokensWithLastJson("{}") << QList<qint64>{5711, 5120, 507};
        QTest::newRow("first report, own usage partial")
            << tokensWithLastJson("{'input_tokens':1291,'output_tokens':97}") << QList<qint64>{5711, 5120, 507};
        QTest::newRow("first report, own usage not numbers")
            << tokensWithLastJson("{'input_tokens':'1291','cached_input_tokens':1024,'output_tokens':97}")
            << QList<qint64>{5711, 5120, 507};
        // The same numbers as in the rows before, now complete, to show that those fell back
        // because of the damaged field: 1291 - 1024 = 267.
        QTest::newRow("first report, own usage full")
            << tokensWithLastJson("{'input_tokens':1291,'cached_input_tokens':1024,'output_tokens':97}")
            << QList<qint64>{267, 1024, 97};
        // The first report has set the base, so the second counts its rise of 200 and 4, although
        // it is the first one to carry own usage.
        QTest::newRow("after a report without own usage")
            << tokens(100, 0, 5) + tokensWithLast({300, 0, 9}, {1, 0, 1}) << QList<qint64>{300, 0, 9};
    }

    void runningTotalsBecomeIncrements()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QList<qint64>, counted);
        const FileState state = readTranscriptLines(AgentKind::codex, lines);
        QCOMPARE(state.summary.input, counted[0]);
        QCOMPARE(state.summary.cacheRead, counted[1]);
        QCOMPARE(state.summary.output, counted[2]);
        // Token reports here have no count for cache writes, so the field must stay 0.
        QCOMPARE(state.summary.cacheWrite, 0);
    }

    // The first report comes before any turn_context, so it is booked and priced under gpt-5.
    // Learning the model later must not move those tokens: the second report adds its rise of 1000
    // to a bucket of its own for o3, in the same hour.
    void usageBeforeAnyModelIsPricedAsDefault()
    {
        const FileState state = readTranscriptLines(
            AgentKind::codex, tokens(1000, 400, 50)
                + J("{'type':'turn_context','payload':{'model':'o3','cwd':'/w/api'}}") + tokens(2000, 400, 50));
        QCOMPARE(state.buckets.size(), 2);
        // A wrong key would give a default-made bucket from value(), and the comparison of its
        // input with 600 would then fail.
        const UsageBucket first = state.buckets.value(QStringLiteral("1746093600|gpt-5"));
        QCOMPARE(first.input, 600);
        QCOMPARE(first.project, QString()); // no directory known yet
        const double expected = Pricing::cost(Pricing::rate(QStringLiteral("gpt-5")), 600, 50, 400, 0);
        QVERIFY(qAbs(first.cost - expected) < 1e-15);
        QCOMPARE(state.buckets.value(QStringLiteral("1746093600|o3")).input, 1000);
        QCOMPARE(state.summary.model, QStringLiteral("o3"));
    }

    // A newer report replaces the earlier limits as a whole. The second one has no secondary
    // window, so the 12 percent seen before must disappear and not linger beside the new primary.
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
        // A window length that is not a number becomes 0 and a missing reset time stays empty;
        // neither discards the percentage.
        QCOMPARE(state.limits->primary, (RateWindow{55.5, 0, std::nullopt}));
        QVERIFY(!state.limits->secondary);
        // The last limits line has no timestamp, so the time comes from the clock.
        QCOMPARE(state.limits->observedAt, Date::fromUnix(1'000'000'000));
        QCOMPARE(state.summary.input, 10); // the repeated totals counted nothing

        // The first limits line on its own. Its primary has no used_percent and is therefore
        // dropped, while the secondary is kept whole and the observation time is the line's own.
        const FileState earlier = readTranscriptLines(
            AgentKind::codex,
            J("{'timestamp':'2025-05-01T10:00:00Z','type':'event_msg','payload':{'type':'token_count','rate_limits':"
              "{'primary':{'window_minutes':300},'secondary':{'used_percent':12,'window_minutes':300,'resets_at':1700000000}}}}"));
        QVERIFY(!earlier.limits->primary);
        QCOMPARE(earlier.limits->secondary, (RateWindow{12, 300, Date::fromUnix(1'700'000'000)}));
        QCOMPARE(earlier.limits->observedAt, Date::fromUnix(1746093600));
    }

    // Limits count when limit_id is absent, null or "codex". The last row puts two foreign reports
    // after a valid one, so accepting either would show 99 or 98 in place of 10.
    void rateLimitFamilies_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<double>("usedPercent");
        QTest::newRow("no family") << limitsOfFamily("", 10) << 10.0;
        QTest::newRow("codex") << limitsOfFamily("'limit_id':'codex',", 10) << 10.0;
        QTest::newRow("null family") << limitsOfFamily("'limit_id':null,", 10) << 10.0;
        QTest::newRow("another family is not codex's")
            << limitsOfFamily("'limit_id':'codex',", 10) + limitsOfFamily("'limit_id':'codex_other',", 99)
                   + limitsOfFamily("'limit_id':7,", 98)
            << 10.0;
    }

    void rateLimitFamilies()
    {
        QFETCH(QByteArray, lines);
        QFETCH(double, usedPercent);
        const FileState state = readTranscriptLines(AgentKind::codex, lines, fixedClock);
        // QVERIFY leaves the test when it fails, so the next line does not dereference an empty
        // optional.
        QVERIFY(state.limits && state.limits->primary);
        QCOMPARE(state.limits->primary->usedPercent, usedPercent);
    }

    // Reads a recorded rollout in growing prefixes, because the tool and event fields hold just
    // the latest value and the full read would hide the steps in between.
    void paginatedRollout()
    {
        const QList<QByteArray> lines = testData("codex-paginated.jsonl").split('\n');
        // Starts from an empty state on each call and does not continue the previous one. The
        // final newline is put back because split() removed it. The count must not exceed the
        // number of lines.
        const auto readFirst = [&](qsizetype count) {
            return readTranscriptLines(AgentKind::codex, lines.first(count).join('\n') + '\n', fixedClock);
        };
        FileState state = readFirst(6); // up to the shell call
        QCOMPARE(state.summary.firstPrompt, QStringLiteral("List the files"));
        QCOMPARE(state.summary.currentTool, QStringLiteral("$ ls -la"));
        QCOMPARE(state.summary.lastEventKind, QStringLiteral("tool"));
        state = readFirst(10); // up to the reply
        QCOMPARE(state.summary.lastMessage, QStringLiteral("Two files: README.md and shop.py."));
        QCOMPARE(state.summary.lastEventKind, QStringLiteral("text"));

        state = readTranscriptLines(AgentKind::codex, testData("codex-paginated.jsonl"), fixedClock);
        const FileSummary &s = state.summary;
        QCOMPARE(s.sessionId, QStringLiteral("0199aa10-0000-7000-8000-00000000c0de"));
        QCOMPARE(s.model, QStringLiteral("gpt-5-codex"));
        QCOMPARE(s.branch, QStringLiteral("main"));
        QCOMPARE(s.lastPrompt, QStringLiteral("List the files"));
        // The same reader reported "tool" after 6 lines and "text" after 10; the end of the task
        // overrides both.
        QCOMPARE(s.lastEventKind, QStringLiteral("complete"));
        // The list holds uncached input, cache read and output, not the argument order of
        // Pricing::cost().
        QCOMPARE((QList<qint64>{s.input, s.cacheRead, s.output}), (QList<qint64>{2128, 3072, 180}));
        // The other limit family reported beside Codex's own is not taken.
        QVERIFY(state.limits);
        QCOMPARE(state.limits->primary, (RateWindow{12.0, 300, Date::fromUnix(1765360800)}));
        // The windows are given in minutes: 300 is five hours and 10080 is seven days.
        QCOMPARE(state.limits->secondary, (RateWindow{3.0, 10080, Date::fromUnix(1765900800)}));
    }

    // The fork's first totals include what its parent session used, which was already billed
    // there. The expected counts are the first response's own 267, 1024 and 97, plus the rise to
    // the second report.
    void forkedRolloutBillsOnlyItsOwnResponses()
    {
        const FileState state = readTranscriptLines(AgentKind::codex, testData("codex-fork.jsonl"));
        const FileSummary &s = state.summary;
        QCOMPARE((QList<qint64>{s.input, s.cacheRead, s.output}), (QList<qint64>{267 + 645, 2048, 190}));
        const Pricing::Rate rate = Pricing::rate(QStringLiteral("gpt-5-codex"));
        // Every increment is priced when it is counted, so the expected cost is the sum of two
        // calls, with the arguments as input, output, cache read, cache write.
        const double cost = Pricing::cost(rate, 267, 97, 1024, 0) + Pricing::cost(rate, 645, 93, 1024, 0);
        QVERIFY(qAbs(s.cost - cost) < 1e-12);
        QCOMPARE(state.buckets.size(), 1);
        QCOMPARE(state.buckets.first().input, 912);
        // Keeps the last totals as reported, cached tokens included, and not the amounts counted.
        // They are the base for the next report.
        QCOMPARE(state.codexPrev, (QList<qint64>{12500, 6144, 600}));
    }

    // The arguments of a function call are JSON inside a JSON string, which is why their quotes
    // are escaped once more in these rows.
    void toolLabels_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("label");
        QTest::newRow("function call command list")
            << J("{'type':'response_item','payload':{'type':'function_call','name':'shell','arguments':'{\\'command\\':[\\'bash\\',\\'-lc\\',\\'ls\\']}'}}")
                   .replace("\\\"", "\\\"")
            << "$ bash -lc ls";
        QTest::newRow("exec_command cmd")
            << J("{'type':'response_item','payload':{'type':'function_call','name':'exec_command','arguments':'{\\'cmd\\':\\'ls -la\\'}'}}")
            << "$ ls -la";
        // command is preferred even though cmd stands first in the object. A list is joined with
        // spaces.
        QTest::newRow("command before cmd")
            << J("{'type':'response_item','payload':{'type':'function_call','name':'shell','arguments':'{\\'cmd\\':\\'a\\',\\'command\\':[\\'b\\']}'}}")
            << "$ b";
        // A custom tool's input is plain text and is shown like a command, with the line break
        // turned into a space.
        QTest::newRow("custom tool input")
            << J("{'type':'response_item','payload':{'type':'custom_tool_call','name':'apply_patch','input':'a\\nb'}}")
            << "$ a b";
        // The arguments cannot be parsed and the call has no name, so the label falls back to the
        // word "tool".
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
        // All the call types in the table must also set the kind of the last event, whatever
        // became of the label.
        QCOMPARE(state.summary.lastEventKind, QStringLiteral("tool"));
    }

    // The line has a valid timestamp, but a shell call on its own must not set the time of the
    // last update.
    void shellCallDoesNotMoveTheTimeSpan()
    {
        const FileState state = readTranscriptLines(
            AgentKind::codex,
            J("{'timestamp':'2025-05-01T10:00:00Z','type':'response_item','payload':{'type':'local_shell_call','action':{'command':['ls']}}}"));
        QVERIFY(!state.summary.updatedAt);
    }

    // Follows one session through its metadata, prompts, reply and end. User prompts are trimmed
    // and a blank one is skipped, while the agent's message keeps its trailing space.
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
        // A later session_meta replaces the id. It has no directory or branch, and those stay as
        // the first one set them.
        QCOMPARE(s.sessionId, QStringLiteral("two"));
        QCOMPARE(s.cwd, QStringLiteral("/w/web"));
        QCOMPARE(s.branch, QStringLiteral("HEAD"));
        QCOMPARE(s.firstPrompt, QStringLiteral("do it"));
        // The text parts of a completed UserMessage item are joined with a newline, whatever their
        // type says or if it is missing.
        QCOMPARE(s.lastPrompt, QStringLiteral("a\nb"));
        QCOMPARE(s.lastMessage, QStringLiteral("done "));
        // The completed user item comes after the end of the task and updates the prompt, but not
        // the last event.
        QCOMPARE(s.lastEventKind, QStringLiteral("complete"));
        QCOMPARE(s.startedAt, Date::fromUnix(1746090000));
        QCOMPARE(s.updatedAt, Date::fromUnix(1746090360)); // the blank message still moved it
    }
};

QTEST_GUILESS_MAIN(TestCodexReader)
#include "tst_codexreader.moc"
