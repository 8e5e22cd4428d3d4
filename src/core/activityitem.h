/*
 * Holds one entry of the activity feed with its tone, and declares the JSON functions for both.
 */
#pragma once

#include "core/agentkind.h"
#include "core/date.h"

#include <QString>
#include <QUuid>

#include <optional>

class JsonWriter;
class QJsonValue;

// One line of the activity feed; never saved.
struct ActivityItem
{
    enum class Tone { neutral, good, warn, bad };

    // A new item gets its own random id, while a copy keeps it. Since the comparison covers the
    // id, two items built separately with the same text are unequal.
    QUuid id = QUuid::createUuid();
    Date date;
    AgentKind agent = AgentKind::claude;
    QString title;
    QString detail;
    std::optional<QString> trailing;
    Tone tone = Tone::neutral;

    bool operator==(const ActivityItem &) const = default;
};

void toJson(JsonWriter &w, ActivityItem::Tone tone);
bool fromJson(const QJsonValue &v, ActivityItem::Tone &out);
void toJson(JsonWriter &w, const ActivityItem &item);
bool fromJson(const QJsonValue &v, ActivityItem &out);
