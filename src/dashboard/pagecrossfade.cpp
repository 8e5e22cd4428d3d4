#include "dashboard/pagecrossfade.h"

#include <QCoreApplication>

PageCrossFade *PageCrossFade::start(QWidget *panel, const Spring &spring)
{
    return new PageCrossFade(panel, spring);
}

namespace {
SpringAnimation *fallingFrom1(const Spring &spring)
{
    auto *motion = new SpringAnimation(spring);
    motion->setStartValue(1.0);
    return motion;
}
} // namespace

PageCrossFade::PageCrossFade(QWidget *panel, const Spring &spring)
    : PictureFade(panel, panel->rect(), fallingFrom1(spring))
{
    setPicture(panel->grab());
    // Covers the panel whole: what lies beneath is not painted on its frames.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&motion(), &QVariantAnimation::valueChanged, this, [this] {
        if (opacity() < 1)
            pictureNewPage();
    });
    show();
    raise();
    motion().animateTo(1.0, 0.0);
    // Once the change that started this has put the new page in.
    QMetaObject::invokeMethod(this, &PageCrossFade::pictureNewPage, Qt::QueuedConnection);
}

void PageCrossFade::pictureNewPage()
{
    // The panel as it is without this fade: left out of the picture, and
    // not hiding what lies beneath it while it is taken. Until then the old
    // page alone covers the new one.
    if (hasUnderPicture())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_picturingNewPage = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setUnderPicture(parentWidget()->grab());
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_picturingNewPage = false;
}

void PageCrossFade::paintEvent(QPaintEvent *event)
{
    if (!m_picturingNewPage)
        PictureFade::paintEvent(event);
}
