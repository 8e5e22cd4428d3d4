#include "notch/notchhover.h"

#include "notch/notchgeometry.h"
#include "notch/notchmodel.h"

#include <algorithm>

NotchHover::NotchHover(NotchModel &model, Environment environment)
    : m_model(model)
    , m_env(std::move(environment))
{
}

void NotchHover::expand(std::optional<NotchTab> tab, bool pin)
{
    m_collapseAt.reset();
    if (tab)
        m_model.setTab(*tab);
    if (pin)
        m_model.setPinned(true);
    m_model.setExpanded(true);
}

void NotchHover::collapse()
{
    if (!m_model.expanded())
        return;
    m_collapseAt.reset();
    m_model.setPinned(false);
    m_model.setExpanded(false);
}

QRectF NotchHover::hitArea(qreal slack) const
{
    QRectF area = m_model.hitRect();
    if (area.isNull())
        area = NotchGeometry::notchRect(m_model.notchSize());
    return area.adjusted(-slack, -slack, slack, slack);
}

bool NotchHover::isInside(qreal slack) const
{
    return hitArea(slack).contains(m_env.pointer());
}

qreal NotchHover::trackingSlack() const
{
    return m_model.expanded() ? kExpandedSlack : kCollapsedSlack;
}

void NotchHover::track()
{
    if (isInside(trackingSlack())) {
        m_collapseAt.reset();
        if (m_model.expanded() || !m_env.hoverToExpand() || m_expandAt)
            return;
        m_expandAt = m_env.clock() + kExpandDelayMs;
        return;
    }
    m_expandAt.reset();
    if (!m_model.expanded() || m_model.pinned() || m_env.promptPending() || isInside(kStayOpenSlack))
        return;
    // Over a menu or dialog of ours (which may reach far below the panel):
    // no collapse comes due while it is open.
    if (m_env.heldOpen()) {
        m_collapseAt.reset();
        return;
    }
    // Every movement out here starts the wait again: the panel closes a fixed
    // time after the last one.
    m_collapseAt = m_env.clock() + kCollapseDelayMs;
}

void NotchHover::outsidePress()
{
    if (m_model.expanded() && !isInside(0) && !m_env.promptPending() && !m_env.heldOpen())
        collapse();
}

void NotchHover::runDue()
{
    const qint64 now = m_env.clock();
    if (m_expandAt && *m_expandAt <= now) {
        m_expandAt.reset();
        if (isInside(kExpandSlack)) {
            m_collapseAt.reset();
            m_model.setExpanded(true);
        }
    }
    if (m_collapseAt && *m_collapseAt <= now) {
        m_collapseAt.reset();
        // Under an open menu the collapse is dropped, not postponed: once the
        // menu closed, only a later movement outside starts one again.
        if (!m_env.heldOpen() && !isInside(kConfirmSlack))
            collapse();
    }
}

std::optional<qint64> NotchHover::nextDeadline() const
{
    if (m_expandAt && m_collapseAt)
        return std::min(*m_expandAt, *m_collapseAt);
    return m_expandAt ? m_expandAt : m_collapseAt;
}
