#include "app/appdelegate.h"
#include "app/singleinstance.h"
#include "core/replyto.h"
#include "dashboard/dashboardview.h"
#include "desktop/displayplatform.h"
#include "platform/quitsignals.h"
#include "platform/userdefaults.h"
#include "store/appstore.h"
#include "theme/themefont.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// How long a second start waits for the running instance to answer: a busy
// machine may keep it from answering at once.
constexpr int kAnswerMs = 15000;

// Runs the one instance until it quits; the store's quit path has run by then.
int runInstance(SingleInstance &instance)
{
    // Logout, `kill` and Ctrl+C quit as the Quit item does: the index cache and
    // waiting saves are written, and the process exits 0 (1 when a change could
    // not be saved).
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, qApp, &QCoreApplication::quit);

    UserDefaults defaults(QApplication::arguments());
    AppDelegate delegate(AppStore::shared(), defaults, instance);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    DisplayPlatform::apply();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/tarnwick.svg")));
    QApplication::setFont(ThemeFont::system(13));
    // Menus and dialogs are windows of their own and take no palette from the
    // dashboard: light by default, so a dark desktop theme cannot reach them.
    QApplication::setPalette(DashboardView::lightPalette());
    // A tray application: closing the dashboard leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);

    int status = 0;
    {
        SingleInstance instance;
        if (!instance.becomePrimary()) {
            if (instance.sendToPrimary("showDashboard", kAnswerMs))
                return 0;
            QTextStream(stderr) << "Tarnwick is already running but does not answer.\n";
            return 1;
        }
        status = runInstance(instance);
    }

    // Already run when the event loop ended; here for an exit that skipped it.
    const AppStore::QuitOutcome &quit = AppStore::shared().quit();
    // The change cannot be kept any more; it must not go unsaid.
    for (const auto &[path, reason] : quit.unsaved) {
        QTextStream(stderr) << "Tarnwick: could not save " << path << " at quit: " << reason
                            << ". Its last change is lost.\n";
    }
    if (!quit.unsaved.isEmpty() && status == 0)
        status = 1;
    // A worker still at its work (stuck in a hung file system or on a bus)
    // must not see the exit destroy what it may touch: the process then ends
    // without destroying anything more.
    if (!quit.workersEnded || detachedWorkRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
