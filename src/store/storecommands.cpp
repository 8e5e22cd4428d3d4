/*
 * Carries out the user's commands on the store: replying to a session, pinning widgets and
 * stopping dev servers. send checks the request, marks the session busy and starts a shell that
 * runs the agent's resume line. Its output flows through appendChatStream into m_chatStreams until
 * finishReply or the failed-start handler clears the busy mark. The id in m_chatBusy keeps a
 * second reply from running beside the first, so each way a process can end has to remove it.
 */
#include "store/storecommands.h"

#include "platform/loginshell.h"
#include "store/appstore.h"

#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace StoreCommands {

bool isValidSessionId(const QString &id)
{
    if (id.isEmpty() || id.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : id) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<QString> replyCommandLine(AgentKind agent)
{
    QString prefix;
    switch (agent) {
    case AgentKind::claude:
        prefix = QStringLiteral("claude -p --resume ");
        break;
    case AgentKind::codex:
        prefix = QStringLiteral("codex exec resume ");
        break;
    default:
        return std::nullopt;
    }
    // The variables expand inside double quotes, so spaces and line breaks don't split a reply.
    // For Claude the line is: claude -p --resume "$TARNWICK_SESSION" -- "$TARNWICK_REPLY"
    return prefix + "\"$" + sessionVariable + "\" -- \"$" + replyVariable + '"';
}

QString startFailure(AgentKind agent, const QString &reason)
{
    return QLatin1String("Could not start ") + Agents::name(agent) + QLatin1String(": ") + reason;
}

} // namespace StoreCommands

// --- the store's command members

bool AppStore::send(const QString &text, const AgentSession &session)
{
    // A busy session is refused without touching its stream, which still belongs to the running
    // reply.
    if (text.isEmpty() || !Agents::hasTranscripts(session.agent) || m_chatBusy.contains(session.id))
        return false;
    // The handlers below run after send has returned, when the session reference may no longer
    // hold, so they capture copies such as this one.
    const QString id = session.id;
    const auto commandLine = StoreCommands::replyCommandLine(session.agent);
    if (!commandLine || !StoreCommands::isValidSessionId(id)) {
        m_chatStreams.insert(id, StoreCommands::startFailure(session.agent, QStringLiteral("not a valid session identifier")));
        emit chatStreamsChanged();
        return false;
    }

    // Set before the process starts, so code reacting to the signals already finds the session
    // busy and its stream emptied for the new reply.
    m_chatBusy.insert(id);
    emit chatBusyChanged();
    m_chatStreams.insert(id, QString());
    emit chatStreamsChanged();

    auto *process = new QProcess(this);
    process->setProgram(m_env.shell.isEmpty() ? LoginShell::path() : m_env.shell);
    process->setArguments({QStringLiteral("-lc"), *commandLine});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(StoreCommands::sessionVariable, id);
    environment.insert(StoreCommands::replyVariable, text);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(session.cwd.isEmpty() ? m_env.home : session.cwd);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A program that reads its input gets end of file at once instead of waiting for text that
    // never comes.
    process->setStandardInputFile(QProcess::nullDevice());

    // One decoder for the whole reply, so a character split across two reads survives.
    auto decoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    connect(process, &QProcess::readyRead, this, [this, process, decoder, id] {
        const QByteArray bytes = process->readAll();
        if (!bytes.isEmpty())
            appendChatStream(id, decoder->decode(bytes));
    });
    connect(process, &QProcess::finished, this, [this, process, decoder, id] {
        // Picks up output that was still unread at the exit, before the process is released and
        // the session is marked free.
        const QByteArray rest = process->readAll();
        if (!rest.isEmpty())
            appendChatStream(id, decoder->decode(rest));
        process->deleteLater();
        finishReply(id);
    });

    // Started without waiting: a slow start (a login shell reading its files,
    // a sleeping disk) never holds the window.
    connect(process, &QProcess::started, this, [this, id, text] { emit replyStarted(id, text); });
    const AgentKind agent = session.agent;
    connect(process, &QProcess::errorOccurred, this, [this, process, id, agent](QProcess::ProcessError error) {
        // A crash is still followed by finished, which cleans up. After FailedToStart no finished
        // comes, so this handler has to free the process and clear the busy mark itself.
        if (error != QProcess::FailedToStart)
            return;
        const QString reason = process->errorString();
        process->disconnect(this);
        process->deleteLater();
        m_chatBusy.remove(id);
        emit chatBusyChanged();
        m_chatStreams.insert(id, StoreCommands::startFailure(agent, reason));
        emit chatStreamsChanged();
    });
    process->start();
    return true;
}

void AppStore::appendChatStream(const QString &sessionId, const QString &text)
{
    if (text.isEmpty())
        return;
    m_chatStreams[sessionId].append(text);
    emit chatStreamsChanged();
}

void AppStore::finishReply(const QString &sessionId)
{
    m_chatBusy.remove(sessionId);
    emit chatBusyChanged();
    refreshIndex(false);
}

void AppStore::pinWidget(WidgetKind kind, const std::optional<QString> &sessionId)
{
    // Empty optionals compare equal, so a widget without a session is pinned once per kind.
    for (const WidgetSpec &widget : m_widgets) {
        if (widget.kind == kind && widget.sessionId == sessionId)
            return;
    }
    WidgetSpec spec;
    spec.kind = kind;
    spec.sessionId = sessionId;
    updateWidgets([&](QList<WidgetSpec> &widgets) { widgets.append(spec); });
    if (m_onWidgetsChanged)
        m_onWidgetsChanged();
}

void AppStore::unpinWidget(const QUuid &widgetId)
{
    const QUuid id = widgetId; // may point into the list being changed
    updateWidgets([&](QList<WidgetSpec> &widgets) {
        widgets.removeIf([&](const WidgetSpec &widget) { return widget.id == id; });
    });
    if (m_onWidgetsChanged)
        m_onWidgetsChanged();
}

void AppStore::killServer(const DevServer &server)
{
    // The list may be seconds old: signal only a process that still holds the
    // port, and never init, a process group or ourselves.
    const bool mayStop = server.pid > 1 && server.pid != ::getpid() && m_env.listensOn
        && m_env.listensOn(server.pid, server.port);
    if (mayStop)
        ::kill(server.pid, SIGTERM);

    // Copied before the removal, because server may refer to an entry of m_servers. The entry goes
    // whether or not a signal was sent.
    const QString id = server.id();
    m_servers.removeIf([&](const DevServer &entry) { return entry.id() == id; });
    emit serversChanged();

    QTimer::singleShot(1500, this, [this] { refreshProcesses(); });
}
