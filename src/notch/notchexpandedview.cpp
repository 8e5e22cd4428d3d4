#include "notch/notchexpandedview.h"

#include "notch/notchcontroller.h"
#include "notch/notchgeometry.h"
#include "notch/notchmodel.h"

#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// --- style
constexpr int kSidePadding = 14;
constexpr int kBottomPadding = 12;
constexpr int kSpacing = 10;
constexpr qreal kBelowNotch = 8; // the header sits this much higher than the notch's lower edge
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
    m_layout->setContentsMargins(kSidePadding, 0, kSidePadding, kBottomPadding);
    m_layout->setSpacing(kSpacing);
    m_layout->addSpacerItem(m_top);
    m_layout->addWidget(m_factory.header(controller, this));
    buildTab();
    m_layout->addWidget(m_factory.tabBar(controller, this), 0, Qt::AlignHCenter);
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
}
