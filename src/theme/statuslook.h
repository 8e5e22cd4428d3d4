#pragma once

#include "core/sessionstatus.h"

#include <QColor>
#include <QString>

// How a session's status shows on the light surfaces and the notch's cards:
// its word, its colour, the soft fill behind a status pill and its symbol.
struct StatusLook
{
    QString word;   // "Working", "Needs you", "Waiting", "Done"
    QColor color;   // green, orange, blue, faint
    QColor soft;    // the pill's fill
    QString symbol; // "pencil.line", "exclamationmark.circle", "hourglass", "checkmark"

    static StatusLook of(SessionStatus status);
};
