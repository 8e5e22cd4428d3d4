#pragma once

#include "theme/spring.h"

#include <QPixmap>
#include <QWidget>

// The page that was shown fading out over the new one: a picture of the
// panel taken before the swap, painted over a picture of the new page at a
// falling opacity that follows a spring. Both are still pictures, so a fade
// frame is two pixmap draws and the live page beneath is not repainted
// until the fade is gone. It takes no input and deletes itself once settled.
class PageCrossFade : public QWidget
{
    Q_OBJECT
public:
    // Pictures what panel shows now (a running fade included, so a second
    // change continues from what is on screen) and starts fading it out.
    static PageCrossFade *start(QWidget *panel, const Spring &spring);

    qreal opacity() const { return m_opacity; }
    SpringAnimation &motion() { return m_motion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageCrossFade(QWidget *panel, const Spring &spring);
    void pictureNewPage();

    QPixmap m_before;
    // The new page, pictured as the fade starts, once it has been laid out.
    QPixmap m_after;
    bool m_picturingAfter = false;
    SpringAnimation m_motion;
    qreal m_opacity = 1;
};
