/*
 * Draws a checkable button as a label beside a sliding switch, keeping the knob's place in
 * m_position, apart from the checked state. A change of state reaches follow(), which either
 * starts the spring or sets m_position at once; each value the spring emits is stored there and
 * asks for a repaint. Measuring and painting break the label with the same font, room and line
 * limit, so the height asked for fits the lines drawn.
 */
#include "theme/toggleswitch.h"

#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/focusring.h"
#include "theme/outsidetext.h"
#include "theme/shapes.h"
#include "theme/spring.h"
#include "theme/themefont.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr int kShadowRings = 2;
constexpr qreal kShadowSpread = 0.5;
constexpr float kShadowRingAlpha = 0.06f;
constexpr qreal kShadowDrop = 0.75;
constexpr qreal kLabelSize = 13.5;
constexpr qreal kLabelGap = 12;
constexpr qreal kMinimumHeight = 24;
constexpr qreal kRingMargin = 2;   // room for the focus ring right of the track
constexpr int kLabelLines = 2;     // a label too long for its row wraps once rather than being cut
constexpr qreal kOffTrackOpacity = 0.12;
constexpr qreal kDisabledOpacity = 0.45;
constexpr Spring kSlideSpring{0.3, 0.8};

QColor onTrack() { return DS::blue(); }
QColor offTrack() { return DS::withOpacity(DS::ink(), kOffTrackOpacity); }

// Blends each channel, alpha included, so the translucent off colour gains opacity as it nears the
// on colour. t must lie in 0..1, or a channel could leave the range fromRgbF accepts.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    const QColor ra = a.toRgb(), rb = b.toRgb();
    return QColor::fromRgbF(lerp(ra.redF(), rb.redF()), lerp(ra.greenF(), rb.greenF()), lerp(ra.blueF(), rb.blueF()),
                            lerp(ra.alphaF(), rb.alphaF()));
}
}

ToggleSwitch::ToggleSwitch(const QString &label, bool checked, QWidget *parent) : QAbstractButton(parent)
{
    // Made before setChecked() below, which can reach follow() and so use m_slide.
    m_slide = new SpringAnimation(kSlideSpring, this);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    setText(label);
    setCheckable(true);
    setChecked(checked);
    m_position = checked ? 1 : 0;
    setFont(ThemeFont::system(kLabelSize));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum); // taller where its label wraps
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markDrawsOwn(this);
}

bool ToggleSwitch::isAnimating() const { return m_slide->state() == QAbstractAnimation::Running; }

void ToggleSwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    follow(isChecked());
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    follow(isChecked());
}

// May run twice for one change, since the base nextCheckState() can itself call setChecked(); the
// second call finds the target already set and returns.
void ToggleSwitch::follow(bool checked)
{
    const qreal target = checked ? 1 : 0;
    const auto same = [](qreal a, qreal b) { return std::abs(a - b) < 1e-6; };
    // While sliding, the goal counts and not the place: a switch at 0.4 on its way to 1 that is
    // turned off again has end value 1, not 0, so it turns back from 0.4 without a jump.
    if (isAnimating() ? same(m_slide->endValue().toReal(), target) : same(m_position, target))
        return;
    if (isVisible()) {
        m_slide->animateTo(m_position, target);
    } else {
        m_slide->stop();
        m_position = target;
    }
    update();
}

