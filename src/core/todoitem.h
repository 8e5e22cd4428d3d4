#pragma once

#include <QString>

class JsonWriter;
class QJsonValue;

// One entry of an agent's task list. Its identity is its text.
struct TodoItem
{
    QString content;
    QString status; // as the agent wrote it: "pending", "in_progress", "completed"

    const QString &id() const { return content; }
    bool operator==(const TodoItem &) const = default;
};

void toJson(JsonWriter &w, const TodoItem &item);
bool fromJson(const QJsonValue &v, TodoItem &out);
