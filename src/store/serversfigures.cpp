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
    url.setPort(int(server.port));
    return url;
}

QString stopTip(const DevServer &server)
{
    return QStringLiteral("Stop server (pid %1)").arg(server.pid);
}

bool matchesSearch(const DevServer &server, const QString &search)
{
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
