#pragma once

#include <QString>
#include <QStringList>

class JsonWriter;
class QJsonValue;

// Every user setting, saved as settings.json. A default-constructed value
// holds the defaults.
struct AppSettings
{
    double monthlyBudget = 200;
    double monthlyTokenTarget = 5e8;
    double monthlySessionTarget = 120;
    double claudeFiveHourTokenLimit = 0; // 0: estimated
    double claudeWeeklyTokenLimit = 0;   // 0: estimated
    double limitWarningPercent = 80;
    bool hoverToExpand = true;
    bool expandOnPermission = true;
    bool notifyOnPermission = true;
    bool notifyOnFinish = true;
    bool showMenuBarIcon = true;
    double activeWindowMinutes = 30;
    qint64 hookPort = 47823;
    QStringList alwaysAllowRules; // "<tool>|<summary>"
    QString userName = currentUserFullName();

    // The logged-in account's full name (the first comma field of its GECOS
    // entry), else its login name.
    static QString currentUserFullName();

    bool operator==(const AppSettings &) const = default;
};

// The value a setting may hold: every number clamped to its range (amounts and
// limits 0 to 1e15, the warning percent 0 to 100, the active window up to a
// year, the port 1 to 65535). A number that is not finite is refused: the one
// in `previous` stays.
AppSettings withinRanges(AppSettings settings, const AppSettings &previous);

void toJson(JsonWriter &w, const AppSettings &settings);
// All or nothing: one missing key or wrong type gives no settings at all.
// Out-of-range numbers are clamped by withinRanges.
bool fromJson(const QJsonValue &v, AppSettings &out);
