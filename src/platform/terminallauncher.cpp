/*
 * Finds a terminal emulator, builds the command line that runs a script in it, and starts it
 * detached. The functions in Terminals decide from their arguments and the file system, while
 * SystemTerminal supplies the environment, the executable search and the process table. Its locate
 * feeds both the question whether a frame can be given and the opening itself, and looks afresh
 * each time, so nothing is remembered between calls.
 */
#include "platform/terminallauncher.h"

#include "platform/processsource.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Terminals {

namespace {

// Nominal character cell of each terminal's default font, in pixels.
QSize nominalCell(Kind kind)
{
    return kind == Kind::xterm ? QSize(6, 13) : QSize(9, 18);
}

QString geometryText(Kind kind, const QRect &frame)
{
    const QSize cell = nominalCell(kind);
    // Whole cells, rounded down, with a floor of 20 by 5. A frame of 900x600 at (100, 50) gives
    // 900 / 6 = 150 and 600 / 13 = 46 for xterm, so "150x46+100+50"; with the 9x18 cell it is
    // "100x33+100+50".
    const int cols = qMax(20, frame.width() / cell.width());
    const int rows = qMax(5, frame.height() / cell.height());
    // "+-900" is an absolute position left of the origin; "-900" would count
    // from the right edge of the screen.
    return QStringLiteral("%1x%2+%3+%4").arg(cols).arg(rows).arg(frame.x()).arg(frame.y());
}

} // namespace

QString resolveWrapper(const QString &executablePath)
{
    // Debian's x-terminal-emulator may point at "gnome-terminal.wrapper", a
    // translator of old-style options; the terminal itself lies beside it.
    const QString real = QFileInfo(executablePath).canonicalFilePath();
    // A path that does not exist has an empty canonical path, so it too comes back unchanged.
    if (!real.endsWith(u".wrapper"))
        return executablePath;
    const QString beside = real.chopped(int(qstrlen(".wrapper")));
    return QFileInfo(beside).isExecutable() ? beside : executablePath;
}

Kind kindOf(const QString &executablePath)
{
    const QFileInfo info(executablePath);
    // Without a file to resolve, the name in the path itself decides.
    const QString real = info.canonicalFilePath().isEmpty() ? info.fileName() : QFileInfo(info.canonicalFilePath()).fileName();
    if (real == u"xterm" || real == u"uxterm" || real == u"lxterm" || real == u"koi8rxterm")
        return Kind::xterm;
    if (real == u"gnome-terminal")
        return Kind::gnomeTerminal;
    if (real == u"konsole")
        return Kind::konsole;
    return Kind::other;
}

std::optional<Program> find(const QString &terminalVariable, const ExecutableLookup &lookup,
                            QStringList *extraArguments)
{
    QStringList candidates;
    // Splits as a command line, quotes included: "konsole --separate" makes konsole the first
    // candidate and leaves "--separate" in variableWords. A blank variable gives no words, and the
    // search starts with the fixed names.
    QStringList variableWords = QProcess::splitCommand(terminalVariable);
    if (!variableWords.isEmpty())
        candidates.append(variableWords.takeFirst());
    candidates << "x-terminal-emulator" << "gnome-terminal" << "konsole" << "xterm";
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString path = lookup(candidates[i]);
        if (path.isEmpty())
            continue;
        // The extra words belong to the program named in the variable. If that one is not
        // installed, a fallback must not be given options meant for it.
        if (extraArguments)
            *extraArguments = i == 0 && !variableWords.isEmpty() ? variableWords : QStringList();
        // Resolve before classifying: the name "gnome-terminal.wrapper" matches no kind and would
        // be driven with "-e" instead of "--".
        const QString program = resolveWrapper(path);
        return Program{program, kindOf(program)};
    }
    return std::nullopt;
}

bool takesGeometry(Kind kind)
{
    // Must name the same kinds for which arguments() uses the frame.
    return kind == Kind::xterm || kind == Kind::gnomeTerminal;
}

