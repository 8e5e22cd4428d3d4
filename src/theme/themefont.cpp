#include "theme/themefont.h"

namespace {
// At the logical 96 dpi that Qt uses for widgets one pixel is 0.75 pt.
constexpr qreal kPointsPerPixel = 0.75;

QFont make(const QString &family, qreal pixelSize, QFont::Weight weight)
{
    QFont font(family);
    font.setStyleHint(family == ThemeFont::monoFamily() ? QFont::Monospace : QFont::SansSerif);
    // Point sizes keep fractional sizes such as 12.5.
    font.setPointSizeF(pixelSize * kPointsPerPixel);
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

qreal pixelSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() / kPointsPerPixel;
}
}
