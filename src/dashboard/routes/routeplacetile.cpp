/*
 * Paints a place as a centred column of symbol square, name and caption. The answer (yes, no or
 * not known) comes in through setExists(), and applyExists() derives the caption, enabled state,
 * cursor and accessible description from it, so that they change together. contentHeight() adds up
 * the same constants and fonts that paintEvent() places things by, so a change to the vertical
 * layout has to be made in both.
 */
#include "dashboard/routes/routeplacetile.h"

#include "store/routesfigures.h"
#include "theme/ds.h"
#include "theme/outsidetext.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// --- style
constexpr qreal kPaddingV = 12;
constexpr qreal kPaddingH = 4;
constexpr qreal kSpacing = 8;
constexpr qreal kSquare = 44;
constexpr qreal kSquareRadius = 11;
constexpr qreal kSymbolSize = 20;
constexpr qreal kSquareFill = 0.10;
constexpr qreal kNameSize = 13.5;
constexpr qreal kCaptionSize = 11;
constexpr qreal kHoverRadius = 14;
constexpr qreal kHoverFill = 0.55;
constexpr qreal kMissingOpacity = 0.45;

QFont nameFont() { return ThemeFont::system(kNameSize); }
QFont captionFont() { return ThemeFont::system(kCaptionSize); }
}

RoutePlaceTile::RoutePlaceTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent)
    : HoverTile(kMissingOpacity, parent)
    , m_item(item)
    , m_agentColor(agentColor)
    , m_home(home)
{
    setAccessibleName(item.name);
    // Called directly because setExists() applies only a change, and the tile needs its caption
    // before the first answer.
    applyExists();
}

void RoutePlaceTile::setExists(std::optional<bool> exists)
{
    if (changeExists(exists))
        applyExists();
}

void RoutePlaceTile::applyExists()
{
    // While the answer is not known, !isKnown() makes the caption the path, as for a place that
    // exists, but exists() alone decides below whether the tile can be clicked.
    m_caption = OutsideText::oneLine(RoutesFigures::placeCaption(m_item.path, !isKnown() || exists(), m_home));
    setEnabled(exists());
    setCursor(exists() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleDescription(m_caption);
}

qreal RoutePlaceTile::contentHeight() const
{
    // The fixed part is 12 + 44 + 8 + 8 + 12 = 84 px; the two line heights follow the fonts.
    return kPaddingV + kSquare + kSpacing + QFontMetricsF(nameFont()).height() + kSpacing
           + QFontMetricsF(captionFont()).height() + kPaddingV;
}

void RoutePlaceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    beginPaint(painter);
    const QRectF box = QRectF(rect());

    if (isHovered() && exists()) {
        QPainterPath hover;
        hover.addRoundedRect(box, kHoverRadius, kHoverRadius);
        painter.fillPath(hover, DS::withOpacity(DS::track(), kHoverFill));
    }

    // In a tile 120 px wide the square runs from x 38 to 82 and the symbol, 12 px further in, from
    // 50 to 70.
    const QRectF square(box.center().x() - kSquare / 2, box.top() + kPaddingV, kSquare, kSquare);
    QPainterPath squareShape;
    squareShape.addRoundedRect(square, kSquareRadius, kSquareRadius);
    painter.fillPath(squareShape, DS::withOpacity(m_agentColor, kSquareFill));
    const QRectF symbol(square.center().x() - kSymbolSize / 2, square.center().y() - kSymbolSize / 2, kSymbolSize,
                        kSymbolSize);
    Symbols::paint(painter, m_item.symbol, symbol, m_agentColor);

    const qreal textWidth = box.width() - 2 * kPaddingH;
    const QFont name = nameFont();
    const QFontMetricsF nameMetrics(name);
    const QRectF nameBox(box.left() + kPaddingH, square.bottom() + kSpacing, textWidth, nameMetrics.height());
    painter.setFont(name);
    painter.setPen(DS::text());
    // The name is brought to one line here because m_item keeps it as given; m_caption went
    // through the same step in applyExists().
    painter.drawText(nameBox, Qt::AlignCenter,
                     nameMetrics.elidedText(OutsideText::oneLine(m_item.name), Qt::ElideRight, textWidth));

    const QFont caption = captionFont();
    const QFontMetricsF captionMetrics(caption);
    const QRectF captionBox(nameBox.left(), nameBox.bottom() + kSpacing, textWidth, captionMetrics.height());
    painter.setFont(caption);
    painter.setPen(DS::faint());
    painter.drawText(captionBox, Qt::AlignCenter, captionMetrics.elidedText(m_caption, Qt::ElideRight, textWidth));
}
