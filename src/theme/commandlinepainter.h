#pragma once

#include "core/hiddencharacters.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Draws one line of a command as the previews show it: left to right, each
// run of right-to-left letters isolated so that it cannot move the words and
// digits around it, and its marks (code points, folds) in a colour of their own.
namespace CommandLinePainter {

struct Look
{
    QFont font;
    QColor markColor;            // invalid: marks in the painter's pen
    qreal tabStop = 0;           // 0: the font's default
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Draws line in box, centred on its height; marks are spans of line.
void draw(QPainter &painter, const QString &line, const HiddenCharacters::Spans &marks, const Look &look,
          const QRectF &box);

} // namespace CommandLinePainter
