#pragma once

#include "store/axislabels.h"
#include "store/overviewfigures.h"
#include "store/spokenfigures.h"
#include "theme/paintedparts.h"

#include <QTimeZone>
#include <QWidget>

class CardTitle;
class DeltaBadge;
class QLabel;
class Segmented;

// The painted area chart of the growth card: tokens or spend per point, a
// value axis that never repeats a label and date labels below. The pointer
// marks the nearest point from the positions already laid out; it only repaints.
// A screen reader reads it as a chart named by its summary whose points are
// labels with their date and value.
class GrowthChart : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    explicit GrowthChart(QWidget *parent = nullptr);
    void setSeries(const QList<DayPoint> &series, bool cost, bool monthLabels, const QTimeZone &zone);
    std::optional<qsizetype> hovered() const { return m_hover; }
    QRectF plotRect() const;
    // x of each point inside the widget, for the current size.
    QList<double> pointXs() const;
    // Where each x label would stand, and the labels drawn (none overlapping,
    // the last date always among them).
    QList<AxisLabels::Span> xLabelSpans() const;
    QList<qsizetype> shownXIndices() const;

    QAccessible::Role groupRole() const override { return QAccessible::Chart; }
    int partCount() const override { return int(m_spoken.size()); }
    PaintedParts::Part part(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double valueOf(const DayPoint &point) const;
    void layoutPoints();

    QList<DayPoint> m_series;
    OverviewFigures::Axis m_axis;
    QStringList m_xLabels;    // one per point, shown at a stride
    QList<qreal> m_xLabelWidths; // of each label's box, made with the labels
    QStringList m_hoverDates;
    QList<SpokenFigures::Point> m_spoken;
    bool m_cost = false;
    QList<double> m_xs;
    // Laid out with the points: where each label would stand and those drawn.
    QList<AxisLabels::Span> m_xSpans;
    QList<qsizetype> m_shownX;
    std::optional<qsizetype> m_hover;
};

class TokenGrowthCard : public QWidget
{
    Q_OBJECT
public:
    explicit TokenGrowthCard(QWidget *parent = nullptr);
    void setFigures(const QList<DayPoint> &series, const PeriodTotals &totals, TimeRange range, const QTimeZone &zone);
    GrowthChart *chart() const { return m_chart; }

private:
    void show();

    CardTitle *m_title;
    Segmented *m_metric;
    QLabel *m_total;
    DeltaBadge *m_delta;
    QLabel *m_vs;
    GrowthChart *m_chart;
    QList<DayPoint> m_series;
    PeriodTotals m_totals;
    TimeRange m_range = TimeRange::w4;
    QTimeZone m_zone;
};
