#pragma once

#include <QObject>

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
    QMenu *menu() const { return m_menu; }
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
    QMenu *m_menu = nullptr;
    QAction *m_loginAction = nullptr;
    QAction *m_showNotchAction = nullptr;
    bool m_visible = true;
};
