// Permission prompts sent all at once to the real application, as many agents
// asking together do: the hooks connect and send one right after the other,
// in a few milliseconds for a thousand; later every connection closes in one
// go (the agents went). The app runs as the user runs it, on its own Xvfb with the
// dashboard on Sessions and the notch open on its sessions tab, on the xcb
// backend with the accessibility bridge off and on (a session bus, the
// accessibility bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and a listener for the
// events a screen reader takes), and on the offscreen backend beside them.
//
// The figure is the longest the app kept the user waiting: a probe pings the
// single-instance socket every few milliseconds, one ping at a time, and the
// longest gap between two answers from the first request (or the first
// close) until the app's GUI thread has gone quiet is the longest stall,
// measured from outside, with every cost of the X connection and the bridge
// in it. Its budget is 50 ms. Beside it, the most CPU time the app's GUI
// thread spent within one gap (the scheduler's count): on a busy machine the
// wall-clock gap also holds the time the thread waited for a CPU, this does
// not. Also shown: the gap of the idle app (the floor of the probe), and when
// the GUI thread went quiet (all listed, or all gone).
// Every prompt must still be held by the app when the burst is over.
//
//   tarnwick-bench-promptburst [--prompts 300,1000] [--runs 3] [--load N]
//                              [--platforms xcb,offscreen] [--bridge off,on]
//                              [--shots FOLDER]
//
// --load N keeps N threads of this program busy during each burst (a loaded
// machine). --shots keeps a screenshot of each xcb run's full lists there.

#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/waitinghook.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStallBudgetMs = 50;
constexpr int kPingEveryMs = 5;
// The GUI thread counts as quiet once it used at most this share of a
// second's CPU time, looked at over the last second.
constexpr double kQuietShare = 0.1;
constexpr int kQuietWindowMs = 1000;
constexpr int kSettleLimitMs = 120000;
const QStringList kWithNotch{"-page", "Sessions", "-expandNotch", "YES", "-notchTab", "Sessions"};

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Pings the app's single-instance socket from a thread of its own, one ping
// at a time, every kPingEveryMs, and keeps when each answer came.
class PingProbe
{
public:
    struct Gap
    {
        double wallMs = 0;
        // The app's GUI thread's time on a CPU within the gap: the stall a
        // machine of its own would have seen, whatever else runs here.
        double cpuMs = 0;
    };

    PingProbe(const QString &socketPath, qint64 pid)
        : m_path(socketPath.toLocal8Bit())
        , m_schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid).toLocal8Bit())
    {
        m_thread = std::thread([this] { run(); });
    }
    ~PingProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    PingProbe(const PingProbe &) = delete;
    PingProbe &operator=(const PingProbe &) = delete;

    // The longest gaps between two answers that end after `from` and by
    // `to` (the last answer before `from` starts the first gap): the longest
    // in wall-clock time, and the one in which the GUI thread was longest on
    // a CPU.
    std::pair<Gap, Gap> longestGaps(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard lock(m_mutex);
        Gap byWall;
        Gap byCpu;
        const Answer *before = nullptr;
        for (const Answer &answer : m_answers) {
            if (answer.at > to)
                break;
            if (answer.at > from && before) {
                const Gap gap{msBetween(before->at, answer.at), (answer.cpuNs - before->cpuNs) / 1e6};
                if (gap.wallMs > byWall.wallMs)
                    byWall = gap;
                if (gap.cpuMs > byCpu.cpuMs)
                    byCpu = gap;
            }
            before = &answer;
        }
        return {byWall, byCpu};
    }
    int failures() const { return m_failures; }

private:
    bool pingOnce() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_path.constData());
        bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::send(fd, "ping\n", 5, MSG_NOSIGNAL) == 5;
        char reply[8];
        ssize_t got = 0;
        while (ok && got < 3) {
            const ssize_t n = ::recv(fd, reply + got, sizeof reply - size_t(got), 0);
            ok = n > 0;
            got += std::max<ssize_t>(n, 0);
        }
        ::close(fd);
        return ok && std::string_view(reply, 3) == "ok\n";
    }

    // Nanoseconds the GUI thread spent on a CPU so far (the scheduler's count).
    double cpuNs() const
    {
        char text[96] = {};
        const int fd = ::open(m_schedstat.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        return n > 0 ? std::strtod(text, nullptr) : 0;
    }

    void run()
    {
        while (!m_stop) {
            const Clock::time_point sent = Clock::now();
            if (pingOnce()) {
                const Answer answer{Clock::now(), cpuNs()};
                std::lock_guard lock(m_mutex);
                m_answers.push_back(answer);
            } else {
                ++m_failures;
            }
            std::this_thread::sleep_until(sent + std::chrono::milliseconds(kPingEveryMs));
        }
    }

    struct Answer
    {
        Clock::time_point at;
        double cpuNs = 0;
    };

    QByteArray m_path;
    QByteArray m_schedstat;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failures{0};
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers;
};

