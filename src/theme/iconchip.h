/*
 * A fixed-size widget for a symbol on a tile, whose drawing is a static function so that other
 * widgets can paint the chip without creating one.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A symbol on a small rounded tile (radius 0.30 × size), glyph 0.46 × size.
class IconChip : public QWidget
{
    Q_OBJECT
public:
    IconChip(const QString &symbol, const QColor &tint, const QColor &fg, qreal size, QWidget *parent = nullptr);

    void setColors(const QColor &tint, const QColor &fg);
    QSize sizeHint() const override;
    static void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &tint,
                      const QColor &fg);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_tint;
    QColor m_fg;
    // May be fractional; sizeHint() rounds it up to whole pixels.
    qreal m_size;
};
