/*
 * Checks a transcript index against real files: a test writes JSON lines below a home folder,
 * calls refresh and compares the returned snapshot, the per-file state and the cache file on disk.
 * A plain refresh returns a snapshot when something changed and an empty optional otherwise, while
 * a forced one returns a snapshot even without changes. Restarts are played by a second index on
 * the same data folder, which finds the cache the first one left. Time comes from an injected
 * clock, so waiting periods pass by changing a number. The last tests go through an actor that
 * answers by callback, so they must run the event loop to get results.
 */
#include "indextestlines.h"

#include "core/indexcache.h"
#include "core/transcriptindex.h"
#include "core/transcriptindexactor.h"

#include "support/testenvironment.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// This is 2025-06-15 15:06:40 UTC, about five hours after the default timestamp of usageLine, so
// those lines count as recent.
constexpr double now = 1'750'000'000; // Unix time the tests run at
const Clock testClock = [] { return Date::fromUnix(now); };

// Builds one assistant line, with its line feed, that adds `output` to a file's total. The request
// id is the same in each line, so only `id` tells two lines apart: the same id stands for the same
// message, a new id for new usage.
QByteArray usageLine(const QByteArray &id, int output, const char *time = "2025-06-15T10:00:00Z")
{
    return JX("{'type':'assistant','sessionId':'s1','cwd':'/src/web','timestamp':'") + time
        + JX("','requestId':'r','message':{'id':'") + id
        + JX("','model':'claude-sonnet-4-5','content':[{'type':'text','text':'ok'}],'usage':{'output_tokens':")
        + QByteArray::number(output) + "}}}\n";
}

// Sets access and modification time to whole seconds; a fraction in `unixTime` is cut off. A
// failing QVERIFY in this helper returns from the helper only, so the calling test is marked
// failed but runs on.
void setModified(const QString &path, double unixTime)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(unixTime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Adds bytes at the end without touching what is there, as a program writing its transcript does.
// The file is closed, and so flushed, when the function returns, which makes the bytes visible to
// the next refresh.
void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

// The pointer leads into the snapshot's own list, so the snapshot has to outlive it. Null means
// the path has no summary.
const FileSummary *summaryOf(const IndexSnapshot &snapshot, const QString &path)
{
    for (const FileSummary &summary : snapshot.summaries) {
        if (summary.path == path)
            return &summary;
    }
    return nullptr;
}

} // namespace

class TestTranscriptIndex : public QObject
{
    Q_OBJECT

private:
    // The index works on the folders of this environment, so it is declared after it and is
    // destroyed first.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<TranscriptIndex> index;
    QString claudeFile(const QString &relative = QStringLiteral("p/a.jsonl")) const
    {
        return env->home() + "/.claude/projects/" + relative;
    }
    QString cacheFile() const { return env->dataHome() + "/Tarnwick/index-v3.json"; }
    // Indexes made here share one home and one data folder. Calling this a second time within a
    // test therefore acts as a restart of the program with the saved cache in place.
    std::unique_ptr<TranscriptIndex> newIndex() const
    {
        return std::make_unique<TranscriptIndex>(env->home(), env->dataHome() + "/Tarnwick", testClock);
    }
    // A clock the test moves on; the index reads it from its own threads too.
    std::atomic<double> clockNow{now};
    // The clock captures the test object and reads clockNow at the moment of the call, so an index
    // or actor already made sees later changes to it.
    Clock movingClock()
    {
        return [this] { return Date::fromUnix(clockNow.load()); };
    }
    std::unique_ptr<TranscriptIndex> movingIndex(const QString &dataDir)
    {
        return std::make_unique<TranscriptIndex>(env->home(), dataDir, movingClock());
    }
    // Gives -1 both when the refresh returned nothing and when the path is not in the snapshot. A
    // file that is listed but has no usage gives 0, so the two cases stay apart in a comparison.
    static qint64 outputOf(const std::optional<IndexSnapshot> &snapshot, const QString &path)
    {
        const FileSummary *summary = snapshot ? summaryOf(*snapshot, path) : nullptr;
        return summary ? summary->output : -1;
    }
    // A missing file reads as empty, so a cache that was never saved compares equal to an empty
    // array.
    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Runs before each test function and again for each data row, so rows never see files or a
    // cache left by another row. The clock is put back because tests move it forward.
    void init()
    {
        clockNow = now;
        env = std::make_unique<TestEnvironment>();
        index = newIndex();
    }
    void cleanup()
    {
        index.reset();
        env.reset();
    }

