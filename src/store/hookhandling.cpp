/*
 * Turns hook payloads into live session state and permission prompts, and carries both through the
 * store. An event is folded into its session's entry in m_hookLive, then the session is updated. A
 * permission request is read on the listener's thread, then either answered at once by a saved
 * rule or held with its reply, keyed by prompt id, until the user decides, the tool runs or the
 * connection is lost. Prompts of lost connections are marked first, dropped at the next access and
 * announced later from the event loop. Installing, removing and upgrading hooks share one
 * operation state, so they do not overlap.
 */
#include "store/hookhandling.h"

#include "core/replyto.h"
#include "core/textutil.h"
#include "core/transcriptindex.h"
#include "services/hookinstaller.h"
#include "services/hookserver.h"
#include "store/activity.h"
#include "store/appstore.h"
#include "store/sessiontexts.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace HookHandling {

namespace {

const QLatin1String defaultToolName("Tool");

const QLatin1String shellToolName("Bash");

// The whole input of a tool call: "mcp__x__exec {"command":"ls","script":"…"}".
QString wholeInput(const QString &toolName, const QJsonObject &input)
{
    // QJsonObject keeps its keys sorted, so equal inputs give equal text whatever order the
    // members arrived in; matching a saved rule depends on that.
    return toolName + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact));
}

// "$ " and the command, for the shell tool and for an input that holds
// nothing but a command. Another tool's input with members besides its
// command is more than the command: a prompt shows it whole, and a rule
// covers all of it.
std::optional<QString> shellCommand(const QString &toolName, const QJsonObject &input)
{
    const auto command = stringMember(input, QLatin1String("command"));
    // With {"command":"ls","description":"list"}, Bash gives "$ ls", while another tool gives
    // nothing and falls back to its whole input. With {"command":"ls"} alone, both give "$ ls".
    if (!command || (toolName != shellToolName && input.size() > 1))
        return std::nullopt;
    return QLatin1String("$ ") + *command;
}

// The part of a tool call an always-allow rule must match in full: the whole
// command, path, pattern, description or address; for any other tool, and for
// a command that comes with more, its whole input.
QString identifyingInput(const QString &toolName, const QJsonObject &input)
{
    if (const auto command = shellCommand(toolName, input))
        return *command;
    // Reached when the command has company or is not a string. It must come before the keys below,
    // or a path beside a command would stand for the call and leave the command out.
    if (input.contains(QLatin1String("command")))
        return wholeInput(toolName, input);
    for (const char *key : {"file_path", "pattern", "url"}) {
        if (const auto value = stringMember(input, QLatin1String(key)))
            return toolName + QLatin1Char(' ') + *value;
    }
    // Tried after the path, pattern and address, because a description is free text and says less
    // exactly what the call touches.
    if (const auto description = stringMember(input, QLatin1String("description")))
        return toolName + QString::fromUtf8(" · ") + *description;
    if (input.isEmpty())
        return toolName;
    return wholeInput(toolName, input);
}

} // namespace

