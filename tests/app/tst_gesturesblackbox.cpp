// One gesture gives one answer, in the real application under its own X
// server: a double click on a prompt's Allow, or a held Ctrl+Y with the
// server's auto-repeat running, answers the first prompt only (a deliberate
// click a moment later, pointer unmoved, answers the next); a prompt that
// arrives under a resting pointer, on the notch or on the Sessions page,
// takes no click at once; and a session card's menu on the Board stays open,
// and the app alive, while a hook event moves the session to another column.

#include "support/storefixture.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/apphooks.h"
#include "support/blackbox/promptscreen.h"
#include "theme/ds.h"

#include <QtTest>

#include <memory>

namespace {


constexpr int kTolerance = kAnswerTolerance;
// How long an answer that should not come is given.
constexpr int kQuietMs = 2000;
// When a click that rests after a double click comes.
constexpr int kRestingClickMs = 1500;
// A click that came within this time of a prompt showing must find it
// disarmed (the app's arming time is longer, with room for the time the
// app's frame takes to reach the screen).
constexpr int kStillDisarmedMs = 400;

// Where a prompt is answered: a card in the notch, a row on the Sessions page.
enum class Place { NotchCard, SessionsRow };

QJsonObject hookEvent(const QString &session, const QString &event)
{
    return QJsonObject{{"session_id", session}, {"hook_event_name", event}, {"cwd", "/src/" + session},
                       {"prompt", "Tidy the " + session + " module"}};
}

} // namespace

Q_DECLARE_METATYPE(Place)

class GesturesBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    std::unique_ptr<AppHooks> m_hooks;

    AppProcess *m_app = nullptr;

    void launch(const QStringList &arguments = {})
    {
        m_hooks = std::make_unique<AppHooks>(m_box->fixture(), m_box->hookPort());
        m_app = m_hooks->launch(*m_box, arguments);
        QVERIFY(m_app);
    }

    // The first Allow button on the screen's upper half: the oldest card's;
    // on the Sessions page, the first prompt row's once it takes clicks.
    std::optional<QPoint> firstAllow(Place place = Place::NotchCard)
    {
        if (place == Place::SessionsRow) {
            const auto dashboard = m_box->display().waitForWindow("Tarnwick", 60000);
            if (!dashboard)
                return std::nullopt;
            return PromptScreen::sessionsRowAllow(m_box->display(), dashboard->geometry);
        }
        if (!m_box->display().waitForWindow("Tarnwick notch", 60000))
            return std::nullopt;
        return PromptScreen::notchAllow(m_box->display());
    }

    static QColor allowColour(Place place)
    {
        return place == Place::SessionsRow ? DS::ink() : answerColour(DS::green());
    }

    // Two prompts, the first asked first; both cards on screen.
    std::pair<std::unique_ptr<WaitingHook>, std::unique_ptr<WaitingHook>> twoPrompts(const QString &round)
    {
        auto first = m_hooks->ask(bashPrompt("rm -rf build/" + round, "first-" + round));
        const auto allow = firstAllow();
        auto second = m_hooks->ask(bashPrompt("make deploy-" + round, "second-" + round));
        if (!allow)
            return {};
        // The second card's Allow shows below the first one's.
        const QRect below(0, allow->y() + 40, m_box->display().screen().width,
                          m_box->display().screen().height / 2 - allow->y() - 40);
        if (!m_box->display().waitForColour(below, answerColour(DS::green()), kTolerance, 60000))
            return {};
        return {std::move(first), std::move(second)};
    }

    // Nothing comes for the other hook within the time an answer would take.
    static bool staysWaiting(WaitingHook &hook)
    {
        return !QTest::qWaitFor([&] { return hook.answered(); }, kQuietMs);
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
    }
    void cleanup()
    {
        m_hooks.reset();
        m_box.reset();
    }

    void doubleClickAnswersOnePrompt_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::newRow("90 ms") << 90;
        QTest::newRow("300 ms") << 300;
    }
    void doubleClickAnswersOnePrompt()
    {
        QFETCH(int, gapMs);
        launch();
        auto [first, second] = twoPrompts("a");
        QVERIFY2(first && second, "the two cards did not show");
        const auto allow = firstAllow();
        QVERIFY(allow);
        m_box->keepScreenshot("two-cards");
        QVERIFY(m_box->display().clicks(*allow, 2, gapMs));
        QElapsedTimer sinceDoubleClick;
        sinceDoubleClick.start();
        QTRY_VERIFY_WITH_TIMEOUT(first->answered(), 60000);
        QCOMPARE(first->body(), AppHooks::allowBody);
        const bool quiet = !QTest::qWaitFor([&] { return second->answered(); },
                                            int(std::max<qint64>(0, kRestingClickMs - sinceDoubleClick.elapsed())));
        QVERIFY2(quiet, "the second click answered the next prompt");
        m_box->keepScreenshot("after-double-click");

        // A deliberate click 1.5 s later, the pointer resting where it was,
        // answers the card now under it.
        QVERIFY(m_box->display().click(*allow));
        QTRY_VERIFY_WITH_TIMEOUT(second->answered(), 60000);
        QCOMPARE(second->body(), AppHooks::allowBody);
    }

    // The agent withdraws its prompt under the resting pointer and asks
    // another at once: the click the user meant for the first, 100 ms after
    // the new card (or row) shows, answers nothing; a click a second later
    // answers it. The test measures how long after the prompt showed its
    // click can have come: when the machine was too slow for it to come
    // within the arming time, the first click tells nothing and the case is
    // skipped rather than passed.
    void aPromptArrivingUnderThePointerTakesNoClickAtOnce_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("notch card") << Place::NotchCard;
        QTest::newRow("Sessions page row") << Place::SessionsRow;
    }
    void aPromptArrivingUnderThePointerTakesNoClickAtOnce()
    {
        QFETCH(Place, place);
        launch(place == Place::SessionsRow ? QStringList{"-page", "Sessions"} : QStringList{});
        auto withdrawn = m_hooks->ask(bashPrompt("ls", "withdrawn"));
        const auto allow = firstAllow(place);
        QVERIFY(allow);
        QVERIFY(m_box->display().move(*allow));
        const QRect spot(*allow - QPoint(2, 2), QSize(5, 5));
        const auto showsAnswer = [&] {
            const QImage image = m_box->display().grab(spot);
            return findColour(image, image.rect(), allowColour(place), kTolerance).has_value();
        };
        withdrawn.reset(); // its hook's connection closes: the card goes
        QVERIFY2(QTest::qWaitFor([&] { return !showsAnswer(); }, 60000), "the withdrawn prompt stayed");
        QTest::qWait(1000); // what shows there now settles
        const QColor before = m_box->display().grab(spot).pixelColor(2, 2);
        const auto changed = [&] {
            const QColor now = m_box->display().grab(spot).pixelColor(2, 2);
            return std::max({std::abs(now.red() - before.red()), std::abs(now.green() - before.green()),
                             std::abs(now.blue() - before.blue())})
                > kTolerance;
        };

        QElapsedTimer clock;
        clock.start();
        auto arriving = m_hooks->ask(bashPrompt("rm -rf ~/arrival", "arriving"));
        // The prompt showed after the last look that did not see it began.
        qint64 notYetShown = 0;
        bool shown = false;
        while (!shown && clock.elapsed() < 60000) {
            const qint64 looking = clock.elapsed();
            shown = changed();
            if (!shown)
                notYetShown = looking;
        }
        QVERIFY2(shown, "the new prompt did not show under the pointer");
        QTest::qWait(100);
        QVERIFY(m_box->display().click(*allow));
        const qint64 clickedWithin = clock.elapsed() - notYetShown;
        m_box->keepScreenshot("click-after-arrival");
        qInfo("The click came at most %lld ms after the prompt showed", clickedWithin);
        if (clickedWithin > kStillDisarmedMs) {
            QSKIP(qPrintable(QString("the click came up to %1 ms after the prompt showed: too late on this machine to "
                                     "tell whether a just-shown prompt takes a click")
                                 .arg(clickedWithin)));
        }
        QVERIFY2(staysWaiting(*arriving),
                 qPrintable(QString("a click at most %1 ms after the prompt showed answered it").arg(clickedWithin)));

        QVERIFY(m_box->display().click(*allow));
        QTRY_VERIFY_WITH_TIMEOUT(arriving->answered(), 60000);
        QCOMPARE(arriving->body(), AppHooks::allowBody);
    }

    // Ctrl+Y held for 1.5 s with X's auto-repeat at 500 ms / 30 Hz, over
    // several rounds (the repeats race the next card's arming).
    void heldCtrlYAnswersOnePrompt()
    {
        launch();
        QVERIFY(m_box->display().setKeyRepeat(500, 30));
        for (int round = 0; round < 4; ++round) {
            const QString name = QString::number(round);
            auto [first, second] = twoPrompts(name);
            QVERIFY2(first && second, "the two cards did not show");
            const auto allow = firstAllow();
            QVERIFY(allow);
            // A click into the first card's text box gives the panel the keys.
            QVERIFY(m_box->display().click(*allow + QPoint(60, -30)));
            QTest::qWait(800); // the keys arm half a second after the card takes them

            QVERIFY(m_box->display().keyDown("ctrl+y"));
            QTest::qWait(1500);
            QVERIFY(m_box->display().keyUp("ctrl+y"));
            QTRY_VERIFY2_WITH_TIMEOUT(first->answered(), qPrintable("round " + name + ": nothing answered"), 60000);
            QCOMPARE(first->body(), AppHooks::allowBody);
            if (!staysWaiting(*second)) {
                m_box->keepScreenshot("round-" + name);
                QFAIL(qPrintable("round " + name + ": the held key answered the second prompt too"));
            }
            // A new press answers the second.
            QDeadlineTimer deadline(60000);
            while (!second->answered() && !deadline.hasExpired()) {
                QVERIFY(m_box->display().key("ctrl+n"));
                (void)QTest::qWaitFor([&] { return second->answered(); }, 400);
            }
            QVERIFY(second->answered());
            QCOMPARE(second->body(), AppHooks::denyBody);
        }
    }

    // A Board card's menu stays open while a hook event moves its session to
    // another column, and the app keeps running.
    void boardMenuOutlivesAMove()
    {
        launch({"-page", "Board"});
        QVERIFY(m_hooks->send(hookEvent("alpha", "UserPromptSubmit")));
        const auto dashboard = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(dashboard);
        // The card: white on the first column's light grey, right of the sidebar.
        const QRect geometry = dashboard->geometry;
        const QRect column(geometry.left() + 320, geometry.top() + 200, 360, geometry.height() - 300);
        const auto card = m_box->display().waitForColour(column, DS::card(), 2, 60000);
        QVERIFY2(card, "no board card showed");
        const QPoint at = *card + QPoint(60, 30);
        const auto menuShown = [&] {
            for (const XWindow &window : m_box->display().windows()) {
                if (window.viewable && window.id != dashboard->id && window.geometry.contains(at + QPoint(8, 8))
                    && window.geometry.width() < geometry.width() / 2)
                    return true;
            }
            return false;
        };
        QVERIFY(!menuShown());
        QVERIFY(m_box->display().click(at, 3));
        QVERIFY2(QTest::qWaitFor(menuShown, 60000), "no menu opened");
        m_box->keepScreenshot("menu-open");

        QVERIFY(m_hooks->send(hookEvent("alpha", "Stop")));
        // The card moves to "Needs you"; the menu stays.
        const QRect needsYou = column.translated(column.width(), 0);
        QVERIFY2(m_box->display().waitForColour(needsYou, DS::card(), 2, 60000), "the card did not move");
        QVERIFY2(menuShown(), "the menu closed under the user");
        QVERIFY(m_app->isRunning());
        m_box->keepScreenshot("menu-after-move");
        QVERIFY(m_box->display().key("Escape"));
        QVERIFY(m_hooks->send(hookEvent("alpha", "UserPromptSubmit")));
        // Still alive: the listener answers and the dashboard is there.
        QVERIFY(m_hooks->send(hookEvent("alpha", "Stop")));
        QVERIFY(m_app->isRunning());
        QVERIFY(m_box->display().findWindow("Tarnwick"));
    }
};

QTEST_MAIN(GesturesBlackBoxTest)
#include "tst_gesturesblackbox.moc"
