/*
 * Splits a long text into rows by column count and paints the rows the scroll bar points at. The
 * row table is the shared state: new text, a new font or a resize marks it stale and queues one
 * pass, which rewrap() carries out, and painting reads the table. A pending pass is kept while the
 * view is hidden and taken up again when it is shown. The scroll bar counts rows, not pixels, so
 * its value is an index into the table.
 */
#include "theme/longtextview.h"

#include "theme/commandlinepainter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr int kTabColumns = 8;
constexpr int kPadding = 2;
} // namespace

LongTextView::LongTextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    m_color = palette().color(QPalette::Text);
}

void LongTextView::setText(const QString &text, const HiddenCharacters::Spans &marks)
{
    m_text = text;
    m_marks = marks;
    // columns() returns at least 1, so -1 matches no width and the next pass wraps the new text
    // even when the view has not changed size.
    m_wrappedColumns = -1;
    scheduleRewrap();
    viewport()->update();
}

const std::vector<qsizetype> &LongTextView::rowStarts()
{
    // A hidden view leaves its pass pending and returns the rows of the last one, none before the
    // first.
    if (m_rewrapScheduled && isVisible())
        rewrap();
    return m_rowStarts;
}

void LongTextView::setTextColor(const QColor &color)
{
    m_color = color;
    viewport()->update();
}

void LongTextView::setMarkColor(const QColor &color)
{
    m_markColor = color;
    viewport()->update();
}

std::vector<qsizetype> LongTextView::wrapRows(const QString &text, int columns)
{
    columns = std::max(1, columns);
    // Row 0 is there from the start, so an empty text still has one row.
    std::vector<qsizetype> starts{0};
    const qsizetype size = text.size();
    starts.reserve(size_t(size / columns + 1));
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    int column = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        // The common case first: a character one column wide.
        if (c >= 0x20 && !QChar::isSurrogate(c)) {
            // A row breaks before the character that does not fit, not after the last one that
            // does, so a full last row adds no empty one: "abcdef" at 3 columns gives 0 and 3.
            if (column >= columns) {
                starts.push_back(i);
                column = 0;
            }
            ++column;
            continue;
        }
        if (c == u'\n') {
            // The break stays at the end of the row it closes. A text that ends in one gets a last
            // empty row starting at its size: "ab\n" gives 0 and 3.
            starts.push_back(i + 1);
            column = 0;
            continue;
        }
        // The second half of a surrogate pair shares its first half's column.
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(units[i - 1]))
            continue;
        const auto widthAt = [c](int at) { return c == u'\t' ? kTabColumns - at % kTabColumns : 1; };
        // At 10 columns a tab in column 9 would take 7, so it moves to a new row and is measured
        // again there as 8. The test for column > 0 keeps a tab wider than the whole row from
        // leaving an empty row before it.
        if (column > 0 && column + widthAt(column) > columns) {
            starts.push_back(i);
            column = 0;
        }
        column += widthAt(column);
    }
    return starts;
}

int LongTextView::columns() const
{
    const QFontMetricsF metrics(font());
    const qreal advance = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    // The scroll bar's room is kept while it is hidden: its showing up after
    // the first wrap would otherwise make a second pass over the text.
    const QScrollBar *bar = verticalScrollBar();
    // A bar that is shown has already narrowed the viewport, so its width is taken off only while
    // it is hidden.
    const int barRoom = bar->isVisibleTo(this) ? 0 : bar->sizeHint().width();
    return std::max(1, int(std::floor((viewport()->width() - barRoom - 2 * kPadding) / advance)));
}

qreal LongTextView::rowHeight() const
{
    return std::ceil(QFontMetricsF(font()).lineSpacing());
}

void LongTextView::scheduleRewrap()
{
    if (m_rewrapScheduled)
        return;
    m_rewrapScheduled = true;
    // Painting or rowStarts() may have done the pass before this runs, hence the second look at
    // the flag. If the view is hidden by then, the flag stays set for showEvent().
    QMetaObject::invokeMethod(this, [this] {
        if (m_rewrapScheduled && isVisible())
            rewrap();
    }, Qt::QueuedConnection);
}

void LongTextView::rewrap()
{
    // Cleared before the range is set, because the bar coming or going can resize the viewport and
    // must be able to queue another pass.
    m_rewrapScheduled = false;
    const int wanted = columns();
    if (wanted != m_wrappedColumns) {
        m_wrappedColumns = wanted;
        m_rowStarts = wrapRows(m_text, wanted);
    }
    const int row = int(rowHeight());
    const int visibleRows = std::max(1, viewport()->height() / std::max(1, row));
    QScrollBar *bar = verticalScrollBar();
    // The largest value puts the last row at the bottom: 100 rows with 20 in sight scroll from 0
    // to 80.
    bar->setRange(0, std::max(0, int(m_rowStarts.size()) - visibleRows));
    bar->setPageStep(visibleRows);
    bar->setSingleStep(1);
}

void LongTextView::paintEvent(QPaintEvent *)
{
    // Painting cannot wait for the queued pass: the old row starts may lie beyond the end of a
    // shorter new text.
    if (m_rewrapScheduled)
        rewrap();
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(m_color);
    const qreal row = rowHeight();
    const QFontMetricsF metrics(font());
    const CommandLinePainter::Look look{font(), m_markColor, kTabColumns * metrics.horizontalAdvance(QLatin1Char('M'))};
    // Marks lie in text order: the search for a row's starts where the last row's ended.
    auto mark = m_marks.cbegin();
    const qsizetype first = verticalScrollBar()->value();
    // The extra row covers one cut off at the bottom edge; the loop stops at the table's end
    // anyway.
    const qsizetype count = qsizetype(std::ceil(viewport()->height() / row)) + 1;
    for (qsizetype r = first; r < std::min<qsizetype>(first + count, qsizetype(m_rowStarts.size())); ++r) {
        const qsizetype start = m_rowStarts[size_t(r)];
        qsizetype end = r + 1 < qsizetype(m_rowStarts.size()) ? m_rowStarts[size_t(r + 1)] : m_text.size();
        if (end > start && m_text.at(end - 1) == u'\n')
            --end;
        const QRectF line(kPadding, (r - first) * row, viewport()->width() - 2 * kPadding, row);
        // Skips the marks that end at or before this row's start. The iterator stays on the row's
        // first mark, so a mark that runs over into the next row is found again there.
        mark = std::lower_bound(mark, m_marks.cend(), start, [](const HiddenCharacters::Span &span, qsizetype at) {
            return span.start + span.length <= at;
        });
        HiddenCharacters::Spans rowMarks;
        for (auto m = mark; m != m_marks.cend() && m->start < end; ++m)
            rowMarks.append(*m);
        CommandLinePainter::draw(p, m_text.sliced(start, end - start), HiddenCharacters::spansWithin(rowMarks, start, end - start, 0),
                                 look, line);
    }
}

void LongTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    scheduleRewrap();
}

void LongTextView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_rewrapScheduled) {
        // The call queued while hidden may have run without wrapping, leaving the flag set;
        // scheduleRewrap() would then return at once, so the flag is cleared first.
        m_rewrapScheduled = false;
        scheduleRewrap();
    }
}

void LongTextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_wrappedColumns = -1;
        scheduleRewrap();
    }
}
