#pragma once

#include "core/workspace.h"
#include "platform/terminallauncher.h"

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

// Everything a view asks of the desktop, behind one interface so that tests
// see what a click did. Views are handed one; the application hands them
// system(), tests a recording fake. GUI thread only.
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;

    // A new terminal window runs `command` (shell text, run as given) in
    // `directory` (none when empty; a leading "~" is the home folder) under
    // `title`; says why no window could be opened (the view beeps).
    virtual TerminalOpening openInTerminal(const QString &command, const QString &directory, const QString &title) = 0;
    // Shows a folder, or a file selected in its folder, in the file manager;
    // never opens a file. False when nothing exists there.
    virtual bool reveal(const QString &path) = 0;
    // Opens the workspace's terminal windows, tiled on the primary screen.
    virtual bool openWorkspace(const Workspace &workspace) = 0;
    // Brings the terminal to the front, else starts one.
    virtual bool activateTerminal() = 0;
    // Opens an address with the desktop's handler (a web address in the browser).
    virtual bool openUrl(const QUrl &url) = 0;
    // Puts exactly `text` on the clipboard as plain text.
    virtual void copyText(const QString &text) = 0;
    virtual void beep() = 0;
    // A folder the user picks, starting in `folder`; none when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &title, const QString &folder) = 0;
    // Where to save, proposing `proposedPath` and offering files of `filter`
    // ("CSV (*.csv)"); none when cancelled.
    virtual std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title, const QString &proposedPath,
                                                  const QString &filter) = 0;

    // The real desktop.
    static DesktopActions &system();
};
