#pragma once

#include "theme/picturefade.h"

#include <QEasingCurve>
#include <QPointer>

// Fades a widget in without an opacity effect over its tree: after the delay
// a snapshot of it (grab()) is painted in its place at a rising opacity while
// the live widget stays hidden; at the end the live widget shows and the snapshot
// goes. The fade ends at once when the widget goes, the fade is hidden, or a
// press lands on it (the press then reaches the live widget). Fading out
// paints a snapshot taken at once at a falling opacity, so that the widget
// itself can go straight away. A fade on its owner's clock takes no time of
// its own: the owner steps it (the notch steps its looks' fades with the
// motion of its frame, so that every frame shows both at one instant). The
// rows of a footer (the notch's tab bar) can be drawn moved up or down, so
// that they ride the lower edge of a frame that moves.
class SnapshotFade : public PictureFade
{
    Q_OBJECT
public:
    struct Timing {
        int delayMs = 0;
        int durationMs = 200;
        QEasingCurve curve = QEasingCurve::OutCubic;
    };

    // Starts fading target in; the fade deletes itself when it ends. A
    // snapshot taken beforehand (of target as laid out now) saves taking it
    // in the middle of a motion.
    static SnapshotFade *fadeIn(QWidget *target, const Timing &timing, const QPixmap &snapshot = {});
    // Starts fading out what target shows now; the caller hides or deletes it.
    static SnapshotFade *fadeOut(QWidget *target, const Timing &timing);
    // The same on the owner's clock (the snapshot is taken at once): nothing
    // moves until stepTo(); the fade ends when stepped past its end.
    static SnapshotFade *fadeInStepped(QWidget *target, const Timing &timing, const QPixmap &snapshot);
    static SnapshotFade *fadeOutStepped(QWidget *target, const Timing &timing);
    // Moves a stepped fade to this long after it began.
    void stepTo(qreal elapsedMs);

    // The picture's rows from top down are a footer, anchored at the row
    // anchor: followBottom() draws them moved so that anchor lies at bottom.
    void setFooter(int top, qreal anchor);
    void followBottom(qreal bottom);
    // Where the footer is drawn now, in the parent's coordinates (null: none).
    QRect footerRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void ended() override;

private:
    SnapshotFade(QWidget *target, const Timing &timing, bool in, const QPixmap &snapshot, bool stepped);

    QPointer<QWidget> m_target;
    Timing m_timing;
    int m_footerTop = -1; // none
    qreal m_footerAnchor = 0;
    qreal m_footerShift = 0;
};
