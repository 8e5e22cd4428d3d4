/*
 * Carries out desktop requests by handing them on: terminal and file manager work goes to Shell
 * with the two helpers held by reference, the rest goes straight to Qt. The choosers block in a
 * dialog and turn a cancelled one into an empty optional, so callers do not get an empty path.
 * system() gives out one shared instance, built on first use.
 */
#include "desktop/systemdesktopactions.h"

#include "services/shell.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

DesktopActions &DesktopActions::system()
{
    static SystemDesktopActions actions;
    return actions;
}

SystemDesktopActions::SystemDesktopActions()
    : SystemDesktopActions(TerminalLauncher::system(), FileManager::system())
{
}

SystemDesktopActions::SystemDesktopActions(TerminalLauncher &terminal, FileManager &fileManager)
    : m_terminal(terminal)
    , m_fileManager(fileManager)
{
}

TerminalOpening SystemDesktopActions::openInTerminal(const QString &command, const QString &directory, const QString &title)
{
    return Shell::openInTerminal(command, directory, title, m_terminal);
}

bool SystemDesktopActions::reveal(const QString &path)
{
    return Shell::reveal(path, m_fileManager);
}

bool SystemDesktopActions::openWorkspace(const Workspace &workspace)
{
    // Without a screen both rectangles are empty and nothing opens.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect whole = screen ? screen->geometry() : QRect();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    return Shell::openWorkspace(workspace, whole, available, m_terminal);
}

bool SystemDesktopActions::activateTerminal()
{
    return Shell::activateTerminal(m_terminal);
}

bool SystemDesktopActions::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void SystemDesktopActions::copyText(const QString &text)
{
    // Sets the clipboard proper; the X primary selection (middle click) is left alone.
    QGuiApplication::clipboard()->setText(text);
}

void SystemDesktopActions::beep()
{
    QApplication::beep();
}

std::optional<QString> SystemDesktopActions::chooseFolder(QWidget *parent, const QString &title,
                                                          const QString &folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
    // Qt answers a cancelled dialog with an empty string.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> SystemDesktopActions::chooseSaveFile(QWidget *parent, const QString &title,
                                                            const QString &proposedPath, const QString &filter)
{
    // A dialog object rather than the static call, for the accept mode and the
    // default suffix; the parent may go away during the dialog's own loop.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    // The first "*.suffix" in the filter becomes the default, added when the user types a name
    // without one: "Images (*.png *.jpg)" gives png, while "All files (*)" matches nothing and
    // sets none.
    static const QRegularExpression firstSuffix(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    if (const QRegularExpressionMatch match = firstSuffix.match(filter); match.hasMatch())
        dialog->setDefaultSuffix(match.captured(1));
    // Split in two for the dialog: /tmp/a.png opens /tmp with a.png filled in. A relative path is
    // resolved against the working directory.
    const QFileInfo proposed(proposedPath);
    dialog->setDirectory(proposed.absolutePath());
    dialog->selectFile(proposed.fileName());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // A parent destroyed during exec() takes the dialog with it and clears the pointer, so nothing
    // of the dialog may be touched then.
    if (!dialog)
        return std::nullopt;
    // Read before the delete, since the dialog holds the selection.
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (!accepted || files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}
