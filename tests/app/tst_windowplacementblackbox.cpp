// The dashboard of the real application on small screens under a window
// manager (openbox): its frame, title bar included, is wholly on the screen.
#include "support/blackbox/blackbox.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
constexpr int kWaitMs = 60000;
constexpr auto kDashboardTitle = "Tarnwick";
}

class WindowPlacementBlackBoxTest : public QObject
{
    Q_OBJECT

    // The window manager's frame round window (left, right, top, bottom), once it is known.
    static std::optional<QMargins> frameExtents(BlackBox &box, quint32 window)
    {
        AppProcess &xprop = box.launchProgram("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"});
        if (!xprop.waitForExit(kWaitMs))
            return std::nullopt;
        const QRegularExpressionMatch m =
            QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))").match(QString::fromLatin1(xprop.output()));
        if (!m.hasMatch())
            return std::nullopt;
        return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    }

private slots:
    void dashboardOpensWhollyOnTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("scale");
        QTest::newRow("1366x768") << QSize(1366, 768) << "1";
        QTest::newRow("1280x720") << QSize(1280, 720) << "1";
        QTest::newRow("2560x1440 at scale 2") << QSize(2560, 1440) << "2";
    }
    void dashboardOpensWhollyOnTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, scale);
        BlackBox box(XvfbDisplay::Screen{screen.width(), screen.height(), 24});
        BLACKBOX_START(box);
        QString why;
        QVERIFY2(box.startWindowManager(&why), qPrintable(why));
        box.fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        QProcessEnvironment env;
        env.insert("QT_SCALE_FACTOR", scale);
        QVERIFY(box.launch({"-page", "Overview"}, env).waitForStarted());
        const auto window = box.display().waitForWindow(kDashboardTitle, kWaitMs);
        QVERIFY(window);

        // Where the screen has room for the minimum size and the frame, the
        // frame is wholly on it; where it has not (1280x720 with a title
        // bar), the window keeps its minimum and the title bar is on it.
        const int ratio = scale.toInt();
        const QRect root(QPoint(0, 0), screen);
        QRect frame, client;
        const auto placed = [&] {
            const auto shown = box.display().findWindow(kDashboardTitle);
            const auto extents = shown ? frameExtents(box, shown->id) : std::nullopt;
            if (!extents)
                return false;
            client = shown->geometry;
            frame = client.marginsAdded(*extents);
            const QSize minimum(1080 * ratio + extents->left() + extents->right(),
                                700 * ratio + extents->top() + extents->bottom());
            if (minimum.width() <= screen.width() && minimum.height() <= screen.height())
                return root.contains(frame);
            return root.contains(frame.topLeft()) && frame.right() < screen.width() && client.height() == 700 * ratio;
        };
        QVERIFY2(QTest::qWaitFor(placed, kWaitMs),
                 qPrintable(QString("frame %1,%2 %3x%4 on a %5x%6 screen")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(screen.width()).arg(screen.height())));
        // At most the default size, at least the minimum.
        QVERIFY2(client.width() <= 1320 * ratio && client.height() <= 860 * ratio,
                 qPrintable(QString("%1x%2").arg(client.width()).arg(client.height())));
        QVERIFY(client.width() >= 1080 * ratio && client.height() >= 700 * ratio);
        box.keepScreenshot(QString("%1x%2").arg(screen.width()).arg(screen.height()));
    }
};

QTEST_MAIN(WindowPlacementBlackBoxTest)
#include "tst_windowplacementblackbox.moc"
