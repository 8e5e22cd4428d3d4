/*
 * Drives NotchHover through short text scripts, with time and pointer supplied by plain variables,
 * so delays of hundreds of milliseconds are checked exactly and without real waiting. Each script
 * row gets a fresh Rig, whose steps change those variables or call the machine; the machine then
 * expands or collapses the NotchModel, and "expect" steps read the result back from the model.
 * Time moves only in "wait" steps, which run due work in order. The remaining tests call the
 * machine and the model directly for tab and pin handling, change signals and the hit area.
 */
#include "notch/notchhover.h"
#include "notch/notchmodel.h"

#include <QSignalSpy>
#include <QtTest>

// The hover machine on a clock and a pointer of the test's own. The notch is
// the fallback tab (190 × 24 at x 295 in the 780-wide panel); once open, the
// content stands in for the root view's report: 660 × 400 at x 60.
class NotchHoverTest : public QObject
{
    Q_OBJECT

    struct Rig {
        // The model and the variables below are declared before the machine because it is given
        // the model and callbacks that read them; members are destroyed in reverse order, so they
        // also outlive it.
        NotchModel model;
        qint64 now = 0;
        // Far outside both the tab and the open content, so nothing is hovered until a script
        // moves the pointer.
        QPointF pointer{-500, -500};
        bool hover = true, prompt = false, held = false;
        NotchHover machine{model,
                           {.clock = [this] { return now; },
                            .pointer = [this] { return pointer; },
                            .hoverToExpand = [this] { return hover; },
                            .promptPending = [this] { return prompt; },
                            .heldOpen = [this] { return held; }}};

        Rig()
        {
            model.setNotchSize({190, 24});
            QObject::connect(&model, &NotchModel::expandedChanged, &model, [this] {
                // This runs only on a change of expansion, so a new rig has no reported rect and
                // its tab is measured from the notch size: (780 - 190) / 2 = 295. After a collapse
                // the reported area is wider than that, 285 to 495.
                model.setHitRect(model.expanded() ? QRectF(60, 0, 660, 400) : QRectF(285, 0, 210, 24));
            });
        }

        // Lets time pass, running each piece of work when its moment comes.
        void wait(qint64 ms)
        {
            const qint64 end = now + ms;
            // The deadline is asked for again on every pass, because running one piece of work may
            // schedule another that falls within the same wait. The loop relies on runDue()
            // clearing or moving a deadline that has come.
            while (const auto due = machine.nextDeadline()) {
                // A deadline exactly at the end still runs: after "wait 139", a "wait 1" reaches
                // 140 and fires work due at 140.
                if (*due > end)
                    break;
                // A deadline that already lies in the past must not turn the clock back.
                now = std::max(now, *due);
                machine.runDue();
            }
            now = end;
        }

