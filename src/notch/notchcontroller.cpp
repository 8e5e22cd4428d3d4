#include "notch/notchcontroller.h"

NotchController::NotchController(QObject *parent)
    : QObject(parent)
{
}

void NotchController::expand(std::optional<NotchTab> tab, bool pin)
{
    if (tab)
        m_tab = *tab;
    if (pin)
        m_pinned = true;
    m_expanded = true;
    emit changed();
}

void NotchController::collapse()
{
    m_expanded = false;
    m_pinned = false;
    emit changed();
}

void NotchController::reposition()
{
}
