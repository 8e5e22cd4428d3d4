/*
 * Turns symbol names into tinted images made from SVG resources. A table, read once, maps a name
 * to its icon and an optional letter. paint() works out how many device pixels the box covers, and
 * image() answers from its cache or has render() draw the shape, colour it and add the letter. An
 * unknown name or an unreadable SVG gives a transparent image, so callers need no error path.
 */
#include "theme/symbols.h"

#include "theme/themefont.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <numbers>

namespace {
// --- style
constexpr qreal kLetterShare = 0.6; // a letter's size, of the symbol's side
} // namespace

namespace {
// The hash serves lookups; names keeps the order of the resource, which a hash would lose.
struct Table {
    QHash<QString, Symbols::Entry> entries;
    QStringList names;
};

const Table &table()
{
    // Filled at first use and kept. If the resource can't be opened the table stays empty for the
    // whole run, and no name is known.
    static const Table instance = [] {
        Table t;
        QFile file(QStringLiteral(":/symbols/symbols.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return t;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(u'\n')) {
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QStringList fields = line.split(u'\t');
            // Of several lines with the same name the first one wins, so names holds no
            // duplicates.
            if (fields.size() < 2 || t.entries.contains(fields[0]))
                continue;
            // Just the first character of the third field counts; without one the letter is a null
            // QChar, which render() takes as no letter.
            Symbols::Entry e{fields[1], fields.size() > 2 && !fields[2].isEmpty() ? fields[2].at(0) : QChar()};
            t.entries.insert(fields[0], e);
            t.names.append(fields[0]);
        }
        return t;
    }();
    return instance;
}

bool isFilledShape(const QString &icon) { return icon.endsWith(QLatin1String("-fill")); }

// How far strokes grow, as a fraction of the side, for heavier weights.
// Filled shapes keep their size: growing them would close their cut-outs.
qreal thickening(const Symbols::Entry &entry, QFont::Weight weight)
{
    if (isFilledShape(entry.icon))
        return 0;
    // The heavier weight is tested first, as Bold would pass the DemiBold test too.
    if (weight >= QFont::Bold)
        return 0.022;
    if (weight >= QFont::DemiBold)
        return 0.012;
    return 0;
}

QImage render(const Symbols::Entry &entry, int side, const QColor &color, QFont::Weight weight)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(Symbols::resourcePath(entry));
    if (!renderer.isValid())
        return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal grow = thickening(entry, weight) * side;
    if (grow > 0) {
        // Heavier strokes: the shape drawn again around a small circle.
        QImage shape = image;
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::Antialiasing);
        // Shrunk by grow on each side, which leaves room for the shifted copies: at side 64 in
        // Bold, grow is 1.4 px and the shape 61.2 px wide. At full size the copies would be cut
        // off at the image's edge.
        const qreal inner = side - 2 * grow;
        renderer.render(&sp, QRectF(grow, grow, inner, inner));
        sp.end();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Eight copies, 45° apart, widen strokes evenly in all directions; the unshifted one after
        // them keeps the middle solid.
        for (int i = 0; i < 8; ++i) {
            const qreal angle = i * std::numbers::pi / 4;
            p.drawImage(QPointF(grow * std::cos(angle), grow * std::sin(angle)), shape);
        }
        p.drawImage(QPointF(0, 0), shape);
    } else {
        renderer.render(&p, QRectF(0, 0, side, side));
    }
    // SourceIn keeps the coverage drawn so far and replaces its colour, so the SVG's own colours
    // don't show.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    if (!entry.letter.isNull()) {
        const bool filled = isFilledShape(entry.icon);
        QFont font = ThemeFont::system(12, QFont::Bold);
        // Replaces the 12 given above: at side 40 the letter is 24 px. The floor is needed because
        // QFont rejects a pixel size of 0.
        font.setPixelSize(std::max(1, int(std::lround(side * kLetterShare))));
        p.setFont(font);
        // A filled shape shows the letter cut out of it; an outline holds it.
        p.setCompositionMode(filled ? QPainter::CompositionMode_DestinationOut : QPainter::CompositionMode_SourceOver);
        // DestinationOut looks at the pen's opacity alone. Opaque black cuts the letter out fully,
        // where a translucent color would leave part of the shape behind it.
        p.setPen(filled ? QColor(Qt::black) : color);
        p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString(entry.letter));
    }
    return image;
}
}

namespace Symbols {
QStringList names() { return table().names; }

std::optional<Entry> entry(const QString &name)
{
    const auto &entries = table().entries;
    const auto it = entries.constFind(name);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

bool contains(const QString &name) { return table().entries.contains(name); }

QString resourcePath(const Entry &entry) { return QStringLiteral(":/symbols/%1.svg").arg(entry.icon); }

QImage image(const QString &name, int side, const QColor &color, QFont::Weight weight)
{
    // QImage would be null for a side of 0 or less; callers get at least one pixel.
    side = std::max(1, side);
    const auto e = entry(name);
    if (!e) {
        QImage empty(side, side, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    // Drawing happens on the GUI thread only; a small cache keeps repeated
    // paints (lists, animations) from re-rendering the SVG.
    static QHash<QString, QImage> cache;
    // Holds whatever changes the picture, such as "name|16|ff000000|400" for opaque black at
    // normal weight. A new parameter of render() has to go in here too, or wrong images would be
    // reused.
    const QString key = name + u'|' + QString::number(side) + u'|' + QString::number(color.rgba(), 16) + u'|'
        + QString::number(int(weight));
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return *hit;
    // Emptied as a whole, with no record of what was used last. Images handed out before stay
    // valid, as a QImage shares its pixels by reference count.
    if (cache.size() > 512)
        cache.clear();
    QImage img = render(*e, side, color, weight);
    cache.insert(key, img);
    return img;
}

void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &color, QFont::Weight weight)
{
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The determinant is the factor for areas, its root the one for lengths: scaling by 2 gives 4
    // and so 2. Rotation leaves it at 1, and abs() drops the sign of a mirrored painter.
    const qreal scale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    // A 16 px box at a device ratio of 2 and a scale of 2 needs 64 pixels. Scales below 1 count as
    // 1, so a shrinking button keeps using one cached image and doesn't render a new size at each
    // step.
    const int pixels = std::max(1, int(std::ceil(side * dpr * std::max<qreal>(1, scale))));
    QImage img = image(name, pixels, color, weight);
    const QRectF target(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    // Rounding up and scaling mean that the image's pixels may not match the target's, so it is
    // smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, img);
    painter.restore();
}
}
