/*
 * Turns a command into a bounded text in which long runs of blanks, empty lines, hidden characters
 * and combining marks are folded into bracketed marks. The constructor walks the command line by
 * line and hands each stretch to add(), which keeps the text, its pieces and the spans of the
 * marks in step. A piece records how many characters of the command it stands for, so leftOut()
 * can subtract what a cut text shows from the command's totals. excerpt() makes such a cut outside
 * the marks and adds the wording of note() when something is missing.
 */
#include "store/commandpreview.h"

#include "core/format.h"
#include "core/hiddencharacters.h"
#include "core/textutil.h"
#include "store/sessiontexts.h"

#include <algorithm>

namespace {

// A line feed is not blank here, so a run of blanks ends at its line's end at the latest.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || (c.unicode() > 0x7F && c.category() == QChar::Separator_Space);
}

qsizetype blankEnd(const QString &text, qsizetype from, qsizetype end)
{
    while (from < end && isBlank(text.at(from)))
        ++from;
    return from;
}

// Marked as hidden characters are, and besides them the brackets of the
// preview's own marks: a command cannot fake a mark.
bool marked(char32_t c)
{
    return HiddenCharacters::isMarked(c) || c == U'⟨' || c == U'⟩';
}

qsizetype units(char32_t c)
{
    return c > 0xFFFF ? 2 : 1;
}

// The end of the run of characters from `from` that `belongs` takes, and
// how many code points it holds.
template<typename Belongs>
std::pair<qsizetype, qsizetype> runOf(const QString &text, qsizetype from, qsizetype end, Belongs belongs)
{
    // A surrogate pair moves `from` by two but counts once, so the count can be smaller than the
    // distance covered.
    qsizetype count = 0;
    while (from < end) {
        const char32_t c = HiddenCharacters::codePointAt(text, from);
        if (!belongs(c))
            break;
        from += units(c);
        ++count;
    }
    return {from, count};
}

// "⟨500 × U+034F⟩" for a run of one hidden character, else "⟨51 invisible characters⟩".
QString hiddenMark(const QString &run, qsizetype count)
{
    const char32_t first = HiddenCharacters::codePointAt(run, 0);
    bool same = true;
    // Stepping by the first character's width is right because the loop ends at the first
    // character that differs.
    for (qsizetype i = 0; i < run.size() && same; i += units(first))
        same = HiddenCharacters::codePointAt(run, i) == first;
    if (same) {
        const QString code = HiddenCharacters::mark(first);
        // The single mark's first and last characters are cut off, so that the code point is not
        // bracketed twice.
        return u'⟨' + Format::count(count) + QStringLiteral(" × ") + code.mid(1, code.size() - 2) + u'⟩';
    }
    return u'⟨' + Format::count(count) + QStringLiteral(" invisible characters⟩");
}

QString blankMark(QStringView run)
{
    const auto all = [run](QChar c) { return std::all_of(run.begin(), run.end(), [c](QChar x) { return x == c; }); };
    const char *what = all(u' ') ? " spaces" : all(u'\t') ? " tabs" : " blanks";
    return u'⟨' + Format::count(run.size()) + QLatin1String(what) + u'⟩';
}

} // namespace

CommandPreview::CommandPreview(const QString &command, int maxLines, qsizetype lineCharacters)
    : CommandPreview(command, LineFeeds::of(command), maxLines, lineCharacters)
{
}

