/*
 * Paints a bar chart of monthly spend with axis, grid and tooltip, and places it in a card under a
 * headline total. MonthlyBarsCard::setBars hands one set of figures to the headline and to
 * MonthlyPlot, which keeps its own copy. The plot works out its geometry from that copy and the
 * widget's current size whenever it is asked, so painting, tooltip and hit test agree on the
 * columns. Mouse events change nothing but the hovered column, which then picks the highlighted
 * bar.
 */
#include "dashboard/usage/monthlybarscard.h"

#include "dashboard/usage/isobar.h"
#include "theme/deltalabel.h"
#include "theme/ds.h"
#include "theme/plainlabel.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// --- style
constexpr int kGridSteps = 5; // grid lines, less the one on the baseline
constexpr int kPreferredPlotWidth = 600;
constexpr qreal kTotalSize = 21;
constexpr qreal kVsSize = 13.5;
constexpr int kHeadSpacing = 10;
constexpr qreal kAxisWidth = 44;
constexpr qreal kAxisGap = 8;
constexpr qreal kAxisFont = 11;
constexpr qreal kLabelRoom = 28;       // below the baseline: the month labels
constexpr qreal kLabelBox = 20;
constexpr qreal kLabelFont = 13.5;
constexpr qreal kMaxBarWidth = 90;
constexpr qreal kBarShare = 0.7;       // of the slot
constexpr qreal kTipLift = 50;
constexpr qreal kTipPadH = 8;
constexpr qreal kTipPadV = 5;
constexpr qreal kTipSpacing = 1;
constexpr qreal kTipRadius = 10;
constexpr qreal kTipMonthFont = 9.5;
constexpr qreal kTipMonthOpacity = 0.7;
constexpr qreal kTipCostFont = 13.5;
constexpr int kMinPlotWidth = 240;

QFont tipMonthFont() { return ThemeFont::system(kTipMonthFont); }
QFont tipCostFont() { return ThemeFont::system(kTipCostFont, QFont::Medium); }
} // namespace

MonthlyPlot::MonthlyPlot(QWidget *parent) : QWidget(parent)
{
    PaintedParts::install();
    // Without tracking, Qt sends move events only while a button is held, and hovering would do
    // nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kTopRoom + kPlotHeight);
}

PaintedParts::Part MonthlyPlot::part(int index) const
{
    // The number of parts comes from barNames, but the rectangle from points. Both are read with
    // value(), so an index past the end of either gives a default entry.
    return {QAccessible::StaticText, m_bars.barNames.value(index), barRect(index)};
}

QSize MonthlyPlot::sizeHint() const { return QSize(int(kAxisWidth + kAxisGap) + kPreferredPlotWidth, kTopRoom + kPlotHeight); }

QSize MonthlyPlot::minimumSizeHint() const
{
    return QSize(int(kAxisWidth + kAxisGap) + kMinPlotWidth, kTopRoom + kPlotHeight);
}

void MonthlyPlot::setBars(const UsagePageFigures::Bars &bars)
{
    m_bars = bars;
    // A hover survives new figures if its column still exists: going from 12 to 6 columns keeps
    // column 3 but drops column 8, which would otherwise make activeIndex name a bar that is gone.
    if (m_hover && *m_hover >= m_bars.points.size())
        m_hover.reset();
    setAccessibleName(bars.summary);
    update();
}

QRectF MonthlyPlot::plotRect() const
{
    const qreal left = kAxisWidth + kAxisGap;
    // The width is held at 1 or more even when the widget is narrower than the axis, so slotWidth
    // stays above zero and columnAt can divide by it.
    return QRectF(left, kTopRoom, std::max<qreal>(1, width() - left), kPlotHeight);
}

double MonthlyPlot::plotHeight() const { return kPlotHeight - kLabelRoom; }

double MonthlyPlot::slotWidth() const
{
    // With no points the whole plot counts as one slot, which avoids a division by zero.
    return plotRect().width() / double(std::max<qsizetype>(1, m_bars.points.size()));
}

