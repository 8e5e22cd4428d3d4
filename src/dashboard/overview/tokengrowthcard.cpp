#include "dashboard/overview/tokengrowthcard.h"

#include "core/format.h"
#include "theme/cardtitle.h"
#include "theme/deltalabel.h"
#include "dashboard/overview/overviewparts.h"
#include "theme/ds.h"
#include "theme/panelcard.h"
#include "theme/segmented.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Style
constexpr qreal kPadding = 20;
constexpr int kChartHeight = 250;
constexpr qreal kAxisFont = 11;
constexpr qreal kYAxisWidth = 48;
constexpr qreal kXAxisHeight = 22;
constexpr qreal kTopRoom = 50;      // the hover label above the highest point
constexpr qreal kLineWidth = 2.4;
constexpr qreal kDotRadius = 5.4;   // a mark of symbol size 90
constexpr int kXMarks = 12;
constexpr qreal kTotalSize = 26;
constexpr qreal kVsSize = 13.5;

} // namespace

GrowthChart::GrowthChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFixedHeight(kChartHeight);
    setMinimumWidth(200);
}

double GrowthChart::valueOf(const DayPoint &point) const
{
    return m_cost ? point.cost : double(point.tokens);
}

void GrowthChart::setSeries(const QList<DayPoint> &series, bool cost, bool monthLabels, const QTimeZone &zone)
{
    m_series = series;
    m_cost = cost;
    double max = 0;
    for (const DayPoint &point : series)
        max = std::max(max, valueOf(point));
    m_axis = OverviewFigures::valueAxis(max, cost);
    m_xLabels.clear();
    m_hoverDates.clear();
    for (const DayPoint &point : series) {
        m_xLabels.append(Format::date(point.date, monthLabels ? u"MMM" : u"MMMd", zone));
        m_hoverDates.append(Format::date(point.date, u"yMMMd", zone));
    }
    if (m_hover && *m_hover >= m_series.size())
        m_hover.reset();
    layoutPoints();
    update();
}

QRectF GrowthChart::plotRect() const
{
    return QRectF(kYAxisWidth, kTopRoom, std::max(1.0, width() - kYAxisWidth - 8),
                  std::max(1.0, height() - kTopRoom - kXAxisHeight));
}

void GrowthChart::layoutPoints()
{
    const QRectF plot = plotRect();
    m_xs.clear();
    const qsizetype n = m_series.size();
    for (qsizetype i = 0; i < n; ++i)
        m_xs.append(n == 1 ? plot.center().x() : plot.left() + plot.width() * double(i) / double(n - 1));
}

QList<double> GrowthChart::pointXs() const
{
    return m_xs;
}

void GrowthChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPoints();
}