QRectF ToggleSwitch::trackRect() const
{
    // In a widget 200 wide and 24 high the track starts at x = 200 - 2 - 36 = 162 and y = 2.
    return QRectF(width() - kRingMargin - kTrackWidth, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

void ToggleSwitch::paintSwitch(QPainter &painter, const QRectF &track, qreal position, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(kDisabledOpacity);
    // The colour stops at its two ends even while the knob overshoots them.
    const qreal t = std::clamp<qreal>(position, 0, 1);
    painter.fillPath(Shapes::capsule(track), mix(offTrack(), onTrack(), t));

    // For a 36 by 20 track with inset 2, the knob is 16 across and travels 16. The 5 % overshoot
    // is then 0.8, which stays within the inset.
    const qreal side = track.height() - 2 * kKnobInset;
    // The knob may overshoot a little on the spring, never out of the track.
    const qreal travel = track.width() - 2 * kKnobInset - side;
    const qreal x = track.left() + kKnobInset + travel * std::clamp<qreal>(position, -0.05, 1.05);
    const QRectF knob(x, track.top() + kKnobInset, side, side);
    // Shadow: black at about 12 %, one pixel down, softened by two rings.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kShadowRings; ++i) {
        // The rings reach 0.5 and 1 beyond the knob. Where both overlap, their alphas add up to
        // 0.06 + 0.06 * 0.94, about 0.116.
        const qreal spread = kShadowSpread + i * kShadowSpread;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, kShadowRingAlpha));
        painter.drawEllipse(knob.translated(0, kShadowDrop).adjusted(-spread, -spread, spread, spread));
    }
    painter.setBrush(DS::card());
    painter.drawEllipse(knob);
    painter.restore();
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QString label = OutsideText::oneLine(text());
    const qreal labelWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label) + kLabelGap;
    const qreal h = std::max({kMinimumHeight, kTrackHeight, std::ceil(metrics.height())});
    // Rounded up so that a fractional text width isn't cut: a label 80.3 wide gives 80.3 + 12 + 36
    // + 2 = 130.3, hence 131.
    return {int(std::ceil(labelWidth + kTrackWidth + kRingMargin)), int(h)};
}

QSize ToggleSwitch::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Leaves out the label, which can wrap or be cut, but keeps the track and its margin whole.
    return {int(kTrackWidth + kRingMargin), hint.height()};
}

namespace {
qreal labelRoom(int width)
{
    // A width of 200 leaves 150 for the label; below 50 the result is held at 0 rather than going
    // negative.
    return std::max<qreal>(0, width - kRingMargin - ToggleSwitch::kTrackWidth - kLabelGap);
}
} // namespace

bool ToggleSwitch::hasHeightForWidth() const
{
    return true;
}

int ToggleSwitch::heightForWidth(int width) const
{
    const int single = sizeHint().height();
    const QString label = OutsideText::oneLine(text());
    if (label.isEmpty())
        return single;
    const auto lines = ElidedLabel::layoutLines(label, font(), labelRoom(width), kLabelLines).lines.size();
    // With a line spacing of 17, two lines need 34, while one line keeps the single-line height of
    // at least 24.
    return std::max(single, int(std::ceil(lines * QFontMetricsF(font()).lineSpacing())));
}

QStringList ToggleSwitch::labelLines() const
{
    const QString label = OutsideText::oneLine(text());
    return label.isEmpty() ? QStringList() : ElidedLabel::layoutLines(label, font(), labelRoom(width()), kLabelLines).lines;
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF track = trackRect();
    const QStringList lines = labelLines();
    if (!lines.isEmpty()) {
        // The lines as one block, centred beside the track.
        const qreal step = QFontMetricsF(font()).lineSpacing();
        const qreal top = (height() - step * lines.size()) / 2;
        painter.setFont(font());
        // The label is dimmed through its own colour, as the opacity paintSwitch() sets ends with
        // its restore().
        painter.setPen(DS::withOpacity(DS::text(), isEnabled() ? 1 : kDisabledOpacity));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF lineRect(0, top + i * step, labelRoom(width()), step);
            painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
        }
    }
    paintSwitch(painter, track, m_position, isEnabled());
    if (FocusRing::shows(this))
        FocusRing::paint(painter, Shapes::capsule(track)); // on the track's edge
}

void ToggleSwitch::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    if (isAnimating()) {
        m_slide->stop();
        // A slide cut short ends at the checked state, so the switch isn't found halfway when
        // shown again.
        m_position = isChecked() ? 1 : 0;
    }
}

void ToggleSwitch::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
}

void ToggleSwitch::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
}
