/*
 * Builds an index snapshot in memory from a seeded generator, so equal arguments give equal data.
 * The first loop draws the usage buckets at random, the second derives each session summary from
 * its index. Both name sessions s0, s1 and so on, which ties the buckets to the summaries.
 */
#pragma once

#include "core/indexsnapshot.h"

#include <QRandomGenerator>

// A synthetic usage history for the overview: `bucketCount` hourly buckets
// spread over the last `days` days before now, across a few projects and
// models, and the summaries of `sessionCount` sessions, the newest updated
// within the last minutes (so they are active).
inline IndexSnapshot overviewHistory(Date now, const QString &home, int bucketCount, int days, int sessionCount,
                                     quint32 seed = 7)
{
    QRandomGenerator rng(seed);
    const QStringList projects{"my-api", "web", "docs", "infra", "cli", "mobile", "site"};
    const QStringList models{"claude-sonnet-4-5", "claude-opus-4-1", "gpt-5-codex"};
    IndexSnapshot snapshot;
    const double hourNow = std::floor(now.unix() / 3600) * 3600;
    snapshot.buckets.reserve(bucketCount);
    for (int i = 0; i < bucketCount; ++i) {
        UsageBucket b;
        // The bound is exclusive: 2 days give offsets of 0 to 47 hours, and several buckets may
        // share an hour.
        b.hour = Date::fromUnix(hourNow - 3600.0 * rng.bounded(days * 24));
        const int p = int(rng.bounded(projects.size()));
        b.project = projects[p];
        // The model follows the project: docs (2) and mobile (5) get the gpt model, and with it
        // the codex agent.
        b.model = models[p % models.size()];
        b.agent = b.model.startsWith("gpt") ? AgentKind::codex : AgentKind::claude;
        // With no sessions the bound is still 1, so the buckets name s0.
        b.sessionId = QString("s%1").arg(rng.bounded(qMax(1, sessionCount)));
        b.input = rng.bounded(40000);
        b.output = rng.bounded(20000);
        b.cacheRead = rng.bounded(400000);
        b.cacheWrite = rng.bounded(30000);
        b.cost = (b.input * 3 + b.output * 15 + b.cacheRead * 0.3 + b.cacheWrite * 3.75) / 1e6;
        snapshot.buckets.append(b);
    }
    for (int i = 0; i < sessionCount; ++i) {
        FileSummary s;
        s.sessionId = QString("s%1").arg(i);
        // Same remainder as for the model below, so codex sessions get the gpt model.
        s.agent = i % 3 == 2 ? AgentKind::codex : AgentKind::claude;
        s.customTitle = QString("Tidy the %1 module").arg(projects[i % projects.size()]);
        s.cwd = home + "/code/" + projects[i % projects.size()];
        s.model = models[i % models.size()];
        s.startedAt = now.addSeconds(-3600.0 * (i + 1));
        // s0 to s3 are 40 to 160 seconds old; s4 is 200 + 3600 = 3800.
        s.updatedAt = now.addSeconds(-40.0 * (i + 1) - 3600.0 * (i / 4));
        s.lastEventKind = i % 2 ? QStringLiteral("complete") : QStringLiteral("working");
        s.output = 1000 * (i + 1);
        s.cost = 0.5 * (i + 1);
        s.path = home + QString("/.claude/projects/x/s%1.jsonl").arg(i);
        snapshot.summaries.append(s);
    }
    return snapshot;
}