std::optional<int> MonthlyPlot::columnAt(const QPointF &point) const
{
    // The right and bottom edges are outside. The rectangle includes the month labels, so pointing
    // at a label picks its column too.
    const QRectF plot = plotRect();
    if (m_bars.points.isEmpty() || point.x() < plot.left() || point.x() >= plot.right() || point.y() < plot.top()
        || point.y() >= plot.bottom())
        return std::nullopt;
    // With a plot 600 wide and 6 points a slot is 100, so a point 250 from the plot's left is in
    // column 2. The min below guards the last column against rounding at the right edge.
    const int column = int((point.x() - plot.left()) / slotWidth());
    return std::min<int>(column, int(m_bars.points.size()) - 1);
}

std::optional<int> MonthlyPlot::activeIndex() const
{
    if (m_hover)
        return m_hover;
    if (m_bars.points.isEmpty())
        return std::nullopt;
    return int(m_bars.points.size()) - 1;
}

void MonthlyPlot::setHover(std::optional<int> column)
{
    // Moves within one column stop here and cost no repaint.
    if (column == m_hover)
        return;
    m_hover = column;
    update();
}

QRectF MonthlyPlot::barRect(int column) const
{
    const QRectF plot = plotRect();
    const double s = slotWidth();
    // A slot of 50 gives a bar 35 wide; a slot of 200 would give 140 and is capped at 90.
    const double w = std::min(kBarShare * s, kMaxBarWidth);
    const double h = UsagePageFigures::barHeight(m_bars.points.value(column).cost, m_bars.axisTop, plotHeight());
    const double centre = plot.left() + s * (column + 0.5);
    // The foot is fixed at plotHeight below the plot's top, 26 + 230 = 256 in the widget, and the
    // bar grows upwards from there.
    return QRectF(centre - w / 2, plot.top() + plotHeight() - h, w, h);
}

QRectF MonthlyPlot::tooltipRect() const
{
    const auto active = activeIndex();
    if (!active)
        return {};
    const QFontMetricsF month(tipMonthFont());
    const QFontMetricsF cost(tipCostFont());
    const qreal w = std::max(month.horizontalAdvance(m_bars.tipMonths.value(*active)),
                             cost.horizontalAdvance(m_bars.tipCosts.value(*active)))
        + 2 * kTipPadH;
    const qreal h = month.height() + kTipSpacing + cost.height() + 2 * kTipPadV;
    const QRectF bar = barRect(*active);
    // The tip starts 50 above the bar's top. A bar reaching the plot's top at 26 would put it at
    // -24, so it is held at 0 and may cover the bar's head. The inner max in the clamp matters
    // when the text is wider than the widget: std::clamp requires an upper bound that is not below
    // the lower one.
    QRectF tip(bar.center().x() - w / 2, bar.top() - kTipLift, w, h);
    // Whole inside this widget, whatever the column's width.
    tip.moveLeft(std::clamp(tip.left(), 0.0, std::max(0.0, width() - w)));
    tip.moveTop(std::max(0.0, tip.top()));
    return tip;
}

void MonthlyPlot::mouseMoveEvent(QMouseEvent *event)
{
    setHover(columnAt(event->position()));
}

void MonthlyPlot::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // With no hover, activeIndex falls back to the last column, so the tooltip returns there.
    setHover(std::nullopt);
}

void MonthlyPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const double baseline = plotHeight();

    // Axis labels: the top one touches the box's top, the last its bottom.
    p.setFont(ThemeFont::system(kAxisFont));
    const QFontMetricsF axis(p.font());
    qreal widest = 0;
    for (const QString &label : m_bars.axisLabels)
        widest = std::max(widest, axis.horizontalAdvance(label));
    // The labels align right with one another, and the group as a whole is centred in the axis
    // column: a widest label of 30 starts at 7.
    const qreal groupLeft = (kAxisWidth - widest) / 2;
    const qreal labelHeight = axis.height();
    const qsizetype labels = m_bars.axisLabels.size();
    p.setPen(DS::faint());
    for (qsizetype k = 0; k < labels; ++k) {
        // The first label starts at the top and the last ends on the baseline: six labels 14 high
        // are (230 - 14) / 5 = 43.2 apart. A single label stays at the top, as the step would
        // divide by zero.
        const qreal y = kTopRoom + (labels > 1 ? k * (baseline - labelHeight) / double(labels - 1) : 0);
        p.drawText(QRectF(groupLeft, y, widest, labelHeight), Qt::AlignRight | Qt::AlignVCenter,
                   m_bars.axisLabels[k]);
    }

    // Six grid lines over the top P points, the last on the baseline.
    p.setPen(QPen(DS::hairline(), 1));
    for (int k = 0; k <= kGridSteps; ++k) {
        // The lines are 229 / 5 = 45.8 apart. The half point centres the first and last on a pixel
        // row, so the last one fills the row just above the baseline and stays inside the plot's
        // height.
        const qreal y = plot.top() + k * (baseline - 1) / kGridSteps + 0.5;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    const auto active = activeIndex();
    const double s = slotWidth();
    p.setFont(ThemeFont::system(kLabelFont));
    for (int i = 0; i < m_bars.points.size(); ++i) {
        IsoBar::paint(p, barRect(i), active == i);
        // The box takes the lower 20 of the 28 points under the baseline, which leaves a gap of 8
        // below the bar.
        const QRectF label(plot.left() + s * i, plot.top() + baseline + (kLabelRoom - kLabelBox), s, kLabelBox);
        p.setPen(DS::muted());
        p.drawText(label, Qt::AlignCenter, m_bars.months.value(i));
    }

    if (!active)
        return;
    const QRectF tip = tooltipRect();
    p.setPen(Qt::NoPen);
    p.setBrush(DS::ink());
    p.drawRoundedRect(tip, kTipRadius, kTipRadius);
    // The two text rows below repeat the sum tooltipRect uses for its height: padding, month,
    // spacing, cost, padding. Fonts and paddings must change in both places, or the text no longer
    // fits its box.
    const QFontMetricsF month(tipMonthFont());
    const QFontMetricsF cost(tipCostFont());
    p.setFont(tipMonthFont());
    p.setPen(DS::withOpacity(Qt::white, kTipMonthOpacity));
    p.drawText(QRectF(tip.left(), tip.top() + kTipPadV, tip.width(), month.height()), Qt::AlignHCenter | Qt::AlignTop,
               m_bars.tipMonths.value(*active));
    p.setFont(tipCostFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(tip.left(), tip.top() + kTipPadV + month.height() + kTipSpacing, tip.width(), cost.height()),
               Qt::AlignHCenter | Qt::AlignTop, m_bars.tipCosts.value(*active));
}

MonthlyBarsCard::MonthlyBarsCard(QWidget *parent)
    : TitledCard(QStringLiteral("Spend growth"), std::nullopt, QStringLiteral("calendar"), std::nullopt, false, parent)
{
    auto *headline = new QWidget(body());
    auto *row = new QHBoxLayout(headline);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kHeadSpacing);
    m_total = plainLabel({}, ThemeFont::system(kTotalSize, QFont::Medium), DS::text(), headline);
    m_badge = new DeltaBadge(0, headline);
    m_vs = plainLabel({}, ThemeFont::system(kVsSize), DS::muted(), headline);
    row->addWidget(m_total, 0, Qt::AlignBaseline);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_vs, 0, Qt::AlignBaseline);
    row->addStretch(1);
    addContent(headline);

    // The plot's top room stands for the gap between the headline and the chart.
    m_plot = new MonthlyPlot(body());
    addContent(m_plot);
}

void MonthlyBarsCard::setBars(const UsagePageFigures::Bars &bars)
{
    m_range = bars.rangeLabel;
    // An empty label is passed as no trailing text at all, while m_range keeps the plain string
    // for trailingText.
    setTrailing(bars.rangeLabel.isEmpty() ? std::nullopt : std::optional<QString>(bars.rangeLabel));
    m_total->setText(bars.totalText);
    m_badge->setValue(bars.delta, bars.spokenDelta);
    m_vs->setText(bars.vsText);
    m_plot->setBars(bars);
}

QString MonthlyBarsCard::totalText() const { return m_total->text(); }

QString MonthlyBarsCard::vsText() const { return m_vs->text(); }
