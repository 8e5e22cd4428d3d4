#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QTimer>
#include <QWidget>

class UserDefaults;

// The dashboard's top-level window. Closing hides it; the same window (and the
// page it shows) comes back on the next showDashboard(). Its frame is kept in
// the user defaults under "TarnwickDashboard". It opens wholly on a screen:
// at first as big as its default size or the screen's available area allows,
// centred; a saved place no screen shows wholly moves onto the screen that
// shows most of it.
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
    void showEvent(QShowEvent *event) override;

private:
    // How many moves and resizes after a show may still bring the frame.
    static constexpr int kFramesToCheck = 8;
    // A window manager slow to frame the window is looked at once more then,
    // and again while it has stated no frame yet (a busy machine), up to
    // kSettleTries times.
    static constexpr int kFrameSettleMs = 500;
    static constexpr int kSettleTries = 10;

    static QList<QRect> availableAreas();
    QRect shownFrame() const;
    QMargins frameMargins() const;
    void placeFirst();
    void keepOnScreen();
    void checkFrame();
    void checkSettledFrame(int triesLeft);
    void saveFrame();

    UserDefaults &m_defaults;
    QWidget *m_content = nullptr;
    bool m_restoring = true;
    int m_framesToCheck = 0;
    bool m_frameGuessed = false; // placed first before the window manager's frame was known
    QTimer m_saveTimer; // a drag or resize saves once, when it settles
};
