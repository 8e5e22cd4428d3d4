#include "commands/desktopfailures.h"

#include "core/hiddencharacters.h"
#include "core/textutil.h"
#include "services/shell.h"
#include "store/sessiontexts.h"

#include <QFileInfo>

namespace {
// --- style
// A long path, address or name keeps this many characters before the cut
// and this many after it (where a path ends says most), so that the
// sentence's reason still shows in the failure line.
constexpr qsizetype kShownHead = 20;
constexpr qsizetype kShownTail = 32;

// Outside text inside a sentence: one line, its hidden characters marked,
// a long one cut in the middle (never inside a mark or a surrogate pair),
// isolated from the words around it.
QString shown(const QString &outside)
{
    HiddenCharacters::Spans marks;
    const QString text = SessionTexts::visibleMarks(TextUtil::oneLineOfAnyBreak(outside), &marks);
    if (text.size() <= kShownHead + kShownTail + 1)
        return TextUtil::isolated(text);
    qsizetype headEnd = TextUtil::wholeEnd(text, kShownHead);
    qsizetype tailStart = text.size() - kShownTail;
    if (text.at(tailStart).isLowSurrogate())
        ++tailStart;
    for (const HiddenCharacters::Span &mark : std::as_const(marks)) {
        const qsizetype markEnd = mark.start + mark.length;
        if (mark.start < headEnd && headEnd < markEnd)
            headEnd = mark.start;
        if (mark.start < tailStart && tailStart < markEnd)
            tailStart = markEnd;
    }
    return TextUtil::isolated(text.left(headEnd) + QStringLiteral("…") + text.sliced(tailStart));
}
} // namespace

namespace DesktopFailures {

QString terminal(const TerminalOpening &opening)
{
    const QString lead = QStringLiteral("Could not open a terminal window: ");
    switch (opening.problem) {
    case TerminalOpening::Problem::none:
        return {};
    case TerminalOpening::Problem::noScript:
        return lead + QStringLiteral("its start-up script could not be written to the private runtime folder.");
    case TerminalOpening::Problem::noTerminal:
        return lead + QStringLiteral("no terminal emulator was found. Install one (such as xterm) or name yours in $TERMINAL.");
    case TerminalOpening::Problem::notStarted:
        return lead + QStringLiteral("%1 did not start.").arg(shown(opening.terminal));
    }
    return {};
}

QString folder(const QString &path, const QString &home)
{
    const QString place = shown(path.isEmpty() ? QStringLiteral("~") : TextUtil::tildePath(path, home));
    const QString expanded = Shell::expandTilde(path.isEmpty() ? QStringLiteral("~") : path, home);
    if (!QFileInfo::exists(expanded))
        return QStringLiteral("Could not open the folder %1: it no longer exists.").arg(place);
    return QStringLiteral("Could not open the folder %1: no file manager showed it.").arg(place);
}

QString place(const QString &path, const QString &home)
{
    const QFileInfo info(Shell::expandTilde(path, home));
    if (path.isEmpty() || info.isDir())
        return folder(path, home);
    const QString file = shown(TextUtil::tildePath(path, home));
    if (!info.exists())
        return QStringLiteral("Could not show %1: it no longer exists.").arg(file);
    return QStringLiteral("Could not show the file %1 in its folder: no file manager showed it.").arg(file);
}

QString link(const QUrl &url)
{
    return QStringLiteral("Could not open %1: no browser or other program opened it.")
        .arg(shown(url.toString()));
}

QString terminalNotBrought()
{
    return QStringLiteral("Could not bring a terminal window forward: no terminal emulator was found, or it did not start.");
}

QString workspace(const QString &name)
{
    return QStringLiteral("Could not open the terminal windows of %1: no terminal emulator was found, or one did not start.")
        .arg(shown(name));
}

} // namespace DesktopFailures
