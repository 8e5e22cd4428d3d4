/*
 * Holds the app's state, keeps it current and announces changes by signals. start() sets timers
 * going; index snapshots enter through applySnapshot() and process scans through
 * applyProcessScan(), and both end in rebuildSessions(), while the tick takes the cheaper
 * updateSessions() path. Both paths compare new statuses with m_previousStatus before replacing
 * it, and that comparison yields the activity lines and notices. Changes to the saved files pass
 * through writeSaved() to a writer, whose results come back to noteSaved(). Usage figures are not
 * stored: they are computed from the buckets on each call. quit(), or else the destructor, stops
 * the work in a fixed order.
 */
#include "store/appstore.h"

#include "core/indexsnapshot.h"
#include "core/textutil.h"
#include "core/transcriptindexactor.h"
#include "platform/loginshell.h"
#include "platform/processsource.h"
#include "services/hookinstaller.h"
#include "services/hookserver.h"
#include "services/notifier.h"
#include "services/processscanner.h"
#include "services/routescanner.h"
#include "services/storage.h"
#include "store/activity.h"
#include "store/hookinstallwatch.h"
#include "store/placecheck.h"
#include "store/savedfilewriter.h"
#include "store/scanline.h"
#include "store/sessionorder.h"
#include "store/usagecsv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {

// These names are also the keys of m_saveProblems, so loading, saving and looking up a problem
// must use the same constant.
const QString actionsFile = QStringLiteral("actions.json");
const QString workspacesFile = QStringLiteral("views.json");
const QString widgetsFile = QStringLiteral("widgets.json");
const QString settingsFile = QStringLiteral("settings.json");
// How long quitting waits for a change of Claude Code's settings file to end.
constexpr int kHookChangeAtQuitMs = 10000;
// How long quitting waits for the scans that run, and then for the index
// refresh that runs; one stuck longer (a hung mount, a process stuck in
// /proc) is left to the exit.
constexpr int kScansAtQuitMs = 10000;
constexpr int kIndexAtQuitMs = 20000;

// Used when loading yields no value at all. A list that was loaded, even an empty one, is taken as
// it is, so a user who deleted both actions does not get them back.
QList<SavedAction> defaultActions()
{
    SavedAction dev;
    dev.name = QStringLiteral("Start dev server");
    dev.command = QStringLiteral("pnpm dev");
    SavedAction tests;
    tests.name = QStringLiteral("Run tests");
    tests.command = QStringLiteral("pnpm test");
    return {dev, tests};
}

} // namespace

AppStore::AppStore(AppStoreEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // Gaps in the environment are filled before the index and the hook watch are built, because
    // the index receives home, data directory and clock from here. The scan and notify functions
    // may stay empty; the methods that call them test for that.
    if (!m_env.clock)
        m_env.clock = systemClock();
    if (m_env.home.isEmpty())
        m_env.home = QDir::homePath();
    if (m_env.dataDir.isEmpty())
        m_env.dataDir = Storage::dir();

    m_hookInstallWatch = new HookInstallWatch(HookInstaller::settingsPath(), [] { return HookInstaller::isInstalled(); },
                                              this);
    // Connected before the first check() so that its result cannot be missed. assign() keeps
    // repeated checks with the same answer silent.
    connect(m_hookInstallWatch, &HookInstallWatch::checked, this,
            [this](bool installed) { assign(m_hooksInstalled, installed, &AppStore::hooksInstalledChanged); });
    m_hookInstallWatch->check(); // the first read of the settings file, off this thread
    m_placeCheck = new PlaceCheck(m_env.placeExists, this);
    loadSavedFiles();
    m_saveWriter = new SavedFileWriter([this](const QString &fileName, bool saved, const QString &reason) {
        noteSaved(fileName, saved, reason);
    }, this);
    m_index = std::make_unique<TranscriptIndexActor>(m_env.home, m_env.dataDir, m_env.clock, m_env.transcriptFiles);
    m_processScans = std::make_unique<ScanLine>(QStringLiteral("tarnwick.scan.processes"));
    m_routeScans = std::make_unique<ScanLine>(QStringLiteral("tarnwick.scan.routes"));
    // The index writes its cache some seconds after a change, the saved files
    // a moment after theirs: quitting writes both at once.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { quit(); });
}

