#pragma once

#include "dashboard/settings/settingscard.h"

class DesktopActions;
class QAbstractButton;

// The settings card for notifications, the tray icon and launch at login,
// with the size of the index and a button to reveal the data folder (a line
// under it says why the folder did not show).
class NotificationsCard : public SettingsCard
{
    Q_OBJECT
public:
    NotificationsCard(AppStore &store, DesktopActions &desktop);

    void refresh() override;
    QAbstractButton *revealButton() const { return m_reveal; }
    ErrorLine *revealFailure() const { return m_revealFailure; }

signals:
    // Launch at login could not be changed; the switch shows the real state.
    void launchAtLoginFailed(const QString &error);

private:
    void setLaunchAtLogin(bool enabled);

    DesktopActions &m_desktop;
    ToggleSwitch *m_login = nullptr;
    QLabel *m_footer = nullptr;
    QAbstractButton *m_reveal = nullptr;
    ErrorLine *m_revealFailure = nullptr;
};
