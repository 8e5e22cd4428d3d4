#include "theme/rowheights.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

RowHeights::RowHeights(QObject *parent) : QObject(parent) {}

void RowHeights::watch(QWidget *row)
{
    if (m_measures.contains(row))
        return;
    m_measures.insert(row, Measure{});
    row->installEventFilter(this);
    // A row deleted while kept (its column goes first) leaves no height for
    // a later row at the same address.
    connect(row, &QObject::destroyed, this, [this, row] { m_measures.remove(row); });
}

void RowHeights::forget(const QWidget *row)
{
    if (m_measures.remove(row)) {
        const_cast<QWidget *>(row)->removeEventFilter(this);
        disconnect(row, &QObject::destroyed, this, nullptr);
    }
}

int RowHeights::height(QWidget *row, int width)
{
    Measure &measure = m_measures[row];
    auto &kept = measure.kept;
    for (qsizetype i = 0; i < qsizetype(kept.size()); ++i) {
        if (kept[i].width == width) {
            // The latest first: the next ask is most likely at the same width.
            std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
            return kept[0].height;
        }
    }
    const int asked = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    measure.hint = row->sizeHint();
    measure.minimum = row->minimumSizeHint();
    const int least = qMax(row->minimumHeight(), measure.minimum.height());
    std::rotate(kept.begin(), kept.end() - 1, kept.end());
    kept[0] = {width, qMin(qMax(asked, least), row->maximumHeight())};
    m_measured = true;
    return kept[0].height;
}

bool RowHeights::takeMeasured()
{
    return std::exchange(m_measured, false);
}

bool RowHeights::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Its size may change: measured again when next asked.
        if (auto found = m_measures.find(static_cast<const QWidget *>(watched)); found != m_measures.end())
            *found = Measure{};
        break;
    default:
        break;
    }
    return false;
}
