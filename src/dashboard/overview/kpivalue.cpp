/*
 * Lays out two lines of a figure tile: a large value with a qualifier after it, and a footer with
 * a caption on the left and a pill at the right edge. FigureLabel shrinks its text to its width,
 * down to a floor, and cuts it only beyond that; its full and floor widths let the value line
 * share out the space. Both lines build on a base that runs their place() after new texts and on a
 * resize. Capping the figure's scale also places the value line again, through a signal.
 */
#include "dashboard/overview/kpivalue.h"

#include "core/textutil.h"
#include "theme/capsulelabel.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/rollingtext.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr qreal kValueSize = 34;
constexpr qreal kValueTracking = -0.8;
constexpr qreal kValueFloor = 0.6;     // of the value's size, before it is cut
constexpr qreal kShrinkStep = 0.02;
constexpr qreal kSubSize = 12.5;
constexpr qreal kSubOpacityOnHero = 0.8;
constexpr int kValueGap = 8;
constexpr qreal kFooterSize = 12.5;
constexpr qreal kCaptionOpacityOnHero = 0.85;
constexpr QMarginsF kPillPadding{8, 2, 8, 2};
constexpr qreal kPillOpacity = 0.8;
constexpr int kFooterGap = 6;
constexpr int kFooterLines = 3; // at most, in the narrowest tiles
const QColor kWhite = Qt::white;

QFont valueFont()
{
    QFont font = ThemeFont::rounded(kValueSize, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kValueTracking);
    return font;
}

// Scales whichever size the font carries; pixelSize() is -1 for a font set in points. Pixel sizes
// are whole numbers, so they round down, never below 1: 34 * 0.9 = 30.6 becomes 30, not wider than
// asked.
QFont scaled(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * factor))));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

ElidedLabel *captionLabel(const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new ElidedLabel({}, parent);
    label->setFont(font);
    label->setColor(color);
    return label;
}
} // namespace

FigureLabel::FigureLabel(const QFont &font, const QColor &color, qreal floor, QWidget *parent)
    : QWidget(parent), m_font(font), m_color(color), m_floor(floor),
      m_baseline(int(std::ceil(QFontMetricsF(font).ascent()))), m_rolling(new RollingText(this))
{
    PaintedParts::install();
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FigureLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Both widths are measured once per text, since the line's size hints and placing ask for them
    // repeatedly.
    m_fullWidth = QFontMetricsF(m_font).horizontalAdvance(m_text);
    m_floorWidth = QFontMetricsF(scaled(m_font, m_floor)).horizontalAdvance(m_text);
    m_rolling->setText(text);
    publishText();
    updateGeometry();
    update();
}

bool FigureLabel::isRolling() const { return m_rolling->isRolling(); }

QVariantAnimation &FigureLabel::rollMotion() { return m_rolling->motion(); }

qreal FigureLabel::fullWidth() const { return m_fullWidth; }

qreal FigureLabel::floorWidth() const { return m_floorWidth; }

// Works out font and text for the current width and caches them under width and text. The scale
// cap is not part of that key, so setScaleCap() has to invalidate the cache itself.
const FigureLabel::Fit &FigureLabel::fit() const
{
    const int w = width();
    if (m_fit.width == w && m_fit.text == m_text)
        return m_fit;
    m_fit.width = w;
    m_fit.text = m_text;
    const qreal full = m_fullWidth;
    qreal factor = 1;
    // A text 200 wide in a label of 150 starts at 150 / 200 = 0.75. An empty text has width 0 and
    // keeps factor 1.
    if (full > w && full > 0) {
        // Font sizes step and hinting rounds: shrink until the text really fits.
        factor = std::max(m_floor, w / full);
        // Each round takes off 0.02, and the floor ends the loop even if the text is still too
        // wide; it is then elided below.
        while (factor > m_floor && QFontMetricsF(scaled(m_font, factor)).horizontalAdvance(m_text) > w)
            factor = std::max(m_floor, factor - kShrinkStep);
    }
    // Recorded before the cap is applied, so fittingScale() tells what the width alone allows,
    // whatever cap is set.
    m_fit.fitting = factor;
    // The floor wins over the cap: with a floor of 0.6, a cap of 0.5 still gives 0.6.
    factor = std::max(m_floor, std::min(factor, m_cap));
    m_fit.scale = factor;
    m_fit.font = factor < 1 ? scaled(m_font, factor) : m_font;
    const QFontMetricsF metrics(m_fit.font);
    // Widths are fractional while the label's is whole, so an excess of up to half a pixel does
    // not cut the text.
    m_fit.shown = metrics.horizontalAdvance(m_text) <= w + 0.5 ? m_text : metrics.elidedText(m_text, Qt::ElideRight, w);
    return m_fit;
}

