#pragma once

#include <QFont>
#include <QString>

// Fonts named by family so text looks the same on every machine: Inter
// (Debian's fonts-inter) for text and DejaVu Sans Mono for code and paths.
// Sizes are in logical pixels, the unit every layout here uses.
namespace ThemeFont {
QString family();
QString monoFamily();
QFont system(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The rounded design has no counterpart in Inter: the same family.
QFont rounded(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QFont mono(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// A font's size in logical pixels, whether it was set in pixels or in points
// (the fonts above are set in points, so QFont::pixelSize() is -1 for them).
qreal pixelSize(const QFont &font);
}
