#include "theme/contextmenu.h"

#include "theme/ds.h"
#include "theme/themefont.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace {
// --- style
constexpr qreal kDarkFontSize = 11.5;
constexpr qreal kDarkHighlight = 0.14;
constexpr qreal kDarkDestructiveLighter = 125;

constexpr qreal kDarkEdgeOpacity = 0.22;

const char *const kDestructiveProperty = "tarnwickDestructive";

// The context menus showing now (a handful at most): asking whether a row
// has one open looks at these, not at every widget within the row, so that
// a thousand rows that go at once are not each searched.
QList<const ContextMenu *> &openMenus()
{
    static QList<const ContextMenu *> menus;
    return menus;
}

// The dark menu's edge: a light hairline round it, drawn over the menu's own
// frame, which is as dark as the notch's cards and the desktop it opens over.
class MenuEdge : public QWidget
{
public:
    explicit MenuEdge(QMenu *menu) : QWidget(menu)
    {
        setObjectName(QStringLiteral("menuEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        menu->installEventFilter(this);
        setGeometry(menu->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            setGeometry(static_cast<QWidget *>(watched)->rect());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(DS::withOpacity(Qt::white, kDarkEdgeOpacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};
} // namespace

ContextMenu::ContextMenu(Look look, QWidget *parent)
    : QMenu(parent)
    , m_look(look)
{
    if (look == Look::dark)
        applyDarkLook(this);
    else
        setAttribute(Qt::WA_WindowPropagation); // the light palette of the window it opens from
}

ContextMenu *ContextMenu::on(QWidget *anchor, Look look)
{
    auto *menu = new ContextMenu(look, anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A menu hidden without a close (a click elsewhere, Escape) goes too.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

void ContextMenu::open(const QPoint &globalPos)
{
    if (isEmpty()) {
        if (testAttribute(Qt::WA_DeleteOnClose))
            deleteLater();
        return;
    }
    popup(globalPos);
}

QAction *ContextMenu::addItem(const QString &text, std::function<void()> chosen)
{
    QAction *action = addAction(text);
    connect(action, &QAction::triggered, this, [chosen = std::move(chosen)] {
        if (chosen)
            chosen();
    });
    return action;
}

QAction *ContextMenu::addDestructiveItem(const QString &text, std::function<void()> chosen)
{
    QAction *action = addItem(text, std::move(chosen));
    setDestructive(action);
    return action;
}

void ContextMenu::setDestructive(QAction *action)
{
    action->setProperty(kDestructiveProperty, true);
}

bool ContextMenu::isDestructive(const QAction *action)
{
    return action && action->property(kDestructiveProperty).toBool();
}

void ContextMenu::applyDarkLook(QMenu *menu)
{
    if (!menu->findChild<MenuEdge *>(QString(), Qt::FindDirectChildrenOnly))
        new MenuEdge(menu);
    QPalette p = menu->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, DS::ink());
        p.setColor(group, QPalette::Base, DS::ink());
        p.setColor(group, QPalette::WindowText, DS::notchText());
        p.setColor(group, QPalette::Text, DS::notchText());
        p.setColor(group, QPalette::ButtonText, DS::notchText());
        p.setColor(group, QPalette::Highlight, DS::withOpacity(Qt::white, kDarkHighlight));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, DS::ink());
    p.setColor(QPalette::Disabled, QPalette::Text, DS::notchFaint());
    p.setColor(QPalette::Disabled, QPalette::WindowText, DS::notchFaint());
    menu->setPalette(p);
    menu->setFont(ThemeFont::system(kDarkFontSize));
}

void ContextMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled())
        return;
    const QColor red = m_look == Look::dark ? DS::red().lighter(int(kDarkDestructiveLighter)) : DS::red();
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        option->palette.setColor(role, red);
    // On the dark menu's faint highlight the item stays red.
    if (m_look == Look::dark)
        option->palette.setColor(QPalette::HighlightedText, red);
}

ContextMenu::~ContextMenu()
{
    openMenus().removeAll(this);
}

void ContextMenu::showEvent(QShowEvent *event)
{
    QMenu::showEvent(event);
    if (!openMenus().contains(this))
        openMenus().append(this);
}

void ContextMenu::hideEvent(QHideEvent *event)
{
    openMenus().removeAll(this);
    QMenu::hideEvent(event);
}

bool ContextMenu::isOpenOn(const QWidget *widget)
{
    if (!widget)
        return false;
    for (const ContextMenu *menu : std::as_const(openMenus())) {
        if (!menu->isVisible())
            continue;
        for (const QWidget *w = menu->parentWidget(); w; w = w->parentWidget()) {
            if (w == widget)
                return true;
        }
    }
    return false;
}

void ContextMenu::retire(QWidget *row)
{
    if (!row)
        return;
    const QList<ContextMenu *> open = [row] {
        QList<ContextMenu *> menus = row->findChildren<ContextMenu *>();
        menus.removeIf([](const ContextMenu *menu) { return !menu->isVisible(); });
        return menus;
    }();
    row->hide();
    if (open.isEmpty()) {
        row->deleteLater();
        return;
    }
    // The menu stays where it is, and so does what it was opened on, until
    // the user is done with it.
    QPointer<QWidget> guard(row);
    for (ContextMenu *menu : open) {
        connect(menu, &QMenu::aboutToHide, menu, [guard] {
            if (guard)
                guard->deleteLater();
        });
    }
}