AppStore::~AppStore()
{
    // Replies still running: end them before the state their handlers write goes.
    for (QProcess *reply : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        // Deleting a running QProcess kills it and can emit its finished signal on the way.
        // Cutting the connections first keeps handlers from running on a store that is half
        // destroyed.
        reply->disconnect(this);
        delete reply;
    }
    // Scans post their results to this object: none may outlive it.
    if (!m_quit)
        stopWork(-1, -1);
}

// The work is stopped once and the outcome kept, so the aboutToQuit connection and a direct caller
// can both come here: the later call returns the first outcome without waiting again. The
// reference points into the store and lasts no longer than it does.
const AppStore::QuitOutcome &AppStore::quit()
{
    if (!m_quit) {
        m_quit = stopWork(kScansAtQuitMs, kIndexAtQuitMs);
        HookInstaller::holdForQuit(kHookChangeAtQuitMs);
    }
    return *m_quit;
}

// A negative wait means no time limit. The timers stop first so that none requests new work while
// the rest winds down, and the writer closes last, after whatever the earlier steps still changed.
// workersEnded stays true if the scans, the index and the writer all ended in time.
AppStore::QuitOutcome AppStore::stopWork(int scanWaitMs, int indexWaitMs)
{
    for (QTimer *timer : std::as_const(m_timers))
        timer->stop();
    // Its thread ends, and the thread reading big bodies; held prompts lose their connection.
    m_hookServer.reset();
    QuitOutcome outcome;
    // Both scan lines share one deadline instead of getting the full wait each: with 10000 ms, if
    // the process scans take 7000 to end, the route scans have about 3000 left. A deadline already
    // passed gives 0, not a negative number, which would mean waiting forever.
    const QDeadlineTimer scansEnd(scanWaitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(scanWaitMs));
    const auto remaining = [&scansEnd] { return scansEnd.isForever() ? -1 : int(std::max<qint64>(0, scansEnd.remainingTime())); };
    outcome.workersEnded = m_processScans->stop(remaining());
    // stop() stands to the left of && on purpose: with the operands swapped, a process scan that
    // did not end would short-circuit the expression and the route scans would not be stopped. The
    // index line below follows the same rule.
    outcome.workersEnded = m_routeScans->stop(remaining()) && outcome.workersEnded;
    // After the refresh that runs, with the cache written.
    outcome.workersEnded = m_index->stop(indexWaitMs) && outcome.workersEnded;
    bool writerEnded = true;
    // What close() hands back are the files that did not reach the disk. They go into the outcome
    // with full path and reason, so that whoever asked to quit can name them.
    for (const SavedFileWriter::Unwritten &file : m_saveWriter->close(&writerEnded))
        outcome.unsaved.append({Storage::filePath(file.fileName), file.reason});
    outcome.workersEnded = outcome.workersEnded && writerEnded;
    return outcome;
}

AppStore &AppStore::shared()
{
    // The static is a pointer, so no destructor runs for it at program exit; the aboutToQuit
    // connection made in the constructor ends its work. That connection needs a QCoreApplication,
    // which must therefore exist before the first call.
    static AppStore *store = new AppStore();
    return *store;
}

void AppStore::loadSavedFiles()
{
    // Each file falls back on its own, so one that gives no value does not cost the user the other
    // three. The fields are set without signals, as this runs inside the constructor before
    // anything can be connected.
    m_actions = Storage::load<QList<SavedAction>>(actionsFile).value_or(defaultActions());
    m_workspaces = Storage::load<QList<Workspace>>(workspacesFile).value_or(QList<Workspace>());
    m_widgets = Storage::load<QList<WidgetSpec>>(widgetsFile).value_or(QList<WidgetSpec>());
    m_settings = Storage::load<AppSettings>(settingsFile).value_or(AppSettings());
    // A file that could not be kept aside is not written over: say so before the first save.
    for (const QString &name : {actionsFile, workspacesFile, widgetsFile, settingsFile}) {
        if (const QString held = Storage::heldBack(name); !held.isEmpty())
            m_saveProblems.insert(name, held);
    }
}

