/*
 * Paints one configuration place as a tile: a rounded fill, a folder in the agent's colour with
 * the place's symbol on it, and the name beneath. contentHeight and paintEvent use the same
 * constants and font, so the height asked for fits what is drawn. Hovering and dimming belong to
 * the HoverTile base.
 */
#include "notch/routes/routetile.h"

#include "core/textutil.h"
#include "theme/ds.h"
#include "theme/outsidetext.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// --- style
constexpr qreal kPaddingV = 8;
constexpr qreal kPaddingH = 4;
constexpr qreal kSpacing = 6;
constexpr qreal kRadius = 10;
constexpr qreal kFolderSize = 22;
constexpr qreal kBadgeSize = 8;
constexpr qreal kBadgeDrop = 2;
constexpr qreal kNameSize = 11;
constexpr qreal kFolderOpacity = 0.85;
constexpr qreal kFill = 0.04;
constexpr qreal kHoverFill = 0.08;
constexpr qreal kMissingOpacity = 0.40;
const char *const kFolderSymbol = "folder.fill";

QFont nameFont() { return ThemeFont::system(kNameSize); }
}

RouteTile::RouteTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent)
    : HoverTile(kMissingOpacity, parent)
    , m_item(item)
    , m_agentColor(agentColor)
{
    setCursor(Qt::PointingHandCursor);
    // The whole name, because the painted one may be cut short.
    setAccessibleName(item.name);
    setToolTip(OutsideText::toolTip(TextUtil::tildePath(item.path, home)));
}

qreal RouteTile::contentHeight() const
{
    // The fixed parts add up to 8 + 22 + 6 + 8 = 44 pixels, plus one line of the name font. A
    // change to the vertical layout in paintEvent has to be made here too.
    return kPaddingV + kFolderSize + kSpacing + QFontMetricsF(nameFont()).height() + kPaddingV;
}

void RouteTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Has to precede the drawing, since painter state affects only what is painted after it.
    beginPaint(painter);

    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, DS::withOpacity(Qt::white, isHovered() ? kHoverFill : kFill));

    // In a tile 80 pixels wide the folder spans x 29 to 51 and y 8 to 30.
    const QRectF folder(box.center().x() - kFolderSize / 2, box.top() + kPaddingV, kFolderSize, kFolderSize);
    Symbols::paint(painter, kFolderSymbol, folder, DS::withOpacity(m_agentColor, kFolderOpacity));
    // Centred on the folder, then lowered by 2: with the folder's centre at y 19, the badge spans
    // y 17 to 25.
    const QRectF badge(folder.center().x() - kBadgeSize / 2, folder.center().y() - kBadgeSize / 2 + kBadgeDrop,
                       kBadgeSize, kBadgeSize);
    Symbols::paint(painter, m_item.symbol, badge, Qt::white, QFont::Bold);

    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const QRectF nameBox(box.left() + kPaddingH, folder.bottom() + kSpacing, box.width() - 2 * kPaddingH,
                         metrics.height());
    painter.setFont(font);
    painter.setPen(DS::notchText());
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(OutsideText::oneLine(m_item.name), Qt::ElideRight, nameBox.width()));
}
