#include "sessionsfixture.h"

#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionspage.h"
#include "notch/sessions/keygestures.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/permissionshortcuts.h"
#include "notch/sessions/sessionstab.h"
#include "theme/armingguard.h"
#include "theme/styledbutton.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>

#include <memory>

Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace {

using Replies = QList<std::pair<QString, std::optional<PermissionDecision>>>;

QJsonObject bash(const QString &session, const QString &command)
{
    QJsonObject payload{{"session_id", session}, {"cwd", "/src/" + session}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}};
    payload.insert("tool_input", QJsonObject{{"command", command}});
    return payload;
}

// One key event as the window system hands it over, at a time of its own.
void sendKey(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
             ulong at)
{
    const QString text = QString(QChar(key)).toLower();
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(target, at, key, modifiers, text, autoRepeat, 1))
        return;
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    event.setTimestamp(at);
    QApplication::sendEvent(target, &event);
}

} // namespace

// One gesture gives one answer: a double click on a prompt's Allow, or a
// held answer key, never answers the prompt that takes the first one's place.
class PermissionGesturesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionsFixture> f;
    Replies replies;
    qint64 m_now = 0; // the arming guards' clock

    void ask(const QString &name)
    {
        f->offset += 1;
        f->store->handlePermission(bash(name, "rm -rf build/" + name),
                                   [this, name](std::optional<PermissionDecision> d) { replies.append({name, d}); });
    }

    // The top-level view that shows the prompts, and the Allow buttons on show, oldest first.
    struct Prompts
    {
        std::unique_ptr<QWidget> view;
        std::function<QList<QAbstractButton *>()> allowButtons;
    };

    Prompts shown(const QString &where)
    {
        Prompts p;
        if (where == "notch card") {
            auto *tab = new SessionsTab(*f->store, f->desktop);
            tab->resize(612, 900);
            p.view.reset(tab);
            p.allowButtons = [tab] {
                QList<QAbstractButton *> buttons;
                for (PermissionCard *card : tab->permissionCards())
                    buttons.append(card->answerButton(PermissionDecision::allow));
                return buttons;
            };
        } else {
            auto *page = new SessionsPage(*f->store, f->desktop);
            page->resize(1200, 800);
            p.view.reset(page);
            p.allowButtons = [page] {
                QList<QAbstractButton *> buttons;
                for (PermissionRow *row : page->permissionRows())
                    buttons.append(row->allowButton());
                return buttons;
            };
        }
        p.view->show();
        QApplication::setActiveWindow(p.view.get());
        if (!QTest::qWaitForWindowExposed(p.view.get()))
            qWarning("the view was not exposed");
        return p;
    }

    static QPoint centreIn(QWidget *window, QAbstractButton *button)
    {
        return button->mapTo(window, button->rect().center());
    }

    std::unique_ptr<SessionsTab> keyTab()
    {
        auto tab = std::make_unique<SessionsTab>(*f->store, f->desktop);
        tab->resize(612, 900);
        tab->show();
        QApplication::setActiveWindow(tab.get());
        if (!QTest::qWaitForWindowActive(tab.get()))
            qWarning("the tab's window did not become active");
        return tab;
    }

