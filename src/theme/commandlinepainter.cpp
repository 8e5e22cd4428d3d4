/*
 * Lays one line out with QTextLayout, after isolating its right-to-left runs, and draws it at an x
 * worked out from the alignment. Marks index the original line, so their colours go through the
 * position list the isolating call fills.
 */
#include "theme/commandlinepainter.h"

#include "core/textutil.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

void CommandLinePainter::draw(QPainter &painter, const QString &line, const HiddenCharacters::Spans &marks,
                              const Look &look, const QRectF &box)
{
    QList<qsizetype> moved;
    QTextLayout text(TextUtil::rightToLeftIsolated(line, &moved), look.font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    if (look.tabStop > 0)
        option.setTabStopDistance(look.tabStop);
    text.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    if (look.markColor.isValid()) {
        for (const HiddenCharacters::Span &mark : marks) {
            QTextLayout::FormatRange range;
            // Start and end are mapped separately, so the range keeps its text even where
            // positions inside it shift; a mark ending the line reads moved at line.size().
            range.start = int(moved.at(mark.start));
            range.length = int(moved.at(mark.start + mark.length) - range.start);
            range.format.setForeground(look.markColor);
            formats.append(range);
        }
    }
    text.setFormats(formats);
    text.beginLayout();
    QTextLine shaped = text.createLine();
    shaped.setLineWidth(box.width());
    text.endLayout();
    // With box left 10, width 200 and text 80 wide, x is 10, 130 or 70.
    qreal x = box.left();
    if (look.alignment & Qt::AlignRight)
        x = box.right() - shaped.naturalTextWidth();
    else if (look.alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - shaped.naturalTextWidth()) / 2;
    // Placed as QPainter::drawText places a line (by its unrounded height).
    text.draw(&painter, QPointF(x, box.top() + (box.height() - shaped.ascent() - shaped.descent()) / 2));
}