        // One step of a script; false with a message when an expectation fails.
        bool step(const QString &text, QString *failure)
        {
            const QStringList w = text.split(' ', Qt::SkipEmptyParts);
            const QString &verb = w.value(0);
            // Missing words read as empty, so an absent coordinate becomes 0 and a plain "expand"
            // is unpinned.
            const auto point = [&] { return QPointF(w.value(1).toDouble(), w.value(2).toDouble()); };
            if (verb == "move") {
                pointer = point();
                machine.track();
            } else if (verb == "jump") { // the pointer is elsewhere, but no movement was seen
                pointer = point();
            } else if (verb == "wait") {
                wait(w.value(1).toLongLong());
            } else if (verb == "press") {
                // The press carries no position; whether it counts as elsewhere depends on the
                // pointer set by an earlier step.
                machine.outsidePress();
            } else if (verb == "expand") {
                machine.expand(std::nullopt, w.value(1) == "pinned");
            } else if (verb == "collapse") {
                machine.collapse();
            } else if (verb == "hover") {
                // Like "prompt" and "held", this only changes what a callback returns. The machine
                // is not notified and finds out when it next asks.
                hover = w.value(1) == "on";
            } else if (verb == "prompt") {
                prompt = w.value(1) == "on";
            } else if (verb == "held") {
                held = w.value(1) == "on";
            } else if (verb == "expect") {
                const QString state = model.expanded() ? "expanded" : "collapsed";
                const QString pin = model.pinned() ? "pinned" : "unpinned";
                // One word is checked per step, against either the expansion or the pin. A
                // misspelt word matches neither and fails.
                if (w.value(1) != state && w.value(1) != pin) {
                    *failure = QString("at %1 ms: expected %2, is %3 and %4").arg(now).arg(w.value(1), state, pin);
                    return false;
                }
            } else {
                *failure = "unknown step " + text;
                return false;
            }
            return true;
        }
    };

private slots:
    void scripts_data()
    {
        QTest::addColumn<QString>("script");
        // Collapsed: the tab is 295..485 × 0..24; it counts within 2 while moving, 4 when the time comes.
        QTest::newRow("resting on the tab expands at 140 ms")
            << "move 390 10; wait 139; expect collapsed; wait 1; expect expanded; expect unpinned";
        QTest::newRow("leaving at 100 ms never expands") << "move 390 10; wait 100; move 390 200; wait 500; expect collapsed";
        // The wait counts from the first movement onto the tab: 100 + 40 = 140, although the
        // pointer moved at 100.
        QTest::newRow("moving on the tab does not restart the wait")
            << "move 390 10; wait 100; move 400 12; wait 40; expect expanded";
        QTest::newRow("2 beside the tab counts") << "move 293 10; wait 140; expect expanded";
        QTest::newRow("3 beside the tab does not") << "move 292 10; wait 500; expect collapsed";
        // The tab ends at 24, so 27.5 is 3.5 away. The jump is not tracked, which leaves the check
        // at the deadline as the only one to see the new position.
        QTest::newRow("within 4 when due expands") << "move 390 10; jump 390 27.5; wait 140; expect expanded";
        QTest::newRow("farther than 4 when due does not") << "move 390 10; jump 390 29; wait 140; expect collapsed";
        QTest::newRow("hover setting off never expands") << "hover off; move 390 10; wait 1000; expect collapsed";

        // Expanded (content 60..720 × 0..400).
        QTest::newRow("20 below the content stays open")
            << "move 390 10; wait 140; move 390 420; wait 2000; expect expanded";
        // The movement at 200 restarts the countdown, so the collapse is due at 500 instead of
        // 300: still open at 499, closed at 500.
        QTest::newRow("collapse 0.3 s after the last movement outside")
            << "expand; move 390 500; wait 200; move 390 520; wait 299; expect expanded; wait 1; expect collapsed";
        QTest::newRow("back within 6 cancels the collapse")
            << "expand; move 390 500; wait 100; move 390 405; wait 1000; expect expanded";
        // At 20 away the movement neither cancels the countdown nor restarts it, so the panel
        // closes at the original 300.
        QTest::newRow("back only to 20 lets the collapse happen")
            << "expand; move 390 500; wait 100; move 390 420; wait 200; expect collapsed";
        // The content ends at 400, so 409 is 9 away at the deadline, and the next row's 411 is 11
        // away.
        QTest::newRow("within 10 when due keeps it open")
            << "expand; move 390 500; wait 100; jump 390 409; wait 200; expect expanded";
        QTest::newRow("11 away when due closes it")
            << "expand; move 390 500; wait 100; jump 390 411; wait 200; expect collapsed";

        // Pin, prompts, clicks elsewhere, our own menus.
        QTest::newRow("pinned stays open; a click elsewhere closes and unpins")
            << "expand pinned; move 390 500; wait 2000; expect expanded; expect pinned; press; expect collapsed; "
               "expect unpinned";
        QTest::newRow("a click elsewhere closes an unpinned panel too") << "expand; move 390 500; press; expect collapsed";
        QTest::newRow("a click on the content is not elsewhere") << "expand; move 390 300; press; expect expanded";
        QTest::newRow("a pending prompt keeps it open")
            << "prompt on; expand; move 390 500; wait 2000; press; expect expanded";
        // The collapse due at 300 passes while the menu is open and is not made up for afterwards;
        // only a new movement outside starts another full 300 ms.
        QTest::newRow("an open menu of ours holds the panel; after it a movement outside starts the collapse")
            << "expand; move 390 500; held on; wait 2000; press; expect expanded; held off; wait 1000; "
               "expect expanded; move 390 520; wait 299; expect expanded; wait 1; expect collapsed";
        // A menu item far below the panel, then straight back.
        QTest::newRow("movement over an open menu starts no collapse")
            << "expand; move 390 300; held on; move 390 700; wait 100; move 390 760; wait 500; expect expanded; "
               "held off; wait 240; expect expanded; move 390 600; move 390 300; wait 1000; expect expanded";
        // The movement to 690 after the menu closes starts the countdown; the unseen jump to 405,
        // 5 below the content, keeps the panel open when it ends.
        QTest::newRow("after the menu the pointer is checked again when the collapse is due")
            << "expand; held on; move 390 700; held off; move 390 690; jump 390 405; wait 300; expect expanded";
        QTest::newRow("expanding again cancels a pending collapse")
            << "expand; move 390 500; wait 200; expand; wait 1000; expect expanded";
    }
    void scripts()
    {
        QFETCH(QString, script);
        Rig rig;
        QString failure;
        for (const QString &step : script.split(';'))
            QVERIFY2(rig.step(step.trimmed(), &failure), qPrintable(failure));
    }

