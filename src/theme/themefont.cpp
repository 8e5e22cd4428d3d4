#include "theme/themefont.h"

namespace {
QFont make(const QString &family, qreal pixelSize, QFont::Weight weight)
{
    QFont font(family);
    font.setStyleHint(family == ThemeFont::monoFamily() ? QFont::Monospace : QFont::SansSerif);
    // Point sizes keep fractional sizes such as 12.5; at the logical 96 dpi
    // that Qt uses for widgets one pixel is 0.75 pt.
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(weight);
    return font;
}
}

namespace ThemeFont {
QString family() { return QStringLiteral("Inter"); }
QString monoFamily() { return QStringLiteral("DejaVu Sans Mono"); }

QFont system(qreal pixelSize, QFont::Weight weight) { return make(family(), pixelSize, weight); }

QFont rounded(qreal pixelSize, QFont::Weight weight) { return make(family(), pixelSize, weight); }

QFont mono(qreal pixelSize, QFont::Weight weight) { return make(monoFamily(), pixelSize, weight); }
}