std::optional<QString> stringMember(const QJsonObject &payload, QLatin1String key)
{
    // A missing key yields an undefined value, which is not a string either, so missing, null and
    // wrongly typed members look alike. An empty string still counts as present.
    const QJsonValue value = payload.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonObject toolInput(const QJsonObject &payload)
{
    return payload.value(QLatin1String("tool_input")).toObject();
}

std::optional<QString> sessionId(const QJsonObject &payload)
{
    return stringMember(payload, QLatin1String("session_id"));
}

QString describeTool(const QString &toolName, const QJsonObject &input)
{
    return TranscriptIndex::describeTool(toolName, input);
}

EventOutcome applyEvent(const QJsonObject &payload, HookLive &state, Date now)
{
    EventOutcome outcome;
    const QString event = stringMember(payload, QLatin1String("hook_event_name")).value_or(QString());
    // Set before the event name is looked at, so an event with an unknown name still refreshes the
    // time and the folder but leaves the status alone.
    state.updatedAt = now;
    // An event without a folder keeps the last one known.
    if (const auto cwd = stringMember(payload, QLatin1String("cwd")))
        state.cwd = *cwd;
    const QString folder = TextUtil::lastPathComponent(state.cwd.value_or(QString()));

    if (event == QLatin1String("SessionStart")) {
        state.status = SessionStatus::idle;
        outcome.line = Activity::sessionStarted(folder, now);
    } else if (event == QLatin1String("UserPromptSubmit")) {
        state.status = SessionStatus::working;
        // A notice the agent sends as a prompt (a background agent finishing
        // arrives as "<task-notification>…") keeps the user's last prompt;
        // an event without a prompt clears it.
        const auto prompt = stringMember(payload, QLatin1String("prompt"));
        if (!prompt || TranscriptIndex::userWords(*prompt))
            state.prompt = prompt;
        // The tool label belongs to the previous turn. Within a turn it outlives PostToolUse,
        // until another tool replaces it or Stop clears it.
        state.tool.reset();
        outcome.refreshIndex = true;
    } else if (event == QLatin1String("PreToolUse") || event == QLatin1String("PostToolUse")) {
        state.status = SessionStatus::working;
        if (const auto toolName = stringMember(payload, QLatin1String("tool_name")))
            state.tool = describeTool(*toolName, toolInput(payload));
        // Both tool events share this branch, but a PreToolUse must leave prompts alone: the tool
        // has not run yet and may still be waiting for an answer.
        outcome.dropSessionPrompts = event == QLatin1String("PostToolUse");
    } else if (event == QLatin1String("Notification")) {
        const QString message = stringMember(payload, QLatin1String("message")).value_or(QString());
        state.message = message;
        // The notification's kind is told from its wording, in any letter case. A permission
        // notice adds no activity line here, because handlePermission pushes one for the prompt
        // itself.
        if (message.toLower().contains(QLatin1String("permission"))) {
            state.status = SessionStatus::needsYou;
        } else {
            state.status = SessionStatus::idle;
            outcome.line = Activity::waiting(folder, message, now);
        }
    } else if (event == QLatin1String("Stop")) {
        state.status = SessionStatus::idle;
        state.tool.reset();
        outcome.refreshIndex = true;
    } else if (event == QLatin1String("SessionEnd")) {
        state.status = SessionStatus::done;
    }
    return outcome;
}

// Uses nothing but its arguments, since the server calls it on the listener's thread. The order
// matters: the summary may reuse the identifying text, and the line feeds are searched last, in
// the text made from the filled request.
PermissionRequest readPermission(const QJsonObject &payload, Date now)
{
    PermissionRequest request;
    request.sessionId = sessionId(payload).value_or(QString());
    request.cwd = stringMember(payload, QLatin1String("cwd")).value_or(QString());
    // The fallback keeps the label and the rule from starting with an empty tool name.
    request.toolName = stringMember(payload, QLatin1String("tool_name")).value_or(defaultToolName);
    const QJsonObject input = toolInput(payload);
    request.identifyingText = identifyingInput(request.toolName, input);
    if (const auto command = shellCommand(request.toolName, input))
        request.summary = *command;
    else if (input.contains(QLatin1String("command")))
        request.summary = request.identifyingText; // never the command alone
    else
        request.summary = describeTool(request.toolName, input);
    request.textLineFeeds = LineFeeds::of(SessionTexts::permissionText(request));
    request.receivedAt = now;
    return request;
}

QString alwaysAllowRule(const PermissionRequest &request)
{
    // Bash running "git status" gives "Bash|$ git status".
    return request.toolName + QLatin1Char('|') + request.identifyingText;
}

bool hasAlwaysAllowRule(const QStringList &rules, const PermissionRequest &request)
{
    // Comparing sizes first rejects most rules cheaply and keeps the index below in range: a rule
    // of this length has at least one character after the tool name. For Bash and "$ ls" the
    // length is 4 + 1 + 4 = 9.
    const qsizetype length = request.toolName.size() + 1 + request.identifyingText.size();
    return std::any_of(rules.cbegin(), rules.cend(), [&](const QString &rule) {
        return rule.size() == length && rule.startsWith(request.toolName) && rule.at(request.toolName.size()) == u'|'
            && QStringView(rule).sliced(request.toolName.size() + 1) == request.identifyingText;
    });
}

} // namespace HookHandling

