#include "notch/notchrootview.h"

#include "desktop/overlaywindow.h"
#include "notch/notchbackdrop.h"
#include "notch/notchcollapsedview.h"
#include "notch/notchcontroller.h"
#include "notch/notchexpandedview.h"
#include "notch/notchgeometry.h"
#include "notch/notchglance.h"
#include "notch/notchmodel.h"
#include "notch/notchshape.h"
#include "notch/snapshotfade.h"
#include "store/appstore.h"
#include "theme/visiblerefresh.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// --- style
constexpr qreal kEar = NotchGeometry::kEar;
constexpr qreal kSolidBelowNotch = 44;
const SnapshotFade::Timing kExpandedFadeIn{80, 200, QEasingCurve::OutCubic};
const SnapshotFade::Timing kExpandedFadeOut{0, 80, QEasingCurve::InCubic};
}

NotchRootView::NotchRootView(NotchController &controller, NotchViewFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_model(controller.model())
    , m_store(controller.store())
    , m_factory(std::move(factory))
    , m_stage(new QWidget(this))
    , m_collapsed(new NotchCollapsedView(m_stage))
    , m_frameMotion(kEarSpring)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(NotchGeometry::kPanelWidth), int(NotchGeometry::kPanelHeight));
    m_stage->setGeometry(rect());
    m_collapsed->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_frameMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &frame) { showFrame(frame.toRectF()); });
    connect(&m_frameMotion, &QAbstractAnimation::finished, this, &NotchRootView::endLookChange);
    // The glass turns translucent or opaque as a compositor's blur comes and goes.
    if (auto *overlay = qobject_cast<OverlayWindow *>(parent))
        connect(overlay, &OverlayWindow::blurredBehindChanged, this, [this] { update(); });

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
        const bool fresh = !m_expanded || (m_expanded->isHidden() && !m_expandedFade);
        m_lookSpring = kOpenSpring;
        prepareExpanded();
        if (m_closingFade)
            m_closingFade->finish();
        if (fresh && isVisible()) {
            // It stays hidden under its picture until the fade ends: showing
            // its tree only to hide it again cost the first frame several ms.
            // Pictured before the frame takes its size: the picture settles
            // the look's layout.
            const QPixmap picture = takeExpandedPicture();
            m_expandedFade = SnapshotFade::fadeIn(m_expanded, kExpandedFadeIn, picture);
            m_expandedFade->setFooter(m_expanded->footerTop(), m_expanded->height());
            startLookChange();
            relayout();
            return;
        }
        m_expanded->show();
        if (isVisible())
            startLookChange();
        else
            m_collapsed->hide();
        relayout();
        return;
    }
    m_lookSpring = kCloseSpring;
    if (m_expanded) {
        // A look still fading in just goes; a settled one fades out while
        // the frame closes over it, its tab bar riding the frame's edge.
        if (isVisible() && m_expanded->isVisible() && !m_expandedFade) {
            m_closingFade = SnapshotFade::fadeOut(m_expanded, kExpandedFadeOut);
            m_closingFade->setFooter(m_expanded->footerTop(), m_expanded->shownBottom());
        }
        // Closing may come from a click inside it: let that click finish first.
        m_expanded->hide();
        m_expanded->deleteLater();
        m_expanded = nullptr;
    }
    if (m_glanceDirty)
        refreshGlance();
    if (isVisible())
        startLookChange();
    m_collapsed->show();
    relayout();
}

void NotchRootView::startLookChange()
{
    const qreal collapsed = collapsedOpacity();
    m_lookChange = LookChange{m_shown, collapsed, 0};
    m_collapsed->show();
    setCollapsedOpacity(collapsed);
}

