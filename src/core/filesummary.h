#pragma once

#include "core/agentkind.h"
#include "core/date.h"
#include "core/todoitem.h"

#include <QList>
#include <QString>

#include <optional>

class JsonWriter;

// The digest of one transcript file: what it says about its session.
struct FileSummary
{
    QString sessionId; // empty until a line of the file names it
    AgentKind agent = AgentKind::claude;
    std::optional<QString> customTitle;
    std::optional<QString> agentName;
    std::optional<QString> firstPrompt;
    std::optional<QString> lastPrompt;
    std::optional<QString> lastMessage;
    std::optional<QString> currentTool;
    // "user", "tool", "tool_result", "text", "working" or "complete"
    std::optional<QString> lastEventKind;
    std::optional<QString> cwd;
    std::optional<QString> branch;
    std::optional<QString> model;
    std::optional<Date> startedAt;
    std::optional<Date> updatedAt;
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheRead = 0;
    qint64 cacheWrite = 0;
    double cost = 0;
    qint64 linesAdded = 0;
    qint64 linesRemoved = 0;
    QList<TodoItem> todos;
    bool isSubagent = false;
    QString path;
    // The file's size and modification time (seconds since 1970) when the
    // index last looked at it; set in snapshots, not kept with the summary.
    qint64 fileSize = 0;
    double fileTime = 0;
};

void toJson(JsonWriter &w, const FileSummary &summary);
