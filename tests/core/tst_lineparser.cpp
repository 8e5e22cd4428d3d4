/*
 * Checks that integers beyond 64 bits do not cost a transcript line. The tests start at the text
 * rewrite that widens such integers to doubles, go on to LineParser, and end with the transcript
 * and chat readers that work on whole lines. The reader tests compare a line holding a huge number
 * with the same line holding 7, using the cache encoding as a fingerprint of the resulting state.
 */
#include "indextestlines.h"

#include "core/chatreader.h"
#include "core/indexcache.h"
#include "core/lineparser.h"

#include "support/testenvironment.h"

#include <QTest>

namespace {

// The whole state as the cache would keep it, to compare two reads.
QByteArray stateText(const FileState &state)
{
    // Both reads are encoded under the same fixed path, so a difference in the text can come from
    // the state alone.
    return IndexCache::encodeMember(QStringLiteral("/t.jsonl"), state);
}

// A line written with apostrophes for quotes, NUMBER replaced by the number.
QByteArray withNumber(QByteArray line, const QByteArray &number)
{
    // Escaped apostrophes turn into escaped quotes as well, which is how the rows write JSON
    // nested inside a JSON string. The newline at the end completes the line for the reader.
    line.replace('\'', '"');
    line.replace("NUMBER", number);
    return line + '\n';
}

// A constant time keeps the clock from making two otherwise equal states differ.
const Clock fixedClock = [] { return Date::fromUnix(1'750'000'000); };

} // namespace

class TestLineParser : public QObject
{
    Q_OBJECT

private slots:
    void widenBigIntegers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("widened"); // empty: left as it is
        // Both integers sit exactly on the limits, 2^64 - 1 and -2^63, and still fit. 1.5e400 is
        // too large for a double but is no integer, so it is left alone.
        QTest::newRow("in range") << JX("{'a':18446744073709551615,'b':-9223372036854775808,'c':1.5e400}")
                                  << QByteArray();
        // One step past each limit gets .0 appended, which makes it a floating-point number
        // without touching its digits.
        QTest::newRow("just beyond") << JX("{'a':18446744073709551616,'b':-9223372036854775809}")
                                     << JX("{'a':18446744073709551616.0,'b':-9223372036854775809.0}");
        QTest::newRow("in arrays and at the end") << QByteArray("[1,100000000000000000000]")
                                                  << QByteArray("[1,100000000000000000000.0]");
        // The first two numbers already have a fraction or an exponent, so just the third gains
        // .0.
        QTest::newRow("fractions and exponents stay")
            << QByteArray("[100000000000000000000.5,100000000000000000000e2,100000000000000000000]")
            << QByteArray("[100000000000000000000.5,100000000000000000000e2,100000000000000000000.0]");
        // Digits in keys and string values must stay. The value holds an escaped quote before its
        // digits and an escaped backslash before its closing quote; misreading either would lose
        // track of where the string ends.
        QTest::newRow("strings stay")
            << JX("{'100000000000000000000':'x\\'100000000000000000000\\\\','n':100000000000000000000}")
            << JX("{'100000000000000000000':'x\\'100000000000000000000\\\\','n':100000000000000000000.0}");
        // 400 nines exceed the largest double, about 1.8e308, so appending .0 would not help. The
        // number is replaced by 1e308 with its sign kept.
        QTest::newRow("beyond doubles") << QByteArray("[-" + QByteArray(400, '9') + "]") << QByteArray("[-1e308]");
    }

    void widenBigIntegers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, widened);
        const auto result = JsonNumbers::widenBigIntegers(std::string_view(text.constData(), size_t(text.size())));
        // No result means nothing needed changing. It is mapped to an empty array to match the
        // empty column of such rows.
        QCOMPARE(result ? QByteArray::fromStdString(*result) : QByteArray(), widened);
    }

    void parsesWhatSimdjsonRejects()
    {
        LineParser parser;
        simdjson::dom::element root;
        const QByteArray text = "{\"big\":" + QByteArray(400, '9') + ",\"n\":-99999999999999999999,\"s\":\"kept\"}";
        QCOMPARE(parser.parse(text.constData(), size_t(text.size()), false, root), simdjson::SUCCESS);
        IndexJson::Object object;
        QCOMPARE(root.get_object().get(object), simdjson::SUCCESS);
        QCOMPARE(IndexJson::string(object, "s"), std::optional<std::string_view>("kept"));
        // A widened number no longer reads as an integer, but it does as a double:
        // -99999999999999999999 rounds to -1e20.
        QVERIFY(!IndexJson::integer(object, "n"));
        QCOMPARE(IndexJson::number(object, "n"), std::optional<double>(-1e20));
        QVERIFY(!IndexJson::integer(object, "big"));

        // 1. is not valid JSON at any size, so the handling of big numbers must not hide real
        // syntax errors. simdjson elements belong to their parser's current document, so the
        // checks on object come before this second parse.
        const QByteArray broken = "{\"n\":1.}";
        QVERIFY(parser.parse(broken.constData(), size_t(broken.size()), false, root) != simdjson::SUCCESS);
    }

    // A line holding an integer beyond 64 bits where no reader looks reads
    // exactly like the same line holding a small number there.
    void readersIgnoreBigNumbersTheyDoNotUse_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("claude tool input")
            << AgentKind::claude
            << QByteArray("{'type':'assistant','timestamp':'2025-06-01T10:00:00Z','requestId':'r','message':{'id':'m1',"
                          "'model':'claude-sonnet-4-5','usage':{'input_tokens':100},'content':[{'type':'tool_use',"
                          "'name':'Bash','input':{'command':'echo','n':NUMBER}}]}}");
        QTest::newRow("claude tool result beside usage")
            << AgentKind::claude
            << QByteArray("{'type':'assistant','timestamp':'2025-06-01T10:00:00Z','toolUseResult':{'n':NUMBER},"
                          "'message':{'id':'m1','model':'claude-sonnet-4-5','usage':{'input_tokens':100}}}");
        // Here the number sits in JSON text inside a string, so it matters to code that parses the
        // arguments a second time.
        QTest::newRow("codex tool arguments")
            << AgentKind::codex
            << QByteArray("{'timestamp':'2025-06-01T10:00:00Z','type':'response_item','payload':{'type':'function_call',"
                          "'name':'shell','arguments':'{\\'command\\':[\\'ls\\'],\\'n\\':NUMBER}'}}");
        // The big number is a neighbour of the token totals, so losing the info object would lose
        // the counts too.
        QTest::newRow("codex token report")
            << AgentKind::codex
            << QByteArray("{'timestamp':'2025-06-01T10:00:00Z','type':'event_msg','payload':{'type':'token_count',"
                          "'info':{'total_token_usage':{'input_tokens':50,'output_tokens':5},'wei':NUMBER}}}");
    }

    void readersIgnoreBigNumbersTheyDoNotUse()
    {
        QFETCH(AgentKind, agent);
        QFETCH(QByteArray, line);
        const FileState small = readTranscriptLines(agent, withNumber(line, "7"), fixedClock);
        const FileState big = readTranscriptLines(agent, withNumber(line, "1000000000000000000000"), fixedClock);
        // Guards the comparisons below: two lines that were both dropped would give equal, empty
        // states.
        QVERIFY(small.summary.updatedAt);
        QCOMPARE(stateText(big), stateText(small));
        // -9223372036854775809 is one below -2^63, the smallest step out of range on the negative
        // side.
        const FileState negative = readTranscriptLines(agent, withNumber(line, "-9223372036854775809"), fixedClock);
        QCOMPARE(stateText(negative), stateText(small));
    }

    void bigUsageCountIsNotAnInteger()
    {
        const FileState state = readTranscriptLines(
            AgentKind::claude,
            J("{'type':'assistant','message':{'id':'m1','model':'m','usage':{'input_tokens':100,"
              "'output_tokens':100000000000000000000,'cache_read_input_tokens':-100000000000000000000}}}"));
        // The good count beside the bad ones is kept, while the oversized counts add 0 instead of
        // a clamped or wrapped value.
        QCOMPARE(state.summary.input, 100);
        QCOMPARE(state.summary.output, 0);
        QCOMPARE(state.summary.cacheRead, 0);
    }

    void chatKeepsALineWithABigNumber()
    {
        TestEnvironment env;
        const QString path = env.writeHomeFile(
            "t.jsonl", J("{'type':'assistant','message':{'content':[{'type':'text','text':'Sending it'},"
                         "{'type':'tool_use','name':'Bash','input':{'amount':1000000000000000000000}}]}}"));
        const QList<ChatEntry> entries = ChatReader::read(path, AgentKind::claude);
        // The text block and the tool call give separate entries, so the big number in the tool
        // input loses neither. The tools entry reads 1 for the one call, not the tool's name.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].role, ChatEntry::Role::assistant);
        QCOMPARE(entries[0].text, QStringLiteral("Sending it"));
        QCOMPARE(entries[1].role, ChatEntry::Role::tools);
        QCOMPARE(entries[1].text, QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestLineParser)
#include "tst_lineparser.moc"