// CPU time the app's GUI thread (its main thread) used so far.
double guiThreadCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Runs this program's event loop (the accessibility events a listener
// takes) until the app's GUI thread has been quiet for a whole window;
// returns when the quiet began, or nothing when it did not come in time.
std::optional<Clock::time_point> waitUntilQuiet(qint64 pid, Clock::time_point since)
{
    struct Sample
    {
        Clock::time_point at;
        double cpuMs;
    };
    std::vector<Sample> samples;
    while (msBetween(since, Clock::now()) < kSettleLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        samples.push_back({Clock::now(), guiThreadCpuMs(pid)});
        const Sample &now = samples.back();
        for (const Sample &then : samples) {
            if (msBetween(then.at, now.at) < kQuietWindowMs)
                break;
            if (msBetween(then.at, now.at) < kQuietWindowMs + 100
                && now.cpuMs - then.cpuMs <= kQuietShare * msBetween(then.at, now.at))
                return then.at;
        }
    }
    return std::nullopt;
}

// Threads that keep cores busy while they live.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!m_stop)
                    spin = spin + 1;
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (auto &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The hooks of one burst: each connects and sends its request at once, one
// right after the other (a connection that stays silent would give way to
// newer ones, as a stranger's would), then they are held until closed in one go.
class Hooks
{
public:
    Hooks(quint16 port, const QString &token, int count, int round) : m_port(port)
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1-%2").arg(round).arg(i);
            const QByteArray body = bashPrompt("make target-" + name, "burst-" + name);
            m_requests.push_back("POST /hook/permission HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarnwick-Token: "
                                 + token.toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: "
                                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }
    ~Hooks() { close(); }
    Hooks(const Hooks &) = delete;
    Hooks &operator=(const Hooks &) = delete;

    // Whether every request went out whole.
    bool send()
    {
        for (const QByteArray &request : m_requests) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(m_port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
                ::close(fd);
                return false;
            }
            m_sockets.push_back(fd);
        }
        return true;
    }
    // How many connections the app still holds open without an answer.
    int held() const
    {
        int count = 0;
        for (const int fd : m_sockets) {
            pollfd watched{fd, POLLIN, 0};
            count += ::poll(&watched, 1, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    void close()
    {
        for (const int fd : m_sockets)
            ::close(fd);
        m_sockets.clear();
    }

private:
    const quint16 m_port;
    std::vector<QByteArray> m_requests;
    std::vector<int> m_sockets;
};

struct Figures
{
    // Per run: the longest gap in wall-clock time, and the most CPU time the
    // GUI thread spent within one gap.
    QList<double> arrive;
    QList<double> arriveCpu;
    QList<double> close;
    QList<double> closeCpu;
    QList<double> listedAfterMs;
    QList<double> idle;
};

QString runsText(const QList<double> &values, int decimals = 0)
{
    QStringList texts;
    for (const double value : values)
        texts << QString::number(value, 'f', decimals);
    return texts.join(' ');
}

double most(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

class Bench
{
public:
    Bench(QList<int> sizes, int runs, int load, QString shots)
        : m_sizes(std::move(sizes)), m_runs(runs), m_load(load), m_shots(std::move(shots))
    {
    }

    // One app on its own display: each size's bursts in turn.
    bool measure(const QString &platform, bool bridge)
    {
        const QString setup = QStringLiteral("%1, bridge %2").arg(platform, bridge ? "on" : "off");
        BlackBox box;
        QString why;
        if (!box.start(&why))
            return fail(setup, why);
        AccessibleTree tree;
        QProcessEnvironment environment;
        if (bridge) {
            if (!tree.start(box, &why))
                return fail(setup, why);
            environment = tree.environment();
        }
        environment.insert("QT_QPA_PLATFORM", platform);
        const quint16 port = freeHookPort();
        writeHookSettings(box, port);
        AppProcess &app = box.launch(kWithNotch, environment);
        if (!app.waitForStarted())
            return fail(setup, "the app did not start");
        const QString token = waitForHookListener(box, port);
        if (token.isEmpty())
            return fail(setup, "the hook listener did not come up");
        if (platform == "xcb" && !box.display().waitForWindow("Tarnwick", 60000))
            return fail(setup, "no dashboard window");
        if (bridge && !tree.listen())
            return fail(setup, "could not listen to the accessibility bus");
        const qint64 pid = app.process().processId();
        PingProbe probe(box.fixture().runtimeDir() + "/tarnwick.sock", pid);
        if (!waitUntilQuiet(pid, Clock::now()) || probe.failures() > 0)
            return fail(setup, "the app did not settle after starting");

        int round = 0;
        for (const int size : m_sizes) {
            Figures figures;
            const QString what = QStringLiteral("%1, %2 prompts").arg(setup, QLocale::c().toString(size));
            for (int run = 0; run < m_runs; ++run, ++round) {
                const Clock::time_point idleFrom = Clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                figures.idle.append(probe.longestGaps(idleFrom, Clock::now()).first.wallMs);
                tree.clearEvents();

                auto busy = std::make_unique<BusyThreads>(m_load);
                Hooks hooks(port, token, size, round);
                const Clock::time_point sent = Clock::now();
                if (!hooks.send())
                    return fail(what, "the requests could not all be sent");
                const auto listed = waitUntilQuiet(pid, sent);
                busy.reset();
                if (!listed)
                    return fail(what, "the app did not go quiet after the prompts came");
                const auto [arriveWall, arriveCpu] = probe.longestGaps(sent, Clock::now());
                figures.arrive.append(arriveWall.wallMs);
                figures.arriveCpu.append(arriveCpu.cpuMs);
                figures.listedAfterMs.append(msBetween(sent, *listed));
                if (const int held = hooks.held(); held != size)
                    return fail(what, QStringLiteral("%1 of %2 prompts held after they came").arg(held).arg(size));
                if (!m_shots.isEmpty() && platform == "xcb" && run == 0) {
                    QDir().mkpath(m_shots);
                    box.display().grab().save(
                        QStringLiteral("%1/burst-%2-bridge-%3.png").arg(m_shots).arg(size).arg(bridge ? "on" : "off"));
                }
                tree.clearEvents();

                busy = std::make_unique<BusyThreads>(m_load);
                const Clock::time_point closed = Clock::now();
                hooks.close();
                const auto gone = waitUntilQuiet(pid, closed);
                busy.reset();
                if (!gone)
                    return fail(what, "the app did not go quiet after the prompts closed");
                const auto [closeWall, closeCpu] = probe.longestGaps(closed, Clock::now());
                figures.close.append(closeWall.wallMs);
                figures.closeCpu.append(closeCpu.cpuMs);
                if (probe.failures() > 0 || !app.isRunning())
                    return fail(what, "the app stopped answering");
            }
            report(what, figures);
        }
        return true;
    }

    bool allWithinBudget() const { return m_ok; }

private:
    void report(const QString &what, const Figures &figures)
    {
        const auto line = [&](const char *phase, const QList<double> &stalls, const QList<double> &cpu) {
            const bool over = most(stalls) > kStallBudgetMs;
            m_ok = m_ok && !over;
            std::printf("%-36s %-7s longest stall %6.0f ms (budget %.0f)%s  runs: %s; GUI thread's CPU in one gap: %s\n",
                        qPrintable(what), phase, most(stalls), kStallBudgetMs, over ? " OVER" : "",
                        qPrintable(runsText(stalls)), qPrintable(runsText(cpu)));
        };
        line("arrive", figures.arrive, figures.arriveCpu);
        line("close", figures.close, figures.closeCpu);
        std::printf("%-36s %-7s idle probe gap %.0f ms; quiet %s ms after the requests\n", qPrintable(what), "",
                    most(figures.idle), qPrintable(runsText(figures.listedAfterMs)));
        std::fflush(stdout);
    }

    bool fail(const QString &what, const QString &why)
    {
        std::printf("%-36s FAILED: %s\n", qPrintable(what), qPrintable(why));
        std::fflush(stdout);
        m_ok = false;
        return false;
    }

    const QList<int> m_sizes;
    const int m_runs;
    const int m_load;
    const QString m_shots;
    bool m_ok = true;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Permission prompts sent at once to the real app on its own X server.");
    parser.addHelpOption();
    const QCommandLineOption prompts("prompts", "Burst sizes, comma separated.", "sizes", "300,1000");
    const QCommandLineOption runs("runs", "Bursts of each size.", "count", "3");
    const QCommandLineOption load("load", "Threads kept busy during each burst.", "threads", "0");
    const QCommandLineOption platforms("platforms", "Qt platforms to run the app on.", "names", "xcb,offscreen");
    const QCommandLineOption bridge("bridge", "Accessibility bridge off and/or on (xcb only).", "states", "off,on");
    const QCommandLineOption shots("shots", "Folder for screenshots of the full lists.", "folder");
    parser.addOptions({prompts, runs, load, platforms, bridge, shots});
    parser.process(application);

    if (const QString missing = BlackBox::missingTools(); !missing.isEmpty()) {
        std::printf("Not installed: %s\n", qPrintable(missing));
        return 2;
    }
    QList<int> sizes;
    for (const QString &size : parser.value(prompts).split(',', Qt::SkipEmptyParts))
        sizes << size.toInt();
    Bench bench(sizes, std::max(1, parser.value(runs).toInt()), std::max(0, parser.value(load).toInt()),
                parser.value(shots));
    const QStringList bridges = parser.value(bridge).split(',', Qt::SkipEmptyParts);
    for (const QString &platform : parser.value(platforms).split(',', Qt::SkipEmptyParts)) {
        for (const QString &state : bridges) {
            // The bridge talks to the accessibility bus through the X platform only.
            if (state == "on" && platform != "xcb")
                continue;
            bench.measure(platform, state == "on");
        }
    }
    return bench.allWithinBudget() ? 0 : 1;
}
