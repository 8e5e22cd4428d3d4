/*
 * Draws a row of labels on a capsule track and lets a click, an arrow key or an accessible press
 * pick one. All three meet in choose(), which moves m_selection, starts the slide and emits
 * selectionChanged; setSelection() jumps without slide or signal. segmentRects() is the one source
 * of layout for painting, hit testing, size and accessible parts. While a slide runs,
 * m_animatedCapsule overrides the capsule's place; once it is cleared, the place follows from the
 * selection again.
 */
#include "theme/segmented.h"

#include "theme/ds.h"
#include "theme/focusring.h"
#include "theme/shapes.h"
#include "theme/spring.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace {
// --- style
constexpr qreal kLabelSize = 13;
constexpr qreal kTrackOpacity = 0.75;
constexpr int kShadowRings = 3;
constexpr qreal kShadowSpread = 1.5;
constexpr qreal kShadowDrop = 1;
constexpr float kShadowAlpha = 0.08f;
constexpr qreal kRingInset = FocusRing::kInset;
constexpr qreal kPadding = 3;
constexpr qreal kSpacing = 2;
constexpr qreal kSegmentPadding = 12;
constexpr qreal kSegmentHeight = 28;

QFont labelFont(bool selected) { return ThemeFont::system(kLabelSize, selected ? QFont::DemiBold : QFont::Normal); }
}

Segmented::Segmented(const QVariantList &options, const QVariant &selection, Label label, QWidget *parent)
    : QWidget(parent), m_options(options), m_selection(selection), m_label(std::move(label))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markDrawsOwn(this);
    PaintedParts::install();
    // Named by what it offers ("7D, 4W, 1Y") until its owner names what it switches.
    QStringList labels;
    for (const QVariant &option : m_options)
        labels.append(labelFor(option));
    setAccessibleName(labels.join(QStringLiteral(", ")));
    m_slide = new SpringAnimation({0.32, 0.78}, this);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_animatedCapsule = value.toRectF();
        update();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_animatedCapsule.reset();
        update();
    });
}

QString Segmented::labelFor(const QVariant &option) const { return m_label ? m_label(option) : option.toString(); }

void Segmented::setSelection(const QVariant &selection)
{
    if (selection == m_selection)
        return;
    const std::optional<int> before = selectedIndex();
    // A stopped animation does not emit finished, so the override is dropped by hand here. Left
    // set, it would hold the capsule where the slide broke off.
    m_slide->stop();
    m_animatedCapsule.reset();
    m_selection = selection;
    update();
    announce(before);
}

void Segmented::announce(std::optional<int> before)
{
    const std::optional<int> after = selectedIndex();
    if (before == after)
        return;
    // Runs after m_selection has moved. Going from segment 0 to 2 reports 0 as unchecked and 2 as
    // checked; a side without a selection is skipped.
    for (const std::optional<int> &segment : {before, after}) {
        if (segment)
            PaintedParts::announceChecked(this, *segment);
    }
}

PaintedParts::Part Segmented::part(int index) const
{
    const auto selected = selectedIndex();
    return {QAccessible::RadioButton, labelFor(m_options.at(index)), segmentRects().at(index), true,
            selected && *selected == index};
}

