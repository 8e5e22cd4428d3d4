/*
 * Cuts the prompt list to its first entries and words the count of those left over, grouping
 * digits as the default locale does.
 */
#include "store/promptqueue.h"

#include <QLocale>

namespace PromptQueue {

QList<PermissionRequest> shown(const QList<PermissionRequest> &all, qsizetype limit)
{
    return all.size() <= limit ? all : all.first(limit);
}

QString moreText(qsizetype waiting)
{
    if (waiting <= 0)
        return QString();
    return QLocale().toString(qint64(waiting))
        + (waiting == 1 ? QStringLiteral(" more prompt waiting") : QStringLiteral(" more prompts waiting"));
}

} // namespace PromptQueue
