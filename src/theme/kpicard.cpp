/*
 * Builds a card from a header row and a body that addContent() fills, in a plain or a hero look
 * fixed at construction. The hero flag chooses the header's colours, the body's environment
 * setting and the background. The pointer entering or leaving starts a spring whose values become
 * the scale of the shadow effect, so hovering doesn't disturb the layout.
 */
#include "theme/kpicard.h"

#include "theme/capsulelabel.h"
#include "theme/cozyshadoweffect.h"
#include "theme/ds.h"
#include "theme/environment.h"
#include "theme/iconchip.h"
#include "theme/spring.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {
constexpr qreal kRadius = 22;
constexpr qreal kHoverScale = 1.015;
const QColor white = Qt::white;
}

KPICard::KPICard(const QString &title, std::optional<QString> trailing, std::optional<QString> trailingIcon,
                 std::optional<QString> icon, bool hero, QWidget *parent)
    : CozySurface(hero ? QBrush(Qt::transparent) : QBrush(DS::card()), kRadius, parent), m_hero(hero)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(9);
    row->setContentsMargins(0, 0, 0, 14);
    if (icon)
        row->addWidget(new IconChip(*icon, hero ? DS::withOpacity(white, 0.22) : DS::ink(), white, 26, this));
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ThemeFont::system(14, QFont::Medium));
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Keeps a narrow card from squeezing the title below its text width. The value belongs to this
    // text, so setTitle() has to work it out again.
    m_title->setMinimumWidth(m_title->sizeHint().width());
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, hero ? white : DS::text());
    m_title->setPalette(palette);
    row->addWidget(m_title);
    row->addStretch(1);
    // Made even when there is no trailing text and merely hidden, so that setTrailing() can show
    // it later.
    m_trailing = new CapsuleLabel(trailing.value_or(QString()), ThemeFont::system(11, QFont::Medium),
                                  QMarginsF(8, 3, 8, 3), hero ? white : DS::muted(),
                                  hero ? DS::withOpacity(white, 0.2) : DS::withOpacity(DS::track(), 0.8), this);
    m_trailing->setVisible(trailing.has_value());
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    if (trailingIcon)
        row->addWidget(new SymbolView(*trailingIcon, 12, hero ? white : DS::muted(), this), 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_body = new QWidget(this);
    Environment::setOnHero(m_body, hero);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    // Packs the content into the top left corner instead of spreading it over the body.
    m_bodyLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_body, 1);

    m_hoverAnimation = new SpringAnimation({0.35, 0.7}, this);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { shadowEffect()->setScale(value.toReal()); });
}

QString KPICard::title() const { return m_title->text(); }

void KPICard::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setMinimumWidth(m_title->sizeHint().width());
}

void KPICard::setTrailing(const std::optional<QString> &trailing)
{
    m_trailing->setText(trailing.value_or(QString()));
    m_trailing->setVisible(trailing.has_value());
}

// The layout makes the widget a child of the body, which then owns it.
void KPICard::addContent(QWidget *widget) { m_bodyLayout->addWidget(widget); }

qreal KPICard::hoverScale() const { return shadowEffect()->scale(); }

void KPICard::paintBackground(QPainter &painter, const QPainterPath &shape)
{
    // A hero card hands its base class a transparent brush, so its gradient and glow are painted
    // here instead.
    if (!m_hero) {
        CozySurface::paintBackground(painter, shape);
        return;
    }
    const QRectF r = rect();
    painter.fillPath(shape, DS::heroGradient(r));
    // A white circle (at most 180 px across) blurred by 50 px, 100 px right
    // of and 80 px above the centre.
    const qreal diameter = std::min<qreal>(180, r.height());
    const QPointF centre = r.center() + QPointF(100, -80);
    // The blur reaches 50 px beyond the circle. For a card 200 px high the diameter is 180 and the
    // reach 90 + 50 = 140, which puts the circle's edge at 90 / 140 = 0.64 of the gradient.
    const qreal reach = diameter / 2 + 50;
    QRadialGradient glow(centre, reach);
    const qreal edge = diameter / 2 / reach;
    glow.setColorAt(0, DS::withOpacity(white, 0.08));
    // Lies 25 px inside the edge, at 0.46 in that example. On a card less than 50 px high it would
    // be negative, which a gradient doesn't accept, hence the 0.
    glow.setColorAt(std::max<qreal>(0, edge - 25 / reach), DS::withOpacity(white, 0.07));
    glow.setColorAt(edge, DS::withOpacity(white, 0.04));
    glow.setColorAt(1, Qt::transparent);
    // Filled through the card's shape, which cuts off the glow at the rounded border; on cards
    // lower than 160 px even its centre lies above the top.
    painter.fillPath(shape, glow);
}

void KPICard::enterEvent(QEnterEvent *event)
{
    CozySurface::enterEvent(event);
    setHovering(true);
}

void KPICard::leaveEvent(QEvent *event)
{
    CozySurface::leaveEvent(event);
    setHovering(false);
}

void KPICard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Starts from the scale shown now: if the pointer leaves when the card has reached 1.008, it
    // returns from there without a jump.
    m_hoverAnimation->animateTo(shadowEffect()->scale(), hovering ? kHoverScale : 1.0);
}
