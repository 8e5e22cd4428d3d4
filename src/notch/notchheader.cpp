/*
 * Lays out the row of buttons and usage chips and paints the title itself, over an empty slot
 * widget that only reserves its room. Clicks write to the model or the store; the title and the
 * pin button's look change only when the model signals back. Two animations run beside this, one
 * for the title's cross-fade and one for the refresh icon, and hiding the row puts both at their
 * end state.
 */
#include "notch/notchheader.h"

#include "notch/notchcontroller.h"
#include "notch/notchiconbutton.h"
#include "notch/notchmodel.h"
#include "notch/usagechips.h"
#include "store/appstore.h"
#include "theme/accessiblerole.h"
#include "theme/ds.h"
#include "theme/themefont.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {
// --- style
constexpr int kSpacing = 10;
constexpr int kHorizontalPadding = 4;
constexpr int kHeight = 26;
constexpr qreal kTitleSize = 15;
constexpr int kTitleFadeMs = 200;
constexpr int kSpinMs = 600;
constexpr qreal kTurn = 360;
const QString kRefreshSymbol = QStringLiteral("arrow.triangle.2.circlepath");
const QString kPinSymbol = QStringLiteral("pin");
const QString kPinnedSymbol = QStringLiteral("pin.fill");
const QString kDashboardSymbol = QStringLiteral("rectangle.grid.1x2");
const QString kSettingsSymbol = QStringLiteral("gearshape");
const QString kPinTip = QStringLiteral("Keep the panel open");
const QString kDashboardTip = QStringLiteral("Open dashboard");

// Measuring and painting share this font; if they differed, the slot would no longer fit the drawn
// title.
QFont titleFont() { return ThemeFont::system(kTitleSize, QFont::DemiBold); }

// The title's own width: the refresh button follows it at the row's spacing.
int titleWidth(const QString &title)
{
    // Rounded up so that a fractional advance still fits: 61.2 gives a slot of 62.
    return int(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(title)));
}
}

// The initialisers lean on the order of declaration: m_model and m_store come before the title and
// the chips that are built from them.
NotchHeader::NotchHeader(NotchController &controller, QWidget *parent)
    : QWidget(parent)
    , m_model(controller.model())
    , m_store(controller.store())
    , m_title(NotchTabs::rawValue(m_model.tab()))
    , m_titleSlot(new QWidget(this))
    , m_refresh(new NotchIconButton(kRefreshSymbol, false, this))
    , m_chips(new UsageChips(m_store, this))
    , m_pin(new NotchIconButton(kPinSymbol, false, this))
    , m_dashboard(new NotchIconButton(kDashboardSymbol, false, this))
    , m_settings(new NotchIconButton(kSettingsSymbol, false, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleSlot->setFixedSize(titleWidth(m_title), kHeight);
    m_titleSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pin->setTip(kPinTip);
    m_dashboard->setTip(kDashboardTip);
    m_dashboard->setAccessibleName(kDashboardTip);
    m_pin->setAccessibleName(kPinTip);
    AccessibleRole::set(m_pin, QAccessible::CheckBox); // says whether the panel is kept open
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    m_settings->setAccessibleName(QStringLiteral("Settings"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    row->setSpacing(kSpacing);
    row->addWidget(m_titleSlot);
    row->addWidget(m_refresh);
    row->addWidget(m_chips);
    row->addStretch(1);
    row->addWidget(m_pin);
    row->addWidget(m_dashboard);
    row->addWidget(m_settings);

    m_titleAnimation.setDuration(kTitleFadeMs);
    // The area is taken before and after the step because titleRect() narrows once the fade
    // reaches 1. Going from a title 80 wide to one 50 wide, the last step must still repaint 80,
    // or the end of the old title would stay on screen.
    connect(&m_titleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const QRectF before = titleRect();
        m_titleFade = value.toReal();
        update(before.united(titleRect()).toAlignedRect());
    });
    m_spin.setDuration(kSpinMs);
    m_spin.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_spin, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_refresh->setSymbolRotation(value.toReal()); });

    connect(m_refresh, &QAbstractButton::clicked, this, &NotchHeader::refresh);
    // Only the model is written here; followPin() updates the button when pinnedChanged arrives,
    // so a pin changed elsewhere shows the same way.
    connect(m_pin, &QAbstractButton::clicked, this, [this] { m_model.setPinned(!m_model.pinned()); });
    connect(m_dashboard, &QAbstractButton::clicked, this, [this] {
        if (const auto &open = m_store.onOpenDashboard())
            open();
    });
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        // The page is chosen before the dashboard opens, and it stays chosen even when no open
        // handler is set.
        m_store.setDashPage(DashPage::settings);
        if (const auto &open = m_store.onOpenDashboard())
            open();
    });
    connect(&m_model, &NotchModel::tabChanged, this, &NotchHeader::followTab);
    connect(&m_model, &NotchModel::pinnedChanged, this, &NotchHeader::followPin);
    // The signal reports later changes only, so the present state is fetched once here.
    followPin();
}

