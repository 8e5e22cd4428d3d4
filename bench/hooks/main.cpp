// Drives a real HookServer over loopback the way curl does (one request per
// connection) and reports events per second and latency percentiles, first
// alone, then while 100 permission prompts are held open, then while 5 MB
// permission prompts arrive one after another, and last while strangers abuse
// the listener: senders of 16 MB bodies without the token and a holder of
// 1,000 silent connections. For that round it reports the peak resident
// memory above idle, the memory left once they stop, and the latency of the
// real events sent meanwhile; with --bare, also the latency of the same bursts
// against a bare server that only answers, the floor the machine sets.
//
//   tarnwick-bench-hooks [--events N] [--clients C] [--held H] [--big-events N]
//                        [--senders S] [--silent K] [--abuse-events N] [--abuse-seconds T]
//                        [--reopen] [--bare]

#include "services/hookserver.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray token = "0123456789abcdef0123456789abcdef0123456789abcdef";

QByteArray request(const QByteArray &path)
{
    const QByteArray body =
        R"({"session_id":"3f1c2a9e-6b7d-4e1a-9c2f-0d5e8b7a6c41","transcript_path":"/home/user/.claude/projects/)"
        R"(-home-user-src-app/3f1c2a9e-6b7d-4e1a-9c2f-0d5e8b7a6c41.jsonl","cwd":"/home/user/src/app",)"
        R"("hook_event_name":"PreToolUse","tool_name":"Bash","tool_input":{"command":"npm run test -- --watch=false",)"
        R"("description":"Run the test suite"}})";
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n"
           "Content-Type: application/json\r\nX-Tarnwick-Token: " + token + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One curl-like exchange: connect, send, read to the server's close.
bool exchange(quint16 port, const QByteArray &bytes)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    bool ok = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    char buffer[512];
    qsizetype received = 0;
    for (ssize_t n; ok && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        received += n;
    ::close(fd);
    return ok && received > 0;
}

