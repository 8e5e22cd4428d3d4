/*
 * Keeps the dimmed state as a dynamic property on the widget and shows it in one of two ways: a
 * widget that paints itself repaints through a Layer, any other gets an opacity effect.
 */
#include "theme/dimming.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>

namespace {
// --- style
constexpr qreal kDimmedOpacity = 0.35;

const char *const kDimmedProperty = "dimmed";
const char *const kPaintsItselfProperty = "paintsDimmedItself";
} // namespace

namespace Dimming {

void paintsItself(QWidget *widget)
{
    widget->setProperty(kPaintsItselfProperty, true);
}

void setDimmed(QWidget *widget, bool dimmed)
{
    if (isDimmed(widget) == dimmed)
        return;
    widget->setProperty(kDimmedProperty, dimmed);
    // The mark from paintsItself() has to be set before the first dimming; set in between,
    // undimming would only repaint and leave the opacity effect in place.
    if (widget->property(kPaintsItselfProperty).toBool()) {
        widget->update();
    } else if (dimmed) {
        auto *effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(kDimmedOpacity);
        widget->setGraphicsEffect(effect);
    } else {
        widget->setGraphicsEffect(nullptr);
    }
}

bool isDimmed(const QWidget *widget)
{
    return widget->property(kDimmedProperty).toBool();
}

Layer::Layer(QWidget *widget) : m_widget(widget)
{
    if (!isDimmed(widget))
        return;
    const qreal ratio = widget->devicePixelRatioF();
    m_layer = QImage((QSizeF(widget->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(ratio);
    m_layer.fill(Qt::transparent);
}

Layer::~Layer()
{
    // For a widget not dimmed at construction the layer stays null, and the painting already went
    // straight to the widget.
    if (m_layer.isNull())
        return;
    QPainter painter(m_widget);
    painter.setOpacity(kDimmedOpacity);
    painter.drawImage(QPointF(0, 0), m_layer);
}

QPaintDevice *Layer::device()
{
    return m_layer.isNull() ? static_cast<QPaintDevice *>(m_widget) : &m_layer;
}

} // namespace Dimming
