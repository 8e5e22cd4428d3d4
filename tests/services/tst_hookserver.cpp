#include "services/hookinstaller.h"
#include "services/hookserver.h"

#include "support/testenvironment.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

Q_DECLARE_METATYPE(std::optional<PermissionDecision>)

namespace {

const QByteArray token = "0123456789abcdef0123456789abcdef0123456789abcdef";
const QByteArray okEmpty = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                           "Connection: close\r\n\r\n{}";
const QByteArray okHealth = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                            "Connection: close\r\n\r\n{\"ok\":true}";
const QByteArray forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                             "Connection: close\r\n\r\n{}";
const QByteArray unauthorized = "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
                                "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
const QByteArray noContent = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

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
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A plain blocking client, so the test controls exactly what reaches the
// socket and when, including half-closing it.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(); }
    bool connected() const { return m_connected; }

    bool send(QByteArrayView bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    void finishSending() { ::shutdown(m_fd, SHUT_WR); }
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
            if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                break;
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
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
};

struct Held
{
    QJsonObject payload;
    HookServer::Reply reply;
};

} // namespace

class HookServerTest : public QObject
{
    Q_OBJECT

    QList<QJsonObject> m_events;
    QList<Held> m_held;
    QList<QPair<bool, std::optional<QString>>> m_states;
    QList<QPair<quint64, QJsonObject>> m_lost;

    HookServer::Callbacks callbacks()
    {
        return {
            [this](const QJsonObject &payload) { m_events.append(payload); },
            [this](const QJsonObject &payload, const HookServer::Reply &reply) { m_held.append({payload, reply}); },
            [this](bool running, const std::optional<QString> &error) { m_states.append({running, error}); },
            [this](quint64 id, const QJsonObject &payload) { m_lost.append({id, payload}); },
        };
    }

    std::unique_ptr<HookServer> startedServer(quint16 *port)
    {
        auto server = std::make_unique<HookServer>(QString::fromLatin1(token), this, callbacks());
        *port = freePort();
        if (!server->start(*port))
            return nullptr;
        return server;
    }

    // Lets every queued callback run.
    static void deliver()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static QByteArray exchange(quint16 port, const QByteArray &request)
    {
        RawClient client(port);
        client.send(request);
        return client.readAll(5000);
    }

    static bool stillServes(quint16 port)
    {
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
    }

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
        QTest::newRow("plus sign") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: +3\r\n\r\nabcd") << complete
                                   << "/a" << QByteArray("abc");
        QTest::newRow("minus zero") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -0\r\n\r\n") << complete
                                    << "/a" << QByteArray();
        QTest::newRow("not a number counts as 0") << QByteArray("POST /a HTTP/1.1\r\ncontent-length: 3x\r\n\r\nabc")
                                                  << complete << "/a" << QByteArray();
        QTest::newRow("body short") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 4\r\n\r\nabc") << incomplete
                                    << "/a" << QByteArray();
        QTest::newRow("one word") << QByteArray("POST\r\n\r\n") << incomplete << "" << QByteArray();
        QTest::newRow("not UTF-8") << QByteArray("POST /a\xff HTTP/1.1\r\n\r\n") << incomplete << "" << QByteArray();
        QTest::newRow("negative") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << refused << "/a"
                                  << QByteArray();
        QTest::newRow("over the cap") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 16777216\r\n\r\n")
                                      << refused << "/a" << QByteArray();
        QTest::newRow("beyond 64 bits") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n")
                                        << refused << "/a" << QByteArray();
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
        const QByteArray bytes = "POST /x HTTP/1.1\r\n  X-Tarnwick-Token :\t a b \t\r\nno colon line\r\n"
                                 "x-tarnwick-token: later\r\nEmpty:\r\n\r\n";
        const HookRequest::Parsed parsed = HookRequest::parse(bytes);
        QCOMPARE(parsed.status, HookRequest::Status::complete);
        QCOMPARE(parsed.request.headers.value("x-tarnwick-token"), QString("later"));
        QCOMPARE(parsed.request.headers.value("empty", "missing"), QString(""));
        QCOMPARE(parsed.request.headers.size(), 2);

