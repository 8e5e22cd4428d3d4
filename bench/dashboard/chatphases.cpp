// The chat page opening a 50 MB Claude Code transcript: the read runs on the
// index thread, so the GUI thread stays free while it runs, and the first
// bubbles show soon after the page.

#include "benchcontext.h"

#include "core/indexsnapshot.h"
#include "dashboard/chat/chatpage.h"
#include "store/appstore.h"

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
constexpr qint64 transcriptBytes = 50LL * 1024 * 1024;
const QString sessionId = QStringLiteral("chat-bench");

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
} // namespace

void chatPhases(BenchContext &bench)
{
    AppStore &store = bench.store;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chat-bench.jsonl"));
    if (!folder.isValid() || !writeTranscript(path)) {
        std::printf("chat: could not write the 50 MB transcript\n");
        return;
    }
    IndexSnapshot snapshot;
    snapshot.buckets = store.buckets();
    FileSummary summary;
    summary.sessionId = sessionId;
    summary.firstPrompt = QStringLiteral("Question 0");
    summary.cwd = QStringLiteral("/src/app");
    summary.startedAt = store.now().addSeconds(-3600);
    summary.updatedAt = store.now().addSeconds(-60);
    summary.path = path;
    snapshot.summaries.append(summary);
    store.applyIndexSnapshot(snapshot);
    store.setSelectedChatSession(sessionId);

    // The longest time the GUI thread went without serving a 1 ms timer.
    double worstStall = 0;
    bench.measure(QStringLiteral("chat: 50 MB transcript, first bubbles"), firstBubblesBudgetMs, [&] {
        auto *window = new QWidget;
        window->resize(bench.window.size());
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new ChatPage(store, bench.desktop);
        layout->addWidget(page);
        bool loaded = false;
        QObject::connect(page, &ChatPage::entriesLoaded, window, [&] { loaded = true; });
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstStall = std::max(worstStall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        window->show();
        sinceTick.start();
        ticker.start();
        const QDeadlineTimer deadline(60000);
        while (!loaded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ticker.stop();
        BenchContext::settle(); // the bubbles' first frame
        delete window;
    });
    std::printf("%-48s worst %8.3f ms   budget %6.2f ms   %s\n", "chat: longest GUI-thread stall while reading",
                worstStall, stallBudgetMs, worstStall <= stallBudgetMs ? "ok" : "OVER");
}
