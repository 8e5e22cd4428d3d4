#pragma once

#include "theme/picturefade.h"

#include <QEasingCurve>
#include <QPointer>

// Fades a widget in without an opacity effect over its tree: a snapshot of it
// (grab()) is painted in its place at a rising opacity while the live widget
// stays hidden; at the end the live widget shows and the snapshot goes. The
// fade ends at once when the widget goes, the fade is hidden, or a press lands
// on it (the press then reaches the live widget). Fading out paints a snapshot
// taken at once at a falling opacity, so that the widget itself can go
// straight away. A fade takes no time of its own: its owner steps it on the
// owner's clock (the notch steps its looks' fades with the motion of its
// frame, so that every frame shows both at one instant). The rows of a footer
// (the notch's tab bar) can be drawn moved up or down, so that they ride the
// lower edge of a frame that moves.
class SnapshotFade : public PictureFade
{
    Q_OBJECT
public:
    struct Timing {
        int delayMs = 0;
        int durationMs = 200;
        QEasingCurve curve = QEasingCurve::OutCubic;
    };

    // Starts fading target in, from a snapshot taken beforehand (of target
    // as laid out now) or else now; the fade deletes itself when it ends.
    static SnapshotFade *fadeIn(QWidget *target, const Timing &timing, const QPixmap &snapshot = {});
    // Starts fading out what target shows now; the caller hides or deletes it.
    static SnapshotFade *fadeOut(QWidget *target, const Timing &timing);
    // Moves the fade to this long after it began (its delay included); past
    // its end, it ends.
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
    SnapshotFade(QWidget *target, const Timing &timing, bool in, const QPixmap &snapshot);

    QPointer<QWidget> m_target;
    Timing m_timing;
    int m_footerTop = -1; // none
    qreal m_footerAnchor = 0;
    qreal m_footerShift = 0;
};
