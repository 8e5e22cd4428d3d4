#pragma once

#include "theme/spring.h"

#include <QPixmap>
#include <QWidget>

// The page that was shown fading out over the new one: a picture of the
// panel taken before the swap, painted over it at a falling opacity that
// follows a spring. It takes no input and deletes itself once settled.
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

    QPixmap m_picture;
    SpringAnimation m_motion;
    qreal m_opacity = 1;
};
