// A prompt row that another program's window lay over is seen anew when
// that window goes, in the real application under its own X server, bare and
// under a compositor (and under a window manager, which frames the window):
// a click 150 ms after the window went (the second click
// of a double click that closed a dialog lying over Allow) leaves the prompt
// waiting; a click 1.5 s after it went allows it.

#include "support/storefixture.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/apphooks.h"
#include "theme/ds.h"

#include <QtTest>

#include <memory>

namespace {

// The strip of the dashboard where the rows' Allow buttons stand, and how
// long a run of their fill is.
constexpr int kRightEdge = 160;
constexpr int kButtonRun = 30;
// How far left of Allow the covering window begins: it covers the answers
// and leaves the row's start in sight, where the test sees the prompt arrive.
constexpr int kCoverLeftOfAllow = 320;
// The scenario's own times: how long the window lies over the shown row,
// when the quick click comes after it went, and when the deliberate one.
constexpr int kCoveredMs = 2000;
constexpr int kQuickClickMs = 150;
constexpr int kDeliberateClickMs = 1500;
// Later than this after the window went, the quick click tells nothing (the
// arming time is 500 ms, counted from when the app learnt that the window
// went, which is after the server unmapped it): the machine is too slow for
// the case.
constexpr int kStillDisarmedMs = 450;

} // namespace

class CoveredRowBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AppHooks> m_hooks;
    quint32 m_cover = 0;

    // The first row's Allow on the Sessions page: the second filled dark
    // button down the page's right edge (the first is the header's Export).
    std::optional<QPoint> firstRowAllow(const QRect &dashboard)
    {
        const QRect rightEdge(dashboard.right() - kRightEdge, dashboard.top(), kRightEdge, dashboard.height());
        QList<QPoint> buttons;
        if (!QTest::qWaitFor([&] {
                buttons = findSolidRuns(m_box->display().grab(), rightEdge, DS::ink(), kButtonRun);
                return buttons.size() >= 2;
            }, 60000))
            return std::nullopt;
        return buttons[1] + QPoint(kButtonRun / 2, 4);
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup()
    {
        if (m_cover)
            m_box->display().closeWindow(m_cover);
        m_cover = 0;
        m_hooks.reset();
        m_box.reset();
    }

    void aRowUncoveredTakesNoClickAtOnce_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("bare X") << false << false;
        QTest::newRow("picom") << true << false;
        QTest::newRow("openbox") << false << true;
    }
    void aRowUncoveredTakesNoClickAtOnce()
    {
        QFETCH(bool, compositor);
        QFETCH(bool, windowManager);
        const QString label = compositor ? "picom" : windowManager ? "openbox" : "bare";
        if (windowManager) {
            if (QStandardPaths::findExecutable("openbox").isEmpty())
                QSKIP("openbox is not installed");
            QString why;
            QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        }
        if (compositor) {
            if (QStandardPaths::findExecutable("picom").isEmpty())
                QSKIP("picom is not installed");
            QString why;
            QVERIFY2(m_box->startCompositor(&why), qPrintable(why));
        }
        m_hooks = std::make_unique<AppHooks>(m_box->fixture(), StoreFixture::freePort());
        AppProcess &app = m_box->launch({"-page", "Sessions"});
        QVERIFY(app.waitForStarted());
        QVERIFY(m_hooks->waitForListener());
        const auto dashboard = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(dashboard);

        // A first prompt shows where the next one will stand; answered, it goes.
        auto first = m_hooks->ask(bashPrompt("ls", "placing"));
        const auto allow = firstRowAllow(dashboard->geometry);
        QVERIFY2(allow, "the first prompt's row did not show");
        QVERIFY(m_box->display().move(*allow));
        QTRY_VERIFY_WITH_TIMEOUT(m_box->display().click(*allow) && first->answered(), 60000);
        const QRect answers(*allow - QPoint(2, 2), QSize(5, 5));
        QVERIFY2(QTest::qWaitFor([&] {
                     const QImage image = m_box->display().grab(answers);
                     return !findColour(image, image.rect(), DS::ink(), 26);
                 }, 60000),
                 "the answered row stayed");

        // Another program's window lies over the rows' answers; the row's
        // start, left of it, stays in sight.
        const QRect cover(QPoint(allow->x() - kCoverLeftOfAllow, dashboard->geometry.top()),
                          QPoint(dashboard->geometry.right(), dashboard->geometry.bottom()));
        m_cover = m_box->display().openWindow(cover, QColor("#5b6270"));
        QVERIFY(m_cover);
        const QRect rowStart(cover.left() - 60, allow->y() - 4, 40, 9);
        QVERIFY(m_box->display().waitForColour(cover, QColor("#5b6270"), 0, 60000));
        QTest::qWait(500); // what shows there settles
        const QImage before = m_box->display().grab(rowStart);

        // A prompt arrives under it: the row shows beside it.
        auto covered = m_hooks->ask(bashPrompt("rm -rf ~/covered", "covered"));
        QVERIFY2(QTest::qWaitFor([&] { return m_box->display().grab(rowStart) != before; }, 60000),
                 "the covered prompt's row did not show");
        QTest::qWait(kCoveredMs);
        m_box->keepScreenshot(label + "-covered");

        // The window goes; 150 ms later, a click on Allow (the pointer rests there).
        QVERIFY(m_box->display().move(*allow));
        m_box->display().closeWindow(m_cover);
        m_cover = 0;
        QElapsedTimer sinceGone;
        sinceGone.start();
        QTest::qWait(kQuickClickMs);
        QVERIFY(m_box->display().clickHere());
        const qint64 clickedWithin = sinceGone.elapsed();
        m_box->keepScreenshot(label + "-quick-click");
        qInfo("The quick click came at most %lld ms after the window went", clickedWithin);
        if (clickedWithin > kStillDisarmedMs)
            QSKIP(qPrintable(QString("the click came %1 ms after the window went: too late on this machine to tell "
                                     "whether an uncovered row takes a click at once")
                                 .arg(clickedWithin)));
        const bool quiet = !QTest::qWaitFor([&] { return covered->answered(); },
                                            int(std::max<qint64>(0, kDeliberateClickMs - sinceGone.elapsed())));
        QVERIFY2(quiet, "a click right after the window went answered the prompt under it");
        QVERIFY(app.isRunning());

        // 1.5 s after the window went, a click allows it.
        QVERIFY(m_box->display().click(*allow));
        QTRY_VERIFY_WITH_TIMEOUT(covered->answered(), 60000);
        QCOMPARE(covered->body(), AppHooks::allowBody);
        m_box->keepScreenshot(label + "-answered");
    }
};

QTEST_MAIN(CoveredRowBlackBoxTest)
#include "tst_coveredrowblackbox.moc"
