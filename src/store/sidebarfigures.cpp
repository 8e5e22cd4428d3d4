/*
 * Turns counts from the store and two raw names into the short texts of the sidebar. badgeCounts
 * takes one snapshot of the counts, and badge and rowName both work from it, so the number seen
 * and the words spoken agree. The user and computer names are plain string functions that share
 * nothing with the counts.
 */
#include "store/sidebarfigures.h"

#include "core/textutil.h"
#include "store/appstore.h"
#include "store/spokenfigures.h"


#include <algorithm>

namespace SidebarFigures {

BadgeCounts badgeCounts(const AppStore &store)
{
    // Both session counts come from this one list, so working can't exceed active.
    const QList<AgentSession> active = store.activeSessions();
    const auto working = std::count_if(active.begin(), active.end(), [](const AgentSession &session) {
        return session.status == SessionStatus::working;
    });
    return {store.permissions().size(), store.servers().size(), working, active.size()};
}

std::optional<QString> badge(DashPage page, const BadgeCounts &counts)
{
    switch (page) {
    case DashPage::sessions:
        if (counts.prompts > 0)
            return QString::number(counts.prompts);
        return std::nullopt;
    case DashPage::servers:
        if (counts.servers > 0)
            return QString::number(counts.servers);
        return std::nullopt;
    case DashPage::board:
        // Only the total decides: 0 working of 3 active still shows "0/3".
        if (counts.active == 0)
            return std::nullopt;
        return QStringLiteral("%1/%2").arg(counts.working).arg(counts.active);
    default:
        return std::nullopt;
    }
}

QString rowName(DashPage page, const BadgeCounts &counts)
{
    const QString name = DashPages::rawValue(page);
    // Asking badge keeps one rule for when a count shows, so the zero cases are not repeated
    // below.
    if (!badge(page, counts))
        return name;
    switch (page) {
    case DashPage::sessions: return name + QStringLiteral(", %1 waiting").arg(counts.prompts);
    case DashPage::servers: return name + QStringLiteral(", %1 running").arg(counts.servers);
    case DashPage::board: return name + QStringLiteral(", ") + SpokenFigures::workingOf(counts.working, counts.active);
    default: return name;
    }
}

QString firstName(const QString &userName)
{
    // Skipping empty parts keeps leading or doubled spaces from yielding an empty first word.
    const QStringList words = userName.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("You") : words.first();
}

QString computerName(const QString &hostName)
{
    if (hostName.isEmpty())
        return QStringLiteral("Computer");
    return TextUtil::firstCharacters(hostName, kComputerNameLimit);
}

} // namespace SidebarFigures
