#pragma once

#include "core/activityitem.h"
#include "core/agentroutes.h"
#include "core/agentsession.h"
#include "core/appsettings.h"
#include "core/date.h"
#include "core/devserver.h"
#include "core/filesummary.h"
#include "core/permissiondecision.h"
#include "core/permissionrequest.h"
#include "core/ratelimits.h"
#include "core/savedaction.h"
#include "core/transcriptfiles.h"
#include "core/usagebucket.h"
#include "core/widgetspec.h"
#include "core/workspace.h"
#include "store/analytics.h"
#include "store/dashpage.h"
#include "store/limitwindows.h"
#include "store/timerange.h"
#include "store/hooklive.h"
#include "store/hookoperation.h"
#include "store/livesessions.h"
#include "store/sessionderivation.h"
#include "store/sessionlist.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class HookInstallWatch;
class PlaceCheck;
class HookServer;
class ScanLine;
class QTimer;
class TranscriptIndexActor;
struct IndexSnapshot;

// What a process scan found, handed from the worker thread to the store.
struct ProcessScan
{
    QList<AgentProcess> otherAgents;
    QList<DevServer> servers;
    LiveClaudeMap liveClaude;
};

// Everything the store takes from its surroundings. The defaults are the real
// machine; tests replace what they need to observe or fix.
struct AppStoreEnvironment
{
    Clock clock = systemClock();
    QTimeZone zone = QTimeZone::systemTimeZone(); // day and month boundaries of the analytics
    QString home;    // default: the user's home folder
    QString dataDir; // default: the program's data folder (index cache)
    QString shell;   // runs chat replies with -lc; default: the user's login shell
    std::function<void(const QString &title, const QString &body)> notify;
    std::function<QList<AgentRoutes>()> scanRoutes;
    // Whether something is at a route place; runs on worker threads. Default: the file system.
    std::function<bool(const QString &path)> placeExists;
    // Runs on a worker thread: must not touch the store.
    std::function<ProcessScan()> scanProcesses;
    // Whether pid still listens on port; checked just before a server is stopped.
    std::function<bool(qint32 pid, qint64 port)> listensOn;
    // Where the chat reads transcripts from; called on the index thread.
    TranscriptFiles transcriptFiles = TranscriptFiles::system();

    // The real machine, with home and data folder taken from the environment.
    static AppStoreEnvironment system();
};

