#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// The busy indicator: spokes around a centre, the brightest one stepping
// round. Small (16 px) beside a line of text, regular (32 px) on its own.
// It turns only while it is visible.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    enum class Size { Small, Regular };
    static constexpr int kSpokes = 8;
    static constexpr int kStepMilliseconds = 100;

    explicit Spinner(Size size = Size::Regular, QWidget *parent = nullptr);

    static int side(Size size);
    // Defaults to DS.muted; the notch sets a light colour.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    int phase() const { return m_phase; }
    bool isSpinning() const;

    // Paints the spokes in box with the spoke at phase brightest.
    static void paint(QPainter &painter, const QRectF &box, const QColor &color, int phase);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Size m_size;
    QColor m_color;
    int m_phase = 0;
    QTimer *m_timer = nullptr;
};
