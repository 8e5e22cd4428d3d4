#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// Fades a widget in without an opacity effect over its tree: after the delay
// a snapshot of it (grab()) is painted in its place at a rising opacity while
// the live widget stays hidden; at the end the live widget shows and the snapshot
// goes. The fade ends at once when the widget goes, the fade is hidden, or a
// press lands on it (the press then reaches the live widget). Fading out
// paints a snapshot taken at once at a falling opacity, so that the widget
// itself can go straight away.
class SnapshotFade : public QWidget
{
    Q_OBJECT
public:
    struct Timing {
        int delayMs = 0;
        int durationMs = 200;
        QEasingCurve curve = QEasingCurve::OutCubic;
    };

    // Starts fading target in; the fade deletes itself when it ends.
    static SnapshotFade *fadeIn(QWidget *target, const Timing &timing);
    // Starts fading out what target shows now; the caller hides or deletes it.
    static SnapshotFade *fadeOut(QWidget *target, const Timing &timing);

    qreal opacity() const { return m_opacity; }
    bool isRunning() const { return !m_done; }
    // Shows the live widget and removes the snapshot now.
    void finish();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SnapshotFade(QWidget *target, const Timing &timing, bool in);

    QPointer<QWidget> m_target;
    QPixmap m_snapshot;
    QVariantAnimation m_animation;
    qreal m_opacity = 0;
    bool m_done = false;
    bool m_in = true;
};
