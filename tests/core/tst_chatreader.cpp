/*
 * Checks how transcript files of the agents become chat entries, read whole or from the end. Short
 * JSON lines are joined into conversations, written to a temporary home and read back, and the
 * entries are compared by role and text. The same table drives both ways of reading: the first
 * test fixes what a whole read gives, and the second takes that whole read as the measure for
 * every tail. Further tests cover how little of a long file is read, dates and ids, the line
 * length limit and a missing file.
 */
#include "indextestlines.h"

#include "core/chatreader.h"
#include "core/transcriptindex.h"

#include "support/testenvironment.h"

#include <QTest>

#include <mutex>

namespace {

using Role = ChatEntry::Role;

// An entry without its id and date. Ids are new on each read, so whole entries from two reads
// would never be equal.
struct Shape
{
    Role role;
    QString text;
    bool operator==(const Shape &) const = default;
};

QList<Shape> shapes(const QList<ChatEntry> &entries)
{
    QList<Shape> result;
    for (const ChatEntry &entry : entries)
        result.append(Shape{entry.role, entry.text});
    return result;
}

// The only one of these lines with a timestamp. The blanks and line feeds around the words are
// trimmed, leaving "Build it".
const QByteArray prompt = J("{'type':'user','timestamp':'2025-01-01T10:00:00Z','message':{'content':'\\n\\n  Build it \\n'}}");
const QByteArray twoTools = J("{'type':'assistant','message':{'content':[{'type':'tool_use'},{'type':'tool_use'}]}}");
const QByteArray oneTool = J("{'type':'assistant','message':{'content':[{'type':'tool_use'}]}}");
// The empty second text adds nothing, so this line gives the single entry "Done".
const QByteArray reply = J("{'type':'assistant','message':{'content':[{'type':'text','text':'Done'},{'type':'text','text':''}]}}");
// This line and the two after it have the type user but hold no words of the user, so they give no
// entry.
const QByteArray toolResult = J("{'type':'user','message':{'content':[{'type':'tool_result','content':'x'}]}}");
const QByteArray meta = J("{'type':'user','isMeta':true,'message':{'content':'meta'}}");
const QByteArray command = J("{'type':'user','message':{'content':'<command-name>x</command-name>'}}");

// Reads the file system and notes every byte range read.
struct CountingFiles
{
    struct Range
    {
        qint64 offset;
        qint64 length;
    };
    std::mutex mutex;
    QList<Range> reads;

    // The returned read function keeps a pointer to this object, which must outlive whatever uses
    // it. Asking for a size is passed straight through and not counted.
    TranscriptFiles files()
    {
        const TranscriptFiles real = TranscriptFiles::system();
        return {real.size, [this, real](const QString &path, qint64 offset, char *buffer, qint64 length) {
                    const qint64 got = real.read(path, offset, buffer, length);
                    // The lock is taken after the read, so it guards the list without making
                    // parallel reads wait for each other.
                    const std::lock_guard lock(mutex);
                    // What was really read is noted, not what was asked for, so a read cut short
                    // by the end of the file counts only its own bytes.
                    reads.append({offset, got});
                    return got;
                }};
    }
    qint64 bytes()
    {
        const std::lock_guard lock(mutex);
        qint64 sum = 0;
        for (const Range &range : std::as_const(reads))
            sum += range.length;
        return sum;
    }
    qint64 lowestOffset()
    {
        const std::lock_guard lock(mutex);
        // Starting from the largest value lets the first range noted replace it.
        qint64 lowest = std::numeric_limits<qint64>::max();
        for (const Range &range : std::as_const(reads))
            lowest = std::min(lowest, range.offset);
        return lowest;
    }
};

} // namespace

namespace QTest {
// Lets a failed comparison print an entry as role number and text. QTest frees the result with
// delete[], which is why it comes from qstrdup.
template<>
char *toString(const Shape &shape)
{
    return qstrdup(QByteArray::number(int(shape.role)) + ":" + shape.text.toUtf8());
}
} // namespace QTest

