// The dashboard window's first frame on the screen it opens on, and a saved
// place that no screen shows. The screen's size comes from the offscreen
// platform's configuration (tests/data/screens); the platform adds a frame
// of 2 pixels round every window, as a window manager adds its own.
#include "app/dashboardwindow.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

#include <QScreen>
#include <QtTest>

namespace {
// The frame of the first look on each screen the suite runs on.
QRect expectedFirstFrame(const QSize &screen)
{
    if (screen == QSize(1366, 768))
        return {21, 0, 1324, 768}; // as high as the screen, the title bar on it
    if (screen == QSize(1280, 720))
        return {0, 0, 1280, 720};
    if (screen == QSize(1920, 1080))
        return {298, 108, 1324, 864}; // the default size, centred
    if (screen == QSize(800, 600))
        return {0, 0, 1084, 704};     // the minimum: top-left corner on the screen
    return {};
}
}

class DashboardFirstFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void firstFrameIsWhollyOnTheScreen()
    {
        TestEnvironment env;
        UserDefaults defaults(QStringList{"tarnwick"});
        DashboardWindow window(defaults);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const QRect expected = expectedFirstFrame(available.size());
        if (expected.isNull())
            QSKIP(qPrintable(QString("no expectation for a %1x%2 screen").arg(available.width()).arg(available.height())));
        // Centred: the frame's size is known only once the window shows, so
        // the place may be off by the frame's width.
        const auto near = [&] {
            const QRect frame = window.frameGeometry();
            return frame.size() == expected.size() && std::abs(frame.x() - expected.x()) <= 2
                && std::abs(frame.y() - expected.y()) <= 2;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(near(), qPrintable(QString("frame %1,%2 %3x%4")
                                                         .arg(window.frameGeometry().x())
                                                         .arg(window.frameGeometry().y())
                                                         .arg(window.frameGeometry().width())
                                                         .arg(window.frameGeometry().height())),
                                  30000);
        if (available.width() >= 1084 && available.height() >= 704)
            QVERIFY(available.contains(window.frameGeometry()));
        QVERIFY(window.width() >= DashboardWindow::minimumWidth);
        QVERIFY(window.height() >= DashboardWindow::minimumHeight);
    }

    // A place saved on a larger screen, or on one since unplugged, opens
    // wholly on the screen.
    void savedPlaceOffTheScreenComesOnIt_data()
    {
        QTest::addColumn<QPoint>("savedAt");
        QTest::newRow("title bar above the screen") << QPoint(20, -120);
        QTest::newRow("on a screen that was right of this one") << QPoint(2600, 200);
        QTest::newRow("below the screen") << QPoint(40, 900);
    }
    void savedPlaceOffTheScreenComesOnIt()
    {
        QFETCH(QPoint, savedAt);
        TestEnvironment env;
        UserDefaults defaults(QStringList{"tarnwick"});
        {
            // What the window saves, for a window that stood there.
            QWidget earlier;
            earlier.show();
            QVERIFY(QTest::qWaitForWindowExposed(&earlier));
            earlier.resize(1100, 710);
            earlier.move(savedAt);
            QTRY_COMPARE_WITH_TIMEOUT(earlier.pos(), savedAt, 30000);
            defaults.setValue(QStringLiteral("TarnwickDashboard"), earlier.saveGeometry());
        }
        DashboardWindow window(defaults);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        if (available.width() < 1104 || available.height() < 714)
            QSKIP("the screen is smaller than the saved window");
        QTRY_VERIFY2_WITH_TIMEOUT(available.contains(window.frameGeometry()),
                                  qPrintable(QString("%1,%2 %3x%4").arg(window.frameGeometry().x())
                                                 .arg(window.frameGeometry().y()).arg(window.frameGeometry().width())
                                                 .arg(window.frameGeometry().height())),
                                  30000);
        QCOMPARE(window.size(), QSize(1100, 710));
    }
};

QTEST_MAIN(DashboardFirstFrameTest)
#include "tst_dashboardfirstframe.moc"