// --- the store's hook members

void AppStore::startHookServer()
{
    // The old server is destroyed before a new one is made, so two never compete for a port; while
    // quitting, nothing takes its place.
    m_hookServer.reset();
    if (m_quit)
        return;
    HookServer::Callbacks callbacks;
    callbacks.onEvent = [this](const QJsonObject &payload) { handleHookEvent(payload); };
    // The prompt's texts are read on the listener's thread; only its time is the store's.
    callbacks.readPermission = [](const QJsonObject &payload) { return HookHandling::readPermission(payload, Date()); };
    callbacks.onPermission = [this](const QJsonObject &, const PermissionRequest &prompt,
                                    const HookServer::Reply &reply) {
        // The server's reply is copied into the closure, so it can be called long after this
        // callback returns. The request id ties the held prompt to its connection for
        // onConnectionLost.
        handlePermission(prompt, [reply](std::optional<PermissionDecision> decision) { reply(decision); },
                         reply.requestId());
    };
    callbacks.onState = [this](bool running, const std::optional<QString> &error) {
        setHookServerState(running, error);
    };
    callbacks.onConnectionLost = [this](quint64 requestId, const QJsonObject &) {
        permissionConnectionClosed(requestId);
    };
    m_hookServer = std::make_unique<HookServer>(HookInstaller::token(), this, std::move(callbacks));

    const int port = int(m_settings.hookPort);
    // Hooks are written only for a port we actually listen on. Out-of-date
    // entries are rewritten off this thread; a failure is not shown.
    if (m_hookServer->start(port) && m_hookOperation == HookOperation::none) {
        setHookOperation(HookOperation::upgrading);
        // The port is captured by value, so the detached work does not read the settings. An
        // upgrade that reports false leaves the installed flag as it was.
        runDetached(this, [port] { return HookInstaller::upgrade(port); }, [this](bool upgraded) {
            if (upgraded)
                setHooksInstalled(true);
            setHookOperation(HookOperation::none);
        });
    }
}

void AppStore::handleHookEvent(const QJsonObject &payload)
{
    const auto sessionId = HookHandling::sessionId(payload);
    if (!sessionId)
        return;
    const Date now = m_env.clock();
    // A copy is changed and then stored back; a session not seen before starts idle.
    HookLive state = m_hookLive.value(*sessionId, HookLive{SessionStatus::idle, {}, {}, {}, {}, now});
    const HookHandling::EventOutcome outcome = HookHandling::applyEvent(payload, state, now);
    if (outcome.line)
        pushActivity(*outcome.line);
    // The tool has run, so its question was settled elsewhere. The held replies are discarded
    // without being called.
    if (outcome.dropSessionPrompts)
        removePrompts([&](const PermissionRequest &request) { return request.sessionId == *sessionId; });
    // Stored before the sessions are updated, so that anything reading the map from there sees
    // this event.
    m_hookLive.insert(*sessionId, state);
    updateSessions({*sessionId});
    // Put off to the next turn of the event loop, so the event is fully handled first. With the
    // store as context, the call is dropped if the store is destroyed before then.
    if (outcome.refreshIndex)
        QTimer::singleShot(0, this, [this] { refreshIndex(false); });
}

void AppStore::handlePermission(const QJsonObject &payload, Reply reply, quint64 requestId)
{
    handlePermission(HookHandling::readPermission(payload, Date()), std::move(reply), requestId);
}

