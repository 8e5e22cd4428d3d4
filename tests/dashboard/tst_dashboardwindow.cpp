// The real application under its own X server: the dashboard window's sidebar
// and header, page switches by click, and the usage export through the real
// save dialog.

#include "support/blackbox/blackbox.h"
#include "theme/ds.h"

#include <QtTest>

#include <memory>

namespace {
constexpr int rowPitch = 42 + 3; // sidebar row height and spacing
constexpr int tileColumnLeft = 12 + 6;
constexpr int tileSide = 28;

// The top of the dark icon tile that marks the selected sidebar row.
std::optional<int> selectedTileTop(const XvfbDisplay &display, const QRect &window)
{
    const QRect column(window.x() + tileColumnLeft + 2, window.y() + 60, 4, window.height() - 200);
    const QImage image = display.grab(column);
    for (int y = 0; y < image.height(); ++y) {
        if (qAbs(QColor(image.pixel(1, y)).red() - DS::ink().red()) <= 6
            && qAbs(QColor(image.pixel(1, y)).blue() - DS::ink().blue()) <= 6
            && qAbs(QColor(image.pixel(1, y)).green() - DS::ink().green()) <= 6)
            return column.y() + y;
    }
    return std::nullopt;
}

// Polls until the selected tile sits at `top` (within a pixel).
bool waitForSelection(const XvfbDisplay &display, const QRect &window, int top)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (const auto now = selectedTileTop(display, window); now && qAbs(*now - top) <= 1)
            return true;
        QThread::msleep(50);
    }
    return false;
}
} // namespace

class DashboardWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BlackBox> m_box;

    std::optional<XWindow> openOn(const QString &page)
    {
        m_box->launch({"-page", page});
        return m_box->display().waitForWindow("Tarnwick", 20000);
    }

    // Clicks the dark Export button in the page header.
    bool clickExport(const QRect &window)
    {
        const QRect header(window.right() - 260, window.y() + 30, 250, 90);
        const auto button = m_box->display().waitForColour(header, DS::ink(), 2);
        return button && m_box->display().click(*button + QPoint(4, 2));
    }

    std::optional<XWindow> saveThrough(const QString &path)
    {
        const auto dialog = m_box->display().waitForWindow("Export Usage", 15000);
        if (!dialog)
            return std::nullopt;
        // The field's completer may swallow keys while it lists a folder:
        // type again until the dialog takes the name and closes.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_box->display().focus(dialog->id);
            m_box->display().key("ctrl+a");
            m_box->display().type(path);
            m_box->display().key("Return");
            QDeadlineTimer closed(3000);
            while (!closed.hasExpired() && m_box->display().windowShown("Export Usage"))
                QThread::msleep(50);
            if (!m_box->display().windowShown("Export Usage"))
                return dialog;
        }
        return std::nullopt;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    void pageArgumentAndSidebarClicksSwitchPages()
    {
        const auto window = openOn("Usage");
        QVERIFY(window);
        const QRect frame = window->geometry;
        QVERIFY(m_box->display().waitForColour(frame.adjusted(0, 0, -frame.width() + 270, 0), DS::ink(), 2));
        const auto usageTop = selectedTileTop(m_box->display(), frame);
        QVERIFY(usageTop);
        m_box->keepScreenshot("sidebar-and-header");

        // Usage is the second row: Overview is one row up, Sessions one down.
        const int x = frame.x() + tileColumnLeft + tileSide + 40;
        QVERIFY(m_box->display().click({x, *usageTop - rowPitch + tileSide / 2}));
        QVERIFY(waitForSelection(m_box->display(), frame, *usageTop - rowPitch));
        QVERIFY(m_box->display().click({x, *usageTop + rowPitch + tileSide / 2}));
        QVERIFY(waitForSelection(m_box->display(), frame, *usageTop + rowPitch));
        m_box->keepScreenshot("sessions-selected");
    }

    void exportWritesTheStoresText()
    {
        const auto window = openOn("Usage");
        QVERIFY(window);
        const QString path = m_box->fixture().home() + "/exported.csv";
        QVERIFY(clickExport(window->geometry));
        QVERIFY(saveThrough(path));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 60000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A fixture home without transcripts: the header line alone.
        QCOMPARE(file.readAll(),
                 QByteArray("hour,agent,model,project,session,input,output,cache_read,cache_write,cost_usd"));
    }

    void exportIntoAFolderNobodyCanWriteShowsTheWarning()
    {
        const auto window = openOn("Overview");
        QVERIFY(window);
        QVERIFY(clickExport(window->geometry));
        // sysfs takes no new files, not even from root.
        QVERIFY(saveThrough("/sys/tarnwick-usage.csv"));
        QVERIFY(m_box->display().waitForWindow("Export Failed", 15000));
        m_box->keepScreenshot("export-failed");
        QVERIFY(!QFileInfo::exists("/sys/tarnwick-usage.csv"));
    }
};

QTEST_MAIN(DashboardWindowTest)
#include "tst_dashboardwindow.moc"
