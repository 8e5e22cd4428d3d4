#pragma once

#include "store/overviewfigures.h"
#include "theme/paintedparts.h"
#include "theme/spring.h"

#include <QColor>
#include <QTimeZone>
#include <QWidget>

class CapsuleLabel;
class QLabel;
class Segmented;

// The painted squares of the rhythm card: the weekday-by-hour grid or the
// 26-week calendar. Hover only repaints and publishes the square's label. A
// screen reader reads it as a chart named by its summary whose squares are
// labels with their tokens.
class HeatGrid : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    enum class Mode { byHour, calendar };

    explicit HeatGrid(QWidget *parent = nullptr);
    void setByHour(const OverviewFigures::HourOfWeek &grid);
    void setCalendar(const OverviewFigures::Calendar &calendar, const QTimeZone &zone);
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    struct Cell
    {
        QRectF rect;
        int level = 0;
        QString label;
        bool today = false;
        bool blank = false;
        QString spoken;
    };
    // The squares of the current mode laid out for the current width.
    const QList<Cell> &cells() const { return m_cells; }
    // The scale a square is drawn at now: 1.25 under the pointer, springing
    // there and back.
    qreal cellScale(int cell) const;
    // The spring of the square the pointer entered last.
    SpringAnimation &growMotion() { return m_grow; }
    static QList<QColor> palette();
    // The weekday names beside the rows, Monday first: the locale's
    // abbreviations, or its shorter forms where those do not fit.
    const QStringList &rowLabels() const { return m_rowLabels; }

    QAccessible::Role groupRole() const override { return QAccessible::Chart; }
    int partCount() const override;
    PaintedParts::Part part(int index) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void hoverChanged(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void layoutCells();
    void nameChart();
    qreal side(int width) const;
    // The square under the pointer grows on a spring; the one it left shrinks back.
    void setHover(int cell);

    Mode m_mode = Mode::byHour;
    QStringList m_dayNames;  // abbreviated, for the squares' labels
    QStringList m_rowLabels;
    OverviewFigures::HourOfWeek m_hours;
    QList<Cell> m_hourCells;     // labels and levels, rects set by layoutCells
    QList<Cell> m_calendarCells;
    QList<Cell> m_cells;
    QString m_hourSummary;
    QString m_calendarSummary;
    int m_hover = -1;
    SpringAnimation m_grow;
    SpringAnimation m_shrink;
    int m_growing = -1;
    int m_shrinking = -1;
    qreal m_growScale = 1;
    qreal m_shrinkScale = 1;
};

class StreakChip;

// "Work rhythm": the heat map card with its mode switch, hover pill, legend
// and, in calendar mode, the streak chips.
class ActivityHeatmapCard : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityHeatmapCard(QWidget *parent = nullptr);
    void setFigures(const OverviewFigures::HourOfWeek &grid, const OverviewFigures::Calendar &calendar,
                    const QTimeZone &zone);
    HeatGrid *grid() const { return m_grid; }
    CapsuleLabel *hoverPill() const { return m_pill; }
    Segmented *modeSwitch() const { return m_mode; }
    QList<QLabel *> chipTexts() const;

private:
    void applyMode();
    // The pill enters and leaves with a fade and a scale from 90 %; leaving,
    // it keeps its last label until it is gone.
    void showHover(const QString &label);

    Segmented *m_mode;
    CapsuleLabel *m_pill;
    QVariantAnimation m_pillMotion;
    HeatGrid *m_grid;
    QWidget *m_axis;
    QWidget *m_chips;
    QList<StreakChip *> m_chipList;
    QLabel *m_legendText;
};
