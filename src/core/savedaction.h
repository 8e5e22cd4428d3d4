#pragma once

#include <QString>
#include <QUuid>

class JsonWriter;
class QJsonValue;

// A named shell command run in a new terminal window; saved in actions.json.
struct SavedAction
{
    QUuid id = QUuid::createUuid();
    QString name;
    QString command;
    QString directory; // empty: none

    bool operator==(const SavedAction &) const = default;
};

void toJson(JsonWriter &w, const SavedAction &action);
bool fromJson(const QJsonValue &v, SavedAction &out);