// The character total starts in UTF-16 units and is lowered at folds that count code points. A
// command without a line feed has one line; one that ends in a feed has an empty last line. A fold
// of empty lines uses up one of maxLines, however many lines it covers.
CommandPreview::CommandPreview(const QString &command, const LineFeeds &feeds, int maxLines, qsizetype lineCharacters)
    : m_characters(command.size())
    , m_lines(feeds.count + 1)
{
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype feed = feeds.next(command, from);
        return feed < 0 ? command.size() : feed;
    };
    qsizetype pos = 0;
    bool afterFold = false;
    for (int line = 0; line < maxLines; ++line) {
        // A run of empty or blank lines.
        qsizetype runEnd = pos;
        qsizetype empty = 0;
        bool toEnd = false;
        while (true) {
            // The line is blank when its blanks reach its end.
            const qsizetype end = blankEnd(command, runEnd, command.size());
            if (end < command.size() && command.at(end) != u'\n')
                break;
            ++empty;
            if (end == command.size()) {
                toEnd = true;
                break;
            }
            runEnd = end + 1;
        }
        // The feed after a fold belongs to the folded lines and counts as left out. If the three
        // empty lines of "a\n\n\n\nb" fold, the shown characters are a, the first feed and b: 3 of
        // 6, leaving 3 characters and 3 lines to report.
        if (line > 0)
            add(QStringLiteral("\n"), afterFold ? 0 : 1, false);
        if (empty >= kEmptyLineRun) {
            add(u'⟨' + Format::count(empty) + QStringLiteral(" empty lines") + u'⟩', 0, false, true);
            m_pieces.back().lineStart = true;
            m_pieces.back().folded = empty;
            afterFold = true;
            // runEnd still points at the last blank line here, so going on would draw that line
            // again.
            if (toEnd)
                break;
            pos = runEnd;
            continue;
        }

        // An empty piece opens the line, so that leftOut() can count a line that has no text.
        add(QString(), 0, false);
        m_pieces.back().lineStart = true;
        afterFold = false;
        // The line's end is looked for only past what it shows.
        qsizetype end = command.size();
        const qsizetype lineStart = m_text.size();
        qsizetype i = pos;
        for (; i < end && m_text.size() - lineStart < lineCharacters;) {
            if (command.at(i) == u'\n') {
                end = i;
                break;
            }
            const qsizetype budget = lineCharacters - (m_text.size() - lineStart);
            if (isBlank(command.at(i))) {
                qsizetype blanks = blankEnd(command, i, end);
                if (blanks - i >= kBlankRun)
                    add(blankMark(QStringView(command).sliced(i, blanks - i)), 0, false, true);
                else
                    blanks = addShortBlanks(command, i, blanks, lineStart + lineCharacters);
                i = blanks;
                continue;
            }
            const char32_t c = HiddenCharacters::codePointAt(command, i);
            if (marked(c)) {
                const auto [stop, count] = runOf(command, i, end, marked);
                if (count >= kHiddenRun) {
                    add(hiddenMark(command.mid(i, stop - i), count), 0, false, true);
                    // What a fold leaves out counts as it says: in characters.
                    m_characters -= (stop - i) - count;
                    i = stop;
                    continue;
                }
                // A run too short to fold is marked character by character and counts as shown. It
                // is added whole, so the line may end past its limit.
                for (; i < stop;) {
                    const char32_t hidden = HiddenCharacters::codePointAt(command, i);
                    add(HiddenCharacters::mark(hidden), units(hidden), false, true);
                    i += units(hidden);
                }
                continue;
            }
            // A stack of combining marks beyond a few on one character
            // folds: drawn, it would reach over the lines around it.
            const auto stackEnd = [&](qsizetype from) {
                return runOf(command, from, end, HiddenCharacters::isCombining);
            };
            if (HiddenCharacters::isCombining(c)) {
                const auto [stop, count] = stackEnd(i);
                if (count > SessionTexts::kCombiningShown) {
                    add(u'⟨' + Format::count(count) + QStringLiteral(" combining marks⟩"), 0, false, true);
                    // Five marks that are surrogate pairs take ten units; lowering the total by
                    // five leaves five to report, the number the fold names.
                    m_characters -= (stop - i) - count;
                    i = stop;
                    continue;
                }
            }
            // The first character is taken whatever the budget, so each turn advances. A surrogate
            // pair or a short stack of combining marks may overrun the budget rather than be
            // split.
            qsizetype j = i + units(c);
            while (j < end && j - i < budget && command.at(j) != u'\n' && !isBlank(command.at(j))) {
                const char32_t next = HiddenCharacters::codePointAt(command, j);
                if (marked(next))
                    break;
                if (HiddenCharacters::isCombining(next)) {
                    const auto [stop, count] = stackEnd(j);
                    // The text before the stack is added first; the next turn starts at the stack
                    // and folds it.
                    if (count > SessionTexts::kCombiningShown)
                        break;
                    j = stop;
                    continue;
                }
                j += units(next);
            }
            add(command.mid(i, j - i), j - i, true);
            i = j;
        }
        // No feed was met: either the line reached its limit or the command ended. Only then is
        // the rest of the line skipped by a search for its feed.
        if (end == command.size())
            end = lineEnd(i);
        if (end == command.size())
            break;
        pos = end + 1;
    }
}

CommandPreview CommandPreview::ofPrompt(const PermissionRequest &request, int maxLines, qsizetype lineCharacters)
{
    const QString text = SessionTexts::permissionText(request);
    // Line feeds already found for the request are reused. They must be those of exactly this
    // text, since the line total and the skips to a line's end come from them.
    return request.textLineFeeds ? CommandPreview(text, *request.textLineFeeds, maxLines, lineCharacters)
                                 : CommandPreview(text, maxLines, lineCharacters);
}

