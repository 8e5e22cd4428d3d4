#pragma once

#include "theme/titledcard.h"

// The settings page's card with the running version. Linux packages update
// through the package manager, so the card names that instead of offering
// update controls.
class UpdatesCard : public TitledCard
{
    Q_OBJECT
public:
    explicit UpdatesCard(QWidget *parent = nullptr);
};
