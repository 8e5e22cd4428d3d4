#include "store/sidebarfigures.h"

#include "store/appstore.h"

#include <QTextBoundaryFinder>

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
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, hostName);
    qsizetype end = 0;
    for (int taken = 0; taken < kComputerNameLimit; ++taken) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            return hostName;
        end = next;
    }
    return hostName.left(end);
}

} // namespace SidebarFigures
