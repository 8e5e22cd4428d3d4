#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

class JsonWriter;
class QJsonValue;

// What a desktop widget shows; the raw value is the label.
enum class WidgetKind { todos, usage, activity };

namespace WidgetKinds {

const QList<WidgetKind> &allCases();
QString rawValue(WidgetKind kind); // "Session tasks", "Active usage", "Live activity"
std::optional<WidgetKind> fromRawValue(QStringView text);

} // namespace WidgetKinds

// One pinned desktop widget; saved in widgets.json.
struct WidgetSpec
{
    QUuid id = QUuid::createUuid();
    WidgetKind kind = WidgetKind::todos;
    std::optional<QString> sessionId; // none: the first active session
    std::optional<double> x;          // panel's left edge; none: default placement
    std::optional<double> y;          // panel's bottom edge

    bool operator==(const WidgetSpec &) const = default;
};

void toJson(JsonWriter &w, WidgetKind kind);
bool fromJson(const QJsonValue &v, WidgetKind &out);
void toJson(JsonWriter &w, const WidgetSpec &spec);
// Positions are clamped to ±1e6 points.
bool fromJson(const QJsonValue &v, WidgetSpec &out);
