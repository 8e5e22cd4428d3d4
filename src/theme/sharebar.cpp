/*
 * Lays out the parts with a positive value as columns side by side, each with its percentage
 * above. Nothing of the layout is stored: painting, tooltips and accessible parts each call
 * layoutColumns() with the present width, so they agree after a resize. It drops the empty parts,
 * takes the gaps off the width and leaves the sharing to shareWidths().
 */
#include "theme/sharebar.h"

#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/themefont.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr int kPreferredWidth = 240;
constexpr qreal kCaptionSize = 13;
constexpr qreal kCaptionOverhang = 40;
constexpr qreal kColumnRadius = 12;
constexpr qreal kSpacing = 5;
constexpr qreal kCaptionHeight = 16;
constexpr qreal kCaptionGap = 6;
constexpr qreal kMinWidth = 14;
constexpr qreal kCaptionMinWidth = 40;

double totalOf(const QList<ShareBar::Part> &parts)
{
    double sum = 0;
    for (const auto &part : parts)
        sum += part.value;
    // The floor keeps percent() from dividing by zero when there are no parts or all values are 0.
    return std::max(1e-6, sum);
}
}

ShareBar::ShareBar(const QList<Part> &parts, qreal height, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_height(height)
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::setParts(const QList<Part> &parts)
{
    if (parts == m_parts)
        return;
    m_parts = parts;
    update();
}

QList<qreal> ShareBar::shareWidths(const QList<Part> &parts, qreal available)
{
    // The columns that would fall below the minimum take it out of the width
    // first; the others share what is left by value. A column held at the
    // minimum can push another below it, so this repeats until it settles.
    const qsizetype n = parts.size();
    QList<qreal> widths(n, 0);
    if (n == 0)
        return widths;
    // When the columns cannot all have 14 px they get equal parts: ten columns in 100 px have a
    // minimum of 10, so the held ones never exceed the available width.
    const qreal minimum = std::min(kMinWidth, available / qreal(n));
    QList<bool> held(n, false);
    // Values 80, 15 and 5 in 100 px: the third gets 5 and is held at 14. The other two share 86,
    // which gives the second 13.6, so it is held too. The first then takes the remaining 72. A
    // held column is never released, so the loop must end.
    for (bool changed = true; changed;) {
        changed = false;
        qreal free = available;
        double shared = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (held[i])
                free -= minimum;
            else
                shared += parts[i].value;
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (held[i]) {
                widths[i] = minimum;
                continue;
            }
            widths[i] = shared > 0 ? std::max<qreal>(0, free) * parts[i].value / shared : 0;
            if (widths[i] < minimum) {
                held[i] = true;
                changed = true;
            }
        }
    }
    return widths;
}

// Each share is rounded by itself, so captions need not add up to 100: three equal parts read 33%
// each.
int ShareBar::percent(double value, double total) { return int(std::round(value / total * 100)); }

QList<ShareBar::Column> ShareBar::layoutColumns(const QList<Part> &parts, qreal width, qreal height)
{
    const double total = totalOf(parts);
    QList<Part> visible;
    for (const auto &part : parts)
        if (part.value > 0)
            visible.append(part);
    // Gaps lie only between columns that show: three of them in 240 px leave 230 to share.
    const qreal available = std::max<qreal>(0, width - kSpacing * std::max<qsizetype>(visible.size() - 1, 0));
    const QList<qreal> widths = shareWidths(visible, available);
    QList<Column> columns;
    qreal x = 0;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const Part &part = visible[i];
        const qreal w = widths[i];
        const QString pct = QString::number(percent(part.value, total)) + u'%';
        Column column;
        column.label = part.label;
        column.captionRect = QRectF(x, 0, w, kCaptionHeight);
        column.rect = QRectF(x, kCaptionHeight + kCaptionGap, w, height);
        column.caption = w >= kCaptionMinWidth ? pct : QStringLiteral(" ");
        column.toolTip = part.label + QStringLiteral(": ") + pct;
        column.color = part.color;
        columns.append(column);
        x += w + kSpacing;
    }
    return columns;
}

// m_height is the column alone; the caption and its gap add 22 px, so a height of 80 asks for 102.
QSize ShareBar::sizeHint() const { return {kPreferredWidth, int(std::ceil(m_height + kCaptionHeight + kCaptionGap))}; }

QSize ShareBar::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(ThemeFont::rounded(kCaptionSize, QFont::DemiBold));
    painter.setPen(DS::text());
    for (const Column &column : layoutColumns(m_parts, width(), m_height)) {
        // The caption may run past a narrow column, as text does beside it.
        painter.drawText(column.captionRect.adjusted(0, 0, kCaptionOverhang, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         column.caption);
        painter.fillPath(Shapes::roundedRect(column.rect, kColumnRadius), column.color);
    }
}

int ShareBar::partCount() const
{
    return int(layoutColumns(m_parts, width(), m_height).size());
}

PaintedParts::Part ShareBar::part(int index) const
{
    // The index counts laid-out columns, not entries of m_parts, since empty parts have none.
    // value() returns a blank column for an index out of range, where at() would assert.
    const Column column = layoutColumns(m_parts, width(), m_height).value(index);
    return {QAccessible::StaticText, column.toolTip, column.rect.united(column.captionRect)};
}

bool ShareBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        for (const Column &column : layoutColumns(m_parts, width(), m_height)) {
            // The united rectangle also covers the gap between caption and column, so the tooltip
            // holds across it.
            if (column.rect.united(column.captionRect).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), column.toolTip, this, column.rect.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        // Between columns there is nothing to tell; ignoring the event lets Qt offer it to the
        // parent widget.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
