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

// Whether description only says the widget's accessible name again, or its
// first part (the name reads on after a comma).
bool repeatsName(QWidget *widget, const QString &description);
// Gives the widget a description of its own, none when it only says the name again.
void setOwn(QWidget *widget, const QString &description);
}
