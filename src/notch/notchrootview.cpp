#include "notch/notchrootview.h"

#include "notch/notchbackdrop.h"
#include "notch/notchcollapsedview.h"
#include "notch/notchcontroller.h"
#include "notch/notchexpandedview.h"
#include "notch/notchgeometry.h"
#include "notch/notchglance.h"
#include "notch/notchmodel.h"
#include "notch/snapshotfade.h"
#include "store/appstore.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {
// --- style
constexpr qreal kEar = NotchGeometry::kEar;
constexpr qreal kSolidBelowNotch = 44;
const SnapshotFade::Timing kExpandedFadeIn{80, 200, QEasingCurve::OutCubic};
}

NotchRootView::NotchRootView(NotchController &controller, NotchViewFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_model(controller.model())
    , m_store(controller.store())
    , m_factory(std::move(factory))
    , m_collapsed(new NotchCollapsedView(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(NotchGeometry::kPanelWidth), int(NotchGeometry::kPanelHeight));
    m_collapsed->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&m_store, &AppStore::sessionsChanged, this, &NotchRootView::scheduleGlance);
    connect(&m_store, &AppStore::permissionsChanged, this, &NotchRootView::scheduleGlance);
    connect(&m_model, &NotchModel::expandedChanged, this, &NotchRootView::switchLook);
    connect(&m_model, &NotchModel::notchSizeChanged, this, &NotchRootView::relayout);
    connect(&m_model, &NotchModel::hasNotchChanged, this, &NotchRootView::relayout);
    switchLook();
}

void NotchRootView::switchLook()
{
    if (m_model.expanded()) {
        const bool fresh = !m_expanded;
        if (fresh) {
            m_expanded = new NotchExpandedView(m_controller, m_factory, this);
            m_expanded->installEventFilter(this);
        }
        m_collapsed->hide();
        m_expanded->show();
        relayout();
        if (fresh && isVisible())
            SnapshotFade::fadeIn(m_expanded, kExpandedFadeIn);
        return;
    } else {
        if (m_expanded) {
            // Closing may come from a click inside it: let that click finish first.
            m_expanded->hide();
            m_expanded->deleteLater();
            m_expanded = nullptr;
        }
        if (m_glanceDirty)
            refreshGlance();
        m_collapsed->show();
    }
    relayout();
}

void NotchRootView::scheduleGlance()
{
    m_glanceDirty = true;
    if (m_glancePending || m_model.expanded())
        return; // the collapsed look catches up when it shows again
    m_glancePending = true;
    QTimer::singleShot(0, this, [this] {
        m_glancePending = false;
        if (!m_model.expanded())
            refreshGlance();
    });
}

void NotchRootView::refreshGlance()
{
    m_glanceDirty = false;
    m_collapsed->setGlance(NotchGlance::from(m_store));
    relayout();
}

void NotchRootView::relayout()
{
    const QSizeF notch = m_model.notchSize();
    m_collapsed->setNotch(notch, m_model.hasNotch());
    QSizeF inner;
    QWidget *shown = nullptr;
    if (m_expanded) {
        inner = QSizeF(NotchGeometry::kExpandedWidth,
                       std::min<qreal>(m_expanded->sizeHint().height(), NotchGeometry::kPanelHeight));
        shown = m_expanded;
    } else {
        inner = m_collapsed->contentSize();
        shown = m_collapsed;
    }
    const QRectF content((NotchGeometry::kPanelWidth - inner.width()) / 2 - kEar, 0, inner.width() + 2 * kEar,
                         inner.height());
    shown->setGeometry(content.adjusted(kEar, 0, -kEar, 0).toRect());
    if (content != m_content) {
        m_content = content;
        update();
    }
    m_model.setHitRect(m_content);
}

bool NotchRootView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_expanded && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, &NotchRootView::relayout);
    return QWidget::eventFilter(watched, event);
}

void NotchRootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void NotchRootView::paintEvent(QPaintEvent *)
{
    // The backdrop (outline, shade and shadow) is costly to draw: it is drawn
    // once per frame of the content and kept, so the fades and hover repaints
    // over it only copy pixels.
    const bool expanded = m_model.expanded();
    const BackdropKey key{m_content, expanded, m_model.notchSize().height(), devicePixelRatioF()};
    if (!(key == m_backdropKey) || m_backdrop.isNull()) {
        m_backdropKey = key;
        m_backdrop = QPixmap(size() * key.pixelRatio);
        m_backdrop.setDevicePixelRatio(key.pixelRatio);
        m_backdrop.fill(Qt::transparent);
        QPainter cache(&m_backdrop);
        NotchBackdrop backdrop{expanded, kEar, NotchGeometry::bottomRadius(expanded),
                               key.notchHeight + kSolidBelowNotch};
        backdrop.paint(cache, m_content);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
}

void NotchRootView::mousePressEvent(QMouseEvent *event)
{
    if (!m_model.expanded() && m_content.contains(event->position())) {
        m_controller.expand(std::nullopt, true);
        return;
    }
    QWidget::mousePressEvent(event);
}
