#include "app/appupdater.h"

#include "core/buildinfo.h"

AppUpdater &AppUpdater::shared()
{
    static AppUpdater updater;
    return updater;
}

QString AppUpdater::updateFeed()
{
    return QString();
}

void AppUpdater::start()
{
    if (m_controller || updateFeed().isEmpty())
        return;
    // A build with a feed would create its updater here and mirror its
    // can-check flag through setCanCheckForUpdates().
}

void AppUpdater::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

QString AppUpdater::currentVersion()
{
    return BuildInfo::versionText();
}