// --- announcements

template<class T>
bool AppStore::assign(T &field, const T &value, void (AppStore::*changed)())
{
    // Equal values end here without a signal, which lets timers and scans assign the same result
    // again and again without making views redraw. The field is set before the signal, so slots
    // read the new value.
    if (field == value)
        return false;
    field = value;
    emit(this->*changed)();
    return true;
}

QString AppStore::saveProblem(SavedFile file) const
{
    // The widgets file is the fallback of this chain: a new SavedFile value without a branch of
    // its own would report the widgets' problem.
    const QString &name = file == SavedFile::settings ? settingsFile
        : file == SavedFile::actions                  ? actionsFile
        : file == SavedFile::views                    ? workspacesFile
                                                      : widgetsFile;
    const auto reason = m_saveProblems.constFind(name);
    if (reason == m_saveProblems.cend())
        return {};
    return QStringLiteral("Could not save: ") + *reason + QStringLiteral(" (")
        + TextUtil::embedded(TextUtil::tildePath(Storage::dir(), m_env.home)) + u')';
}

void AppStore::flushSaves()
{
    m_saveWriter->flush();
}

void AppStore::setHooksInstalled(bool installed)
{
    m_hookInstallWatch->supersede();
    assign(m_hooksInstalled, installed, &AppStore::hooksInstalledChanged);
}

void AppStore::setHookOperation(HookOperation operation)
{
    assign(m_hookOperation, operation, &AppStore::hookOperationChanged);
}

void AppStore::removeChatStream(const QString &sessionId)
{
    // Unlike the setters built on assign(), this announces a change even when the id had no
    // stream.
    m_chatStreams.remove(sessionId);
    emit chatStreamsChanged();
}

template<class T>
void AppStore::writeSaved(T &field, T value, const QString &fileName, void (AppStore::*changed)(), bool inPlace)
{
    // The comparison has to come before the move, which overwrites the old value. inPlace skips it
    // for the update methods, whose changes are always announced. It affects the signal alone: the
    // save is requested even when the value is equal.
    const bool differs = inPlace || !(field == value);
    field = std::move(value);
    // The writer encodes its own copy: the value is shared until it changes again.
    m_saveWriter->save(fileName, [value = field] { return encodeJson(value); });
    if (differs)
        emit(this->*changed)();
}

void AppStore::noteSaved(const QString &fileName, bool saved, const QString &reason)
{
    // The condition both updates the record and decides on the signal. If a file fails twice with
    // "disk full" and then saves, the first failure signals, the second finds the same reason and
    // stays silent, and the success removes the entry and signals again.
    if (saved ? m_saveProblems.remove(fileName) : m_saveProblems.value(fileName) != reason) {
        if (!saved)
            m_saveProblems.insert(fileName, reason);
        emit saveProblemsChanged();
    }
}

void AppStore::setActions(const QList<SavedAction> &actions)
{
    writeSaved(m_actions, actions, actionsFile, &AppStore::actionsChanged, false);
}

// The callback edits a copy, so the store shows the old list until it returns, and nothing is
// saved or announced halfway through. The views and widgets methods below work alike.
void AppStore::updateActions(const std::function<void(QList<SavedAction> &)> &change)
{
    QList<SavedAction> value = m_actions;
    change(value);
    writeSaved(m_actions, std::move(value), actionsFile, &AppStore::actionsChanged, true);
}

void AppStore::setWorkspaces(const QList<Workspace> &workspaces)
{
    writeSaved(m_workspaces, workspaces, workspacesFile, &AppStore::workspacesChanged, false);
}