        // Fed a byte at a time, the reader finds the same request.
        HookRequestReader reader;
        HookRequest::Status status = HookRequest::Status::incomplete;
        for (char c : bytes)
            status = reader.append(QByteArrayView(&c, 1));
        QCOMPARE(status, HookRequest::Status::complete);
        QCOMPARE(reader.request(), parsed.request);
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
        QTest::newRow("later token line decides")
            << post("/hook/event", body, tokenLine() + tokenLine("wrong")) << unauthorized << none;
        QTest::newRow("later token line decides, right")
            << post("/hook/event", body, tokenLine("wrong") + tokenLine()) << okEmpty << QList<QJsonObject>{session};
        QTest::newRow("query") << post("/hook/event?from=curl", body, tokenLine()) << okEmpty
                               << QList<QJsonObject>{session};
        QTest::newRow("other path is an event") << post("/anything", body, tokenLine()) << okEmpty
                                                << QList<QJsonObject>{session};
        QTest::newRow("no content length") << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "\r\n{}")
                                           << okEmpty << QList<QJsonObject>{QJsonObject()};
        QTest::newRow("array body") << post("/hook/event", "[1,2]", tokenLine()) << okEmpty
                                    << QList<QJsonObject>{QJsonObject()};
        QTest::newRow("broken JSON") << post("/hook/event", "{\"session_id\":", tokenLine()) << okEmpty
                                     << QList<QJsonObject>{QJsonObject()};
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
        QCOMPARE(m_events, events);
        QVERIFY(m_held.isEmpty());
    }

    void bodySplitAcrossReads()
    {
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);
        const QByteArray request = post("/hook/event", R"({"session_id":"split"})", tokenLine());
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
        const QByteArray head = "POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Expect: 100-continue\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";

        RawClient client(port);
        client.send(head);
        QCOMPARE(client.readFor(2000), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        client.send(body);
        QCOMPARE(client.readAll(5000), okEmpty);

        // Without the token there is no go-ahead, only the refusal once the body is there.
        RawClient stranger(port);
        stranger.send("POST /hook/event HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
        QCOMPARE(stranger.readFor(150), QByteArray());
        stranger.send("{}");
        QCOMPARE(stranger.readAll(5000), unauthorized);
    }

    void badInputGetsNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("finishSending");
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11) << true;
        QTest::newRow("one word first line") << QByteArray("HELLO\r\nX-Tarnwick-Token: x\r\n\r\n") << true;
        QTest::newRow("head not UTF-8")
            << QByteArray("POST /hook/event\xc3\x28 HTTP/1.1\r\n" + tokenLine() + "\r\n") << true;
        QTest::newRow("head without body")
            << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Content-Length: 10\r\n\r\n") << true;
        QTest::newRow("unfinished head") << QByteArray("POST /hook/event HTTP/1.1\r\n") << true;
        QTest::newRow("negative length closes at once")
            << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Content-Length: -5\r\n\r\n") << false;
        QTest::newRow("oversize length closes at once")
            << QByteArray("POST /hook/event HTTP/1.1\r\n" + tokenLine() + "Content-Length: 16777217\r\n\r\n") << false;
        QTest::newRow("oversize head closes at once") << QByteArray(HookRequest::maxBytes + 1, 'a') << false;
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
        server->setRequestTimeout(300);

        RawClient silent(port);
        RawClient slow(port);
        slow.send("POST /hook/event HTTP/1.1\r\n");
        QVERIFY(stillServes(port));
        bool closed = false;
        QCOMPARE(silent.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QCOMPARE(slow.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QVERIFY(stillServes(port));
    }

    void permissionAnswers_data()
    {
        QTest::addColumn<std::optional<PermissionDecision>>("decision");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray allow = R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})";
        const QByteArray deny = R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Denied from Tarnwick"}}})";
        QTest::newRow("allow") << std::optional(PermissionDecision::allow) << HookServer::response("200 OK", allow);
        QTest::newRow("always allow") << std::optional(PermissionDecision::alwaysAllow)
                                      << HookServer::response("200 OK", allow);
        QTest::newRow("deny") << std::optional(PermissionDecision::deny) << HookServer::response("200 OK", deny);
        QTest::newRow("no decision") << std::optional<PermissionDecision>() << noContent;
    }
    void permissionAnswers()
    {
        QFETCH(std::optional<PermissionDecision>, decision);
        QFETCH(QByteArray, answer);
        quint16 port = 0;
        auto server = startedServer(&port);
        QVERIFY(server);

        RawClient client(port);
        // Any method will do: only the path decides.
        client.send("GET /hook/permission HTTP/1.1\r\n" + tokenLine() + "Content-Length: 21\r\n\r\n"
                    + R"({"tool_name":"Bash"} )");
        QTRY_COMPARE(m_held.size(), 1);
        QCOMPARE(m_held.first().payload.value("tool_name").toString(), QString("Bash"));
        QCOMPARE(client.readFor(100), QByteArray()); // held open until the reply

        m_held.first().reply(decision);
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

        const HookServer::Reply reply = m_held.first().reply;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([reply, i] { reply(i % 2 ? PermissionDecision::allow : PermissionDecision::deny); });
        for (auto &thread : threads)
            thread.join();
        const QByteArray received = client.readAll(5000);
        QVERIFY(received == HookServer::response("200 OK", HookServer::decisionBody(PermissionDecision::allow))
                || received == HookServer::response("200 OK", HookServer::decisionBody(PermissionDecision::deny)));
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
        QVERIFY(m_held[0].reply.requestId() != m_held[1].reply.requestId());

        second.close(); // the newer of two alike prompts goes away
        QTRY_COMPARE(m_lost.size(), 1);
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

        server.reset();
        bool closed = false;
        QCOMPARE(client.readAll(5000, &closed), QByteArray());
        QVERIFY(closed);
        QTRY_COMPARE(m_lost.size(), 1);
        QCOMPARE(m_lost.first().first, m_held.first().reply.requestId());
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
        QTest::newRow("65536") << 65536 << "Invalid port 65536";
        QTest::newRow("negative") << -1 << "Invalid port -1";
    }
    void reportsState()
    {
        QFETCH(int, port);
        QFETCH(QString, error);
        HookServer server(QString::fromLatin1(token), this, callbacks());
        QVERIFY(!server.start(port));
        QTRY_COMPARE(m_states.size(), 1);
        QCOMPARE(m_states.first().first, false);
        QCOMPARE(m_states.first().second, std::optional<QString>(error));
        QCOMPARE(server.port(), quint16(0));
    }

    void reportsRunningAndPortInUse()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 taken = other.serverPort();

        HookServer server(QString::fromLatin1(token), this, callbacks());
        QVERIFY(!server.start(taken));
        QTRY_COMPARE(m_states.size(), 1);
        QCOMPARE(m_states.first(), qMakePair(false, std::optional<QString>(
                                                     QString("Port %1 is already in use by another app").arg(taken))));

        const quint16 port = freePort();
        QVERIFY(server.start(port));
        QTRY_COMPARE(m_states.size(), 2);
        QCOMPARE(m_states.last(), qMakePair(true, std::optional<QString>()));
        QCOMPARE(server.port(), port);
        QVERIFY(stillServes(port));

        // The edges of the range are ports like any other.
        for (int edge : {1024, 65535}) {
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
        HookServer server(HookInstaller::token(), this, callbacks());
        const quint16 port = freePort();
        QVERIFY(server.start(port));
        // Over 1 MiB, so curl asks for a go-ahead before it sends the body.
        const QByteArray payload = "{\"session_id\":\"e2e\",\"tool_name\":\"Bash\",\"tool_input\":{\"command\":\""
            + QByteArray(1100 * 1024, 'x') + "\"}}";

        QProcess event;
        event.start("/bin/sh", {"-c", HookInstaller::command(port, false)});
        event.write(payload);
        event.closeWriteChannel();
        QTRY_COMPARE(m_events.size(), 1);
        QTRY_COMPARE(event.state(), QProcess::NotRunning);
        QCOMPARE(event.exitCode(), 0);
        QCOMPARE(m_events.first().value("session_id").toString(), QString("e2e"));

        QProcess permission;
        permission.start("/bin/sh", {"-c", HookInstaller::command(port, true)});
        permission.write(payload);
        permission.closeWriteChannel();
        QTRY_COMPARE(m_held.size(), 1);
        QCOMPARE(m_held.first().payload.value("tool_name").toString(), QString("Bash"));
        m_held.first().reply(PermissionDecision::deny);
        QTRY_COMPARE(permission.state(), QProcess::NotRunning);
        QCOMPARE(permission.exitCode(), 0);
        QCOMPARE(permission.readAllStandardOutput(), HookServer::decisionBody(PermissionDecision::deny));
    }
};

QTEST_GUILESS_MAIN(HookServerTest)
#include "tst_hookserver.moc"