void GrowthChart::mouseMoveEvent(QMouseEvent *event)
{
    const auto index = OverviewFigures::nearest(m_xs, event->position().x());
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

void GrowthChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const auto yOf = [&](double value) { return plot.bottom() - plot.height() * value / m_axis.top; };

    p.setFont(ThemeFont::system(kAxisFont));
    for (int i = 0; i < m_axis.ticks.size(); ++i) {
        const double y = yOf(m_axis.ticks[i]);
        p.setPen(QPen(DS::hairline(), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(DS::faint());
        p.drawText(QRectF(0, y - 8, kYAxisWidth - 8, 16), Qt::AlignRight | Qt::AlignVCenter, m_axis.labels[i]);
    }
    const qsizetype n = m_series.size();
    const qsizetype stride = std::max<qsizetype>(1, (n + kXMarks - 1) / kXMarks);
    p.setPen(DS::faint());
    const QFontMetricsF metrics(p.font());
    for (qsizetype i = 0; i < n; i += stride) {
        const qreal w = metrics.horizontalAdvance(m_xLabels[i]) + 2;
        const qreal left = std::clamp(m_xs[i] - w / 2, 0.0, std::max(0.0, width() - w));
        p.drawText(QRectF(left, plot.bottom() + 4, w, kXAxisHeight - 4), Qt::AlignHCenter | Qt::AlignTop, m_xLabels[i]);
    }
    if (n == 0)
        return;

    // Monotone cubic curve through the points (no overshoot below zero).
    QPainterPath line;
    QList<QPointF> pts;
    for (qsizetype i = 0; i < n; ++i)
        pts.append(QPointF(m_xs[i], yOf(valueOf(m_series[i]))));
    line.moveTo(pts[0]);
    for (qsizetype i = 1; i < n; ++i) {
        const double midX = (pts[i - 1].x() + pts[i].x()) / 2;
        line.cubicTo(QPointF(midX, pts[i - 1].y()), QPointF(midX, pts[i].y()), pts[i]);
    }
    QPainterPath area = line;
    area.lineTo(pts.last().x(), plot.bottom());
    area.lineTo(pts.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, DS::withOpacity(DS::brand(), 0.28));
    fill.setColorAt(1, DS::withOpacity(DS::peach(), 0.04));
    p.fillPath(area, fill);
    p.setPen(QPen(DS::brand(), kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);

    if (!m_hover || *m_hover >= n)
        return;
    const QPointF at = pts[*m_hover];
    QPen rule(DS::withOpacity(DS::faint(), 0.7), 1, Qt::CustomDashLine);
    rule.setDashPattern({3, 3});
    p.setPen(rule);
    p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(DS::brand());
    p.drawEllipse(at, kDotRadius, kDotRadius);

    const DayPoint &point = m_series[*m_hover];
    const QString date = m_hoverDates[*m_hover];
    const QString value = m_cost ? Format::currency(point.cost) : Format::compact(point.tokens);
    const QFont dateFont = ThemeFont::system(9.5);
    const QFont valueFont = ThemeFont::system(13, QFont::Medium);
    const QFontMetricsF dm(dateFont), vm(valueFont);
    const QSizeF box(std::max(dm.horizontalAdvance(date), vm.horizontalAdvance(value)) + 16,
                     dm.height() + 1 + vm.height() + 10);
    QRectF label(at.x() - box.width() / 2, at.y() - kDotRadius - 8 - box.height(), box.width(), box.height());
    label.moveLeft(std::clamp(label.left(), 0.0, width() - label.width()));
    label.moveTop(std::max(0.0, label.top()));
    p.setBrush(DS::ink());
    p.drawRoundedRect(label, 10, 10);
    p.setFont(dateFont);
    p.setPen(DS::withOpacity(Qt::white, 0.7));
    p.drawText(QPointF(label.left() + 8, label.top() + 5 + dm.ascent()), date);
    p.setFont(valueFont);
    p.setPen(Qt::white);
    p.drawText(QPointF(label.left() + 8, label.top() + 5 + dm.height() + 1 + vm.ascent()), value);
}

TokenGrowthCard::TokenGrowthCard(QWidget *parent) : QWidget(parent)
{
    PanelCard *card = OverviewParts::cardIn(this, kPadding);

    auto *titleRow = new QWidget(card);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_title = new CardTitle("Token usage", QStringLiteral("chart.line.uptrend.xyaxis"), titleRow);
    m_metric = new Segmented({0, 1}, 0, [](const QVariant &v) { return v.toInt() == 1 ? "Cost" : "Tokens"; }, titleRow);
    titleLayout->addWidget(m_title);
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_metric);
    card->addContent(titleRow);

    auto *headline = new QWidget(card);
    auto *headLayout = new QHBoxLayout(headline);
    headLayout->setContentsMargins(0, 6, 0, 0);
    headLayout->setSpacing(10);
    m_total = OverviewParts::label({}, ThemeFont::rounded(kTotalSize, QFont::DemiBold), DS::text(), headline);
    m_delta = new DeltaBadge(0, headline);
    m_vs = OverviewParts::label({}, ThemeFont::system(kVsSize), DS::muted(), headline);
    headLayout->addWidget(m_total, 0, Qt::AlignBaseline);
    headLayout->addWidget(m_delta, 0, Qt::AlignVCenter);
    headLayout->addWidget(m_vs, 0, Qt::AlignBaseline);
    headLayout->addStretch(1);
    card->addContent(headline);

    card->contentLayout()->addSpacing(18);
    m_chart = new GrowthChart(card);
    card->addContent(m_chart);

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

void TokenGrowthCard::show()
{
    const bool cost = m_metric->selection().toInt() == 1;
    m_title->setText(cost ? "Spend" : "Token usage");
    if (cost) {
        m_total->setText(Format::currency(m_totals.current.cost));
        m_delta->setValue(FigureRules::changeOrZero(m_totals.previous.cost, m_totals.current.cost));
    } else {
        m_total->setText(Format::compact(m_totals.current.tokens()));
        m_delta->setValue(
            FigureRules::changeOrZero(double(m_totals.previous.tokens()), double(m_totals.current.tokens())));
    }
    m_vs->setText("vs previous " + TimeRanges::rawValue(m_range));
    m_chart->setSeries(m_series, cost, m_range == TimeRange::y1, m_zone);
}
