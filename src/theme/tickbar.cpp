/*
 * Lays out and paints a progress bar of ticks from a Params value and a shown factor. The static
 * functions do the geometry and colours without a widget; the widget supplies its own parameters
 * and a factor that m_appear drives after the first show.
 */
#include "theme/tickbar.h"

#include "theme/ds.h"
#include "theme/environment.h"
#include "theme/shapes.h"
#include "theme/spring.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr qreal kPastMarkerOpacity = 0.35;
constexpr qreal kUnlitOnHeroOpacity = 0.28;
constexpr qreal kMarkerWidth = 4;
constexpr qreal kMinTickWidth = 3;
constexpr qreal kSpacing = 4;
constexpr qreal kShortFactor = 0.62;
}

TickBar::TickBar(double progress, const QColor &color, int ticks, std::optional<QList<QColor>> gradient,
                 std::optional<double> marker, QWidget *parent)
    : QWidget(parent), m_params{progress, color, ticks, std::move(gradient), marker}
{
    PaintedParts::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_appear = new SpringAnimation({0.8, 0.75}, this);
    connect(m_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

// The appear animation isn't restarted: new values are painted with the current shown factor.
void TickBar::setParams(const Params &params)
{
    if (params == m_params)
        return;
    m_params = params;
    update();
}

QColor TickBar::fill(const Params &params, int, double t, double shown, bool onHero)
{
    if (params.gradient) {
        const auto &colors = *params.gradient;
        if (colors.isEmpty())
            return Qt::transparent;
        const int n = int(colors.size());
        // Three colours at t = 0.5 give trunc(1.5) = 1, the middle one. The min keeps t = 1 inside
        // the list.
        const int k = std::min(n - 1, int(std::trunc(n * t)));
        const double limit = params.marker.value_or(1.0);
        return t < limit ? colors[k] : DS::withOpacity(colors[k], kPastMarkerOpacity);
    }
    const bool lit = params.progress * shown > t;
    if (onHero)
        return lit ? QColor(Qt::white) : DS::withOpacity(Qt::white, kUnlitOnHeroOpacity);
    return lit ? params.color : DS::track();
}

QList<TickBar::Tick> TickBar::layoutTicks(const Params &params, qreal width, double shown, bool onHero)
{
    QList<Tick> result;
    const int n = params.ticks;
    if (n <= 0 || (params.gradient && params.gradient->isEmpty()))
        return result;
    // Ten ticks in 160 px are (160 - 36) / 10 = 12.4 wide. In 60 px the minimum of 3 applies and
    // the row takes 66, more than its width.
    const qreal w = std::max<qreal>(kMinTickWidth, (width - kSpacing * (n - 1)) / n);
    const double reach = params.marker ? std::max(params.progress, *params.marker) : std::max(params.progress, 0.0);
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        // Height follows the further of progress and marker, colour only progress. With ten ticks,
        // progress 0.5 and marker 0.7, ticks 0 to 7 are tall but only 0 to 4 are lit. The small
        // addend makes a tick exactly at the reach tall.
        const bool tall = params.gradient.has_value() || shown * reach + 0.0001 > t;
        const qreal h = tall ? kBarHeight : kShortFactor * kBarHeight;
        result.append({QRectF(i * (w + kSpacing), (kBarHeight - h) / 2, w, h), fill(params, i, t, shown, onHero), tall});
    }
    return result;
}

std::optional<QRectF> TickBar::markerRect(const Params &params, qreal width)
{
    if (!params.marker)
        return std::nullopt;
    // Centred on its position: 0.5 of 160 px starts at 78. Values above 1 stop at the trailing
    // edge.
    const qreal x = std::min(*params.marker, 1.0) * width - kMarkerWidth / 2;
    return QRectF(x, -kOverhang, kMarkerWidth, kBarHeight + 2 * kOverhang);
}

void TickBar::paint(QPainter &painter, const QRectF &barRect, const Params &params, double shown, bool onHero)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(barRect.topLeft());
    for (const Tick &tick : layoutTicks(params, barRect.width(), shown, onHero))
        painter.fillPath(Shapes::capsule(tick.rect), tick.color);
    if (const auto marker = markerRect(params, barRect.width()))
        painter.fillPath(Shapes::capsule(*marker), onHero ? QColor(Qt::white) : DS::ink());
    painter.restore();
}

QSize TickBar::sizeHint() const { return {160, int(kBarHeight + 2 * kOverhang)}; }

QSize TickBar::minimumSizeHint() const { return {0, int(kBarHeight + 2 * kOverhang)}; }

void TickBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Starting kOverhang down leaves room for the marker, whose top is at -kOverhang relative to
    // the bar.
    paint(painter, QRectF(0, kOverhang, width(), kBarHeight), m_params, m_shown, Environment::onHero(this));
}

void TickBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as returning to a tab, keep the bar as it is.
    if (m_appeared)
        return;
    m_appeared = true;
    // With this as context, the call is dropped if the widget is destroyed during the wait.
    QTimer::singleShot(100, this, [this] { m_appear->animateTo(0.0, 1.0); });
}
