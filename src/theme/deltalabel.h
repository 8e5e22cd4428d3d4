#pragma once

#include "theme/paintedparts.h"

#include <QColor>
#include <QSizeF>
#include <QWidget>

// A signed change: an arrow that follows the sign, then the magnitude and
// suffix, green when the change is good and red when not. A screen reader
// reads it in words: "down 19% against the previous 4 weeks".
class DeltaLabel : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    DeltaLabel(double value, const QString &suffix, bool invert, QWidget *parent = nullptr);

    // spoken: the change in words with what it is against ("down 19% against
    // the previous 4 weeks"); without it the label says the change alone.
    void setValue(double value, const QString &spoken = {});

    static bool isGood(double value, bool invert);
    static QString arrowSymbol(double value);
    // |value| with no decimal from 10 on, else one decimal, then suffix.
    static QString text(double value, const QString &suffix);
    static QColor color(double value, bool invert);

    // The row's size, and the row painted with its top-left at origin; shared
    // with DeltaBadge.
    static QSizeF contentSize(double value, const QString &suffix);
    static void paintContent(QPainter &painter, const QPointF &origin, double value, const QString &suffix,
                             bool invert);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    QString m_suffix;
    bool m_invert;
};

// A percent change (DeltaLabel with "%") on a soft green or red capsule,
// read in words as DeltaLabel is.
class DeltaBadge : public QWidget, public PaintedFigure
{
    Q_OBJECT
public:
    explicit DeltaBadge(double value, QWidget *parent = nullptr);

    // spoken as for DeltaLabel::setValue.
    void setValue(double value, const QString &spoken = {});
    static QColor fillColor(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
};
