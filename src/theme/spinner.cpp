/*
 * Draws a ring of spokes and moves the bright one round on a timer. A timeout advances the phase
 * by one and asks for a repaint, and paintEvent() hands phase and colour to the static paint(),
 * which needs no widget. Showing starts the timer and hiding stops it; the phase is kept, so a
 * spinner shown again goes on from where it stopped.
 */
#include "theme/spinner.h"

#include "theme/ds.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// --- style
constexpr int kSmallSide = 16;
constexpr int kRegularSide = 32;
constexpr qreal kInnerRadius = 0.42;   // of half the side
constexpr qreal kSpokeWidth = 0.16;    // of half the side
constexpr qreal kDimmest = 0.22;
}

Spinner::Spinner(Size size, QWidget *parent) : QWidget(parent), m_size(size), m_color(DS::muted())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer = new QTimer(this);
    m_timer->setInterval(kStepMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
}

int Spinner::side(Size size) { return size == Size::Small ? kSmallSide : kRegularSide; }

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool Spinner::isSpinning() const { return m_timer->isActive(); }

void Spinner::paint(QPainter &painter, const QRectF &box, const QColor &color, int phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = std::min(box.width(), box.height()) / 2;
    // The floor keeps small spokes visible: a side of 16 has half 8 and would give only 1.28 px.
    const qreal width = std::max<qreal>(1.5, half * kSpokeWidth);
    const qreal inner = half * kInnerRadius;
    // The round cap reaches half the pen's width past the end of the line, so the line stops that
    // much short of the edge.
    const qreal outer = half - width / 2;
    painter.translate(box.center());
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at phase is the head; those behind it fade towards the tail.
        const int behind = ((phase - i) % kSpokes + kSpokes) % kSpokes;
        // Runs from 1 at the head to kDimmest at the spoke 7 behind: at phase 0, spoke 1 is (-1 +
        // 8) % 8 = 7 behind and gets 0.22.
        const qreal opacity = 1 - (1 - kDimmest) * behind / (kSpokes - 1);
        // The quarter turn back puts spoke 0 at the top.
        const qreal angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(DS::withOpacity(color, opacity), width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(direction * inner, direction * outer);
    }
    painter.restore();
}

QSize Spinner::sizeHint() const { return {side(m_size), side(m_size)}; }

QSize Spinner::minimumSizeHint() const { return sizeHint(); }

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int s = side(m_size);
    paint(painter, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), m_color, m_phase);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
