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
// itself can go straight away.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void ended() override;

private:
    SnapshotFade(QWidget *target, const Timing &timing, bool in, const QPixmap &snapshot);

    QPointer<QWidget> m_target;
};
