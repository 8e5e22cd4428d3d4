#pragma once

#include "core/permissionrequest.h"

#include <QList>
#include <QString>

// The pending prompts a list shows at once: the oldest first, at most a
// handful, and a line that counts the rest. Answering one brings the next
// into the list; a burst of hundreds builds no more than the handful.
namespace PromptQueue {

// The first `limit` prompts (all when there are fewer).
QList<PermissionRequest> shown(const QList<PermissionRequest> &all, qsizetype limit);
// "1 more prompt waiting", "1,204 more prompts waiting" (the user's number
// format); empty when none is left out.
QString moreText(qsizetype waiting);

} // namespace PromptQueue
