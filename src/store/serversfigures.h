#pragma once

#include "core/devserver.h"

#include <QList>
#include <QString>
#include <QUrl>

// What the servers tab and the servers page show of the store's dev servers.
// Pure functions.
namespace ServersFigures {

// ":" and the port in decimal, never grouped: ":3000".
QString portText(qint64 port);

// The working folder with "~" for the home folder when it is that folder or
// lies inside it; any other path as it is.
QString folderText(const DevServer &server, const QString &home);

// The address the browser opens: http://localhost:PORT, no path.
QUrl browserUrl(const DevServer &server);

// "Stop server (pid 4242)"
QString stopTip(const DevServer &server);

// What a screen reader says of a server's row or card and of its buttons,
// each button naming the server it acts on (plain text, one line):
// ":5173, Vite, ~/src/site"; "Open :5173 (Vite) in browser", "Open folder of
// :5173 (Vite)", "Stop :5173 (Vite)".
QString groupName(const DevServer &server, const QString &home);
QString openName(const DevServer &server);
QString revealName(const DevServer &server);
QString stopName(const DevServer &server);

// Listed for this search: an empty search lists everything; otherwise the
// working folder contains it (any case) or the port's digits begin with it
// ("30" finds 3000 and 3001, not 8030). The search is used as typed.
bool matchesSearch(const DevServer &server, const QString &search);
// The servers listed for search, in the store's order.
QList<DevServer> filtered(const QList<DevServer> &servers, const QString &search);

} // namespace ServersFigures
