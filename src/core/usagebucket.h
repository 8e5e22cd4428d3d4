#pragma once

#include "core/agentkind.h"
#include "core/date.h"

#include <QString>

class JsonWriter;
class QJsonValue;

// Tokens and cost of one session with one model within one clock hour.
struct UsageBucket
{
    Date hour; // start of the UTC clock hour: a whole multiple of 3600 s since 1970
    AgentKind agent = AgentKind::claude;
    QString model;
    QString project;
    QString sessionId;
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheRead = 0;
    qint64 cacheWrite = 0;
    double cost = 0; // US dollars

    bool operator==(const UsageBucket &) const = default;
};

void toJson(JsonWriter &w, const UsageBucket &bucket);
bool fromJson(const QJsonValue &v, UsageBucket &out);
