/*
 * Keeps a sibling widget right beneath a card and paints the card's shadow on it. The card's
 * events arrive through the event filter and lead to follow(), which matches parent, geometry,
 * stacking and visibility.
 */
#include "theme/shadowunderlay.h"

#include "theme/cozyshadoweffect.h"

#include <QEvent>
#include <QPainter>

ShadowUnderlay::ShadowUnderlay(QWidget *card, qreal radius, const QMarginsF &faceMargins)
    : QWidget(card->parentWidget()), m_card(card), m_radius(radius), m_faceMargins(faceMargins)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    card->installEventFilter(this);
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

QRectF ShadowUnderlay::faceRect() const
{
    if (!m_card)
        return {};
    // Both positions are in the shared parent's coordinates, so their difference is the card's
    // place inside this wider widget.
    return QRectF(QPointF(m_card->pos() - pos()), QSizeF(m_card->size())).marginsRemoved(m_faceMargins);
}

bool ShadowUnderlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowUnderlay::follow()
{
    if (!m_card) {
        hide();
        return;
    }
    // The parent comes first: stackUnder() works only among siblings, and setParent() hides the
    // widget until setVisible() below shows it again.
    if (parentWidget() != m_card->parentWidget())
        setParent(m_card->parentWidget());
    const QRect area = m_card->geometry().marginsAdded(CozyShadowEffect::shadowReach().toMargins());
    if (geometry() != area)
        setGeometry(area);
    stackUnder(m_card);
    // isVisibleTo() asks whether the card would show with its parent, so the answer holds even
    // while the parent itself is still hidden.
    setVisible(m_card->parentWidget() && m_card->isVisibleTo(m_card->parentWidget()));
}

void ShadowUnderlay::paintEvent(QPaintEvent *)
{
    const QRectF face = faceRect();
    if (face.isEmpty())
        return;
    QPainter painter(this);
    const QImage shadow = CozyShadowEffect::shadowImage(face.size(), m_radius, devicePixelRatioF());
    painter.drawImage(face.topLeft() + CozyShadowEffect::shadowOffset(), shadow);
}