void AppStore::handlePermission(PermissionRequest request, Reply reply, quint64 requestId)
{
    const Date now = m_env.clock();
    // Replaces the time stamped on the listener's thread, so the prompt and its activity line
    // carry the same moment of the store's clock.
    request.receivedAt = now;
    // A matching rule answers before anything is held, so the user sees no prompt, activity line
    // or notice.
    if (HookHandling::hasAlwaysAllowRule(m_settings.alwaysAllowRules, request)) {
        reply(PermissionDecision::allow);
        return;
    }
    // Its connection is already gone: there is nobody left to answer.
    if (requestId != 0 && m_closedRequests.remove(requestId))
        return;

    // The reply and the id mapping are in place before the signal goes out, so a slot that decides
    // at once finds them.
    m_replies.insert(request.id, std::move(reply));
    if (requestId != 0)
        m_promptsByRequest.insert(requestId, request.id);
    m_permissions.append(request);
    emit permissionsChanged();
    updateSessions({request.sessionId});
    pushActivity(Activity::permissionNeeded(request, now));
    // The notch first: the notice may have to find the desktop's notification service.
    if (m_settings.expandOnPermission && m_onExpandNotch)
        m_onExpandNotch();
    if (m_settings.notifyOnPermission) {
        const Activity::Notice notice = Activity::permissionNotice(request);
        notify(notice.title, notice.body);
    }
}

// Only a pending prompt is answered: a second click, or a row answered after
// the notch card, finds it gone and changes nothing.
void AppStore::decide(const PermissionRequest &answered, PermissionDecision decision)
{
    // Prompts whose connection is gone must leave the list first, or the search below could find
    // one that no longer has a reply.
    dropClosedPrompts();
    const auto pending = std::find_if(m_permissions.cbegin(), m_permissions.cend(),
                                      [&](const PermissionRequest &request) { return request.id == answered.id; });
    if (pending == m_permissions.cend())
        return;
    // The stored prompt, not the caller's copy: the reference may point into
    // m_permissions, which this empties.
    const PermissionRequest request = *pending;
    if (decision == PermissionDecision::alwaysAllow) {
        const QString rule = HookHandling::alwaysAllowRule(request);
        updateSettings([&](AppSettings &settings) { settings.alwaysAllowRules.append(rule); });
    }
    // Taking the reply out of the map before calling it ensures that it runs at most once.
    if (const Reply reply = m_replies.take(request.id))
        reply(decision);
    removePrompts([&](const PermissionRequest &prompt) { return prompt.id == request.id; });
    // The map is keyed by connection request, so the prompt's entry has to be found by value.
    // Erasing returns the next iterator, which keeps the loop valid.
    for (auto it = m_promptsByRequest.begin(); it != m_promptsByRequest.end();) {
        it = it.value() == request.id ? m_promptsByRequest.erase(it) : std::next(it);
    }
    pushActivity(Activity::decided(request, decision, m_env.clock()));
    updateSessions({request.sessionId});
}

// Marks the prompt as closed and leaves m_permissions untouched; the next reader drops it through
// dropClosedPrompts, even before the announcement has run.
void AppStore::permissionConnectionClosed(quint64 requestId)
{
    const auto it = m_promptsByRequest.constFind(requestId);
    if (it == m_promptsByRequest.constEnd()) {
        // Lost before its prompt was held; the prompt must not be held then.
        m_closedRequests.insert(requestId);
        return;
    }
    const QUuid promptId = it.value();
    m_promptsByRequest.erase(it);
    m_replies.remove(promptId);
    m_closedPrompts.insert(promptId);
    // The exchange returns the old flag, so a burst of losses posts one announcement: three before
    // the event loop turns still lead to a single queued call.
    if (!std::exchange(m_closedAnnouncementPosted, true))
        QMetaObject::invokeMethod(this, &AppStore::announceClosedPrompts, Qt::QueuedConnection);
}

const QList<PermissionRequest> &AppStore::permissions() const
{
    dropClosedPrompts();
    return m_permissions;
}

