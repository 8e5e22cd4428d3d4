#pragma once

#include "core/date.h"

#include <optional>

class JsonWriter;
class QJsonValue;

// One rate-limit window as the agent reports it.
struct RateWindow
{
    double usedPercent = 0; // 0 to 100 as reported, not clamped
    qint64 windowMinutes = 0;
    std::optional<Date> resetsAt;

    bool operator==(const RateWindow &) const = default;
};

// One observation of the agent's limits.
struct RateLimits
{
    std::optional<RateWindow> primary;
    std::optional<RateWindow> secondary;
    Date observedAt;

    bool operator==(const RateLimits &) const = default;
};

void toJson(JsonWriter &w, const RateWindow &window);
bool fromJson(const QJsonValue &v, RateWindow &out);
void toJson(JsonWriter &w, const RateLimits &limits);
bool fromJson(const QJsonValue &v, RateLimits &out);
