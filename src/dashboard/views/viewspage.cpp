/*
 * Builds the page once, in its constructor: a save-problem line, a panel card holding the notch's
 * composer on a black ground, and a wrapped tip below. The composer gets the store and the desktop
 * directly, so the page only places it.
 */
#include "dashboard/views/viewspage.h"

#include "notch/views/viewstab.h"
#include "store/pagetexts.h"
#include "theme/ds.h"
#include "theme/panelcard.h"
#include "theme/plainlabel.h"
#include "theme/saveproblemline.h"
#include "theme/shapes.h"
#include "theme/themefont.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kComposerPadding = 16;
constexpr qreal kComposerRadius = 14;
constexpr qreal kTipSize = 12.5;

// The black ground the notch's composer is drawn for.
class BlackCard : public QWidget
{
public:
    BlackCard()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(kComposerPadding, kComposerPadding, kComposerPadding, kComposerPadding);
        layout->setSpacing(0);
    }

protected:
    // Only the rounded shape is filled, so what lies below shows at the corners outside the 14 px
    // radius.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::roundedRect(QRectF(rect()), kComposerRadius), Qt::black);
    }
};
}

ViewsPage::ViewsPage(AppStore &store, DesktopActions &desktop, QWidget *parent)
    : PageFrame(DashPage::views, store, parent)
{

    auto *card = new PanelCard(0);
    auto *black = new BlackCard;
    m_composer = new ViewsTab(store, desktop, nullptr, false);
    // The layout reparents the composer to the black card, which then owns and deletes it;
    // m_composer only borrows it.
    black->layout()->addWidget(m_composer);
    card->addContent(black);
    addSection(new SaveProblemLine(store, AppStore::SavedFile::views));
    addSection(card);

    QLabel *tipLabel = plainLabel(PageTexts::viewsTip(), ThemeFont::system(kTipSize), DS::muted());
    tipLabel->setObjectName("tip");
    tipLabel->setWordWrap(true);
    addSection(tipLabel);
}

