#pragma once

#include "theme/paintedparts.h"
#include "theme/titledcard.h"

#include <QColor>
#include <QList>
#include <QWidget>

class DeltaLabel;
class FittedValue;
class ElidedLabel;

// A small area chart of a series: a line over a fill that fades downwards,
// without axes, grid or labels, filling its size (96 × 52, narrower in a
// narrow window: it gives way before the figure beside it does). A flat series lies
// flat; an empty one draws nothing. A screen reader reads it as a chart
// named by its summary.
class Sparkline : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 52;
    static constexpr int kMinimumWidth = 24;

    explicit Sparkline(const QColor &color, QWidget *parent = nullptr);
    void setSeries(const QList<double> &series);
    const QList<double> &series() const { return m_series; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return {kMinimumWidth, kHeight}; }
    QAccessible::Role groupRole() const override { return QAccessible::Chart; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QList<double> m_series;
};

// One figure of the usage page: a headline value, its change against the
// previous period with a muted note, and a sparkline, on a KPI card. With
// `spiky` a rise is the bad direction.
class SparkCard : public TitledCard
{
    Q_OBJECT
public:
    SparkCard(const QString &title, const QString &icon, const QString &deltaSuffix, const QColor &color, bool spiky,
              QWidget *parent = nullptr);

    // Updates the figure in place; spokenDelta and summary are what a screen
    // reader says for the change and the sparkline.
    void setFigure(const QString &value, double delta, const QString &note, const QList<double> &series,
                   const QString &spokenDelta = {}, const QString &summary = {});

    QString value() const;
    double delta() const { return m_delta; }
    QString note() const;
    ElidedLabel *noteLabel() const { return m_note; }
    Sparkline *sparkline() const { return m_chart; }
    DeltaLabel *deltaLabel() const { return m_deltaLabel; }

private:
    double m_delta = 0;
    FittedValue *m_value;
    Sparkline *m_chart;
    DeltaLabel *m_deltaLabel;
    ElidedLabel *m_note;
};
