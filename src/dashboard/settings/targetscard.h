#pragma once

#include "dashboard/settings/settingscard.h"

// The settings card for the monthly targets the overview measures against and
// the token limits of Claude's usage windows.
class TargetsCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit TargetsCard(AppStore &store);
};
