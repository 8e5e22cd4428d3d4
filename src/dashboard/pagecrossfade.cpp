#include "dashboard/pagecrossfade.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

PageCrossFade *PageCrossFade::start(QWidget *panel, const Spring &spring)
{
    return new PageCrossFade(panel, spring);
}

PageCrossFade::PageCrossFade(QWidget *panel, const Spring &spring)
    : QWidget(panel)
    , m_picture(panel->grab())
    , m_motion(spring)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(panel->rect());
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = std::clamp(value.toReal(), 0.0, 1.0);
        update();
    });
    connect(&m_motion, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    m_motion.animateTo(1.0, 0.0);
}

void PageCrossFade::paintEvent(QPaintEvent *event)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(event->rect(), m_picture,
                       QRectF(QPointF(event->rect().topLeft()) * m_picture.devicePixelRatio(),
                              QSizeF(event->rect().size()) * m_picture.devicePixelRatio()));
}
