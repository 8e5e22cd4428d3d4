/*
 * Brings the application up in one fixed order and then routes requests to its parts. The tray
 * item comes first, then the notch controller and widget manager, then the store's callbacks, and
 * only after those the store itself; the launch defaults are applied last. From then on, tray
 * signals, messages from the single-instance socket and store callbacks end in the same few slots.
 * The flag m_started separates the two phases: until it is set, showing the dashboard or the notch
 * does nothing.
 */
#include "app/appdelegate.h"

#include "app/appupdater.h"
#include "app/dashboardwindow.h"
#include "app/singleinstance.h"
#include "app/statusitem.h"
#include "dashboard/dashboardview.h"
#include "desktop/desktopactions.h"
#include "desktop/overlaywindow.h"
#include "desktop/x11windowcovers.h"
#include "notch/notchcontroller.h"
#include "platform/loginitem.h"
#include "platform/userdefaults.h"
#include "services/shell.h"
#include "store/appstore.h"
#include "store/dashpage.h"
#include "theme/armingguard.h"
#include "widgets/widgetmanager.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

AppDelegate::AppDelegate(AppStore &store, UserDefaults &defaults, SingleInstance &instance, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_instance(instance)
    , m_executablePath(QCoreApplication::applicationFilePath())
{
    // The shell's icons live in a static library's resources.
    Q_INIT_RESOURCE(app);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // A request that comes early is dropped, not queued: showDashboard() returns until startApp()
    // has run, and the notch branch needs m_statusItem. Unknown requests are ignored.
    connect(&m_instance, &SingleInstance::requestReceived, this, [this](const QByteArray &request) {
        if (request == "showDashboard")
            showDashboard();
        // The tray menu's item, for what cannot reach the tray (a keyboard
        // shortcut of the desktop, a script).
        else if (request == "showNotchPanel" && m_statusItem)
            m_statusItem->showNotchAction()->trigger();
    });
    AppUpdater::shared().start();
    setupStatusItem();
    startApp();
}

void AppDelegate::setupStatusItem()
{
    m_statusItem = new StatusItem(this);
    connect(m_statusItem, &StatusItem::openDashboardRequested, this, &AppDelegate::showDashboard);
    connect(m_statusItem, &StatusItem::toggleNotchRequested, this, &AppDelegate::toggleNotch);
    connect(m_statusItem, &StatusItem::toggleLoginRequested, this, &AppDelegate::toggleLogin);
    connect(m_statusItem, &StatusItem::checkForUpdatesRequested, this, &AppDelegate::checkForUpdates);
    connect(m_statusItem, &StatusItem::quitRequested, qApp, &QCoreApplication::quit);
    // The settings page changes launch at login and the icon's visibility too.
    connect(m_statusItem, &StatusItem::menuAboutToShow, this,
            [this] { m_statusItem->setLaunchAtLoginChecked(LoginItem::isEnabled()); });
    connect(&m_store, &AppStore::settingsChanged, this,
            [this] { m_statusItem->setVisible(m_store.settings().showMenuBarIcon); });
    // The signals above report later changes only, so the initial state is set by hand here.
    m_statusItem->setLaunchAtLoginChecked(LoginItem::isEnabled());
    m_statusItem->setVisible(m_store.settings().showMenuBarIcon);
}

void AppDelegate::startApp()
{
    // A second run would make another notch controller and widget manager and connect the screen
    // signals twice.
    if (m_started)
        return;
    m_started = true;

    // Prompts a window of another program lay over are seen anew when it leaves.
    auto *covers = new X11WindowCovers(this);
    if (covers->isActive())
        ArmingGuard::setWindowCovers(covers);
    else
        delete covers;

    m_notch = new NotchController(m_store, NotchViewFactory::standard(DesktopActions::system()), this);
    m_widgets = new WidgetManager(m_store, this);
    connect(m_widgets, &WidgetManager::panelShown, m_notch, &NotchController::raiseIfOpen);

    // The store is only referenced here and keeps these callbacks, so it may call them after this
    // object is gone. The QPointer is null by then and the call does nothing.
    QPointer<AppDelegate> self(this);
    m_store.setOnExpandNotch([self] {
        if (self)
            self->m_notch->expandForPrompt(NotchTab::sessions);
    });
    m_store.setOnOpenDashboard([self] {
        if (self)
            self->showDashboard();
    });
    m_store.setOnWidgetsChanged([self] {
        if (self)
            self->m_widgets->sync();
    });

    Shell::removeOldLauncherScripts(QDateTime::currentDateTimeUtc());
    // Started after the callbacks are set and m_notch and m_widgets exist, since the callbacks use
    // both without a null check.
    m_store.start();
    m_widgets->sync();

    // The tab is as high as a top panel, which may come (or change height)
    // after the app: the work area is followed as well as the screen.
    auto watchScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, m_notch, &NotchController::reposition);
        connect(screen, &QScreen::availableGeometryChanged, m_notch, &NotchController::reposition);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    // The loop above covers the screens present now; this covers those plugged in later.
    connect(qApp, &QGuiApplication::screenAdded, this, watchScreen);
    connect(qApp, &QGuiApplication::primaryScreenChanged, m_notch, &NotchController::reposition);

    applyLaunchDefaults();
}