private slots:
    void init()
    {
        f = std::make_unique<SessionsFixture>();
        f->refresh();
        replies.clear();
        m_now = 1000;
        ArmingGuard::setClock([this] { return m_now; });
    }
    void cleanup()
    {
        f.reset();
        ArmingGuard::setClock({});
    }

    void secondClickMissesTheNextPrompt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("doubleClick");
        for (const char *where : {"notch card", "dashboard row"}) {
            QTest::newRow(QByteArray(where) + ", double click") << QString(where) << 0 << true;
            QTest::newRow(QByteArray(where) + ", 90 ms") << QString(where) << 90 << false;
            QTest::newRow(QByteArray(where) + ", 300 ms") << QString(where) << 300 << false;
        }
    }
    void secondClickMissesTheNextPrompt()
    {
        QFETCH(QString, where);
        QFETCH(int, gapMs);
        QFETCH(bool, doubleClick);
        ask("first");
        ask("second");
        Prompts p = shown(where);
        QWindow *window = p.view->windowHandle();
        QTRY_COMPARE(p.allowButtons().size(), 2);
        QAbstractButton *firstAllow = p.allowButtons().first();
        const QPoint at = centreIn(p.view.get(), firstAllow);
        QCursor::setPos(window->mapToGlobal(at));

        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(replies, (Replies{{"first", PermissionDecision::allow}}));
        // The next prompt's Allow slides under the pointer.
        QTRY_COMPARE(p.allowButtons().size(), 1);
        QAbstractButton *secondAllow = p.allowButtons().first();
        QTRY_VERIFY(secondAllow->geometry().contains(secondAllow->parentWidget()->mapFrom(p.view.get(), at)));

        // Its answers show dimmed while it does not take clicks.
        QVERIFY(secondAllow->graphicsEffect());
        if (doubleClick) {
            QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        } else {
            m_now += gapMs;
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        }
        QCOMPARE(replies.size(), 1);
        QCOMPARE(f->store->permissions().size(), 1);

        // The arming time later, the pointer resting where it was: a click
        // answers, on its release.
        m_now += ArmingGuard::kArmingMs;
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QCOMPARE(replies.size(), 1);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCOMPARE(replies, (Replies{{"first", PermissionDecision::allow}, {"second", PermissionDecision::allow}}));
    }

    // A card that is not moved is armed from the start.
    void aCardInPlaceAnswersAtOnce()
    {
        ask("first");
        Prompts p = shown("notch card");
        QTRY_COMPARE(p.allowButtons().size(), 1);
        QWindow *window = p.view->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreIn(p.view.get(), p.allowButtons().first()));
        QCOMPARE(replies, (Replies{{"first", PermissionDecision::allow}}));
    }

    // Key events with their times (ms): "down" a press, "repeat" a press
    // marked as auto-repeat, "pair" a release and a press at the same time
    // not marked (as X may deliver a held key), "up" a release, "armed" waits
    // for the next card to own the keys, "ask" adds a prompt, "answers" checks
    // the count so far.
    void heldKeysAnswerOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("answers");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const QStringList held{"down 0", "repeat 500", "armed", "repeat 533", "repeat 566", "up 600"};
        const QStringList heldPairs{"down 0", "pair 500", "armed", "pair 533", "pair 566", "pair 600", "up 640"};
        QTest::newRow("press and release") << int(Qt::Key_Y) << ctrl << QStringList{"down 0", "up 80"} << 1;
        QTest::newRow("held, marked repeats") << int(Qt::Key_Y) << ctrl << held << 1;
        QTest::newRow("held, unmarked pairs") << int(Qt::Key_Y) << ctrl << heldPairs << 1;
        QTest::newRow("held, pairs, shift") << int(Qt::Key_Y) << ctrlShift << heldPairs << 1;
        QTest::newRow("held, pairs, deny") << int(Qt::Key_N) << ctrl << heldPairs << 1;
        QTest::newRow("up for less than a repeat")
            << int(Qt::Key_Y) << ctrl << QStringList{"down 0", "up 80", "armed", "down 150", "up 200"} << 1;
        QTest::newRow("press again") << int(Qt::Key_Y) << ctrl
                                     << QStringList{"down 0", "up 80", "armed", "down 400", "up 480"} << 2;
        QTest::newRow("three presses") << int(Qt::Key_N) << ctrl
                                       << QStringList{"down 0", "up 80", "armed", "down 300", "up 380", "armed",
                                                      "down 600", "pair 1100", "up 1200"} << 3;
        // Held before the card came: its repeats are not an answer, a new press is.
        QTest::newRow("held before the owner")
            << int(Qt::Key_Y) << ctrl << QStringList{"down 0", "ask", "armed", "pair 500", "repeat 533", "up 600",
                                                     "answers 0", "down 900", "up 950"} << 1;
    }
    void heldKeysAnswerOnce()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, script);
        QFETCH(int, answers);
        const bool startsEmpty = script.contains("ask");
        if (!startsEmpty) {
            for (const char *name : {"one", "two", "three", "four"})
                ask(name);
        }
        auto tab = keyTab();
        if (!startsEmpty)
            QTRY_VERIFY_WITH_TIMEOUT(tab->shortcuts().isArmed(), 60000);
        const ulong base = 100000;
        for (const QString &step : script) {
            const QStringList parts = step.split(' ');
            const ulong at = base + (parts.size() > 1 ? parts[1].toULong() : 0);
            if (parts[0] == "down") {
                sendKey(tab.get(), QEvent::KeyPress, key, modifiers, false, at);
            } else if (parts[0] == "repeat") {
                sendKey(tab.get(), QEvent::KeyPress, key, modifiers, true, at);
            } else if (parts[0] == "pair") {
                sendKey(tab.get(), QEvent::KeyRelease, key, modifiers, false, at);
                sendKey(tab.get(), QEvent::KeyPress, key, modifiers, false, at);
            } else if (parts[0] == "up") {
                sendKey(tab.get(), QEvent::KeyRelease, key, modifiers, false, at);
            } else if (parts[0] == "answers") {
                QCOMPARE(replies.size(), parts[1].toInt());
            } else if (parts[0] == "ask") {
                ask("late");
            } else if (parts[0] == "armed") {
                if (!tab->permissionCards().isEmpty() || !f->store->permissions().isEmpty()) {
                    QTRY_VERIFY(!tab->permissionCards().isEmpty());
                    QTRY_VERIFY_WITH_TIMEOUT(tab->shortcuts().isArmed() && tab->shortcuts().owner(), 60000);
                }
            }
        }
        QCOMPARE(replies.size(), answers);
        const PermissionDecision expected = key == Qt::Key_N ? PermissionDecision::deny
                                            : modifiers & Qt::ShiftModifier ? PermissionDecision::alwaysAllow
                                                                           : PermissionDecision::allow;
        for (const auto &reply : std::as_const(replies))
            QCOMPARE(reply.second, std::optional<PermissionDecision>(expected));
    }

    // The rule itself, with the times that decide it.
    void keyGestureRule()
    {
        KeyGestures keys({Qt::Key_Y});
        QVERIFY(!keys.isFresh(Qt::Key_Y));
        keys.press(Qt::Key_Y, false, 1000);
        QVERIFY(keys.isFresh(Qt::Key_Y));
        keys.spend(Qt::Key_Y);
        keys.release(Qt::Key_Y, 1500);
        keys.press(Qt::Key_Y, false, 1500 + KeyGestures::kRepeatGapMs);
        QVERIFY2(!keys.isFresh(Qt::Key_Y), "a press right after a release is a repeat");
        keys.release(Qt::Key_Y, 1700);
        keys.press(Qt::Key_Y, false, 1701 + KeyGestures::kRepeatGapMs);
        QVERIFY(keys.isFresh(Qt::Key_Y));
        keys.spendAll();
        QVERIFY(!keys.isFresh(Qt::Key_Y));
        // Keys it does not watch are never fresh.
        keys.press(Qt::Key_N, false, 5000);
        QVERIFY(!keys.isFresh(Qt::Key_N));
    }
};

QTEST_MAIN(PermissionGesturesTest)
#include "tst_permissiongestures.moc"
