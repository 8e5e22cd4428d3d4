#pragma once

#include <QBrush>
#include <QWidget>

class CozyShadowEffect;
class QPainterPath;

// A card surface: a rounded rectangle (continuous corners) filled with
// fill, a 1 px DS.border outline inside its edge and a soft shadow. Child
// widgets placed on it are its content.
class CozySurface : public QWidget
{
    Q_OBJECT
public:
    explicit CozySurface(const QBrush &fill, qreal radius, QWidget *parent = nullptr);

    QBrush fill() const { return m_fill; }
    qreal radius() const { return m_radius; }

    // Fill and outline of a surface in rect, for views that draw it themselves.
    static void paintSurface(QPainter &painter, const QRectF &rect, const QBrush &fill, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Paints behind the outline, clipped to shape; by default the fill.
    virtual void paintBackground(QPainter &painter, const QPainterPath &shape);
    CozyShadowEffect *shadowEffect() const { return m_shadow; }

private:
    QBrush m_fill;
    qreal m_radius;
    CozyShadowEffect *m_shadow;
};
