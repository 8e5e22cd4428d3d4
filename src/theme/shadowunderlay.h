#pragma once

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

// The soft card shadow (CozyShadowEffect's look) painted by a widget of its
// own, stacked just under a card and following it, for a card whose content
// moves all the time: a graphics effect on the card would draw the whole card
// again for every change inside it, where without one a change repaints only
// what changed. The underlay takes no input and goes with its card.
class ShadowUnderlay : public QWidget
{
    Q_OBJECT
public:
    // faceMargins: the part of the card's rectangle that is not its face.
    ShadowUnderlay(QWidget *card, qreal radius, const QMarginsF &faceMargins = {});

    // Where the card's face is, in this widget's coordinates.
    QRectF faceRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_card;
    qreal m_radius;
    QMarginsF m_faceMargins;
};
