/*
 * Paints a signed change as arrow and text, in a plain label and in a capsule badge. The static
 * helpers of DeltaLabel measure and paint for both widgets, so size hints and painting rest on the
 * same contentSize. Setting a value renews the accessible name, the layout and the picture
 * together.
 */
#include "theme/deltalabel.h"

#include "store/figurerules.h"
#include "store/spokenfigures.h"
#include "theme/ds.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
// --- style
constexpr qreal kTextSize = 12.5;
constexpr qreal kArrowSize = 9;
constexpr qreal kSpacing = 3;
constexpr qreal kBadgeHPadding = 8;
constexpr qreal kBadgeVPadding = 2;

QFont textFont() { return ThemeFont::system(kTextSize, QFont::Medium); }
}

DeltaLabel::DeltaLabel(double value, const QString &suffix, bool invert, QWidget *parent)
    : QWidget(parent), m_value(value), m_suffix(suffix), m_invert(invert)
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(SpokenFigures::change(value, suffix));
}

// Words passed as spoken are not kept: a later call without them falls back to the name built from
// value and suffix.
void DeltaLabel::setValue(double value, const QString &spoken)
{
    m_value = value;
    setAccessibleName(spoken.isEmpty() ? SpokenFigures::change(value, m_suffix) : spoken);
    updateGeometry();
    update();
}

// Zero counts as good either way. With invert, -19 is good: the arrow points down while the colour
// is green.
bool DeltaLabel::isGood(double value, bool invert) { return invert ? value <= 0 : value >= 0; }

QString DeltaLabel::arrowSymbol(double value)
{
    return value >= 0 ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
}

QString DeltaLabel::text(double value, const QString &suffix)
{
    return FigureRules::changeText(value, suffix);
}

QColor DeltaLabel::color(double value, bool invert) { return isGood(value, invert) ? DS::green() : DS::red(); }

// The width is the arrow's 9, a gap of 3 and the text's advance, so a text 30 wide gives 42; the
// height comes from the font alone.
QSizeF DeltaLabel::contentSize(double value, const QString &suffix)
{
    const QFontMetricsF metrics(textFont());
    return {kArrowSize + kSpacing + metrics.horizontalAdvance(text(value, suffix)), metrics.height()};
}

void DeltaLabel::paintContent(QPainter &painter, const QPointF &origin, double value, const QString &suffix,
                              bool invert)
{
    const QSizeF size = contentSize(value, suffix);
    const QColor c = color(value, invert);
    const qreal midY = origin.y() + size.height() / 2;
    Symbols::paint(painter, arrowSymbol(value), QRectF(origin.x(), midY - kArrowSize / 2, kArrowSize, kArrowSize), c,
                   QFont::DemiBold);
    painter.save();
    painter.setFont(textFont());
    painter.setPen(c);
    // The text gets what contentSize leaves after arrow and gap, the very advance it was measured
    // at, so measuring and drawing must use the same font.
    painter.drawText(QRectF(origin.x() + kArrowSize + kSpacing, origin.y(), size.width() - kArrowSize - kSpacing,
                            size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text(value, suffix));
    painter.restore();
}

// toSize() rounds to the nearest integer and may lose up to half a pixel of width; the extra pixel
// covers it: 42.4 becomes 42, then 43.
QSize DeltaLabel::sizeHint() const { return contentSize(m_value, m_suffix).toSize() + QSize(1, 0); }

void DeltaLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = contentSize(m_value, m_suffix);
    paintContent(painter, QPointF(0, (height() - size.height()) / 2), m_value, m_suffix, m_invert);
}

DeltaBadge::DeltaBadge(double value, QWidget *parent) : QWidget(parent), m_value(value)
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(SpokenFigures::change(value, QStringLiteral("%")));
}

void DeltaBadge::setValue(double value, const QString &spoken)
{
    m_value = value;
    setAccessibleName(spoken.isEmpty() ? SpokenFigures::change(value, QStringLiteral("%")) : spoken);
    updateGeometry();
    update();
}

// A rise is green here with no invert, which matches the false that paintEvent passes for the
// arrow and text.
QColor DeltaBadge::fillColor(double value) { return value >= 0 ? DS::greenSoft() : DS::redSoft(); }

QSize DeltaBadge::sizeHint() const
{
    const QSizeF content = DeltaLabel::contentSize(m_value, QStringLiteral("%"));
    return QSizeF(content.width() + 2 * kBadgeHPadding + 1, content.height() + 2 * kBadgeVPadding).toSize();
}

void DeltaBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::capsule(rect()), fillColor(m_value));
    const QSizeF content = DeltaLabel::contentSize(m_value, QStringLiteral("%"));
    DeltaLabel::paintContent(painter, QPointF(kBadgeHPadding, (height() - content.height()) / 2), m_value,
                             QStringLiteral("%"), false);
}
