/*
 * Makes QLabels that show markup as typed; the overload with a colour builds on the other and then
 * changes only the palette's text colour.
 */
#include "theme/plainlabel.h"

#include "theme/paintedparts.h"

#include <QLabel>

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    PaintedParts::install();
    auto *label = new QLabel(parent);
    // Set before the text, so that "<b>x</b>" is never taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setText(text);
    return label;
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    QLabel *label = plainLabel(text, font, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
