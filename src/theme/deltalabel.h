#pragma once

#include <QColor>
#include <QSizeF>
#include <QWidget>

// A signed change: an arrow that follows the sign, then the magnitude and
// suffix, green when the change is good and red when not.
class DeltaLabel : public QWidget
{
    Q_OBJECT
public:
    DeltaLabel(double value, const QString &suffix, bool invert, QWidget *parent = nullptr);

    void setValue(double value);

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

// A percent change (DeltaLabel with "%") on a soft green or red capsule.
class DeltaBadge : public QWidget
{
    Q_OBJECT
public:
    explicit DeltaBadge(double value, QWidget *parent = nullptr);

    void setValue(double value);
    static QColor fillColor(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
};