void AppStore::updateWorkspaces(const std::function<void(QList<Workspace> &)> &change)
{
    QList<Workspace> value = m_workspaces;
    change(value);
    writeSaved(m_workspaces, std::move(value), workspacesFile, &AppStore::workspacesChanged, true);
}

void AppStore::setWidgets(const QList<WidgetSpec> &widgets)
{
    writeSaved(m_widgets, widgets, widgetsFile, &AppStore::widgetsChanged, false);
}

void AppStore::updateWidgets(const std::function<void(QList<WidgetSpec> &)> &change)
{
    QList<WidgetSpec> value = m_widgets;
    change(value);
    writeSaved(m_widgets, std::move(value), widgetsFile, &AppStore::widgetsChanged, true);
}

// Numbers are held to the ranges loading allows; one that is not finite keeps
// its old value, so settings.json can always be written.
void AppStore::setSettings(const AppSettings &settings)
{
    writeSaved(m_settings, withinRanges(settings, m_settings), settingsFile, &AppStore::settingsChanged, false);
}

void AppStore::updateSettings(const std::function<void(AppSettings &)> &change)
{
    // The callback may set any number; the ranges are applied after it returns. m_settings still
    // holds the old values then, which is where a number that is not finite gets its replacement.
    AppSettings value = m_settings;
    change(value);
    writeSaved(m_settings, withinRanges(std::move(value), m_settings), settingsFile, &AppStore::settingsChanged,
               true);
}

void AppStore::setDashPage(DashPage page)
{
    assign(m_dashPage, page, &AppStore::dashPageChanged);
}

void AppStore::setSelectedChatSession(const std::optional<QString> &sessionId)
{
    assign(m_selectedChatSession, sessionId, &AppStore::selectedChatSessionChanged);
}

void AppStore::setSearch(const QString &search)
{
    assign(m_search, search, &AppStore::searchChanged);
}

void AppStore::setOnExpandNotch(Callback callback)
{
    // Callbacks are not compared, so setting the same one again still emits the signal. The same
    // holds for the two setters below.
    m_onExpandNotch = std::move(callback);
    emit onExpandNotchChanged();
}

void AppStore::setOnOpenDashboard(Callback callback)
{
    m_onOpenDashboard = std::move(callback);
    emit onOpenDashboardChanged();
}

void AppStore::setOnWidgetsChanged(Callback callback)
{
    m_onWidgetsChanged = std::move(callback);
    emit onWidgetsChangedChanged();
}

void AppStore::setRoutes(const QList<AgentRoutes> &routes)
{
    assign(m_routes, routes, &AppStore::routesChanged);
}

void AppStore::refreshRoutes()
{
    if (!m_env.scanRoutes)
        return;
    // The configuration files can be large: read and parsed on a worker, the
    // result applied here.
    m_routeScans->request([this, scan = m_env.scanRoutes]() -> ScanLine::Apply {
        // scan() runs while the inner lambda is being made, which is on the worker; the lambda's
        // body runs later on the store's thread and is the part that may touch its fields. The
        // scan function is copied into the request so the worker does not read m_env.
        return [this, routes = scan()] { setRoutes(routes); };
    });
}

void AppStore::setServers(const QList<DevServer> &servers)
{
    assign(m_servers, servers, &AppStore::serversChanged);
}

void AppStore::setHookServerState(bool running, const std::optional<QString> &error)
{
    assign(m_hookServerRunning, running, &AppStore::hookServerRunningChanged);
    // An error passed along with running == true is dropped, so the message of an earlier failure
    // goes away once the server runs.
    assign(m_hookServerError, running ? std::nullopt : error, &AppStore::hookServerErrorChanged);
}

// --- derived

QList<AgentSession> AppStore::activeSessions() const
{
    // Worked out against the clock on each call, so the answer can change as time passes although
    // m_sessions has not.
    return SessionOrder::active(m_sessions, m_env.clock(), m_settings.activeWindowMinutes);
}

std::optional<AgentSession> AppStore::session(const std::optional<QString> &id) const
{
    return SessionOrder::find(m_sessions, id);
}

