#pragma once

#include "store/usagetabfigures.h"

#include <QList>
#include <QRectF>
#include <QWidget>

// The usage tab's chart: one teal bar per day with usage, its height the
// day's cost against the costliest day, placed on a day scale from the first
// to the last day shown (days without usage leave a gap). No axes. 46 px
// high, as wide as it is given.
class DailyCostBars : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 46;

    explicit DailyCostBars(QWidget *parent = nullptr);

    void setDays(const QList<UsageDay> &days);
    const QList<UsageDay> &days() const { return m_days; }

    // The bars in a plot of the given size, one per day in order. Days that
    // all cost nothing (or a cost that is not a number) give empty bars.
    static QList<QRectF> barRects(const QList<UsageDay> &days, const QSizeF &plot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<UsageDay> m_days;
};
