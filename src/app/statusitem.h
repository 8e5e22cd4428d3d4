#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu. Works without a tray as well: the actions stay
// reachable as shortcuts of the dashboard window.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    void setVisible(bool visible);
    bool isVisible() const;
    static bool trayAvailable();

    void setLaunchAtLoginChecked(bool checked);
    QMenu *menu() const { return m_menu.get(); }
    QAction *showNotchAction() const { return m_showNotchAction; }

signals:
    void openDashboardRequested();
    void toggleNotchRequested();
    void toggleLoginRequested();
    void checkForUpdatesRequested();
    void quitRequested();
    // The menu is about to open: refresh what it shows from the real state.
    void menuAboutToShow();

private:
    QSystemTrayIcon *m_tray = nullptr;
    // A top-level widget, so no QObject parent of ours can own it.
    std::unique_ptr<QMenu> m_menu;
    QAction *m_loginAction = nullptr;
    QAction *m_showNotchAction = nullptr;
    bool m_visible = true;
};
