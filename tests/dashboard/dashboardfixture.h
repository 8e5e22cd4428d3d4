#pragma once

#include "dashboard/dashboardview.h"
#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"

#include <QJsonObject>
#include <QVBoxLayout>

#include <memory>

// A store on a fixture home with a movable clock, servers the test chooses,
// and a dashboard view in a window of the dashboard's size.
struct DashboardFixture
{
    StoreFixture base;
    QList<DevServer> servers;
    std::unique_ptr<AppStore> store;
    RecordingDesktopActions desktop;
    std::unique_ptr<QWidget> window;
    DashboardView *view = nullptr;

    // The store's clock starts at `now` (by default the tests' fixed day).
    explicit DashboardFixture(Date now = TestClock::now())
    {
        base.base = now;
        AppStoreEnvironment environment = base.environment();
        environment.scanProcesses = [this] {
            ProcessScan scan;
            scan.servers = servers;
            return scan;
        };
        store = std::make_unique<AppStore>(environment);
    }

    DashboardView &show()
    {
        window = std::make_unique<QWidget>();
        window->resize(1320, 860);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new DashboardView(*store, desktop);
        layout->addWidget(view);
        window->show();
        return *view;
    }

    void hook(const QString &session, const QString &event)
    {
        store->handleHookEvent(
            QJsonObject{{"session_id", session}, {"hook_event_name", event}, {"cwd", "/src/" + session}, {"prompt", "Go"}});
    }

    void prompt(const QString &session, const QString &command)
    {
        QJsonObject payload{{"session_id", session}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                            {"hook_event_name", "PermissionRequest"}};
        payload.insert("tool_input", QJsonObject{{"command", command}});
        store->handlePermission(payload, [](std::optional<PermissionDecision>) {});
    }
};
