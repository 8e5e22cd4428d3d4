/*
 * Paints a symbol whose opacity follows an endless animation. The show event starts it and the
 * hide event stops it; each new value only asks for a repaint, and paintEvent then reads the
 * current value.
 */
#include "notch/attentionmark.h"

#include "theme/ds.h"
#include "theme/symbols.h"

#include <QPainter>

namespace {
// --- style
const QString kSymbol = QStringLiteral("exclamationmark.circle.fill");
constexpr int kSide = 14;
constexpr int kPulseMs = 1100;
constexpr qreal kFaintest = 0.4;
}

AttentionMark::AttentionMark(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pulse.setDuration(kPulseMs);
    m_pulse.setStartValue(1.0);
    // Halfway, at 550 ms, the mark is at its faintest, 0.4. It ends at the 1.0 it began with, so
    // the loop restarts without a jump.
    m_pulse.setKeyValueAt(0.5, kFaintest);
    m_pulse.setEndValue(1.0);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize AttentionMark::sizeHint() const
{
    return QSize(kSide, kSide);
}

void AttentionMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the animation stopped, the mark is painted at full opacity and not at whatever value
    // the pulse had reached.
    painter.setOpacity(isPulsing() ? m_pulse.currentValue().toReal() : 1.0);
    Symbols::paint(painter, kSymbol, QRectF(rect()), DS::orange());
}

void AttentionMark::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse.start();
}

void AttentionMark::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse.stop();
}
