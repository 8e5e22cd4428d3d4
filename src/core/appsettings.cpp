/*
 * Supplies the default user name, converts settings to and from JSON, and keeps their numbers
 * within limits. One table holds the limits of the floating-point settings, and both numberRange
 * and withinRanges read it. Settings read from JSON pass through withinRanges before the caller
 * gets them, with the defaults as fallback.
 */
#include "core/appsettings.h"
#include "core/settingranges.h"

#include "core/json.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

QString AppSettings::currentUserFullName()
{
    // getpwuid returns storage that a later call may overwrite, so the texts are copied into
    // QStrings here and the pointer is not kept.
    const passwd *account = getpwuid(getuid());
    if (!account)
        return qEnvironmentVariable("USER");
    const QString gecos = QString::fromLocal8Bit(account->pw_gecos ? account->pw_gecos : "");
    // "Full Name,Room 12" gives "Full Name"; an entry that is empty or starts with a comma falls
    // through to the login name.
    const QString fullName = gecos.section(u',', 0, 0).trimmed();
    if (!fullName.isEmpty())
        return fullName;
    return QString::fromLocal8Bit(account->pw_name ? account->pw_name : "");
}

void toJson(JsonWriter &w, const AppSettings &s)
{
    w.beginObject();
    w.field("monthlyBudget", s.monthlyBudget);
    w.field("monthlyTokenTarget", s.monthlyTokenTarget);
    w.field("monthlySessionTarget", s.monthlySessionTarget);
    w.field("claudeFiveHourTokenLimit", s.claudeFiveHourTokenLimit);
    w.field("claudeWeeklyTokenLimit", s.claudeWeeklyTokenLimit);
    w.field("limitWarningPercent", s.limitWarningPercent);
    w.field("hoverToExpand", s.hoverToExpand);
    w.field("expandOnPermission", s.expandOnPermission);
    w.field("notifyOnPermission", s.notifyOnPermission);
    w.field("notifyOnFinish", s.notifyOnFinish);
    w.field("showMenuBarIcon", s.showMenuBarIcon);
    w.field("activeWindowMinutes", s.activeWindowMinutes);
    w.field("hookPort", s.hookPort);
    w.field("alwaysAllowRules", s.alwaysAllowRules);
    w.field("userName", s.userName);
    w.endObject();
}

namespace {

// Ranges a hand-edited file or a stray assignment cannot push a setting out
// of. Amounts and limits are never negative; 1e15 is far above any budget or
// token count in use.
constexpr double maxAmount = 1e15;
// 365 days of 24 hours of 60 minutes.
constexpr double minutesPerYear = 525600;

// Pairs a setting with its inclusive limits. The member pointer names the field without an object,
// so one table serves any AppSettings value.
struct Range
{
    double AppSettings::*field;
    double low;
    double high;
};

// A double setting left out of this table is not clamped or checked for finiteness by
// withinRanges.
constexpr Range numberRanges[] = {
    {&AppSettings::monthlyBudget, 0, maxAmount},
    {&AppSettings::monthlyTokenTarget, 0, maxAmount},
    {&AppSettings::monthlySessionTarget, 0, maxAmount},
    {&AppSettings::claudeFiveHourTokenLimit, 0, maxAmount},
    {&AppSettings::claudeWeeklyTokenLimit, 0, maxAmount},
    {&AppSettings::limitWarningPercent, 0, 100},
    {&AppSettings::activeWindowMinutes, 0, minutesPerYear},
};

} // namespace

NumberRange numberRange(double AppSettings::*field)
{
    for (const Range &range : numberRanges) {
        if (range.field == field)
            return {range.low, range.high};
    }
    // A field without a row gets the general range for amounts.
    return {0, maxAmount};
}

AppSettings withinRanges(AppSettings s, const AppSettings &previous)
{
    for (const Range &range : numberRanges) {
        double &value = s.*range.field;
        // Checked before clamping because NaN fails both of std::clamp's comparisons and would
        // pass through, and infinity would become the upper limit.
        if (!std::isfinite(value))
            value = previous.*range.field;
        // Clamps the fallback from previous as well. A warning percent of 130 becomes 100, and -5
        // becomes 0.
        value = std::clamp(value, range.low, range.high);
    }
    // The port is an integer, so it cannot be in the table of double members; 0 becomes 1 and
    // 70000 becomes 65535.
    s.hookPort = std::clamp<qint64>(s.hookPort, 1, 65535);
    return s;
}

bool fromJson(const QJsonValue &v, AppSettings &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    AppSettings s;
    const bool ok = Json::required(o, "monthlyBudget", s.monthlyBudget)
        && Json::required(o, "monthlyTokenTarget", s.monthlyTokenTarget)
        && Json::required(o, "monthlySessionTarget", s.monthlySessionTarget)
        && Json::required(o, "claudeFiveHourTokenLimit", s.claudeFiveHourTokenLimit)
        && Json::required(o, "claudeWeeklyTokenLimit", s.claudeWeeklyTokenLimit)
        && Json::required(o, "limitWarningPercent", s.limitWarningPercent)
        && Json::required(o, "hoverToExpand", s.hoverToExpand)
        && Json::required(o, "expandOnPermission", s.expandOnPermission)
        && Json::required(o, "notifyOnPermission", s.notifyOnPermission)
        && Json::required(o, "notifyOnFinish", s.notifyOnFinish)
        && Json::required(o, "showMenuBarIcon", s.showMenuBarIcon)
        && Json::required(o, "activeWindowMinutes", s.activeWindowMinutes)
        && Json::required(o, "hookPort", s.hookPort)
        && Json::required(o, "alwaysAllowRules", s.alwaysAllowRules)
        && Json::required(o, "userName", s.userName);
    if (!ok)
        return false;
    // The default settings take the place of previous here, so a number that is not finite would
    // fall back to its default.
    out = withinRanges(std::move(s), AppSettings());
    return true;
}
