#pragma once

#include <QObject>

// Owner of the software updater. Linux installs update through the package
// manager, so no build names an update feed: the controller stays absent,
// "Check for Updates…" answers with a beep, and only the version text is real.
class AppUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    static AppUpdater &shared();

    // The update feed this build names; empty in every build we make.
    static QString updateFeed();

    void start();
    // The updater controller; nullptr when the build names no update feed.
    QObject *controller() const { return m_controller; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

    // "<version> (<build>)", e.g. "0.1.0 (42)".
    static QString currentVersion();

signals:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    AppUpdater() = default;
    void setCanCheckForUpdates(bool canCheck);

    QObject *m_controller = nullptr;
    bool m_canCheckForUpdates = false;
};
