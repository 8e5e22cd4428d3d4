// The chat page opening a 50 MB Claude Code transcript as a user does: the
// page is on screen with a short conversation and the big one is picked. The
// newest entries are read from the end of the file on the index thread and
// their bubbles are made a few at a time, newest first, so the GUI thread
// never stalls a frame and the first bubbles show soon after the pick. Then a
// conversation whose newest answer is 1.9 MB of unmatched Markdown openers: no
// bubble may hold the GUI thread long, or a permission prompt would wait.
// Showing the page in a window made for it is measured too, without a
// budget: that stall is mostly the new window's first frame.

#include "benchcontext.h"

#include "core/indexsnapshot.h"
#include "dashboard/chat/chatpage.h"
#include "store/appstore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {
constexpr double firstBubblesBudgetMs = 300;
constexpr double stallBudgetMs = 16;
constexpr double allBubblesBudgetMs = 3000;
constexpr double hostileStallBudgetMs = 50;
constexpr qint64 transcriptBytes = 50LL * 1024 * 1024;
constexpr qsizetype hostileChars = 1'900'000;
const QString sessionId = QStringLiteral("chat-bench");
const QString hostileId = QStringLiteral("chat-hostile");
const QString shortId = QStringLiteral("chat-short");

// A conversation of alternating prompts and answers, about 2 KB a line.
bool writeTranscript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray filler = QByteArray("The change touches the parser, the cache and the views. ").repeated(30);
    qint64 written = 0;
    for (int i = 0; written < transcriptBytes; ++i) {
        const QByteArray at = QStringLiteral("2026-01-05T10:%1:%2.000Z")
                                  .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                                  .arg(i % 60, 2, 10, QLatin1Char('0'))
                                  .toUtf8();
        const QByteArray line = i % 2 == 0
            ? "{\"type\":\"user\",\"sessionId\":\"chat-bench\",\"cwd\":\"/src/app\",\"timestamp\":\"" + at
                + "\",\"message\":{\"role\":\"user\",\"content\":\"Question " + QByteArray::number(i) + ": " + filler
                + "\"}}\n"
            : "{\"type\":\"assistant\",\"sessionId\":\"chat-bench\",\"cwd\":\"/src/app\",\"timestamp\":\"" + at
                + "\",\"message\":{\"id\":\"m-" + QByteArray::number(i)
                + "\",\"model\":\"claude-sonnet-4-5\",\"usage\":{\"input_tokens\":10,\"output_tokens\":5},"
                  "\"content\":[{\"type\":\"text\",\"text\":\"Answer "
                + QByteArray::number(i) + ": " + filler + "\"}]}}\n";
        if (file.write(line) != line.size())
            return false;
        written += line.size();
    }
    return true;
}

// A conversation of one prompt and its answer (which must need no JSON escapes).
bool writeExchange(const QString &path, const QByteArray &id, const QByteArray &prompt, const QByteArray &answer)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray lines =
        "{\"type\":\"user\",\"sessionId\":\"" + id + "\",\"timestamp\":\"2026-01-05T10:00:00.000Z\","
        "\"message\":{\"role\":\"user\",\"content\":\"" + prompt + "\"}}\n"
        "{\"type\":\"assistant\",\"sessionId\":\"" + id + "\",\"timestamp\":\"2026-01-05T10:00:01.000Z\","
        "\"message\":{\"id\":\"m-1\",\"content\":[{\"type\":\"text\",\"text\":\"" + answer + "\"}]}}\n";
    return file.write(lines) == lines.size();
}

FileSummary summaryOf(const AppStore &store, const QString &id, const QString &path)
{
    FileSummary summary;
    summary.sessionId = id;
    summary.firstPrompt = QStringLiteral("Question 0");
    summary.cwd = QStringLiteral("/src/app");
    summary.startedAt = store.now().addSeconds(-3600);
    summary.updatedAt = store.now().addSeconds(-60);
    summary.path = path;
    return summary;
}

struct OpeningTimes
{
    double firstBubblesMs = 0; // from showing the page to the first bubble painted
    double allBubblesMs = 0;   // to every bubble made and laid out
    double worstStallMs = 0;   // the longest the GUI thread went without serving a 1 ms timer
};

// Notes the first paint of a bubble.
class BubblePaints : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint
            && (watched->objectName() == QLatin1String("assistantText")
                || watched->objectName() == QLatin1String("userBubble")))
            painted = true;
        return false;
    }
};

