#include "store/sidebarfigures.h"

#include "core/textutil.h"
#include "store/appstore.h"


#include <algorithm>

namespace SidebarFigures {

std::optional<QString> badge(DashPage page, const AppStore &store)
{
    switch (page) {
    case DashPage::sessions:
        if (!store.permissions().isEmpty())
            return QString::number(store.permissions().size());
        return std::nullopt;
    case DashPage::servers:
        if (!store.servers().isEmpty())
            return QString::number(store.servers().size());
        return std::nullopt;
    case DashPage::board: {
        const QList<AgentSession> active = store.activeSessions();
        if (active.isEmpty())
            return std::nullopt;
        const auto working = std::count_if(active.begin(), active.end(), [](const AgentSession &session) {
            return session.status == SessionStatus::working;
        });
        return QStringLiteral("%1/%2").arg(working).arg(active.size());
    }
    default:
        return std::nullopt;
    }
}

QString firstName(const QString &userName)
{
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