// --- usage analytics

QStringList AppStore::models() const
{
    return Analytics::models(m_buckets);
}

QStringList AppStore::projects() const
{
    return Analytics::projects(m_buckets);
}

Date AppStore::monthStart() const
{
    return Analytics::monthStart(m_env.clock(), m_env.zone);
}

int AppStore::daysInMonth() const
{
    return Analytics::daysInMonth(m_env.clock(), m_env.zone);
}

Totals AppStore::monthTotals() const
{
    return Analytics::monthTotals(m_buckets, m_env.clock(), m_env.zone);
}

double AppStore::monthForecast() const
{
    // A straight line from the month so far: a cost of 12 by the 6th of a 30-day month gives 12 /
    // 6 * 30 = 60.
    return Analytics::monthForecast(m_buckets, m_env.clock(), m_env.zone);
}

qint64 AppStore::sessionsThisMonth() const
{
    return Analytics::sessionsThisMonth(m_sessions, m_env.clock(), m_env.zone);
}

Date AppStore::rangeStart(TimeRange range, int offset) const
{
    // For a range of 7 days, offset 0 moves today's start by 1 - 1 * 7 = -6 days, so today is the
    // seventh day; offset 1 moves it by 1 - 2 * 7 = -13, the start of the 7 days before.
    return Analytics::rangeStart(range, offset, m_env.clock(), m_env.zone);
}

Totals AppStore::totals(const QList<UsageBucket> &buckets)
{
    return Analytics::totals(buckets);
}

PeriodTotals AppStore::totals(TimeRange range) const
{
    return Analytics::totals(m_buckets, range, m_env.clock(), m_env.zone);
}

QList<DayPoint> AppStore::daily(TimeRange range) const
{
    return Analytics::daily(m_buckets, range, m_env.clock(), m_env.zone);
}

QList<DayPoint> AppStore::monthly(int count) const
{
    return Analytics::monthly(m_buckets, count, m_env.clock(), m_env.zone);
}

QList<ProjectRow> AppStore::topProjects(TimeRange range, int limit) const
{
    return Analytics::topProjects(m_buckets, m_sessions, activeSessions(), range, limit, m_env.clock(), m_env.zone);
}

LimitWindow AppStore::claudeFiveHour() const
{
    return LimitWindows::claudeFiveHour(m_buckets, m_settings, m_env.clock());
}

LimitWindow AppStore::claudeWeekly() const
{
    return LimitWindows::claudeWeekly(m_buckets, m_settings, m_env.clock());
}

QList<LimitWindow> AppStore::codexWindows() const
{
    return LimitWindows::codexWindows(m_codexLimits, now());
}

QString AppStore::exportCSV() const
{
    return UsageCsv::exportCSV(m_buckets);
}

// --- refresh cycle

void AppStore::start()
{
    // To be called once, since another call would add a second set of timers. The timers first
    // fire after a full interval, which is why the first refreshes are requested here directly.
    startHookServer();
    refreshRoutes();
    // Put off to the event loop, so start() returns before the first, forced index refresh is
    // requested.
    QTimer::singleShot(0, this, [this] { refreshIndex(true); });
    refreshProcesses();

    schedule(3000, [this] { refreshIndex(false); });
    schedule(4000, [this] { refreshProcesses(); });
    schedule(30000, [this] {
        refreshRoutes();
        if (m_hookOperation == HookOperation::none) // its end has the next look read the file
            m_hookInstallWatch->check();
    });
    schedule(1000, [this] { tick(); });
}

void AppStore::schedule(int milliseconds, const std::function<void()> &action)
{
    auto *timer = new QTimer(this);
    timer->setInterval(milliseconds);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, action);
    timer->start();
    // stopWork() stops the timers it finds in this list; one created elsewhere would go on
    // requesting work during quitting.
    m_timers.append(timer);
}

void AppStore::tick()
{
    ++m_tickCount;
    emit tickCountChanged();
    // Ticks 5, 10, 15 and so on, thus about every five seconds. No id is named, as nothing but the
    // time has moved on.
    if (m_tickCount % 5 == 0)
        updateSessions({});
}