// CPU seconds used so far by the listener's thread "tarnwick.hooks".
double listenerCpuSeconds()
{
    const QDir tasks("/proc/self/task");
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "tarnwick.hooks")
            continue;
        QFile stat(tasks.filePath(task + "/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return 0;
}

// The q-quantile of sorted samples.
double quantile(const std::vector<double> &sorted, double q)
{
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

struct Figures
{
    double listenerCpuPerEvent = 0; // microseconds
    double perSecond = 0;
    double p50 = 0, p99 = 0, max = 0; // milliseconds
    int failures = 0;
};

Figures run(quint16 port, int events, int clients, std::vector<double> *samples = nullptr)
{
    const QByteArray bytes = request("/hook/event");
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    const double cpuBefore = listenerCpuSeconds();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const int share = events / clients + (c < events % clients ? 1 : 0);
            latencies[size_t(c)].reserve(size_t(share));
            for (int i = 0; i < share; ++i) {
                const auto begin = Clock::now();
                if (!exchange(port, bytes))
                    ++failures;
                latencies[size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = listenerCpuSeconds() - cpuBefore;

    std::vector<double> all;
    for (const auto &list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    if (samples)
        samples->insert(samples->end(), all.begin(), all.end());
    std::sort(all.begin(), all.end());
    return {cpu * 1e6 / events, events / seconds, quantile(all, 0.50), quantile(all, 0.99),
            all.empty() ? 0.0 : all.back(), failures.load()};
}

void print(const char *label, const Figures &f)
{
    std::printf("%-26s %7.0f events/s   p50 %.3f ms   p99 %.3f ms   max %.3f ms   failures %d   "
                "listener CPU %.1f us/event\n",
                label, f.perSecond, f.p50, f.p99, f.max, f.failures, f.listenerCpuPerEvent);
}

// Resident memory of this process in MiB.
double residentMiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Sends a head without the token and then a 16 MB body, again and again; the
// listener should answer 401 to the head and never take the body.
void strangerSends(quint16 port, const QByteArray &body, const std::atomic<bool> &stop, std::atomic<int> &refusals)
{
    const QByteArray head = "POST /hook/event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    while (!stop) {
        const int fd = connectTo(port);
        if (fd < 0)
            continue;
        ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        ::send(fd, body.constData(), size_t(body.size()), MSG_NOSIGNAL); // fails once the listener has closed
        char answer[256];
        if (::recv(fd, answer, sizeof answer, MSG_DONTWAIT) > 0 && qstrncmp(answer, "HTTP/1.1 401", 12) == 0)
            ++refusals;
        ::close(fd);
    }
}

// Keeps `count` connections open that never send a byte; with `reopen`, opens
// a new one for every one the listener closes.
void holdSilent(quint16 port, int count, bool reopen, const std::atomic<bool> &stop, std::atomic<int> &closed)
{
    std::vector<pollfd> open;
    for (int i = 0; i < count; ++i)
        open.push_back({connectTo(port), POLLIN, 0});
    while (!stop) {
        if (::poll(open.data(), nfds_t(open.size()), 20) <= 0)
            continue;
        for (pollfd &p : open) {
            if (p.revents == 0)
                continue;
            ::close(p.fd);
            ++closed;
            p = {reopen ? connectTo(port) : -1, POLLIN, 0};
        }
    }
    for (const pollfd &p : open)
        ::close(p.fd);
}

// A bare loopback server on its own thread that answers every request with
// "200 OK" and does nothing else: the same clients, kernel and scheduler, but
// none of the listener's work. Real events' latency against it under the same
// load is the floor the machine itself sets.
class BareServer
{
public:
    BareServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_fd, SOMAXCONN);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~BareServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                  "Connection: close\r\n\r\n{}";
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            QByteArray received;
            qsizetype needed = -1;
            char chunk[4096];
            while (needed < 0 || received.size() < needed) {
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                received.append(chunk, n);
                const qsizetype end = received.indexOf("\r\n\r\n");
                if (needed < 0 && end >= 0) {
                    const qsizetype at = received.indexOf("Content-Length: ");
                    const qsizetype lineEnd = received.indexOf("\r\n", at);
                    needed = end + 4 + (at < 0 ? 0 : received.mid(at + 16, lineEnd - at - 16).toLongLong());
                }
            }
            ::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Abuse
{
    double idleMiB = 0, peakMiB = 0, afterMiB = 0;
    double listenerCore = 0; // share of one core the listener used
    Figures events;
    std::vector<double> samples, bareSamples; // every real event's latency, to the listener and to the bare server
    int refusals = 0, silentClosed = 0;
};

Abuse runUnderAbuse(quint16 port, int senders, int silent, bool reopen, int events, int clients, double seconds,
                    const BareServer *bare)
{
    Abuse result;
    const QByteArray body(16'000'000, 'x'); // one body shared by every sender, resident before idle is read
    result.idleMiB = residentMiB();
    std::atomic<bool> stop{false}, sampling{true};
    std::atomic<int> refusals{0}, reopened{0};
    const double cpuBefore = listenerCpuSeconds();
    const auto began = Clock::now();
    std::atomic<double> peak{result.idleMiB};
    std::thread sampler([&] {
        while (sampling) {
            peak = std::max(peak.load(), residentMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<std::thread> abusers;
    abusers.emplace_back(holdSilent, port, silent, reopen, std::cref(stop), std::ref(reopened));
    for (int i = 0; i < senders; ++i)
        abusers.emplace_back(strangerSends, port, std::cref(body), std::cref(stop), std::ref(refusals));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let the pressure build

    // Real events, spread over the round rather than fired all at once.
    const auto start = Clock::now();
    Figures total;
    std::vector<double> p99s;
    int rounds = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const Figures f = run(port, events / 10, clients, &result.samples);
        if (bare) // the same burst against the bare server, right after
            run(bare->port(), events / 10, clients, &result.bareSamples);
        total.failures += f.failures;
        total.p50 = std::max(total.p50, f.p50);
        total.p99 = std::max(total.p99, f.p99);
        total.max = std::max(total.max, f.max);
        total.perSecond += f.perSecond;
        total.listenerCpuPerEvent += f.listenerCpuPerEvent; // the strangers' share included
        ++rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    total.perSecond /= std::max(1, rounds);
    total.listenerCpuPerEvent /= std::max(1, rounds);
    result.events = total;

    stop = true;
    for (auto &thread : abusers)
        thread.join();
    result.listenerCore = (listenerCpuSeconds() - cpuBefore) / std::chrono::duration<double>(Clock::now() - began).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the listener closes what is left
    sampling = false;
    sampler.join();
    result.peakMiB = peak;
    result.afterMiB = residentMiB();
    result.refusals = refusals;
    result.silentClosed = reopened;
    return result;
}

template<class Condition>
bool waitFor(Condition condition, int seconds = 30)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Small events while one sender posts 5 MB permission prompts one after
// another, each answered as soon as the store's side gets it: what reading a
// big body costs the events that arrive meanwhile.
Figures runBehindBigBodies(quint16 port, int events, int clients, int *bigAnswered)
{
    const QByteArray line = R"(    if (value > 0) { result += \"line\\t\" + std::to_string(value); }\n)";
    QByteArray content;
    while (content.size() < 5'000'000)
        content += line;
    const QByteArray body = R"({"session_id":"big-body","hook_event_name":"PermissionRequest","tool_name":"Write",)"
                            R"("tool_input":{"file_path":"/home/user/src/app/big.cpp","content":")"
        + content + "\"}}";
    const QByteArray bytes = "POST /hook/permission HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarnwick-Token: " + token
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread sender([&] {
        while (!stop) {
            if (exchange(port, bytes))
                ++answered;
        }
    });
    waitFor([&] { return answered.load() > 0; });
    const Figures figures = run(port, events, clients);
    stop = true;
    sender.join();
    *bigAnswered = answered;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"events", "Events per measured round.", "n", "50000"});
    parser.addOption({"clients", "Client threads sending at once.", "n", "8"});
    parser.addOption({"held", "Permission prompts held open in the second round.", "n", "100"});
    parser.addOption({"senders", "Strangers sending 16 MB bodies in the abuse round.", "n", "60"});
    parser.addOption({"silent", "Silent connections held in the abuse round.", "n", "1000"});
    parser.addOption({"abuse-events", "Real events per burst in the abuse round (ten per burst round).", "n", "2000"});
    parser.addOption({"abuse-seconds", "Length of the abuse round.", "s", "10"});
    parser.addOption({"reopen", "Open a new silent connection for each one the listener closes."});
    parser.addOption({"big-events", "Events sent while 5 MB permission prompts arrive one after another.", "n",
                      "5000"});
    parser.addOption({"bare", "In the abuse round, also time each burst against a bare server that only answers."});
    parser.process(app);
    const int events = parser.value("events").toInt();
    const int clients = qMax(1, parser.value("clients").toInt());
    const int held = parser.value("held").toInt();
    const int senders = parser.value("senders").toInt();
    const int silent = parser.value("silent").toInt();
    const int abuseEvents = parser.value("abuse-events").toInt();
    const double abuseSeconds = parser.value("abuse-seconds").toDouble();

    // The silent connections and the listener's side of them need descriptors.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    // The store's side: counts what reaches the main thread and keeps the replies.
    QObject store;
    std::atomic<int> delivered{0};
    std::vector<HookServer::Reply> replies;
    std::mutex repliesMutex;
    HookServer::Callbacks callbacks;
    callbacks.onEvent = [&](const QJsonObject &) { ++delivered; };
    // Reads about as much of a prompt as the store does.
    callbacks.readPermission = [](const QJsonObject &payload) {
        PermissionRequest prompt;
        prompt.toolName = payload.value("tool_name").toString();
        const QJsonObject input = payload.value("tool_input").toObject();
        prompt.summary = input.value("file_path").toString();
        prompt.identifyingText = input.value("content").toString().left(200);
        return prompt;
    };
    callbacks.onPermission = [&](const QJsonObject &payload, const PermissionRequest &, const HookServer::Reply &reply) {
        if (payload.value("session_id").toString() == "big-body") {
            reply(PermissionDecision::allow);
            return;
        }
        std::lock_guard lock(repliesMutex);
        replies.push_back(reply);
    };
    HookServer server(QString::fromLatin1(token), &store, callbacks);
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    if (!server.start(port)) {
        std::fprintf(stderr, "could not listen on %u\n", port);
        return 1;
    }

    int status = 0;
    std::thread driver([&] {
        std::printf("tarnwick-bench-hooks: %d events per round, %d clients, loopback port %u\n", events, clients, port);
        run(port, 2000, clients); // warm-up
        print("events", run(port, events, clients));

        std::vector<int> open;
        const QByteArray permission = request("/hook/permission");
        for (int i = 0; i < held; ++i) {
            const int fd = connectTo(port);
            if (fd >= 0 && ::send(fd, permission.constData(), size_t(permission.size()), MSG_NOSIGNAL) > 0)
                open.push_back(fd);
        }
        const bool allHeld = waitFor([&] {
            std::lock_guard lock(repliesMutex);
            return replies.size() == size_t(held);
        });
        char label[64];
        std::snprintf(label, sizeof label, "events, %d prompts held", int(replies.size()));
        print(label, run(port, events, clients));

        // Answer every prompt from this thread, as any thread may.
        {
            std::lock_guard lock(repliesMutex);
            for (const auto &reply : replies)
                reply(PermissionDecision::allow);
        }
        int answered = 0;
        for (int fd : open) {
            char buffer[512];
            if (::recv(fd, buffer, sizeof buffer, 0) > 0)
                ++answered;
            ::close(fd);
        }
        const int expected = 2000 + 2 * events;
        const bool allDelivered = waitFor([&] { return delivered.load() == expected; });
        std::printf("prompts held %s, answered %d of %zu; events delivered to the main thread %d of %d\n",
                    allHeld ? "all" : "NOT all", answered, open.size(), delivered.load(), expected);
        status = allHeld && allDelivered && answered == held ? 0 : 1;

        const int bigEvents = parser.value("big-events").toInt();
        if (bigEvents > 0) {
            int bigAnswered = 0;
            const Figures behind = runBehindBigBodies(port, bigEvents, clients, &bigAnswered);
            print("events behind 5 MB prompts", behind);
            std::printf("5 MB prompts answered meanwhile: %d\n", bigAnswered);
            if (behind.failures > 0 || bigAnswered == 0)
                status = 1;
        }

        if (senders > 0 || silent > 0) {
            std::unique_ptr<BareServer> bare;
            if (parser.isSet("bare"))
                bare = std::make_unique<BareServer>();
            const int before = delivered.load();
            const Abuse abuse =
                runUnderAbuse(port, senders, silent, parser.isSet("reopen"), abuseEvents, clients, abuseSeconds,
                              bare.get());
            char abused[64];
            std::snprintf(abused, sizeof abused, "events, %d senders, %d silent", senders, silent);
            print(abused, abuse.events);
            const int sent = delivered.load() - before;
            std::printf("resident memory: idle %.1f MiB, peak %.1f MiB (+%.1f), after %.1f MiB (%+.1f%%); "
                        "%d bodies refused before they were read, %d silent connections closed by the listener, "
                        "%d real events delivered; listener used %.0f%% of a core\n",
                        abuse.idleMiB, abuse.peakMiB, abuse.peakMiB - abuse.idleMiB, abuse.afterMiB,
                        100.0 * (abuse.afterMiB - abuse.idleMiB) / abuse.idleMiB, abuse.refusals, abuse.silentClosed,
                        sent, 100.0 * abuse.listenerCore);
            std::vector<double> all = abuse.samples, floor = abuse.bareSamples;
            std::sort(all.begin(), all.end());
            std::sort(floor.begin(), floor.end());
            std::printf("all %zu real events together: p50 %.3f ms   p99 %.3f ms", all.size(), quantile(all, 0.5),
                        quantile(all, 0.99));
            if (bare)
                std::printf("; the bare server meanwhile: p50 %.3f ms   p99 %.3f ms", quantile(floor, 0.5),
                            quantile(floor, 0.99));
            std::printf("\n");
            if (abuse.events.failures > 0)
                status = 1;
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    return status;
}