void NotchRootView::followLookChange()
{
    if (!m_lookChange)
        return;
    const qreal elapsed = m_lookChange->elapsedBefore
        + (m_frameMotion.state() == QAbstractAnimation::Stopped ? 0 : m_frameMotion.currentTime());
    // The collapsed look follows the frame's way (its spring); the open look
    // its own curve on the same clock.
    const qreal way = m_content.height() - m_lookChange->from.height();
    const qreal done =
        std::abs(way) < 0.5 ? 1 : std::clamp((m_shown.height() - m_lookChange->from.height()) / way, 0.0, 1.0);
    const qreal from = m_lookChange->collapsedFrom;
    setCollapsedOpacity(m_model.expanded() ? from * (1 - done) : from + (1 - from) * done);
    for (SnapshotFade *fade : {m_expandedFade.data(), m_closingFade.data()}) {
        if (fade && fade->isRunning()) {
            fade->followBottom(m_shown.bottom() - fade->y());
            fade->stepTo(elapsed);
        }
    }
}

void NotchRootView::endLookChange()
{
    if (!m_lookChange)
        return;
    m_lookChange.reset();
    if (m_expandedFade)
        m_expandedFade->finish();
    if (m_closingFade)
        m_closingFade->finish();
    setCollapsedOpacity(m_model.expanded() ? 0 : 1);
}

void NotchRootView::setCollapsedOpacity(qreal opacity)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_collapsed->graphicsEffect());
    if (opacity >= 1) {
        if (effect)
            m_collapsed->setGraphicsEffect(nullptr);
        return;
    }
    if (opacity <= 0 && !m_lookChange) {
        m_collapsed->setGraphicsEffect(nullptr);
        m_collapsed->hide();
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_collapsed);
        m_collapsed->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

qreal NotchRootView::collapsedOpacity() const
{
    if (m_collapsed->isHidden())
        return 0;
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_collapsed->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

qreal NotchRootView::expandedOpacity() const
{
    if (m_closingFade && m_closingFade->isRunning())
        return m_closingFade->opacity();
    if (m_expandedFade && m_expandedFade->isRunning())
        return m_expandedFade->opacity();
    return m_expanded && !m_expanded->isHidden() ? 1 : 0;
}

bool NotchRootView::blurredBehind() const
{
    return OverlayWindow::isBlurredBehind(this);
}

QRegion NotchRootView::lookClip() const
{
    const QPainterPath outline =
        NotchShape{kEar, NotchGeometry::bottomRadius(m_model.expanded(), m_shown)}.path(m_shown);
    return QRegion(outline.toFillPolygon().toPolygon());
}

void NotchRootView::prepareExpanded()
{
    if (m_expanded)
        return;
    m_expanded = new NotchExpandedView(m_controller, m_factory, m_stage);
    m_expanded->hide();
    m_expanded->installEventFilter(this);
    m_expandedPicture = {};
    // Its picture for the fade-in too, once the pointer's event is done.
    QTimer::singleShot(0, m_expanded, [this] {
        if (m_expanded && !m_model.expanded() && m_expandedPicture.isNull() && !m_openingInTurns)
            m_expandedPicture = pictureExpanded();
    });
}

void NotchRootView::prepareOpening(std::function<void()> open)
{
    const auto stillClosed = [this] { return m_expanded && !m_model.expanded(); };
    m_openingInTurns = true;
    prepareExpanded();
    QTimer::singleShot(0, this, [this, stillClosed, open = std::move(open)] {
        if (stillClosed())
            fillHiddenLook();
        QTimer::singleShot(0, this, [this, stillClosed, open = std::move(open)] {
            if (stillClosed())
                m_expandedPicture = pictureExpanded(false);
            QTimer::singleShot(0, this, [this, open = std::move(open)] {
                m_openingInTurns = false;
                m_pictureAsTaken = true;
                open();
                m_pictureAsTaken = false;
            });
        });
    });
}

void NotchRootView::dropPrepared()
{
    // Only a look never shown: a shown one goes with its fade when the
    // panel closes.
    if (!m_expanded || m_model.expanded() || !m_expanded->isHidden() || m_expandedFade)
        return;
    m_expanded->deleteLater();
    m_expanded = nullptr;
    m_expandedPicture = {};
}

QRect NotchRootView::expandedGeometry() const
{
    const QSizeF inner(NotchGeometry::kExpandedWidth,
                       std::min<qreal>(m_expanded->sizeHint().height(), NotchGeometry::kPanelHeight));
    return QRectF((NotchGeometry::kPanelWidth - inner.width()) / 2, 0, inner.width(), inner.height()).toRect();
}

bool NotchRootView::fillHiddenLook()
{
    // Its views fill themselves as they show: a look pictured before it
    // shows is filled now, as it will show.
    bool filled = false;
    for (VisibleRefresh *refresh : m_expanded->findChildren<VisibleRefresh *>()) {
        if (refresh->isDirty() && refresh->view()->isVisibleTo(m_expanded)) {
            refresh->flush();
            filled = true;
        }
    }
    return filled;
}

QPixmap NotchRootView::pictureExpanded(bool fill)
{
    if (fill)
        fillHiddenLook();
    // Laid out as it will show. Hidden, its scroll areas measure their
    // content only once they have had their resize events, which drawing it
    // (here one pixel of it) hands out; the layout then follows their heights.
    const auto layOut = [this] {
        m_expanded->setGeometry(expandedGeometry());
        m_expanded->setShownBottom(std::nullopt);
        if (QLayout *layout = m_expanded->layout())
            layout->activate();
    };
    layOut();
    QPixmap pixel(1, 1);
    m_expanded->render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Drawing it can ask for its layout once more; a request left waiting
    // would throw the picture away when it arrives (eventFilter) and leave
    // the opening to take it again on its first frame. Served here, and
    // pictured again once if one came.
    QPixmap picture;
    for (int round = 0; round < 2; ++round) {
        layOut();
        picture = m_expanded->grab();
        m_layoutRequested = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!m_layoutRequested)
            break;
    }
    m_layoutRequested = false;
    return picture;
}

