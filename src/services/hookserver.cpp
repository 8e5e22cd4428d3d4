#include "services/hookserver.h"

#include "services/hookcloser.h"
#include "services/hookpayload.h"
#include "services/hooktoken.h"

#include <QHash>
#include <QMutex>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QTimerEvent>
#include <QVarLengthArray>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<quint64> lastRequestId{0};

const QString originHeader = QStringLiteral("origin");
const QString tokenHeader = QStringLiteral("x-tarnwick-token");
const QString expectHeader = QStringLiteral("expect");
const QString healthPath = QStringLiteral("/health");
const QString permissionPath = QStringLiteral("/hook/permission");
const QString sessionIdMember = QStringLiteral("session_id");

// Connections taken from the kernel's queue in one go before other work runs.
constexpr int acceptsPerWakeUp = 64;
// How long accepting rests when the process is out of file descriptors.
constexpr int resourcePauseMs = 100;
// Bodies this large are read on a worker thread, so that the requests that
// come meanwhile are not held up; smaller ones cost less than the hand-over.
constexpr qsizetype readAwayFrom = 64 * 1024;
// Bodies given to the worker and not yet read back. Past this the listener
// reads them itself, so a flood of big bodies cannot pile up in memory.
constexpr int maxBodiesAway = 4;

// Errors are not reported: the connection closes either way, and a fresh
// connection's send buffer always takes an answer this small.
void sendAll(int descriptor, QByteArrayView bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(descriptor, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += n;
    }
}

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

// One admitted request on its way to the context, once its body is read.
struct HookDelivery
{
    std::shared_ptr<HookPendingPermission> pending; // set for a permission request
    QJsonObject payload;
    PermissionRequest prompt;
    bool ready = false;
};

// A stranger's connection taken in this wake-up, with the answer it is owed.
struct HookRefused
{
    int descriptor;
    std::optional<QByteArray> answer;
};

class HookConnection;

// Lives on the "tarnwick.hooks" thread with the listening socket and every
// connection. A connection is admitted once its head shows it may be served;
// until then it costs at most the head's room, and at most
// HookServer::maxWaitingConnections such connections are kept.
class HookListener : public QObject
{
public:
    HookListener(const QByteArray &token, QObject *context, const HookServer::Callbacks &callbacks,
                 std::shared_ptr<HookListenerLink> link)
        : m_token(token), m_tokenUsable(HookToken::isAcceptable(QString::fromLatin1(token))), m_context(context),
          m_callbacks(callbacks), m_link(std::move(link)), m_resume(this)
    {
        m_parser.setMaxThreadCount(1);
        m_parser.setObjectName(QStringLiteral("tarnwick.hooks.read"));
        m_resume.setSingleShot(true);
        m_resume.setInterval(resourcePauseMs);
        connect(&m_resume, &QTimer::timeout, this, [this] {
            if (m_acceptor)
                m_acceptor->setEnabled(true);
        });
    }
    // Closes the listening socket and every connection, on the listener's thread.
    void shutDown();

    std::optional<QString> listen(quint16 port);
    void close();
    // Reads bodies still being read to the end and delivers nothing more.
    void stopDelivering();

    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int milliseconds) { m_requestTimeout = milliseconds; }
    // The answer that refuses a request by its head, or none when it may be served.
    std::optional<QByteArray> refusal(const HookRequest &head) const;
    void admitted(HookConnection *connection) { m_waiting.removeOne(connection); }
    void handle(HookConnection *connection, HookRequest request);
    // Closes a refused connection, off this thread when the closer keeps up;
    // one that was answered lingers there until its client has the answer.
    void closeRefused(int descriptor, bool answered)
    {
        if (!(answered ? m_closer.linger(descriptor) : m_closer.take(descriptor)))
            ::close(descriptor);
    }
    void answer(quint64 requestId, const QByteArray &bytes);
    void connectionEnded(HookConnection *connection);

    template<class Call>
    void post(Call call)
    {
        QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
    }

