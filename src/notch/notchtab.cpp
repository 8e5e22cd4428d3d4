/*
 * Ties each tab to its title and holds the one list of tabs; reading a title back walks that list,
 * so a tab left out of it cannot be found by title.
 */
#include "notch/notchtab.h"

namespace NotchTabs {

const QList<NotchTab> &allCases()
{
    // The order counts: the tab bar finds a tab's button by the tab's index here.
    static const QList<NotchTab> cases{NotchTab::sessions, NotchTab::usage, NotchTab::servers,
                                       NotchTab::routes, NotchTab::actions, NotchTab::views};
    return cases;
}

QString rawValue(NotchTab tab)
{
    switch (tab) {
    case NotchTab::sessions: return QStringLiteral("Sessions");
    case NotchTab::usage: return QStringLiteral("Usage");
    case NotchTab::servers: return QStringLiteral("Servers");
    case NotchTab::routes: return QStringLiteral("Routes");
    case NotchTab::actions: return QStringLiteral("Actions");
    case NotchTab::views: return QStringLiteral("Views");
    }
    return QString();
}

std::optional<NotchTab> fromRawValue(const QString &raw)
{
    for (NotchTab tab : allCases())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

} // namespace NotchTabs
