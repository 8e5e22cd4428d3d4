/*
 * Stores each property through assign before its signal goes out, so a slot that reads the model
 * back already sees the new value.
 */
#include "notch/notchmodel.h"

namespace {
// Returns whether the field changed, which decides if the caller emits. Sizes and rectangles
// compare with Qt's fuzzy ==, so a difference of rounding size is neither stored nor announced.
template<class T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
}

NotchModel::NotchModel(QObject *parent)
    : QObject(parent)
{
}

void NotchModel::setExpanded(bool expanded)
{
    if (assign(m_expanded, expanded))
        emit expandedChanged();
}

void NotchModel::setTab(NotchTab tab)
{
    if (assign(m_tab, tab))
        emit tabChanged();
}

void NotchModel::setNotchSize(const QSizeF &size)
{
    if (assign(m_notchSize, size))
        emit notchSizeChanged();
}

void NotchModel::setHasNotch(bool hasNotch)
{
    if (assign(m_hasNotch, hasNotch))
        emit hasNotchChanged();
}

void NotchModel::setHitRect(const QRectF &rect)
{
    if (assign(m_hitRect, rect))
        emit hitRectChanged();
}

void NotchModel::setShownRect(const QRectF &rect)
{
    if (assign(m_shownRect, rect))
        emit shownRectChanged();
}

void NotchModel::setPinned(bool pinned)
{
    if (assign(m_pinned, pinned))
        emit pinnedChanged();
}
