/*
 * Draws one line of text and animates the change from the previous text to the current one.
 * setText() keeps both texts and restarts a motion from 0 to 1; each step stores the progress and
 * asks the host to repaint. The host's paint event then calls paint(), which draws plain text once
 * progress reaches 1 and blends both texts before that.
 */
#include "theme/rollingtext.h"

#include "theme/spring.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

RollingText::RollingText(QWidget *host, int durationMs)
    : QObject(host)
    , m_host(host)
    , m_durationMs(durationMs)
{
    m_motion.setStartValue(0.0);
    m_motion.setEndValue(1.0);
    m_motion.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        m_host->update();
    });
}

void RollingText::setText(const QString &text)
{
    if (text == m_text)
        return;
    // A roll under way ends where it was going; the new one starts from there.
    m_before = m_text;
    m_text = text;
    m_motion.stop();
    // With no earlier text there is nothing to roll out, so the first text appears at once.
    if (m_before.isEmpty() || !m_host->isVisible()) {
        m_progress = 1;
        m_host->update();
        return;
    }
    m_progress = 0;
    m_motion.setDuration(int(m_durationMs * Motion::slowdown()));
    m_motion.start();
    m_host->update();
}

void RollingText::paint(QPainter &painter, const QRectF &rect, Qt::Alignment alignment) const
{
    if (m_progress >= 1 || m_before == m_text) {
        painter.drawText(rect, (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, m_text);
        return;
    }
    const QFontMetricsF metrics(painter.font());
    // Centres ascent and descent together: with centre 20, ascent 12 and descent 4 the baseline is
    // 24, and the text spans 12 to 28.
    paint(painter, rect, alignment, rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
}

void RollingText::paint(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, qreal baseline) const
{
    const QFontMetricsF metrics(painter.font());
    const auto startOf = [&](const QString &text) {
        const qreal width = metrics.horizontalAdvance(text);
        if (alignment & Qt::AlignRight)
            return rect.right() - width;
        if (alignment & Qt::AlignHCenter)
            return rect.center().x() - width / 2;
        return rect.left();
    };
    if (m_progress >= 1 || m_before == m_text) {
        painter.drawText(QPointF(startOf(m_text), baseline), m_text);
        return;
    }
    const bool sameLength = m_before.size() == m_text.size();
    // At height 20 the rise is 16: at progress 0.25 old characters stand 4 above the baseline, new
    // ones 12 below it.
    const qreal rise = metrics.height() * 0.8;
    const qreal opacity = painter.opacity();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const auto drawText = [&](const QString &text, qreal offset, qreal alpha, bool changedOnly) {
        qreal x = startOf(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString glyph(text[i]);
            // Testing the length first also keeps the index within m_before when the texts differ
            // in length.
            const bool changed = !sameLength || m_before[i] != m_text[i];
            if (!changedOnly || changed) {
                painter.setOpacity(opacity * (changed ? alpha : 1));
                painter.drawText(QPointF(x, baseline + (changed ? offset : 0)), glyph);
            }
            // Skipped characters advance x too, so the changed ones keep their places.
            x += metrics.horizontalAdvance(glyph);
        }
    };
    // The old figures go up and out, the new ones (and the unchanged) come in.
    drawText(m_before, -rise * m_progress, 1 - m_progress, true);
    drawText(m_text, rise * (1 - m_progress), m_progress, false);
    painter.restore();
}
