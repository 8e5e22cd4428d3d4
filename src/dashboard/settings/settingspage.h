#pragma once

#include "dashboard/pageframe.h"

#include <QList>

#include <optional>

class AppStore;
class DesktopActions;
class HooksCard;
class SettingsCard;

// The settings page: Claude Code's hooks and the listener, the always-allow
// rules, targets and limits, the version, the notch, notifications, the tray
// icon and launch at login, one card each. Every control writes its member
// of the store's settings at once; the store clamps and saves.
class SettingsPage : public PageFrame
{
    Q_OBJECT
public:
    SettingsPage(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);

    // The last failure of a hooks action or of launch at login; none when the
    // page was built or after a hooks action succeeded.
    const std::optional<QString> &hookError() const;

private:
    void refresh() override;

    HooksCard *m_hooks;
    QList<SettingsCard *> m_cards;
};
