// The application's CPU while agents work and the dashboard shows a page: the
// real binary under its own Xvfb, a fixture home, two sessions made working
// through the hook listener as Claude Code's hooks do, the pointer away from
// every window. The CPU is the app process's user and system time from
// /proc over the window; beside it, the share of the app's GUI thread alone
// (the rest is the scans, the index and the hook listener on their threads).
//
//   tarnwick-bench-overviewcpu [seconds] [pages] [--app PATH]   (defaults: 30, Overview,Board, this build's app)
//
// --app measures another build of the application (an earlier one, to compare).
// For each page it prints the share of one core with two sessions working,
// and for the Overview also with none working. Exits 1 when the Overview with
// sessions working costs 0.5 % of a core or more.

#include "support/blackbox/apphooks.h"
#include "support/blackbox/blackbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTcpServer>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr double kOverviewBudgetPercent = 0.5;

// User and system time so far, in seconds, of what a /proc stat file describes.
double cpuSeconds(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which ends at the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks; // utime, stime
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QJsonObject promptSubmitted(const QString &session)
{
    return QJsonObject{{"session_id", session},
                       {"hook_event_name", "UserPromptSubmit"},
                       {"cwd", "/src/" + session},
                       {"prompt", "Tidy the " + session + " module"}};
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Share {
    double process = -1; // percent of one core
    double guiThread = -1;
};

// The share of one core the app spends over `seconds` on `page`, with
// `working` sessions working; negative when the run could not be made.
Share measure(const QString &app, const QString &page, int working, int seconds)
{
    BlackBox box(XvfbDisplay::Screen{1600, 1000});
    QString why;
    if (!BlackBox::missingTools().isEmpty() || !box.start(&why)) {
        std::fprintf(stderr, "no display: %s%s\n", qPrintable(BlackBox::missingTools()), qPrintable(why));
        return {};
    }
    AppHooks hooks(box.fixture(), freePort());
    AppProcess &running = box.launchProgram(app, {"-page", page});
    if (!running.waitForStarted() || !hooks.waitForListener() || !box.display().waitForWindow("Tarnwick")) {
        std::fprintf(stderr, "the app did not start\n");
        return {};
    }
    for (int i = 0; i < working; ++i) {
        if (!hooks.send(promptSubmitted(QStringLiteral("agent-%1").arg(i + 1)))) {
            std::fprintf(stderr, "the hook listener refused an event\n");
            return {};
        }
    }
    // The pointer away from every window, and time for the start-up's index and scans to settle.
    box.display().warp(QPoint(1590, 990));
    runFor(8000);
    const qint64 pid = running.process().processId();
    const QString processStat = QStringLiteral("/proc/%1/stat").arg(pid);
    const QString guiStat = QStringLiteral("/proc/%1/task/%1/stat").arg(pid); // the main thread's id is the pid
    const double before = cpuSeconds(processStat), guiBefore = cpuSeconds(guiStat);
    runFor(seconds * 1000);
    const double after = cpuSeconds(processStat), guiAfter = cpuSeconds(guiStat);
    if (before < 0 || after < 0 || guiBefore < 0 || guiAfter < 0 || !running.isRunning()) {
        std::fprintf(stderr, "the app ended during the measurement\n");
        return {};
    }
    return {100.0 * (after - before) / seconds, 100.0 * (guiAfter - guiBefore) / seconds};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the bench itself shows nothing
    QGuiApplication application(argc, argv);
    QStringList args = application.arguments();
    QString app = BlackBox::appPath();
    if (const qsizetype at = args.indexOf("--app"); at > 0 && at + 1 < args.size()) {
        app = args.at(at + 1);
        args.remove(at, 2);
    }
    const int seconds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 30;
    const QStringList pages = args.size() > 2 ? args.at(2).split(',') : QStringList{"Overview", "Board"};
    std::printf("%s\n", qPrintable(app));

    bool overBudget = false;
    for (const QString &page : pages) {
        const Share busy = measure(app, page, 2, seconds);
        if (busy.process < 0)
            return 2;
        std::printf("%-9s two sessions working: %.2f%% of one core over %d s (GUI thread %.2f%%)\n", qPrintable(page),
                    busy.process, seconds, busy.guiThread);
        if (page == QLatin1String("Overview")) {
            const Share quiet = measure(app, page, 0, seconds);
            if (quiet.process < 0)
                return 2;
            std::printf("%-9s none working:         %.2f%% of one core over %d s (GUI thread %.2f%%)\n",
                        qPrintable(page), quiet.process, seconds, quiet.guiThread);
            if (busy.process >= kOverviewBudgetPercent) {
                std::printf("  over the budget of %.1f%%\n", kOverviewBudgetPercent);
                overBudget = true;
            }
        }
        std::fflush(stdout);
    }
    return overBudget ? 1 : 0;
}
