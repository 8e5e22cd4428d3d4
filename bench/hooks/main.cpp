// Drives a real HookServer over loopback the way curl does (one request per
// connection) and reports events per second and latency percentiles, first
// alone and then while 100 permission prompts are held open.
//
//   tarnwick-bench-hooks [--events N] [--clients C] [--held H]

#include "services/hookserver.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

struct Figures
{
    double listenerCpuPerEvent = 0; // microseconds
    double perSecond = 0;
    double p50 = 0, p99 = 0, max = 0; // milliseconds
    int failures = 0;
};

Figures run(quint16 port, int events, int clients)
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
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(q * all.size()))]; };
    return {cpu * 1e6 / events, events / seconds, at(0.50), at(0.99), all.empty() ? 0.0 : all.back(), failures.load()};
}

void print(const char *label, const Figures &f)
{
    std::printf("%-26s %7.0f events/s   p50 %.3f ms   p99 %.3f ms   max %.3f ms   failures %d   "
                "listener CPU %.1f us/event\n",
                label, f.perSecond, f.p50, f.p99, f.max, f.failures, f.listenerCpuPerEvent);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"events", "Events per measured round.", "n", "50000"});
    parser.addOption({"clients", "Client threads sending at once.", "n", "8"});
    parser.addOption({"held", "Permission prompts held open in the second round.", "n", "100"});
    parser.process(app);
    const int events = parser.value("events").toInt();
    const int clients = qMax(1, parser.value("clients").toInt());
    const int held = parser.value("held").toInt();

    // The store's side: counts what reaches the main thread and keeps the replies.
    QObject store;
    std::atomic<int> delivered{0};
    std::vector<HookServer::Reply> replies;
    std::mutex repliesMutex;
    HookServer::Callbacks callbacks;
    callbacks.onEvent = [&](const QJsonObject &) { ++delivered; };
    callbacks.onPermission = [&](const QJsonObject &, const HookServer::Reply &reply) {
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
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    return status;
}
