#include "notch/notchexpandedview.h"

#include "notch/notchcontroller.h"
#include "notch/notchgeometry.h"
#include "notch/notchmodel.h"
#include "notch/notchtabbar.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/sessionstab.h"
#include "notch/tabicon.h"
#include "theme/focusring.h"
#include "theme/cozyshadoweffect.h"

#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// --- style
constexpr int kSidePadding = 14;
constexpr int kBottomPadding = 12;
constexpr int kSpacing = 10;
constexpr qreal kBelowNotch = 8; // the header sits this much higher than the notch's lower edge
constexpr qreal kBarShadowOpacity = 0.30;
constexpr qreal kBarShadowRadius = 10;
constexpr qreal kBarShadowOffsetY = 4;

// The tab bar's drop shadow, under the bar and over the content the bar
// floats above.
class BarShadow : public QWidget
{
public:
    explicit BarShadow(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    static QMargins reach()
    {
        const int r = int(std::ceil(kBarShadowRadius));
        const int y = int(std::ceil(kBarShadowOffsetY));
        return QMargins(r, std::max(r - y, 0), r, r + y);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF bar = QRectF(rect()).marginsRemoved(QMarginsF(reach()));
        paintSoftShadow(painter, bar, bar.height() / 2, 2 * kBarShadowRadius, kBarShadowOffsetY, kBarShadowOpacity);
    }
};
}

NotchExpandedView::NotchExpandedView(NotchController &controller, const NotchViewFactory &factory, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_factory(factory)
    , m_layout(new QVBoxLayout(this))
    , m_top(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(int(NotchGeometry::kExpandedWidth));
    m_barShadow = new BarShadow(this);
    m_bar = m_factory.tabBar(controller, this);
    // The bar is placed by hand (it follows the frame); the layout keeps its room.
    m_layout->setContentsMargins(kSidePadding, 0, kSidePadding,
                                 kBottomPadding + m_bar->sizeHint().height() + kSpacing);
    m_layout->setSpacing(kSpacing);
    m_layout->addSpacerItem(m_top);
    m_layout->addWidget(m_factory.header(controller, this));
    buildTab();
    // Taller than its content while a frame moves: the room goes below it.
    m_layout->addStretch(1);
    setNotchHeight(controller.model().notchSize().height());
    connect(&controller.model(), &NotchModel::tabChanged, this, &NotchExpandedView::buildTab);
    connect(&controller.model(), &NotchModel::notchSizeChanged, this,
            [this] { setNotchHeight(m_controller.model().notchSize().height()); });
}

void NotchExpandedView::setNotchHeight(qreal height)
{
    m_top->changeSize(0, int(std::max(height - kBelowNotch, 0.0)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_layout->invalidate();
}

void NotchExpandedView::buildTab()
{
    QWidget *fresh = m_factory.tab(m_controller.model().tab(), m_controller, this);
    if (m_tab) {
        m_layout->replaceWidget(m_tab, fresh);
        m_tab->hide();
        m_tab->deleteLater(); // a click inside it may have chosen the new tab
    } else {
        m_layout->addWidget(fresh);
    }
    m_tab = fresh;
    // Drawn over the tab's content when the bar floats above it.
    m_barShadow->raise();
    m_bar->raise();
}

void NotchExpandedView::setShownBottom(std::optional<qreal> bottom)
{
    if (bottom == m_shownBottom)
        return;
    m_shownBottom = bottom;
    placeBar();
}

qreal NotchExpandedView::shownBottom() const
{
    return m_shownBottom.value_or(height());
}

int NotchExpandedView::footerTop() const
{
    const int belowTab = m_tab ? m_tab->geometry().bottom() + 1 : 0;
    return std::min(belowTab, m_barShadow->geometry().top());
}

void NotchExpandedView::focusEntry()
{
    if (isHidden()) {
        m_focusEntryDue = true; // it shows once its fade-in is over
        return;
    }
    m_focusEntryDue = false;
    QWidget *target = nullptr;
    if (auto *sessions = qobject_cast<SessionsTab *>(m_tab))
        target = sessions->firstPending();
    if (!target) {
        if (auto *bar = qobject_cast<NotchTabBar *>(m_bar))
            target = bar->tabButton(m_controller.model().tab());
    }
    if (!target)
        return;
    // Reached as by the keyboard: the ring shows where the focus is.
    FocusRing::setKeyboardMode(true);
    target->setFocus(Qt::TabFocusReason);
}

void NotchExpandedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusEntryDue)
        focusEntry();
}

void NotchExpandedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void NotchExpandedView::placeBar()
{
    const QSize size = m_bar->sizeHint();
    const int bottom = int(std::lround(shownBottom())) - kBottomPadding;
    const QRect bar(QPoint((width() - size.width()) / 2, bottom - size.height()), size);
    if (m_bar->geometry() != bar) {
        m_bar->setGeometry(bar);
        m_barShadow->setGeometry(bar.marginsAdded(BarShadow::reach()));
    }
}