// Serves a 1 ms timer while it lives and notes the longest the GUI thread
// went without serving it.
class StallWatch
{
public:
    StallWatch()
    {
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            worstMs = std::max(worstMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    double worstMs = 0;

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
};

// Runs events until the page has loaded the selected conversation and made
// all its bubbles, then the last layouts and frame.
bool waitForBubbles(ChatPage &page, const bool &loaded, const QDeadlineTimer &deadline)
{
    while ((!loaded || page.buildingBubbles()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return !deadline.hasExpired();
}

// The page on screen in a window of the dashboard's size, kept for a phase.
struct ShownPage
{
    explicit ShownPage(BenchContext &bench)
    {
        window.resize(bench.window.size());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ChatPage(bench.store, bench.desktop);
        layout->addWidget(page);
        QObject::connect(page, &ChatPage::entriesLoaded, &window, [this] { loaded = true; });
    }
    QWidget window;
    ChatPage *page = nullptr;
    bool loaded = false;
};

// Picks the conversation `id` in a page on screen that shows the short one,
// and measures until its bubbles are all on screen, serving a 1 ms timer all
// the while (the read, the bubbles being made and laid out, their frames).
OpeningTimes pickConversation(BenchContext &bench, ShownPage &shown, const QString &id)
{
    OpeningTimes times;
    const QDeadlineTimer deadline(60000);
    bench.store.setSelectedChatSession(shortId);
    shown.loaded = false;
    shown.window.show();
    if (!waitForBubbles(*shown.page, shown.loaded, deadline))
        std::printf("chat: the short conversation did not open within a minute\n");
    BenchContext::settle();

    BubblePaints paints;
    qApp->installEventFilter(&paints);
    QElapsedTimer clock;
    clock.start();
    StallWatch stalls;
    shown.loaded = false;
    bench.store.setSelectedChatSession(id);
    while (!paints.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    times.firstBubblesMs = double(clock.nsecsElapsed()) / 1e6;
    if (!waitForBubbles(*shown.page, shown.loaded, deadline))
        std::printf("chat: the conversation did not open within a minute\n");
    times.allBubblesMs = double(clock.nsecsElapsed()) / 1e6;
    times.worstStallMs = stalls.worstMs;
    qApp->removeEventFilter(&paints);
    BenchContext::settle();
    return times;
}

// Shows a page on the selected conversation in a window made for it: the
// stall then includes the new window's set-up and first frame.
double showInNewWindow(BenchContext &bench)
{
    const QDeadlineTimer deadline(60000);
    StallWatch stalls;
    {
        ShownPage shown(bench);
        shown.window.show();
        if (!waitForBubbles(*shown.page, shown.loaded, deadline))
            std::printf("chat: the conversation did not open within a minute\n");
    }
    const double worst = stalls.worstMs;
    BenchContext::settle();
    return worst;
}

} // namespace

void chatPhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chat-bench.jsonl"));
    const QString hostilePath = folder.filePath(QStringLiteral("chat-hostile.jsonl"));
    const QString shortPath = folder.filePath(QStringLiteral("chat-short.jsonl"));
    // A short conversation shown before each pick, and one whose answer is
    // a long run of "[`".
    if (!folder.isValid() || !writeTranscript(path)
        || !writeExchange(hostilePath, hostileId.toUtf8(), "Print the pattern", QByteArray("[`").repeated(hostileChars / 2))
        || !writeExchange(shortPath, shortId.toUtf8(), "Rename the job", "Renamed.")) {
        std::printf("chat: could not write the transcripts\n");
        return;
    }
    IndexSnapshot snapshot;
    snapshot.buckets = store.buckets();
    snapshot.summaries.append(summaryOf(store, sessionId, path));
    snapshot.summaries.append(summaryOf(store, hostileId, hostilePath));
    snapshot.summaries.append(summaryOf(store, shortId, shortPath));
    store.applyIndexSnapshot(snapshot);

    QList<double> firstBubbles;
    QList<double> allBubbles;
    QList<double> stalls;
    QList<double> hostileStalls;
    {
        ShownPage shown(bench);
        for (int run = 0; run <= bench.repeats; ++run) {
            const OpeningTimes times = pickConversation(bench, shown, sessionId);
            if (run == 0)
                continue; // warm-up
            firstBubbles.append(times.firstBubblesMs);
            allBubbles.append(times.allBubblesMs);
            stalls.append(times.worstStallMs);
        }
        for (int run = 0; run <= bench.repeats; ++run) {
            const OpeningTimes times = pickConversation(bench, shown, hostileId);
            if (run > 0)
                hostileStalls.append(times.worstStallMs);
        }
    }
    bench.report(QStringLiteral("chat: 50 MB transcript, first bubbles painted"), firstBubblesBudgetMs, firstBubbles);
    bench.report(QStringLiteral("chat: 50 MB transcript, longest GUI stall"), stallBudgetMs, stalls);
    bench.report(QStringLiteral("chat: 50 MB transcript, newest entries laid out"), allBubblesBudgetMs, allBubbles);
    bench.report(QStringLiteral("chat: 1.9 MB hostile answer, longest GUI stall"), hostileStallBudgetMs, hostileStalls);

    store.setSelectedChatSession(sessionId);
    QList<double> newWindowStalls;
    for (int run = 0; run <= bench.repeats; ++run) {
        const double worst = showInNewWindow(bench);
        if (run > 0)
            newWindowStalls.append(worst);
    }
    bench.report(QStringLiteral("chat: 50 MB, page in a new window, GUI stall"), "a new window's first frame included",
                 newWindowStalls);
}
