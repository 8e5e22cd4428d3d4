#include "theme/darktooltips.h"

#include "theme/ds.h"

#include <QWidget>

namespace {
// --- style
// A little lighter than the black panel, so the tip stands apart from it.
constexpr quint32 kFill = 0x1E1E1E;
constexpr qreal kBorderOpacity = 0.18;
constexpr int kRadius = 4;
constexpr int kPaddingV = 3, kPaddingH = 6;

QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
}

namespace DarkToolTips {
void apply(QWidget *window)
{
    // Qt styles a tooltip by the style sheets of the widget it is shown for,
    // so this reaches every tooltip inside the window and none outside it.
    window->setStyleSheet(
        QStringLiteral("QToolTip { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                       " padding: %5px %6px; }")
            .arg(DS::fromRgb(kFill).name(), rgba(DS::notchText()), rgba(DS::withOpacity(Qt::white, kBorderOpacity)))
            .arg(kRadius)
            .arg(kPaddingV)
            .arg(kPaddingH));
}
}
