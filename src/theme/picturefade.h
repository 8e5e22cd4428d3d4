#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// A still picture painted in the place of live widgets at an opacity that
// follows a motion (a spring or an eased curve), over an optional second,
// opaque picture. Its frames are pixmap draws only: the live widgets are not
// painted for them. It takes no input of its own, ends when the motion ends,
// when it is hidden (with its window too) or when finish() is called, and then
// deletes itself.
class PictureFade : public QWidget
{
    Q_OBJECT
public:
    qreal opacity() const { return m_opacity; }
    bool isRunning() const { return !m_done; }
    // What it paints in the place of the live widgets.
    const QPixmap &picture() const { return m_picture; }
    // Ends the fade now; what it covered shows as it is.
    void finish();

protected:
    // Covers area of parent; takes the motion over as its child. The motion's
    // values are the opacity (clamped to 0..1 when a spring overshoots).
    PictureFade(QWidget *parent, const QRect &area, QVariantAnimation *motion);

    QVariantAnimation &fadeMotion() const { return *m_motion; }
    void setPicture(const QPixmap &picture) { m_picture = picture; }
    void setUnderPicture(const QPixmap &picture) { m_under = picture; }
    bool hasUnderPicture() const { return !m_under.isNull(); }
    // Called once as the fade ends, before it goes.
    virtual void ended() {}

    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_motion;
    QPixmap m_picture;
    QPixmap m_under;
    qreal m_opacity = 0;
    bool m_done = false;
};
