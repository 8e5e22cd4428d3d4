#include "services/hookserver.h"

#include "services/hooktoken.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimerEvent>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<quint64> lastRequestId{0};

QJsonObject payloadOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

const QString originHeader = QStringLiteral("origin");
const QString tokenHeader = QStringLiteral("x-tarnwick-token");
const QString expectHeader = QStringLiteral("expect");
const QString healthPath = QStringLiteral("/health");
const QString permissionPath = QStringLiteral("/hook/permission");

} // namespace

// Lets replies reach the listener's thread from any thread, and tells them
// when the listener is gone.
struct HookListenerLink
{
    QMutex mutex;
    HookListener *listener = nullptr;
};

// One held permission request: `done` decides which of the reply and the end
// of the connection takes effect.
struct HookPendingPermission
{
    quint64 id = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<HookListenerLink> link;
};

class HookConnection;

// Lives on the "tarnwick.hooks" thread with the TCP server and every connection.
class HookListener : public QObject
{
public:
    HookListener(const QByteArray &token, QObject *context, const HookServer::Callbacks &callbacks,
                 std::shared_ptr<HookListenerLink> link)
        : m_token(token), m_tokenUsable(HookToken::isAcceptable(QString::fromLatin1(token))), m_context(context),
          m_callbacks(callbacks), m_link(std::move(link))
    {
    }
    // Closes the server and every connection, on the listener's thread.
    void shutDown();

    std::optional<QString> listen(quint16 port);
    void close()
    {
        delete m_server;
        m_server = nullptr;
    }

    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int milliseconds) { m_requestTimeout = milliseconds; }
    bool admits(const HookRequest &request) const;
    void handle(HookConnection *connection, const HookRequest &request);
    void answer(quint64 requestId, const QByteArray &bytes);
    void connectionEnded(HookConnection *connection);

    template<class Call>
    void post(Call call)
    {
        QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
    }

private:
    QByteArray m_token;
    bool m_tokenUsable; // a token unfit for shell text admits no one
    QObject *m_context;
    HookServer::Callbacks m_callbacks;
    std::shared_ptr<HookListenerLink> m_link;
    QTcpServer *m_server = nullptr;
    QHash<quint64, HookConnection *> m_held;
    int m_requestTimeout = 30'000;
};

// One accepted connection, on its raw descriptor: a hook sends one small
// request per connection, so the plain system calls are all it needs.
class HookConnection : public QObject
{
public:
    HookConnection(qintptr descriptor, HookListener *listener)
        : QObject(listener), m_listener(listener), m_fd(int(descriptor)),
          m_notifier(descriptor, QSocketNotifier::Read, this)
    {
        m_deadline = startTimer(listener->requestTimeout(), Qt::CoarseTimer);
        connect(&m_notifier, &QSocketNotifier::activated, this, &HookConnection::readable);
    }
    ~HookConnection() override { closeDescriptor(); }

    // Sends the one answer of this connection and closes it.
    void respond(const QByteArray &bytes)
    {
        if (m_answered || m_ended)
            return;
        m_answered = true;
        send(bytes); // errors are not reported: the connection closes either way
        end();
    }

    // Keeps the connection open for a permission reply.
    void hold(std::shared_ptr<HookPendingPermission> pending, const QJsonObject &payload)
    {
        m_pending = std::move(pending);
        m_payload = payload;
    }
    const std::shared_ptr<HookPendingPermission> &pending() const { return m_pending; }
    const QJsonObject &payload() const { return m_payload; }

    // The listener is going away: the descriptor closes with this object.
    void detach()
    {
        m_notifier.setEnabled(false);
        m_ended = true;
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == m_deadline)
            end();
    }

