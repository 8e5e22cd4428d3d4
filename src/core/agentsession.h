#pragma once

#include "core/agentkind.h"
#include "core/date.h"
#include "core/sessionstatus.h"
#include "core/todoitem.h"

#include <QList>
#include <QString>

#include <optional>

class JsonWriter;
class QJsonValue;

// One agent session as every view shows it; built by the store, never saved.
struct AgentSession
{
    QString id;
    AgentKind agent = AgentKind::claude;
    QString title;
    QString cwd;
    std::optional<QString> branch;
    std::optional<QString> model;
    SessionStatus status = SessionStatus::idle;
    std::optional<QString> lastPrompt;
    std::optional<QString> lastMessage;
    std::optional<QString> currentTool;
    Date startedAt;
    Date updatedAt;
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheRead = 0;
    qint64 cacheWrite = 0;
    double cost = 0;
    qint64 linesAdded = 0;
    qint64 linesRemoved = 0;
    QList<TodoItem> todos;
    std::optional<qint32> pid;
    std::optional<QString> transcriptPath;
    bool isLive = false;

    // Last path component of cwd; "Unknown" when cwd is empty, "/" for the root.
    QString project() const;

    bool operator==(const AgentSession &) const = default;
};

void toJson(JsonWriter &w, const AgentSession &session);
bool fromJson(const QJsonValue &v, AgentSession &out);
