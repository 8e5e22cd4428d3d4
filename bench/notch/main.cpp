// Opening the notch: from the pointer coming to rest on the tab to the first
// frame of the open panel (the hover delay of 140 ms, building the header,
// tab and tab bar, and painting them).
//
// Usage: tarnwick-bench-notch [HOME] [--rounds 30]
// Run it on an X server (e.g. under xvfb-run) to measure the real pointer
// polling; without a display it runs offscreen and feeds the pointer directly.
// HOME, when given, is a generated history (bench/make-history.py) indexed
// first, so the usage chips work on real buckets. Data and config folders are
// temporary.

#include "benchphase.h"
#include "busystretches.h"
#include "core/appsettings.h"
#include "desktop/pointerwatcher.h"
#include "notch/notchcontroller.h"
#include "notch/notchhover.h"
#include "notch/notchpanel.h"
#include "notch/notchrootview.h"
#include "notch/snapshotfade.h"
#include "services/storage.h"
#include "store/appstore.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes the time of the first frame painted with the panel open.
class FrameWatch : public QObject
{
public:
    FrameWatch(NotchController &notch, QElapsedTimer &clock)
        : m_notch(notch), m_clock(clock)
    {
    }
    std::optional<qint64> frame;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_notch.isExpanded() && !frame && !m_pending) {
            // Stamped once this paint (and the flush of its frame) is done.
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                frame = m_clock.elapsed();
                m_pending = false;
            });
        }
        return false;
    }

private:
    NotchController &m_notch;
    QElapsedTimer &m_clock;
    bool m_pending = false;
};

struct Stats {
    double median, p95, max;
};
Stats stats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size())))]; };
    return {at(0.5), at(0.95), values.back()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    int rounds = 30;
    if (const qsizetype at = args.indexOf("--rounds"); at > 0 && at + 1 < args.size()) {
        rounds = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }

    QTemporaryDir scratch;
    qputenv("HOME", (args.size() > 1 ? args.at(1) : scratch.path() + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    Storage::save(AppSettings(), "settings.json");

    AppStoreEnvironment environment = AppStoreEnvironment::system();
    environment.scanProcesses = {};
    AppStore store(environment);
    bool indexed = false;
    store.refreshIndex(true, [&] { indexed = true; });
    while (!indexed)
        runFor(20);

    NotchController notch(store);
    NotchRootView *root = notch.rootView();
    const bool realPointer = notch.pointerWatcher() && notch.pointerWatcher()->isActive();
    QElapsedTimer clock;
    clock.start();
    FrameWatch watch(notch, clock);
    root->installEventFilter(&watch);
    std::optional<qint64> detected;
    if (realPointer) {
        QObject::connect(notch.pointerWatcher(), &PointerWatcher::moved, &app, [&](QPoint) {
            if (!detected && notch.hover().expandPending())
                detected = clock.elapsed();
        });
    }
    runFor(500); // the panel maps and paints collapsed

    // The frame the hit area is measured in; without a compositor the window
    // itself covers only the tab, and the root view sits at the frame's origin.
    const QPoint panel = root->mapToGlobal(QPoint(0, 0));
    const QPoint onTab = panel + notch.model().hitRect().center().toPoint();
    const QPoint near = onTab + QPoint(0, 60);
    const QPoint far = panel + QPoint(5, 590);
    // A warp is no movement a device reports, and a pointer watcher at rest
    // waits for one: the last pixel goes through the XTEST device.
    const auto moveLikeAHand = [](QPoint to) {
        QCursor::setPos(to - QPoint(1, 0));
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove_relative"), QStringLiteral("--sync"), QStringLiteral("--"),
                           QStringLiteral("1"), QStringLiteral("0")});
    };
    std::vector<double> total, afterDetection;
    for (int i = 0; i < rounds; ++i) {
        notch.collapse();
        if (realPointer) {
            moveLikeAHand(far);
            runFor(150);
            moveLikeAHand(near); // approaching: the watcher speeds up
            runFor(150);
        } else {
            notch.pointerMoved(far);
            runFor(50);
        }
        watch.frame.reset();
        detected.reset();
        const qint64 start = clock.elapsed();
        if (realPointer) {
            moveLikeAHand(onTab); // the clock runs from before: starting xdotool counts against the figure
        } else {
            notch.pointerMoved(onTab);
            detected = start;
        }
        BusyStretches::runWhile([&] { return !watch.frame && clock.elapsed() - start < 2000; });
        if (!watch.frame || !detected) {
            std::fprintf(stderr, "round %d: the panel did not open (frame %d, pointer seen %d)\n", i, int(bool(watch.frame)), int(bool(detected)));
            return 1;
        }
        total.push_back(double(*watch.frame - start));
        afterDetection.push_back(double(*watch.frame - *detected));
    }

    std::printf("platform: %s, rounds: %d, transcripts: %lld\n", qPrintable(QGuiApplication::platformName()), rounds,
                static_cast<long long>(store.summaries().size()));
    const Stats all = stats(total), built = stats(afterDetection);
    std::printf("pointer at rest -> first open frame: median %.1f ms, p95 %.1f ms, max %.1f ms\n", all.median,
                all.p95, all.max);
    std::printf("pointer seen -> first open frame: median %.1f ms, p95 %.1f ms, max %.1f ms (hover delay %lld ms)\n",
                built.median, built.p95, built.max, static_cast<long long>(NotchHover::kExpandDelayMs));
    std::printf("budget: %lld ms + 30 ms\n", static_cast<long long>(NotchHover::kExpandDelayMs));

    // The frames of the opening and closing motions: the GUI thread's longest
    // busy stretch while the frame springs open or shut and the looks fade.
    // The stretch that builds the open look is the first frame above.
    const auto moving = [&] {
        return root->frameMotion().state() != QAbstractAnimation::Stopped || root->findChild<SnapshotFade *>();
    };
    BusyStretches busy;
    std::vector<double> openingFrames, closingFrames;
    size_t frameCount = 0;
    for (int i = 0; i < rounds; ++i) {
        notch.collapse();
        while (moving())
            runFor(20);
        notch.expand(std::nullopt, false);
        busy.start();
        BusyStretches::runWhile(moving);
        busy.stop();
        openingFrames.push_back(busy.longest());
        frameCount += busy.stretches().size();
        runFor(100);
        notch.collapse();
        busy.start();
        BusyStretches::runWhile(moving);
        busy.stop();
        closingFrames.push_back(busy.longest());
    }
    const Stats opening = stats(openingFrames), closing = stats(closingFrames);
    std::printf("longest frame while opening: median %.2f ms, max %.2f ms (%zu frames a round)\n", opening.median,
                opening.max, frameCount / size_t(rounds));
    std::printf("longest frame while closing: median %.2f ms, max %.2f ms\n", closing.median, closing.max);
    std::printf("budget: 8 ms a frame\n");
    const bool sessionsOk = benchSessionsTab(args);
    return benchUsageTab(args) && sessionsOk ? 0 : 1;
}
