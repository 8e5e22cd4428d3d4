#include "theme/titledcard.h"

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
// --- style
constexpr qreal kRadius = 22;
constexpr qreal kHoverScale = 1.015;
constexpr Spring kHoverSpring{0.35, 0.7};
constexpr int kPadding = 18;
constexpr int kTitleSpacing = 9;
constexpr int kTitleRowBottom = 14;
constexpr int kWrappedRowGap = 6;
constexpr qreal kChipSize = 26;
constexpr qreal kChipTintOnHero = 0.22;
constexpr qreal kTitleSize = 14;
constexpr qreal kTrailingSize = 11;
constexpr QMarginsF kTrailingPadding{8, 3, 8, 3};
constexpr qreal kTrailingFillOnHero = 0.2;
constexpr qreal kTrailingFillOpacity = 0.8;
constexpr qreal kTrailingIconSize = 12;
// The hero's glow: a white circle (at most kGlowDiameter across) blurred by
// kGlowBlur, kGlowOffset from the centre.
constexpr qreal kGlowDiameter = 180;
constexpr qreal kGlowBlur = 50;
constexpr QPointF kGlowOffset{100, -80};
constexpr qreal kGlowInnerFade = 25;
constexpr qreal kGlowCentre = 0.08;
constexpr qreal kGlowInner = 0.07;
constexpr qreal kGlowEdge = 0.04;
const QColor white = Qt::white;

// The body's column, its content at the top of the card. A layout's own top
// alignment would lay the content out in the height of its size hint, and
// a row of wrapped text that needs more at the width it gets (narrower than
// its hint guessed) would be squeezed: here the content gets the height for
// its width. Content with a row that grows (a stretch) takes the whole body.
class TopColumn : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;

    void setGeometry(const QRect &rect) override
    {
        QRect placed = rect;
        if (!(expandingDirections() & Qt::Vertical)) {
            int width = rect.width();
            if ((alignment() & Qt::AlignHorizontal_Mask) && !(expandingDirections() & Qt::Horizontal))
                width = std::min(width, sizeHint().width());
            placed.setHeight(std::min(rect.height(), hasHeightForWidth() ? heightForWidth(width) : sizeHint().height()));
        }
        // Content taller than a layout can measure (a table of thousands of
        // rows) would be centred in the body: it starts at the top too.
        placed.setHeight(std::min(placed.height(), maximumSize().height()));
        QVBoxLayout::setGeometry(placed);
    }
};
}

TitledCard::TitledCard(const QString &title, std::optional<QString> trailing, std::optional<QString> trailingIcon,
                 std::optional<QString> icon, bool hero, QWidget *parent)
    : CozySurface(hero ? QBrush(Qt::transparent) : QBrush(DS::card()), kRadius, parent), m_hero(hero)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    m_titleRow = row;
    row->setSpacing(kTitleSpacing);
    row->setContentsMargins(0, 0, 0, kTitleRowBottom);
    if (icon)
        row->addWidget(new IconChip(*icon, hero ? DS::withOpacity(white, kChipTintOnHero) : DS::ink(), white, kChipSize,
                                    this));
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ThemeFont::system(kTitleSize, QFont::Medium));
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_title->setMinimumWidth(m_title->sizeHint().width());
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, hero ? white : DS::text());
    m_title->setPalette(palette);
    row->addWidget(m_title);
    row->addStretch(1);
    m_trailing = new CapsuleLabel(trailing.value_or(QString()), ThemeFont::system(kTrailingSize, QFont::Medium),
                                  kTrailingPadding, hero ? white : DS::muted(),
                                  hero ? DS::withOpacity(white, kTrailingFillOnHero)
                                       : DS::withOpacity(DS::track(), kTrailingFillOpacity),
                                  this);
    m_trailing->setVisible(trailing.has_value());
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    if (trailingIcon)
        row->addWidget(new SymbolView(*trailingIcon, kTrailingIconSize, hero ? white : DS::muted(), this), 0,
                       Qt::AlignVCenter);
    column->addLayout(row);
    // Where the trailing capsule goes when it may wrap and the row is too narrow.
    m_wrappedRow = new QHBoxLayout;
    m_wrappedRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_wrappedRow);

    m_body = new QWidget(this);
    Environment::setOnHero(m_body, hero);
    m_bodyLayout = new TopColumn(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_bodyLayout->setAlignment(Qt::AlignLeft);
    column->addWidget(m_body, 1);

    m_hoverAnimation = new SpringAnimation(kHoverSpring, this);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { shadowEffect()->setScale(value.toReal()); });
}

QString TitledCard::title() const { return m_title->text(); }

void TitledCard::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setMinimumWidth(m_title->sizeHint().width());
}

void TitledCard::setTrailing(const std::optional<QString> &trailing)
{
    m_trailing->setText(trailing.value_or(QString()));
    m_trailing->setVisible(trailing.has_value());
    placeTrailing();
}

void TitledCard::setTrailingWraps(bool wraps)
{
    m_trailingWraps = wraps;
    placeTrailing();
}

