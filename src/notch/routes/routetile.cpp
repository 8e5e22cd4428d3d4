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
constexpr qreal kPressedOpacity = 0.70;
constexpr int kMinimumWidth = 10;
const char *const kFolderSymbol = "folder.fill";

QFont nameFont() { return ThemeFont::system(kNameSize); }
}

RouteTile::RouteTile(const RouteItem &item, const QColor &agentColor, const QString &home, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_agentColor(agentColor)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(item.name);
    setToolTip(OutsideText::toolTip(TextUtil::tildePath(item.path, home)));
}

void RouteTile::setExists(bool exists)
{
    if (exists == m_exists)
        return;
    m_exists = exists;
    update();
}

qreal RouteTile::drawnOpacity() const
{
    return m_exists ? 1.0 : kMissingOpacity;
}

QSize RouteTile::sizeHint() const
{
    const qreal height = kPaddingV + kFolderSize + kSpacing + QFontMetricsF(nameFont()).height() + kPaddingV;
    return QSize(kMinimumWidth, int(std::ceil(height)));
}

QSize RouteTile::minimumSizeHint() const
{
    return sizeHint();
}

void RouteTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity() * (isDown() ? kPressedOpacity : 1.0));

    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, DS::withOpacity(Qt::white, m_hovered ? kHoverFill : kFill));

    const QRectF folder(box.center().x() - kFolderSize / 2, box.top() + kPaddingV, kFolderSize, kFolderSize);
    Symbols::paint(painter, kFolderSymbol, folder, DS::withOpacity(m_agentColor, kFolderOpacity));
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

void RouteTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RouteTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
