#pragma once

#include "platform/terminallauncher.h"

#include <QString>
#include <QUrl>

// The sentences that tell the user why the desktop did not do what a click
// asked (no terminal window, no folder shown, a link not opened), one form on
// the notch and on the dashboard. Outside text in them (a path, an address)
// is one line with its hidden characters marked, cut in the middle when long
// (the sentence's reason stays in a bounded line), and isolated.
namespace DesktopFailures {

// Why no terminal window opened; empty when it did.
QString terminal(const TerminalOpening &opening);
// Why a folder could not be shown: it no longer exists, or no file manager showed it.
QString folder(const QString &path, const QString &home);
// Why a place (a file, shown selected in its folder, or a folder) could not be shown.
QString place(const QString &path, const QString &home);
// Why an address could not be opened.
QString link(const QUrl &url);
// Why no terminal window was brought forward or started.
QString terminalNotBrought();
// Why a workspace's terminal windows did not all open.
QString workspace(const QString &name);

} // namespace DesktopFailures
