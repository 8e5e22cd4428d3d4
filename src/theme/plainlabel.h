#pragma once

#include <QString>

class QColor;
class QFont;
class QLabel;
class QWidget;

// A label that shows its text as plain text, never as rich text (names,
// prompts and paths come from outside), in the given font and colour.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// The same in the colour the label takes from where it sits.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);
