#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;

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
