#include "dashboard/pagecrossfade.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
void drawPiece(QPainter &painter, const QRect &area, const QPixmap &picture)
{
    const qreal ratio = picture.devicePixelRatio();
    painter.drawPixmap(area, picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}
} // namespace

PageCrossFade *PageCrossFade::start(QWidget *panel, const Spring &spring)
{
    return new PageCrossFade(panel, spring);
}

PageCrossFade::PageCrossFade(QWidget *panel, const Spring &spring)
    : QWidget(panel)
    , m_before(panel->grab())
    , m_motion(spring)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Covers the panel whole: what lies beneath is not painted on its frames.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(panel->rect());
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = std::clamp(value.toReal(), 0.0, 1.0);
        if (m_opacity < 1)
            pictureNewPage();
        update();
    });
    connect(&m_motion, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    m_motion.animateTo(1.0, 0.0);
    // Once the change that started this has put the new page in.
    QMetaObject::invokeMethod(this, &PageCrossFade::pictureNewPage, Qt::QueuedConnection);
}

void PageCrossFade::pictureNewPage()
{
    // The panel as it is without this fade: left out of the picture, and
    // not hiding what lies beneath it while it is taken.
    if (!m_after.isNull())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_picturingAfter = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_after = parentWidget()->grab();
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_picturingAfter = false;
}

void PageCrossFade::paintEvent(QPaintEvent *event)
{
    if (m_picturingAfter)
        return;
    QPainter painter(this);
    // Until it starts to fade, the old page alone covers the new one.
    if (!m_after.isNull())
        drawPiece(painter, event->rect(), m_after);
    if (m_opacity <= 0)
        return;
    painter.setOpacity(m_opacity);
    drawPiece(painter, event->rect(), m_before);
}
