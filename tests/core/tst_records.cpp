/*
 * Pins the JSON form, the text values and the identity rules of the record types. Sample records
 * are encoded and compared with literal bytes, or sent through checkRoundTrip, which encodes,
 * decodes and encodes again. Tests for bad input start from a valid encoding and change one key
 * through withoutKey or withValue, so a refusal can be traced to that change. The agent and status
 * tests fix the raw strings that the encoded records contain.
 */
#include "core/activityitem.h"
#include "core/agentkind.h"
#include "core/agentroutes.h"
#include "core/agentsession.h"
#include "core/devserver.h"
#include "core/json.h"
#include "core/permissionrequest.h"
#include "core/ratelimits.h"
#include "core/sessionstatus.h"
#include "core/todoitem.h"
#include "core/usagebucket.h"

#include <QtTest>

namespace {

// Text that does not parse gives an empty object here, not an error.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// QJsonObject keeps its keys sorted, so the result has another key order than encodeJson writes.
// It suits decoding tests, not byte comparisons.
QByteArray withoutKey(const QByteArray &json, const QString &key)
{
    QJsonObject o = objectOf(json);
    o.remove(key);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Replaces the value if the key exists and adds the key if it does not; bucketIgnoresUnknownKeys
// relies on the second case.
QByteArray withValue(const QByteArray &json, const QString &key, const QJsonValue &value)
{
    QJsonObject o = objectOf(json);
    o.insert(key, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Encoding, decoding and encoding again must give the same value and the same bytes.
template<class T>
void checkRoundTrip(const T &value)
{
    // A failed QVERIFY or QCOMPARE returns from this helper alone. The failure is recorded, but
    // the calling test goes on to its next record.
    const QByteArray bytes = encodeJson(value);
    QVERIFY(!bytes.isNull());
    const std::optional<T> back = decodeJson<T>(bytes);
    // Must come before the dereference below, since decoding may give no value.
    QVERIFY(back);
    QVERIFY(*back == value);
    QCOMPARE(encodeJson(*back), bytes);
}

// Filled by position, with cache read (90000) before cache write (512). bucketForm spells out
// these values as literal bytes, so the two must change together.
UsageBucket sampleBucket()
{
    return UsageBucket{Date::fromUnix(1735689600), AgentKind::codex, QStringLiteral("gpt-5"),
                       QStringLiteral("web"), QStringLiteral("s-1"), 1200, 340, 90000, 512, 0.0421};
}

// The text fields hold quotes, a slash and a line break to exercise escaping. The four token
// counts all differ, so swapped fields would show up.
AgentSession sampleSession()
{
    AgentSession s;
    s.id = QStringLiteral("abc");
    s.agent = AgentKind::codex;
    s.title = QStringLiteral("Fix the \"build\"/tests");
    s.cwd = QStringLiteral("/home/u/web");
    s.branch = QStringLiteral("main");
    s.status = SessionStatus::needsYou;
    s.lastPrompt = QStringLiteral("go\non");
    // Fractions such as .5 and .125 are exact in binary, so the times survive the trip unchanged.
    s.startedAt = Date::fromReference(757382400.5);
    s.updatedAt = Date::fromReference(757386000.125);
    s.input = 10;
    s.output = 20;
    s.cacheRead = 30;
    s.cacheWrite = 40;
    s.cost = 0.1;
    s.linesAdded = 5;
    s.linesRemoved = 2;
    s.todos = {{QStringLiteral("a"), QStringLiteral("pending")}, {QStringLiteral("b"), QStringLiteral("completed")}};
    s.pid = 4211;
    s.isLive = true;
    return s;
}

} // namespace

class RecordsTest : public QObject
{
    Q_OBJECT
private slots:
    void agentTable()
    {
        const QList<AgentKind> &all = Agents::allCases();
        // Adding an agent means changing this count and the joined string below, and also the last
        // case if it goes at the end.
        QCOMPARE(all.size(), 26);
        QCOMPARE(all.first(), AgentKind::claude);
        QCOMPARE(all.last(), AgentKind::roo);
        QStringList raws;
        for (int i = 0; i < all.size(); ++i) {
            const AgentKind kind = all.at(i);
            // The list must follow the enum's own order without gaps, so that a kind's number is
            // also its index.
            QCOMPARE(int(kind), i);
            // Raw values must be unique for this to hold: if two agents shared one, the lookup
            // could return just one of them.
            QCOMPARE(Agents::fromRawValue(Agents::rawValue(kind)), std::optional<AgentKind>(kind));
            // Just Claude and Codex have transcripts; any other kind returning true fails here.
            QCOMPARE(Agents::hasTranscripts(kind), kind == AgentKind::claude || kind == AgentKind::codex);
            QVERIFY(!Agents::name(kind).isEmpty());
            QVERIFY(!Agents::symbol(kind).isEmpty());
            QVERIFY(!Agents::processNames(kind).isEmpty());
            raws.append(Agents::rawValue(kind));
        }
        // These strings appear in encoded records, so changing one would stop existing JSON from
        // decoding.
        QCOMPARE(raws.join(u' '),
                 QStringLiteral("claude codex cursor gemini opencode aider goose copilot amp kiro cline droid qwen kimi "
                                "grok crush devin kilo pi qoder codebuddy mistral zcode hermes antigravity roo"));
        QCOMPARE(Agents::name(AgentKind::droid), QStringLiteral("Factory Droid"));
        QCOMPARE(Agents::symbol(AgentKind::gemini), QStringLiteral("sparkle"));
        QCOMPARE(Agents::symbol(AgentKind::claude), QStringLiteral("asterisk"));
    }

    void agentColors()
    {
        // Colours are packed as red, green, blue with nothing in the top byte, so an added alpha
        // value would break the comparison.
        QCOMPARE(Agents::color(AgentKind::kimi), 0x111111u);
        QCOMPARE(Agents::color(AgentKind::claude), 0xE8784Au); // 232, 120, 74
        QCOMPARE(Agents::color(AgentKind::roo), 0xDC2626u);
    }

    void processNames_data()
    {
        QTest::addColumn<AgentKind>("kind");
        QTest::addColumn<QStringList>("names");
        // The list comparison includes order: kilocode has to come before kilo.
        QTest::newRow("kilo") << AgentKind::kilo << QStringList{"kilocode", "kilo"};
        // The process name can differ entirely from the raw value, so one cannot be derived from
        // the other.
        QTest::newRow("mistral") << AgentKind::mistral << QStringList{"vibe"};
        QTest::newRow("gemini") << AgentKind::gemini << QStringList{"gemini"};
        QTest::newRow("cursor") << AgentKind::cursor << QStringList{"cursor-agent"};
        QTest::newRow("kiro") << AgentKind::kiro << QStringList{"kiro-cli", "kiro"};
        QTest::newRow("qoder") << AgentKind::qoder << QStringList{"qodercli", "qoder"};
    }
    void processNames()
    {
        QFETCH(AgentKind, kind);
        QFETCH(QStringList, names);
        QCOMPARE(Agents::processNames(kind), names);
    }

    void agentFromRawValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << QStringLiteral("claude") << true;
        QTest::newRow("last case") << QStringLiteral("roo") << true;
        QTest::newRow("capitalised") << QStringLiteral("Claude") << false;
        QTest::newRow("leading space") << QStringLiteral(" claude") << false;
        // A process name is no raw value: cursor-agent is what the process is called, while the
        // raw value is cursor.
        QTest::newRow("process name") << QStringLiteral("cursor-agent") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void agentFromRawValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(bool(Agents::fromRawValue(text)), matches);
        // Decoding from JSON must accept exactly the same strings as the direct lookup, so an
        // unknown agent fails and does not fall back to a default.
        QCOMPARE(bool(decodeJson<AgentKind>(encodeJson(text))), matches);
    }

    void sessionStatusRawValues()
    {
        QStringList raws;
        for (SessionStatus status : SessionStatuses::allCases()) {
            raws.append(SessionStatuses::rawValue(status));
            QCOMPARE(SessionStatuses::fromRawValue(raws.last()), std::optional<SessionStatus>(status));
        }
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(raws, (QStringList{"working", "needsYou", "idle", "done"}));
        // Matching is case-sensitive; a lower-case y is enough to be refused.
        QVERIFY(!SessionStatuses::fromRawValue(u"needsyou"));
    }

    void project_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("project");
        // An empty folder gives the placeholder Unknown, not an empty name.
        QTest::newRow("empty") << QString() << QStringLiteral("Unknown");
        QTest::newRow("folder") << QStringLiteral("/home/u/web") << QStringLiteral("web");
        // A trailing slash is ignored, so the last real component is used. For paths made of
        // slashes alone nothing would be left, and the result is / instead.
        QTest::newRow("trailing slash") << QStringLiteral("/home/u/web/") << QStringLiteral("web");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("relative") << QStringLiteral("web") << QStringLiteral("web");
        QTest::newRow("double slash") << QStringLiteral("//") << QStringLiteral("/");
    }
    void project()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, project);
        AgentSession s;
        s.cwd = cwd;
        QCOMPARE(s.project(), project);
    }

    void identities()
    {
        const TodoItem pending{QStringLiteral("write tests"), QStringLiteral("pending")};
        const TodoItem completed{QStringLiteral("write tests"), QStringLiteral("completed")};
        // The id does not depend on the status, so an item keeps its identity when it is
        // completed, while equality does see the change.
        QCOMPARE(pending.id(), completed.id());
        QVERIFY(!(pending == completed));

        DevServer a{4211, 3000, QStringLiteral("node"), QStringLiteral("Next.js"), QStringLiteral("/w"),
                    QStringLiteral("5m")};
        DevServer b = a;
        b.uptime = QStringLiteral("6m");
        // The id joins pid and port. Uptime is left out because it changes while the server stays
        // the same.
        QCOMPARE(a.id(), QStringLiteral("4211-3000"));
        QCOMPARE(a.id(), b.id());
        QVERIFY(!(a == b));

        // Default construction alone gives each item its own fresh id, so two otherwise equal
        // items can be told apart.
        const ActivityItem first, second;
        QVERIFY(!first.id.isNull());
        QVERIFY(first.id != second.id);
    }

    void todoRequiresBothKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("both") << QByteArray("{\"content\":\"a\",\"status\":\"pending\"}") << true;
        QTest::newRow("no status") << QByteArray("{\"content\":\"a\"}") << false;
        QTest::newRow("no content") << QByteArray("{\"status\":\"pending\"}") << false;
        // A value of the wrong type is refused just like a missing key; the number 1 is not turned
        // into text.
        QTest::newRow("status not a string") << QByteArray("{\"content\":\"a\",\"status\":1}") << false;
    }
    void todoRequiresBothKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(bool(decodeJson<TodoItem>(json)), decodes);
        // Inside a list, one bad element fails the list.
        QCOMPARE(bool(decodeJson<QList<TodoItem>>("[{\"content\":\"x\",\"status\":\"done\"}," + json + "]")),
                 decodes);
    }

    void bucketForm()
    {
        const QByteArray bytes = encodeJson(sampleBucket());
        // The hour is written as seconds since 2001: 1735689600 - 978307200 = 757382400. The key
        // order is part of the expected bytes.
        QCOMPARE(bytes, QByteArray("{\"hour\":757382400,\"agent\":\"codex\",\"model\":\"gpt-5\",\"project\":\"web\","
                                   "\"sessionId\":\"s-1\",\"input\":1200,\"output\":340,\"cacheRead\":90000,"
                                   "\"cacheWrite\":512,\"cost\":0.0421}"));
        const auto back = decodeJson<UsageBucket>(bytes);
        QVERIFY(back);
        QCOMPARE(back->hour.unix(), 1735689600.0);
    }

    void bucketRejects_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray good = encodeJson(sampleBucket());
        // Makes one row for each key of the bucket, so none of them may become optional or take a
        // default unnoticed. A new required field needs its key added here.
        for (const char *key : {"hour", "agent", "model", "project", "sessionId", "input", "output", "cacheRead",
                                "cacheWrite", "cost"})
            QTest::addRow("without %s", key) << withoutKey(good, QLatin1String(key));
        QTest::newRow("fractional input") << withValue(good, QStringLiteral("input"), 12.5);
        QTest::newRow("input as string") << withValue(good, QStringLiteral("input"), QStringLiteral("12"));
        // Raw values are matched by case, so Codex is unknown although codex is valid.
        QTest::newRow("unknown agent") << withValue(good, QStringLiteral("agent"), QStringLiteral("Codex"));
        // A default QJsonValue is null, so the key is present without a usable value. That must
        // fail the same way as leaving the key out.
        QTest::newRow("null cost") << withValue(good, QStringLiteral("cost"), QJsonValue());
    }
    void bucketRejects()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!decodeJson<UsageBucket>(json));
    }

    void bucketIgnoresUnknownKeys()
    {
        // An unknown key must not stop decoding, so data with additional fields can still be read.
        const QByteArray json = withValue(encodeJson(sampleBucket()), QStringLiteral("extra"), 1);
        QCOMPARE(decodeJson<UsageBucket>(json), std::optional<UsageBucket>(sampleBucket()));
    }

    void rateWindowForm()
    {
        const RateWindow window{42.5, 300, std::nullopt};
        const QByteArray bytes = encodeJson(window);
        // A window without a reset time leaves the key out instead of writing null.
        QCOMPARE(bytes, QByteArray("{\"usedPercent\":42.5,\"windowMinutes\":300}"));
        QCOMPARE(decodeJson<RateWindow>(bytes), std::optional<RateWindow>(window));
        // On reading, an explicit null means the same as a missing key.
        QCOMPARE(decodeJson<RateWindow>("{\"usedPercent\":42.5,\"windowMinutes\":300,\"resetsAt\":null}"),
                 std::optional<RateWindow>(window));
        // A percentage above 100 is kept as it is, not clamped.
        const RateWindow over{130, 10080, Date::fromReference(757400000)};
        QCOMPARE(encodeJson(over), QByteArray("{\"usedPercent\":130,\"windowMinutes\":10080,\"resetsAt\":757400000}"));
        QVERIFY(!decodeJson<RateWindow>("{\"usedPercent\":1}"));
        // Optional means absent or null, not anything at all: a value of the wrong type fails the
        // record instead of being read as no reset time.
        QVERIFY(!decodeJson<RateWindow>("{\"usedPercent\":1,\"windowMinutes\":300,\"resetsAt\":\"soon\"}"));
    }

    void rateLimitsForm()
    {
        const RateLimits none{std::nullopt, std::nullopt, Date::fromReference(1000)};
        // Both windows are optional and vanish when empty, but the observation time is always
        // written and is required on reading, as the third check shows.
        QCOMPARE(encodeJson(none), QByteArray("{\"observedAt\":1000}"));
        QCOMPARE(decodeJson<RateLimits>("{\"observedAt\":1000,\"primary\":null}"), std::optional<RateLimits>(none));
        QVERIFY(!decodeJson<RateLimits>("{\"primary\":{\"usedPercent\":1,\"windowMinutes\":5}}"));
        // The secondary window may be missing, but one that is present and incomplete fails the
        // whole record.
        QVERIFY(!decodeJson<RateLimits>("{\"observedAt\":1000,\"secondary\":{\"usedPercent\":1}}"));
    }

    void recordsRoundTrip()
    {
        checkRoundTrip(sampleBucket());
        // Two equal buckets stay two elements; the list does not merge duplicates.
        checkRoundTrip(QList<UsageBucket>{sampleBucket(), sampleBucket()});
        checkRoundTrip(RateLimits{RateWindow{12.25, 300, Date::fromReference(757382400.75)},
                                  RateWindow{99, 10080, std::nullopt}, Date::fromReference(757382399.5)});
        checkRoundTrip(sampleSession());
        // Just the id is set, so this covers the default state of the other fields, where
        // sampleSession covers filled ones.
        AgentSession bare;
        bare.id = QStringLiteral("claude-77");
        checkRoundTrip(bare);
        // The random id does no harm, as the record is compared with its own decoded copy. The
        // middle dot takes non-ASCII text through the trip.
        checkRoundTrip(ActivityItem{QUuid::createUuid(), Date::fromReference(5), AgentKind::roo,
                                    QStringLiteral("Allowed · web"), QStringLiteral("$ rm -rf /tmp/x"),
                                    QStringLiteral("$0.42"), ActivityItem::Tone::warn});
        checkRoundTrip(DevServer{4211, 3000, QStringLiteral("node"), QStringLiteral("Vite"), QStringLiteral("/w"),
                                 QStringLiteral("1h")});
        // Takes a list of nested records through the same trip, so RouteItem has to encode, decode
        // and compare as well.
        checkRoundTrip(AgentRoutes{AgentKind::codex, 3,
                                   {RouteItem{QStringLiteral("Config"), QStringLiteral("gearshape"),
                                              QStringLiteral("/home/u/.codex/config.toml")}}});
    }

    void permissionRequestRoundTrip()
    {
        // No equality on purpose: compare field by field.
        PermissionRequest r;
        r.sessionId = QStringLiteral("s");
        r.cwd = QStringLiteral("/w");
        r.toolName = QStringLiteral("Bash");
        r.summary = QStringLiteral("$ ls");
        r.receivedAt = Date::fromReference(12.5);
        const QByteArray bytes = encodeJson(r);
        const auto back = decodeJson<PermissionRequest>(bytes);
        QVERIFY(back);
        // The id is not set above; it comes from construction, and decoding must restore it and
        // not make a new one.
        QCOMPARE(back->id, r.id);
        QCOMPARE(back->summary, r.summary);
        QCOMPARE(back->receivedAt, r.receivedAt);
        // Comparing the bytes also covers the encoded fields that are not compared by name, such
        // as the folder and the tool name.
        QCOMPARE(encodeJson(*back), bytes);
    }

    void sessionRejectsBadPid()
    {
        const QByteArray good = encodeJson(sampleSession());
        // Shows that the unchanged text decodes, so the refusals below come from the altered key
        // alone.
        QVERIFY(decodeJson<AgentSession>(good));
        // 4294967296 is 2^32, which would become 0 if cut to 32 bits. It has to be refused, not
        // wrapped into a different pid.
        QVERIFY(!decodeJson<AgentSession>(withValue(good, QStringLiteral("pid"), 4294967296.0)));
        QVERIFY(!decodeJson<AgentSession>(withValue(good, QStringLiteral("status"), QStringLiteral("Working"))));
    }

    void nonFiniteFieldsFailEncoding()
    {
        UsageBucket bucket = sampleBucket();
        bucket.cost = qQNaN();
        // The first bucket is fine, yet one NaN cost in the second fails the whole list, so no
        // partial document comes out.
        QVERIFY(encodeJson(QList<UsageBucket>{sampleBucket(), bucket}).isNull());
        QVERIFY(encodeJson(RateWindow{qInf(), 5, std::nullopt}).isNull());
        // The NaN is hidden inside a Date here, which is written as a number and so falls under
        // the same rule.
        QVERIFY(encodeJson(RateLimits{std::nullopt, std::nullopt, Date::fromReference(qQNaN())}).isNull());
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