    void expandSelectsTabAndKeepsPin()
    {
        Rig rig;
        rig.machine.expand(std::nullopt, true);
        // Expanding an open panel with false must not remove the pin it already has; only the
        // collapse below does. Passing no tab keeps the one selected last.
        rig.machine.expand(NotchTab::usage, false);
        QVERIFY(rig.model.expanded());
        QVERIFY(rig.model.pinned());
        QCOMPARE(rig.model.tab(), NotchTab::usage);
        rig.machine.collapse();
        rig.machine.expand(std::nullopt, false);
        QCOMPARE(rig.model.tab(), NotchTab::usage);
        QVERIFY(!rig.model.pinned());
    }

    // Observers hear only real changes.
    void silentWithoutChange()
    {
        Rig rig;
        QList<std::shared_ptr<QSignalSpy>> spies;
        // The order matters: the tab check at the end picks its spy by index 1.
        for (auto signal : {&NotchModel::expandedChanged, &NotchModel::tabChanged, &NotchModel::notchSizeChanged,
                            &NotchModel::hasNotchChanged, &NotchModel::hitRectChanged, &NotchModel::pinnedChanged})
            spies << std::make_shared<QSignalSpy>(&rig.model, signal);
        // Each call repeats the state the model already has, either its initial value or the size
        // the Rig set before the spies were attached, so no signal may be sent.
        rig.machine.collapse();
        rig.model.setTab(NotchTab::sessions);
        rig.model.setNotchSize({190, 24});
        rig.model.setHasNotch(true);
        rig.model.setPinned(false);
        rig.model.setExpanded(false);
        rig.model.setHitRect(QRectF());
        for (const auto &spy : spies)
            QCOMPARE(spy->count(), 0);

        rig.model.setTab(NotchTab::routes);
        rig.model.setTab(NotchTab::routes);
        QCOMPARE(spies[1]->count(), 1);
    }

    // Before the content reports its frame, the notch itself is the hit area.
    void hitAreaFallsBackToTheNotch()
    {
        NotchModel model;
        QPointF pointer;
        NotchHover machine(model, {.clock = [] { return qint64(0); },
                                   .pointer = [&] { return pointer; },
                                   .hoverToExpand = [] { return true; },
                                   .promptPending = [] { return false; },
                                   .heldOpen = [] { return false; }});
        // No size has been set yet, so this is the model's initial 200 × 32 notch, centred: (780 -
        // 200) / 2 = 290.
        QCOMPARE(machine.hitArea(0), QRectF(290, 0, 200, 32));
        model.setNotchSize({190, 30});
        // The argument widens the area on all four sides: 295 - 2 = 293, 0 - 2 = -2, 190 + 4 = 194
        // and 30 + 4 = 34.
        QCOMPARE(machine.hitArea(2), QRectF(293, -2, 194, 34));
        model.setHitRect(QRectF(10, 0, 50, 20));
        QCOMPARE(machine.hitArea(0), QRectF(10, 0, 50, 20));
    }
};

// No widget is created here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(NotchHoverTest)
#include "tst_notchhover.moc"
