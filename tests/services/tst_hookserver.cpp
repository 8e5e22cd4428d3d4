/*
 * Drives the hook listener over real loopback sockets and checks exact bytes, the order of
 * callbacks and the way connections end. A raw client controls what is sent and when; the server's
 * callbacks record events, held prompts, state changes and losses in members of the test. Most
 * callbacks are queued to the test's thread, so a test must let the event loop run before it looks
 * at them; the one that reads a prompt runs on the server's threads. The parser, the session peek
 * and the closer are also tested on their own. The program can start itself as a child that runs
 * out of descriptors, which is why it has its own main().
 */
#include "services/hookcloser.h"
#include "services/hookinstaller.h"
#include "services/hookpayload.h"
#include "services/hookserver.h"

#include "support/freeport.h"
#include "support/testenvironment.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

// QTest passes column values through QVariant, which has to know these types by name.
Q_DECLARE_METATYPE(std::optional<PermissionDecision>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// 48 characters. The tests cut it at 47 or 32 to get near misses.
const QByteArray token = "0123456789abcdef0123456789abcdef0123456789abcdef";
const QByteArray okEmpty = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                           "Connection: close\r\n\r\n{}";
const QByteArray okHealth = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                            "Connection: close\r\n\r\n{\"ok\":true}";
const QByteArray forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                             "Connection: close\r\n\r\n{}";
const QByteArray unauthorized = "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
                                "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
// A 204 answer has no body, so unlike the others it carries neither a type nor a length.
const QByteArray noContent = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

// The additional headers go in before Content-Length and each must end with its own line break. A
// test that adds a Content-Length of its own therefore makes a request with two of them.
QByteArray post(const QByteArray &path, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray tokenLine(const QByteArray &value = token)
{
    return "X-Tarnwick-Token: " + value + "\r\n";
}

quint16 freePort()
{
    return freeLoopbackPort();
}

// A plain blocking client, so the test controls exactly what reaches the
// socket and when, including half-closing it.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        // A failed connection is only noted, since one test expects it: after stop() nobody
        // listens on the port any more.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(); }
    bool connected() const { return m_connected; }

    // Sends all the bytes or returns false. The kernel may take only part of a large buffer, hence
    // the loop; an interrupted call is repeated. MSG_NOSIGNAL turns a write to a closed connection
    // into an error instead of a signal that would end the test program. Blocks while the socket's
    // buffers are full.
    bool send(QByteArrayView bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_sendError = n < 0 ? errno : 0;
                return false;
            }
            sent += n;
        }
        return true;
    }
    // Whether the last failed send found the server gone (it read no further).
    bool sendFoundTheServerGone() const { return m_sendError == EPIPE || m_sendError == ECONNRESET; }
    // Whether the server has closed the connection, without waiting.
    bool closedByServer()
    {
        // A timeout of 0 only asks for the present state. The socket counts as readable when data
        // waits and also when the connection has ended, so recv has to tell the two apart; peeking
        // leaves a waiting byte for a later read.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        char byte;
        return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }
    // Closes the sending half only: the server reads an end of input while its answer can still
    // come back.
    void finishSending() { ::shutdown(m_fd, SHUT_WR); }
    // May be called more than once, as the destructor calls it again after a test has closed the
    // client itself.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Everything the server sends until it closes the connection; `closed`
    // tells whether it did within the time.
    QByteArray readAll(int timeoutMs, bool *closed = nullptr)
    {
        QByteArray received;
        QDeadlineTimer deadline(timeoutMs);
        bool ended = false;
        while (!deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            // At least 1 ms is passed on, because a negative timeout would make poll wait without
            // end.
            if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                break;
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            // A reset ends the loop like an orderly close does, and what came before it is still
            // returned.
            if (n <= 0) {
                ended = true;
                break;
            }
            received.append(chunk, n);
        }
        if (closed)
            *closed = ended;
        return received;
    }
    // Bytes that arrive within the time, without waiting for the close.
    QByteArray readFor(int milliseconds)
    {
        QByteArray received;
        pollfd p{m_fd, POLLIN, 0};
        // The time counts anew for each wait. A blank line at the end returns at once, so a "100
        // Continue" is not held up until the time is over, while an empty result means that
        // nothing came in the whole time.
        while (::poll(&p, 1, milliseconds) > 0) {
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            received.append(chunk, n);
            if (received.endsWith("\r\n\r\n"))
                break;
        }
        return received;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    int m_sendError = 0;
};

// Keeps the reply object beyond the callback, so a test can answer a prompt later, more than once,
// from other threads or after the server is gone.
struct Held
{
    QJsonObject payload;
    PermissionRequest prompt;
    HookServer::Reply reply;
};

} // namespace

class HookServerTest : public QObject
{
    Q_OBJECT

    QList<QJsonObject> m_events;
    // Prompts in the order they were delivered. Their connections stay open until the test uses
    // the reply.
    QList<Held> m_held;
    // Each report of the listener's state: whether it runs and, if it does not, the error text.
    QList<QPair<bool, std::optional<QString>>> m_states;
    // The id and payload of each prompt whose connection ended before it was answered.
    QList<QPair<quint64, QJsonObject>> m_lost;
    // What reached the callbacks, in order: "event <session>" or "permission <session>".
    QStringList m_order;
    // While set, reading the prompt of a tool named "Slow" signals the first
    // and then waits for the second.
    QSemaphore *m_readStarted = nullptr;
    QSemaphore *m_readMayEnd = nullptr;

    // Holds every read of a "Slow" prompt between the two until the guard goes.
    auto holdSlowReads(QSemaphore &started, QSemaphore &mayEnd)
    {
        // Must be set before the request is sent, because the server's threads look at these
        // pointers without a lock.
        m_readStarted = &started;
        m_readMayEnd = &mayEnd;
        return qScopeGuard([this, &mayEnd] {
            // Many permits at once free each read that still waits. Callers keep the guard in a
            // variable declared after the server, so it goes first, also when a check fails, and
            // the server does not end with a thread stuck in a read.
            mayEnd.release(100);
            m_readStarted = m_readMayEnd = nullptr;
        });
    }

    HookServer::Callbacks callbacks()
    {
        const auto session = [](const QJsonObject &payload) { return payload.value("session_id").toString(); };
        // The functions are given by position: an event, the reading of a prompt, a prompt ready
        // to be answered, a change of state and a lost connection.
        return {
            [this, session](const QJsonObject &payload) {
                m_events.append(payload);
                m_order.append("event " + session(payload));
            },
            // Runs off the test's thread: it names the thread it ran on.
            [this](const QJsonObject &payload) {
                // Other tools pass straight through, so a test can hold one prompt while later
                // requests are still read.
                if (m_readStarted && payload.value("tool_name").toString() == "Slow") {
                    m_readStarted->release();
                    m_readMayEnd->acquire();
                }
                PermissionRequest prompt;
                prompt.toolName = payload.value("tool_name").toString();
                prompt.summary = QThread::currentThread()->objectName();
                return prompt;
            },
            [this, session](const QJsonObject &payload, const PermissionRequest &prompt,
                            const HookServer::Reply &reply) {
                m_held.append({payload, prompt, reply});
                m_order.append("permission " + session(payload));
            },
            [this](bool running, const std::optional<QString> &error) { m_states.append({running, error}); },
            [this](quint64 id, const QJsonObject &payload) { m_lost.append({id, payload}); },
        };
    }