private:
    void readable()
    {
        // Bounded per wake-up, so one client streaming bytes cannot hold the thread.
        char chunk[64 * 1024];
        for (int round = 0; round < 16 && !m_ended; ++round) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                if (!m_handled) // one request per connection: later bytes are not ours to read
                    take(QByteArrayView(chunk, n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            end(); // the client finished sending, or the connection failed
            return;
        }
    }

    void take(QByteArrayView bytes)
    {
        switch (m_reader.append(bytes)) {
        case HookRequest::Status::complete:
            m_handled = true;
            stopDeadline();
            m_listener->handle(this, m_reader.request());
            break;
        case HookRequest::Status::refused:
            end();
            break;
        case HookRequest::Status::incomplete:
            continueIfExpected();
            break;
        }
    }

    // curl asks for a go-ahead before a larger body and otherwise waits a
    // second for it; give it at once to requests that will be served.
    void continueIfExpected()
    {
        if (m_continued || !m_reader.hasHead())
            return;
        const HookRequest &head = m_reader.request();
        if (head.headers.value(expectHeader).compare(u"100-continue", Qt::CaseInsensitive) != 0)
            return;
        m_continued = true;
        if (m_listener->admits(head))
            send("HTTP/1.1 100 Continue\r\n\r\n");
    }

    void send(QByteArrayView bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // a fresh connection's send buffer always takes an answer this small
            sent += n;
        }
    }

    void stopDeadline()
    {
        if (m_deadline)
            killTimer(m_deadline);
        m_deadline = 0;
    }

    void closeDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        stopDeadline();
        m_notifier.setEnabled(false);
        closeDescriptor();
        m_listener->connectionEnded(this);
        deleteLater();
    }

    HookListener *m_listener;
    int m_fd;
    QSocketNotifier m_notifier;
    HookRequestReader m_reader;
    int m_deadline = 0;
    bool m_handled = false;
    bool m_continued = false;
    bool m_answered = false;
    bool m_ended = false;
    std::shared_ptr<HookPendingPermission> m_pending;
    QJsonObject m_payload;
};

// Hands each accepted descriptor over as it is, without a QTcpSocket around it.
class HookTcpServer : public QTcpServer
{
public:
    HookTcpServer(HookListener *listener) : QTcpServer(listener), m_listener(listener) {}

protected:
    void incomingConnection(qintptr descriptor) override { new HookConnection(descriptor, m_listener); }

private:
    HookListener *m_listener;
};

void HookListener::shutDown()
{
    close();
    for (HookConnection *connection : findChildren<HookConnection *>(Qt::FindDirectChildrenOnly)) {
        connection->detach();
        connectionEnded(connection); // a held request is lost
        delete connection;
    }
}

std::optional<QString> HookListener::listen(quint16 port)
{
    close();
    auto *server = new HookTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        const QString error = server->serverError() == QAbstractSocket::AddressInUseError
            ? QStringLiteral("Port %1 is already in use by another app").arg(port)
            : QStringLiteral("Could not listen on port %1: %2").arg(port).arg(server->errorString());
        delete server;
        return error;
    }
    m_server = server;
    return std::nullopt;
}

bool HookListener::admits(const HookRequest &request) const
{
    if (request.headers.contains(originHeader))
        return false;
    if (request.path == healthPath)
        return true;
    const auto presented = request.headers.constFind(tokenHeader);
    return presented != request.headers.cend() && m_tokenUsable && HookToken::matches(presented->toUtf8(), m_token);
}

void HookListener::handle(HookConnection *connection, const HookRequest &request)
{
    if (request.headers.contains(originHeader)) {
        connection->respond(HookServer::response("403 Forbidden", "{}"));
        return;
    }
    if (!admits(request)) {
        connection->respond(HookServer::response("401 Unauthorized", "{}"));
        return;
    }
    const QJsonObject payload = payloadOf(request.body);
    if (request.path == permissionPath) {
        auto pending = std::make_shared<HookPendingPermission>();
        pending->id = ++lastRequestId;
        pending->link = m_link;
        connection->hold(pending, payload);
        m_held.insert(pending->id, connection);
        post([onPermission = m_callbacks.onPermission, payload, reply = HookServer::Reply(pending)] {
            if (onPermission)
                onPermission(payload, reply);
        });
    } else if (request.path == healthPath) {
        connection->respond(HookServer::response("200 OK", R"({"ok":true})"));
    } else {
        connection->respond(HookServer::response("200 OK", "{}"));
        post([onEvent = m_callbacks.onEvent, payload] {
            if (onEvent)
                onEvent(payload);
        });
    }
}

