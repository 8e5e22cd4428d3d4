#pragma once

#include "platform/processentry.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What came of asking for a new terminal window: opened, or why not.
struct TerminalOpening
{
    enum class Problem {
        none,
        noScript,   // the launcher script could not be written
        noTerminal, // no terminal emulator was found
        notStarted, // the terminal was found but did not start
    };
    Problem problem = Problem::none;
    QString terminal; // the program that did not start

    explicit operator bool() const { return problem == Problem::none; }
    bool operator==(const TerminalOpening &) const = default;
};

// Opens launcher scripts in the user's terminal emulator. The system
// implementation finds the terminal; tests hand in a fake that records.
class TerminalLauncher
{
public:
    virtual ~TerminalLauncher() = default;

    // Whether a window can be given its frame when it opens.
    virtual bool takesGeometry() const = 0;
    // Runs the script in a new terminal window, placed at `frame` when given
    // and supported; says why not when no terminal was found or it did not start.
    virtual TerminalOpening open(const QString &scriptPath, const std::optional<QRect> &frame) = 0;
    // Brings a running terminal to the front, else starts one.
    virtual bool activate() = 0;

    static TerminalLauncher &system();
};

// The terminal emulators we know how to drive.
namespace Terminals {

enum class Kind { xterm, gnomeTerminal, konsole, other };

struct Program
{
    QString path;
    Kind kind = Kind::other;
    bool operator==(const Program &) const = default;
};

using ExecutableLookup = std::function<QString(const QString &name)>; // "" when not found

// $TERMINAL (a name or path, possibly with arguments), else x-terminal-emulator,
// gnome-terminal, konsole, xterm: the first that is installed. The kind comes
// from the real file name behind symlinks such as the Debian alternatives.
std::optional<Program> find(const QString &terminalVariable, const ExecutableLookup &lookup,
                            QStringList *extraArguments = nullptr);
Kind kindOf(const QString &executablePath);
// The terminal behind a ".wrapper" script when it is installed beside it.
QString resolveWrapper(const QString &executablePath);

// The argument vector that runs `script` in a new window of the terminal.
// Terminals that size windows in character cells get the frame converted with
// a nominal cell size; the position is exact.
QStringList arguments(Kind kind, const QString &script, const std::optional<QRect> &frame);
bool takesGeometry(Kind kind);

// The first process in `table` that is a known terminal emulator, as its
// window-class name for activation; empty when none runs.
QString runningTerminal(const QList<ProcessEntry> &table);

} // namespace Terminals