    std::unique_ptr<HookServer> startedServer(quint16 *port)
    {
        // The server must not outlive the test object, as the callbacks capture it. Returns null
        // when the port cannot be used; callers check this before going on.
        auto server = std::make_unique<HookServer>(QString::fromLatin1(token), this, callbacks());
        *port = freePort();
        if (!server->start(*port))
            return nullptr;
        return server;
    }

    // Lets every queued callback run.
    static void deliver()
    {
        // Calls queued from the server's threads are posted events of this thread, and they run
        // only when its loop does.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

public:
    // One whole request on a connection of its own. Public because the child process for the
    // descriptor test uses it outside the class.
    static QByteArray exchange(quint16 port, const QByteArray &request)
    {
        RawClient client(port);
        client.send(request);
        return client.readAll(5000);
    }

private:
    static bool stillServes(quint16 port)
    {
        // Health needs no token, so this shows that the listener still accepts and answers,
        // whatever the request before it did.
        return exchange(port, "GET /health HTTP/1.1\r\n\r\n") == okHealth;
    }

private slots:
    void init()
    {
        deliver(); // calls left over from the previous test
        m_events.clear();
        m_held.clear();
        m_states.clear();
        m_lost.clear();
        m_order.clear();
    }

    // Besides the status, each row states how much of the request is known: the path is filled in
    // once the head can be read, even when the length is then refused, while a body appears only
    // when it is complete.
    void parsesHeads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        using S = HookRequest::Status;
        const int complete = int(S::complete), incomplete = int(S::incomplete), refused = int(S::refused);
        QTest::newRow("no length, no body") << QByteArray("POST /hook/event HTTP/1.1\r\n\r\nrest") << complete
                                            << "/hook/event" << QByteArray();
        QTest::newRow("query cut") << QByteArray("GET /hook/event?x=1?y HTTP/1.1\r\n\r\n") << complete
                                   << "/hook/event" << QByteArray();
        // A sign is accepted, so +3 takes "abc" from the four bytes sent and leaves the fourth
        // out.
        QTest::newRow("plus sign") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: +3\r\n\r\nabcd") << complete
                                   << "/a" << QByteArray("abc");
        QTest::newRow("minus zero") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -0\r\n\r\n") << complete
                                    << "/a" << QByteArray();
        // "3x" is not read as 3: the length becomes 0 and the three bytes behind the head are not
        // part of the request.
        QTest::newRow("not a number counts as 0") << QByteArray("POST /a HTTP/1.1\r\ncontent-length: 3x\r\n\r\nabc")
                                                  << complete << "/a" << QByteArray();
        // Three of four bytes are there. The request stays incomplete and the partial body is not
        // shown, though the path is.
        QTest::newRow("body short") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 4\r\n\r\nabc") << incomplete
                                    << "/a" << QByteArray();
        QTest::newRow("one word") << QByteArray("POST\r\n\r\n") << refused << "" << QByteArray();
        QTest::newRow("not UTF-8") << QByteArray("POST /a\xff HTTP/1.1\r\n\r\n") << refused << "" << QByteArray();
        const QByteArray line = "GET /health HTTP/1.1\r\n";
        // The 11 are the 7 bytes of "X-Pad: ", the 2 that end this line and the 2 of the blank
        // line, so the whole head is exactly maxHeadBytes long. The next row adds one byte and
        // goes over.
        const QByteArray padding = "X-Pad: " + QByteArray(HookRequest::maxHeadBytes - line.size() - 11, 'p') + "\r\n";
        QTest::newRow("head filling its room") << line + padding + "\r\n" << complete << "/health" << QByteArray();
        QTest::newRow("head one byte over") << line + "a" + padding + "\r\n" << refused << "" << QByteArray();
        QTest::newRow("no blank line in the head's room")
            << line + QByteArray(HookRequest::maxHeadBytes, 'p') << refused << "" << QByteArray();
        // One byte below the limit and no blank line yet, so more may come.
        QTest::newRow("room left for the blank line")
            << line + QByteArray(HookRequest::maxHeadBytes - line.size() - 1, 'p') << incomplete << "" << QByteArray();
        // 16777216 is 16 times 1024 times 1024, the largest length taken; one more, two rows
        // below, is refused from the head alone.
        QTest::newRow("body of 16 MiB may come") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 16777216\r\n\r\n")
                                                 << incomplete << "/a" << QByteArray();
        QTest::newRow("negative") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << refused << "/a"
                                  << QByteArray();
        QTest::newRow("over the cap") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 16777217\r\n\r\n")
                                      << refused << "/a" << QByteArray();
        // Too large for a 64-bit number. It must be refused as too big and not fall back to 0 like
        // text that is no number.
        QTest::newRow("beyond 64 bits") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n")
                                        << refused << "/a" << QByteArray();
        const int badRequest = int(S::badRequest);
        // Two lengths leave open where the body ends, so the request is bad even when both say the
        // same, as in the next row. The names are compared without regard to case.
        QTest::newRow("two lengths") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 5\r\n\r\nabc")
                                     << badRequest << "" << QByteArray();
        QTest::newRow("the same length twice")
            << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc") << badRequest << ""
            << QByteArray();
    }
    void parsesHeads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const HookRequest::Parsed parsed = HookRequest::parse(bytes);
        QCOMPARE(int(parsed.status), status);
        QCOMPARE(parsed.request.path, path);
        QCOMPARE(parsed.request.body, body);
    }

    void readsHeadersLikeTheParser()
    {
        // Names are trimmed and lowercased and values trimmed. The line without a colon is
        // skipped, and of two equal names the later one wins, so two headers remain.
        const QByteArray bytes = "POST /x HTTP/1.1\r\n  X-Tarnwick-Token :\t a b \t\r\nno colon line\r\n"
                                 "x-tarnwick-token: later\r\nEmpty:\r\n\r\n";
        const HookRequest::Parsed parsed = HookRequest::parse(bytes);
        QCOMPARE(parsed.status, HookRequest::Status::complete);
        QCOMPARE(parsed.request.headers.value("x-tarnwick-token"), QString("later"));
        // The default differs from the expected value, so this tells a header with an empty value
        // from one that is absent.
        QCOMPARE(parsed.request.headers.value("empty", "missing"), QString(""));
        QCOMPARE(parsed.request.headers.size(), 2);

        // Fed a byte at a time, the reader finds the same request.
        HookRequestReader reader;
        HookRequest::Status status = HookRequest::Status::incomplete;
        // The status is taken after each byte, and the last byte, which ends the blank line, has
        // to complete the request.
        for (char c : bytes)
            status = reader.append(QByteArrayView(&c, 1));
        QCOMPARE(status, HookRequest::Status::complete);
        QCOMPARE(reader.request(), parsed.request);

        // Started from a head parsed where it lay, the reader still takes its
        // bytes, and then the body, to the same request.
        const QByteArray withBody = "POST /x HTTP/1.1\r\nContent-Length: 5\r\nX-A: b\r\n\r\nhello!";
        // The 4 takes the blank line itself into the head.
        const qsizetype headSize = withBody.indexOf("\r\n\r\n") + 4;
        HookRequestReader started(HookRequest::parse(QByteArrayView(withBody).first(headSize)));
        QVERIFY(started.hasHead());
        // The reader is given the head again from its first byte and must not count it twice. Two
        // of the five body bytes follow, so it is still incomplete; the rest completes it, and the
        // "!" after "hello" is left out.
        QCOMPARE(started.append(QByteArrayView(withBody).first(headSize + 2)), HookRequest::Status::incomplete);
        QCOMPARE(started.append(QByteArrayView(withBody).sliced(headSize + 2)), HookRequest::Status::complete);
        QCOMPARE(started.request(), HookRequest::parse(withBody).request);
        QCOMPARE(started.request().body, QByteArray("hello"));
    }

    void peeksTheSessionId_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("session");
        using Id = std::optional<QString>;
        QTest::newRow("first member") << QByteArray(R"({"session_id":"a","cwd":"/x"})") << Id("a");
        QTest::newRow("spaces around") << QByteArray(" {\n \"session_id\" :\t\"a\" }") << Id("a");
        // The id must be found at the top level only. The nested objects have members of the same
        // name, and the text contains brackets and an escaped quote, which must not be counted as
        // structure.
        QTest::newRow("behind nested values")
            << QByteArray("{\"tool_input\":{\"session_id\":\"inner\",\"text\":\"} ] { \\\" [\","
                          "\"list\":[1,[{\"session_id\":\"no\"}]]},\"n\":-1.5e3,\"t\":true,\"z\":null,"
                          "\"session_id\":\"outer\"}")
            << Id("outer");
        // In the JSON text the string ends with an escaped backslash, so the quote after it closes
        // the string. Taking that quote as escaped would run on over the next member.
        QTest::newRow("string ending in a backslash") << QByteArray("{\"text\":\"c:\\\\\",\"session_id\":\"b\"}") << Id("b");
        QTest::newRow("escapes in the id") << QByteArray("{\"session_id\":\"a\\u0062\\\"c\"}") << Id("ab\"c");
        QTest::newRow("not a string") << QByteArray(R"({"session_id":5})") << Id();
        QTest::newRow("only nested") << QByteArray(R"({"tool_input":{"session_id":"inner"}})") << Id();
        QTest::newRow("array") << QByteArray(R"(["session_id","a"])") << Id();
        QTest::newRow("empty") << QByteArray() << Id();
        // Input that ends early gives no id, wherever it is cut, instead of reading beyond its
        // end.
        QTest::newRow("cut in a string") << QByteArray("{\"text\":\"abc") << Id();
        QTest::newRow("cut before the member") << QByteArray(R"({"text":[1,2)") << Id();
        QTest::newRow("no colon") << QByteArray(R"({"session_id" "a"})") << Id();
    }
    void peeksTheSessionId()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, session);
        QCOMPARE(HookPayload::peekSessionId(body), session);
        // Where the body is a whole object, the full reading agrees.
        const QJsonObject payload = HookPayload::read(body);
        // read() gives an empty object for broken JSON and for an array, so those rows are left
        // out of this comparison.
        if (!payload.isEmpty() && payload.value("session_id").isString())
            QCOMPARE(session, std::optional(payload.value("session_id").toString()));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QList<QJsonObject>>("events");
        const QJsonObject session{{"session_id", "s1"}, {"hook_event_name", "Stop"}};
        const QByteArray body = QJsonDocument(session).toJson(QJsonDocument::Compact);
        const QList<QJsonObject> none;

        QTest::newRow("health without token") << QByteArray("GET /health HTTP/1.1\r\n\r\n") << okHealth << none;
        QTest::newRow("health, wrong token") << post("/health", "", tokenLine("nope")) << okHealth << none;
        // An Origin header marks a request made by a web page, and it is refused before the path
        // or the token counts. Even an empty Origin is enough, as the next row shows.
        QTest::newRow("health from a page") << post("/health", "", "Origin: http://example.com\r\n") << forbidden
                                            << none;
        QTest::newRow("event from a page") << post("/hook/event", body, tokenLine() + "origin:\r\n") << forbidden
                                           << none;
        QTest::newRow("event without token") << post("/hook/event", body) << unauthorized << none;
        QTest::newRow("event, wrong token") << post("/hook/event", body, tokenLine(token.left(47) + "0"))
                                            << unauthorized << none;
        QTest::newRow("event, token prefix") << post("/hook/event", body, tokenLine(token.left(32))) << unauthorized
                                             << none;
        QTest::newRow("event, token any case, spaces")
            << post("/hook/event", body, "x-TARNWICK-token:   " + token + " \t\r\n") << okEmpty
            << QList<QJsonObject>{session};
        // The same rule as in the parser: with two token lines the later value is the one
        // compared, in both directions.
        QTest::newRow("later token line decides")
            << post("/hook/event", body, tokenLine() + tokenLine("wrong")) << unauthorized << none;
        QTest::newRow("later token line decides, right")
            << post("/hook/event", body, tokenLine("wrong") + tokenLine()) << okEmpty << QList<QJsonObject>{session};
        QTest::newRow("query") << post("/hook/event?from=curl", body, tokenLine()) << okEmpty
                               << QList<QJsonObject>{session};
        QTest::newRow("other path is an event") << post("/anything", body, tokenLine()) << okEmpty
                                                << QList<QJsonObject>{session};
        // Without a length the two body bytes are not read, so the event arrives as an empty
        // object.
        QTest::newRow("no content length") << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "\r\n{}")
                                           << okEmpty << QList<QJsonObject>{QJsonObject()};
        QTest::newRow("array body") << post("/hook/event", "[1,2]", tokenLine()) << okEmpty
                                    << QList<QJsonObject>{QJsonObject()};
        // A hook gets its normal answer even when its body cannot be read; the event is still
        // delivered, with nothing in it.
        QTest::newRow("broken JSON") << post("/hook/event", "{\"session_id\":", tokenLine()) << okEmpty
                                     << QList<QJsonObject>{QJsonObject()};
        // Each connection serves one request and then closes, as its answer says, so the bytes of
        // the second are dropped.
        QTest::newRow("second request ignored")
            << post("/hook/event", body, tokenLine()) + post("/hook/event", body, tokenLine()) << okEmpty
            << QList<QJsonObject>{session};
    }
    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        QFETCH(QList<QJsonObject>, events);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);

        QCOMPARE(exchange(port, request), answer);
        // Connections are served one after another, so once the next answer
        // is in, every call the first one made has been queued.
        QVERIFY(stillServes(port));
        deliver();
        // The whole list is compared, so an event delivered twice or after a refusal fails as
        // well.
        QCOMPARE(m_events, events);
        QVERIFY(m_held.isEmpty());
    }

    void bodySplitAcrossReads()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        const QByteArray request = post("/hook/event", R"({"session_id":"split"})", tokenLine());
        // Cuts right behind the blank line, then five bytes into the body. At each stop nothing
        // may come back, since an answer before the last byte would mean the body was not waited
        // for.
        const qsizetype headSize = request.indexOf("\r\n\r\n") + 4;

        RawClient client(port);
        client.send(request.first(headSize));
        QCOMPARE(client.readFor(150), QByteArray());
        client.send(request.sliced(headSize, 5));
        QCOMPARE(client.readFor(100), QByteArray());
        client.send(request.sliced(headSize + 5));
        QCOMPARE(client.readAll(5000), okEmpty);
        QTRY_COMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().value("session_id").toString(), QString("split"));
    }

    void continuesWhenAsked()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        const QByteArray body = R"({"session_id":"big"})";
        // Written out here because post() would send the body along with the head.
        const QByteArray head = "POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Expect: 100-continue\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";

        RawClient client(port);
        client.send(head);
        // The go-ahead is exactly this line and a blank line. It comes before the final answer on
        // the same connection.
        QCOMPARE(client.readFor(2000), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        client.send(body);
        QCOMPARE(client.readAll(5000), okEmpty);

        // Without the token there is no go-ahead, only the refusal, at once.
        RawClient stranger(port);
        stranger.send("POST /hook/event HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
        QCOMPARE(stranger.readAll(5000), unauthorized);
    }

    void badInputGetsNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("finishSending");
        // The size is given because the data contains zero bytes, at which a plain string would
        // end.
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11) << true;
        QTest::newRow("one word first line") << QByteArray("HELLO\r\nX-Tarnwick-Token: x\r\n\r\n") << true;
        // 0xc3 begins a two-byte character, but 0x28 cannot continue it.
        QTest::newRow("head not UTF-8")
            << QByteArray("POST /hook/event\xc3\x28 HTTP/1.1\r\n" + tokenLine() + "\r\n") << true;
        QTest::newRow("head without body")
            << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Content-Length: 10\r\n\r\n") << true;
        QTest::newRow("unfinished head") << QByteArray("POST /hook/event HTTP/1.1\r\n") << true;
        // In the rows with false the client keeps its sending side open, so the server has to
        // close on its own account and not because the input ended.
        QTest::newRow("negative length closes at once")
            << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Content-Length: -5\r\n\r\n") << false;
        QTest::newRow("oversize length closes at once")
            << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Content-Length: 16777217\r\n\r\n") << false;
        // Exactly the head's limit with no blank line: a complete head can no longer come.
        QTest::newRow("oversize head closes at once") << QByteArray(HookRequest::maxHeadBytes, 'a') << false;
        QTest::newRow("unreadable head closes at once") << QByteArray("HELLO\r\n\r\n") << false;
    }
    void badInputGetsNoAnswer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, finishSending);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);

        RawClient client(port);
        client.send(bytes);
        if (finishSending)
            client.finishSending();
        bool closed = false;
        // The connection ends without a single byte of answer, and the listener goes on serving
        // others.
        QCOMPARE(client.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QVERIFY(stillServes(port));
        deliver();
        QVERIFY(m_events.isEmpty());
        QVERIFY(m_held.isEmpty());
    }

    void silentClientIsClosedAfterTheDeadline()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        // Set before the clients connect, so that the short limit applies to them.
        server->setRequestTimeout(300);

        RawClient silent(port);
        RawClient slow(port);
        // Having begun a request does not help: the time runs until the whole request is there.
        // Other clients are served while these two wait.
        slow.send("POST /hook/event HTTP/1.1\r\n");
        QVERIFY(stillServes(port));
        bool closed = false;
        QCOMPARE(silent.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QCOMPARE(slow.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QVERIFY(stillServes(port));
    }

    void longHeadIsRefusedUnread()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        RawClient client(port);
        QVERIFY(client.send("POST /hook/event HTTP/1.1\r\n" + tokenLine()));
        // Together with the first lines this is over the head's limit, and no blank line has come,
        // so the server stops reading and closes.
        QVERIFY(client.send(QByteArray(HookRequest::maxHeadBytes, 'h')));
        bool closed = false;
        QCOMPARE(client.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        // Nobody reads the rest: it cannot all be sent.
        QVERIFY(!client.send(QByteArray(HookRequest::maxBodyBytes, 'h')));
        QVERIFY(client.sendFoundTheServerGone());
        QVERIFY(stillServes(port));
    }

    void strangersAreAnsweredBeforeTheBody_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("bodyWithHead"); // body bytes sent together with the head
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no token") << QByteArray() << 0 << unauthorized;
        QTest::newRow("wrong token") << tokenLine(QByteArray(48, 'f')) << 0 << unauthorized;
        QTest::newRow("from a page") << tokenLine() + "Origin: http://example.com\r\n" << 0 << forbidden;
        QTest::newRow("no token, body right behind") << QByteArray() << 65536 << unauthorized;
        // Long enough that the head may reach the server in more than one read, with body bytes
        // following directly.
        QTest::newRow("no token, long head, body behind")
            << "X-Filler: " + QByteArray(6000, 'f') + "\r\n" << 65536 << unauthorized;
    }
    void strangersAreAnsweredBeforeTheBody()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, bodyWithHead);
        QFETCH(QByteArray, answer);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        // Below the limit of 16777216, so the refusal is for the token or the origin and not for
        // the length.
        const int bodySize = 16'000'000;

        RawClient client(port);
        QVERIFY(client.send("POST /hook/event HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers
                            + "Content-Length: " + QByteArray::number(bodySize) + "\r\n\r\n"
                            + QByteArray(bodyWithHead, 'x')));
        bool closed = false;
        QCOMPARE(client.readAll(5000, &closed), answer);
        QVERIFY(closed);
        // The body finds no one waiting for it, so nothing of it was kept.
        QVERIFY(!client.send(QByteArray(bodySize, 'x')));
        QVERIFY(client.sendFoundTheServerGone());
        QVERIFY(stillServes(port));
        deliver();
        QVERIFY(m_events.isEmpty());
    }

    // A refused client that writes its whole request, head and body at once,
    // and only then reads gets its answer and an orderly close, never a
    // reset: what it sent is read and dropped while the answer reaches it.
    // A head that gives the body's length twice is answered 400 at once.
    void refusedClientsGetTheirAnswer_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray badRequest = "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\n"
                                      "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
        // The small body fits into the same read as the head; the one of 1048576 bytes is still on
        // its way when the refusal is decided.
        for (const int size : {300, 1 << 20}) {
            const QByteArray of = ", body of " + QByteArray::number(size);
            QTest::newRow("no token" + of) << QByteArray() << QByteArray("/hook/event") << size << unauthorized;
            QTest::newRow("wrong token" + of) << tokenLine(QByteArray(48, 'f')) << QByteArray("/hook/event") << size
                                              << unauthorized;
            QTest::newRow("prompt without token" + of) << QByteArray() << QByteArray("/hook/permission") << size
                                                       << unauthorized;
            QTest::newRow("from a page" + of) << tokenLine() + "Origin: http://example.com\r\n"
                                              << QByteArray("/hook/event") << size << forbidden;
            QTest::newRow("health from a page" + of) << QByteArray("Origin: null\r\n") << QByteArray("/health") << size
                                                     << forbidden;
            // The request gets a second Content-Length when it is put together below, so the two
            // differ.
            QTest::newRow("two lengths" + of) << tokenLine() + "Content-Length: 2\r\n" << QByteArray("/hook/event")
                                              << size << badRequest;
            // Without a token as well, yet the answer is 400 and not 401: the head's form is
            // judged before its token.
            QTest::newRow("two lengths, no token" + of) << "Content-Length: " + QByteArray::number(size) + "\r\n"
                                                        << QByteArray("/hook/event") << size << badRequest;
        }
    }
    void refusedClientsGetTheirAnswer()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, path);
        QFETCH(int, bodySize);
        QFETCH(QByteArray, answer);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        // Far beyond the wait below: an answer that comes only at the deadline is no answer.
        server->setRequestTimeout(600'000);

        RawClient client(port);
        // The client sends all of it before it reads a byte, so this succeeds only while the
        // server keeps taking the data.
        QVERIFY(client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Content-Length: "
                            + QByteArray::number(bodySize) + "\r\n\r\n" + QByteArray(bodySize, 'x')));
        bool closed = false;
        QCOMPARE(client.readAll(60000, &closed), answer);
        QVERIFY(closed);
        // The refused connection must not keep the listener busy while it is being wound up.
        QVERIFY(stillServes(port));
        deliver();
        QVERIFY(m_events.isEmpty());
        QVERIFY(m_held.isEmpty());
    }

    // A lingering connection whose client neither closes nor stops is closed
    // after the linger time; what it sends meanwhile is dropped.
    void closerEndsALingeringConnection()
    {
        // The closer gets the second end and owns it once linger() returns true; the first end
        // plays the client.
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        HookCloser closer(std::chrono::milliseconds(300));
        QVERIFY(closer.linger(pair[1]));
        char byte;
        QCOMPARE(::recv(pair[0], &byte, 1, 0), ssize_t(0)); // the write side is shut at once
        const QByteArray chunk(4096, 'x');
        bool gone = false;
        const QDeadlineTimer limit(60000);
        while (!gone && !limit.hasExpired()) {
            // Without waiting, a full buffer gives an error other than EPIPE and the loop goes on.
            // EPIPE comes only when the other end has been closed, which is what ends the loop.
            const ssize_t sent = ::send(pair[0], chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            gone = sent < 0 && errno == EPIPE;
            if (!gone)
                QTest::qWait(20);
        }
        QVERIFY(gone);
        ::close(pair[0]);
    }

    // Every descriptor handed over is closed, including those still waiting
    // when the closer goes away; past its bound it declines, and the caller
    // keeps the descriptor.
    void closerClosesEverythingItTakes()
    {
        // Each first end goes into the list of peers, while the second list notes those whose
        // other end the closer took.
        std::vector<int> peers, taken;
        {
            HookCloser closer;
            // Twice what may wait at once. How many are declined depends on how fast the closer
            // works, so only at least one acceptance is required; a declined descriptor is closed
            // here by its owner.
            for (size_t i = 0; i < HookCloser::maxWaiting * 2; ++i) {
                int pair[2];
                QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
                peers.push_back(pair[0]);
                if (closer.take(pair[1]))
                    taken.push_back(pair[0]);
                else
                    ::close(pair[1]);
            }
            QVERIFY(!taken.empty());
        }
        // The closer is destroyed by now and must have finished its work. A second end still open
        // would make this call fail with -1, as it does not wait, instead of returning 0.
        for (int peer : peers) {
            char byte;
            QCOMPARE(::recv(peer, &byte, 1, MSG_DONTWAIT), ssize_t(0)); // the other end is closed
            ::close(peer);
        }
    }

    void silentConnectionsGiveWay()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        // Admitted prompts do not count towards the bound.
        RawClient prompt(port);
        // This prompt is older than all the silent connections, so it would be the first to go if
        // it counted as waiting.
        prompt.send(post("/hook/permission", R"({"session_id":"held"})", tokenLine()));
        QTRY_COMPARE(m_held.size(), 1);

        std::vector<std::unique_ptr<RawClient>> silent;
        // The loop runs one step beyond the bound, since it includes the bound itself.
        for (int i = 0; i <= HookServer::maxWaitingConnections; ++i)
            silent.push_back(std::make_unique<RawClient>(port));
        // One over the bound: the connection silent longest is closed, unanswered.
        bool closed = false;
        QCOMPARE(silent.front()->readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        // Looked at before further requests are made, because each new connection may push out
        // another silent one.
        for (size_t i = 1; i < silent.size(); ++i)
            QVERIFY2(!silent[i]->closedByServer(), qPrintable(QString::number(i)));

        // Real requests still get through at once.
        QVERIFY(stillServes(port));
        QCOMPARE(exchange(port, post("/hook/event", R"({"session_id":"meanwhile"})", tokenLine())), okEmpty);
        QTRY_COMPARE(m_events.size(), 1);
        // Silent connections never became prompts, so closing them reports no loss.
        QVERIFY(m_lost.isEmpty());
        m_held.first().reply(PermissionDecision::allow);
        QVERIFY(prompt.readAll(5000).startsWith("HTTP/1.1 200 OK"));
    }

    // The process runs out of descriptors: the listener rests instead of
    // asking the kernel again and again, and serves again once some are free.
    void outOfDescriptorsDoesNotSpin()
    {
        QProcess child;
        // The same program again as a child, because a limit on descriptors holds for the whole
        // process and would disturb the other tests.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--out-of-descriptors")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray report = child.readAllStandardOutput();
        // Each step of the child that fails returns its own number, so a code other than 0 tells
        // how far it got.
        QVERIFY2(child.exitCode() == 0, report.constData());
        const QList<QByteArray> words = report.trimmed().split(' ');
        QCOMPARE(words.size(), 2);
        const double cpuSeconds = words[0].toDouble();
        // At most 0.15 s of processor time in the 3 s window, 5 percent of one core. A listener
        // that tries again without pause would use nearly all of it.
        QVERIFY2(cpuSeconds < 0.05 * 3.0, report.constData());
        QCOMPARE(words[1], QByteArray("served"));
    }

    void permissionAnswers_data()
    {
        QTest::addColumn<std::optional<PermissionDecision>>("decision");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray allow = R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})";
        const QByteArray deny = R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Denied from Tarnwick"}}})";
        QTest::newRow("allow") << std::optional(PermissionDecision::allow) << HookServer::response("200 OK", allow);
        // The hook's answer knows only allow and deny, so this decision looks the same as a plain
        // allow on the wire.
        QTest::newRow("always allow") << std::optional(PermissionDecision::alwaysAllow)
                                      << HookServer::response("200 OK", allow);
        QTest::newRow("deny") << std::optional(PermissionDecision::deny) << HookServer::response("200 OK", deny);
        // Without a decision the answer is empty, so the command prints nothing.
        QTest::newRow("no decision") << std::optional<PermissionDecision>() << noContent;
    }
    void permissionAnswers()
    {
        QFETCH(std::optional<PermissionDecision>, decision);
        QFETCH(QByteArray, answer);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);

        // The length sent below is 21: the JSON has 20 characters and a space follows it, which
        // the reading of the body must accept.
        RawClient client(port);
        // Any method will do: only the path decides.
        client.send("GET /hook/permission HTTP/1.1\r\n" + tokenLine() + "Content-Length: 21\r\n\r\n"
                    + R"({"tool_name":"Bash"} )");
        QTRY_COMPARE(m_held.size(), 1);
        QCOMPARE(m_held.first().payload.value("tool_name").toString(), QString("Bash"));
        // The prompt was read from the body on the listener's thread, not on this one.
        QCOMPARE(m_held.first().prompt.toolName, QString("Bash"));
        // The name is that of the listener's own thread, which reads small bodies itself. Big ones
        // go to another thread, as bigBodyDoesNotHoldUpOthers() shows.
        QCOMPARE(m_held.first().prompt.summary, QString("tarnwick.hooks"));
        QCOMPARE(client.readFor(100), QByteArray()); // held open until the reply

        m_held.first().reply(decision);
        // The first reply settles the request. This second one must have no effect, though it
        // would be a valid answer by itself.
        m_held.first().reply(PermissionDecision::deny);
        bool closed = false;
        QCOMPARE(client.readAll(5000, &closed), answer);
        QVERIFY(closed);
        QVERIFY(answer.startsWith("HTTP/1.1 204") || answer.startsWith("HTTP/1.1 200 OK"));
        deliver();
        QVERIFY(m_lost.isEmpty()); // the close after the answer is no loss
        QVERIFY(m_events.isEmpty());
    }

    void replyRacesFromManyThreads()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        RawClient client(port);
        client.send(post("/hook/permission", "{}", tokenLine()));
        QTRY_COMPARE(m_held.size(), 1);

        // A copy of the reply: all copies belong to the same request and share its single answer.
        const HookServer::Reply reply = m_held.first().reply;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([reply, i] { reply(i % 2 ? PermissionDecision::allow : PermissionDecision::deny); });
        for (auto &thread : threads)
            thread.join();
        const QByteArray received = client.readAll(5000);
        // Four threads allow and four deny. Either may win, but the client must get one whole
        // answer and not two or a mixture.
        QVERIFY(received == HookServer::response("200 OK", HookServer::decisionBody(PermissionDecision::allow))
                || received == HookServer::response("200 OK", HookServer::decisionBody(PermissionDecision::deny)));
    }

    // A big body is read away from the listener: a small request that comes
    // meanwhile is served and delivered at once, unless it belongs to the
    // same session, which keeps the order its requests came in.
    void bigBodyDoesNotHoldUpOthers_data()
    {
        QTest::addColumn<QString>("smallSession");
        QTest::addColumn<QStringList>("whileReading");
        QTest::addColumn<QStringList>("afterwards");
        QTest::newRow("another session") << "other" << QStringList{"event other", "event marker"}
                                         << QStringList{"event other", "event marker", "permission big"};
        // The small event belongs to the session whose prompt is still being read, so it is kept
        // back and comes after that prompt. The marker from another session overtakes both.
        QTest::newRow("the same session") << "big" << QStringList{"event marker"}
                                          << QStringList{"event marker", "permission big", "event big"};
    }
    void bigBodyDoesNotHoldUpOthers()
    {
        QFETCH(QString, smallSession);
        QFETCH(QStringList, whileReading);
        QFETCH(QStringList, afterwards);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        QSemaphore started, mayEnd;
        // Declared after the server and the semaphores, so it frees the reading thread before any
        // of them is destroyed.
        const auto release = holdSlowReads(started, mayEnd);

        const QByteArray big = "{\"session_id\":\"big\",\"tool_name\":\"Slow\",\"tool_input\":{\"content\":\""
            + QByteArray(5'000'000, 'x') + "\"}}";
        RawClient prompt(port);
        QVERIFY(prompt.send(post("/hook/permission", big, tokenLine())));
        QVERIFY(started.tryAcquire(1, 10000)); // its prompt is being read, and stays so

        const QByteArray small = "{\"session_id\":\"" + smallSession.toUtf8() + "\"}";
        // The client has its answer at once in both rows. Only the delivery of the event may be
        // delayed, so the hook itself never waits for another request of its session.
        QCOMPARE(exchange(port, post("/hook/event", small, tokenLine())), okEmpty);
        // Served after the small one, so once it is in, the small one is settled.
        QCOMPARE(exchange(port, post("/hook/event", R"({"session_id":"marker"})", tokenLine())), okEmpty);
        QTRY_VERIFY(m_order.contains("event marker"));
        deliver();
        // Taken while the big read is still held, so the prompt cannot be in the list yet.
        QCOMPARE(m_order, whileReading);

        mayEnd.release();
        QTRY_COMPARE(m_order, afterwards);
        QCOMPARE(m_held.size(), 1);
        QCOMPARE(m_held.first().payload.value("tool_input").toObject().value("content").toString().size(), 5'000'000);
        // Read on a thread of its own for big bodies, which is why the listener could serve the
        // two small requests meanwhile.
        QCOMPARE(m_held.first().prompt.summary, QString("tarnwick.hooks.read"));
        m_held.first().reply(PermissionDecision::allow);
        QCOMPARE(prompt.readAll(5000), HookServer::response("200 OK", HookServer::decisionBody(PermissionDecision::allow)));
    }

    // Hooks of different sessions are served in the order they came: one
    // taken before its request was there, which sent it before the next hook
    // connected, goes before that hook, also when the listener comes to both
    // at once (it was busy meanwhile, as on a loaded machine).
    void aRequestGoesBeforeHooksThatConnectedAfterItSent()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        QSemaphore started, mayEnd;
        const auto release = holdSlowReads(started, mayEnd);

        RawClient first(port);
        QVERIFY(first.connected());
        // Answered from a connection made after it: the first one was taken, with nothing to read.
        QVERIFY(stillServes(port));
        RawClient busy(port);
        // A small body is read on the listener's thread, so holding this read keeps the listener
        // itself busy.
        QVERIFY(busy.send(post("/hook/permission", R"({"session_id":"busy","tool_name":"Slow"})", tokenLine())));
        QVERIFY(started.tryAcquire(1, 30000));

        // Sent while the listener is held, and before the second client connects. When the
        // listener goes on, it finds both the data of the first and a new connection, and must
        // take the first one's request before the second's.
        QVERIFY(first.send(post("/hook/permission", R"({"session_id":"first","tool_name":"Bash"})", tokenLine())));
        RawClient second(port);
        QVERIFY(second.send(post("/hook/permission", R"({"session_id":"second","tool_name":"Bash"})", tokenLine())));
        mayEnd.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_order.size(), 3, 30000);
        QCOMPARE(m_order, (QStringList{"permission busy", "permission first", "permission second"}));
        // Answers them all without a decision, so no connection is left open for the server's end
        // to clear up.
        for (const Held &held : std::as_const(m_held))
            held.reply(std::nullopt);
    }

    // A big prompt's connection ends while its body is still read: the store
    // hears of the loss under the id its prompt then comes with, and a reply
    // sends nothing.
    void bigPromptLostWhileRead()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        QSemaphore started, mayEnd;
        const auto release = holdSlowReads(started, mayEnd);

        {
            RawClient prompt(port);
            // Big enough to be read off the listener's thread. This matters because the listener
            // has to notice the closed connection while the read is still held.
            const QByteArray big =
                "{\"session_id\":\"gone\",\"tool_name\":\"Slow\",\"text\":\"" + QByteArray(200 * 1000, 'x') + "\"}";
            QVERIFY(prompt.send(post("/hook/permission", big, tokenLine())));
            QVERIFY(started.tryAcquire(1, 10000));
        }
        // The loss is reported first and the prompt itself only after its read has ended. The id
        // is the only link between the two, so it must be given out before the body is read.
        QTRY_COMPARE(m_lost.size(), 1);
        QVERIFY(m_held.isEmpty());
        mayEnd.release();
        QTRY_COMPARE(m_held.size(), 1);
        QCOMPARE(m_held.first().reply.requestId(), m_lost.first().first);
        m_held.first().reply(PermissionDecision::allow);
        QVERIFY(stillServes(port));
        deliver();
        // Replying to the lost prompt must not report the same loss a second time.
        QCOMPARE(m_lost.size(), 1);
    }

    void lostConnectionNamesItsRequest()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        RawClient first(port), second(port);
        first.send(post("/hook/permission", R"({"session_id":"s","tool_name":"Bash"})", tokenLine()));
        QTRY_COMPARE(m_held.size(), 1);
        second.send(post("/hook/permission", R"({"session_id":"s","tool_name":"Bash"})", tokenLine()));
        QTRY_COMPARE(m_held.size(), 2);
        // Both prompts have the same payload, so only the ids tell them apart.
        QVERIFY(m_held[0].reply.requestId() != m_held[1].reply.requestId());

        second.close(); // the newer of two alike prompts goes away
        QTRY_COMPARE(m_lost.size(), 1);
        // The loss names the second request although the first is older and looks the same;
        // otherwise the wrong prompt would be taken away.
        QCOMPARE(m_lost.first().first, m_held[1].reply.requestId());
        QCOMPARE(m_lost.first().second.value("session_id").toString(), QString("s"));

        m_held[1].reply(PermissionDecision::allow); // too late: nothing to send, nothing breaks
        QVERIFY(stillServes(port));
        m_held[0].reply(PermissionDecision::allow);
        QVERIFY(first.readAll(5000).startsWith("HTTP/1.1 200 OK"));
        deliver();
        QCOMPARE(m_lost.size(), 1);
    }

    void endingTheServerReleasesHeldPrompts()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        RawClient client(port);
        client.send(post("/hook/permission", R"({"session_id":"gone"})", tokenLine()));
        QTRY_COMPARE(m_held.size(), 1);

        // Destroying the server closes the held connection without an answer. The loss it reports
        // is queued and arrives when the server no longer exists, so the call must not depend on
        // it.
        server.reset();
        bool closed = false;
        QCOMPARE(client.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QTRY_COMPARE(m_lost.size(), 1);
        QCOMPARE(m_lost.first().first, m_held.first().reply.requestId());
        // The reply outlives its server here and must still be harmless to call.
        m_held.first().reply(PermissionDecision::allow); // the server is gone: nothing happens
    }

    void stopKeepsAcceptedConnections()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        RawClient client(port);
        client.send(post("/hook/permission", "{}", tokenLine()));
        QTRY_COMPARE(m_held.size(), 1);

        // Ends only the listening. New connections are refused, while the prompt accepted before
        // keeps its connection and can still be answered.
        server->stop();
        QVERIFY(!server->isListening());
        QVERIFY(!RawClient(port).connected());
        m_held.first().reply(PermissionDecision::deny);
        QVERIFY(client.readAll(5000).contains("\"behavior\":\"deny\""));
    }

    void reportsState_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        QTest::newRow("80") << 80 << "Invalid port 80";
        QTest::newRow("1023") << 1023 << "Invalid port 1023";
        // start() takes an int, so this number arrives whole; cut down to 16 bits it would be 0.
        QTest::newRow("65536") << 65536 << "Invalid port 65536";
        QTest::newRow("negative") << -1 << "Invalid port -1";
    }
    void reportsState()
    {
        QFETCH(int, port);
        QFETCH(QString, error);
        HookServer server(QString::fromLatin1(token), this, callbacks());
        QVERIFY(!server.start(port));
        // The report is queued even for a failure known at once, so it has to be waited for.
        QTRY_COMPARE(m_states.size(), 1);
        QCOMPARE(m_states.first().first, false);
        QCOMPARE(m_states.first().second, std::optional<QString>(error));
        // No port has been in use, which is reported as 0.
        QCOMPARE(server.port(), quint16(0));
    }

    void reportsRunningAndPortInUse()
    {
        QTcpServer other;
        // Port 0 lets the system choose a free one, which this server then holds for the rest of
        // the test.
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 taken = other.serverPort();

        HookServer server(QString::fromLatin1(token), this, callbacks());
        QVERIFY(!server.start(taken));
        QTRY_COMPARE(m_states.size(), 1);
        QCOMPARE(m_states.first(), qMakePair(false, std::optional<QString>(
                                                     QString("Port %1 is already in use by another app").arg(taken))));

        const quint16 port = freePort();
        // A failed start leaves the server usable: the same object starts on another port
        // afterwards.
        QVERIFY(server.start(port));
        QTRY_COMPARE(m_states.size(), 2);
        QCOMPARE(m_states.last(), qMakePair(true, std::optional<QString>()));
        QCOMPARE(server.port(), port);
        QVERIFY(stillServes(port));

        // The edges of the range are ports like any other.
        for (int edge : {1024, 65535}) {
            // The result is not checked, since another program may hold the port. Each call must
            // report once, as the third and fourth state, and with whatever error but the one for
            // invalid ports.
            server.start(edge);
            QTRY_COMPARE(m_states.size(), edge == 1024 ? 3 : 4);
            QVERIFY(m_states.last().second.value_or(QString()) != QString("Invalid port %1").arg(edge));
        }
    }

    void refusesEverythingWithAnUnusableToken()
    {
        HookServer server("short", this, callbacks());
        const quint16 port = freePort();
        QVERIFY(server.start(port));
        // The request carries exactly the token the server was given, but that token is too short
        // for the rule, so nothing may match it. Health does not need a token and still answers.
        QCOMPARE(exchange(port, post("/hook/event", "{}", "X-Tarnwick-Token: short\r\n")), unauthorized);
        QCOMPARE(exchange(port, post("/hook/event", "{}", "X-Tarnwick-Token: \r\n")), unauthorized);
        QVERIFY(stillServes(port));
    }

    // The commands written into Claude Code's settings, run by a shell as
    // Claude Code runs them, against the live listener.
    void installedCommandsReachTheListener()
    {
        if (QStandardPaths::findExecutable("curl").isEmpty())
            QSKIP("curl is not installed");
        TestEnvironment env;
        // The environment is made first, because asking for the token writes the token and header
        // files into its config folder.
        HookServer server(HookInstaller::token(), this, callbacks());
        const quint16 port = freePort();
        QVERIFY(server.start(port));
        // The token comes from the header file, never from the command line.
        QVERIFY(!HookInstaller::command(port, false).contains(HookInstaller::token()));
        QVERIFY(!HookInstaller::command(port, true).contains(HookInstaller::token()));
        // Over 1 MiB, so curl asks for a go-ahead before it sends the body.
        const QByteArray payload = "{\"session_id\":\"e2e\",\"tool_name\":\"Bash\",\"tool_input\":{\"command\":\""
            + QByteArray(1100 * 1024, 'x') + "\"}}";

        QProcess event;
        event.start("/bin/sh", {"-c", HookInstaller::command(port, false)});
        event.write(payload);
        // curl reads the body from standard input until it ends, so without this it would wait for
        // more and send nothing.
        event.closeWriteChannel();
        // These waits let the event loop run, which both the callbacks and the two ends of the
        // process's pipes need.
        QTRY_COMPARE(m_events.size(), 1);
        QTRY_COMPARE(event.state(), QProcess::NotRunning);
        QCOMPARE(event.exitCode(), 0);
        QCOMPARE(m_events.first().value("session_id").toString(), QString("e2e"));

        QProcess permission;
        permission.start("/bin/sh", {"-c", HookInstaller::command(port, true)});
        permission.write(payload);
        permission.closeWriteChannel();
        // The command is still running at this point: it ends only after the reply below.
        QTRY_COMPARE(m_held.size(), 1);
        QCOMPARE(m_held.first().payload.value("tool_name").toString(), QString("Bash"));
        m_held.first().reply(PermissionDecision::deny);
        QTRY_COMPARE(permission.state(), QProcess::NotRunning);
        QCOMPARE(permission.exitCode(), 0);
        // Exactly the decision and nothing else, since whatever the command prints is taken as the
        // hook's answer.
        QCOMPARE(permission.readAllStandardOutput(), HookServer::decisionBody(PermissionDecision::deny));
    }
};