qreal FigureLabel::shownScale() const { return fit().scale; }

qreal FigureLabel::fittingScale() const { return fit().fitting; }

void FigureLabel::setScaleCap(qreal cap)
{
    if (qFuzzyCompare(cap, m_cap))
        return;
    m_cap = cap;
    // No widget has this width, so the next fit() computes afresh.
    m_fit.width = -1;
    publishText();
    update();
    // Comes after the cache is reset, so a receiver that reads shownFont() or shownText() gets the
    // new fit.
    emit scaleCapChanged();
}

QFont FigureLabel::shownFont() const { return fit().font; }

QString FigureLabel::shownText() const { return fit().shown; }

int FigureLabel::baseline() const { return m_baseline; }

// Measured at full size even while the text is shrunk. A hint taken from the shrunk text would
// depend on the width it helps to decide.
QSize FigureLabel::sizeHint() const
{
    return {int(std::ceil(fullWidth())), int(std::ceil(QFontMetricsF(m_font).height()))};
}

QSize FigureLabel::minimumSizeHint() const { return {int(std::ceil(floorWidth())), sizeHint().height()}; }

void FigureLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    const Fit &shown = fit();
    painter.setFont(shown.font);
    // Shrunk text keeps the baseline of the full-size text. A figure cut to
    // fit shows cut at once: rolling digits would run past the edge.
    if (m_rolling->isRolling() && shown.shown == m_text)
        m_rolling->paint(painter, QRectF(rect()), Qt::AlignLeft, baseline());
    else
        painter.drawText(QPointF(0, baseline()), shown.shown);
}

void FigureLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can start or end the cutting of the text, which the accessible description
    // reports.
    publishText();
}

void FigureLabel::publishText()
{
    setAccessibleName(TextUtil::withoutIsolates(m_text));
    setAccessibleDescription(isElided() ? TextUtil::withoutIsolates(shownText()) : QString());
}

