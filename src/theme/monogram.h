#pragma once

#include <QColor>
#include <QWidget>

// A name's initials (Format::monogram) in bold, on the colour at 14 % in a
// rounded square of the given side.
class Monogram : public QWidget
{
    Q_OBJECT
public:
    Monogram(const QString &text, const QColor &color, qreal size, QWidget *parent = nullptr);

    QString initials() const;
    void setText(const QString &text);
    QSize sizeHint() const override;
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    qreal m_size;
};