// The one state of the running application, on the GUI thread. Every observed
// field has a change signal: assigning an equal value announces nothing (except
// the permission list and the three callbacks), an in-place change is always
// announced. actions, workspaces, widgets and settings are written to their
// files on every assignment and every in-place change, equal or not.
class SavedFileWriter;
class AppStore : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    using Reply = std::function<void(std::optional<PermissionDecision>)>;

    explicit AppStore(AppStoreEnvironment environment = AppStoreEnvironment::system(), QObject *parent = nullptr);
    ~AppStore() override;

    // The application's store, created on first use.
    static AppStore &shared();

    // Starts the hook listener, the route scan, the first index refresh, the
    // first process scan and the timers. Call once, after the callbacks are set.
    void start();

    // The store's clock, the time zone of day and month boundaries, and the
    // home folder. Views take their "now" from here, never from the system.
    Date now() const { return m_env.clock(); }
    const QTimeZone &zone() const { return m_env.zone; }
    const QString &home() const { return m_env.home; }

    // --- observed state
    const QList<AgentSession> &sessions() const { return m_sessions; }
    // The identifiers of the sessions that came, went or changed with the
    // last change of sessions(); none when any of them may have (a rebuild).
    const std::optional<QStringList> &sessionsTouched() const { return m_sessionsTouched; }
    const QList<UsageBucket> &buckets() const { return m_buckets; }
    const std::optional<RateLimits> &codexLimits() const { return m_codexLimits; }
    const QList<PermissionRequest> &permissions() const { return m_permissions; }
    const QList<DevServer> &servers() const { return m_servers; }
    const QList<AgentRoutes> &routes() const { return m_routes; }
    // Which route places exist: one check for every view of the routes.
    PlaceCheck &placeCheck() const { return *m_placeCheck; }
    const QList<ActivityItem> &activity() const { return m_activity; }
    bool indexing() const { return m_indexing; }
    const std::optional<Date> &lastIndexed() const { return m_lastIndexed; }
    // Read from Claude Code's settings file off the GUI thread: false until the first answer.
    bool hooksInstalled() const { return m_hooksInstalled; }
    // After the program installed or removed the hooks; a look at the file begun before is dropped.
    void setHooksInstalled(bool installed);
    // The hooks change still running, if any; only one runs at a time.
    HookOperation hookOperation() const { return m_hookOperation; }
    bool hookServerRunning() const { return m_hookServerRunning; }
    const std::optional<QString> &hookServerError() const { return m_hookServerError; }
    const QHash<QString, QString> &chatStreams() const { return m_chatStreams; }
    void removeChatStream(const QString &sessionId);
    const QSet<QString> &chatBusy() const { return m_chatBusy; }
    qint64 transcriptVersion() const { return m_transcriptVersion; }
    qint64 tickCount() const { return m_tickCount; }

    // The line a page shows while its last change could not be written, naming
    // the reason and the data folder ("Could not save: no space left on device
    // (~/.local/share/Tarnwick)"); empty after a good save. The old file stays whole.
    // A file that could not be kept aside shows "Could not save: the unreadable
    // actions.json could not be kept aside" from the start.
    enum class SavedFile { settings, actions, views, widgets };
    QString saveProblem(SavedFile file) const;
    // Waits until every change saved so far is written (tests); the outcomes
    // reach saveProblem() through the event loop.
    void flushSaves();

    // What quitting left behind.
    struct QuitOutcome
    {
        // Whether every worker of the store has ended; when not, one is stuck
        // (a scan in a hung file system) and must not see the exit's cleanup.
        bool workersEnded = true;
        // The saved files whose last change could not be written, with the
        // path and the reason in the system's words.
        QList<std::pair<QString, QString>> unsaved;
    };
    // The quit path, run when the application is about to quit (and by the
    // destructor): stops the timers and the hook listener, drops the scans
    // asked for, waits for the running ones (a bounded time), ends the index
    // thread (likewise) and writes its cache, and writes what waits to be saved,
    // trying a failed write once more. Nothing of the store starts work
    // afterwards. Runs once; later calls return the same outcome.
    const QuitOutcome &quit();

    const QList<SavedAction> &actions() const { return m_actions; }
    void setActions(const QList<SavedAction> &actions);
    void updateActions(const std::function<void(QList<SavedAction> &)> &change);
    const QList<Workspace> &workspaces() const { return m_workspaces; }
    void setWorkspaces(const QList<Workspace> &workspaces);
    void updateWorkspaces(const std::function<void(QList<Workspace> &)> &change);
    const QList<WidgetSpec> &widgets() const { return m_widgets; }
    void setWidgets(const QList<WidgetSpec> &widgets);
    void updateWidgets(const std::function<void(QList<WidgetSpec> &)> &change);
    const AppSettings &settings() const { return m_settings; }
    // Numbers are clamped as loading clamps them; a non-finite one is refused.
    void setSettings(const AppSettings &settings);
    void updateSettings(const std::function<void(AppSettings &)> &change);

    DashPage dashPage() const { return m_dashPage; }
    void setDashPage(DashPage page);
    const std::optional<QString> &selectedChatSession() const { return m_selectedChatSession; }
    void setSelectedChatSession(const std::optional<QString> &sessionId);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);

    // Installed by the application; each is skipped while empty.
    const Callback &onExpandNotch() const { return m_onExpandNotch; }
    void setOnExpandNotch(Callback callback);
    const Callback &onOpenDashboard() const { return m_onOpenDashboard; }
    void setOnOpenDashboard(Callback callback);
    void setOnWidgetsChanged(Callback callback);

    // --- derived
    QList<AgentSession> activeSessions() const;
    std::optional<AgentSession> session(const std::optional<QString> &id) const;
    TranscriptIndexActor &index() { return *m_index; }

    // --- usage analytics over the buckets, at the current time
    QStringList models() const;
    QStringList projects() const;
    Date monthStart() const;
    int daysInMonth() const;
    Totals monthTotals() const;
    double monthForecast() const;
    qint64 sessionsThisMonth() const;
    Date rangeStart(TimeRange range, int offset) const;
    static Totals totals(const QList<UsageBucket> &buckets);
    PeriodTotals totals(TimeRange range) const;
    QList<DayPoint> daily(TimeRange range) const;
    QList<DayPoint> monthly(int count) const;
    QList<ProjectRow> topProjects(TimeRange range, int limit) const;
    LimitWindow claudeFiveHour() const;
    LimitWindow claudeWeekly() const;
    QList<LimitWindow> codexWindows() const;
    QString exportCSV() const;

    // --- refresh cycle
    // done, when given, runs after the refresh has been applied.
    void refreshIndex(bool force, Callback done = {});
    // Takes a finished index snapshot as a refresh would apply it, without
    // reading any transcript: for tests and benchmarks that feed the store.
    void applyIndexSnapshot(IndexSnapshot snapshot);
    // Scans the processes (agents, dev servers, live sessions) off the GUI
    // thread; a scan asked for while one runs follows it once.
    void refreshProcesses();
    // Scans the agents' configuration places (at start and every 30 s) the
    // same way, on a thread of their own: a stuck process scan does not hold
    // them up.
    void refreshRoutes();
    void tick();
    // Derives every session again.
    void rebuildSessions();
    void pushActivity(ActivityItem item);

    // --- commands
    // Replies headlessly through the agent's command line, started without
    // waiting: replyStarted follows once the process runs; a start that fails
    // ends the session's busy state with the reason in its stream. False when
    // nothing was tried (empty text, an agent without transcripts, a reply
    // already running, a bad session identifier). Until replyStarted the
    // caller keeps the user's text.
    bool send(const QString &text, const AgentSession &session);
    void pinWidget(WidgetKind kind, const std::optional<QString> &sessionId);
    void unpinWidget(const QUuid &id);
    void killServer(const DevServer &server);

    // --- hooks and permission prompts
    void startHookServer();
    void handleHookEvent(const QJsonObject &payload);
    // requestId names the prompt's connection for permissionConnectionClosed.
    void handlePermission(const QJsonObject &payload, Reply reply, quint64 requestId = 0);
    // The same for a prompt already read from its payload; its time is set here.
    void handlePermission(PermissionRequest request, Reply reply, quint64 requestId = 0);
    // Answers a pending prompt once; a prompt no longer pending is left alone.
    void decide(const PermissionRequest &request, PermissionDecision decision);
    // The connection of the prompt held under requestId ended before an answer.
    void permissionConnectionClosed(quint64 requestId);
    // installHooks writes our entries for the current port into Claude Code's
    // settings file, uninstallHooks removes them; both run off the GUI thread
    // (the file may be large). The store shows the change as running
    // (hookOperation) and sets hooksInstalled when it succeeds; done then gets
    // the outcome on context's thread, unless context went first. False, and
    // nothing starts, while a change runs.
    bool installHooks(QObject *context = nullptr, HookDone done = {});
    bool uninstallHooks(QObject *context = nullptr, HookDone done = {});

    // Internal state, readable for the views' tests and diagnostics.
    const QHash<QString, HookLive> &hookLive() const { return m_hookLive; }
    const QList<FileSummary> &summaries() const { return m_summaries; }