QPixmap NotchRootView::takeExpandedPicture()
{
    // Taken now, before the frame starts to move, unless one taken while the
    // hover delay ran still shows the look as it is laid out.
    QPixmap picture = std::exchange(m_expandedPicture, {});
    const bool filledNow = !m_pictureAsTaken && fillHiddenLook();
    if (filledNow || picture.isNull() || picture.deviceIndependentSize().toSize() != m_expanded->size())
        picture = pictureExpanded();
    return picture;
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
    if (m_expanded && m_model.expanded()) {
        inner = expandedGeometry().size();
        shown = m_expanded;
    } else {
        inner = m_collapsed->contentSize();
        shown = m_collapsed;
    }
    const QRectF content((NotchGeometry::kPanelWidth - inner.width()) / 2 - kEar, 0, inner.width() + 2 * kEar,
                         inner.height());
    m_content = content;
    if (shown == m_collapsed)
        shown->setGeometry(content.adjusted(kEar, 0, -kEar, 0).toRect());
    else
        placeExpanded();
    m_model.setHitRect(m_content);
    moveFrameTo(content);
    if (m_frameMotion.state() == QAbstractAnimation::Stopped)
        endLookChange(); // nothing to move: the new look shows at once
}

void NotchRootView::placeExpanded()
{
    if (!m_expanded || !m_model.expanded())
        return;
    // While the frame moves the look may be shorter than the frame: it then
    // grows, so that its tab bar can ride the frame's lower edge.
    QRect geometry = m_content.adjusted(kEar, 0, -kEar, 0).toRect();
    const bool settled = m_shown.isNull() || m_shown == m_content;
    if (!settled)
        geometry.setHeight(std::max(geometry.height(), int(std::ceil(m_shown.bottom())) - geometry.top()));
    if (m_expanded->geometry() != geometry)
        m_expanded->setGeometry(geometry);
    m_expanded->setShownBottom(settled ? std::nullopt : std::optional<qreal>(m_shown.bottom() - geometry.top()));
}

