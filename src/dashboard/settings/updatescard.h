#pragma once

#include "theme/kpicard.h"

// The settings page's card with the running version. Linux packages update
// through the package manager, so the card names that instead of offering
// update controls.
class UpdatesCard : public KPICard
{
    Q_OBJECT
public:
    explicit UpdatesCard(QWidget *parent = nullptr);

    static QString notice();
};
