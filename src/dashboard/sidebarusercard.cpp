#include "dashboard/sidebarusercard.h"

#include "platform/hostname.h"
#include "store/appstore.h"
#include "store/sidebarfigures.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/monogram.h"
#include "theme/plainlabel.h"
#include "theme/symbols.h"
#include "theme/themefont.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// --- style
constexpr int kCardPadding = 10;
constexpr int kCardSpacing = 10;
constexpr qreal kCardRadius = 18;
constexpr qreal kMonogramSide = 38;
constexpr qreal kStatusDotSide = 10;
constexpr qreal kStatusDotRing = 2;
constexpr qreal kStatusDotOffset = 2;
constexpr qreal kFirstNameSize = 15;
constexpr qreal kComputerNameSize = 12.5;
constexpr int kNameSpacing = 1;
constexpr int kMenuIconSide = 16;
} // namespace

// The user's monogram with the green status dot on its bottom-trailing corner.
class MonogramWithDot : public QWidget
{
public:
    explicit MonogramWithDot(QWidget *parent) : QWidget(parent)
    {
        // Room for the tile, the dot's overhang and its ring: 38 + 2 + 2 + 1 = 43. The dot ends at
        // 40, and its outline, centred on that edge, at 41.
        const int side = int(kMonogramSide + kStatusDotOffset + kStatusDotRing + 1);
        setFixedSize(side, side);
    }
    void setName(const QString &name)
    {
        m_name = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(0, 0, kMonogramSide, kMonogramSide);
        Monogram::paint(painter, tile, m_name, DS::ink());
        const QRectF dot(tile.right() - kStatusDotSide + kStatusDotOffset,
                         tile.bottom() - kStatusDotSide + kStatusDotOffset, kStatusDotSide,
                         kStatusDotSide);
        painter.setBrush(DS::green());
        // An outline in the card's own colour looks like a gap between the dot and the monogram.
        painter.setPen(QPen(DS::card(), kStatusDotRing));
        painter.drawEllipse(dot);
    }

private:
    QString m_name;
};

SidebarUserCard::SidebarUserCard(AppStore &store, QWidget *parent)
    : CozySurface(DS::card(), kCardRadius, parent)
{
    auto *cardRow = new QHBoxLayout(this);
    cardRow->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    cardRow->setSpacing(kCardSpacing);
    m_monogram = new MonogramWithDot(this);
    cardRow->addWidget(m_monogram);
    auto *names = new QVBoxLayout;
    names->setSpacing(kNameSpacing);
    m_firstName = plainLabel({}, ThemeFont::system(kFirstNameSize, QFont::Medium), this);
    names->addWidget(m_firstName);
    // The system bus may take its time to answer, or never answer: the name
    // is asked on a worker thread (once per run) and filled in when it comes.
    // Until then the kernel's host name stands in, so the line is never blank.
    m_computerName = new ElidedLabel(SidebarFigures::computerName(QSysInfo::machineHostName().trimmed()), this);
    HostName::lookUp(m_computerName, [label = m_computerName](const QString &name) {
        label->setText(SidebarFigures::computerName(name));
    });
    m_computerName->setFont(ThemeFont::system(kComputerNameSize));
    m_computerName->setColor(DS::muted());
    names->addWidget(m_computerName);
    cardRow->addLayout(names, 1);

    m_menuButton = new QToolButton(this);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setAccessibleName(QStringLiteral("More"));
    // The button has no action of its own, so a press opens the menu at once. The style sheet
    // below hides the arrow Qt would draw for it, as the dots already stand for a menu.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
    // Asked for at twice the side, 32, and marked below with a pixel ratio of 2, so it shows at 16
    // and stays sharp on dense screens. The quarter turn stands the dots upright.
    const QImage dots = Symbols::image(QStringLiteral("ellipsis"), kMenuIconSide * 2, DS::muted())
                            .transformed(QTransform().rotate(90));
    QPixmap icon = QPixmap::fromImage(dots);
    icon.setDevicePixelRatio(2);
    m_menuButton->setIcon(QIcon(icon));
    m_menuButton->setIconSize(QSize(kMenuIconSide, kMenuIconSide));
    // setMenu() does not take ownership, so the button is made the menu's parent to delete it.
    auto *menu = new QMenu(m_menuButton);
    // The store is also the connection's context: the lambda holds a reference to it and is
    // disconnected if the store is destroyed.
    menu->addAction(QStringLiteral("Settings"), &store, [&store] {
        if (store.dashPage() != DashPage::settings)
            store.setDashPage(DashPage::settings);
    });
    menu->addAction(QStringLiteral("Quit Tarnwick"), qApp, &QCoreApplication::quit);
    m_menuButton->setMenu(menu);
    cardRow->addWidget(m_menuButton);
}

// The label shows what firstName() makes of the name, while the monogram gets the name whole.
// Sidebar::refresh() reads the label back and calls this again while it is empty.
void SidebarUserCard::setUserName(const QString &userName)
{
    m_firstName->setText(SidebarFigures::firstName(userName));
    m_monogram->setName(userName);
}

QString SidebarUserCard::shownFirstName() const
{
    return m_firstName->text();
}

QString SidebarUserCard::shownComputerName() const
{
    return m_computerName->text();
}
