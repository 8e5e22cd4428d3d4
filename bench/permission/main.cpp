// A permission prompt for a Bash command of megabytes (a heredoc writing a
// big file): how long the GUI thread is busy, step by step, from the hook's
// body being read to the answer going out. Every step must stay under a
// frame budget, so the app and its other prompts never freeze. The body is
// read as JSON and as a prompt on the listener's thread, as the app does:
// that step is shown, but it is no stall of the GUI thread. The arrival goes
// through what the app does with it: the store holds it (the always-allow
// rules matched, the activity line and the desktop notice's text made), the
// notch's Sessions tab builds its card and the dashboard's Sessions page, on
// screen beside it, its row; a one-line command arrives the same way first,
// so what the size adds shows.
//
//   tarnwick-bench-permission [megabytes] [runs]     (defaults: 5, 5)

#include "benchhome.h"
#include "silentdesktop.h"

#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionspage.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/sessionstab.h"
#include "store/activity.h"
#include "store/appstore.h"
#include "store/hookhandling.h"
#include "theme/elidedlabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {
constexpr double kStallBudgetMs = 50;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    const BenchHome home;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int megabytes = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;

    AppStoreEnvironment environment = AppStoreEnvironment::system();
    environment.scanRoutes = [] { return QList<AgentRoutes>(); };
    environment.scanProcesses = [] { return ProcessScan(); };
    AppStore store(environment);
    SilentDesktop desktop;
    SessionsTab tab(store, desktop);
    tab.resize(612, 380);
    tab.show();
    SessionsPage page(store, desktop);
    page.resize(1320, 860);
    page.show();
    // The rules the store matches every prompt against.
    store.updateSettings([](AppSettings &settings) {
        for (int i = 0; i < 2000; ++i)
            settings.alwaysAllowRules.append(QStringLiteral("Bash|make target-%1").arg(i));
    });
    settle();

    const QString command = "cat <<'EOF' > data.txt\n" + QString(qsizetype(megabytes) << 20, u'x') + "\nEOF\nmake";
    const auto bodyOf = [](const QString &command) {
        return QJsonDocument(QJsonObject{{"session_id", "big"},
                                         {"cwd", "/src/web"},
                                         {"hook_event_name", "PermissionRequest"},
                                         {"tool_name", "Bash"},
                                         {"tool_input", QJsonObject{{"command", command}}}})
            .toJson(QJsonDocument::Compact);
    };
    const QByteArray body = bodyOf(command);
    const QByteArray shortBody = bodyOf(QStringLiteral("make test"));
    std::printf("tarnwick-bench-permission: a %d MB Bash command, %d runs\n", megabytes, runs);

    const QString listenerStep = QStringLiteral("the body read as a prompt (listener's thread)");
    std::map<QString, std::vector<double>> steps;
    for (int run = 0; run < runs; ++run) {
        steps["a one-line prompt held, card and row shown"].push_back(timed([&] {
            store.handlePermission(HookHandling::readPermission(QJsonDocument::fromJson(shortBody).object(), Date()),
                                   [](std::optional<PermissionDecision>) {});
            settle();
        }));
        store.decide(store.permissions().first(), PermissionDecision::deny);
        settle();

        PermissionRequest prompt;
        steps[listenerStep].push_back(timed([&] {
            prompt = HookHandling::readPermission(QJsonDocument::fromJson(body).object(), Date());
        }));
        steps["the desktop notice's text"].push_back(timed([&] { Activity::permissionNotice(prompt); }));
        bool answered = false;
        steps["the prompt held, its card and row built and shown"].push_back(timed([&] {
            store.handlePermission(prompt, [&](std::optional<PermissionDecision>) { answered = true; });
            settle();
        }));
        PermissionCard *card = tab.permissionCards().value(0);
        if (!card) {
            std::puts("no card");
            return 1;
        }
        steps["the pointer resting on the command (tooltip)"].push_back(timed([&] {
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), card->textLabel()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(card->textLabel(), &help);
            settle();
        }));
        steps["\"Show all\" opened"].push_back(timed([&] {
            card->showAllButton()->click();
            settle();
        }));
        steps["the dashboard's row for it built"].push_back(timed([&] {
            PermissionRow row(store, store.permissions().first());
            row.resize(900, 80);
            row.grab();
        }));
        double untilAnswer = 0;
        steps["Deny: the answer out, the card gone"].push_back(timed([&] {
            untilAnswer = timed([&] { card->answerButton(PermissionDecision::deny)->click(); });
            settle();
        }));
        steps["Deny: until the answer went out"].push_back(untilAnswer);
        if (!answered) {
            std::puts("the answer did not go out");
            return 1;
        }
    }

    bool ok = true;
    double longest = 0;
    for (auto &[name, times] : steps) {
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        if (name == listenerStep) {
            std::printf("%-48s median %8.2f ms   worst %8.2f ms   (not the GUI thread)\n", qPrintable(name), median,
                        times.back());
            continue;
        }
        longest = std::max(longest, times.back());
        const bool within = times.back() <= kStallBudgetMs;
        ok = ok && within;
        std::printf("%-48s median %8.2f ms   worst %8.2f ms   %s\n", qPrintable(name), median, times.back(),
                    within ? "ok" : "OVER");
    }
    std::printf("longest GUI-thread stall: %.2f ms (budget %.0f ms)\n", longest, kStallBudgetMs);
    return ok ? 0 : 1;
}
