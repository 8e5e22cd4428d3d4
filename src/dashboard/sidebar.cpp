#include "dashboard/sidebar.h"

#include "platform/hostname.h"
#include "store/appstore.h"
#include "theme/cozyshadoweffect.h"
#include "theme/cozysurface.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/monogram.h"
#include "theme/sectionlabel.h"
#include "theme/shapes.h"
#include "theme/symbols.h"
#include "theme/themefont.h"
#include "theme/visiblerefresh.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace {
namespace Style {
constexpr qreal brandSize = 21;
constexpr qreal brandTracking = -0.4;
constexpr QMargins brandMargins{18, 40, 18, 0};
constexpr int brandGap = 6;
constexpr QMargins listMargins{12, 0, 12, 12};
constexpr int groupSpacing = 4;
constexpr int itemSpacing = 3;
constexpr QMargins groupLabelMargins{10, 18, 0, 6};
constexpr int itemLeftInset = 6;
constexpr int itemRightInset = 10;
constexpr int itemSpacingInRow = 11;
constexpr qreal itemRadius = 14;
constexpr qreal hoverFillOpacity = 0.5;
constexpr qreal hoverShift = 2;
constexpr int hoverMs = 150;
constexpr Spring selectSpring{0.3, 0.8};
constexpr qreal selectedShadowOpacity = 0.06;
constexpr qreal selectedShadowBlur = 8;
constexpr qreal selectedShadowOffset = 3;
constexpr qreal tileSide = 28;
constexpr qreal tileRadius = 9;
constexpr qreal iconSize = 13.5;
constexpr qreal titleSize = 14.5;
constexpr qreal badgeSize = 11.5;
constexpr QMarginsF badgePadding{7, 2, 7, 2};
constexpr int cardOuterMargin = 14;
constexpr int cardPadding = 10;
constexpr int cardSpacing = 10;
constexpr qreal cardRadius = 18;
constexpr qreal monogramSide = 38;
constexpr qreal statusDotSide = 10;
constexpr qreal statusDotRing = 2;
constexpr qreal statusDotOffset = 2;
constexpr qreal firstNameSize = 15;
constexpr qreal computerNameSize = 12.5;
constexpr int nameSpacing = 1;
constexpr int menuIconSide = 16;
constexpr int computerNameLimit = 60;
} // namespace Style

QFont titleFont(bool selected)
{
    return ThemeFont::system(Style::titleSize, selected ? QFont::DemiBold : QFont::Normal);
}

QFont badgeFont()
{
    return ThemeFont::rounded(Style::badgeSize, QFont::DemiBold);
}

QRectF badgeRect(const QRectF &row, const QString &text)
{
    const QFontMetricsF metrics(badgeFont());
    const QSizeF size(metrics.horizontalAdvance(text) + Style::badgePadding.left() + Style::badgePadding.right(),
                      metrics.height() + Style::badgePadding.top() + Style::badgePadding.bottom());
    return QRectF(row.right() - Style::itemRightInset - size.width(), row.center().y() - size.height() / 2,
                  size.width(), size.height());
}

// The user's monogram with the green status dot on its bottom-trailing corner.
// The product's name and a full stop in a fainter colour, painted: a rich-text
// label would build a text document for two coloured runs.
class BrandMark : public QWidget
{
public:
    explicit BrandMark(QWidget *parent) : QWidget(parent)
    {
        QFont brandFont = ThemeFont::rounded(Style::brandSize, QFont::Bold);
        brandFont.setLetterSpacing(QFont::AbsoluteSpacing, Style::brandTracking);
        setFont(brandFont);
        setAccessibleName(name());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(metrics.horizontalAdvance(name() + dot()), metrics.height()).toSize() + QSize(1, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF metrics(font());
        const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        painter.setPen(DS::text());
        painter.drawText(QPointF(0, baseline), name());
        painter.setPen(DS::faint());
        painter.drawText(QPointF(metrics.horizontalAdvance(name()), baseline), dot());
    }

private:
    static QString name() { return QStringLiteral("Tarnwick"); }
    static QString dot() { return QStringLiteral("."); }
};

class MonogramWithDot : public QWidget
{
public:
    explicit MonogramWithDot(QWidget *parent) : QWidget(parent)
    {
        const int side = int(Style::monogramSide + Style::statusDotOffset + Style::statusDotRing + 1);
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
        const QRectF tile(0, 0, Style::monogramSide, Style::monogramSide);
        Monogram::paint(painter, tile, m_name, DS::ink());
        const QRectF dot(tile.right() - Style::statusDotSide + Style::statusDotOffset,
                         tile.bottom() - Style::statusDotSide + Style::statusDotOffset, Style::statusDotSide,
                         Style::statusDotSide);
        painter.setBrush(DS::green());
        painter.setPen(QPen(DS::card(), Style::statusDotRing));
        painter.drawEllipse(dot);
    }

private:
    QString m_name;
};
} // namespace

