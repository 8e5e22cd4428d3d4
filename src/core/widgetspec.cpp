/*
 * Turns widget specs and their kinds into JSON and back. A kind is written as its label text, and
 * one name table serves both directions. Reading a spec fills a local object, limits its position
 * and moves it to the caller as the last step, so a failed read leaves the caller's spec as it
 * was.
 */
#include "core/widgetspec.h"

#include "core/json.h"

#include <algorithm>

namespace {
// Same order as the enumerators of WidgetKind: a new kind needs its label at the matching place
// here and an entry in allCases.
constexpr std::array<const char *, 3> kindNames = {"Session tasks", "Active usage", "Live activity"};
// Far beyond any screen arrangement, but keeps later geometry arithmetic finite.
constexpr double maxCoordinate = 1e6;

// An absent value stays absent; 5e9 becomes 1e6 and -5e9 becomes -1e6.
void clampCoordinate(std::optional<double> &value)
{
    if (value)
        *value = std::clamp(*value, -maxCoordinate, maxCoordinate);
}
} // namespace

namespace WidgetKinds {

const QList<WidgetKind> &allCases()
{
    static const QList<WidgetKind> cases = {WidgetKind::todos, WidgetKind::usage, WidgetKind::activity};
    return cases;
}

QString rawValue(WidgetKind kind) { return Json::enumRawValue(kindNames, kind); }

std::optional<WidgetKind> fromRawValue(QStringView text)
{
    return Json::enumFromRawValue<WidgetKind>(kindNames, text);
}

} // namespace WidgetKinds

void toJson(JsonWriter &w, WidgetKind kind) { w.writeString(WidgetKinds::rawValue(kind)); }

bool fromJson(const QJsonValue &v, WidgetKind &out) { return Json::readEnum(v, out, &WidgetKinds::fromRawValue); }

void toJson(JsonWriter &w, const WidgetSpec &spec)
{
    w.beginObject();
    w.field("id", spec.id);
    w.field("kind", spec.kind);
    w.optionalField("sessionId", spec.sessionId);
    w.optionalField("x", spec.x);
    w.optionalField("y", spec.y);
    w.endObject();
}

bool fromJson(const QJsonValue &v, WidgetSpec &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    WidgetSpec spec;
    const bool ok = Json::required(o, "id", spec.id)
        && Json::required(o, "kind", spec.kind)
        && Json::optional(o, "sessionId", spec.sessionId)
        && Json::optional(o, "x", spec.x)
        && Json::optional(o, "y", spec.y);
    if (!ok)
        return false;
    clampCoordinate(spec.x);
    clampCoordinate(spec.y);
    out = std::move(spec);
    return true;
}
