#pragma once

#include "core/usagebucket.h"

#include <QDateTime>

// Usage buckets for the usage tab's tests, dated by ISO text with an offset.
namespace UsageBuckets {

inline Date at(const QString &iso)
{
    return Date::fromDateTime(QDateTime::fromString(iso, Qt::ISODate));
}

// One bucket of 1111 tokens (1 input, 10 output, 100 cache read, 1000 cache write).
inline UsageBucket bucket(const QString &iso, AgentKind agent, const QString &model, const QString &project,
                          double cost)
{
    UsageBucket b;
    b.hour = at(iso);
    b.agent = agent;
    b.model = model;
    b.project = project;
    b.sessionId = "s-" + project;
    b.input = 1;
    b.output = 10;
    b.cacheRead = 100;
    b.cacheWrite = 1000;
    b.cost = cost;
    return b;
}

} // namespace UsageBuckets