// The column of groups; paints the selected and hovered rows' backgrounds
// (the selected one's shadow reaches past its row).
class SidebarList : public QWidget
{
public:
    explicit SidebarList(QWidget *parent) : QWidget(parent) {}
    QList<SidebarItem *> items;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const SidebarItem *item : std::as_const(items)) {
            const qreal selected = std::clamp(item->selectedAmount(), 0.0, 1.0), hover = item->hoverAmount();
            if (selected <= 0 && hover <= 0)
                continue;
            QRectF row = QRectF(item->geometry());
            row.translate(Style::hoverShift * hover, 0);
            const QPainterPath shape = Shapes::roundedRect(row, Style::itemRadius);
            if (selected > 0)
                paintSoftShadow(painter, row, Style::itemRadius, Style::selectedShadowBlur,
                                Style::selectedShadowOffset, Style::selectedShadowOpacity * selected);
            painter.fillPath(shape, DS::withOpacity(DS::card(), std::max(selected, Style::hoverFillOpacity * hover)));
        }
    }
};

SidebarItem::SidebarItem(DashPage page, QWidget *parent)
    : QAbstractButton(parent)
    , m_page(page)
{
    setText(DashPages::rawValue(page));
    setAccessibleName(DashPages::rawValue(page));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const auto repaint = [this] {
        update();
        if (parentWidget())
            parentWidget()->update(geometry().adjusted(-12, -12, 12, 12));
    };
    m_selectMotion = new SpringAnimation(Style::selectSpring, this);
    connect(m_selectMotion, &QVariantAnimation::valueChanged, this, [this, repaint](const QVariant &value) {
        m_selectedAmount = value.toReal();
        repaint();
    });
    m_hoverMotion = new QVariantAnimation(this);
    m_hoverMotion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverMotion, &QVariantAnimation::valueChanged, this, [this, repaint](const QVariant &value) {
        m_hoverAmount = value.toReal();
        repaint();
    });
}

void SidebarItem::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    const qreal target = selected ? 1 : 0;
    if (animated && isVisible()) {
        m_selectMotion->animateTo(m_selectedAmount, target);
    } else {
        m_selectMotion->stop();
        m_selectedAmount = target;
    }
    update();
    if (parentWidget())
        parentWidget()->update();
}

void SidebarItem::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    const qreal target = hovering ? 1 : 0;
    m_hoverMotion->stop();
    if (isVisible()) {
        m_hoverMotion->setStartValue(m_hoverAmount);
        m_hoverMotion->setEndValue(target);
        m_hoverMotion->setDuration(int(Style::hoverMs * Motion::slowdown()));
        m_hoverMotion->start();
    } else {
        m_hoverAmount = target;
    }
    update();
    if (parentWidget())
        parentWidget()->update();
}

