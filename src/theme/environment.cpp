/*
 * Keeps a flag as a dynamic property on a container and finds it by walking up the parents.
 */
#include "theme/environment.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char kOnHero[] = "tarnwickOnHero";
}

namespace Environment {
bool onHero(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kOnHero);
        // An explicit false also ends the search.
        if (value.isValid())
            return value.toBool();
    }
    return false;
}

void setOnHero(QWidget *widget, bool on)
{
    widget->setProperty(kOnHero, on);
    widget->update();
}
}