private:
    void acceptWaiting();
    void take(int descriptor, QVarLengthArray<HookRefused, acceptsPerWakeUp> &refused);
    void makeRoom();
    void readBody(HookDelivery &delivery, const QByteArray &body) const;
    // Requests of one session reach the context in the order they came: one
    // waits in its session's line while a body ahead of it is still read.
    void queue(const QString &session, std::shared_ptr<HookDelivery> delivery);
    void deliverReady(const QString &session);
    void deliver(const HookDelivery &delivery);
    // Reads what has come on connections taken before one whose request is
    // served now, oldest first (see handle()).
    static void readFirst(const QList<HookConnection *> &earlier);

    QByteArray m_token;
    bool m_tokenUsable; // a token unfit for shell text admits no one
    QObject *m_context;
    HookServer::Callbacks m_callbacks;
    std::shared_ptr<HookListenerLink> m_link;
    QTimer m_resume; // a child, so it moves to the listener's thread with it
    int m_socket = -1;
    QSocketNotifier *m_acceptor = nullptr;
    QHash<quint64, HookConnection *> m_held;
    QList<HookConnection *> m_waiting; // not admitted yet, oldest first
    QList<HookConnection *> m_unread;  // taken, their request not all read yet, oldest first
    int m_requestTimeout = 30'000;
    QHash<QString, std::deque<std::shared_ptr<HookDelivery>>> m_lines; // by session, while a body is read away
    QThreadPool m_parser; // one thread, so big bodies are read in the order they came
    int m_bodiesAway = 0;
    bool m_delivering = true;
    HookCloser m_closer;
};

