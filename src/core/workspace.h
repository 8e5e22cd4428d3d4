#pragma once

#include "core/agentkind.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

class JsonWriter;
class QJsonValue;

// How the windows of a workspace are arranged; the raw value is the label.
enum class ViewLayout { single, sideBySide, stacked, grid };

namespace ViewLayouts {

const QList<ViewLayout> &allCases();
QString rawValue(ViewLayout layout); // "Single", "Side by side", "Stacked", "Grid"
std::optional<ViewLayout> fromRawValue(QStringView text);

} // namespace ViewLayouts

// One terminal window of a workspace.
struct ViewWindow
{
    QUuid id = QUuid::createUuid();
    AgentKind agent = AgentKind::claude;
    QString directory; // may start with "~"

    bool operator==(const ViewWindow &) const = default;
};

// A saved set of terminal windows opened together; saved in views.json.
struct Workspace
{
    QUuid id = QUuid::createUuid();
    QString name;
    ViewLayout layout = ViewLayout::single;
    QList<ViewWindow> windows;

    bool operator==(const Workspace &) const = default;
};

void toJson(JsonWriter &w, ViewLayout layout);
bool fromJson(const QJsonValue &v, ViewLayout &out);
void toJson(JsonWriter &w, const ViewWindow &window);
bool fromJson(const QJsonValue &v, ViewWindow &out);
void toJson(JsonWriter &w, const Workspace &workspace);
bool fromJson(const QJsonValue &v, Workspace &out);