class TestChatReader : public QObject
{
    Q_OBJECT

private slots:
    void conversations_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QList<Shape>>("expected");
        // Calls from neighbouring lines add up: two and one give a single tools entry with the
        // text "3".
        QTest::newRow("tool runs collapse") << AgentKind::claude << prompt + twoTools + oneTool + reply
                                            << QList<Shape>{{Role::user, "Build it"}, {Role::tools, "3"},
                                                            {Role::assistant, "Done"}};
        QTest::newRow("ends with tools") << AgentKind::claude << prompt + oneTool
                                         << QList<Shape>{{Role::user, "Build it"}, {Role::tools, "1"}};
        QTest::newRow("two runs") << AgentKind::claude << oneTool + reply + twoTools
                                  << QList<Shape>{{Role::tools, "1"}, {Role::assistant, "Done"}, {Role::tools, "2"}};
        // The three lines in between give no entry and do not end the run, so the calls on either
        // side count together as 2.
        QTest::newRow("not the user's words do not split a run")
            << AgentKind::claude << oneTool + toolResult + meta + command + oneTool
            << QList<Shape>{{Role::tools, "2"}};
        // Chopping one byte removes the final line feed; the last line must still be read.
        QTest::newRow("last line without line feed") << AgentKind::claude << prompt + reply.chopped(1)
                                                     << QList<Shape>{{Role::user, "Build it"}, {Role::assistant, "Done"}};
        // function_call and local_shell_call make the 2, and the reasoning and output between them
        // neither count nor split the run. The empty and the untyped message give nothing. Unlike
        // the Claude prompt, the message keeps its leading spaces.
        QTest::newRow("codex")
            << AgentKind::codex
            << J("{'type':'event_msg','payload':{'type':'user_message','message':'  keep spaces'}}")
                   + J("{'type':'response_item','payload':{'type':'function_call'}}")
                   + J("{'type':'response_item','payload':{'type':'reasoning'}}")
                   + J("{'type':'response_item','payload':{'type':'function_call_output'}}")
                   + J("{'type':'response_item','payload':{'type':'local_shell_call'}}")
                   + J("{'type':'event_msg','payload':{'type':'agent_message','message':'ok'}}")
                   + J("{'type':'event_msg','payload':{'type':'agent_message','message':''}}")
                   + J("{'type':'event_msg','payload':{'message':'untyped'}}")
            << QList<Shape>{{Role::user, "  keep spaces"}, {Role::tools, "2"}, {Role::assistant, "ok"}};
        QTest::newRow("codex rollout written page by page")
            << AgentKind::codex << testData("codex-paginated.jsonl")
            << QList<Shape>{{Role::user, "List the files"}, {Role::tools, "1"},
                            {Role::assistant, "Two files: README.md and shop.py."}};
        const QByteArray userEvent = J("{'type':'event_msg','payload':{'type':'user_message','message':'go on'}}");
        const QByteArray userItem = J("{'type':'event_msg','payload':{'type':'item_completed','item':{'type':'UserMessage',"
                                      "'content':[{'type':'text','text':'go on'}]}}}");
        const QByteArray replyItem = J("{'type':'event_msg','payload':{'type':'item_completed','item':{'type':'AgentMessage',"
                                       "'content':[{'type':'Text','text':'ok'}]}}}");
        const QByteArray replyEvent = J("{'type':'event_msg','payload':{'type':'agent_message','message':'ok'}}");
        // An event and an item with the same words are one message, whichever comes first, so the
        // first four lines give two entries. The last two are both items, and the same form twice
        // means it was said twice: four entries in all.
        QTest::newRow("codex message written in both forms")
            << AgentKind::codex << userEvent + userItem + replyItem + replyEvent + userItem + userItem
            << QList<Shape>{{Role::user, "go on"}, {Role::assistant, "ok"}, {Role::user, "go on"}, {Role::user, "go on"}};
        // Broken JSON, an array in place of an object and invalid UTF-8 are each skipped, and the
        // good line after them is still read.
        QTest::newRow("bad lines") << AgentKind::claude << QByteArray("{oops\n[1]\n\xff\xfe\n") + reply
                                   << QList<Shape>{{Role::assistant, "Done"}};
    }

    void conversations()
    {
        QFETCH(AgentKind, agent);
        QFETCH(QByteArray, lines);
        QFETCH(QList<Shape>, expected);
        TestEnvironment env;
        const QString path = env.writeHomeFile("t.jsonl", lines);
        QCOMPARE(shapes(ChatReader::read(path, agent)), expected);
    }

    // A read from the end gives the end of the whole conversation, at every
    // count and with pieces that cut lines anywhere: tool runs begun before
    // the first piece and messages written twice are counted as a whole read
    // counts them.
    void tailsEndTheWholeConversation_data() { conversations_data(); }
    void tailsEndTheWholeConversation()
    {
        QFETCH(AgentKind, agent);
        QFETCH(QByteArray, lines);
        TestEnvironment env;
        const QString path = env.writeHomeFile("t.jsonl", lines);
        const QList<ChatEntry> whole = ChatReader::read(path, agent);
        // The small sizes are shorter than the lines, so a line is put together from several
        // pieces; the last is the reader's own first size.
        for (const qint64 piece : {qint64(2), qint64(7), qint64(61), ChatReader::firstPiece}) {
            // The count goes one past the end, to cover asking for more entries than there are.
            for (qsizetype wanted = 1; wanted <= whole.size() + 1; ++wanted) {
                const ChatReader::Tail tail = ChatReader::tail(TranscriptFiles::system(), path, agent, wanted, piece);
                const QString where = QString("piece %1, wanted %2").arg(piece).arg(wanted);
                QVERIFY2(shapes(tail.entries) == shapes(whole.mid(qMax<qsizetype>(0, whole.size() - wanted))),
                         qPrintable(where));
                // Of three entries, asking for 2 leaves an older one; asking for 3 or 4 does not.
                QVERIFY2(tail.older == (wanted < whole.size()), qPrintable(where));
            }
        }
    }

    // The newest 50 of a long conversation are read from the end of the file:
    // its first megabytes are never read.
    void newestEntriesReadOnlyTheEnd()
    {
        TestEnvironment env;
        QByteArray lines;
        // This is 580 bytes, so 8000 answers alone pass the 4 million checked below.
        const QByteArray filler = QByteArray("Some words of a long answer. ").repeated(20);
        for (int i = 0; i < 8000; ++i) {
            const QByteArray n = QByteArray::number(i);
            lines += J(("{'type':'user','timestamp':'2025-01-01T10:00:00Z','message':{'content':'Question " + n + "'}}")
                           .constData());
            lines += J(("{'type':'assistant','message':{'content':[{'type':'tool_use'},{'type':'text','text':'Answer " + n
                        + " " + filler + "'}]}}")
                           .constData());
        }
        const QString path = env.writeHomeFile("t.jsonl", lines);
        QVERIFY(lines.size() > 4'000'000);

        CountingFiles counting;
        TranscriptIndex index(env.home(), env.dataHome());
        // The index must get the counting files before it reads. The whole read below goes to the
        // disk by itself and adds nothing to the count.
        index.setTranscriptFiles(counting.files());
        const ChatReader::Tail tail = index.transcriptTail(path, AgentKind::claude, 50);
        const QList<ChatEntry> whole = ChatReader::read(path, AgentKind::claude);
        QCOMPARE(shapes(tail.entries), shapes(whole.mid(whole.size() - 50)));
        QVERIFY(tail.older);
        QVERIFY2(counting.bytes() < 200'000, qPrintable(QString::number(counting.bytes())));
        // The byte count limits how much was read, and this limits where: nothing before the last
        // 200,000 bytes.
        QVERIFY(counting.lowestOffset() > lines.size() - 200'000);
    }

    void datesAndIds()
    {
        TestEnvironment env;
        const QString path = env.writeHomeFile("t.jsonl", prompt + oneTool + reply);
        const QList<ChatEntry> first = ChatReader::read(path, AgentKind::claude);
        const QList<ChatEntry> second = ChatReader::read(path, AgentKind::claude);
        QCOMPARE(first.size(), 3);
        // 10:00 UTC on 1 January 2025 in Unix seconds. The other two lines carry no timestamp, so
        // their entries have no date.
        QCOMPARE(first[0].date, Date::fromUnix(1735725600));
        QVERIFY(!first[1].date && !first[2].date);
        for (int i = 0; i < first.size(); ++i) {
            QVERIFY(first[i].id != second[i].id);
            QCOMPARE(shapes({first[i]}), shapes({second[i]}));
            QCOMPARE(first[i].date, second[i].date);
        }
    }

    void lineLengthLimit()
    {
        TestEnvironment env;
        const QByteArray head = JX("{'type':'assistant','message':{'content':[{'type':'text','text':'");
        const QByteArray tail = "\"}]}}\n";
        // The filler makes up what head and tail leave, plus one for the line feed, which does not
        // count towards the limit. The line itself is then exactly longestLine bytes.
        const QByteArray longest = head + QByteArray(int(ChatReader::longestLine) - head.size() - tail.size() + 1, 'a') + tail;
        QCOMPARE(longest.size() - 1, qsizetype(ChatReader::longestLine));
        // One more byte puts this line over the limit, so it is dropped whole, not cut. Its
        // leading b would show if the wrong one were kept.
        const QByteArray tooLong = head + 'b' + longest.mid(head.size());
        const QString path = env.writeHomeFile("t.jsonl", longest + tooLong);
        const QList<ChatEntry> entries = ChatReader::read(path, AgentKind::claude);
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries[0].text.startsWith(QLatin1Char('a')));
        // Read from the end, in pieces smaller than either line.
        const ChatReader::Tail fromEnd = ChatReader::tail(TranscriptFiles::system(), path, AgentKind::claude, 5, 4096);
        QCOMPARE(shapes(fromEnd.entries), shapes(entries));
        // Five were wanted and one found, so the start of the file was reached; the dropped line
        // does not count as something older.
        QVERIFY(!fromEnd.older);
    }

    void missingFile()
    {
        QVERIFY(ChatReader::read(QStringLiteral("/nonexistent/t.jsonl"), AgentKind::claude).isEmpty());
        // A file that cannot be read looks like an empty conversation, with nothing older to ask
        // for.
        const ChatReader::Tail tail =
            ChatReader::tail(TranscriptFiles::system(), QStringLiteral("/nonexistent/t.jsonl"), AgentKind::claude, 50);
        QVERIFY(tail.entries.isEmpty() && !tail.older);
    }
};

QTEST_GUILESS_MAIN(TestChatReader)
#include "tst_chatreader.moc"
