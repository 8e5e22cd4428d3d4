#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

// Symbol names (as the views name their icons, e.g. "gearshape",
// "arrow.up.circle.fill") mapped to the icons compiled into the theme
// library. Icons are single-colour shapes, tinted when drawn.
namespace Symbols {
struct Entry {
    QString icon;   // file name without ".svg" in the symbol resource
    QChar letter;   // drawn on the icon's shape for letter symbols, else null
    bool operator==(const Entry &) const = default;
};

QStringList names();
std::optional<Entry> entry(const QString &name);
bool contains(const QString &name);
// ":/symbols/<icon>.svg"
QString resourcePath(const Entry &entry);

// The symbol fitted into a square of side pixels, tinted with color. An
// unknown name gives a transparent image. Weights from DemiBold on thicken
// the strokes, as a heavier font weight would.
QImage image(const QString &name, int side, const QColor &color, QFont::Weight weight = QFont::Normal);
// Draws the symbol centred in box, fitted to its smaller side.
void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &color,
           QFont::Weight weight = QFont::Normal);
}
