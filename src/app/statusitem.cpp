/*
 * Builds the tray icon and its menu and turns clicks on them into signals; it carries out none of
 * the commands itself. The constructor wires each menu action to a signal, and the owner reports
 * the login state back through setLaunchAtLoginChecked().
 */
#include "app/statusitem.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "theme/symbols.h"

StatusItem::StatusItem(QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
{
    auto add = [this](const QString &title, const QKeySequence &keys, void (StatusItem::*signal)()) {
        QAction *action = m_menu->addAction(title);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        // Connected signal to signal: triggering the action emits the request directly.
        connect(action, &QAction::triggered, this, signal);
        return action;
    };
    add(QStringLiteral("Open Dashboard"), QKeySequence(Qt::CTRL | Qt::Key_D), &StatusItem::openDashboardRequested);
    m_showNotchAction =
        add(QStringLiteral("Show Notch Panel"), QKeySequence(Qt::CTRL | Qt::Key_N), &StatusItem::toggleNotchRequested);
    m_menu->addSeparator();
    m_loginAction = add(QStringLiteral("Launch at Login"), {}, &StatusItem::toggleLoginRequested);
    m_loginAction->setCheckable(true);
    add(QStringLiteral("Check for Updates…"), {}, &StatusItem::checkForUpdatesRequested);
    m_menu->addSeparator();
    add(QStringLiteral("Quit Tarnwick"), QKeySequence(Qt::CTRL | Qt::Key_Q), &StatusItem::quitRequested);

    QIcon icon;
    // Drawn once per size, so that the tray can pick a near match instead of scaling one picture.
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(Symbols::image(QStringLiteral("rectangle.topthird.inset.filled"), side,
                                                         QColor(0xF4, 0xF3, 0xEF))));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItem::menuAboutToShow);
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(QStringLiteral("Tarnwick"));
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the right click that opens the menu, must not open the dashboard
        // too.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit openDashboardRequested();
    });
}

// Defaulted here, where QMenu is a complete type, as the unique_ptr needs to delete it.
StatusItem::~StatusItem() = default;

bool StatusItem::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusItem::setVisible(bool visible)
{
    // Keeps what was asked for, so isVisible() can be true on a desktop without a tray.
    m_visible = visible;
    m_tray->setVisible(visible);
}

bool StatusItem::isVisible() const
{
    return m_visible;
}

void StatusItem::setLaunchAtLoginChecked(bool checked)
{
    // setChecked() does not emit triggered, so this cannot come back as a toggleLoginRequested.
    m_loginAction->setChecked(checked);
}