QSize NotchHeader::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), kHeight);
}

void NotchHeader::refresh()
{
    // The flag picks the resting angle rather than telling that a turn is running: the first click
    // turns from 0 to 360, the next one back to 0. Both angles look alike at rest. A click in
    // mid-turn, say at 120, hands over that angle as the start, so the icon needn't jump.
    m_spinning = !m_spinning;
    const qreal target = m_spinning ? kTurn : 0;
    if (isVisible()) {
        Motion::restart(m_spin, m_refresh->symbolRotation(), target, m_spin.duration());
    } else {
        m_spin.stop();
        m_refresh->setSymbolRotation(target);
    }
    // The index refresh applies itself when it arrives; the scan starts at once beside it.
    m_store.refreshIndex(true);
    m_store.refreshProcesses();
}

void NotchHeader::followTab()
{
    const QString title = NotchTabs::rawValue(m_model.tab());
    if (title == m_title)
        return;
    // A change during a fade drops the oldest title: the one that was coming in becomes the
    // previous title, and the fade begins again at 0.
    m_previousTitle = m_title;
    m_title = title;
    m_titleSlot->setFixedWidth(titleWidth(title));
    m_titleAnimation.stop();
    if (isVisible()) {
        m_titleAnimation.setStartValue(0.0);
        m_titleAnimation.setEndValue(1.0);
        m_titleAnimation.start();
    } else {
        // Nobody sees a fade while hidden, so the new title counts as fully shown at once.
        m_titleFade = 1;
    }
    update(titleRect().toAlignedRect());
}

void NotchHeader::followPin()
{
    const bool pinned = m_model.pinned();
    m_pin->setActive(pinned);
    AccessibleRole::setChecked(m_pin, pinned);
    m_pin->setSymbol(pinned ? kPinnedSymbol : kPinSymbol);
}

QRectF NotchHeader::titleRect() const
{
    // A longer title fading out reaches past the slot of the new one.
    QRectF box(m_titleSlot->geometry());
    // During a fade from 80 to 50 wide this gives 80; at fade 1 the previous title no longer
    // counts and it gives 50.
    box.setWidth(std::max(titleWidth(m_title), m_titleFade < 1 ? titleWidth(m_previousTitle) : 0));
    return box;
}

void NotchHeader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A turn cut short by hiding is finished at its target angle, or the icon would be tilted when
    // the row shows again.
    if (m_spin.state() == QAbstractAnimation::Running) {
        m_spin.stop();
        m_refresh->setSymbolRotation(m_spinning ? kTurn : 0);
    }
    m_titleAnimation.stop();
    m_titleFade = 1;
}

void NotchHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(titleFont());
    painter.setPen(DS::notchText());
    const QRectF box = titleRect();
    // Without clipping, a title may draw past its box instead of being cut off.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (m_titleFade < 1) {
        // The two opacities add up to 1: at a fade of 0.25 the previous title is drawn at 0.75 and
        // the current one at 0.25.
        painter.setOpacity(1 - m_titleFade);
        painter.drawText(box, flags, m_previousTitle);
    }
    painter.setOpacity(m_titleFade);
    painter.drawText(box, flags, m_title);
}
