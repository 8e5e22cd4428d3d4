#pragma once

#include <QTimer>
#include <QWidget>

class UserDefaults;

// The dashboard's top-level window. Closing hides it; the same window (and the
// page it shows) comes back on the next showDashboard(). Its frame is kept in
// the user defaults under "TarnwickDashboard".
class DashboardWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1320;
    static constexpr int defaultHeight = 860;
    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 700;

    explicit DashboardWindow(UserDefaults &defaults, QWidget *content = nullptr, QWidget *parent = nullptr);

    // Sets the page content shown in the window (the window takes ownership).
    void setContent(QWidget *content);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveFrame();

    UserDefaults &m_defaults;
    QWidget *m_content = nullptr;
    bool m_restoring = true;
    QTimer m_saveTimer; // a drag or resize saves once, when it settles
};
