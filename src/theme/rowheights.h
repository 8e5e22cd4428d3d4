#pragma once

#include <QHash>
#include <QObject>
#include <QSize>

#include <array>

class QWidget;

// The heights of a column's rows, each as the row asks for it at a width (its
// height for that width, else its size hint, held within its minimum and
// maximum). Measuring a row lays out its text, so a height is kept, for the
// last few widths asked (the layouts above ask at the column's width, its
// smallest and its preferred, a scroll area with and without its bar), until
// the row says it may have changed: its layout was invalidated, or it was
// shown or hidden. A column of many rows then measures only the rows that
// changed.
class RowHeights : public QObject
{
public:
    explicit RowHeights(QObject *parent = nullptr);

    // Starts keeping row's heights; it is watched for changes from now on.
    void watch(QWidget *row);
    // Stops keeping a row's heights (it left the column).
    void forget(const QWidget *row);

    // The row's height at width, measured again only when the row changed
    // since or the width is another.
    int height(QWidget *row, int width);
    // The row's own size hint and smallest size, as last measured.
    QSize hint(const QWidget *row) const { return m_measures.value(row).hint; }
    QSize minimum(const QWidget *row) const { return m_measures.value(row).minimum; }

    // Whether a row was measured since the last call: what the column tells
    // its parent about its size may be out of date.
    bool takeMeasured();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Height
    {
        int width = -1;
        int height = 0;
    };
    struct Measure
    {
        std::array<Height, 4> kept;
        QSize hint;
        QSize minimum;
    };

    QHash<const QWidget *, Measure> m_measures;
    bool m_measured = false;
};