void SidebarItem::setBadge(const std::optional<QString> &badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

QSize SidebarItem::sizeHint() const
{
    return {200, height};
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(Style::hoverShift * m_hoverAmount, 0);
    const QRectF row = rect();
    const qreal selected = std::clamp(m_selectedAmount, 0.0, 1.0);
    const auto blend = [selected](const QColor &from, const QColor &to) {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * selected,
                                from.greenF() + (to.greenF() - from.greenF()) * selected,
                                from.blueF() + (to.blueF() - from.blueF()) * selected,
                                from.alphaF() + (to.alphaF() - from.alphaF()) * selected);
    };

    const QRectF tile(Style::itemLeftInset, (row.height() - Style::tileSide) / 2, Style::tileSide, Style::tileSide);
    if (selected > 0)
        painter.fillPath(Shapes::roundedRect(tile, Style::tileRadius), DS::withOpacity(DS::ink(), selected));
    QString symbol = DashPages::symbol(m_page);
    if (m_page == DashPage::overview && m_selected)
        symbol = QStringLiteral("house.fill");
    const QRectF icon(tile.center() - QPointF(Style::iconSize / 2, Style::iconSize / 2),
                      QSizeF(Style::iconSize, Style::iconSize));
    Symbols::paint(painter, symbol, icon, blend(DS::muted(), Qt::white), m_selected ? QFont::DemiBold : QFont::Normal);

    qreal titleRight = row.right() - Style::itemRightInset;
    if (m_badge) {
        const QRectF badge = badgeRect(row, *m_badge);
        const bool dark = m_page == DashPage::sessions;
        painter.fillPath(Shapes::capsule(badge), dark ? DS::ink() : DS::track());
        painter.setFont(badgeFont());
        painter.setPen(dark ? QColor(Qt::white) : DS::muted());
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, *m_badge);
        titleRight = badge.left() - Style::itemSpacingInRow;
    }
    const qreal titleLeft = tile.right() + Style::itemSpacingInRow;
    painter.setFont(titleFont(m_selected));
    painter.setPen(blend(DS::muted(), DS::text()));
    painter.drawText(QRectF(titleLeft, 0, titleRight - titleLeft, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void SidebarItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(m_page, true);
}

void SidebarItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(m_page, false);
}

const QList<Sidebar::Group> &Sidebar::groups()
{
    static const QList<Group> all{
        {QStringLiteral("Analytics"), {DashPage::overview, DashPage::usage, DashPage::sessions}},
        {QStringLiteral("Planning"), {DashPage::board, DashPage::chat}},
        {QStringLiteral("Workspace"),
         {DashPage::servers, DashPage::routes, DashPage::actions, DashPage::views, DashPage::widgets,
          DashPage::settings}},
    };
    return all;
}

