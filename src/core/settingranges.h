#pragma once

#include "core/appsettings.h"

// The lowest and highest value a number setting may hold (withinRanges
// clamps to them).
struct NumberRange
{
    double low = 0;
    double high = 0;
};
NumberRange numberRange(double AppSettings::*field);