// The child of outOfDescriptorsDoesNotSpin(): fills the descriptor table so
// that the listener's accept fails with EMFILE, measures the CPU the process
// uses over 3 s, frees some descriptors and asks /health through a
// connection made while the table was full. Prints "<cpu seconds> served".
int runOutOfDescriptors()
{
    // The callbacks are left empty, which is enough because only /health is asked for.
    HookServer server(QString::fromLatin1(token), qApp, {});
    const quint16 port = freePort();
    if (!server.start(port))
        return 2;
    // Served once while descriptors are free (the sanitizers' own checks need
    // one the first time they meet a type).
    if (HookServerTest::exchange(port, "GET /health HTTP/1.1\r\n\r\n") != okHealth)
        return 6;

    int open = 0;
    // Counts the descriptors open now, one entry for each, so that the limit leaves a known amount
    // of room. With 12 open it becomes 52.
    for (const QFileInfo &entry : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
        open += entry.fileName().toInt() >= 0 ? 1 : 0;
    const rlimit limit{rlim_t(open + 40), rlim_t(open + 40)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 3;
    // Client sockets first, then every free descriptor taken, then connect:
    // the kernel queues the connections, the listener finds no descriptor.
    std::vector<int> clients;
    // Made while descriptors are still free, since a connect on an existing socket needs no new
    // one on this side.
    for (int i = 0; i < 8; ++i)
        clients.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    std::vector<int> taken;
    // Copies of standard input fill the table. The loop ends at the first failure, which must be
    // the limit and not another error.
    for (int fd; (fd = ::dup(0)) >= 0;)
        taken.push_back(fd);
    if (errno != EMFILE)
        return 4;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : clients) {
        // The kernel completes the connection from the listener's queue before anyone accepts it,
        // so this works with a full table.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return 5;
    }
    const QByteArray health = "GET /health HTTP/1.1\r\n\r\n";
    ::send(clients.back(), health.constData(), size_t(health.size()), MSG_NOSIGNAL);

    // User and system time of all threads together, in seconds: 1 s and 250000 microseconds give
    // 1.25. System time counts because repeated accept calls would be spent mostly there.
    const auto cpu = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    QThread::msleep(3000); // the measuring window; only the listener could be busy
    const double used = cpu() - before;

    // Sixteen free descriptors are enough to accept all eight queued connections, including the
    // last, which carries the request.
    for (size_t i = 0; i < 16; ++i)
        ::close(taken[i]);
    QByteArray received;
    QDeadlineTimer deadline(10000);
    // Stops at the end of the expected body or at the deadline, so a listener that does not wake
    // up is reported as unserved instead of hanging the child.
    while (!deadline.hasExpired() && !received.endsWith("{\"ok\":true}")) {
        pollfd p{clients.back(), POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        char chunk[512];
        const ssize_t n = ::recv(clients.back(), chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        received.append(chunk, n);
    }
    // The parent splits this line at the space and reads the two words, so nothing else may be
    // printed.
    std::printf("%.3f %s\n", used, received == okHealth ? "served" : "unserved");
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Looked at before QTest sees the arguments, as it does not know this option and would refuse
    // to run.
    if (argc > 1 && qstrcmp(argv[1], "--out-of-descriptors") == 0)
        return runOutOfDescriptors();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    HookServerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hookserver.moc"
