#pragma once

#include "core/date.h"
#include "core/linefeeds.h"

#include <QString>
#include <QUuid>

#include <optional>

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
    QString summary; // the short label
    // The whole command, path, pattern or address the call is about, uncut:
    // what an always-allow rule for it matches, shown before the user allows.
    QString identifyingText;
    // The line feeds of the text the prompt shows (identifyingText, else
    // summary), found when the request was read, off the GUI thread.
    std::optional<LineFeeds> textLineFeeds;
    Date receivedAt;
};

void toJson(JsonWriter &w, const PermissionRequest &request);
bool fromJson(const QJsonValue &v, PermissionRequest &out);
