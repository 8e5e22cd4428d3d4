/*
 * Tests how a table of per-file summaries and usage buckets is stored as one JSON object and read
 * back. Builder functions supply a sparse entry, a much fuller one and raw JSON text that single
 * tests damage in small ways. Entries travel either through save() and load() on real files or
 * through encodeMember() and decode() in memory, and encoded text doubles as the way to compare
 * whole entries. A test that edits an entry after the cache has saved or loaded it calls
 * markChanged() before saving again.
 */
#include "indextestlines.h"

#include "core/indexcache.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <limits>

namespace {

// Leaves customTitle, updatedAt, codexPrev and limits unset; roundTrip() depends on that. Calls
// with the same path build equal entries, so tests call it again to get the expected value.
FileState claudeEntry(const QString &path)
{
    FileState state;
    state.size = 4242;
    // Near 1.75e9 neighbouring doubles lie 2^-22 apart, about 2.4e-7, so the writer has to print
    // enough digits for the reader to arrive at the same double.
    state.mtime = 1750000000.123456789;
    state.offset = 4000;
    state.summary.sessionId = QStringLiteral("s-1");
    state.summary.path = path;
    state.summary.lastPrompt = QStringLiteral("Fix \"it\" / now\n✓");
    state.summary.startedAt = Date::fromReference(10);
    state.summary.input = 12;
    // The sum is 0.30000000000000004 and not 0.3, so writing only 16 significant digits would
    // change it.
    state.summary.cost = 0.1 + 0.2;
    state.summary.todos = {TodoItem{QStringLiteral("Plan"), QStringLiteral("pending")}};
    state.summary.isSubagent = true;
    UsageBucket bucket;
    bucket.hour = Date::fromUnix(86400);
    bucket.model = QStringLiteral("modèle");
    bucket.output = 5;
    bucket.cost = 1e-7;
    // The key repeats the bucket's hour in Unix seconds and its model, joined by a bar.
    state.buckets.insert(QStringLiteral("86400|modèle"), bucket);
    state.recentIds = {"msg_1req_1", "msg_2"};
    state.recentCounts = {TokenCounts{1, 2, 3, 4}, TokenCounts{0, 0, 0, 9}};
    return state;
}

// Every field present, with text that needs escaping and text beyond ASCII.
FileState fullCodexEntry(const QString &path)
{
    FileState s;
    s.size = 4242;
    s.mtime = 1750000000.123456789;
    s.offset = 4000;
    FileSummary &m = s.summary;
    m.sessionId = QStringLiteral("s-1");
    m.agent = AgentKind::codex;
    m.path = path;
    // The emoji lies outside the 16-bit range, so QString holds it as two code units that must
    // stay together when encoded.
    m.customTitle = QStringLiteral("Title 🙂 / tab\t");
    m.agentName = QStringLiteral("agent");
    // JSON demands an escape for characters below 0x20 but not for 0x7f, so these three cover both
    // sides of that limit.
    m.firstPrompt = QStringLiteral("ctl") + QChar(1) + QChar(0x1f) + QChar(0x7f);
    m.lastPrompt = QStringLiteral("Fix \"it\" / now\n✓");
    m.lastMessage = QStringLiteral("done\r\n");
    m.currentTool = QStringLiteral("$ ls /");
    m.lastEventKind = QStringLiteral("text");
    m.cwd = QStringLiteral("/src/web");
    m.branch = QStringLiteral("main");
    m.model = QStringLiteral("o3");
    m.startedAt = Date::fromReference(10.5);
    m.updatedAt = Date::fromReference(1e-5);
    m.input = 12;
    // A negative count is accepted here, while strictReading() expects a negative offset to be
    // refused.
    m.output = -3;
    // 9223372036854775807 has no exact double. Passing it through one would give a number ending
    // in 808, so it must be read and written as an integer.
    m.cacheRead = std::numeric_limits<qint64>::max();
    m.cost = 0.1 + 0.2;
    m.linesAdded = 5;
    m.linesRemoved = 1;
    m.todos = {TodoItem{QStringLiteral("Plan / do"), QStringLiteral("pending")},
               TodoItem{QStringLiteral("Ship"), QStringLiteral("completed")}};
    m.isSubagent = true;
    UsageBucket bucket;
    bucket.hour = Date::fromUnix(86400);
    bucket.agent = AgentKind::codex;
    bucket.model = QStringLiteral("modèle");
    bucket.project = QStringLiteral("web");
    bucket.sessionId = QStringLiteral("s-1");
    bucket.input = 1;
    bucket.output = 5;
    bucket.cacheRead = 2;
    bucket.cacheWrite = 3;
    bucket.cost = 1e-7;
    s.buckets.insert(QStringLiteral("86400|modèle"), bucket);
    // The first bucket is already stored as a copy, so reusing the variable changes only the
    // second one, which differs in model and cost.
    bucket.model = QStringLiteral("o3");
    // Above 2^53 doubles are two apart, so this literal is held as 12345678901234568.
    bucket.cost = 12345678901234567.0;
    s.buckets.insert(QStringLiteral("86400|o3"), bucket);
    s.recentIds = {"msg_1req_1", "msg_2/\"x"};
    s.recentCounts = {TokenCounts{1, 2, 3, 4}, TokenCounts{0, 0, 0, 9}};
    s.codexPrev = QList<qint64>{1, 2, 3};
    RateLimits limits;
    limits.observedAt = Date::fromReference(100.25);
    limits.primary = RateWindow{12.5, 300, Date::fromReference(200)};
    s.limits = limits;
    return s;
}

// Pastes stateJson in unchecked, so broken text reaches decode() as it is. The key is the same
// path that minimalState() puts in its summary.
QByteArray withState(const QByteArray &stateJson)
{
    return "{\"/h/a.jsonl\":" + stateJson + "}";
}

// Both extras are pasted in raw and must start with a comma. stateExtra lands after recentIds in
// the outer object, summaryExtra after path at the end of the summary; for example ",\"x\":1" adds
// one member x.
QByteArray minimalState(const QByteArray &summaryExtra = {}, const QByteArray &stateExtra = {})
{
    return "{\"size\":1,\"mtime\":2.5,\"offset\":0,\"buckets\":{},\"recentIds\":[]" + stateExtra
        + ",\"summary\":{\"sessionId\":\"\",\"agent\":\"codex\",\"input\":0,\"output\":0,\"cacheRead\":0,"
          "\"cacheWrite\":0,\"cost\":0,\"linesAdded\":0,\"linesRemoved\":0,\"todos\":[],\"isSubagent\":false,"
          "\"path\":\"/h/a.jsonl\""
        + summaryExtra + "}}";
}

} // namespace