// Returns where it stopped, which lies before `to` when the text reaches textEnd; the caller's own
// limit then ends the line.
qsizetype CommandPreview::addShortBlanks(const QString &command, qsizetype from, qsizetype to, qsizetype textEnd)
{
    // Spaces and tabs show as themselves; any other space (a no-break space
    // inside a word looks like two words) as its code point.
    qsizetype i = from;
    while (i < to && m_text.size() < textEnd) {
        qsizetype hidden = i;
        while (hidden < to && HiddenCharacters::isMarked(command.at(hidden).unicode()))
            ++hidden;
        if (hidden - i >= kHiddenRun) {
            // The total needs no correction here, because each blank is a single unit.
            add(hiddenMark(command.mid(i, hidden - i), hidden - i), 0, false, true);
            i = hidden;
            continue;
        }
        if (hidden > i) {
            add(HiddenCharacters::mark(command.at(i).unicode()), 1, false, true);
            ++i;
            continue;
        }
        qsizetype plain = i;
        while (plain < to && plain - i < textEnd - m_text.size() && !HiddenCharacters::isMarked(command.at(plain).unicode()))
            ++plain;
        add(command.mid(i, plain - i), plain - i, true);
        i = plain;
    }
    return i;
}

QString CommandPreview::excerpt(const QString &command)
{
    // The line limit equals the limit of the whole excerpt, so one long line may fill it; the cut
    // over all lines follows in excerpt().
    return CommandPreview(command, kExcerptLines, kExcerptCharacters).excerpt();
}

QString CommandPreview::excerptOfPrompt(const PermissionRequest &request)
{
    return ofPrompt(request, kExcerptLines, kExcerptCharacters).excerpt();
}

QString CommandPreview::excerpt() const
{
    qsizetype shown = std::min(m_text.size(), kExcerptCharacters);
    // A cut inside a mark moves back to its start: with a mark from 95 to 107, a limit of 100
    // becomes 95. A limit of 107 keeps the mark whole.
    for (const HiddenCharacters::Span &mark : m_marks) {
        if (mark.start < shown && shown < mark.start + mark.length)
            shown = mark.start;
    }
    shown = TextUtil::wholeEnd(m_text, shown);
    QString text = m_text.first(shown);
    if (const QString leftOutNote = note(leftOut(shown)); !leftOutNote.isEmpty())
        text += u'\n' + leftOutNote;
    return text;
}

void CommandPreview::add(const QString &text, qsizetype shown, bool literal, bool mark)
{
    // The offsets are read before the text grows. `shown` is the number of the command's units the
    // piece stands for, not its own length: 0 for a fold, 1 or 2 for the mark of a single
    // character.
    m_pieces.push_back({m_text.size(), text.size(), shown, literal, false, 0});
    if (mark)
        m_marks.append({m_text.size(), text.size()});
    m_text += text;
}

CommandPreview::LeftOut CommandPreview::leftOut(qsizetype shown) const
{
    shown = std::clamp<qsizetype>(shown, 0, m_text.size());
    // A line that starts exactly at the end counts only if nothing is cut. For "a\nb" cut at 2,
    // b's line is not reached, which leaves 1 character and 1 line; uncut, an empty last line
    // still counts as shown.
    const bool all = shown == m_text.size();
    qsizetype characters = 0;
    qsizetype lines = 0;
    for (const Piece &piece : m_pieces) {
        const bool reached = piece.start < shown || (all && piece.start == shown);
        if (piece.lineStart && piece.folded == 0 && reached)
            ++lines;
        // Literal text matches the command unit for unit, so a part of it can be counted; a mark
        // that is cut counts nothing.
        if (piece.start + piece.length <= shown)
            characters += piece.shown;
        else if (piece.literal && piece.start < shown)
            characters += shown - piece.start;
    }
    return {m_characters - characters, m_lines - lines};
}

QString CommandPreview::note(LeftOut leftOut)
{
    if (!leftOut.any())
        return QString();
    // Twelve characters over three lines read "+12 characters · 3 lines"; a cut within the last
    // line names characters only.
    QString note = u'+' + Format::count(leftOut.characters)
        + (leftOut.characters == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
    if (leftOut.lines > 0)
        note += QStringLiteral(" · ") + Format::count(leftOut.lines)
            + (leftOut.lines == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
    return note;
}
