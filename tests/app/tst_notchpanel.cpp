// The notch panel of the real application under Xvfb, watched from outside:
// where its window is, which part of it takes clicks, how it opens and closes
// under the pointer, and that clicks elsewhere reach the windows below it.
#include "core/appsettings.h"
#include "services/storage.h"
#include "support/blackbox/blackbox.h"

#include <QTcpServer>
#include <QtTest>

namespace {
constexpr auto kPanelTitle = "Tarnwick notch";
constexpr auto kProbeTitle = "notch probe";
// On the 1600 × 1000 screen with no top panel: the fallback tab is 190 × 24 and
// the collapsed look 210 wide, centred; open, the panel is 660 wide. Xvfb has
// no compositor, so the window covers just the look and all of it takes clicks.
const QRect kCollapsed(695, 0, 210, 24);
constexpr int kExpandedWidth = 660;
const QPoint kOnTab(800, 12);
const QPoint kFarAway(200, 900);
}

class NotchPanelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    void writeSettings(bool hoverToExpand)
    {
        AppSettings settings;
        settings.hookPort = m_box->hookPort();
        settings.hoverToExpand = hoverToExpand;
        QVERIFY(Storage::save(settings, "settings.json"));
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
    }

    std::optional<XWindow> startApp()
    {
        AppProcess &app = m_box->launch();
        if (!app.waitForStarted())
            return std::nullopt;
        return m_box->display().waitForWindow(kPanelTitle, 60000);
    }

    // The part of the panel that takes clicks, in screen coordinates.
    QRect clickable() const
    {
        const auto panel = m_box->display().findWindow(kPanelTitle);
        if (!panel)
            return {};
        return m_box->display().inputShape(panel->id).boundingRect().translated(panel->geometry.topLeft())
            & panel->geometry;
    }
    // Until the clickable part has the width and has stopped springing: the
    // same rectangle twice, a little apart (the edges pass through the width
    // for an instant on the way while the spring overshoots).
    bool waitForWidth(int width, int timeoutMs = 60000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        QRect last;
        while (!deadline.hasExpired()) {
            const QRect now = clickable();
            if (now.width() == width && now == last)
                return true;
            last = now;
            QTest::qWait(now.width() == width ? 150 : 20);
        }
        return false;
    }
    bool expanded() const { return clickable().width() == kExpandedWidth; }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup() { m_box.reset(); }

    void hangsAtTheTopCentreAndOpensOnHover()
    {
        writeSettings(true);
        const auto panel = startApp();
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(clickable(), kCollapsed, 60000);
        // The collapsed tab is drawn: black where the notch is, the white root beside it.
        QVERIFY(m_box->display().waitForColour(QRect(790, 2, 20, 4), Qt::black, 8));
        QVERIFY(findColour(m_box->display().grab(QRect(600, 40, 400, 100)), QRect(0, 0, 400, 100), Qt::white));
        m_box->keepScreenshot("collapsed");

        QVERIFY(m_box->display().move(kOnTab));
        QElapsedTimer opening;
        opening.start();
        QVERIFY(waitForWidth(kExpandedWidth));
        qInfo("opened %lld ms after the pointer came to rest on the tab", opening.elapsed());
        const QRect open = clickable();
        QCOMPARE(open.left(), 470);
        QVERIFY(open.height() > 200 && open.height() <= 600);
        // Around and below the open panel the screen stays as it was: white, not black.
        QVERIFY(m_box->display().waitForColour(QRect(open.left() + 300, open.bottom() + 20, 40, 20), Qt::white, 8));
        QVERIFY(m_box->display().waitForColour(QRect(420, 560, 40, 30), Qt::white, 8));
        QVERIFY(m_box->display().waitForColour(open.adjusted(40, 40, -40, -40), Qt::black, 8));
        m_box->keepScreenshot("expanded");

        QVERIFY(m_box->display().move(kFarAway));
        QVERIFY(m_box->display().move(kFarAway + QPoint(5, 5)));
        QVERIFY(waitForWidth(kCollapsed.width()));
    }

    void clicksBesideTheTabReachTheWindowBelow()
    {
        writeSettings(true);
        // The probe maps first, so the panel lies above it.
        AppProcess &probe = m_box->launchProgram(
            "xev", {"-name", kProbeTitle, "-geometry", "300x200+450+150", "-event", "button"});
        QVERIFY(probe.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(kProbeTitle));
        const auto panel = startApp();
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(clickable(), kCollapsed, 60000);

        QVERIFY(m_box->display().click(QPoint(600, 250)));
        QVERIFY(probe.waitForOutput("ButtonPress"));
    }

    void withoutHoverAClickOpensAndAClickElsewhereCloses()
    {
        writeSettings(false);
        const auto panel = startApp();
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(clickable(), kCollapsed, 60000);

        QVERIFY(m_box->display().move(kOnTab));
        QTest::qWait(600); // long past the hover delay: nothing may happen
        QVERIFY(!expanded());

        // Elsewhere on the tab: the harness's move waits for the pointer to move.
        QVERIFY(m_box->display().click(kOnTab + QPoint(20, 0)));
        QVERIFY(waitForWidth(kExpandedWidth));
        // Pinned by the click: moving away keeps it open.
        QVERIFY(m_box->display().move(kFarAway));
        QTest::qWait(600);
        QVERIFY(expanded());

        QVERIFY(m_box->display().click(kFarAway + QPoint(0, 20)));
        QVERIFY(waitForWidth(kCollapsed.width()));
    }
};

QTEST_MAIN(NotchPanelTest)
#include "tst_notchpanel.moc"
