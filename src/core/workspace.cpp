/*
 * Turns workspaces, their windows and their layouts into JSON and back. A layout is written as its
 * label text, with one name table for both directions. Reading a window or a workspace fills a
 * local object first and moves it to the caller once the checks have passed, so a failed read does
 * not leave the caller with half-filled data.
 */
#include "core/workspace.h"

#include "core/json.h"

namespace {
// Same order as the enumerators of ViewLayout. These labels are also the stored form, so a
// reworded one no longer matches files written before.
constexpr std::array<const char *, 4> layoutNames = {"Single", "Side by side", "Stacked", "Grid"};
}

namespace ViewLayouts {

const QList<ViewLayout> &allCases()
{
    static const QList<ViewLayout> cases = {ViewLayout::single, ViewLayout::sideBySide, ViewLayout::stacked,
                                            ViewLayout::grid};
    return cases;
}

QString rawValue(ViewLayout layout) { return Json::enumRawValue(layoutNames, layout); }

std::optional<ViewLayout> fromRawValue(QStringView text)
{
    return Json::enumFromRawValue<ViewLayout>(layoutNames, text);
}

} // namespace ViewLayouts

void toJson(JsonWriter &w, ViewLayout layout) { w.writeString(ViewLayouts::rawValue(layout)); }

bool fromJson(const QJsonValue &v, ViewLayout &out) { return Json::readEnum(v, out, &ViewLayouts::fromRawValue); }

void toJson(JsonWriter &w, const ViewWindow &window)
{
    w.beginObject();
    w.field("id", window.id);
    w.field("agent", window.agent);
    w.field("directory", window.directory);
    w.endObject();
}

bool fromJson(const QJsonValue &v, ViewWindow &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    ViewWindow window;
    // The fresh id a new ViewWindow starts with does not stand in for a missing one: without an id
    // the read fails.
    if (!Json::required(o, "id", window.id) || !Json::required(o, "agent", window.agent)
        || !Json::required(o, "directory", window.directory))
        return false;
    out = std::move(window);
    return true;
}

void toJson(JsonWriter &w, const Workspace &workspace)
{
    w.beginObject();
    w.field("id", workspace.id);
    w.field("name", workspace.name);
    w.field("layout", workspace.layout);
    w.field("windows", workspace.windows);
    w.endObject();
}

bool fromJson(const QJsonValue &v, Workspace &out)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    Workspace workspace;
    // The && chain stops at the first field that fails, and the partly filled local is dropped.
    const bool ok = Json::required(o, "id", workspace.id)
        && Json::required(o, "name", workspace.name)
        && Json::required(o, "layout", workspace.layout)
        && Json::required(o, "windows", workspace.windows);
    if (!ok)
        return false;
    out = std::move(workspace);
    return true;
}