std::optional<int> Segmented::selectedIndex() const
{
    const auto index = m_options.indexOf(m_selection);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

QList<QRectF> Segmented::segmentRects() const
{
    // Segments are as wide as their label in the selected weight, so they
    // keep their place when the selection moves.
    const QFontMetricsF metrics(labelFont(true));
    QList<QRectF> rects;
    qreal x = kPadding;
    for (const QVariant &option : m_options) {
        // Rounded up so that the label fits. A label 20.3 px wide gives 21 + 24 = 45: the first
        // segment spans 3 to 48 and the next one starts at 50.
        const qreal w = std::ceil(metrics.horizontalAdvance(labelFor(option))) + 2 * kSegmentPadding;
        rects.append(QRectF(x, kPadding, w, kSegmentHeight));
        x += w + kSpacing;
    }
    return rects;
}

std::optional<QRectF> Segmented::capsuleRect() const
{
    if (m_animatedCapsule)
        return m_animatedCapsule;
    const auto index = selectedIndex();
    if (!index)
        return std::nullopt;
    return segmentRects().at(*index);
}

QSize Segmented::sizeHint() const
{
    const auto rects = segmentRects();
    const qreal w = rects.isEmpty() ? 2 * kPadding : rects.last().right() + kPadding;
    return {int(std::ceil(w)), int(kSegmentHeight + 2 * kPadding)};
}

QSize Segmented::minimumSizeHint() const { return sizeHint(); }

void Segmented::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = sizeHint();
    painter.fillPath(Shapes::capsule(QRectF(0, 0, size.width(), size.height())), DS::withOpacity(DS::track(), kTrackOpacity));

    if (const auto capsule = capsuleRect()) {
        // Shadow: black at 8 %, blur 4, 1 px down.
        for (int i = 0; i < kShadowRings; ++i) {
            // The rings grow by -1.5, 0 and 1.5 px, each with a third of the alpha. Where all
            // three overlap they add up to nearly the full 8 %, and towards the rim fewer cover,
            // which fakes the blur.
            const qreal spread = -kShadowSpread + i * kShadowSpread;
            painter.fillPath(Shapes::capsule(capsule->translated(0, kShadowDrop).adjusted(-spread, -spread, spread, spread)),
                             QColor::fromRgbF(0, 0, 0, kShadowAlpha / kShadowRings));
        }
        painter.fillPath(Shapes::capsule(*capsule), DS::card());
    }

    const auto rects = segmentRects();
    const auto selected = selectedIndex();
    for (int i = 0; i < rects.size(); ++i) {
        const bool isSelected = selected && *selected == i;
        painter.setFont(labelFont(isSelected));
        painter.setPen(isSelected ? DS::text() : DS::muted());
        painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine, labelFor(m_options[i]));
    }
    if (FocusRing::shows(this))
        FocusRing::paint(painter, Shapes::capsule(QRectF(kRingInset, kRingInset, size.width() - 2 * kRingInset, size.height() - 2 * kRingInset)));
}

void Segmented::choose(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // Read before m_selection changes, because without a running slide capsuleRect() derives from
    // the selection. During a slide it returns the capsule's present place, so a second choice
    // sets off from there and does not jump.
    const std::optional<QRectF> from = capsuleRect();
    const QRectF to = segmentRects().at(index);
    const QVariant option = m_options.at(index);
    const bool changed = option != m_selection;
    const std::optional<int> before = selectedIndex();
    m_selection = option;
    // With nothing selected before there is no place to slide from, so the capsule appears at its
    // segment at once. Choosing the selected segment again in mid-slide still animates to it, but
    // emits no signal.
    if (from && *from != to) {
        m_slide->animateTo(*from, to);
    } else {
        m_slide->stop();
        m_animatedCapsule.reset();
    }
    update();
    announce(before);
    if (changed)
        emit selectionChanged(m_selection);
}

void Segmented::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Each hit area grows by 1 px sideways and 3 px up and down, so segments at 3 to 48 and 50 to
    // 95 meet at 49 with no dead gap. The first match wins on that shared edge.
    const auto rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        // The whole capsule of a segment (with half the gap) takes the click.
        if (rects[i].adjusted(-kSpacing / 2, -kPadding, kSpacing / 2, kPadding).contains(event->position())) {
            choose(i);
            return;
        }
    }
}

void Segmented::keyPressEvent(QKeyEvent *event)
{
    // An arrow moves the check and the focus together, as in a group of radio buttons.
    const int current = selectedIndex().value_or(-1);
    // Without a selection current is -1, and either direction lands on the first option: max(0,
    // -2) and min(count - 1, 0) are both 0. At the ends next equals current, so the check stops
    // there and does not wrap round.
    int next = current;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)
        next = std::max(0, current - 1);
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)
        next = std::min(int(m_options.size()) - 1, current + 1);
    else
        return QWidget::keyPressEvent(event);
    if (next == current)
        return;
    // The selection moves first because focusedPart() reports the selected index; announced
    // earlier, the focus would disagree with it.
    choose(next);
    PaintedParts::announceFocus(this, next);
}

void Segmented::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    // Screen readers land on the checked option, not on the group.
    if (const std::optional<int> selected = selectedIndex())
        PaintedParts::announceFocus(this, *selected, true);
}

void Segmented::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
