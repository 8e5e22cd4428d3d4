#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;

// A plain-text label in one font and colour.
QLabel *plainCardLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

// A rounded box of white at an opacity, behind a card's text (the request's
// text box, the prompt bubble).
class RoundedFill : public QWidget
{
    Q_OBJECT
public:
    RoundedFill(qreal radius, qreal whiteOpacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    qreal m_opacity;
};
