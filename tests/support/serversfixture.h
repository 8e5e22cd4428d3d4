#pragma once

#include "support/storefixture.h"

#include <memory>

// A store on a fixture home whose process scan finds the dev servers the test
// sets, and whose stop check is recorded and reports the port free (so no
// signal is ever sent).
struct ServersFixture
{
    StoreFixture f;
    // Read by the scan's worker thread only while the test waits for the scan.
    std::shared_ptr<QList<DevServer>> running = std::make_shared<QList<DevServer>>();
    std::shared_ptr<QList<std::pair<qint32, qint64>>> stopChecks =
        std::make_shared<QList<std::pair<qint32, qint64>>>();
    std::unique_ptr<AppStore> store;

    ServersFixture()
    {
        AppStoreEnvironment environment = f.environment();
        environment.scanProcesses = [running = running] {
            ProcessScan scan;
            scan.servers = *running;
            return scan;
        };
        environment.listensOn = [checks = stopChecks](qint32 pid, qint64 port) {
            checks->append({pid, port});
            return false;
        };
        store = std::make_unique<AppStore>(environment);
    }
    ~ServersFixture() { store.reset(); }

    QString home() const { return f.env.home(); }

    static DevServer server(qint32 pid, qint64 port, const QString &cwd, const QString &uptime = "5m")
    {
        return DevServer{pid, port, "node", "Vite", cwd, uptime};
    }

    // Lets the store scan and waits until it lists exactly servers.
    void scan(const QList<DevServer> &servers)
    {
        *running = servers;
        store->refreshProcesses();
        QTRY_COMPARE(store->servers(), servers);
    }
};
