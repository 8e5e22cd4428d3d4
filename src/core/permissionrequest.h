#pragma once

#include "core/date.h"

#include <QString>
#include <QUuid>

class JsonWriter;
class QJsonValue;

// A tool call of Claude Code waiting for the user's answer. Identified by id;
// deliberately without equality.
struct PermissionRequest
{
    QUuid id = QUuid::createUuid();
    QString sessionId;
    QString cwd;
    QString toolName;
    QString summary;
    Date receivedAt;
};

void toJson(JsonWriter &w, const PermissionRequest &request);
bool fromJson(const QJsonValue &v, PermissionRequest &out);
