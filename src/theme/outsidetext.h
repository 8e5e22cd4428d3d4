#pragma once

#include <QString>

// Text from outside the app (titles, prompts, paths, commands) prepared for
// Qt's text channels that would otherwise read markup or mnemonics into it.
namespace OutsideText {

// One line: tabs, line and paragraph breaks become spaces; both ends trimmed.
QString oneLine(const QString &text);

// For QAction, QMenu and QAbstractButton texts: one line with every "&"
// doubled, so no character turns into a shortcut and "&" shows as typed.
QString menuText(const QString &text);

// A tooltip holds at most this much of a text: laying out more would stall
// the app when the pointer comes to rest, and a tooltip cannot scroll.
constexpr qsizetype kExcerptCharacters = 2000;
constexpr qsizetype kExcerptLines = 30;

// The text's head up to those bounds, with "…" when something was left out.
QString excerpt(const QString &text);

// For setToolTip: always rich text with everything escaped, so text that
// looks like HTML shows as typed; line breaks are kept. Only an excerpt of a
// long text. Empty stays empty (no tooltip).
QString toolTip(const QString &text);

}
