/*
 * Draws a chart of tokens or cost over time, inside a card with a headline total, a change badge
 * and a switch between the two metrics. The card keeps the last figures it was given, and both new
 * figures and a flip of the switch run the same refresh, which feeds the chart. The chart prepares
 * its label texts, widths and spoken points when the series changes, and its x positions also when
 * the size changes. Painting, hovering and the accessible parts then read those parallel lists,
 * which hold one entry per point.
 */
#include "dashboard/overview/tokengrowthcard.h"

#include "core/format.h"
#include "store/axislabels.h"
#include "theme/cardtitle.h"
#include "theme/deltalabel.h"
#include "dashboard/overview/overviewparts.h"
#include "theme/ds.h"
#include "theme/panelcard.h"
#include "theme/plainlabel.h"
#include "theme/segmented.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// --- style
constexpr qreal kPadding = 20;
constexpr int kChartHeight = 250;
constexpr qreal kAxisFont = 11;
constexpr qreal kYAxisWidth = 48;
constexpr qreal kXAxisHeight = 22;
constexpr qreal kTopRoom = 50;      // the hover label above the highest point
constexpr qreal kLineWidth = 2.4;
constexpr qreal kDotRadius = 5.4;   // a mark of symbol size 90
// Sets the stride between x labels, rounded up in layoutPoints: 12 points give (12 + 11) / 12 = 1,
// 30 points give 41 / 12 = 3.
constexpr int kXMarks = 12;
constexpr qreal kXLabelTop = 4;    // below the plot
constexpr qreal kXLabelSlack = 2;  // added to a label's text width
constexpr qreal kXLabelGap = 6;    // at least this between two x labels
constexpr qreal kTotalSize = 26;
constexpr qreal kVsSize = 13.5;
constexpr int kMinimumWidth = 200;
constexpr qreal kPlotRight = 8;      // room right of the plot
constexpr qreal kYLabelGap = 8;      // between a y label and the plot
constexpr qreal kYLabelHeight = 16;
constexpr qreal kAreaTopOpacity = 0.28;
constexpr qreal kAreaBottomOpacity = 0.04;
constexpr qreal kRuleOpacity = 0.7;
// QPen measures dashes in pen widths; the rule's pen is 1 wide, so this is 3 on and 3 off.
constexpr qreal kRuleDash = 3;
constexpr qreal kHoverDateSize = 9.5;
constexpr qreal kHoverValueSize = 13;
constexpr qreal kHoverDateOpacity = 0.7;
constexpr qreal kHoverPadH = 8;
constexpr qreal kHoverPadV = 5;
constexpr qreal kHoverLineGap = 1;
constexpr qreal kHoverGap = 8;       // between the hover label and the mark
constexpr qreal kHoverRadius = 10;
constexpr int kHeadlineTop = 6;
constexpr int kHeadlineSpacing = 10;
constexpr int kChartTop = 18;

} // namespace

GrowthChart::GrowthChart(QWidget *parent) : QWidget(parent)
{
    PaintedParts::install();
    // Without tracking, Qt sends move events only while a button is held, and hovering would mark
    // nothing.
    setMouseTracking(true);
    setFixedHeight(kChartHeight);
    setMinimumWidth(kMinimumWidth);
}

// Picks the figure by m_cost, so m_cost must be set before this is called for a new series.
double GrowthChart::valueOf(const DayPoint &point) const
{
    return m_cost ? point.cost : double(point.tokens);
}

