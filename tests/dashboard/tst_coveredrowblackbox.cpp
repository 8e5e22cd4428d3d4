// A prompt row that another program's window lay over is seen anew when
// that window goes, in the real application under its own X server, bare and
// under a compositor (and under a window manager, which frames the window):
// a click 150 ms after the window went (the second click
// of a double click that closed a dialog lying over Allow) leaves the prompt
// waiting; a click 1.5 s after it went allows it. The desktop's own windows
// are no covers: a notch card shown before a compositor or window manager
// starts (or before the compositor stops) arms again, as does a card that
// arrives after, and a click allows it.

#include "support/storefixture.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/apphooks.h"
#include "support/blackbox/promptscreen.h"
#include "theme/ds.h"

#include <QtTest>

#include <memory>

namespace {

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

// What changes on the desktop while a notch card shows.
enum class DesktopChange { None, CompositorStarts, CompositorStops, WindowManagerStarts };

} // namespace

Q_DECLARE_METATYPE(DesktopChange)

class CoveredRowBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AppHooks> m_hooks;
    quint32 m_cover = 0;

    // The oldest notch card's Allow once it shows armed.
    std::optional<QPoint> armedNotchAllow() { return PromptScreen::notchAllow(m_box->display()); }

    // Starts the app listening for hooks on a port of its own; null when it
    // did not start or listen.
    AppProcess *launch(const QStringList &arguments = {})
    {
        m_hooks = std::make_unique<AppHooks>(m_box->fixture(), StoreFixture::freePort());
        return m_hooks->launch(*m_box, arguments);
    }

    // Whether an armed Allow shows anywhere on the screen's upper half.
    bool showsArmedAllow() const
    {
        const QImage image = m_box->display().grab(
            QRect(0, 0, m_box->display().screen().width, m_box->display().screen().height / 2));
        return findColour(image, image.rect(), answerColour(DS::green()), kAnswerTolerance).has_value();
    }

    // A click on the card's Allow once it shows armed allows the prompt. The
    // card may be seen anew (its window reshaped or moved) just after the
    // test saw it armed: with clickAgain the test clicks again each time the
    // Allow shows armed, for a minute (a card dimmed for good still fails).
    void allowByClick(WaitingHook &prompt, const QString &what, bool clickAgain)
    {
        std::optional<QPoint> allow;
        int clicks = 0;
        const bool answered = QTest::qWaitFor(
            [&] {
                allow = armedNotchAllow();
                if (!allow || (clicks > 0 && !clickAgain))
                    return false;
                if (clicks == 0)
                    m_box->keepScreenshot(what + "-armed");
                ++clicks;
                return m_box->display().click(*allow) && QTest::qWaitFor([&] { return prompt.answered(); }, 1000);
            },
            60000);
        qInfo("%s: %d click(s) on Allow", qPrintable(what), clicks);
        QVERIFY2(clicks > 0, qPrintable(what + ": the card's answers did not arm"));
        QVERIFY2(answered, qPrintable(what + ": a click on the armed Allow answered nothing"));
        QCOMPARE(prompt.body(), AppHooks::allowBody);
        // Gone altogether (it does not slide away armed while the next one is looked for).
        QVERIFY2(QTest::qWaitFor([&] { return !showsArmedAllow(); }, 60000),
                 qPrintable(what + ": the answered card stayed"));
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
        AppProcess *app = launch({"-page", "Sessions"});
        QVERIFY(app);
        const auto dashboard = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(dashboard);

        // A first prompt shows where the next one will stand; answered, it goes.
        auto first = m_hooks->ask(bashPrompt("ls", "placing"));
        const auto allow = PromptScreen::sessionsRowAllow(m_box->display(), dashboard->geometry);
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
        QVERIFY(app->isRunning());

        // 1.5 s after the window went, a click allows it.
        QVERIFY(m_box->display().click(*allow));
        QTRY_VERIFY_WITH_TIMEOUT(covered->answered(), 60000);
        QCOMPARE(covered->body(), AppHooks::allowBody);
        m_box->keepScreenshot(label + "-answered");
    }

    void aCardArmsWhateverTheDesktopDoes_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<DesktopChange>("change");
        QTest::newRow("picom started after the app") << true << false << DesktopChange::CompositorStarts;
        QTest::newRow("picom started after the app, bare X") << false << false << DesktopChange::CompositorStarts;
        QTest::newRow("picom started before the app") << true << true << DesktopChange::None;
        QTest::newRow("picom stopped while the app runs") << true << true << DesktopChange::CompositorStops;
        QTest::newRow("openbox started after the app") << false << false << DesktopChange::WindowManagerStarts;
    }
    void aCardArmsWhateverTheDesktopDoes()
    {
        QFETCH(bool, windowManager);
        QFETCH(bool, compositor);
        QFETCH(DesktopChange, change);
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            QSKIP("openbox is not installed");
        if (QStandardPaths::findExecutable("picom").isEmpty())
            QSKIP("picom is not installed");
        QString why;
        if (windowManager)
            QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        if (compositor)
            QVERIFY2(m_box->startCompositor(&why), qPrintable(why));
        AppProcess *app = launch();
        QVERIFY(app);
        QVERIFY(m_box->display().waitForWindow("Tarnwick notch", 60000));

        // A card shows and arms; then the desktop changes under it.
        auto before = m_hooks->ask(bashPrompt("rm -rf build/before", "before"));
        QVERIFY2(armedNotchAllow(), "the card shown before the change did not arm");
        switch (change) {
        case DesktopChange::None:
            break;
        case DesktopChange::CompositorStarts:
            QVERIFY2(m_box->startCompositor(&why), qPrintable(why));
            break;
        case DesktopChange::CompositorStops:
            QVERIFY2(m_box->stopCompositor(&why), qPrintable(why));
            break;
        case DesktopChange::WindowManagerStarts:
            QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
            break;
        }
        allowByClick(*before, "shown-before", true);
        if (QTest::currentTestFailed())
            return;

        // A prompt that arrives after the change arms too.
        auto after = m_hooks->ask(bashPrompt("rm -rf build/after", "after"));
        allowByClick(*after, "arrived-after", true);
        QVERIFY(app->isRunning());
    }
};

QTEST_MAIN(CoveredRowBlackBoxTest)
#include "tst_coveredrowblackbox.moc"
