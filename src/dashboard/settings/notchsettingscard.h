#pragma once

#include "dashboard/settings/settingscard.h"

// The settings card for the notch: when it opens by itself and how long
// finished sessions stay in it.
class NotchSettingsCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit NotchSettingsCard(AppStore &store);
};