// One accepted connection, on its raw descriptor: a hook sends one small
// request per connection, so the plain system calls are all it needs.
class HookConnection : public QObject
{
public:
    // With a head already judged where it lay, the connection starts admitted
    // and the head is neither parsed nor judged again.
    HookConnection(qintptr descriptor, HookListener *listener, std::optional<HookRequest::Parsed> head = {})
        : QObject(listener), m_listener(listener), m_fd(int(descriptor)),
          m_notifier(descriptor, QSocketNotifier::Read, this)
    {
        if (head) {
            m_reader = HookRequestReader(std::move(*head));
            m_admitted = true;
        }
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
    void hold(std::shared_ptr<HookPendingPermission> pending) { m_pending = std::move(pending); }
    // The payload named when the held connection is lost; empty while its body is still read.
    void setPayload(const QJsonObject &payload) { m_payload = payload; }
    const std::shared_ptr<HookPendingPermission> &pending() const { return m_pending; }
    const QJsonObject &payload() const { return m_payload; }

    // The listener is going away: the descriptor closes with this object.
    void detach()
    {
        m_notifier.setEnabled(false);
        m_ended = true;
    }

    // Answers a request refused by its head, if it is owed an answer, and
    // leaves the close to the listener's closer.
    void refuse(const std::optional<QByteArray> &answer)
    {
        if (m_ended)
            return;
        m_answered = true;
        if (answer)
            send(*answer);
        m_notifier.setEnabled(false);
        const int descriptor = std::exchange(m_fd, -1);
        end();
        m_listener->closeRefused(descriptor, answer.has_value());
    }

    // Reads what has arrived without waiting for the notifier: a new client's
    // head is usually there already.
    void readNow() { readable(); }
    // The connection's socket (none once it ended).
    int descriptor() const { return m_fd; }
    // Closes a connection that never showed who it is, without an answer. It
    // is reset rather than closed in order: nothing is owed to it, and no
    // TIME_WAIT entry is left behind for each one.
    void drop()
    {
        const linger abort{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        end();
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
            // Until the head is in, nothing beyond its room is taken off the socket.
            const size_t size = m_handled ? sizeof chunk : size_t(qMin<qsizetype>(sizeof chunk, m_reader.readLimit()));
            const ssize_t n = ::recv(m_fd, chunk, size, MSG_DONTWAIT);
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
        const HookRequest::Status status = m_reader.append(bytes);
        if (status == HookRequest::Status::refused) {
            refuse(std::nullopt);
            return;
        }
        if (status == HookRequest::Status::badRequest) {
            refuse(HookServer::response("400 Bad Request", "{}"));
            return;
        }
        // Who is asking is settled by the head, before any body is waited for.
        if (!m_admitted && m_reader.hasHead()) {
            if (const auto refusal = m_listener->refusal(m_reader.request())) {
                refuse(refusal);
                return;
            }
            m_admitted = true;
            m_listener->admitted(this);
        }
        if (status == HookRequest::Status::complete) {
            m_handled = true;
            stopDeadline();
            m_listener->handle(this, m_reader.takeRequest());
            return;
        }
        continueIfExpected();
    }

    // curl asks for a go-ahead before a larger body and otherwise waits a
    // second for it; an admitted request gets it at once.
    void continueIfExpected()
    {
        if (m_continued || !m_admitted)
            return;
        const HookRequest &head = m_reader.request();
        if (head.headers.value(expectHeader).compare(u"100-continue", Qt::CaseInsensitive) != 0)
            return;
        m_continued = true;
        send("HTTP/1.1 100 Continue\r\n\r\n");
    }

    void send(QByteArrayView bytes) { sendAll(m_fd, bytes); }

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
    bool m_admitted = false;
    bool m_handled = false;
    bool m_continued = false;
    bool m_answered = false;
    bool m_ended = false;
    std::shared_ptr<HookPendingPermission> m_pending;
    QJsonObject m_payload;
};

void HookListener::shutDown()
{
    close();
    stopDelivering();
    // Not findChildren: without Q_OBJECT every child would pass for a connection.
    QList<HookConnection *> connections;
    for (QObject *child : children()) {
        if (auto *connection = dynamic_cast<HookConnection *>(child))
            connections.append(connection);
    }
    for (HookConnection *connection : connections) {
        connection->detach();
        connectionEnded(connection); // a held request is lost
        delete connection;
    }
}

void HookListener::close()
{
    m_resume.stop();
    delete m_acceptor;
    m_acceptor = nullptr;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

std::optional<QString> HookListener::listen(quint16 port)
{
    close();
    const auto failure = [port](int code) {
        if (code == EADDRINUSE)
            return QStringLiteral("Port %1 is already in use by another app").arg(port);
        return QStringLiteral("Could not listen on port %1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(code)));
    };
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failure(errno);
    const int one = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one); // never SO_REUSEPORT
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(socket, SOMAXCONN) != 0) {
        const int code = errno;
        ::close(socket);
        return failure(code);
    }
    m_socket = socket;
    m_acceptor = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_acceptor, &QSocketNotifier::activated, this, &HookListener::acceptWaiting);
    return std::nullopt;
}

// Every connection waiting in the kernel's queue is taken and judged by its
// head, and real hooks among them are served, before any stranger is answered
// and its close handed to the closer.
void HookListener::acceptWaiting()
{
    QVarLengthArray<HookRefused, acceptsPerWakeUp> refused;
    for (int round = 0; round < acceptsPerWakeUp && m_socket >= 0; ++round) {
        const int descriptor = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            take(descriptor, refused);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM):
            // the kernel keeps the connection queued; asking again at once
            // would only spin, so rest a moment.
            m_acceptor->setEnabled(false);
            m_resume.start();
        }
        break;
    }
    for (const HookRefused &stranger : refused) {
        if (stranger.answer)
            sendAll(stranger.descriptor, *stranger.answer);
        closeRefused(stranger.descriptor, stranger.answer.has_value());
    }
}