Sidebar::Sidebar(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *brand = new BrandMark(this);
    auto *brandRow = new QVBoxLayout;
    brandRow->setContentsMargins(Style::brandMargins);
    brandRow->addWidget(brand);
    column->addLayout(brandRow);
    column->addSpacing(Style::brandGap);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new SidebarList(scroll);
    auto *groupsColumn = new QVBoxLayout(m_list);
    groupsColumn->setContentsMargins(Style::listMargins);
    groupsColumn->setSpacing(Style::groupSpacing);
    for (const Group &group : groups()) {
        auto *groupColumn = new QVBoxLayout;
        groupColumn->setSpacing(Style::itemSpacing);
        auto *label = new SectionLabel(group.label, m_list);
        label->setContentsMargins(Style::groupLabelMargins);
        groupColumn->addWidget(label);
        for (DashPage page : group.pages) {
            auto *item = new SidebarItem(page, m_list);
            m_items.insert(page, item);
            m_list->items.append(item);
            groupColumn->addWidget(item);
            connect(item, &QAbstractButton::clicked, this, [this, &store, page] {
                if (store.dashPage() == page)
                    return;
                m_selectionChosen = true;
                emit pageChosen(page);
                store.setDashPage(page);
            });
            connect(item, &SidebarItem::hoverChanged, this, [this](DashPage page, bool entered) {
                // A late leave of one row never clears the hover of the next.
                if (entered) {
                    for (SidebarItem *other : std::as_const(m_list->items))
                        other->setHovering(other->page() == page && !other->isSelected());
                } else if (SidebarItem *left = m_items.value(page)) {
                    left->setHovering(false);
                }
            });
        }
        groupsColumn->addLayout(groupColumn);
    }
    groupsColumn->addStretch(1);
    scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *card = new CozySurface(DS::card(), Style::cardRadius, this);
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(Style::cardPadding, Style::cardPadding, Style::cardPadding, Style::cardPadding);
    cardRow->setSpacing(Style::cardSpacing);
    auto *monogram = new MonogramWithDot(card);
    m_monogram = monogram;
    cardRow->addWidget(monogram);
    auto *names = new QVBoxLayout;
    names->setSpacing(Style::nameSpacing);
    m_firstName = new QLabel(card);
    m_firstName->setTextFormat(Qt::PlainText);
    m_firstName->setFont(ThemeFont::system(Style::firstNameSize, QFont::Medium));
    names->addWidget(m_firstName);
    // Asked once per run: the system bus may take its time to answer.
    static const QString hostName = computerName(HostName::pretty());
    m_computerName = new ElidedLabel(hostName, card);
    m_computerName->setFont(ThemeFont::system(Style::computerNameSize));
    m_computerName->setColor(DS::muted());
    names->addWidget(m_computerName);
    cardRow->addLayout(names, 1);

    m_menuButton = new QToolButton(card);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setAccessibleName(QStringLiteral("More"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
    const QImage dots = Symbols::image(QStringLiteral("ellipsis"), Style::menuIconSide * 2, DS::muted())
                            .transformed(QTransform().rotate(90));
    QPixmap icon = QPixmap::fromImage(dots);
    icon.setDevicePixelRatio(2);
    m_menuButton->setIcon(QIcon(icon));
    m_menuButton->setIconSize(QSize(Style::menuIconSide, Style::menuIconSide));
    auto *menu = new QMenu(m_menuButton);
    menu->addAction(QStringLiteral("Settings"), &store, [&store] {
        if (store.dashPage() != DashPage::settings)
            store.setDashPage(DashPage::settings);
    });
    menu->addAction(QStringLiteral("Quit Tarnwick"), qApp, &QCoreApplication::quit);
    m_menuButton->setMenu(menu);
    cardRow->addWidget(m_menuButton);

    auto *cardFrame = new QVBoxLayout;
    cardFrame->setContentsMargins(Style::cardOuterMargin, Style::cardOuterMargin, Style::cardOuterMargin,
                                  Style::cardOuterMargin);
    cardFrame->addWidget(card);
    column->addLayout(cardFrame);

    m_refresh = new VisibleRefresh(this, [this] { refresh(); });
    for (auto signal : {&AppStore::dashPageChanged, &AppStore::permissionsChanged, &AppStore::serversChanged,
                        &AppStore::sessionsChanged, &AppStore::settingsChanged, &AppStore::tickCountChanged})
        m_refresh->watch(&store, signal);
    m_refresh->refreshNow();
}

std::optional<QString> Sidebar::badge(DashPage page, const AppStore &store)
{
    switch (page) {
    case DashPage::sessions:
        if (!store.permissions().isEmpty())
            return QString::number(store.permissions().size());
        return std::nullopt;
    case DashPage::servers:
        if (!store.servers().isEmpty())
            return QString::number(store.servers().size());
        return std::nullopt;
    case DashPage::board: {
        const QList<AgentSession> active = store.activeSessions();
        if (active.isEmpty())
            return std::nullopt;
        const auto working = std::count_if(active.begin(), active.end(), [](const AgentSession &session) {
            return session.status == SessionStatus::working;
        });
        return QStringLiteral("%1/%2").arg(working).arg(active.size());
    }
    default:
        return std::nullopt;
    }
}

QString Sidebar::firstName(const QString &userName)
{
    const QStringList words = userName.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("You") : words.first();
}

QString Sidebar::computerName(const QString &hostName)
{
    if (hostName.isEmpty())
        return QStringLiteral("Computer");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, hostName);
    qsizetype end = 0;
    for (int taken = 0; taken < Style::computerNameLimit; ++taken) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            return hostName;
        end = next;
    }
    return hostName.left(end);
}

QString Sidebar::shownFirstName() const
{
    return m_firstName->text();
}

QString Sidebar::shownComputerName() const
{
    return m_computerName->text();
}

void Sidebar::refresh()
{
    const DashPage current = m_store.dashPage();
    const bool chosen = std::exchange(m_selectionChosen, false);
    for (SidebarItem *item : std::as_const(m_list->items)) {
        item->setSelected(item->page() == current, chosen);
        if (item->isSelected())
            item->setHovering(false);
        item->setBadge(badge(item->page(), m_store));
    }
    const QString userName = m_store.settings().userName;
    if (userName != m_userName || m_firstName->text().isEmpty()) {
        m_userName = userName;
        m_firstName->setText(firstName(userName));
        static_cast<MonogramWithDot *>(m_monogram)->setName(userName);
    }
}
