#pragma once

#include "theme/picturefade.h"
#include "theme/spring.h"

// The page that was shown fading out over the new one: a picture of the
// panel taken before the swap, painted over a picture of the new page at a
// falling opacity that follows a spring. The live page beneath is not
// repainted until the fade is gone.
class PageCrossFade : public PictureFade
{
    Q_OBJECT
public:
    // Pictures what panel shows now (a running fade included, so a second
    // change continues from what is on screen) and starts fading it out.
    static PageCrossFade *start(QWidget *panel, const Spring &spring);

    SpringAnimation &motion() const { return static_cast<SpringAnimation &>(fadeMotion()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageCrossFade(QWidget *panel, const Spring &spring);
    void pictureNewPage();

    bool m_picturingNewPage = false;
};