// Runs inside the const getter, so it emits nothing. It records the affected sessions and sets
// m_closedUnannounced instead, and announceClosedPrompts tells the views later.
void AppStore::dropClosedPrompts() const
{
    if (m_closedPrompts.isEmpty())
        return;
    const qsizetype before = m_permissions.size();
    // The session ids are gathered before the removal, which destroys the requests that hold them.
    for (const PermissionRequest &request : std::as_const(m_permissions)) {
        if (m_closedPrompts.contains(request.id))
            m_droppedSessions.append(request.sessionId);
    }
    m_permissions.removeIf([this](const PermissionRequest &request) { return m_closedPrompts.contains(request.id); });
    m_closedPrompts.clear();
    // A marked prompt may already have left the list another way, for instance by being answered;
    // then nothing changed and there is nothing to announce.
    if (m_permissions.size() != before)
        m_closedUnannounced = true;
}

void AppStore::announceClosedPrompts()
{
    // Cleared first, so a loss that comes in during the signals below posts an announcement of its
    // own.
    m_closedAnnouncementPosted = false;
    dropClosedPrompts();
    if (!std::exchange(m_closedUnannounced, false))
        return;
    QStringList sessions = std::exchange(m_droppedSessions, {});
    // Two dropped prompts of one session need a single update.
    sessions.removeDuplicates();
    emit permissionsChanged();
    updateSessions(sessions);
}

// Discards the replies of matching prompts without calling them, so a caller that wants an answer
// sent must do so first, as decide does. The predicate runs twice on a prompt and must give the
// same result both times. The signal is emitted even when nothing matched.
void AppStore::removePrompts(const std::function<bool(const PermissionRequest &)> &matches)
{
    dropClosedPrompts();
    for (const PermissionRequest &request : std::as_const(m_permissions)) {
        if (matches(request))
            m_replies.remove(request.id);
    }
    m_permissions.removeIf(matches);
    emit permissionsChanged();
}

// Returns false when another operation is under way, and then done is not called. A listener that
// is not ready returns true and reports its error through done, before this returns.
bool AppStore::installHooks(QObject *context, HookDone done)
{
    const int port = int(m_settings.hookPort);
    if (m_hookOperation != HookOperation::none)
        return false;
    // Hooks written for a port without a listener would send their events nowhere, so the server
    // must be listening on the very port in the settings.
    if (!m_hookServer || !m_hookServer->isListening() || m_hookServer->port() != port) {
        if (context && done)
            done(QStringLiteral("The hook listener is not running on port %1").arg(port));
        return true;
    }
    return runHookOperation(
        HookOperation::connecting,
        [port]() -> HookOutcome {
            QString error;
            if (HookInstaller::install(port, &error))
                return std::nullopt;
            return error;
        },
        context, std::move(done));
}

// Unlike installing, this needs no running listener. An empty outcome means success, otherwise it
// holds the error text.
bool AppStore::uninstallHooks(QObject *context, HookDone done)
{
    if (m_hookOperation != HookOperation::none)
        return false;
    return runHookOperation(
        HookOperation::disconnecting,
        []() -> HookOutcome {
            QString error;
            if (HookInstaller::uninstall(&error))
                return std::nullopt;
            return error;
        },
        context, std::move(done));
}

// Callers check that no operation is running before they come here. The state is set before the
// work is detached, which is what turns away a second request meanwhile.
bool AppStore::runHookOperation(HookOperation operation, std::function<HookOutcome()> change, QObject *context,
                                HookDone done)
{
    setHookOperation(operation);
    runDetached(this, std::move(change),
                [this, operation, context = QPointer<QObject>(context), done = std::move(done)](HookOutcome outcome) {
                    // Success sets the flag to true after connecting and to false after
                    // disconnecting; a failure keeps the earlier value.
                    if (!outcome)
                        setHooksInstalled(operation == HookOperation::connecting);
                    // Reset before done is called, so that done may start another operation.
                    setHookOperation(HookOperation::none);
                    // The QPointer turns null when the context is destroyed, so done never runs
                    // for an object that is gone. Without a context it is not called at all.
                    if (context && done)
                        done(outcome);
                });
    return true;
}
