#pragma once

#include "notch/notchbackdroppicture.h"
#include "notch/notchexpandedview.h"
#include "notch/notchviewfactory.h"
#include "theme/spring.h"

#include <QPixmap>
#include <QRegion>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class NotchCollapsedView;
class NotchController;
class NotchExpandedView;
class NotchModel;
class SnapshotFade;

// The whole content of the notch panel: the collapsed or the expanded look
// hanging from the top edge, centred, on the notch backdrop. It keeps the
// model's hit rectangle equal to the frame of what it shows, and a click on
// the collapsed notch opens the panel pinned. The expanded look is built when
// the panel opens and thrown away when it closes. The shown frame (outline
// and clip of the looks) moves to a new frame on a spring: opening, closing,
// the ears' width and the open panel's height as its content changes. Both
// looks are clipped to the outline of the frame shown, in every frame. When
// the look changes, the open look fades in (after a delay) or out on the
// clock of the frame's motion and the collapsed look's opacity follows the
// frame's way, so that one frame never shows both looks whole.
class NotchRootView : public QWidget
{
    Q_OBJECT
public:
    NotchRootView(NotchController &controller, NotchViewFactory factory, QWidget *parent = nullptr);

    NotchCollapsedView *collapsedView() const { return m_collapsed; }
    // While the hover delay runs, the open look is built unseen, so that
    // opening only has to lay it out and paint it; dropped when the pointer
    // leaves before the panel opens.
    void prepareExpanded();
    void dropPrepared();
    // For an opening nobody asked for by hand (a prompt came): the open look
    // is built, filled and pictured in turns of the event loop of their own,
    // each of them a few frames' work at most, and open() is called in the
    // turn after them; that opening fades in from the picture taken, even
    // when more came since (the look shows it all once the fade ends).
    void prepareOpening(std::function<void()> open);
    NotchExpandedView *expandedView() const { return m_expanded; }
    // The frame drawn now (the model's shown rectangle).
    QRectF shownRect() const { return m_shown; }
    // The motion of the shown frame; tests step it through its frames.
    SpringAnimation &frameMotion() { return m_frameMotion; }
    // How opaque each look is drawn now (0 to 1).
    qreal collapsedOpacity() const;
    qreal expandedOpacity() const;
    // Where the looks are drawn: the outline of the frame shown.
    QRegion lookClip() const;
    // A compositor blurs what lies behind the panel: its glass may be translucent.
    bool blurredBehind() const;

    static constexpr Spring kOpenSpring{0.38, 0.82};
    static constexpr Spring kCloseSpring{0.34, 0.9};
    static constexpr Spring kEarSpring{0.35, 0.825};

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void switchLook();
    void scheduleGlance();
    void refreshGlance();
    void relayout();
    void moveFrameTo(const QRectF &target);
    QRect expandedGeometry() const;
    bool fillHiddenLook();
    // The open look as it will show, filled first unless asked not to.
    QPixmap pictureExpanded(bool fill = true);
    QPixmap takeExpandedPicture();
    void showFrame(const QRectF &frame);
    void placeExpanded();
    void startLookChange();
    void followLookChange();
    void endLookChange();
    void setCollapsedOpacity(qreal opacity);

    NotchController &m_controller;
    NotchModel &m_model;
    AppStore &m_store;
    NotchViewFactory m_factory;
    QWidget *m_stage; // holds the looks, clipped to the shown frame while it moves
    NotchCollapsedView *m_collapsed;
    QPointer<NotchExpandedView> m_expanded;
    QPointer<SnapshotFade> m_expandedFade;
    QPointer<SnapshotFade> m_closingFade;
    // A change of look under way: where the frame set out from, how opaque
    // the collapsed look was then, and the time of the frame's motions that
    // ran before the present one (a new target starts a new motion).
    struct LookChange {
        QRectF from;
        qreal collapsedFrom = 1;
        qreal elapsedBefore = 0;
    };
    std::optional<LookChange> m_lookChange;
    QPixmap m_expandedPicture; // of the prepared open look, for its fade-in
    bool m_openingInTurns = false; // prepareOpening is at work
    bool m_pictureAsTaken = false; // the opening takes the prepared picture as it is
    bool m_layoutRequested = false; // while it is pictured
    QRectF m_content;
    QRectF m_shown;
    SpringAnimation m_frameMotion;
    std::optional<Spring> m_lookSpring; // the next frame change opens or closes
    struct BackdropKey {
        QRectF content;
        bool expanded = false;
        qreal notchHeight = 0;
        qreal pixelRatio = 1;
        bool blurred = false;
        bool operator==(const BackdropKey &) const = default;
    };
    BackdropKey m_backdropKey;
    QPixmap m_backdrop;
    NotchBackdropPicture m_backdropPicture;
    bool m_glancePending = false;
    bool m_glanceDirty = true;
};