QStringList arguments(Kind kind, const QString &script, const std::optional<QRect> &frame)
{
    QStringList args;
    // The script comes last in each form, since what follows "-e" or "--" is taken as the command
    // to run. xterm takes the geometry as two arguments, gnome-terminal as one joined by "=".
    switch (kind) {
    case Kind::xterm:
        if (frame)
            args << "-geometry" << geometryText(kind, *frame);
        args << "-e" << script;
        break;
    case Kind::gnomeTerminal:
        if (frame)
            args << "--geometry=" + geometryText(kind, *frame);
        args << "--" << script;
        break;
    case Kind::konsole:
    case Kind::other:
        // The common convention of x-terminal-emulator: "-e" and the program.
        args << "-e" << script;
        break;
    }
    return args;
}

QString runningTerminal(const QList<ProcessEntry> &table)
{
    // Executable name → window-class text to look for.
    static const QList<std::pair<QString, QString>> known{
        {"gnome-terminal-server", "gnome-terminal"}, {"konsole", "konsole"}, {"xterm", "xterm"},
        {"kitty", "kitty"}, {"alacritty", "alacritty"}, {"wezterm-gui", "wezterm"}, {"foot", "foot"},
        {"tilix", "tilix"}, {"xfce4-terminal", "xfce4-terminal"}, {"terminator", "terminator"},
        {"mate-terminal", "mate-terminal"}, {"lxterminal", "lxterminal"}, {"qterminal", "qterminal"},
        {"urxvt", "urxvt"}, {"ghostty", "ghostty"},
    };
    // The order of the process table decides when several terminals run, not the order of the list
    // above. Names must match exactly, after any directory is cut off.
    for (const ProcessEntry &proc : table) {
        const QString name = QFileInfo(proc.comm).fileName();
        for (const auto &[executable, windowClass] : known)
            if (name == executable)
                return windowClass;
    }
    return {};
}

} // namespace Terminals

namespace {

class SystemTerminal : public TerminalLauncher
{
public:
    bool takesGeometry() const override
    {
        const auto program = locate();
        return program && Terminals::takesGeometry(program->kind);
    }

    TerminalOpening open(const QString &scriptPath, const std::optional<QRect> &frame) override
    {
        QStringList extra;
        const auto program = locate(&extra);
        if (!program)
            return {TerminalOpening::Problem::noTerminal, {}};
        // The user's own options go first; after "-e" or "--" they would become part of the
        // script's command. Success means that the program started, not that its window has
        // appeared.
        if (!QProcess::startDetached(program->path, extra + Terminals::arguments(program->kind, scriptPath, frame)))
            return {TerminalOpening::Problem::notStarted, program->path};
        return {};
    }

    bool activate() override
    {
        const QString windowClass = Terminals::runningTerminal(ProcessSource::system().processes());
        if (!windowClass.isEmpty()) {
            // Raising another program's window needs the window manager's help.
            const QString wmctrl = QStandardPaths::findExecutable("wmctrl");
            // "-x" makes wmctrl match the window class instead of the title. When a terminal runs
            // but wmctrl is not installed the result is false, and no further terminal is started.
            // True says only that wmctrl was started.
            return !wmctrl.isEmpty() && QProcess::startDetached(wmctrl, {"-x", "-a", windowClass});
        }
        QStringList extra;
        const auto program = locate(&extra);
        // No script here: the terminal opens with just the user's options.
        return program && QProcess::startDetached(program->path, extra);
    }

private:
    static std::optional<Terminals::Program> locate(QStringList *extra = nullptr)
    {
        return Terminals::find(qEnvironmentVariable("TERMINAL"),
                               [](const QString &name) {
                                   // An absolute path is checked as it stands; other names are
                                   // searched for in PATH.
                                   if (QFileInfo(name).isAbsolute())
                                       return QFileInfo(name).isExecutable() ? name : QString();
                                   return QStandardPaths::findExecutable(name);
                               },
                               extra);
    }
};

} // namespace

TerminalLauncher &TerminalLauncher::system()
{
    static SystemTerminal instance;
    return instance;
}
