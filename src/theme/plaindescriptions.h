#pragma once

#include <QString>

class QWidget;

// A widget's tooltip is often rich text (outside text is escaped into a
// <qt> paragraph so it shows as typed), and screen readers read the tooltip
// as the widget's description: markup and all. Installed, every widget whose
// tooltip changes gets the tooltip's plain text as its accessible
// description, unless the widget set a description of its own.
namespace PlainDescriptions {
// Starts it for the whole application (once).
void install();

// Whether description only says the widget's accessible name again: every
// word of it is a word of the name (the whole name, its first part, or its
// words in short, as "Open in browser" of "Open :5173 (vite) in browser").
bool repeatsName(QWidget *widget, const QString &description);
// The same for a name and a description.
bool onlyWordsOf(const QString &name, const QString &description);
// Gives the widget a description of its own, none when it only says the name again.
void setOwn(QWidget *widget, const QString &description);
}