void AppStore::refreshIndex(bool force, Callback done)
{
    m_index->requestRefresh(force, this, [this, done = std::move(done)](std::optional<IndexSnapshot> snapshot) {
        // A refresh may end without a snapshot. The state then stays as it was, but the indexing
        // flag is still cleared and done still called, so a caller waiting for the end is not left
        // hanging.
        if (snapshot)
            applySnapshot(std::move(*snapshot));
        assign(m_indexing, false, &AppStore::indexingChanged);
        if (done)
            done();
    });
}

void AppStore::applyIndexSnapshot(IndexSnapshot snapshot)
{
    applySnapshot(std::move(snapshot));
    assign(m_indexing, false, &AppStore::indexingChanged);
}

void AppStore::applySnapshot(IndexSnapshot snapshot)
{
    m_summaries = std::move(snapshot.summaries);
    // Built from the summaries just stored, so the two lines cannot change places.
    m_transcripts = TranscriptSessions(m_summaries);
    assign(m_buckets, snapshot.buckets, &AppStore::bucketsChanged);
    assign(m_codexLimits, snapshot.codexLimits, &AppStore::codexLimitsChanged);
    assign(m_lastIndexed, std::optional<Date>(m_env.clock()), &AppStore::lastIndexedChanged);
    // Must be raised before rebuildSessions(): a version above 0 is what lets
    // reportStatusChanges() end the silent start-up phase.
    ++m_transcriptVersion;
    emit transcriptVersionChanged();
    rebuildSessions();
}

void AppStore::refreshProcesses()
{
    if (!m_env.scanProcesses)
        return;
    m_processScans->request([this, scan = m_env.scanProcesses]() -> ScanLine::Apply {
        return [this, result = scan()] { applyProcessScan(result); };
    });
}

void AppStore::applyProcessScan(ProcessScan scan)
{
    // A scan that found what the last one found changes no session: the
    // one-second tick keeps the ages current, so the rebuild is skipped.
    const bool sessionsAffected = m_firstBuild || scan.otherAgents != m_otherAgents || scan.liveClaude != m_liveClaude;
    // The comparison above reads m_otherAgents and m_liveClaude, so it has to be finished before
    // these moves replace them.
    m_otherAgents = std::move(scan.otherAgents);
    setServers(scan.servers);
    m_liveClaude = std::move(scan.liveClaude);
    if (sessionsAffected)
        rebuildSessions();
}

SessionSources AppStore::sessionSources() const
{
    // Filled by position: the order has to match the members of SessionSources.
    return {m_summaries, m_liveClaude, m_hookLive, m_permissions, m_otherAgents, m_settings.activeWindowMinutes};
}

void AppStore::rebuildSessions()
{
    const Date now = m_env.clock();
    QList<AgentSession> sorted = m_sessionList.rebuild(m_transcripts, sessionSources(), now);
    // Needs m_previousStatus as the last build left it; once the new statuses are stored below, no
    // difference would be found.
    reportStatusChanges(sorted, now);

    // Made at its full size at once: growing it a step at a time rehashes every id again.
    QHash<QString, SessionStatus> statuses;
    statuses.reserve(sorted.size());
    // From the end, so that the first session of an id is the one that stands.
    for (auto session = sorted.crbegin(); session != sorted.crend(); ++session)
        statuses.insert(session->id, session->status);
    // Replaced as a whole, so ids that have left the list are forgotten, and stored before
    // sessionsChanged, so a slot that triggers another update compares with the new statuses.
    m_previousStatus = std::move(statuses);
    // Unset means no list of touched ids goes with this change, in contrast to updateSessions(),
    // which names them. It is cleared before the signal so that slots do not read the ids of an
    // earlier update.
    m_sessionsTouched.reset();
    assign(m_sessions, sorted, &AppStore::sessionsChanged);
}

