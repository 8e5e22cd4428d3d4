/*
 * Opens and closes a box around one content widget by scaling the height it asks its layout for.
 * setOpen() records the goal and starts the motion; each value the motion gives goes through
 * setOpenness(), which sets visibility and has the parent's layout ask sizeHint() again. The
 * vertical policy is fixed, so that hint decides the height.
 */
#include "theme/revealbox.h"

#include "theme/spring.h"

#include <algorithm>
#include <cmath>

RevealBox::RevealBox(QWidget *content, int gapAbove, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_gap(gapAbove)
    , m_durationMs(durationMs)
{
    content->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOpenness(value.toReal()); });
    connect(&m_motion, &QAbstractAnimation::finished, this, [this] { setOpenness(m_open ? 1 : 0); });
    QWidget::setVisible(false);
}

void RevealBox::setOpen(bool open, bool animated)
{
    if (open == m_open)
        return;
    m_open = open;
    const qreal target = open ? 1 : 0;
    const QWidget *host = parentWidget();
    // Turned back before the motion's first step, openness already equals the target; the stop
    // keeps the running motion from carrying it away.
    if (!animated || !host || !host->isVisible() || m_openness == target) {
        m_motion.stop();
        setOpenness(target);
        return;
    }
    Motion::easeFraction(m_motion, m_openness, target, m_durationMs);
    if (open)
        show();
}

void RevealBox::setOpenness(qreal openness)
{
    m_openness = openness;
    setVisible(openness > 0);
    updateGeometry();
}

int RevealBox::contentHeight() const
{
    return std::max(m_content->sizeHint().height(), m_content->minimumHeight());
}

int RevealBox::fullHeight() const
{
    return m_gap + contentHeight();
}

QSize RevealBox::sizeHint() const
{
    // With a gap of 8, content 92 high and openness 0.25, the height is 25.
    return QSize(m_content->sizeHint().width(), int(std::lround(fullHeight() * m_openness)));
}

QSize RevealBox::minimumSizeHint() const
{
    return QSize(m_content->minimumSizeHint().width(), sizeHint().height());
}

void RevealBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(0, m_gap, width(), contentHeight());
}