void NotchRootView::moveFrameTo(const QRectF &target)
{
    const std::optional<Spring> lookSpring = std::exchange(m_lookSpring, std::nullopt);
    const bool moving = m_frameMotion.state() != QAbstractAnimation::Stopped;
    if (moving ? m_frameMotion.endValue().toRectF() == target : m_shown == target)
        return;
    // Opening and closing spring the frame; so do the ears when the collapsed
    // content changes, and the open panel's height when its content grows or
    // shrinks (another tab), from wherever the frame is. Nothing moves while
    // hidden.
    if (!isVisible() || m_shown.isNull()) {
        m_frameMotion.stop();
        showFrame(target);
        endLookChange();
        return;
    }
    // A new target starts a new motion: the look's fades keep their clock.
    if (moving && m_lookChange)
        m_lookChange->elapsedBefore += m_frameMotion.currentTime();
    const Spring spring = lookSpring ? *lookSpring
                          : moving   ? m_frameMotion.spring()
                          : m_model.expanded() ? kOpenSpring
                                               : kEarSpring;
    m_frameMotion.setSpring(spring);
    m_frameMotion.animateTo(m_shown, target);
}

void NotchRootView::showFrame(const QRectF &frame)
{
    const QRectF before = m_shown;
    m_shown = frame;
    // The looks sit at their settled place (the open look's tab bar rides
    // the frame's edge); only what lies inside the outline shows.
    const QRegion clip = lookClip();
    m_stage->setMask(clip);
    placeExpanded();
    followLookChange();
    // The open glass is translucent over a compositor's blur, where one is offered.
    if (auto *overlay = qobject_cast<OverlayWindow *>(window()))
        overlay->setBlurRegion(m_model.expanded() ? clip.translated(mapTo(overlay, QPoint())) : QRegion());
    const qreal margin = NotchBackdrop::shadowMargin() + 1;
    update(before.united(frame).adjusted(-margin, -margin, margin, margin).toAlignedRect());
    m_model.setShownRect(frame);
}

bool NotchRootView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_expanded && event->type() == QEvent::LayoutRequest) {
        m_layoutRequested = true;
        m_expandedPicture = {}; // it may change
        QTimer::singleShot(0, this, &NotchRootView::relayout);
    }
    return QWidget::eventFilter(watched, event);
}

void NotchRootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    if (m_shown.isNull() || m_frameMotion.state() == QAbstractAnimation::Stopped)
        showFrame(m_content);
}

void NotchRootView::paintEvent(QPaintEvent *event)
{
    if (m_shown.isNull())
        return;
    const bool expanded = m_model.expanded();
    const NotchBackdrop backdrop{expanded, kEar, NotchGeometry::bottomRadius(expanded, m_shown),
                                 m_model.notchSize().height() + kSolidBelowNotch, blurredBehind()};
    QPainter painter(this);
    if (m_shown != m_content) {
        // Moving: every frame has its own outline.
        painter.setClipRegion(event->region());
        m_backdropPicture.paint(painter, backdrop, m_shown, devicePixelRatioF());
        return;
    }
    // Settled, the backdrop is drawn once and kept, so that the fades and
    // hover repaints over it only copy pixels.
    const BackdropKey key{m_shown, expanded, m_model.notchSize().height(), devicePixelRatioF(),
                          backdrop.blurredBehind};
    if (!(key == m_backdropKey) || m_backdrop.isNull()) {
        m_backdropKey = key;
        m_backdrop = QPixmap(size() * key.pixelRatio);
        m_backdrop.setDevicePixelRatio(key.pixelRatio);
        m_backdrop.fill(Qt::transparent);
        QPainter cache(&m_backdrop);
        m_backdropPicture.paint(cache, backdrop, m_shown, key.pixelRatio);
    }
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