void AppStore::updateSessions(const QStringList &ids)
{
    const Date now = m_env.clock();
    std::optional<SessionList::Update> update =
        m_sessionList.update(m_sessions, ids, m_transcripts, sessionSources(), now);
    // Without a value the list could not be updated in part, and the full rebuild does the
    // reporting and storing instead.
    if (!update) {
        rebuildSessions();
        return;
    }
    reportStatusChanges(update->changed, now);
    for (const AgentSession &session : std::as_const(update->changed))
        m_previousStatus.insert(session.id, session.status);
    for (const QString &id : std::as_const(update->gone))
        m_previousStatus.remove(id);
    if (update->changed.isEmpty() && update->gone.isEmpty())
        return;
    m_sessions = std::move(update->sessions);
    QStringList touched = update->gone;
    for (const AgentSession &session : std::as_const(update->changed))
        touched.append(session.id);
    // Holds the ids that went and those that changed, set before the signal so that slots can
    // limit their work to them. The signal is emitted directly, as the early return above has
    // already ruled out an update without changes.
    m_sessionsTouched = std::move(touched);
    emit sessionsChanged();
}

void AppStore::reportStatusChanges(const QList<AgentSession> &sessions, Date now)
{
    // The flag is tested here but cleared at the end, so the first snapshot is silent too. A
    // process scan at version 0 reports nothing and leaves it set; the first snapshot raises the
    // version to 1, still reports nothing and clears it; the next call reports.
    if (!m_firstBuild) {
        const Activity::StatusChanges changes =
            Activity::statusChanges(sessions, m_previousStatus, now, m_settings.notifyOnFinish);
        for (const ActivityItem &line : changes.lines)
            pushActivity(line);
        for (const Activity::Notice &notice : changes.notices)
            notify(notice.title, notice.body);
    }
    // Start-up only records statuses until the transcripts are in: a process
    // scan usually ends before the first index refresh, and every session
    // would otherwise be reported as new.
    if (m_transcriptVersion > 0)
        m_firstBuild = false;
}

void AppStore::pushActivity(ActivityItem item)
{
    Activity::push(m_activity, std::move(item));
    emit activityChanged();
}

void AppStore::notify(const QString &title, const QString &body)
{
    if (m_env.notify)
        m_env.notify(title, body);
}

// --- the real machine

AppStoreEnvironment AppStoreEnvironment::system()
{
    AppStoreEnvironment env;
    env.home = QDir::homePath();
    env.dataDir = Storage::dir();
    env.shell = LoginShell::path();
    env.notify = [](const QString &title, const QString &body) { Notifier::post(title, body); };
    env.scanRoutes = [] { return RouteScanner::scan(); };
    // home is captured by value because the function runs long after env has left this scope, and
    // on a worker thread.
    env.scanProcesses = [home = env.home] {
        ProcessScan scan;
        // One process list serves both the agents and the servers, so the two describe the same
        // moment.
        const QList<ProcessScanner::Proc> processes = ProcessScanner::processes();
        const auto agents = ProcessScanner::otherAgents(processes);
        QList<qint32> pids;
        for (const auto &agent : agents)
            pids.append(agent.second.pid);
        // The directories are asked for once for all pids instead of once per agent. A process
        // missing from the answer gets an empty directory below and is still listed.
        const QHash<qint32, QString> directories = ProcessScanner::cwd(pids);
        for (const auto &[agent, process] : agents) {
            scan.otherAgents.append({agent, process.pid, ProcessScanner::prettyElapsed(process.etime),
                                     directories.value(process.pid)});
        }
        scan.servers = ProcessScanner::servers(processes);
        scan.liveClaude = LiveSessions::readLiveClaude(home);
        return scan;
    };
    env.listensOn = [](qint32 pid, qint64 port) {
        const QList<TcpListener> sockets = ProcessSource::system().listeningSockets({pid}, 1);
        return std::any_of(sockets.cbegin(), sockets.cend(),
                           [&](const TcpListener &socket) { return socket.pid == pid && socket.port == port; });
    };
    return env;
}
