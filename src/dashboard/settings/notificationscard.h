#pragma once

#include "dashboard/settings/settingscard.h"

class DesktopActions;

// The settings card for notifications, the tray icon and launch at login,
// with the size of the index and a button to reveal the data folder.
class NotificationsCard : public SettingsCard
{
    Q_OBJECT
public:
    NotificationsCard(AppStore &store, DesktopActions &desktop);

    void refresh() override;

signals:
    // Launch at login could not be changed; the switch shows the real state.
    void launchAtLoginFailed(const QString &error);

private:
    void setLaunchAtLogin(bool enabled);

    DesktopActions &m_desktop;
    ToggleSwitch *m_login = nullptr;
    QLabel *m_footer = nullptr;
};
