/*
 * Implements the DesktopActions interface on two borrowed helpers, either the system's own or ones
 * passed in, so that callers holding the base type need not know which.
 */
#pragma once

#include "desktop/desktopactions.h"

// Forward declarations are enough here, as only references are used.
class FileManager;
class TerminalLauncher;

// The real desktop: terminals and the file manager through Shell, addresses
// through QDesktopServices, the application's clipboard, beep and file dialogs.
class SystemDesktopActions : public DesktopActions
{
public:
    SystemDesktopActions();
    SystemDesktopActions(TerminalLauncher &terminal, FileManager &fileManager);

    TerminalOpening openInTerminal(const QString &command, const QString &directory, const QString &title) override;
    bool reveal(const QString &path) override;
    bool openWorkspace(const Workspace &workspace) override;
    bool activateTerminal() override;
    bool openUrl(const QUrl &url) override;
    void copyText(const QString &text) override;
    void beep() override;
    // Both choosers answer with an empty optional when the user cancels.
    std::optional<QString> chooseFolder(QWidget *parent, const QString &title, const QString &folder) override;
    std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title, const QString &proposedPath,
                                          const QString &filter) override;

private:
    // Borrowed, not owned: both helpers must outlive this object.
    TerminalLauncher &m_terminal;
    FileManager &m_fileManager;
};
