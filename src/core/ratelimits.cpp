/*
 * Converts rate windows, and the observation that holds up to two of them, to JSON and back. Each
 * reader fills a local value and assigns it to the caller's only after the last field has been
 * read, so a failure leaves the old value whole.
 */
#include "core/ratelimits.h"

#include "core/json.h"

void toJson(JsonWriter &w, const RateWindow &window)
{
    w.beginObject();
    w.field("usedPercent", window.usedPercent);
    w.field("windowMinutes", window.windowMinutes);
    w.optionalField("resetsAt", window.resetsAt);
    w.endObject();
}

bool fromJson(const QJsonValue &v, RateWindow &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    RateWindow window;
    // The percentage and the length must be there; the reset time goes through the optional read,
    // matching optionalField on the writing side.
    if (!Json::required(o, "usedPercent", window.usedPercent)
        || !Json::required(o, "windowMinutes", window.windowMinutes)
        || !Json::optional(o, "resetsAt", window.resetsAt))
        return false;
    out = window;
    return true;
}

void toJson(JsonWriter &w, const RateLimits &limits)
{
    w.beginObject();
    w.optionalField("primary", limits.primary);
    w.optionalField("secondary", limits.secondary);
    w.field("observedAt", limits.observedAt);
    w.endObject();
}

bool fromJson(const QJsonValue &v, RateLimits &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    RateLimits limits;
    // An observation needs its time, but either window may be absent. The chain stops at the first
    // failed read.
    if (!Json::optional(o, "primary", limits.primary) || !Json::optional(o, "secondary", limits.secondary)
        || !Json::required(o, "observedAt", limits.observedAt))
        return false;
    out = limits;
    return true;
}