signals:
    void sessionsChanged();
    void bucketsChanged();
    void codexLimitsChanged();
    void permissionsChanged();
    void serversChanged();
    void routesChanged();
    void activityChanged();
    void indexingChanged();
    void lastIndexedChanged();
    void hooksInstalledChanged();
    void saveProblemsChanged();
    void hookServerRunningChanged();
    void hookServerErrorChanged();
    void hookOperationChanged();
    void chatStreamsChanged();
    void chatBusyChanged();
    void replyStarted(const QString &sessionId, const QString &text);
    void actionsChanged();
    void workspacesChanged();
    void widgetsChanged();
    void settingsChanged();
    void dashPageChanged();
    void selectedChatSessionChanged();
    void searchChanged();
    void transcriptVersionChanged();
    void onExpandNotchChanged();
    void onOpenDashboardChanged();
    void onWidgetsChangedChanged();
    void tickCountChanged();

private:
    template<class T>
    bool assign(T &field, const T &value, void (AppStore::*changed)());
    // Assigns a saved field and hands its file to the writer (written off the GUI thread).
    template<class T>
    void writeSaved(T &field, T value, const QString &fileName, void (AppStore::*changed)(), bool inPlace);
    // Keeps (or clears) why the last save of fileName failed, announcing a change.
    void noteSaved(const QString &fileName, bool saved, const QString &reason);
    void loadSavedFiles();
    // The quit path without the hold on Claude Code's settings file; waits for
    // running scans at most scanWaitMs, then for the index at most
    // indexWaitMs (-1: until they end).
    QuitOutcome stopWork(int scanWaitMs, int indexWaitMs);
    void applySnapshot(IndexSnapshot snapshot);
    void applyProcessScan(ProcessScan scan);
    void setRoutes(const QList<AgentRoutes> &routes);
    void setServers(const QList<DevServer> &servers);
    void setHookServerState(bool running, const std::optional<QString> &error);
    void setHookOperation(HookOperation operation);
    bool runHookOperation(HookOperation operation, std::function<HookOutcome()> change, QObject *context,
                          HookDone done);
    void appendChatStream(const QString &sessionId, const QString &text);
    void finishReply(const QString &sessionId);
    // Derives again only the sessions of ids (whose inputs changed) and those
    // the moment of a rebuild dates; a full rebuild when that would not give
    // the same list.
    void updateSessions(const QStringList &ids);
    SessionSources sessionSources() const;
    // Activity lines and notices for the sessions (in list order) whose status
    // changed since the last list; the first build after start-up reports none.
    void reportStatusChanges(const QList<AgentSession> &sessions, Date now);
    void removePrompts(const std::function<bool(const PermissionRequest &)> &matches);
    void notify(const QString &title, const QString &body);
    void schedule(int milliseconds, const std::function<void()> &action);

    AppStoreEnvironment m_env;

    QList<AgentSession> m_sessions;
    std::optional<QStringList> m_sessionsTouched;
    QList<UsageBucket> m_buckets;
    std::optional<RateLimits> m_codexLimits;
    QList<PermissionRequest> m_permissions;
    QList<DevServer> m_servers;
    QList<AgentRoutes> m_routes;
    QList<ActivityItem> m_activity;
    bool m_indexing = true;
    std::optional<Date> m_lastIndexed;
    bool m_hooksInstalled = false;
    QHash<QString, QString> m_saveProblems; // file name -> why its last save failed
    SavedFileWriter *m_saveWriter = nullptr;    // settings, actions, views and widgets
    HookInstallWatch *m_hookInstallWatch = nullptr;
    PlaceCheck *m_placeCheck = nullptr;
    HookOperation m_hookOperation = HookOperation::none;
    bool m_hookServerRunning = false;
    std::optional<QString> m_hookServerError;
    QHash<QString, QString> m_chatStreams;
    QSet<QString> m_chatBusy;
    QList<SavedAction> m_actions;
    QList<Workspace> m_workspaces;
    QList<WidgetSpec> m_widgets;
    AppSettings m_settings;
    DashPage m_dashPage = DashPage::overview;
    std::optional<QString> m_selectedChatSession;
    QString m_search;
    qint64 m_transcriptVersion = 0;
    Callback m_onExpandNotch;
    Callback m_onOpenDashboard;
    Callback m_onWidgetsChanged;

    std::unique_ptr<TranscriptIndexActor> m_index;
    QList<FileSummary> m_summaries;
    TranscriptSessions m_transcripts; // m_summaries merged per session
    SessionList m_sessionList;
    QHash<QString, HookLive> m_hookLive;
    QHash<QUuid, Reply> m_replies;
    QHash<quint64, QUuid> m_promptsByRequest; // hook connection → prompt
    QSet<quint64> m_closedRequests;           // connections lost before their prompt was held
    QList<AgentProcess> m_otherAgents;
    LiveClaudeMap m_liveClaude;
    QHash<QString, SessionStatus> m_previousStatus;
    QList<QTimer *> m_timers;
    std::unique_ptr<HookServer> m_hookServer;
    bool m_firstBuild = true;
    qint64 m_tickCount = 0;
    // One scan of a kind at a time, each kind on a thread of its own.
    std::unique_ptr<ScanLine> m_processScans;
    std::unique_ptr<ScanLine> m_routeScans;
    std::optional<QuitOutcome> m_quit;
};
