#pragma once

#include "theme/paintedparts.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// Proportional coloured columns with percent captions above them; each
// column's tooltip names its part and share. A screen reader reads it as a
// chart named by its accessible name whose columns are labels named as
// their tooltips are.
class ShareBar : public QWidget, public PaintedParts
{
    Q_OBJECT
public:
    struct Part {
        QString label;
        double value = 0;
        QColor color;
        bool operator==(const Part &) const = default;
    };
    struct Column {
        QString label;
        QRectF rect;        // the coloured segment
        QRectF captionRect;
        QString caption;    // "42%", or a single space when the column is narrow
        QString toolTip;    // "label: 42%"
        QColor color;
    };

    ShareBar(const QList<Part> &parts, qreal height, QWidget *parent = nullptr);

    void setParts(const QList<Part> &parts);
    const QList<Part> &parts() const { return m_parts; }

    static QList<Column> layoutColumns(const QList<Part> &parts, qreal width, qreal height);
    static int percent(double value, double total);
    // The widths of columns for parts (all of them shown) in available
    // pixels: by value, no column narrower than the minimum, together never
    // wider than available.
    static QList<qreal> shareWidths(const QList<Part> &parts, qreal available);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role groupRole() const override { return QAccessible::Chart; }
    int partCount() const override;
    PaintedParts::Part part(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<Part> m_parts;
    qreal m_height;
};
