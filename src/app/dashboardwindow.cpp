#include "app/dashboardwindow.h"

#include "dashboard/dashboardview.h"
#include "platform/userdefaults.h"
#include "theme/windowaccessible.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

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
        resize(defaultWidth, defaultHeight);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    m_restoring = false;

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(400);
    connect(&m_saveTimer, &QTimer::timeout, this, &DashboardWindow::saveFrame);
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
    if (isVisible())
        m_saveTimer.start();
}

void DashboardWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_saveTimer.start();
}

void DashboardWindow::saveFrame()
{
    if (!m_restoring)
        m_defaults.setValue(frameKey, saveGeometry());
}