// A new client's head is usually in by the time its connection is taken: it
// is looked at where it lies, without taking it off the socket. A refused
// request never costs a connection object, and nothing of its body is kept:
// the closer drops what the client still sends while its answer reaches it
// (a bounded amount), or closes at once one that is owed none. An admitted one starts
// from the head already read; one whose head is not all there goes the
// ordinary way.
void HookListener::take(int descriptor, QVarLengthArray<HookRefused, acceptsPerWakeUp> &refused)
{
    // A hook's head is a few hundred bytes: a first look that small copies
    // next to nothing of a body behind it; only a longer head needs its room.
    char head[HookRequest::maxHeadBytes];
    qsizetype end = -1;
    for (const size_t look : {size_t(1024), sizeof head}) {
        ssize_t n;
        do
            n = ::recv(descriptor, head, look, MSG_PEEK | MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            break;
        end = QByteArrayView(head, n).indexOf("\r\n\r\n");
        if (end >= 0 || size_t(n) < look)
            break;
    }
    if (end < 0) {
        auto *connection = new HookConnection(descriptor, this);
        m_waiting.append(connection);
        m_unread.append(connection);
        connection->readNow();
        makeRoom();
        return;
    }
    HookRequest::Parsed parsed = HookRequest::parse(QByteArrayView(head, end + 4));
    if (parsed.status == HookRequest::Status::refused) {
        refused.append({descriptor, std::nullopt});
        return;
    }
    if (parsed.status == HookRequest::Status::badRequest) {
        refused.append({descriptor, HookServer::response("400 Bad Request", "{}")});
        return;
    }
    if (std::optional<QByteArray> answer = refusal(parsed.request)) {
        refused.append({descriptor, std::move(answer)});
        return;
    }
    auto *connection = new HookConnection(descriptor, this, std::move(parsed));
    m_unread.append(connection);
    connection->readNow();
}

// A real hook sends its head right after connecting. Over the bound, the
// connection that has waited longest without a head makes way (never the one
// just taken), so strangers that hold connections open cannot keep a real
// event out.
void HookListener::makeRoom()
{
    while (m_waiting.size() > HookServer::maxWaitingConnections) {
        HookConnection *oldest = m_waiting.first();
        oldest->readNow(); // its head may have come meanwhile
        if (!m_waiting.isEmpty() && m_waiting.first() == oldest)
            oldest->drop();
    }
}

std::optional<QByteArray> HookListener::refusal(const HookRequest &head) const
{
    if (head.headers.contains(originHeader))
        return HookServer::response("403 Forbidden", "{}");
    if (head.path == healthPath)
        return std::nullopt;
    const auto presented = head.headers.constFind(tokenHeader);
    if (presented != head.headers.cend() && m_tokenUsable && HookToken::matches(presented->toUtf8(), m_token))
        return std::nullopt;
    return HookServer::response("401 Unauthorized", "{}");
}

// Requests are served in the order their connections were taken, as far as
// their bytes have come: a hook taken before its request was there (the
// listener was quick) that sent it before a later hook connected is served
// before that one, although the listener may come to both in one wake-up (it
// was busy, the machine loaded) and would take the new connection first.
void HookListener::handle(HookConnection *connection, HookRequest request)
{
    const qsizetype at = m_unread.indexOf(connection);
    const QList<HookConnection *> earlier = at > 0 ? m_unread.first(at) : QList<HookConnection *>();
    if (at >= 0)
        m_unread.removeAt(at);
    if (request.path == healthPath) {
        connection->respond(HookServer::response("200 OK", R"({"ok":true})"));
        return;
    }
    readFirst(earlier);
    auto delivery = std::make_shared<HookDelivery>();
    if (request.path == permissionPath) {
        delivery->pending = std::make_shared<HookPendingPermission>();
        delivery->pending->id = ++lastRequestId;
        delivery->pending->link = m_link;
        connection->hold(delivery->pending);
        m_held.insert(delivery->pending->id, connection);
    } else {
        // The client has its answer before the store sees the event.
        connection->respond(HookServer::response("200 OK", "{}"));
    }

    if (request.body.size() < readAwayFrom || m_bodiesAway >= maxBodiesAway) {
        readBody(*delivery, request.body);
        if (delivery->pending)
            connection->setPayload(delivery->payload);
        const QString session = delivery->payload.value(sessionIdMember).toString();
        queue(session, std::move(delivery));
        return;
    }
    const QString session = HookPayload::peekSessionId(request.body).value_or(QString());
    m_lines[session].push_back(delivery);
    ++m_bodiesAway;
    m_parser.start([this, session, delivery, body = std::move(request.body)]() mutable {
        HookDelivery read;
        read.pending = delivery->pending;
        readBody(read, body);
        // Reading takes several times the body's size in scratch memory, now
        // free; without a trim this thread's heap would keep it for good.
        body = QByteArray();
        malloc_trim(0);
        QMetaObject::invokeMethod(this, [this, session, delivery, read = std::move(read)] {
            --m_bodiesAway;
            delivery->payload = read.payload;
            delivery->prompt = read.prompt;
            delivery->ready = true;
            if (delivery->pending) {
                if (HookConnection *connection = m_held.value(delivery->pending->id))
                    connection->setPayload(read.payload);
            }
            deliverReady(session);
        }, Qt::QueuedConnection);
    });
}

// Runs on either thread: it reads only the callbacks, which never change.
void HookListener::readBody(HookDelivery &delivery, const QByteArray &body) const
{
    delivery.payload = HookPayload::read(body);
    if (delivery.pending && m_callbacks.readPermission)
        delivery.prompt = m_callbacks.readPermission(delivery.payload);
    delivery.ready = true;
}

void HookListener::queue(const QString &session, std::shared_ptr<HookDelivery> delivery)
{
    const auto line = m_lines.find(session);
    if (line == m_lines.end())
        deliver(*delivery);
    else
        line->push_back(std::move(delivery));
}

void HookListener::deliverReady(const QString &session)
{
    const auto line = m_lines.find(session);
    if (line == m_lines.end())
        return;
    while (!line->empty() && line->front()->ready) {
        deliver(*line->front());
        line->pop_front();
    }
    if (line->empty())
        m_lines.erase(line);
}

void HookListener::deliver(const HookDelivery &delivery)
{
    if (!m_delivering)
        return;
    if (delivery.pending) {
        post([onPermission = m_callbacks.onPermission, payload = delivery.payload, prompt = delivery.prompt,
              reply = HookServer::Reply(delivery.pending)] {
            if (onPermission)
                onPermission(payload, prompt, reply);
        });
    } else {
        post([onEvent = m_callbacks.onEvent, payload = delivery.payload] {
            if (onEvent)
                onEvent(payload);
        });
    }
}

void HookListener::stopDelivering()
{
    m_delivering = false;
    m_parser.clear();
    m_parser.waitForDone();
    m_lines.clear();
}

void HookListener::answer(quint64 requestId, const QByteArray &bytes)
{
    if (HookConnection *connection = m_held.take(requestId))
        connection->respond(bytes);
}

void HookListener::readFirst(const QList<HookConnection *> &earlier)
{
    if (earlier.isEmpty())
        return;
    // One look at all of them, since most are usually silent (strangers
    // holding connections open): only those with something to read are read.
    QVarLengthArray<pollfd, HookServer::maxWaitingConnections> looks;
    for (const HookConnection *connection : earlier)
        looks.append({connection->descriptor(), POLLIN, 0});
    int ready;
    do
        ready = ::poll(looks.data(), nfds_t(looks.size()), 0);
    while (ready < 0 && errno == EINTR);
    // Reading one may end others before it: they close, and are deleted only later.
    for (qsizetype i = 0; i < looks.size() && ready > 0; ++i) {
        if (looks[i].revents != 0)
            earlier[i]->readNow();
    }
}

void HookListener::connectionEnded(HookConnection *connection)
{
    m_waiting.removeOne(connection);
    m_unread.removeOne(connection);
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