void AppDelegate::applyLaunchDefaults()
{
    // The tab is read when the timer fires, and a missing or unknown name falls back to sessions.
    // The timer is tied to this object, so it does not fire after destruction.
    if (m_defaults.boolValue(QStringLiteral("expandNotch"))) {
        QTimer::singleShot(2000, this, [this] {
            const auto tab = NotchTabs::fromRawValue(m_defaults.stringValue(QStringLiteral("notchTab")));
            m_notch->expand(tab.value_or(NotchTab::sessions), true);
        });
    }

    // A page named in the defaults returns before launchedBefore is written. If the very first
    // start names a page, the next start without one still counts as the first and opens the
    // dashboard again.
    if (const auto page = DashPages::fromRawValue(m_defaults.stringValue(QStringLiteral("page")))) {
        if (m_store.dashPage() != *page)
            m_store.setDashPage(*page);
        showDashboard();
        return;
    }
    if (m_defaults.boolValue(QStringLiteral("launchedBefore")))
        return;
    m_defaults.setValue(QStringLiteral("launchedBefore"), true);
    showDashboard();
}

void AppDelegate::showDashboard()
{
    if (!m_started)
        return;
    if (!m_dashboard) {
        m_dashboard = std::make_unique<DashboardWindow>(m_defaults,
                                                        new DashboardView(m_store, DesktopActions::system()));
        m_dashboard->setWindowIcon(QIcon(QStringLiteral(":/app/tarnwick.svg")));
    }
    m_dashboard->show();
    // Only the minimized bit is cleared, so a window that was both maximized and minimized comes
    // back maximized.
    m_dashboard->setWindowState((m_dashboard->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_dashboard->raise();
    m_dashboard->activateWindow();
    // With no window manager the dashboard now lies over the open notch
    // panel and the pinned widgets, which belong on top.
    OverlayWindow::raiseAll();
}

void AppDelegate::toggleNotch()
{
    // The tray item is connected before startApp() makes the notch, so m_notch can still be null
    // here.
    if (!m_started)
        return;
    m_notch->showForKeyboard();
}

void AppDelegate::toggleLogin()
{
    // The new value comes from the actual login item, not from the menu's tick, which may be out
    // of date.
    const bool enable = !LoginItem::isEnabled();
    if (const auto error = LoginItem::setEnabled(enable, m_executablePath)) {
        QApplication::beep();
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarnwick"),
                                    QStringLiteral("Launch at login: ") + *error);
        // The error is shown literally, even if it contains something that looks like markup.
        box->setTextFormat(Qt::PlainText);
        // The box has no parent and show() returns at once, so closing it is what frees it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
    // Read back after success and failure alike, so a failed change leaves the tick at the state
    // really in force.
    m_statusItem->setLaunchAtLoginChecked(LoginItem::isEnabled());
}

void AppDelegate::checkForUpdates()
{
    if (!AppUpdater::shared().controller()) {
        QApplication::beep();
        return;
    }
}