int TitledCard::titleRowWidth() const
{
    // The whole row on one line: every item at its preferred width.
    int width = 0;
    int items = 0;
    for (int i = 0; i < m_titleRow->count(); ++i) {
        QLayoutItem *item = m_titleRow->itemAt(i);
        if (!item->widget() || item->widget()->isHidden())
            continue;
        width += item->widget()->sizeHint().width();
        ++items;
    }
    if (m_trailing->parentWidget() && m_wrappedRow->indexOf(m_trailing) >= 0 && !m_trailing->isHidden()) {
        width += m_trailing->sizeHint().width();
        ++items;
    }
    return width + kTitleSpacing * std::max(0, items - 1);
}

void TitledCard::placeTrailing()
{
    const bool wrap = m_trailingWraps && width() - 2 * kPadding < titleRowWidth();
    const bool wrapped = m_wrappedRow->indexOf(m_trailing) >= 0;
    if (wrap == wrapped)
        return;
    if (wrap) {
        m_titleRow->removeWidget(m_trailing);
        m_wrappedRow->addWidget(m_trailing, 0, Qt::AlignLeft);
        m_wrappedRow->setContentsMargins(0, 0, 0, kTitleRowBottom);
        m_titleRow->setContentsMargins(0, 0, 0, kWrappedRowGap);
    } else {
        m_wrappedRow->removeWidget(m_trailing);
        // Back after the stretch, before a trailing symbol.
        const int stretch = [this] {
            for (int i = 0; i < m_titleRow->count(); ++i)
                if (m_titleRow->itemAt(i)->spacerItem())
                    return i;
            return m_titleRow->count() - 1;
        }();
        m_titleRow->insertWidget(stretch + 1, m_trailing, 0, Qt::AlignVCenter);
        m_wrappedRow->setContentsMargins(0, 0, 0, 0);
        m_titleRow->setContentsMargins(0, 0, 0, kTitleRowBottom);
    }
}

void TitledCard::resizeEvent(QResizeEvent *event)
{
    CozySurface::resizeEvent(event);
    placeTrailing();
}

QSize TitledCard::minimumSizeHint() const
{
    QSize size = CozySurface::minimumSizeHint();
    if (!m_trailingWraps || m_trailing->isHidden())
        return size;
    if (m_titleRow->indexOf(m_trailing) >= 0) {
        // The card is as narrow as it is with the capsule wrapped, whichever
        // row holds it now: a band that gives its cards their minimum width
        // must let them narrow enough to wrap.
        int row = 0;
        int items = 0;
        for (int i = 0; i < m_titleRow->count(); ++i) {
            const QWidget *widget = m_titleRow->itemAt(i)->widget();
            if (!widget || widget == m_trailing || widget->isHidden())
                continue;
            row += std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
            ++items;
        }
        row += kTitleSpacing * std::max(0, items - 1);
        const int body = std::max(m_body->minimumWidth(), m_body->minimumSizeHint().width());
        size.setWidth(std::max(row, body) + 2 * kPadding);
    }
    // Wrapped, the capsule sits on its own line: the card still holds it whole.
    size.setWidth(std::max(size.width(), m_trailing->sizeHint().width() + 2 * kPadding));
    return size;
}

void TitledCard::addContent(QWidget *widget) { m_bodyLayout->addWidget(widget); }

qreal TitledCard::hoverScale() const { return shadowEffect()->scale(); }

void TitledCard::paintBackground(QPainter &painter, const QPainterPath &shape)
{
    if (!m_hero) {
        CozySurface::paintBackground(painter, shape);
        return;
    }
    const QRectF r = rect();
    painter.fillPath(shape, DS::heroGradient(r));
    const qreal diameter = std::min<qreal>(kGlowDiameter, r.height());
    const QPointF centre = r.center() + kGlowOffset;
    const qreal reach = diameter / 2 + kGlowBlur;
    QRadialGradient glow(centre, reach);
    const qreal edge = diameter / 2 / reach;
    glow.setColorAt(0, DS::withOpacity(white, kGlowCentre));
    glow.setColorAt(std::max<qreal>(0, edge - kGlowInnerFade / reach), DS::withOpacity(white, kGlowInner));
    glow.setColorAt(edge, DS::withOpacity(white, kGlowEdge));
    glow.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, glow);
}

void TitledCard::enterEvent(QEnterEvent *event)
{
    CozySurface::enterEvent(event);
    setHovering(true);
}

void TitledCard::leaveEvent(QEvent *event)
{
    CozySurface::leaveEvent(event);
    setHovering(false);
}

void TitledCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // A card with its shadow off (one too tall to render whole) shows no lift:
    // each step of the motion would only repaint the page around it.
    if (!shadowEffect()->isEnabled()) {
        m_hoverAnimation->stop();
        shadowEffect()->setScale(1.0);
        return;
    }
    m_hoverAnimation->animateTo(shadowEffect()->scale(), hovering ? kHoverScale : 1.0);
}
