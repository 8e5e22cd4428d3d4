/*
 * Runs an AppStore on the files and clock of a StoreFixture and checks what it loads, announces,
 * clamps and saves, and how it turns agent transcripts into sessions. Files that the store should
 * load are written before it is made, because loading happens in its constructor. Saves run in the
 * background, so a test calls flushSaves() before it reads a file back. Index refreshes finish
 * later too and report through a callback that sets a flag, on which QTRY_VERIFY waits while
 * events run. Moving the fixture's offset lets sessions age without real waiting.
 */
#include "support/storefixture.h"

#include "core/filesummary.h"

#include <QSignalSpy>

#include <limits>

#include <unistd.h>

namespace {

// Builds one user line of a Claude transcript. The text goes into the JSON as it is, so the caller
// escapes it: the C++ literal "login\\nbug" puts \n into the JSON, which decodes to a line break
// while the transcript entry stays on one line.
QByteArray claudeUser(const QString &session, const QString &cwd, Date at, const QString &text)
{
    // The arg() overload with several strings replaces the markers in one pass, so a %1 inside the
    // text is not filled in again.
    return QString(R"({"type":"user","sessionId":"%1","cwd":"%2","timestamp":"%3","message":{"role":"user","content":"%4"}})")
        .arg(session, cwd, StoreFixture::iso(at), text)
        .toUtf8();
}

// Builds an assistant line with a fixed usage of 1000 input and 200 output tokens; the totals and
// CSV checks below count on these numbers. The message id is made from the timestamp.
QByteArray claudeReply(const QString &session, Date at, const QString &text)
{
    return QString(R"({"type":"assistant","sessionId":"%1","timestamp":"%2","message":{"id":"m-%3","model":"claude-sonnet-4-5",)"
                   R"("usage":{"input_tokens":1000,"output_tokens":200},"content":[{"type":"text","text":"%4"}]}})")
        .arg(session, StoreFixture::iso(at), QString::number(at.unix()), text)
        .toUtf8();
}

// The payload is inserted without quotes, so it must be a complete JSON value such as an object;
// type is quoted here and must be plain text.
QByteArray codexLine(const QString &type, Date at, const QString &payload)
{
    return QString(R"({"timestamp":"%1","type":"%2","payload":%3})").arg(StoreFixture::iso(at), type, payload).toUtf8();
}

// A number setting by its key in settings.json.
double AppSettings::*numberField(const QString &key)
{
    // Pointers to members let a data row name a field by its key. hookPort is absent because it is
    // an integer, not a double; setNumber() and number() treat it apart.
    static const QHash<QString, double AppSettings::*> fields = {
        {"monthlyBudget", &AppSettings::monthlyBudget},
        {"monthlyTokenTarget", &AppSettings::monthlyTokenTarget},
        {"monthlySessionTarget", &AppSettings::monthlySessionTarget},
        {"claudeFiveHourTokenLimit", &AppSettings::claudeFiveHourTokenLimit},
        {"claudeWeeklyTokenLimit", &AppSettings::claudeWeeklyTokenLimit},
        {"limitWarningPercent", &AppSettings::limitWarningPercent},
        {"activeWindowMinutes", &AppSettings::activeWindowMinutes},
    };
    // An unknown key gives a null member pointer, which must not be dereferenced, so a key used in
    // a data row has to be in this table or be hookPort.
    return fields.value(key);
}

void setNumber(AppSettings &settings, const QString &key, double value)
{
    // Converting infinity, NaN or a double too large for qint64 is undefined in C++, so the port
    // rows use finite values such as -5 and 70000.
    if (key == "hookPort")
        settings.hookPort = qint64(value);
    else
        settings.*numberField(key) = value;
}

// The port is widened to double so that one "expected" column serves it and the double fields
// alike.
double number(const AppSettings &settings, const QString &key)
{
    return key == "hookPort" ? double(settings.hookPort) : settings.*numberField(key);
}

// Flattens sessions to strings such as "Add tests=idle", so that one comparison checks order,
// titles and statuses, and a failure prints them readably.
QStringList titles(const QList<AgentSession> &sessions)
{
    QStringList result;
    for (const AgentSession &s : sessions)
        result.append(s.title + "=" + SessionStatuses::rawValue(s.status));
    return result;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no fields, so nothing is carried from one test to the next
// through it.
class AppStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void missingFilesGiveDefaults()
    {
        StoreFixture f;
        AppStore store(f.environment());
        // The size is checked first because at() with an index past the end asserts; a failing
        // QCOMPARE leaves the test before that can happen.
        QCOMPARE(store.actions().size(), 2);
        QCOMPARE(store.actions().at(0).name, QString("Start dev server"));
        QCOMPARE(store.actions().at(0).command, QString("pnpm dev"));
        QCOMPARE(store.actions().at(1).name, QString("Run tests"));
        QCOMPARE(store.actions().at(1).command, QString("pnpm test"));
        QVERIFY(store.actions().at(0).directory.isEmpty());
        // The default actions get ids of their own, so code that looks an action up by id can tell
        // them apart.
        QVERIFY(store.actions().at(0).id != store.actions().at(1).id);
        QVERIFY(store.workspaces().isEmpty());
        QVERIFY(store.widgets().isEmpty());
        QCOMPARE(store.settings(), AppSettings());
        // A new store counts as indexing although no refresh was asked for yet, so an empty
        // session list can be told from one that has not been read.
        QVERIFY(store.indexing());
        // Nothing is written until a field changes.
        QVERIFY(!QFile::exists(Storage::filePath("actions.json")));
    }

    void emptyActionListStaysEmpty()
    {
        StoreFixture f;
        // An empty array is a saved list, not a missing file: the two default actions must not
        // come back for a user who removed them.
        QVERIFY(Storage::writeBytes("[]", "actions.json"));
        AppStore store(f.environment());
        QVERIFY(store.actions().isEmpty());
    }

    // actions.json is written off the GUI thread: quick changes end in the
    // newest list on disk, and a store that goes writes what it still holds.
    void actionsAreSavedInTheBackground()
    {
        StoreFixture f;
        const auto onDisk = [] { return Storage::load<QList<SavedAction>>("actions.json"); };
        {
            // The inner scope ends the store's life at a known point, with one change that has not
            // been flushed.
            AppStore store(f.environment());
            QSignalSpy changed(&store, &AppStore::actionsChanged);
            for (int i = 0; i < 50; ++i) {
                store.updateActions([i](QList<SavedAction> &actions) {
                    SavedAction action;
                    action.name = QString("Step %1").arg(i);
                    action.command = "make";
                    actions.append(action);
                });
            }
            QCOMPARE(changed.size(), 50); // announced at once, not when written
            // The two default actions plus the 50 appended ones.
            QCOMPARE(store.actions().size(), 52);
            store.flushSaves();
            QCOMPARE(onDisk(), store.actions());

            // No flushSaves() follows on purpose: the destructor has to write this change.
            store.updateActions([](QList<SavedAction> &actions) { actions.removeFirst(); });
        }
        const auto kept = onDisk();
        QVERIFY(kept);
        // 52 actions less the removed first one. The loop counts from 0 to 49, so the newest name
        // is "Step 49"; an older list written last would fail here.
        QCOMPARE(kept->size(), 51);
        QCOMPARE(kept->last().name, QString("Step 49"));
    }

    // A failed write shows as the file's save problem; the next write that
    // works clears it, and the list in memory is never lost.
    void failedActionsSaveIsReported()
    {
        StoreFixture f;
        AppStore store(f.environment());
        QSignalSpy problems(&store, &AppStore::saveProblemsChanged);
        // A folder where the file belongs: it cannot be replaced.
        QVERIFY(QDir().mkpath(Storage::filePath("actions.json")));
        store.updateActions([](QList<SavedAction> &actions) { actions.removeFirst(); });
        // The write fails on another thread, so the problem arrives as a signal a little later;
        // wait() runs the event loop until then, for at most 60 seconds.
        QVERIFY(problems.wait(60000));
        QVERIFY(!store.saveProblem(AppStore::SavedFile::actions).isEmpty());
        QVERIFY(store.saveProblem(AppStore::SavedFile::actions).startsWith("Could not save: "));
        // Problems are kept per file: trouble with the actions must not show up under the
        // settings.
        QVERIFY(store.saveProblem(AppStore::SavedFile::settings).isEmpty());
        // One of the two defaults is left, so the removal held in memory although it did not reach
        // the disk.
        QCOMPARE(store.actions().size(), 1);

        // Clears the path, so that the next write can put a file there.
        QVERIFY(QDir(Storage::filePath("actions.json")).removeRecursively());
        // The count is taken before the change, so the later comparison proves a new signal and
        // not the one from the failure.
        const int before = int(problems.size());
        store.updateActions([](QList<SavedAction> &actions) { actions.removeFirst(); });
        QVERIFY(problems.wait(60000));
        QVERIFY(store.saveProblem(AppStore::SavedFile::actions).isEmpty());
        QVERIFY(problems.size() > before);
        // Both defaults have been removed by now. A missing or undecodable file would load as no
        // value, which does not equal an empty list, so this also proves that the file was
        // written.
        QCOMPARE(Storage::load<QList<SavedAction>>("actions.json"), QList<SavedAction>());
    }

    // A settings file that lacks a key does not decode: every default applies and
    // the user's file is kept aside instead of being lost.
    void undecodableSettingsAreSetAside()
    {
        StoreFixture f;
        // Both values are usable by themselves, yet the other keys are missing. The whole file is
        // refused rather than mixed with defaults, so the 999 is dropped too.
        const QByteArray bytes = R"({"monthlyBudget":999,"hookPort":50000})";
        QVERIFY(Storage::writeBytes(bytes, "settings.json"));
        AppStore store(f.environment());
        QCOMPARE(store.settings(), AppSettings());
        // The name carries a varying part after "bad-", so the file is found by pattern; exactly
        // one copy is expected.
        const QStringList aside = QDir(Storage::dir()).entryList({"settings.json.bad-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(Storage::dir() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Byte for byte what the user had, not a file written again from decoded values.
        QCOMPARE(kept.readAll(), bytes);
    }

    void announcementsAndSaves()
    {
        StoreFixture f;
        AppStore store(f.environment());
        QSignalSpy settingsSpy(&store, &AppStore::settingsChanged);
        QSignalSpy widgetsSpy(&store, &AppStore::widgetsChanged);
        QSignalSpy searchSpy(&store, &AppStore::searchChanged);
        QSignalSpy callbackSpy(&store, &AppStore::onExpandNotchChanged);

        // An equal value: written, not announced.
        store.setSettings(store.settings());
        QCOMPARE(settingsSpy.size(), 0);
        // The save is still in the background here; without the flush the file might not exist
        // yet.
        store.flushSaves();
        QVERIFY(QFile::exists(Storage::filePath("settings.json")));

        AppSettings changed = store.settings();
        changed.monthlyBudget = 50;
        store.setSettings(changed);
        QCOMPARE(settingsSpy.size(), 1);
        store.flushSaves();
        // If loading failed, value_or() would give the default budget of 200, so the comparison
        // with 50 fails in that case as well.
        QCOMPARE(Storage::load<AppSettings>("settings.json").value_or(AppSettings()).monthlyBudget, 50.0);

        // An in-place change is announced even when it changes nothing.
        store.updateWidgets([](QList<WidgetSpec> &widgets) { widgets.removeIf([](const WidgetSpec &) { return true; }); });
        QCOMPARE(widgetsSpy.size(), 1);
        store.flushSaves();
        // The exact bytes are compared: an empty list is stored as an empty array, not as a
        // missing file or null.
        QCOMPARE(Storage::readBytes("widgets.json"), std::optional<QByteArray>("[]"));

        store.setSearch("");
        // The search text starts empty, so setting it to empty changes nothing and stays silent.
        QCOMPARE(searchSpy.size(), 0);
        store.setSearch("web");
        QCOMPARE(searchSpy.size(), 1);

        store.setOnExpandNotch({});
        store.setOnExpandNotch({});
        // Callbacks are announced without a comparison: setting an empty one twice gives two
        // signals.
        QCOMPARE(callbackSpy.size(), 2);
    }

    // Assigned numbers end up as loading leaves them; a non-finite one keeps
    // the old value, so settings.json is still written afterwards.
    void assignedSettingsAreClamped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("assigned");
        QTest::addColumn<double>("expected");
        // Infinity is refused, not clamped: the budget falls back to the 200 it had before, while
        // the finite 1e300 goes to the upper bound of 1e15. The store is new in each row, so "the
        // old value" is the default: 200 for the budget, 0 for the five-hour limit and 30 for the
        // active window.
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("budget inf") << "monthlyBudget" << inf << 200.0;
        QTest::newRow("budget -inf") << "monthlyBudget" << -inf << 200.0;
        QTest::newRow("budget nan") << "monthlyBudget" << nan << 200.0;
        QTest::newRow("budget -5") << "monthlyBudget" << -5.0 << 0.0;
        QTest::newRow("budget 1e300") << "monthlyBudget" << 1e300 << 1e15;
        QTest::newRow("budget in range") << "monthlyBudget" << 12.5 << 12.5;
        QTest::newRow("token target 1e300") << "monthlyTokenTarget" << 1e300 << 1e15;
        QTest::newRow("session target -5") << "monthlySessionTarget" << -5.0 << 0.0;
        QTest::newRow("five-hour limit inf") << "claudeFiveHourTokenLimit" << inf << 0.0;
        QTest::newRow("weekly limit 1e300") << "claudeWeeklyTokenLimit" << 1e300 << 1e15;
        QTest::newRow("warning percent 1e300") << "limitWarningPercent" << 1e300 << 100.0;
        QTest::newRow("warning percent -5") << "limitWarningPercent" << -5.0 << 0.0;
        QTest::newRow("active window 1e300") << "activeWindowMinutes" << 1e300 << 525600.0;
        QTest::newRow("active window nan") << "activeWindowMinutes" << nan << 30.0;
        // Ports end up between 1 and 65535; zero is below the range, so -5 becomes 1.
        QTest::newRow("port -5") << "hookPort" << -5.0 << 1.0;
        QTest::newRow("port 70000") << "hookPort" << 70000.0 << 65535.0;
    }
    void assignedSettingsAreClamped()
    {
        QFETCH(QString, key);
        QFETCH(double, assigned);
        QFETCH(double, expected);
        StoreFixture f;
        AppStore store(f.environment());

        AppSettings settings = store.settings();
        // The bad number goes into a copy first, so this half tests assignment of whole settings;
        // the call to updateSettings() below tests the change in place.
        setNumber(settings, key, assigned);
        store.setSettings(settings);
        QCOMPARE(number(store.settings(), key), expected);
        store.flushSaves();
        // The file must equal what is in memory, so clamping has to come before saving. JSON has
        // no form for infinity or NaN, and a file holding one could not load back equal.
        QCOMPARE(Storage::load<AppSettings>("settings.json"), std::optional<AppSettings>(store.settings()));

        // The old value is now the result of the first half, so a refused number still gives the
        // same expected value.
        store.updateSettings([&](AppSettings &s) { setNumber(s, key, assigned); });
        QCOMPARE(number(store.settings(), key), expected);

        // An unrelated change afterwards must reach the disk too, which shows that the earlier
        // number did not block later saves.
        store.updateSettings([](AppSettings &s) { s.userName = "Ada"; });
        store.flushSaves();
        QCOMPARE(Storage::load<AppSettings>("settings.json"), std::optional<AppSettings>(store.settings()));
        QCOMPARE(store.settings().userName, QString("Ada"));
    }

    // Views take their time, zone and home from the store.
    void clockZoneAndHomeComeFromTheEnvironment()
    {
        StoreFixture f;
        AppStoreEnvironment environment = f.environment();
        environment.zone = QTimeZone("Asia/Kolkata");
        environment.home = f.env.home();
        AppStore store(environment);
        // The clock moves after the store was made, so a store that had kept the time of its
        // construction would fail here.
        f.offset = 3600;
        QCOMPARE(store.now(), f.base.addSeconds(3600));
        QCOMPARE(store.zone(), QTimeZone("Asia/Kolkata"));
        QCOMPARE(store.home(), f.env.home());
    }

    void sessionsFromAFixtureHome()
    {
        StoreFixture f;
        // The times below are measured back from this one moment, which makes the ages, and so the
        // statuses, exact.
        const Date t = f.now();
        const QString claudeFile = ".claude/projects/-src-web/c1.jsonl";
        // Three ages and states: c1 was asked 30 seconds ago and has no answer, so it is working;
        // x1 has a completed task, so it is idle; c2 is two hours old, beyond the 30-minute
        // window, so it is done.
        f.appendLine(claudeFile, claudeUser("c1", "/src/web", t.addSeconds(-30), "Fix the login\\nbug"));
        f.appendLine(".claude/projects/-src-old/c2.jsonl",
                     claudeUser("c2", "/src/old", t.addSeconds(-7200), "Old work"));
        const QString codexFile = f.codexDayFolder() + "/rollout-x1.jsonl";
        // The Codex session is spread over several lines: the first gives id and folder, the next
        // the title, and the last ends the turn.
        f.appendLine(codexFile, codexLine("session_meta", t.addSeconds(-600), R"({"id":"x1","cwd":"/src/api"})"));
        f.appendLine(codexFile, codexLine("event_msg", t.addSeconds(-590), R"({"type":"user_message","message":"Add tests"})"));
        f.appendLine(codexFile,
                     codexLine("event_msg", t.addSeconds(-500), R"({"type":"task_complete","last_agent_message":"Done."})"));
        // The test's own pid is used because it surely belongs to a running process while the
        // store scans.
        f.env.writeHomeFile(".claude/sessions/live.json",
                            QString(R"({"pid":%1,"sessionId":"c2","name":"Live one","status":"busy"})")
                                .arg(::getpid())
                                .toUtf8());
        // Cut-off JSON beside the good file: it must be passed over without hiding live.json.
        f.env.writeHomeFile(".claude/sessions/garbage.json", "{\"pid\": \"no\"");

        AppStore store(f.environment());
        QSignalSpy versionSpy(&store, &AppStore::transcriptVersionChanged);
        bool refreshed = false;
        store.refreshIndex(true, [&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QVERIFY(!store.indexing());
        QCOMPARE(store.transcriptVersion(), 1);
        QCOMPARE(store.lastIndexed(), std::optional<Date>(t));
        // The newest activity comes first, and the line break in the first prompt has become a
        // space in the title.
        QCOMPARE(titles(store.sessions()), QStringList({"Fix the login bug=working", "Add tests=idle", "Old work=done"}));
        // The first rebuild only records statuses.
        QVERIFY(store.activity().isEmpty());
        QVERIFY(f.notices.isEmpty());

        // The live-session file arrives with the process scan.
        QSignalSpy sessionsSpy(&store, &AppStore::sessionsChanged);
        store.refreshProcesses();
        QTRY_VERIFY(sessionsSpy.size() > 0);
        const auto live = store.session(QString("c2"));
        // The live file wins over the transcript: "busy" turns done into working, and its name
        // replaces "Old work" as the title.
        QCOMPARE(live->status, SessionStatus::working);
        QCOMPARE(live->title, QString("Live one"));
        QCOMPARE(live->pid, std::optional<qint32>(::getpid()));
        QVERIFY(live->isLive);
        QVERIFY(store.activity().isEmpty()); // done → working is not reported

        // The agent answers: the turn is over.
        f.offset = 5;
        f.appendLine(claudeFile, claudeReply("c1", f.now(), "Fixed it."));
        // The flag is set back before another refresh; otherwise QTRY_VERIFY would pass at once on
        // the old result.
        refreshed = false;
        store.refreshIndex(false, [&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(store.transcriptVersion(), 2);
        const auto c1 = store.session(QString("c1"));
        QCOMPARE(c1->status, SessionStatus::idle);
        QCOMPARE(c1->lastMessage, std::optional<QString>("Fixed it."));
        QVERIFY(c1->cost > 0);
        // The one entry is c1 going from working to idle; the change of c2 during the process scan
        // still has none.
        QCOMPARE(store.activity().size(), 1);
        QCOMPARE(store.activity().first().title, QString("web finished a turn"));
        QCOMPARE(f.notices, QList<Activity::Notice>({{"Claude · web is done", "Fixed it."}}));

        // The analytics read the applied buckets at the store's time.
        QCOMPARE(store.models(), QStringList({"claude-sonnet-4-5"}));
        // The projects come from recorded usage, so the folders "old" and "api", whose sessions
        // have no token counts, are not listed.
        QCOMPARE(store.projects(), QStringList({"web"}));
        // Just the one reply counts, with its 1000 input tokens, and the total cost must equal the
        // cost shown on the session.
        QCOMPARE(store.totals(TimeRange::d7).current.input, 1000);
        QCOMPARE(store.totals(TimeRange::d7).current.cost, c1->cost);
        QVERIFY(store.exportCSV().contains(",claude,claude-sonnet-4-5,web,c1,1000,200,0,0,"));

        // Nothing new: no snapshot, nothing rebuilt.
        sessionsSpy.clear();
        refreshed = false;
        store.refreshIndex(false, [&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(store.transcriptVersion(), 2);
        // Two signals for two applied snapshots. The third refresh still calls its callback, so a
        // caller waiting for the end is not left hanging.
        QCOMPARE(versionSpy.size(), 2);
        QCOMPARE(sessionsSpy.size(), 0);
    }

    // However the first scan and the first index refresh interleave, start-up
    // reports no session as started or finished.
    void startUpReportsNothing()
    {
        StoreFixture f;
        // start() opens the hook listener, so this test needs a port that is free.
        f.useHookPort(StoreFixture::freePort());
        f.appendLine(".claude/projects/-src-web/c1.jsonl", claudeUser("c1", "/src/web", f.now().addSeconds(-30), "Go"));
        AppStore store(f.environment());
        QSignalSpy sessionsSpy(&store, &AppStore::sessionsChanged);
        store.start();
        QTRY_VERIFY(!store.indexing() && store.session(QString("c1")));
        // A further scan after the first index covers the order in which processes are seen last.
        store.refreshProcesses();
        // That nothing is reported has no signal to wait for, so the test gives late results a
        // fixed time to arrive.
        QTest::qWait(200);
        QCOMPARE(store.session(QString("c1"))->status, SessionStatus::working);
        QVERIFY(store.activity().isEmpty());
        QVERIFY(f.notices.isEmpty());
    }

    void everyFifthTickRebuilds()
    {
        StoreFixture f;
        // At 1000 seconds the session is inside the 30-minute window. With the offset of 900 it is
        // 1900 seconds old, past the 1800, yet its status stays idle until a rebuild.
        f.appendLine(".claude/projects/-w/s.jsonl", claudeUser("s", "/w", f.now().addSeconds(-1000), "quiet"));
        AppStore store(f.environment());
        bool refreshed = false;
        store.refreshIndex(true, [&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(store.sessions().first().status, SessionStatus::idle);

        f.offset = 900; // past the 30-minute window
        for (int i = 1; i <= 4; ++i) {
            store.tick();
            QCOMPARE(store.sessions().first().status, SessionStatus::idle);
        }
        // The fifth tick rebuilds the sessions from the current time, without a new index refresh.
        store.tick();
        QCOMPARE(store.tickCount(), 5);
        QCOMPARE(store.sessions().first().status, SessionStatus::done);
    }

    void activeSessionsAndLookup()
    {
        StoreFixture f;
        // 29 and 31 minutes lie on either side of the 30-minute window, so a small error in the
        // limit shows.
        f.appendLine(".claude/projects/-a/a.jsonl", claudeUser("a", "/a", f.now().addSeconds(-29 * 60), "recent"));
        f.appendLine(".claude/projects/-b/b.jsonl", claudeUser("b", "/b", f.now().addSeconds(-31 * 60), "old"));
        AppStore store(f.environment());
        bool refreshed = false;
        store.refreshIndex(true, [&] { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(titles(store.activeSessions()), QStringList({"recent=idle"}));
        QVERIFY(!store.session(std::nullopt));
        // Lookup by id also finds a session that the active list leaves out.
        QCOMPARE(store.session(QString("b"))->title, QString("old"));
    }
};

// Runs the tests on a QCoreApplication: there is an event loop for signals and background results,
// but no display is needed.
QTEST_GUILESS_MAIN(AppStoreTest)
#include "tst_appstore.moc"
