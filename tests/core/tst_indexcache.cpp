#include "indextestlines.h"

#include "core/indexcache.h"

#include "support/testenvironment.h"

#include <QFile>
#include <QTest>

namespace {

FileState claudeEntry(const QString &path)
{
    FileState state;
    state.size = 4242;
    state.mtime = 1750000000.123456789;
    state.offset = 4000;
    state.summary.sessionId = QStringLiteral("s-1");
    state.summary.path = path;
    state.summary.lastPrompt = QStringLiteral("Fix \"it\" / now\n✓");
    state.summary.startedAt = Date::fromReference(10);
    state.summary.input = 12;
    state.summary.cost = 0.1 + 0.2;
    state.summary.todos = {TodoItem{QStringLiteral("Plan"), QStringLiteral("pending")}};
    state.summary.isSubagent = true;
    UsageBucket bucket;
    bucket.hour = Date::fromUnix(86400);
    bucket.model = QStringLiteral("modèle");
    bucket.output = 5;
    bucket.cost = 1e-7;
    state.buckets.insert(QStringLiteral("86400|modèle"), bucket);
    state.recentIds = {"msg_1req_1", "msg_2"};
    state.recentCounts = {TokenCounts{1, 2, 3, 4}, TokenCounts{0, 0, 0, 9}};
    return state;
}

QByteArray withState(const QByteArray &stateJson)
{
    return "{\"/h/a.jsonl\":" + stateJson + "}";
}

QByteArray minimalState(const QByteArray &summaryExtra = {}, const QByteArray &stateExtra = {})
{
    return "{\"size\":1,\"mtime\":2.5,\"offset\":0,\"buckets\":{},\"recentIds\":[]" + stateExtra
        + ",\"summary\":{\"sessionId\":\"\",\"agent\":\"codex\",\"input\":0,\"output\":0,\"cacheRead\":0,"
          "\"cacheWrite\":0,\"cost\":0,\"linesAdded\":0,\"linesRemoved\":0,\"todos\":[],\"isSubagent\":false,"
          "\"path\":\"/h/a.jsonl\""
        + summaryExtra + "}}";
}

} // namespace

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
        QCOMPARE(IndexCache::encodeMember(path, state), IndexCache::encodeMember(path, claudeEntry(path)));

        QFile file(cache.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("\"startedAt\":10,"));
        QVERIFY(!text.contains("customTitle"));
        QVERIFY(!text.contains("null"));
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
        cache.markChanged("/b");
        table.erase("/a");
        QVERIFY(cache.save(table));
        const auto loaded = cache.load();
        QCOMPARE(loaded->size(), size_t(1));
        QCOMPARE(loaded->at("/b").offset, 4242);
    }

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
        QTest::newRow("unknown agent") << withState(minimalState().replace("\"codex\"", "\"Codex\"")) << false;
        QTest::newRow("bad bucket") << withState(minimalState().replace("\"buckets\":{}", "\"buckets\":{\"k\":{}}"))
                                    << false;
        QTest::newRow("bad todo") << withState(minimalState().replace("\"todos\":[]", "\"todos\":[{\"content\":\"a\"}]"))
                                  << false;
        QTest::newRow("bad window") << withState(minimalState({}, ",\"limits\":{\"observedAt\":1,\"primary\":{}}"))
                                    << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("truncated") << withState(minimalState()).chopped(3) << false;
    }

    void strictReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(IndexCache::decode(json).has_value(), decodes);
    }

    void missingFileLoadsNothing()
    {
        TestEnvironment env;
        QVERIFY(!IndexCache(env.dataHome() + "/nowhere").load());
    }
};

QTEST_GUILESS_MAIN(TestIndexCache)
#include "tst_indexcache.moc"