    // The first refresh must answer even with nothing to show, so that a caller can tell an empty
    // index from one that has not run. Nothing is cached for an empty index, not even by a forced
    // refresh.
    void firstRefreshOfAnEmptyHome()
    {
        const auto first = index->refresh(false);
        QVERIFY(first);
        QVERIFY(first->summaries.isEmpty() && first->buckets.isEmpty() && !first->codexLimits);
        QVERIFY(!QFile::exists(cacheFile()));
        QVERIFY(!index->refresh(false));
        QVERIFY(index->refresh(true));
        QVERIFY(!QFile::exists(cacheFile()));
    }

    void readsWholeLinesOnce()
    {
        // The file ends in the first 30 bytes of a second line. The read position must stop behind
        // the first line feed, at line.size(), or the rest of the second line would later be read
        // without its beginning.
        const QByteArray line = usageLine("m1", 40);
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", line + line.left(30));
        auto snapshot = index->refresh(false);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->summaries.size(), 1);
        QCOMPARE(snapshot->summaries[0].output, 40);
        QCOMPARE(index->files().at(path).offset, line.size());
        QVERIFY(QFile::exists(cacheFile()));

        // The id sits behind byte 30, so it can still be changed in the rest. With the id m2 the
        // completed line counts as a new message, and the total goes from 40 to 80.
        append(path, line.mid(30).replace("m1", "m2")); // completes the second line
        snapshot = index->refresh(false);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->summaries[0].output, 80);
        QCOMPARE(index->files().at(path).offset, QFileInfo(path).size());
        QVERIFY(!index->refresh(false));

        // A restart reads only what was appended meanwhile.
        append(path, usageLine("m3", 5));
        auto restarted = newIndex();
        snapshot = restarted->refresh(false);
        QCOMPARE(snapshot->summaries[0].output, 85);
        QCOMPARE(snapshot->buckets.size(), 1);
        QCOMPARE(snapshot->buckets[0].output, 85);
    }

    void replacedFileIsReadAfresh()
    {
        // A file replaced under its path (a new inode) that is longer and
        // keeps a line feed before the old read position, and even its time.
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 40));
        setModified(path, now - 100);
        QCOMPARE(index->refresh(false)->summaries[0].output, 40);

        // Both ids and both counts have the same length, so the new first line ends exactly where
        // the old file did. Reading on from there would add only m3 and give 40 + 5 = 45; a read
        // from the start gives 41 + 5 = 46. The .tmp name keeps the replacement out of the index
        // until the rename.
        const QString replacement = env->writeHomeFile(".claude/projects/p/a.tmp", usageLine("m2", 41) + usageLine("m3", 5));
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0);
        setModified(path, now - 100);
        auto restarted = newIndex(); // the inode is kept in the cache
        const auto snapshot = restarted->refresh(false);
        QCOMPARE(snapshot->summaries[0].output, 46);
        QCOMPARE(snapshot->buckets[0].output, 46);
    }

    void unchangedForcedRefreshWritesNothing()
    {
        env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 1));
        QVERIFY(index->refresh(false));
        // With the cache file gone, a save during the forced refresh would show as a new file.
        QVERIFY(QFile::remove(cacheFile()));
        const auto forced = index->refresh(true);
        QVERIFY(forced);
        QCOMPARE(forced->summaries.size(), 1);
        QVERIFY(!QFile::exists(cacheFile()));
    }

    void failedCacheSaveIsTriedAgainLater()
    {
        // This clock and the index below hide the members of the same names, so the test moves its
        // own time.
        double clockNow = now;
        TranscriptIndex index(env->home(), env->dataHome() + "/Tarnwick", [&clockNow] { return Date::fromUnix(clockNow); });
        env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 1));
        QVERIFY(QDir().mkpath(cacheFile())); // a folder where the file goes: the save fails
        // A failed save must not cost the caller the snapshot; the refresh still succeeds.
        QVERIFY(index.refresh(false));
        QVERIFY(QDir().rmdir(cacheFile()));

        // The path is free again, but no time has passed since the failure. The refresh has no
        // news to return and must not try the save yet.
        QVERIFY(!index.refresh(false));
        QVERIFY2(!QFile::exists(cacheFile()), "retried before the back-off passed");
        clockNow += TranscriptIndex::saveRetrySeconds;
        // No transcript changed here either, so the waiting save alone has to make this refresh
        // write the cache. An empty result therefore doesn't mean that nothing was done.
        QVERIFY(!index.refresh(false));
        QVERIFY(QFile::exists(cacheFile()));
        QCOMPARE(IndexCache(env->dataHome() + "/Tarnwick").load()->size(), size_t(1));
    }

    void touchedFileIsRecordedWithoutParsing()
    {
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 7));
        QVERIFY(index->refresh(false));
        QVERIFY(QFile::remove(cacheFile()));
        // Only the time changes, not the contents. The total stays 7, yet the new time has to
        // reach both the file state and the cache, which is removed above so that a new save can
        // be seen.
        setModified(path, now - 10);
        const auto snapshot = index->refresh(false);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->summaries[0].output, 7);
        QCOMPARE(index->files().at(path).mtime, now - 10);
        QVERIFY(QFile::exists(cacheFile()));
    }

    void shorterOrRewrittenFileIsReadAfresh_data()
    {
        QTest::addColumn<QByteArray>("rewritten");
        QTest::addColumn<qint64>("output");
        // One line replaces two, so the file is now shorter than the old read position.
        QTest::newRow("truncated") << usageLine("n1", 3) << 3LL;
        // Longer than before, but the byte before the old offset is no line feed.
        QTest::newRow("rewritten") << QByteArray("{\"type\":\"x\"}\n") + usageLine("n1", 4) + usageLine("n2", 4) << 8LL;
    }

    void shorterOrRewrittenFileIsReadAfresh()
    {
        QFETCH(QByteArray, rewritten);
        QFETCH(qint64, output);
        // With three-digit counts these lines are two bytes longer than those of the second data
        // row. If one of these has L bytes, the old position is 2L, and the rewritten file has 13
        // + 2(L - 2) = 2L + 9 bytes. The old position thus falls inside the last line, 9 bytes
        // before its end.
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 100) + usageLine("m2", 100));
        QVERIFY(index->refresh(false));
        env->writeHomeFile(".claude/projects/p/a.jsonl", rewritten);
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries[0].output, output);
        QCOMPARE(index->files().at(path).offset, rewritten.size());
        // Keys remembered from the old contents must go as well, or they would be counted here.
        // The pattern includes both quotes, so it matches message ids but not sessionId or
        // requestId, giving 1 and 2 for the two rows.
        QCOMPARE(index->files().at(path).recentIds.size(), rewritten.count("\"id\""));
    }

    // The window includes its edge: a file exactly 400 days old is kept, and one second more drops
    // it.
    void fourHundredDayWindow()
    {
        const QString kept = env->writeHomeFile(".claude/projects/p/kept.jsonl", usageLine("m1", 1));
        const QString dropped = env->writeHomeFile(".claude/projects/p/old.jsonl", usageLine("m1", 1));
        setModified(kept, now - 400 * 86400.0);
        setModified(dropped, now - 400 * 86400.0 - 1);
        auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries.size(), 1);
        QCOMPARE(snapshot->summaries[0].path, kept);

        // A file already indexed can also age out. It has to leave the file states as well as the
        // summaries, and its going counts as a change, so a snapshot is returned.
        setModified(kept, now - 500 * 86400.0);
        snapshot = index->refresh(false);
        QVERIFY(snapshot);
        QVERIFY(snapshot->summaries.isEmpty());
        QVERIFY(index->files().empty());
    }

    // The lines differ only in their first bytes. The last row shows that the marker is compared
    // byte by byte: one space after the colon, though equal as JSON, leaves the long line
    // uncounted.
    void longLines_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("output");
        QTest::newRow("assistant") << QByteArray(JX("{'type':'assistant',")) << 9LL;
        QTest::newRow("user") << QByteArray(JX("{'type':'user',")) << 0LL;
        QTest::newRow("marker with a space") << QByteArray(JX("{'type': 'assistant',")) << 0LL;
    }

    void longLines()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, output);
        QByteArray line = head + JX("'message':{'id':'big','model':'m','usage':{'output_tokens':9},'content':[{'type':'text','text':'");
        // The 5 is the length of the closing quote and brackets, which brings the line to exactly
        // 300000 bytes, above 256 KiB (262144).
        line += QByteArray(300000 - line.size() - 5, 'a') + "\"}]}}";
        QCOMPARE(line.size(), 300000);
        // The short line adds 0, so the total is that of the long line alone: 9 if it was read, 0
        // if it was passed over.
        env->writeHomeFile(".claude/projects/p/a.jsonl", line + "\n" + usageLine("m1", 0));
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries[0].output, output);
    }

    // Current Claude Code writes the line's type after its message; the
    // message's role near the start marks a long line as an assistant's.
    void longAssistantLineWithItsTypeLast()
    {
        QByteArray content;
        // The backslash and n stay two separate characters in the file, the JSON escape for a line
        // feed. A real line feed would end the transcript line in the middle of the content.
        for (int i = 1; i <= 3000; ++i)
            content += "line " + QByteArray::number(i) + " of the generated table, padded to about a hundred bytes "
                       "so the whole write is larger than 256 KiB\\n";
        // Removes that two-character escape from the end. The text then has 2999 line feeds and
        // 3000 lines, the number linesAdded is checked against.
        content.chop(2); // no line feed after the last line
        const QByteArray line
            = JX("{'parentUuid':'p1','isSidechain':false,'userType':'external','cwd':'/src/web','sessionId':'s1',"
                 "'message':{'id':'msg_big','type':'message','role':'assistant','model':'claude-sonnet-4-5',"
                 "'content':[{'type':'tool_use','id':'toolu_1','name':'Write','input':{'file_path':'/src/web/table.txt',"
                 "'content':'")
            + content
            + JX("'}}],'stop_reason':'tool_use','usage':{'input_tokens':1234,'cache_read_input_tokens':20000,"
                 "'output_tokens':3100}},'requestId':'req_big','type':'assistant','uuid':'u1',"
                 "'timestamp':'2025-06-15T10:00:00Z'}\n");
        QVERIFY(line.size() > 300000);
        // Makes sure the type really is out of reach near the start, so the test can't pass by
        // finding it early. The type of the message itself is 'message' and doesn't match.
        QVERIFY(line.indexOf(JX("'type':'assistant'")) > 300000);
        env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 2) + line);
        const auto snapshot = index->refresh(false);
        const FileSummary &s = snapshot->summaries[0];
        QCOMPARE(s.input, 1234);
        QCOMPARE(s.cacheRead, 20000);
        // The short line's 2 plus the long line's 3100.
        QCOMPARE(s.output, 3102);
        QCOMPARE(s.linesAdded, 3000);
        // The tool's name is followed by the last part of the file path, without its folders.
        QCOMPARE(s.currentTool, QStringLiteral("Write table.txt"));
    }

    void longUserLineQuotingAnAssistantIsSkipped()
    {
        // Quoted in a tool result, the role's quotes are escaped.
        QByteArray line = JX("{'type':'user','message':{'role':'user','content':[{'type':'tool_result','content':'")
            + "{\\\"role\\\":\\\"assistant\\\",\\\"usage\\\":1}";
        line += QByteArray(300000 - line.size(), 'a') + JX("'}]}}\n");
        // The short line comes first and leaves 'text' as the last event. If the long line were
        // parsed, its tool result would take that place.
        env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 2) + line);
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries[0].lastEventKind, QStringLiteral("text")); // not "tool_result": skipped
    }

    void badLinesAreSkipped()
    {
        // These lines fail in different ways: cut-off JSON, JSON that is no object, fields of the
        // wrong type, and bytes that are not UTF-8. The last one is complete apart from its bad
        // bytes and carries 5 output tokens, so accepting it would give 7 instead of 2.
        const QByteArray bad = QByteArray("{\"type\":\"assistant\",\"message\":{\"id\":\"x\",\"model\":\"m\xff\",") + "\n"
            + "{\"type\":\"assistant\", truncated\n" + "[1,2,3]\n" + "\"text\"\n" + "{\"type\":5,\"message\":[]}\n"
            + "{\"type\":\"assistant\",\"message\":{\"id\":\"y\",\"model\":\"m\xc3\x28\",\"usage\":{\"output_tokens\":5}}}\n";
        env->writeHomeFile(".claude/projects/p/a.jsonl", bad + usageLine("m1", 2));
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries[0].output, 2);
        // The session id comes from the good line at the end, so bad lines before it don't stop
        // the reading.
        QCOMPARE(snapshot->summaries[0].sessionId, QStringLiteral("s1"));
    }

    // A single line feed is enough for a file to be listed, so only path and name decide here.
    // Hidden folders, hidden files, .JSONL in capitals and .json are left out, which leaves five
    // of nine.
    void whichFilesCount()
    {
        const QString main = env->writeHomeFile(".claude/projects/p/a.jsonl", "\n");
        const QString agent = env->writeHomeFile(".claude/projects/p/agent-1.jsonl", "\n");
        const QString nested = env->writeHomeFile(".claude/projects/p/s1/subagents/b.jsonl", "\n");
        const QString codex = env->writeHomeFile(".codex/sessions/2025/06/agent-2.jsonl", "\n");
        const QString archived = env->writeHomeFile(".codex/archived_sessions/c.jsonl", "\n");
        env->writeHomeFile(".claude/projects/.hidden/x.jsonl", "\n");
        env->writeHomeFile(".claude/projects/p/.x.jsonl", "\n");
        env->writeHomeFile(".claude/projects/p/x.JSONL", "\n");
        env->writeHomeFile(".claude/projects/p/x.json", "\n");
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries.size(), 5);
        // A Claude file is a subagent's by its agent- prefix or by lying in a subagents folder.
        // The same prefix on a Codex file means nothing, so agent-2 is expected to be false.
        const QHash<QString, bool> expected{{main, false}, {agent, true}, {nested, true}, {codex, false},
                                            {archived, false}};
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const FileSummary *summary = summaryOf(*snapshot, it.key());
            QVERIFY2(summary, qPrintable(it.key()));
            QCOMPARE(summary->isSubagent, it.value());
            QCOMPARE(summary->agent, it.key() == codex || it.key() == archived ? AgentKind::codex : AgentKind::claude);
        }
    }

    void recentKeysKeepTheNewest256()
    {
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += usageLine("k" + QByteArray::number(i), 1);
        // 300 keys with room for 256 lose the oldest 44, k0 to k43, so k44 is first. The keys end
        // in r because the request id is joined to the message id. Usage of forgotten keys stays
        // in the total, hence 300.
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", lines);
        index->refresh(false);
        // A reference into the index's own state, read before another refresh can change or remove
        // it.
        const FileState &state = index->files().at(path);
        QCOMPARE(state.recentIds.size(), 256);
        QCOMPARE(state.recentIds.first(), QByteArray("k44r"));
        QCOMPARE(state.recentIds.last(), QByteArray("k299r"));
        QCOMPARE(state.recentCounts.size(), 256);
        QCOMPARE(state.summary.output, 300);
    }

    void movedTranscript()
    {
        const QString from = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 3));
        index->refresh(false);
        // The target folder doesn't exist yet, so the move also brings a new project folder. The
        // old path must vanish in the same refresh in which the new one appears, or the usage
        // would show twice.
        const QString to = claudeFile("q/a.jsonl");
        QDir().mkpath(QFileInfo(to).path());
        QVERIFY(QFile::rename(from, to));
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries.size(), 1);
        QCOMPARE(snapshot->summaries[0].path, to);
        QCOMPARE(snapshot->summaries[0].output, 3);
        QCOMPARE(index->files().count(from), size_t(0));
    }

    void newestCodexLimits()
    {
        const QByteArray limits = J("{'timestamp':'2025-06-01T10:00:00Z','type':'event_msg','payload':{'type':"
                                    "'token_count','rate_limits':{'primary':{'used_percent':10}}}}");
        env->writeHomeFile(".codex/sessions/a.jsonl", limits);
        // Only the percentage matches "10}", so the timestamp stays the same and this file ties
        // with the first.
        env->writeHomeFile(".codex/sessions/b.jsonl", QByteArray(limits).replace("10}", "20}"));
        env->writeHomeFile(".codex/sessions/c.jsonl",
                           QByteArray(limits).replace("10:00:00", "09:00:00").replace("10}", "30}"));
        const auto snapshot = index->refresh(false);
        QVERIFY(snapshot->codexLimits);
        QCOMPARE(snapshot->codexLimits->observedAt, Date::fromUnix(1748772000));
        const double used = snapshot->codexLimits->primary->usedPercent;
        // Files with equal times may win in either order, so both values pass. The 30 from an hour
        // earlier may not.
        QVERIFY(used == 10 || used == 20);
    }

    // The rows are JSON cut off in the middle, valid JSON of the wrong kind, and a file with no
    // bytes.
    void damagedCacheMeansFullReindex_data()
    {
        QTest::addColumn<QByteArray>("cache");
        QTest::newRow("garbage") << QByteArray("{\"/x\": {\"size\": 1");
        QTest::newRow("foreign") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
    }

    void damagedCacheMeansFullReindex()
    {
        QFETCH(QByteArray, cache);
        env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 3));
        QDir().mkpath(QFileInfo(cacheFile()).path());
        QFile file(cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cache);
        file.close();
        const auto snapshot = index->refresh(false);
        QCOMPARE(snapshot->summaries.size(), 1);
        QCOMPARE(snapshot->summaries[0].output, 3);
        // The refresh has also replaced the damaged file with one that loads, so the full read is
        // not repeated at the next start.
        QVERIFY(IndexCache(env->dataHome() + "/Tarnwick").load());
    }

    // A file can disappear between being listed and being read. The reader must then leave the
    // state alone; a position put back to 0 would have the whole file read again if it returned.
    void vanishedFileKeepsItsPosition()
    {
        FileState state;
        state.offset = 12;
        LineContext context(testClock);
        IndexFileReader::readNewLines(state, env->home() + "/gone.jsonl", context);
        QCOMPARE(state.offset, 12);
    }

    void parallelReadEqualsSerialRead()
    {
        // Enough unread bytes for the refresh to spread the files over threads.
        for (int file = 0; file < 6; ++file) {
            QByteArray lines;
            for (int i = 0; lines.size() < 1'200'000; ++i) {
                lines += usageLine("m" + QByteArray::number(i % 700), i % 50);
                lines += J("{'type':'user','message':{'content':[{'type':'tool_result','content':'") + QByteArray(2000, 'r')
                    + "\"}]}}\n";
            }
            env->writeHomeFile(QStringLiteral(".claude/projects/p/f%1.jsonl").arg(file), lines);
            env->writeHomeFile(QStringLiteral(".codex/sessions/f%1.jsonl").arg(file),
                               J("{'type':'turn_context','payload':{'model':'o3'}}") + QByteArray("{\"a\":1}\n").repeated(1000));
        }
        // The thread count is set before the first refresh, the one that has all the unread bytes.
        index->setReadThreads(1);
        auto parallel = newIndex();
        parallel->setReadThreads(4);
        QVERIFY(index->refresh(false));
        QVERIFY(parallel->refresh(false));
        QCOMPARE(parallel->files().size(), size_t(12));
        // Comparing the encoded cache entries checks the whole saved state of a file at once, not
        // just its totals.
        for (const auto &[path, state] : index->files())
            QCOMPARE(IndexCache::encodeMember(path, parallel->files().at(path)), IndexCache::encodeMember(path, state));
    }

    // Both rows must give the same results, so callers needn't know whether the folders are being
    // watched.
    void changesShowInTheNextRefresh_data()
    {
        QTest::addColumn<int>("watchLimit");
        QTest::newRow("watched") << -1;
        // Only the first folder gets a watch: every refresh walks, as without watches.
        QTest::newRow("watch limit 1") << 1;
    }
    void changesShowInTheNextRefresh()
    {
        QFETCH(int, watchLimit);
        // Set before the first refresh, so the limit holds from the first listing on.
        index->setWatchLimit(watchLimit);
        const QString main = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 1));
        const QString other = env->writeHomeFile(".claude/projects/o/a.jsonl", usageLine("m1", 1));
        QVERIFY(index->refresh(false));
        QVERIFY(!index->refresh(false));

        append(main, usageLine("m2", 2));
        QCOMPARE(outputOf(index->refresh(false), main), 3);
        append(other, usageLine("m2", 2));
        QCOMPARE(outputOf(index->refresh(false), other), 3);
        const QString sibling = env->writeHomeFile(".claude/projects/p/b.jsonl", usageLine("m1", 4));
        QCOMPARE(outputOf(index->refresh(false), sibling), 4);
        // Folders made after start, several levels at once, and a root that was missing.
        const QString project = env->writeHomeFile(".claude/projects/q/c.jsonl", usageLine("m1", 5));
        const QString nested = env->writeHomeFile(".claude/projects/q/s/subagents/d.jsonl", usageLine("m1", 6));
        auto snapshot = index->refresh(false);
        QCOMPARE(outputOf(snapshot, project), 5);
        QCOMPARE(outputOf(snapshot, nested), 6);
        const QString codex = env->writeHomeFile(".codex/sessions/2025/06/15/e.jsonl",
                                                 J("{'type':'session_meta','payload':{'id':'c1'}}"));
        snapshot = index->refresh(false);
        QVERIFY(snapshot && summaryOf(*snapshot, codex));
        append(codex, J("{'type':'session_meta','payload':{'id':'c1'}}"));
        // The same line once more brings no usage, but the file has grown, and that alone must
        // give a snapshot.
        QVERIFY(index->refresh(false));
        // A file in a folder made after start, appended to later.
        append(nested, usageLine("m2", 1));
        QCOMPARE(outputOf(index->refresh(false), nested), 7);
        QVERIFY(QFile::remove(sibling));
        snapshot = index->refresh(false);
        QVERIFY(snapshot && !summaryOf(*snapshot, sibling));
        // Five remain: the two first files, the two below q and the Codex one. The sibling is
        // gone.
        QCOMPARE(snapshot->summaries.size(), 5);
        QVERIFY(!index->refresh(false));
    }

    void folderWithARestoredTimeIsListedAgain_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("watched") << true;
        // A mount that reports no changes and keeps folder times as they were.
        QTest::newRow("unwatched") << false;
    }
    // A folder's modification time normally shows that a file was added. Putting the old time back
    // hides the new file from that check, so either a watch or a later listing has to find it.
    void folderWithARestoredTimeIsListedAgain()
    {
        QFETCH(bool, watched);
        auto index = movingIndex(env->dataHome() + "/Tarnwick");
        if (!watched)
            index->setWatchLimit(0);
        const QString first = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 1));
        const QString folder = QFileInfo(first).path();
        const double folderTime = double(QDateTime::currentSecsSinceEpoch() - 3600);
        setModified(folder, folderTime);
        QVERIFY(index->refresh(false));
        // Without a working watch the first row can't show what it is meant to, so it is skipped
        // instead of failing.
        if (watched && !index->watchesHealthy())
            QSKIP("the user's inotify instances or watches are used up");

        const QString added = env->writeHomeFile(".claude/projects/p/b.jsonl", usageLine("m1", 2));
        setModified(folder, folderTime);
        auto snapshot = index->refresh(false);
        if (!watched) {
            // Nothing tells the index about the file yet, so an empty result is right here. Once
            // relistSeconds have passed, it lists the folder again despite the unchanged time.
            QVERIFY2(!snapshot, "the folder's time was not restored");
            clockNow += IndexLister::relistSeconds;
            snapshot = index->refresh(false);
        }
        QCOMPARE(outputOf(snapshot, added), 2);
    }

    void crashBetweenSavesLosesNoUsage()
    {
        const QByteArray saved = usageLine("m1", 40);
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", saved);
        QByteArray before;
        {
            auto running = movingIndex(env->dataHome() + "/Tarnwick");
            running->setSaveDeferred(true);
            QVERIFY(running->refresh(false));
            // With saving deferred the refresh alone writes nothing, so this puts the state after
            // the first line on disk. It is what the restart begins with.
            QVERIFY(running->saveCacheIfNeeded());
            // The saved line changes in place: only a read from the start would see it.
            QFile file(path);
            // Opening for reading and writing keeps the contents. 40 and 90 have the same length,
            // so the line feed and the saved position stay where they were.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(saved).replace("\"output_tokens\":40", "\"output_tokens\":90"));
            file.close();
            append(path, usageLine("m2", 2));
            // Reading on gives 40 + 2 = 42; reading from the start would give 92.
            QCOMPARE(outputOf(running->refresh(false), path), 42);
            before = IndexCache::encodeMember(path, running->files().at(path));
            // Ends without saving, as in a crash.
        }
        auto restarted = movingIndex(env->dataHome() + "/Tarnwick");
        QCOMPARE(outputOf(restarted->refresh(false), path), 42);
        // The restarted index must end in the very state the lost one had, not just with the same
        // total.
        QCOMPARE(IndexCache::encodeMember(path, restarted->files().at(path)), before);
    }

    // Two indexes follow the same changes, one saving at each refresh and one only when a save is
    // due. Their cache files must end up identical byte for byte.
    void burstOfChangesSavesWhatEverySaveWould()
    {
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m0", 1));
        const QString other = env->writeHomeFile(".claude/projects/p/gone.jsonl", usageLine("m0", 1));
        auto everyChange = movingIndex(env->dataHome() + "/every");
        auto deferred = movingIndex(env->dataHome() + "/deferred");
        deferred->setSaveDeferred(true);
        const QString deferredCache = deferred->cachePath();
        QVERIFY(everyChange->refresh(false));
        QVERIFY(deferred->refresh(false));
        const double firstChange = clockNow;

        QList<double> savedAfter;
        QByteArray lastSaved;
        for (int i = 1; i <= 20; ++i) {
            clockNow += 2;
            append(path, usageLine("m" + QByteArray::number(i), i));
            // A new folder and a removed file are mixed in, so the deferred save also has to cover
            // files that come and go.
            if (i == 7)
                env->writeHomeFile(".claude/projects/q/new.jsonl", usageLine("m0", 3));
            if (i == 12)
                QVERIFY(QFile::remove(other));
            QVERIFY(everyChange->refresh(false));
            QVERIFY(deferred->refresh(false));
            QVERIFY(deferred->saveCacheIfDue());
            if (const QByteArray bytes = contentsOf(deferredCache); bytes != lastSaved) {
                savedAfter.append(clockNow - firstChange);
                lastSaved = bytes;
            }
        }
        // Changes every 2 s never leave the index quiet: saved once the oldest unsaved change is 30 s old.
        QCOMPARE(savedAfter, QList<double>{TranscriptIndex::saveAtMostEverySeconds});

        clockNow += TranscriptIndex::saveQuietSeconds - 1;
        // True here doesn't mean that something was written: one second before the quiet time is
        // over the file is still the same.
        QVERIFY(deferred->saveCacheIfDue());
        QCOMPARE(contentsOf(deferredCache), lastSaved);
        clockNow += 1;
        QVERIFY(deferred->saveCacheIfDue());
        QVERIFY(!deferred->secondsUntilSaveDue());
        QCOMPARE(contentsOf(deferredCache), contentsOf(everyChange->cachePath()));
    }

    void quittingSaves()
    {
        const QString path = env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 1));
        // Sends a refresh and runs the event loop until its callback has come. The context lives
        // in the lambda, so if the wait times out, a late result is dropped instead of writing to
        // a `done` that no longer exists.
        const auto refreshed = [](TranscriptIndexActor &actor) {
            QObject context;
            bool done = false;
            actor.requestRefresh(false, &context, [&](std::optional<IndexSnapshot>) { done = true; });
            QTRY_VERIFY(done);
        };
        {
            TranscriptIndexActor actor(env->home(), env->dataHome() + "/Tarnwick", movingClock());
            refreshed(actor);
            QVERIFY2(!QFile::exists(cacheFile()), "saved before the index was quiet");
            clockNow += TranscriptIndex::saveQuietSeconds;
            // Nothing changed for this refresh; it only gives the actor an occasion to notice that
            // the quiet time has passed.
            refreshed(actor);
            QVERIFY(QFile::exists(cacheFile()));

            append(path, usageLine("m2", 2));
            // The new line is indexed, but the clock stands still, so no save is due. Leaving the
            // block destroys the actor, and that has to write the total of 1 + 2 = 3.
            refreshed(actor);
        }
        const auto saved = IndexCache(env->dataHome() + "/Tarnwick").load();
        QVERIFY(saved);
        QCOMPARE(saved->at(path).summary.output, 3);
    }

    void actorHandsResultsBackInOrder()
    {
        env->writeHomeFile(".claude/projects/p/a.jsonl",
                           J("{'type':'user','message':{'content':'hello'}}") + usageLine("m1", 2));
        // This clock never moves, so no quiet time passes, and the file checked at the end comes
        // from saveNow.
        TranscriptIndexActor actor(env->home(), env->dataHome() + "/Tarnwick", testClock);
        QObject context;
        QList<int> order;
        std::optional<IndexSnapshot> first, second;
        QList<ChatEntry> chat;
        actor.requestRefresh(false, &context, [&](std::optional<IndexSnapshot> s) {
            // Callbacks have to run in the thread of their context object, which lets them use the
            // test's local variables without locks.
            QCOMPARE(QThread::currentThread(), context.thread());
            first = std::move(s);
            order.append(1);
        });
        actor.requestTranscript(claudeFile(), AgentKind::claude, &context, [&](QList<ChatEntry> entries) {
            chat = std::move(entries);
            order.append(2);
        });
        actor.requestRefresh(false, &context, [&](std::optional<IndexSnapshot> s) {
            second = std::move(s);
            order.append(3);
        });
        QTRY_COMPARE(order, (QList<int>{1, 2, 3}));
        // The second refresh ran after the first and found nothing new, so its callback gets an
        // empty optional. It is called all the same.
        QVERIFY(first && !second);
        QCOMPARE(first->summaries[0].output, 2);
        // The user's hello and the assistant's ok.
        QCOMPARE(chat.size(), 2);
        actor.saveNow();
        // The file is checked straight after the call, so saveNow must not return before the save
        // is done.
        QVERIFY(QFile::exists(cacheFile()));
    }

    void resultsForAGoneRequesterAreDropped()
    {
        // Requesters destroyed while their results are on the way, at every
        // point of the hand-over: no callback may run for them, and nothing
        // may touch them once they are gone.
        env->writeHomeFile(".claude/projects/p/a.jsonl", usageLine("m1", 2));
        TranscriptIndexActor actor(env->home(), env->dataHome() + "/Tarnwick", testClock);
        constexpr int rounds = 2000;
        QList<bool> gone(rounds, false);
        int lateCalls = 0;
        for (int round = 0; round < rounds; ++round) {
            auto *context = new QObject;
            for (int i = 0; i < 3; ++i) {
                // `round` is captured by value because the callback may run after the loop has
                // gone on; by reference it would look up the wrong entry.
                actor.requestTranscript(claudeFile(), AgentKind::claude, context, [&, round](QList<ChatEntry>) {
                    lateCalls += gone[round];
                });
            }
            // Waits 0 to 49 microseconds, going through each length 40 times in 2000 rounds, so
            // the deletion meets the results at different stages. Events are handled meanwhile, so
            // some callbacks can arrive in time, which is allowed.
            QDeadlineTimer pause(std::chrono::microseconds(round % 50));
            while (!pause.hasExpired())
                QCoreApplication::processEvents();
            delete context;
            // Set after the deletion, in the thread that also runs the callbacks. From here on a
            // call for this round is counted as late.
            gone[round] = true;
        }
        QObject last;
        bool finished = false;
        // Requests are answered in order, so once this one is done the earlier ones have been
        // dealt with, and a late call would already be in the count.
        actor.requestTranscript(claudeFile(), AgentKind::claude, &last, [&](QList<ChatEntry>) { finished = true; });
        QTRY_VERIFY(finished);
        QCOMPARE(lateCalls, 0);
    }
};

// Starts the tests with a QCoreApplication and no GUI. The actor tests need its event loop to
// receive their callbacks.
QTEST_GUILESS_MAIN(TestTranscriptIndex)
#include "tst_transcriptindex.moc"