KPILine::KPILine(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KPILine::relayout()
{
    updateGeometry();
    // Called directly as well, because new texts may leave the line's size as it is, and then no
    // resize event would come to place them.
    place();
}

void KPILine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

KPIValue::KPIValue(bool onHero, QWidget *parent) : KPILine(parent)
{
    m_value = new FigureLabel(valueFont(), onHero ? kWhite : DS::text(), kValueFloor, this);
    m_sub = captionLabel(ThemeFont::system(kSubSize), onHero ? DS::withOpacity(kWhite, kSubOpacityOnHero) : DS::muted(),
                         this);
    connect(m_value, &FigureLabel::scaleCapChanged, this, &KPIValue::place);
}

void KPIValue::setTexts(const QString &value, const QString &sub)
{
    m_value->setText(value);
    // Kept apart from the label, whose text place() empties when the qualifier does not fit.
    m_subText = sub;
    m_sub->setText(sub);
    relayout();
}

int KPIValue::qualifierWidth() const
{
    // The whole qualifier's, whatever part of it shows now.
    const QMargins margins = m_sub->contentsMargins();
    return int(std::ceil(QFontMetricsF(m_sub->font()).horizontalAdvance(m_subText))) + margins.left() + margins.right();
}

QSize KPIValue::sizeHint() const
{
    const QSize value = m_value->sizeHint();
    return {value.width() + kValueGap + qualifierWidth(), value.height()};
}

// Asks only for the figure at its floor size, since the qualifier can give way entirely.
QSize KPIValue::minimumSizeHint() const { return {m_value->minimumSizeHint().width(), m_value->sizeHint().height()}; }

void KPIValue::place()
{
    const int w = width();
    const int full = int(std::ceil(m_value->fullWidth()));
    const int floor = int(std::ceil(m_value->floorWidth()));
    const int subWanted = qualifierWidth();
    // The qualifier shows whole, the figure shrinking (no further than its
    // floor) to leave it room, or not at all: the figure then takes the line.
    const bool subShown = !m_subText.isEmpty() && floor + kValueGap + subWanted <= w;
    // With a figure of 150, a floor of 90 and a qualifier of 60, the qualifier needs a line of 90
    // + 8 + 60 = 158. On 200 it shows and the figure gets 132; on 150 it hides and the figure
    // takes all 150.
    const int valueWidth = subShown ? std::min(full, w - kValueGap - subWanted) : std::min(full, w);
    // Must come before the drawn width is measured, because the shown font and text depend on the
    // label's width.
    m_value->setGeometry(0, 0, std::max(0, valueWidth), height());
    const qreal drawn = QFontMetricsF(m_value->shownFont()).horizontalAdvance(m_value->shownText());
    // The qualifier follows the text as drawn, which a cap or a whole-pixel font size can make
    // narrower than the label.
    const int subLeft = std::min(valueWidth, int(std::ceil(drawn))) + kValueGap;
    const int subHeight = m_sub->sizeHint().height();
    // Puts the small text on the same baseline as the figure.
    const int subTop = m_value->baseline() - int(std::ceil(QFontMetricsF(m_sub->font()).ascent()));
    const QString shown = subShown ? m_subText : QString();
    if (m_sub->text() != shown) {
        m_sub->setText(shown);
        m_sub->setAccessibleName(m_subText); // a screen reader says it whole
    }
    m_sub->setVisible(subShown);
    m_sub->setGeometry(subLeft, subTop, std::max(0, w - subLeft), subHeight);
}

KPIFooter::KPIFooter(bool onHero, QWidget *parent) : KPILine(parent)
{
    m_left = captionLabel(ThemeFont::system(kFooterSize),
                          onHero ? DS::withOpacity(kWhite, kCaptionOpacityOnHero) : DS::muted(), this);
    m_left->setMaximumLines(kFooterLines);
    m_right = new CapsuleLabel({}, ThemeFont::rounded(kFooterSize, QFont::DemiBold), kPillPadding, DS::text(),
                               onHero ? kWhite : DS::withOpacity(DS::track(), kPillOpacity), this);
}

void KPIFooter::setTexts(const QString &left, const QString &right)
{
    m_left->setText(left);
    m_right->setText(right);
    relayout();
}

QSize KPIFooter::sizeHint() const
{
    const QSize pill = m_right->sizeHint();
    return {m_left->sizeHint().width() + kFooterGap + pill.width(),
            std::max(pill.height(), m_left->sizeHint().height() * m_lines)};
}

QSize KPIFooter::minimumSizeHint() const
{
    const QSize pill = m_right->sizeHint();
    return {m_left->minimumSizeHint().width() + kFooterGap + pill.width(), sizeHint().height()};
}

int KPIFooter::captionWidth(int width) const
{
    // The pill takes its width first: a line of 200 with a pill of 50 leaves 200 - 50 - 6 = 144. A
    // pill as wide as the line leaves 0.
    return std::max(0, width - std::min(width, m_right->sizeHint().width()) - kFooterGap);
}

// Reports how many lines the caption would take at the current width without applying it; that is
// left to setLines(). The division rounds to the nearest line: a height of 33 with lines of 15
// gives (33 + 7) / 15 = 2.
int KPIFooter::linesNeeded() const
{
    const int oneLine = std::max(1, m_left->sizeHint().height());
    const int height = m_left->heightForWidth(captionWidth(width()));
    return std::clamp((height + oneLine / 2) / oneLine, 1, kFooterLines);
}

void KPIFooter::setLines(int lines)
{
    // An unchanged count ends here, so repeated calls start no new layout.
    if (lines == m_lines)
        return;
    m_lines = lines;
    relayout();
}

void KPIFooter::place()
{
    const int w = width();
    const int h = height();
    const QSize pill = m_right->sizeHint();
    const int pillWidth = std::min(w, pill.width());
    m_right->setGeometry(w - pillWidth, (h - pill.height()) / 2, pillWidth, pill.height());
    // Capped at the line's height, so a caption that needs more lines than were set does not reach
    // outside the footer.
    const int captionHeight = std::min(h, m_left->heightForWidth(captionWidth(w)));
    m_left->setGeometry(0, (h - captionHeight) / 2, captionWidth(w), captionHeight);
}
