/*
 * Writes activity feed items and their tones as JSON and reads them back. An item is read into a
 * local value first and handed over once its fields have passed, so a failed read leaves the
 * caller's item as it was.
 */
#include "core/activityitem.h"

#include "core/json.h"

namespace {
// The tone has no raw values of its own; its JSON form is the case name.
constexpr std::array<const char *, 4> toneNames = {"neutral", "good", "warn", "bad"};

// Names and tones are paired by position: "warn" is at index 2, as is Tone::warn. A tone added or
// moved in the enum needs the same change in toneNames.
std::optional<ActivityItem::Tone> toneFromName(QStringView text)
{
    return Json::enumFromRawValue<ActivityItem::Tone>(toneNames, text);
}
} // namespace

void toJson(JsonWriter &w, ActivityItem::Tone tone) { w.writeString(Json::enumRawValue(toneNames, tone)); }

bool fromJson(const QJsonValue &v, ActivityItem::Tone &out) { return Json::readEnum(v, out, &toneFromName); }

void toJson(JsonWriter &w, const ActivityItem &item)
{
    w.beginObject();
    w.field("id", item.id);
    w.field("date", item.date);
    w.field("agent", item.agent);
    w.field("title", item.title);
    w.field("detail", item.detail);
    w.optionalField("trailing", item.trailing);
    w.field("tone", item.tone);
    w.endObject();
}

bool fromJson(const QJsonValue &v, ActivityItem &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    ActivityItem item;
    // The chain stops at the first field that fails; trailing is the one field read as optional.
    const bool ok = Json::required(o, "id", item.id)
        && Json::required(o, "date", item.date)
        && Json::required(o, "agent", item.agent)
        && Json::required(o, "title", item.title)
        && Json::required(o, "detail", item.detail)
        && Json::optional(o, "trailing", item.trailing)
        && Json::required(o, "tone", item.tone);
    if (!ok)
        return false;
    out = std::move(item);
    return true;
}
