#include "app/dashboardwindow.h"

#include "dashboard/dashboardview.h"
#include "desktop/screenplacement.h"
#include "desktop/x11overlay.h"
#include "platform/userdefaults.h"
#include "theme/windowaccessible.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {
const QString frameKey = QStringLiteral("TarnwickDashboard");
}

DashboardWindow::DashboardWindow(UserDefaults &defaults, QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_defaults(defaults)
{
    WindowAccessible::install();
    setWindowTitle(QStringLiteral("Tarnwick"));
    setObjectName(QStringLiteral("TarnwickDashboard"));
    setMinimumSize(minimumWidth, minimumHeight);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setPalette(DashboardView::lightPalette());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContent(content);

    // The main menu's window commands, as shortcuts of the window.
    auto addShortcut = [this](const QKeySequence &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), [this] { showMinimized(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QCoreApplication::quit(); });

    const QByteArray saved = m_defaults.value(frameKey).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        placeFirst();
        m_frameGuessed = true;
    } else
        keepOnScreen();
    m_restoring = false;

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(400);
    connect(&m_saveTimer, &QTimer::timeout, this, &DashboardWindow::saveFrame);
}

QList<QRect> DashboardWindow::availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

void DashboardWindow::placeFirst()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(defaultWidth, defaultHeight);
        return;
    }
    // Before the window is mapped its frame is not known: the one of the
    // last look (none at first), made good once the window shows.
    const QMargins frame = frameMargins();
    const QRect placed = ScreenPlacement::firstGeometry({defaultWidth, defaultHeight}, {minimumWidth, minimumHeight},
                                                        screen->availableGeometry(), frame);
    resize(placed.size());
    move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

QRect DashboardWindow::shownFrame() const
{
    // Asked of the X server where there is one: Qt learns of the frame late.
    return windowHandle() ? X11Overlay::frameGeometry(windowHandle()) : frameGeometry();
}

QMargins DashboardWindow::frameMargins() const
{
    return windowHandle() ? X11Overlay::frameExtents(windowHandle()) : QMargins();
}

void DashboardWindow::keepOnScreen()
{
    const QList<QRect> areas = availableAreas();
    const QRect frame = shownFrame();
    QRegion hidden(frame);
    for (const QRect &area : areas)
        hidden -= area;
    if (areas.isEmpty() || hidden.isEmpty())
        return;
    const QRect shown = ScreenPlacement::visibleFrame(frame, areas);
    QRect area;
    for (const QRect &a : areas)
        if (a.contains(shown.topLeft()))
            area = a;
    if (area.isNull() || area.contains(shown)) {
        move(shown.topLeft());
        return;
    }
    // Larger than that screen: as large as it leaves room for.
    const QMargins margins = frameMargins();
    const QRect placed =
        ScreenPlacement::firstGeometry(shown.size().shrunkBy(margins), {minimumWidth, minimumHeight}, area, margins);
    resize(placed.size());
    move(placed.topLeft() - QPoint(margins.left(), margins.top()));
}

void DashboardWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window manager adds its frame as the window maps: the first moves
    // and resizes after a show are looked at, so that the frame, title bar
    // included, ends up on the screen.
    m_framesToCheck = kFramesToCheck;
    QTimer::singleShot(0, this, [this] { checkFrame(); });
    QTimer::singleShot(kFrameSettleMs, this, [this] { checkSettledFrame(kSettleTries); });
}

void DashboardWindow::checkSettledFrame(int triesLeft)
{
    if (!isVisible())
        return;
    if (frameMargins().isNull() && triesLeft > 1) {
        QTimer::singleShot(kFrameSettleMs, this, [this, triesLeft] { checkSettledFrame(triesLeft - 1); });
        return;
    }
    // However many moves came before: the settled frame is looked at.
    m_framesToCheck = std::max(m_framesToCheck, 1);
    checkFrame();
}

void DashboardWindow::checkFrame()
{
    if (m_framesToCheck <= 0 || !isVisible() || isMaximized() || isFullScreen())
        return;
    --m_framesToCheck;
    // The first size was worked out without the frame: again, with it.
    if (m_frameGuessed && !frameMargins().isNull() && !isMaximized()) {
        m_frameGuessed = false;
        placeFirst();
        return;
    }
    keepOnScreen();
}

void DashboardWindow::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void DashboardWindow::closeEvent(QCloseEvent *event)
{
    m_saveTimer.stop();
    saveFrame();
    event->accept();
    emit closed();
}

void DashboardWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    checkFrame();
    if (isVisible())
        m_saveTimer.start();
}

void DashboardWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    checkFrame();
    if (isVisible())
        m_saveTimer.start();
}

void DashboardWindow::saveFrame()
{
    if (!m_restoring)
        m_defaults.setValue(frameKey, saveGeometry());
}
