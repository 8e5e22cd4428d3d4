/*
 * Turns a command, a folder and a title into a shell script file and hands its path to a terminal.
 * Both openInTerminal and openWorkspace go through writeLauncherScript, which fills the file from
 * launcherScript, and both remove the file again when the terminal does not open. A script that
 * runs deletes itself first, and removeOldLauncherScripts collects those that were never started.
 * The writer and the cleaner share the folder from LauncherFolder::ensure() and the name pattern,
 * so a change to either must be made for both.
 */
#include "core/textutil.h"
#include "platform/launcherfolder.h"
#include "platform/loginshell.h"
#include "services/shell.h"
#include "services/tiling.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace Shell {

namespace {

// Apostrophes are dropped, as ever for window titles; control characters
// (escape, bell, line breaks) are dropped so the text cannot end the title
// sequence or start one of its own.
QString safeTitle(const QString &title)
{
    QString result;
    result.reserve(title.size());
    for (const QChar c : title) {
        // U+2028 and U+2029 have separator categories of their own, not Other_Control, so they
        // need their own tests.
        if (c == u'\'' || c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            continue;
        result.append(c);
    }
    return result;
}

const QString scriptPrefix = QStringLiteral("tarnwick-");
const QString scriptSuffix = QStringLiteral(".sh");
// exec replaces the script's shell, so nothing written after it runs; ":-" falls back to /bin/sh
// when SHELL is unset or empty.
const QString keepShellOpen = QStringLiteral("exec \"${SHELL:-/bin/sh}\" -l");

} // namespace

// Only "~" and "~/..." are expanded; "~name/x" comes back as it is. mid(1) keeps the slash, so
// "~/src" with home "/home/u" gives "/home/u/src".
QString expandTilde(const QString &path, const QString &home)
{
    if (path == u"~")
        return home;
    if (path.startsWith(u"~/"))
        return home + path.mid(1);
    return path;
}

// The command goes in as shell source, so pipes and "&&" in it work, while the title and the
// folder are quoted as plain data.
QString launcherScript(const QString &command, const QString &directory, const QString &title,
                       const QString &home, const QString &interpreter)
{
    QString script;
    script += "#!" + interpreter + " -l\n";
    // The shell holds the script open once it runs, so its name can go at once.
    script += "rm -f -- \"$0\"\n";
    // The title is printf's argument, not its format: "%" and "\" in it stay text.
    script += "printf '\\033]0;%s\\007' " + TextUtil::shellQuoted(safeTitle(title)) + "\n";
    if (!directory.isEmpty()) {
        // cd names the folder and the reason; the window stays open to read them.
        const QString notRun = command.isEmpty() ? QStringLiteral("Could not open the folder.")
                                                 : QStringLiteral("Could not open the folder, so the command was not run.");
        // The tilde is expanded before quoting, since the shell leaves a quoted "~" alone. The
        // exec inside the braces keeps the command below from running in the wrong folder.
        script += "cd -- " + TextUtil::shellQuoted(expandTilde(directory, home)) + " || { echo "
            + TextUtil::shellQuoted(notRun) + "; " + keepShellOpen + "; }\n";
    }
    script += command + "\n";
    // The line follows the command whatever its exit status; without a command the script goes
    // straight to the shell.
    if (!command.isEmpty())
        script += QStringLiteral("echo; echo '\u2014 finished \u2014'\n");
    script += keepShellOpen + "\n";
    return script;
}

QString writeLauncherScript(const QString &command, const QString &directory, const QString &title)
{
    const QString folder = LauncherFolder::ensure();
    if (folder.isEmpty())
        return {};
    // An unbraced UUID starts with eight lower-case hex digits. Upper-cased, they fit the
    // [0-9A-F]{8} by which removeOldLauncherScripts knows our files.
    const QString name =
        scriptPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper() + scriptSuffix;
    const QString path = folder + "/" + name;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(launcherScript(command, directory, title, QDir::homePath(), LoginShell::posixPath()).toUtf8());
    if (!file.commit())
        return {};
    // Acts on the final path, so it has to come after commit().
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return path;
}

int removeOldLauncherScripts(const QDateTime &now, int maxAgeSeconds)
{
    const QString folder = LauncherFolder::ensure();
    if (folder.isEmpty())
        return 0;
    // Only our own scripts: the folder may hold other runtime files of the app.
    static const QRegularExpression ours("^" + QRegularExpression::escape(scriptPrefix) + "[0-9A-F]{8}"
                                         + QRegularExpression::escape(scriptSuffix) + "$");
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        struct stat info {};
        // lstat judges a symbolic link itself, not its target, so a link with a matching name is
        // skipped, as is a file of another user.
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // With a limit of 3600, a script 3599 seconds old stays and one of 3600 goes. A
        // modification time in the future gives a negative age.
        if (now.toSecsSinceEpoch() - qint64(info.st_mtim.tv_sec) < maxAgeSeconds)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

TerminalOpening openInTerminal(const QString &command, const QString &directory, const QString &title,
                               TerminalLauncher &terminal)
{
    const QString script = writeLauncherScript(command, directory, title);
    if (script.isEmpty())
        return {TerminalOpening::Problem::noScript, {}};
    TerminalOpening opening = terminal.open(script, std::nullopt);
    if (!opening)
        QFile::remove(script); // no terminal will ever run it
    return opening;
}

QString agentCommand(AgentKind agent)
{
    const QStringList &names = Agents::processNames(agent);
    return names.isEmpty() ? Agents::rawValue(agent) : names.first();
}

// A window that fails does not stop the ones after it; the result is true only when all of them
// opened. A workspace without windows just activates the terminal.
bool openWorkspace(const Workspace &workspace, const QRect &screen, const QRect &available,
                   TerminalLauncher &terminal)
{
    if (screen.isEmpty())
        return false;
    if (workspace.windows.isEmpty())
        return terminal.activate();
    const bool tiled = terminal.takesGeometry();
    const QList<QRect> frames =
        tiled ? Tiling::frames(workspace.layout, int(workspace.windows.size()), screen, available) : QList<QRect>();
    bool allOpened = true;
    for (qsizetype i = 0; i < workspace.windows.size(); ++i) {
        const ViewWindow &window = workspace.windows[i];
        const QString script = writeLauncherScript(agentCommand(window.agent), window.directory, workspace.name);
        // value(i) gives a null rectangle instead of reading past the end when frames() returned
        // an empty list, as it does for an empty free area.
        const std::optional<QRect> frame = tiled ? std::optional<QRect>(frames.value(i)) : std::nullopt;
        const bool opened = !script.isEmpty() && terminal.open(script, frame);
        if (!opened && !script.isEmpty())
            QFile::remove(script);
        allOpened = opened && allOpened;
    }
    return allOpened;
}

bool reveal(const QString &path, FileManager &fileManager)
{
    const QFileInfo info(expandTilde(path, QDir::homePath()));
    if (path.isEmpty() || !info.exists())
        return false;
    return fileManager.show(info.absoluteFilePath(), info.isDir());
}

bool activateTerminal(TerminalLauncher &terminal)
{
    return terminal.activate();
}

} // namespace Shell
