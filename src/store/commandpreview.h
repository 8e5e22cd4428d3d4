#pragma once

#include "core/hiddencharacters.h"
#include "core/linefeeds.h"
#include "core/permissionrequest.h"

#include <QString>

#include <vector>

// The short form of a command (or any text an answer applies to) that a
// prompt shows before the user allows it, and how much of the command that
// form leaves out. It never hides what runs: runs of blanks and of empty
// lines fold into marks that say what they stand for ("⟨3,000 spaces⟩",
// "⟨59 empty lines⟩"), so the text after them stays in view; hidden
// characters (control, format and default-ignorable ones) show as their
// code points ("<U+200B>"), a run of them folds ("⟨500 × U+034F⟩",
// "⟨51 invisible characters⟩"), and so does a stack of combining marks on
// one character ("⟨500 combining marks⟩"); the mark brackets themselves
// show as code points where the command holds them; and what is not shown
// as itself is counted (a folded run in characters, as its mark says). Only the head of a huge command is
// read, besides its line feeds, which the caller may have found before.
class CommandPreview
{
public:
    // Blank runs at least this long fold, and runs of at least this many
    // empty (or blank) lines.
    static constexpr qsizetype kBlankRun = 16;
    static constexpr qsizetype kEmptyLineRun = 2;
    // Runs of at least this many hidden characters fold.
    static constexpr qsizetype kHiddenRun = 4;

    struct LeftOut
    {
        qsizetype characters = 0;
        qsizetype lines = 0;
        bool any() const { return characters > 0 || lines > 0; }
    };

    // At most maxLines lines of at most lineCharacters characters each.
    CommandPreview(const QString &command, int maxLines, qsizetype lineCharacters);
    CommandPreview(const QString &command, const LineFeeds &feeds, int maxLines, qsizetype lineCharacters);
    // The preview of the text a prompt shows, from the line feeds found when
    // it was read where it has them.
    static CommandPreview ofPrompt(const PermissionRequest &request, int maxLines, qsizetype lineCharacters);

    const QString &text() const { return m_text; }
    // Where text() holds marks (folds and code points) rather than the
    // command itself: a view draws them apart from the text.
    const HiddenCharacters::Spans &marks() const { return m_marks; }
    // What the command has that the preview does not show as itself: the
    // characters folded into marks or cut off (line feeds between shown lines
    // count as shown), and the lines folded or not reached.
    LeftOut leftOut() const { return leftOut(m_text.size()); }
    // The same when only the first `shown` characters of text() are shown
    // (a view that cuts the preview shorter still).
    LeftOut leftOut(qsizetype shown) const;

    // "+3,037 characters · 61 lines" in the user's number format; empty when
    // nothing is left out.
    static QString note(LeftOut leftOut);

    // The same short form, longer, with its note on a line of its own: what a
    // tooltip or a screen reader's description holds of a command (all of it,
    // marked, when it fits). Bounded inside a tooltip's excerpt (with room
    // for the isolates around right-to-left runs), so nothing of it is cut
    // again; never a raw head that hides the tail behind blanks or hidden
    // characters.
    static constexpr int kExcerptLines = 24;
    static constexpr qsizetype kExcerptCharacters = 1200;
    static QString excerpt(const QString &command);
    static QString excerptOfPrompt(const PermissionRequest &request);

private:
    // The first kExcerptCharacters of text() (never half a mark), and the note.
    QString excerpt() const;

    // A stretch of the preview text and what of the command it shows.
    struct Piece
    {
        qsizetype start = 0;  // in the preview text
        qsizetype length = 0; // in the preview text
        qsizetype shown = 0;  // characters of the command it shows
        bool literal = false; // shows them one for one (a part shows a part)
        bool lineStart = false;
        qsizetype folded = 0; // empty lines it stands for
    };
    void add(const QString &text, qsizetype shown, bool literal, bool mark = false);
    // A run of blanks too short to fold, from `from` to `to` of the command,
    // while the preview text is shorter than textEnd; where it stopped.
    qsizetype addShortBlanks(const QString &command, qsizetype from, qsizetype to, qsizetype textEnd);

    QString m_text;
    std::vector<Piece> m_pieces;
    HiddenCharacters::Spans m_marks;
    qsizetype m_characters = 0;
    qsizetype m_lines = 0;
};
