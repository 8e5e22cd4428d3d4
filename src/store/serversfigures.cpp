/*
 * Turns a dev server record into the texts and the address shown for it, and picks the servers a
 * search lists. The button names share one short form made of port and framework, while the group
 * name adds the folder. No state is kept here between calls.
 */
#include "store/serversfigures.h"

#include "core/textutil.h"
#include "store/sessionsfigures.h"

#include <algorithm>

namespace ServersFigures {

QString portText(qint64 port)
{
    return u':' + QString::number(port);
}

QString folderText(const DevServer &server, const QString &home)
{
    return TextUtil::tildePath(server.cwd, home);
}

QUrl browserUrl(const DevServer &server)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("localhost"));
    // QUrl takes the port as an int and accepts 0 to 65535, or -1 for none.
    url.setPort(int(server.port));
    return url;
}

QString stopTip(const DevServer &server)
{
    return QStringLiteral("Stop server (pid %1)").arg(server.pid);
}

namespace {
// ":5173 (Vite)", on one line.
QString shortName(const DevServer &server)
{
    return portText(server.port) + QStringLiteral(" (") + TextUtil::oneLineOfAnyBreak(server.framework)
        + QStringLiteral(")");
}
} // namespace

QString groupName(const DevServer &server, const QString &home)
{
    // The home folder is shortened before line breaks are flattened, so its prefix is matched
    // against the path as stored.
    return QStringList{portText(server.port), TextUtil::oneLineOfAnyBreak(server.framework),
                       TextUtil::oneLineOfAnyBreak(folderText(server, home))}
        .join(QStringLiteral(", "));
}

QString openName(const DevServer &server)
{
    return QStringLiteral("Open %1 in browser").arg(shortName(server));
}

QString revealName(const DevServer &server)
{
    return QStringLiteral("Open folder of %1").arg(shortName(server));
}

QString stopName(const DevServer &server)
{
    return QStringLiteral("Stop %1").arg(shortName(server));
}

bool matchesSearch(const DevServer &server, const QString &search)
{
    // A trailing space counts too: "30 " matches no port, since the digits hold no space.
    return search.isEmpty() || SessionsFigures::containsText(server.cwd, search)
        || QString::number(server.port).startsWith(search);
}

QList<DevServer> filtered(const QList<DevServer> &servers, const QString &search)
{
    QList<DevServer> shown;
    std::copy_if(servers.cbegin(), servers.cend(), std::back_inserter(shown),
                 [&](const DevServer &server) { return matchesSearch(server, search); });
    return shown;
}

} // namespace ServersFigures