// QtTest runs each private slot as a test. Those that touch the disk create their own
// TestEnvironment and build their paths from its dataHome().
class TestIndexCache : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TestEnvironment env;
        IndexCache cache(env.dataHome() + "/Tarnwick");
        const QString path = QStringLiteral("/home/u/.claude/projects/p/a.jsonl");
        FileTable table;
        table.emplace(path, claudeEntry(path));
        QVERIFY(cache.save(table));
        const std::optional<FileTable> loaded = cache.load();
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), size_t(1));
        const FileState &state = loaded->at(path);
        QCOMPARE(state.mtime, 1750000000.123456789); // exact, to the last bit
        QVERIFY(!state.summary.customTitle && !state.summary.updatedAt && !state.codexPrev && !state.limits);
        QCOMPARE(state.buckets.keys(), QStringList{"86400|modèle"});
        QCOMPARE(state.summary.lastPrompt, claudeEntry(path).summary.lastPrompt);
        QCOMPARE(state.recentCounts, claudeEntry(path).recentCounts);
        // Covers the members not compared one by one above, since any difference that reaches the
        // encoded text shows up here.
        QCOMPARE(IndexCache::encodeMember(path, state), IndexCache::encodeMember(path, claudeEntry(path)));

        QFile file(cache.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // A date is stored as seconds from the reference date, a whole number without a decimal
        // point. The comma in the pattern keeps 100 or 10.5 from matching.
        QVERIFY(text.contains("\"startedAt\":10,"));
        QVERIFY(!text.contains("customTitle"));
        // Unset optionals are left out and not written as null, although decode() accepts null for
        // them too.
        QVERIFY(!text.contains("null"));
    }

    void entryTextIsExactlyTheFileFormat()
    {
        // The text caches written by earlier versions hold; the reader and
        // other programs may rely on it byte for byte.
        const QByteArray expected = testData(QStringLiteral("cache-entry.json"));
        QVERIFY(!expected.isEmpty());
        // The path holds a quote, a backslash followed by the letter r, and a non-ASCII letter, so
        // the key needs the same care as the values.
        const QString path = QStringLiteral("/h/p\"q\\r/é.jsonl");
        QCOMPARE(IndexCache::encodeMember(path, fullCodexEntry(path)), expected);
        // The expected text is a single key with its value, so braces are added to make it a whole
        // table.
        const auto decoded = IndexCache::decode("{" + expected + "}");
        QVERIFY(decoded);
        QCOMPARE(IndexCache::encodeMember(path, decoded->at(path)), expected);
    }

    void savedEntriesFollowTheirChanges()
    {
        TestEnvironment env;
        IndexCache cache(env.dataHome() + "/Tarnwick");
        FileTable table;
        table.emplace("/a", claudeEntry("/a"));
        table.emplace("/b", claudeEntry("/b"));
        QVERIFY(cache.save(table));
        table.at("/b").offset = 4242;
        // Without this call the cache is not told that its saved text for /b is out of date. The
        // removal of /a needs no such mark, because an entry gone from the table is dropped from
        // the file.
        cache.markChanged("/b");
        table.erase("/a");
        QVERIFY(cache.save(table));
        const auto loaded = cache.load();
        QCOMPARE(loaded->size(), size_t(1));
        QCOMPARE(loaded->at("/b").offset, 4242);
    }

    // QtTest finds this function by its _data suffix, so it must be renamed together with
    // strictReading(). The refused variants of minimalState() rely on the first row showing that
    // the unchanged record is valid. If a replace() stops matching, the record stays valid and its
    // row fails, so a stale pattern is noticed.
    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal record") << withState(minimalState()) << true;
        QTest::newRow("nulls for optionals")
            << withState(minimalState(",\"model\":null", ",\"limits\":null,\"codexPrev\":null")) << true;
        QTest::newRow("unknown members") << withState(minimalState(",\"x\":1", ",\"y\":[]")) << true;
        QTest::newRow("empty table") << QByteArray("{}") << true;
        QTest::newRow("without isSubagent") << withState(minimalState().replace(",\"isSubagent\":false", ""))
                                            << false;
        QTest::newRow("without summary path") << withState(minimalState().replace(",\"path\":\"/h/a.jsonl\"", ""))
                                              << false;
        QTest::newRow("fraction for an integer") << withState(minimalState().replace("\"size\":1", "\"size\":1.5"))
                                                 << false;
        QTest::newRow("negative offset") << withState(minimalState().replace("\"offset\":0", "\"offset\":-3"))
                                         << false;
        // Agent names are matched with their case.
        QTest::newRow("unknown agent") << withState(minimalState().replace("\"codex\"", "\"Codex\"")) << false;
        QTest::newRow("bad bucket") << withState(minimalState().replace("\"buckets\":{}", "\"buckets\":{\"k\":{}}"))
                                    << false;
        QTest::newRow("bad todo") << withState(minimalState().replace("\"todos\":[]", "\"todos\":[{\"content\":\"a\"}]"))
                                  << false;
        QTest::newRow("bad window") << withState(minimalState({}, ",\"limits\":{\"observedAt\":1,\"primary\":{}}"))
                                    << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        // Cuts off the last three braces, which close the summary, the state and the table.
        QTest::newRow("truncated") << withState(minimalState()).chopped(3) << false;
        // recentIds is empty while two sets of counts are given, so decoding does not require the
        // two lists to have equal length.
        QTest::newRow("counts") << withState(minimalState({}, ",\"recentCounts\":[[1,2,3,4],[0,0,0,0]]")) << true;
        QTest::newRow("counts of three") << withState(minimalState({}, ",\"recentCounts\":[[1,2,3]]")) << false;
        QTest::newRow("counts with a fraction") << withState(minimalState({}, ",\"recentCounts\":[[1,2,3,4.5]]"))
                                                << false;
        QTest::newRow("counts not arrays") << withState(minimalState({}, ",\"recentCounts\":[1]")) << false;

        // The frame of the file: entries are found before they are parsed.
        const QByteArray state = minimalState();
        QTest::newRow("spaces around everything") << " \n{ \"/a\" :\t" + state + " ,\r\n\"/b\":" + state + " }\n" << true;
        QTest::newRow("quotes, braces and backslashes in strings")
            << "{\"/a\\\"}{\\\\\":" + minimalState(",\"model\":\"}]\\\"{[\\\\\"") + "}" << true;
        QTest::newRow("escaped key") << "{\"/\\u00e9\\/x\":" + state + "}" << true;
        QTest::newRow("same key twice") << "{\"/a\":" + state + ",\"/a\":" + state + "}" << true;
        QTest::newRow("text after the table") << withState(state) + "x" << false;
        QTest::newRow("two tables") << withState(state) + withState(state) << false;
        QTest::newRow("no comma") << "{\"/a\":" + state + "\"/b\":" + state + "}" << false;
        QTest::newRow("trailing comma") << "{\"/a\":" + state + ",}" << false;
        QTest::newRow("no colon") << "{\"/a\" " + state + "}" << false;
        QTest::newRow("number for an entry") << QByteArray("{\"/a\":1}") << false;
        QTest::newRow("array for an entry") << QByteArray("{\"/a\":[]}") << false;
        QTest::newRow("unquoted key") << "{a:" + state + "}" << false;
        QTest::newRow("bad escape in key") << "{\"/\\q\":" + state + "}" << false;
        // The byte 0xff cannot occur in UTF-8.
        QTest::newRow("invalid UTF-8 in key") << "{\"/\xff\":" + state + "}" << false;
        QTest::newRow("unclosed key") << QByteArray("{\"/a") << false;
        // Brackets must match in kind and not only in number: here ] stands where the state's own
        // brace belongs.
        QTest::newRow("mismatched brackets") << withState(state.chopped(1) + "]") << false;
        // The table's brace now closes the state, which leaves the table open.
        QTest::newRow("unclosed entry") << withState(state.chopped(1)) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    // A refused text gives no table at all, not a table with the bad entry left out.
    void strictReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(IndexCache::decode(json).has_value(), decodes);
    }

    // The paths contain quotes, braces and backslashes, so dividing the file among threads has to
    // respect strings.
    void loadOnManyThreadsMatchesWhatWasSaved()
    {
        TestEnvironment env;
        IndexCache cache(env.dataHome() + "/Tarnwick");
        FileTable table;
        for (int i = 0; i < 300; ++i) {
            const QString path = QStringLiteral("/h/p%1/\"{x}\\ é %2.jsonl").arg(i % 7).arg(i);
            FileState state = claudeEntry(path);
            // Gives each entry a value of its own, so a state attached to the wrong path is
            // caught: i = 8 belongs to folder p1 and offset 8.
            state.offset = i;
            table.emplace(path, std::move(state));
        }
        QVERIFY(cache.save(table));
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        // A new IndexCache has nothing remembered from the save, so the entries can come only from
        // the file.
        const std::optional<FileTable> loaded = IndexCache(env.dataHome() + "/Tarnwick").load(&pool, 3);
        QVERIFY(loaded);
        // With equal sizes, finding each saved path in the loop below also rules out extra
        // entries.
        QCOMPARE(loaded->size(), table.size());
        for (const auto &[path, state] : table)
            QCOMPARE(IndexCache::encodeMember(path, loaded->at(path)), IndexCache::encodeMember(path, state));
    }

    void entriesLoadedAndChangedAreSavedAgain()
    {
        // A loaded entry is written again as it was read, unless it changed.
        TestEnvironment env;
        const QString dir = env.dataHome() + "/Tarnwick";
        // QFile does not create missing folders, so the folder has to exist before the file is
        // opened.
        QVERIFY(QDir().mkpath(dir));
        QFile file(dir + "/" + IndexCache::fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written by hand to get odd spacing and a second /b, whose offset is 1 where the first
        // has 0.
        file.write("{ \"/a\" : " + minimalState() + ",\n \"/b\" : " + minimalState() + ", \"/b\":"
                   + minimalState().replace("\"offset\":0", "\"offset\":1") + "}");
        file.close();

        IndexCache cache(dir);
        std::optional<FileTable> table = cache.load();
        QVERIFY(table);
        QCOMPARE(table->at("/b").offset, 1); // the later of two entries for one path
        table->at("/a").offset = 2;
        // Only /a is marked. /b is saved from what was loaded, so the text kept for it must be
        // that of the later copy, or its offset would come back as 0.
        cache.markChanged("/a");
        QVERIFY(cache.save(*table));

        const auto reloaded = IndexCache(dir).load();
        QVERIFY(reloaded);
        QCOMPARE(reloaded->size(), size_t(2));
        QCOMPARE(reloaded->at("/a").offset, 2);
        QCOMPARE(reloaded->at("/b").offset, 1);
    }

    // A missing file gives no value, which differs from a file holding {}, where decode() yields
    // an empty table.
    void missingFileLoadsNothing()
    {
        TestEnvironment env;
        QVERIFY(!IndexCache(env.dataHome() + "/nowhere").load());
    }
};

// The guiless main needs no display. The moc file is included after it because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestIndexCache)
#include "tst_indexcache.moc"
