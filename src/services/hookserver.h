#pragma once

#include "core/permissiondecision.h"
#include "core/permissionrequest.h"
#include "services/hookrequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class HookListener;
struct HookPendingPermission;

// The loopback HTTP listener that Claude Code's hook commands post to. It
// answers an ordinary event at once, holds a permission request open until
// its reply is called, refuses requests from web pages (they carry an Origin
// header) and requests without the hook token. It listens on 127.0.0.1 only,
// on its own thread "tarnwick.hooks"; a body of 64 KiB or more is parsed on a
// second one, "tarnwick.hooks.read", so the requests that arrive meanwhile are
// served at once; requests of one session still reach the callbacks in the
// order they came. Otherwise requests are served in the order their
// connections came, as far as their bytes are there. The callbacks run as
// queued calls on the context object given to the constructor, which must
// outlive the server.
class HookServer
{
public:
    using Request = HookRequest;

    // Connections kept while their head has not shown whether they may be
    // served; a new one makes the one silent longest give way. Admitted
    // connections, such as held permission prompts, do not count.
    static constexpr int maxWaitingConnections = 64;

    // Answers one held permission request. May be called from any thread and
    // any number of times: only a first call made while the connection is
    // still open sends anything; no decision sends the 204 answer.
    class Reply
    {
    public:
        Reply() = default;
        void operator()(std::optional<PermissionDecision> decision) const;
        // Names the request in the lost-connection call.
        quint64 requestId() const;

    private:
        friend class HookListener;
        explicit Reply(std::shared_ptr<HookPendingPermission> pending) : m_pending(std::move(pending)) {}
        std::shared_ptr<HookPendingPermission> m_pending;
    };

    struct Callbacks
    {
        // Payloads are the request body when it is a JSON object, else empty.
        std::function<void(const QJsonObject &payload)> onEvent;
        // Reads a permission request's prompt away from the context's thread,
        // so a body of megabytes costs it nothing to take apart: on the
        // listener's thread, or for a big body on the thread that parsed it.
        std::function<PermissionRequest(const QJsonObject &payload)> readPermission;
        // The prompt is what readPermission made of the payload (a default one without it).
        std::function<void(const QJsonObject &payload, const PermissionRequest &prompt, const Reply &reply)>
            onPermission;
        std::function<void(bool running, const std::optional<QString> &error)> onState;
        // A permission request's connection ended before its reply: its id and payload.
        std::function<void(quint64 requestId, const QJsonObject &payload)> onConnectionLost;
    };

    HookServer(const QString &token, QObject *context, Callbacks callbacks);
    ~HookServer();
    HookServer(const HookServer &) = delete;
    HookServer &operator=(const HookServer &) = delete;

    // Stops any listener, then listens on 127.0.0.1:port. Reports the outcome
    // through onState and returns whether the listener now runs, so no hooks
    // get written for a port it could not take.
    bool start(int port);
    // Stops listening; connections already accepted still get their answers.
    void stop();
    // The port of the last successful start; 0 before.
    quint16 port() const { return m_port; }
    // How long a connection may take to deliver its whole request (30 s).
    void setRequestTimeout(int milliseconds);
    bool isListening() const { return m_listening; }

    // The exact bytes sent for a status line and body (an empty body gives 204).
    static QByteArray response(QByteArrayView status, QByteArrayView body);
    // The JSON Claude Code reads as the hook's decision; empty for no decision.
    static QByteArray decisionBody(std::optional<PermissionDecision> decision);

private:
    void report(bool running, const std::optional<QString> &error);

    QObject *m_context;
    Callbacks m_callbacks;
    QThread m_thread;
    HookListener *m_listener = nullptr;
    std::shared_ptr<struct HookListenerLink> m_link;
    quint16 m_port = 0;
    bool m_listening = false;
};