// Rebuilds everything that depends on the data, then has layoutPoints place it for the current
// width. The per-point lists are cleared and refilled together because they are read by the same
// index.
void GrowthChart::setSeries(const QList<DayPoint> &series, bool cost, bool monthLabels, const QTimeZone &zone)
{
    m_series = series;
    m_cost = cost;
    double max = 0;
    for (const DayPoint &point : series)
        max = std::max(max, valueOf(point));
    m_axis = OverviewFigures::valueAxis(max, cost);
    m_xLabels.clear();
    m_xLabelWidths.clear();
    m_hoverDates.clear();
    // Must be the font paintEvent uses for the axis, or the measured label boxes would not fit the
    // drawn text.
    const QFontMetricsF metrics(ThemeFont::system(kAxisFont));
    for (const DayPoint &point : series) {
        m_xLabels.append(Format::date(point.date, monthLabels ? u"MMM" : u"MMMd", zone));
        m_xLabelWidths.append(metrics.horizontalAdvance(m_xLabels.last()) + kXLabelSlack);
        m_hoverDates.append(Format::date(point.date, u"yMMMd", zone));
    }
    m_spoken = SpokenFigures::dayPoints(series, cost, zone);
    // The pointer may still rest on the chart, so the mark stays at its index when the new series
    // reaches that far. With 7 points left, an old index of 20 is dropped.
    if (m_hover && *m_hover >= m_series.size())
        m_hover.reset();
    // Comes after the label loop because it reads one width per point.
    layoutPoints();
    update();
}

// Leaves room for the y labels, the hover label and the x labels. The fixed height gives a plot
// 250 - 50 - 22 = 178 high; the floor of 1 keeps the size positive in a very narrow widget.
QRectF GrowthChart::plotRect() const
{
    return QRectF(kYAxisWidth, kTopRoom, std::max(1.0, width() - kYAxisWidth - kPlotRight),
                  std::max(1.0, height() - kTopRoom - kXAxisHeight));
}

// Spreads the points evenly with the first and last on the plot's edges: a widget 256 wide has a
// plot of 200, so five points stand at 48, 98, 148, 198 and 248. A single point goes to the
// centre, as n - 1 would be a division by zero.
void GrowthChart::layoutPoints()
{
    const QRectF plot = plotRect();
    m_xs.clear();
    const qsizetype n = m_series.size();
    for (qsizetype i = 0; i < n; ++i)
        m_xs.append(n == 1 ? plot.center().x() : plot.left() + plot.width() * double(i) / double(n - 1));
    m_xSpans.clear();
    for (qsizetype i = 0; i < n; ++i) {
        const qreal w = m_xLabelWidths[i];
        // Centres the label under its point, then shifts it to stay inside the widget. The inner
        // max keeps the upper bound from falling below 0, which std::clamp does not allow; a label
        // wider than the widget starts at 0.
        const qreal left = std::clamp(m_xs[i] - w / 2, 0.0, std::max(0.0, width() - w));
        m_xSpans.append({left, left + w});
    }
    m_shownX = AxisLabels::kept(m_xSpans, (n + kXMarks - 1) / kXMarks, kXLabelGap);
}

PaintedParts::Part GrowthChart::part(int index) const
{
    // A point's part is its share of the plot's width, centred on it.
    const QRectF plot = plotRect();
    // Five points on a plot 200 wide get 40 each, so the first and last parts reach 20 beyond the
    // plot's edges. The max avoids dividing by zero for an empty series.
    const qreal slot = plot.width() / std::max<qsizetype>(1, m_xs.size());
    const qreal x = m_xs.value(index, plot.center().x());
    return {QAccessible::StaticText, SpokenFigures::point(m_spoken.value(index)),
            QRectF(x - slot / 2, plot.top(), slot, plot.height())};
}

QList<double> GrowthChart::pointXs() const
{
    return m_xs;
}

void GrowthChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only x positions and label spans depend on the width; the texts and their widths stay valid.
    layoutPoints();
}

void GrowthChart::mouseMoveEvent(QMouseEvent *event)
{
    const auto index = OverviewFigures::nearest(m_xs, event->position().x());
    // Just the x position counts, so the pointer's height does not matter. Repainting is skipped
    // while the nearest point stays the same.
    if (index != m_hover) {
        m_hover = index;
        update();
    }
}

void GrowthChart::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_hover) {
        m_hover.reset();
        update();
    }
}

QList<AxisLabels::Span> GrowthChart::xLabelSpans() const
{
    return m_xSpans;
}

QList<qsizetype> GrowthChart::shownXIndices() const
{
    return m_shownX;
}

void GrowthChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    // Maps 0 to the plot's bottom and m_axis.top to its top, so the axis top must not be 0. With a
    // top of 200, a value of 50 lands at 228 - 178 * 0.25 = 183.5.
    const auto yOf = [&](double value) { return plot.bottom() - plot.height() * value / m_axis.top; };

    p.setFont(ThemeFont::system(kAxisFont));
    for (int i = 0; i < m_axis.ticks.size(); ++i) {
        const double y = yOf(m_axis.ticks[i]);
        p.setPen(QPen(DS::hairline(), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // The pen also colours text, so it switches between line and label on each tick.
        p.setPen(DS::faint());
        p.drawText(QRectF(0, y - kYLabelHeight / 2, kYAxisWidth - kYLabelGap, kYLabelHeight),
                   Qt::AlignRight | Qt::AlignVCenter, m_axis.labels[i]);
    }
    const qsizetype n = m_series.size();
    p.setPen(DS::faint());
    const QList<AxisLabels::Span> &spans = m_xSpans;
    for (qsizetype i : std::as_const(m_shownX))
        p.drawText(QRectF(spans[i].left, plot.bottom() + kXLabelTop, spans[i].right - spans[i].left,
                          kXAxisHeight - kXLabelTop),
                   Qt::AlignHCenter | Qt::AlignTop, m_xLabels[i]);
    // An empty series still gets its axis, but the curve below needs a first point.
    if (n == 0)
        return;

    // Monotone cubic curve through the points (no overshoot below zero).
    QPainterPath line;
    QList<QPointF> pts;
    for (qsizetype i = 0; i < n; ++i)
        pts.append(QPointF(m_xs[i], yOf(valueOf(m_series[i]))));
    line.moveTo(pts[0]);
    for (qsizetype i = 1; i < n; ++i) {
        // Both control points sit halfway across, each at the height of its own end, so the curve
        // leaves and arrives level. From (0, 100) to (10, 40) they are (5, 100) and (5, 40), and y
        // stays between 40 and 100.
        const double midX = (pts[i - 1].x() + pts[i].x()) / 2;
        line.cubicTo(QPointF(midX, pts[i - 1].y()), QPointF(midX, pts[i].y()), pts[i]);
    }
    // The fill closes along the plot's bottom on a copy, so the stroke drawn later follows just
    // the curve.
    QPainterPath area = line;
    area.lineTo(pts.last().x(), plot.bottom());
    area.lineTo(pts.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, DS::withOpacity(DS::brand(), kAreaTopOpacity));
    fill.setColorAt(1, DS::withOpacity(DS::peach(), kAreaBottomOpacity));
    p.fillPath(area, fill);
    p.setPen(QPen(DS::brand(), kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);

    if (!m_hover || *m_hover >= n)
        return;
    const QPointF at = pts[*m_hover];
    QPen rule(DS::withOpacity(DS::faint(), kRuleOpacity), 1, Qt::CustomDashLine);
    rule.setDashPattern({kRuleDash, kRuleDash});
    p.setPen(rule);
    p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(DS::brand());
    p.drawEllipse(at, kDotRadius, kDotRadius);

    const DayPoint &point = m_series[*m_hover];
    const QString date = m_hoverDates[*m_hover];
    const QString value = m_cost ? Format::currency(point.cost) : Format::compact(point.tokens);
    const QFont dateFont = ThemeFont::system(kHoverDateSize);
    const QFont valueFont = ThemeFont::system(kHoverValueSize, QFont::Medium);
    const QFontMetricsF dm(dateFont), vm(valueFont);
    const QSizeF box(std::max(dm.horizontalAdvance(date), vm.horizontalAdvance(value)) + 2 * kHoverPadH,
                     dm.height() + kHoverLineGap + vm.height() + 2 * kHoverPadV);
    // Centred over the mark, with its lower edge 5.4 + 8 = 13.4 above the mark's centre. The next
    // two lines push it back inside at the sides and at the top, where it may then cover the mark.
    QRectF label(at.x() - box.width() / 2, at.y() - kDotRadius - kHoverGap - box.height(), box.width(), box.height());
    label.moveLeft(std::clamp(label.left(), 0.0, width() - label.width()));
    label.moveTop(std::max(0.0, label.top()));
    p.setBrush(DS::ink());
    p.drawRoundedRect(label, kHoverRadius, kHoverRadius);
    p.setFont(dateFont);
    p.setPen(DS::withOpacity(Qt::white, kHoverDateOpacity));
    // Drawing text at a point places its baseline there, hence the added ascent; the value's
    // baseline also skips the date's line height and the gap.
    p.drawText(QPointF(label.left() + kHoverPadH, label.top() + kHoverPadV + dm.ascent()), date);
    p.setFont(valueFont);
    p.setPen(Qt::white);
    p.drawText(QPointF(label.left() + kHoverPadH, label.top() + kHoverPadV + dm.height() + kHoverLineGap + vm.ascent()),
               value);
}

TokenGrowthCard::TokenGrowthCard(QWidget *parent) : QWidget(parent)
{
    PanelCard *card = OverviewParts::cardIn(this, kPadding);

    auto *titleRow = new QWidget(card);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_title = new CardTitle("Token usage", QStringLiteral("chart.line.uptrend.xyaxis"), titleRow);
    // The values 0 and 1 are the contract with show(), which takes 1 as cost and anything else as
    // tokens.
    m_metric = new Segmented({0, 1}, 0, [](const QVariant &v) { return v.toInt() == 1 ? "Cost" : "Tokens"; }, titleRow);
    m_metric->setAccessibleName(QStringLiteral("Token usage metric"));
    titleLayout->addWidget(m_title);
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_metric);
    card->addContent(titleRow);

    auto *headline = new QWidget(card);
    auto *headLayout = new QHBoxLayout(headline);
    headLayout->setContentsMargins(0, kHeadlineTop, 0, 0);
    headLayout->setSpacing(kHeadlineSpacing);
    // The headline texts stay empty until setFigures first runs show().
    m_total = plainLabel({}, ThemeFont::rounded(kTotalSize, QFont::DemiBold), DS::text(), headline);
    m_delta = new DeltaBadge(0, headline);
    m_vs = plainLabel({}, ThemeFont::system(kVsSize), DS::muted(), headline);
    headLayout->addWidget(m_total, 0, Qt::AlignBaseline);
    headLayout->addWidget(m_delta, 0, Qt::AlignVCenter);
    headLayout->addWidget(m_vs, 0, Qt::AlignBaseline);
    headLayout->addStretch(1);
    card->addContent(headline);

    card->contentLayout()->addSpacing(kChartTop);
    m_chart = new GrowthChart(card);
    card->addContent(m_chart);

    // A switch of metric needs no new figures: show() works from the ones setFigures stored.
    connect(m_metric, &Segmented::selectionChanged, this, [this] { show(); });
}

void TokenGrowthCard::setFigures(const QList<DayPoint> &series, const PeriodTotals &totals, TimeRange range,
                                 const QTimeZone &zone)
{
    m_series = series;
    m_totals = totals;
    m_range = range;
    m_zone = zone;
    show();
}

// Hides QWidget::show() by name and does not change visibility. It derives the title, total, badge
// and chart from the stored figures and the selected metric, so they change together.
void TokenGrowthCard::show()
{
    const bool cost = m_metric->selection().toInt() == 1;
    m_title->setText(cost ? "Spend" : "Token usage");
    if (cost) {
        m_total->setText(Format::currency(m_totals.current.cost));
    } else {
        m_total->setText(Format::compact(m_totals.current.tokens()));
    }
    const double change = cost ? FigureRules::changeOrZero(m_totals.previous.cost, m_totals.current.cost)
                               : FigureRules::changeOrZero(double(m_totals.previous.tokens()),
                                                           double(m_totals.current.tokens()));
    // The badge's number and its spoken text come from the same change, so they cannot disagree.
    m_delta->setValue(change, SpokenFigures::change(change, QStringLiteral("%"), SpokenFigures::previousPeriod(m_range)));
    m_vs->setText("vs previous " + TimeRanges::rawValue(m_range));
    // Only the one-year range labels its points by month alone; the others show month and day.
    m_chart->setSeries(m_series, cost, m_range == TimeRange::y1, m_zone);
    m_chart->setAccessibleName(
        SpokenFigures::summary(SpokenFigures::growthTitle(cost, m_range), SpokenFigures::dayPoints(m_series, cost, m_zone)));
}
