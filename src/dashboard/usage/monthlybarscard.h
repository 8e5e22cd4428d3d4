#pragma once

#include "store/usagepagefigures.h"
#include "theme/paintedparts.h"
#include "theme/titledcard.h"

#include <QWidget>

#include <optional>

class DeltaBadge;
class QLabel;

// The chart of the spend growth card: the dollar axis on the left and one
// column per month, each an IsoBar standing on the baseline over its month
// label. The active bar (the hovered one, else the current month) is orange
// and carries a tooltip, painted here above every column so a narrow column
// never cuts it. The pointer only repaints: the widget has no store. A
// screen reader reads it as a chart named by its summary whose bars are
// labels with their month and spend.
class MonthlyPlot : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    static constexpr int kTopRoom = 26;    // above the plot: room for a tall bar's tooltip
    static constexpr int kPlotHeight = 258;

    explicit MonthlyPlot(QWidget *parent = nullptr);
    void setBars(const UsagePageFigures::Bars &bars);

    // The plot area (columns, grid and month labels) in widget coordinates.
    QRectF plotRect() const;
    // Baseline height P and slot width S of the current size.
    double plotHeight() const;
    double slotWidth() const;
    // The column under a point (its full slot and height), if any.
    std::optional<int> columnAt(const QPointF &point) const;
    // The bar of column i and, for the active column, its tooltip.
    QRectF barRect(int column) const;
    QRectF tooltipRect() const;

    int columnCount() const { return int(m_bars.points.size()); }
    std::optional<int> hover() const { return m_hover; }
    // The hovered column, else the current month (the last); none without points.
    std::optional<int> activeIndex() const;
    void setHover(std::optional<int> column);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role groupRole() const override { return QAccessible::Chart; }
    int partCount() const override { return int(m_bars.barNames.size()); }
    PaintedParts::Part part(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    UsagePageFigures::Bars m_bars;
    std::optional<int> m_hover;
};

// "Spend growth": the total of the months shown with its change against the
// previous period, the date span in the title row, and the monthly bars.
class MonthlyBarsCard : public TitledCard
{
    Q_OBJECT
public:
    explicit MonthlyBarsCard(QWidget *parent = nullptr);
    void setBars(const UsagePageFigures::Bars &bars);

    MonthlyPlot *plot() const { return m_plot; }
    QString totalText() const;
    QString vsText() const;
    DeltaBadge *badge() const { return m_badge; }
    QString trailingText() const { return m_range; }

private:
    QLabel *m_total;
    DeltaBadge *m_badge;
    QLabel *m_vs;
    MonthlyPlot *m_plot;
    QString m_range;
};