void HookListener::answer(quint64 requestId, const QByteArray &bytes)
{
    if (HookConnection *connection = m_held.take(requestId))
        connection->respond(bytes);
}

void HookListener::connectionEnded(HookConnection *connection)
{
    const auto &pending = connection->pending();
    if (!pending)
        return;
    m_held.remove(pending->id);
    if (pending->done.exchange(true))
        return;
    post([onLost = m_callbacks.onConnectionLost, id = pending->id, payload = connection->payload()] {
        if (onLost)
            onLost(id, payload);
    });
}

void HookServer::Reply::operator()(std::optional<PermissionDecision> decision) const
{
    if (!m_pending || m_pending->done.exchange(true))
        return;
    const QByteArray body = decisionBody(decision);
    const QByteArray bytes = response(body.isEmpty() ? QByteArrayView("204 No Content") : "200 OK", body);
    const quint64 id = m_pending->id;
    QMutexLocker lock(&m_pending->link->mutex);
    if (HookListener *listener = m_pending->link->listener)
        QMetaObject::invokeMethod(listener, [listener, id, bytes] { listener->answer(id, bytes); },
                                  Qt::QueuedConnection);
}

quint64 HookServer::Reply::requestId() const
{
    return m_pending ? m_pending->id : 0;
}

HookServer::HookServer(const QString &token, QObject *context, Callbacks callbacks)
    : m_context(context), m_callbacks(std::move(callbacks)), m_link(std::make_shared<HookListenerLink>())
{
    m_listener = new HookListener(token.toUtf8(), context, m_callbacks, m_link);
    m_link->listener = m_listener;
    m_thread.setObjectName(QStringLiteral("tarnwick.hooks"));
    m_listener->moveToThread(&m_thread);
    m_thread.start();
}

HookServer::~HookServer()
{
    {
        QMutexLocker lock(&m_link->mutex);
        m_link->listener = nullptr;
    }
    HookListener *listener = m_listener;
    QMetaObject::invokeMethod(listener, [listener] { listener->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete listener; // nothing of it is left on the stopped thread but the object itself
}

bool HookServer::start(int port)
{
    stop();
    if (port < 1024 || port > 65535) {
        report(false, QStringLiteral("Invalid port %1").arg(port));
        return false;
    }
    std::optional<QString> error;
    HookListener *listener = m_listener;
    QMetaObject::invokeMethod(listener, [&] { error = listener->listen(quint16(port)); },
                              Qt::BlockingQueuedConnection);
    m_listening = !error;
    if (m_listening)
        m_port = quint16(port);
    report(m_listening, error);
    return m_listening;
}

void HookServer::setRequestTimeout(int milliseconds)
{
    HookListener *listener = m_listener;
    QMetaObject::invokeMethod(listener, [=] { listener->setRequestTimeout(milliseconds); },
                              Qt::BlockingQueuedConnection);
}

void HookServer::stop()
{
    HookListener *listener = m_listener;
    QMetaObject::invokeMethod(listener, [listener] { listener->close(); }, Qt::BlockingQueuedConnection);
    m_listening = false;
}

void HookServer::report(bool running, const std::optional<QString> &error)
{
    QMetaObject::invokeMethod(m_context, [onState = m_callbacks.onState, running, error] {
        if (onState)
            onState(running, error);
    }, Qt::QueuedConnection);
}

QByteArray HookServer::response(QByteArrayView status, QByteArrayView body)
{
    if (body.isEmpty())
        return QByteArrayLiteral("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    QByteArray bytes;
    bytes.reserve(120 + body.size());
    bytes += "HTTP/1.1 ";
    bytes += status;
    bytes += "\r\nContent-Type: application/json\r\nContent-Length: ";
    bytes += QByteArray::number(body.size());
    bytes += "\r\nConnection: close\r\n\r\n";
    bytes += body;
    return bytes;
}

QByteArray HookServer::decisionBody(std::optional<PermissionDecision> decision)
{
    if (!decision)
        return {};
    if (*decision == PermissionDecision::deny) {
        return QByteArrayLiteral(R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest",)"
                                 R"("decision":{"behavior":"deny","message":"Denied from Tarnwick"}}})");
    }
    return QByteArrayLiteral(
        R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})");
}
