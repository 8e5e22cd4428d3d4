#pragma once

#include "core/activityitem.h"
#include "core/agentsession.h"
#include "core/date.h"
#include "core/permissiondecision.h"
#include "core/permissionrequest.h"

#include <QHash>
#include <QList>
#include <QString>

// The lines of the activity feed and the notifications that go with them.
namespace Activity {

constexpr int maxItems = 80;

// Newest first; the oldest items fall off past maxItems.
void push(QList<ActivityItem> &feed, ActivityItem item);

struct Notice
{
    QString title;
    QString body;

    bool operator==(const Notice &) const = default;
};

struct StatusChanges
{
    QList<ActivityItem> lines; // in the order they are pushed
    QList<Notice> notices;
};

// Compares each session of the sorted list with its previous status: a turn
// that ended (working → idle/done) and a session first seen working that
// started less than five minutes ago.
StatusChanges statusChanges(const QList<AgentSession> &sortedSessions,
                            const QHash<QString, SessionStatus> &previousStatus, Date now, bool notifyOnFinish);

// Lines made by hook events and permission prompts (all for Claude Code).
ActivityItem sessionStarted(const QString &folderName, Date now);
ActivityItem waiting(const QString &folderName, const QString &message, Date now);
ActivityItem permissionNeeded(const PermissionRequest &request, Date now);
ActivityItem decided(const PermissionRequest &request, PermissionDecision decision, Date now);
Notice permissionNotice(const PermissionRequest &request);

} // namespace Activity
