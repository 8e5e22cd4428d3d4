#include "app/appdelegate.h"
#include "app/singleinstance.h"
#include "dashboard/dashboardview.h"
#include "desktop/displayplatform.h"
#include "platform/quitsignals.h"
#include "platform/userdefaults.h"
#include "store/appstore.h"
#include "theme/themefont.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

namespace {
// How long a second start waits for the running instance to answer: a busy
// machine may keep it from answering at once.
constexpr int kAnswerMs = 15000;
}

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

    SingleInstance instance;
    if (!instance.becomePrimary()) {
        if (instance.sendToPrimary("showDashboard", kAnswerMs))
            return 0;
        QTextStream(stderr) << "Tarnwick is already running but does not answer.\n";
        return 1;
    }

    // Logout, `kill` and Ctrl+C quit as the Quit item does: the index cache and
    // waiting saves are written, and the process exits 0.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);

    UserDefaults defaults(QApplication::arguments());
    AppDelegate delegate(AppStore::shared(), defaults, instance);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
