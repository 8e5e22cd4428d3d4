#pragma once

#include "app/dashboardwindow.h"

#include <QObject>

#include <memory>

class AppStore;
class NotchController;
class SingleInstance;
class StatusItem;
class UserDefaults;
class WidgetManager;

// Starts the single running instance: the tray item and its menu, the notch
// controller and widget manager wired to the store, the store itself, the
// launch defaults, and the dashboard window on demand.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    AppDelegate(AppStore &store, UserDefaults &defaults, SingleInstance &instance,
                QObject *parent = nullptr);
    ~AppDelegate() override;

    // Start-up after the single-instance check has made this process the one instance.
    void applicationDidFinishLaunching();
    void showDashboard();
    void toggleNotch();
    void toggleLogin();
    void checkForUpdates();

    NotchController *notch() const { return m_notch; }
    WidgetManager *widgets() const { return m_widgets; }
    DashboardWindow *dashboard() const { return m_dashboard.get(); }
    StatusItem *statusItem() const { return m_statusItem; }

    // The executable registered for launch at login.
    void setExecutablePath(const QString &path) { m_executablePath = path; }

private:
    void startApp();
    void setupStatusItem();
    void applyLaunchDefaults();

    AppStore &m_store;
    UserDefaults &m_defaults;
    SingleInstance &m_instance;
    NotchController *m_notch = nullptr;
    WidgetManager *m_widgets = nullptr;
    // Made on first demand; goes before the notch and widgets (children of this) and the store.
    std::unique_ptr<DashboardWindow> m_dashboard;
    StatusItem *m_statusItem = nullptr;
    bool m_started = false;
    QString m_executablePath;
};
