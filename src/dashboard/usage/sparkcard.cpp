/*
 * Lays out one usage figure as a card: a value that shrinks to fit, a small area chart beside it,
 * and the change with a note below. SparkCard builds these children once, and setFigure passes new
 * values down to them. FittedValue and Sparkline work out their font size or points afresh on each
 * paint, so a resize needs no stored layout. Their setters return early when the text or series is
 * unchanged.
 */
#include "dashboard/usage/sparkcard.h"

#include "store/usagepagefigures.h"
#include "theme/deltalabel.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {
// --- style
constexpr int kInsetV = 8;
constexpr int kStackSpacing = 10;
constexpr int kMinGap = 8;
constexpr int kDeltaSpacing = 4;
constexpr qreal kValueSize = 32;
constexpr qreal kValueTracking = -0.8;
constexpr qreal kValueMinScale = 0.55;
constexpr qreal kScaleStep = 0.02;
constexpr qreal kNoteSize = 13;
constexpr int kNoteLines = 2;
constexpr qreal kLineWidth = 1.5;
constexpr qreal kFillTop = 0.35;
constexpr qreal kFillBottom = 0.02;

QFont valueFont(qreal scale)
{
    QFont font = ThemeFont::system(kValueSize * scale, QFont::Medium);
    // The tracking shrinks with the font, or small sizes would look too tight: at 0.55 the size is
    // 17.6 and the tracking -0.44.
    font.setLetterSpacing(QFont::AbsoluteSpacing, kValueTracking * scale);
    return font;
}
} // namespace

// The headline figure on one line, shrinking to as little as 55 % of its size
// when the card is narrow; the sparkline beside it gives way first, so the
// figure the card is about stays whole.
class FittedValue : public QWidget, public PaintedFigure
{
public:
    explicit FittedValue(QWidget *parent) : QWidget(parent)
    {
        PaintedParts::install();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        // Both size hints are measured from the text, so the layout has to ask again; without this
        // a longer value would keep the old width and shrink needlessly.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(valueFont(1));
        // Rounding up and adding 1 gives the text a little slack, so at its hinted width it should
        // not be scaled down by a fraction of a point.
        return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 1, qCeil(metrics.height()));
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF metrics(valueFont(kValueMinScale));
        // Only the width shrinks. The height stays that of the full size, so the row keeps its
        // height when the figure is scaled.
        return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 1, sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Font sizes do not scale text widths exactly (hinting): step down
        // from the estimate until the text fits or the smallest size is reached.
        const qreal full = QFontMetricsF(valueFont(1)).horizontalAdvance(m_text);
        // Text 200 wide in a widget of 150 starts at 0.75; in one of 80 the ratio 0.4 is raised to
        // 0.55. Empty text has no width to divide by and takes 1. The max in the loop lands
        // exactly on the smallest scale, which ends it.
        qreal scale = full > 0 ? std::clamp(width() / full, kValueMinScale, 1.0) : 1.0;
        while (scale > kValueMinScale && QFontMetricsF(valueFont(scale)).horizontalAdvance(m_text) > width())
            scale = std::max(kValueMinScale, scale - kScaleStep);
        const QFont font = valueFont(scale);
        const QFontMetricsF metrics(font);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(DS::text());
        // The baseline is measured from the widget's foot, so a shrunk figure stays at the bottom,
        // level with the chart's foot. Eliding takes effect when even the smallest size is too
        // wide.
        p.drawText(QPointF(0, height() - metrics.descent()), metrics.elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

Sparkline::Sparkline(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    PaintedParts::install();
    setFixedHeight(kHeight);
    setMaximumWidth(kWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Sparkline::setSeries(const QList<double> &series)
{
    if (series == m_series)
        return;
    m_series = series;
    update();
}

void Sparkline::paintEvent(QPaintEvent *)
{
    // Inset by half the line so a line along the top or bottom shows whole.
    const qreal inset = kLineWidth / 2;
    // The points are asked for a box 52 - 1.5 = 50.5 high and then moved down by 0.75, which
    // leaves half a line free above and below.
    QList<QPointF> points = UsagePageFigures::sparkPoints(m_series, QSizeF(width(), height() - 2 * inset));
    if (points.isEmpty())
        return;
    for (QPointF &point : points)
        point.ry() += inset;
    QPainterPath line(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    // The area is closed on a copy, so the stroke at the end follows the series alone and not the
    // sides and foot of the fill.
    QPainterPath area = line;
    area.lineTo(points.last().x(), height());
    area.lineTo(points.first().x(), height());
    area.closeSubpath();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, DS::withOpacity(m_color, kFillTop));
    fill.setColorAt(1, DS::withOpacity(m_color, kFillBottom));
    p.fillPath(area, fill);
    p.setPen(QPen(m_color, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(line);
}

SparkCard::SparkCard(const QString &title, const QString &icon, const QString &deltaSuffix, const QColor &color,
                     bool spiky, QWidget *parent)
    : TitledCard(title, std::nullopt, icon, std::nullopt, false, parent)
{
    auto *content = new QWidget(body());
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, kInsetV, 0, kInsetV);
    stack->setSpacing(kStackSpacing);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_value = new FittedValue(content);
    m_chart = new Sparkline(color, content);
    // The stretch gives spare width to the value and pushes the chart to the right edge.
    top->addWidget(m_value, 1, Qt::AlignBottom);
    top->addSpacing(kMinGap);
    top->addWidget(m_chart, 0, Qt::AlignBottom);
    stack->addLayout(top);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(kDeltaSpacing);
    m_deltaLabel = new DeltaLabel(0, deltaSuffix, spiky, content);
    m_note = new ElidedLabel({}, content);
    m_note->setFont(ThemeFont::system(kNoteSize));
    m_note->setColor(DS::muted());
    // A note too long for a narrow card goes on in a second line under its first.
    m_note->setMaximumLines(kNoteLines);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Top alignment keeps the change level with the note's first line when the note wraps.
    bottom->addWidget(m_deltaLabel, 0, Qt::AlignTop);
    bottom->addWidget(m_note, 1, Qt::AlignTop);
    stack->addLayout(bottom);
    addContent(content);
}

void SparkCard::setFigure(const QString &value, double delta, const QString &note, const QList<double> &series,
                          const QString &spokenDelta, const QString &summary)
{
    m_value->setText(value);
    // Kept here because delta() answers from this field and not from the label.
    m_delta = delta;
    m_deltaLabel->setValue(delta, spokenDelta);
    m_note->setText(note);
    m_chart->setSeries(series);
    // The chart's setSeries leaves the accessible name alone, so it is set here on each call;
    // leaving out the summary clears the earlier one.
    m_chart->setAccessibleName(summary);
}

QString SparkCard::value() const { return m_value->text(); }

QString SparkCard::note() const { return m_note->text(); }
