#include "theme/armingguard.h"
#include "theme/keyboardaccess.h"
#include "theme/windowcovers.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A card that holds one guarded answer button.
struct Card
{
    QWidget *card;
    QPushButton *answer;
    ArmingGuard *guard;

    Card(QWidget *parent, int y)
        : card(new QWidget(parent))
        , answer(new QPushButton(QStringLiteral("Allow"), card))
        , guard(new ArmingGuard(card))
    {
        card->setGeometry(0, y, 300, 60);
        answer->setGeometry(10, 10, 120, 32);
        guard->guard(answer);
        card->show();
    }
};

// A window whose list of cards scrolls: two cards, a gap, and a third far down.
struct List
{
    QWidget window;
    QScrollArea *scroll = new QScrollArea(&window);
    QWidget *content = new QWidget;
    std::unique_ptr<Card> first;
    std::unique_ptr<Card> second;
    std::unique_ptr<Card> far;

    List()
    {
        window.resize(300, 300);
        scroll->setGeometry(0, 0, 300, 300);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content->resize(300, 1200);
        scroll->setWidget(content);
        first = std::make_unique<Card>(content, 20);
        second = std::make_unique<Card>(content, 100);
        far = std::make_unique<Card>(content, 900);
    }
};

// Another program's window over ours, as the desktop would tell of it.
class StandInCovers : public WindowCovers
{
public:
    std::optional<Cover> cover;
    QRect over; // where it lies (or lay), in the window
    QList<QRect> asked;

    std::optional<Cover> lastCover(QWindow *, const QRect &area) override
    {
        asked.append(area);
        return area.intersects(over) ? cover : std::nullopt;
    }
    // Tells the guards, as the desktop does when a window comes or goes.
    void tell(std::optional<Cover> now)
    {
        cover = now;
        emit changed();
    }
};

void sendKey(QWidget *target, QEvent::Type type, int key, bool autoRepeat, ulong at)
{
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    event.setTimestamp(at);
    QApplication::sendEvent(target, &event);
}

} // namespace

// A card or row takes an answer only once the user has had it in sight,
// where it is, for the arming time: it is disarmed from the first frame that
// shows it after it arrived, came into view, replaced another, or moved, and
// shows its answers dimmed meanwhile; a card that stays in place stays
// armed. The guards' clock is a stand-in the test moves.
class ArmingGuardTest : public QObject
{
    Q_OBJECT

    qint64 m_now = 0;
    ulong m_keyTime = 100000; // the key events' own times

    // Waits for the frame that shows the list as it is now.
    static void frame(List &list)
    {
        QApplication::processEvents();
        list.window.repaint();
    }

    // An answer given at once after settling, by mouse or key.
    bool answers(QPushButton *button, const QString &input)
    {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        if (input == "mouse") {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            const int key = input == "Space" ? Qt::Key_Space : Qt::Key_Return;
            m_keyTime += 1000; // a new press, long after the last
            sendKey(button, QEvent::KeyPress, key, false, m_keyTime);
            sendKey(button, QEvent::KeyRelease, key, false, m_keyTime + 60);
        }
        return clicked.size() == 1;
    }

private slots:
    void initTestCase() { KeyboardAccess::install(); }
    void init()
    {
        m_now = 1000;
        ArmingGuard::setClock([this] { return m_now; });
    }
    void cleanup() { ArmingGuard::setClock({}); }

    // (what happened to the first card) × (when the press comes) × (mouse, Space, Return).
    void pressesAfterTheCardIsShownAtItsPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("answers");
        const QStringList changes{"arrives",         "scrolled into view",   "list shown again",
                                  "window reopened", "replaces one under the pointer", "moves up",
                                  "moved by its parent", "grows",           "did not move",
                                  "moved and back before a frame"};
        for (const QString &change : changes) {
            for (const char *input : {"mouse", "Space", "Return"}) {
                const bool stays = change == "did not move" || change == "moved and back before a frame";
                const QByteArray name = change.toUtf8() + ", " + input;
                QTest::newRow(name + ", +0.1 s") << change << QString(input) << 100 << stays;
                QTest::newRow(name + ", +0.6 s") << change << QString(input) << 600 << true;
            }
        }
    }
    void pressesAfterTheCardIsShownAtItsPlace()
    {
        QFETCH(QString, change);
        QFETCH(QString, input);
        QFETCH(int, afterMs);
        QFETCH(bool, answers);
        List list;
        if (change == "arrives")
            list.first.reset();
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        frame(list);
        // Long in sight: armed.
        m_now += 5000;
        QVERIFY(this->answers(list.second->answer, "mouse"));
        if (list.first)
            QVERIFY(this->answers(list.first->answer, "mouse"));

        if (change == "arrives") {
            list.first = std::make_unique<Card>(list.content, 20);
        } else if (change == "scrolled into view") {
            list.scroll->verticalScrollBar()->setValue(800);
            frame(list);
            m_now += 5000;
            list.scroll->verticalScrollBar()->setValue(0);
        } else if (change == "list shown again") {
            list.content->hide();
            frame(list);
            m_now += 5000;
            list.content->show();
        } else if (change == "window reopened") {
            list.window.hide();
            m_now += 5000;
            list.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        } else if (change == "replaces one under the pointer") {
            QCursor::setPos(list.first->answer->mapToGlobal(list.first->answer->rect().center()));
            list.first.reset();
            list.first = std::make_unique<Card>(list.content, 20);
        } else if (change == "moves up") {
            list.second.reset();
            list.first->card->move(0, 10);
        } else if (change == "moved by its parent") {
            list.scroll->move(0, 15);
        } else if (change == "grows") {
            list.first->card->resize(300, 75);
        } else if (change == "did not move") {
            // The card below it goes: this one stays where it was.
            list.second.reset();
        } else if (change == "moved and back before a frame") {
            // A layout that passes through another place within one turn: no frame showed it there.
            list.scroll->move(0, 15);
            list.first->card->resize(300, 40);
            list.first->card->resize(300, 60);
            list.scroll->move(0, 0);
        }
        const qint64 changedAt = m_now;
        frame(list);
        const bool stays = change == "did not move" || change == "moved and back before a frame";
        if (!stays) {
            QVERIFY2(!list.first->guard->isArmed(), "armed before its time");
            QCOMPARE(list.first->guard->shownSince(), std::optional<qint64>(changedAt));
        }
        QCOMPARE(list.first->answer->graphicsEffect() != nullptr, !stays);

        m_now += afterMs;
        QCOMPARE(this->answers(list.first->answer, input), answers);
        QCOMPARE(list.first->guard->isArmed(), answers);
        QCOMPARE(list.first->answer->graphicsEffect() == nullptr, answers);
    }

    // Pictures taken of a card that is not on screen (a look faded in from
    // its snapshot) start nothing: its time starts with the frame that shows it.
    void aPictureIsNotAFrame()
    {
        List list;
        list.content->hide();
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        (void)list.content->grab();
        QVERIFY(!list.first->guard->shownSince());
        m_now += 5000;
        QVERIFY(!answers(list.first->answer, "mouse"));
        list.content->show();
        frame(list);
        QCOMPARE(list.first->guard->shownSince(), std::optional<qint64>(m_now));
    }

    // A card that moved without a frame of its own (its pixels copied) takes
    // no press until a frame has shown it where it is.
    void aPressChecksWhereTheCardIs()
    {
        List list;
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        frame(list);
        m_now += 5000;
        list.first->card->move(0, 12);
        QVERIFY(!answers(list.first->answer, "mouse"));
        frame(list);
        m_now += ArmingGuard::kArmingMs;
        QVERIFY(answers(list.first->answer, "mouse"));
    }

    // Without a press, the card arms when its time has come and shows its
    // answers at full strength again; the frames come from the event loop.
    void armsByItself()
    {
        List list;
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        QTRY_VERIFY_WITH_TIMEOUT(list.first->guard->shownSince(), 20000);
        QSignalSpy armed(list.first->guard, &ArmingGuard::armedChanged);
        m_now += ArmingGuard::kArmingMs;
        QTRY_VERIFY_WITH_TIMEOUT(list.first->guard->isArmed(), 20000);
        QCOMPARE(armed.size(), 1);
        QCOMPARE(armed.last().at(0).toBool(), true);
        QVERIFY(!list.first->answer->graphicsEffect());

        list.first->card->move(0, 8);
        QTRY_VERIFY_WITH_TIMEOUT(!list.first->guard->isArmed(), 20000);
        QCOMPARE(armed.last().at(0).toBool(), false);
    }

    // Another program's window lay over the card (the desktop tells, as
    // the card itself draws nothing when uncovered): the card is seen anew
    // when that window leaves, its time starts then, and it takes nothing
    // while one lies over it. "told at the press" is a window gone with no
    // word from the desktop until the guard asks it at the press.
    void aCoveredCardIsSeenAnewWhenUncovered_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("answers");
        const QStringList stories{"covered as it arrives", "armed, then covered and uncovered", "told at the press"};
        for (const QString &story : stories) {
            for (const char *input : {"mouse", "Return"}) {
                const QByteArray name = story.toUtf8() + ", " + input;
                QTest::newRow(name + ", +0.15 s") << story << QString(input) << 150 << false;
                QTest::newRow(name + ", +0.6 s") << story << QString(input) << 600 << true;
            }
        }
        QTest::newRow("still covered, mouse, +5 s") << "still covered" << "mouse" << 5000 << false;
        QTest::newRow("still covered, Return, +5 s") << "still covered" << "Return" << 5000 << false;
        QTest::newRow("uncovered before it was shown, mouse, +0.6 s")
            << "uncovered before it was shown" << "mouse" << 600 << true;
    }
    void aCoveredCardIsSeenAnewWhenUncovered()
    {
        QFETCH(QString, story);
        QFETCH(QString, input);
        QFETCH(int, afterMs);
        QFETCH(bool, answers);
        StandInCovers covers;
        ArmingGuard::setWindowCovers(&covers);
        const auto noCovers = qScopeGuard([] { ArmingGuard::setWindowCovers(nullptr); });
        List list;
        covers.over = QRect(200, 30, 200, 20); // over the first card's right end
        if (story == "covered as it arrives" || story == "still covered")
            covers.tell(WindowCovers::Cover{true, 0});
        if (story == "uncovered before it was shown")
            covers.tell(WindowCovers::Cover{false, m_now - 100});
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        frame(list);
        // The guard asks about the part of the card in sight (the scroll area cuts its right end).
        const QRect card(list.first->card->mapTo(&list.window, QPoint(0, 0)), QSize(300, 60));
        QVERIFY(std::any_of(covers.asked.cbegin(), covers.asked.cend(), [&](const QRect &area) {
            return card.contains(area) && area.height() == card.height() && area.width() > card.width() / 2;
        }));
        m_now += 5000;
        if (story == "armed, then covered and uncovered" || story == "told at the press") {
            QVERIFY(this->answers(list.first->answer, input));
            covers.tell(WindowCovers::Cover{true, 0});
            QVERIFY2(!list.first->guard->isArmed(), "armed under another window");
            QVERIFY(list.first->answer->graphicsEffect());
            m_now += 2000;
        } else if (story != "uncovered before it was shown") {
            QVERIFY2(!this->answers(list.first->answer, input), "answered under another window");
            QVERIFY(list.first->answer->graphicsEffect());
        }
        if (story != "still covered" && story != "uncovered before it was shown") {
            const WindowCovers::Cover gone{false, m_now};
            if (story == "told at the press")
                covers.cover = gone;
            else
                covers.tell(gone);
        }
        // The second one, never covered, stays armed throughout.
        QVERIFY(list.second->guard->mayAnswer());

        m_now += afterMs;
        QCOMPARE(this->answers(list.first->answer, input), answers);
        QCOMPARE(list.first->answer->graphicsEffect() == nullptr, answers);
    }

    // Without a press, a card uncovered shows its answers dimmed and arms
    // by itself once its time has come.
    void anUncoveredCardArmsByItself()
    {
        StandInCovers covers;
        ArmingGuard::setWindowCovers(&covers);
        const auto noCovers = qScopeGuard([] { ArmingGuard::setWindowCovers(nullptr); });
        List list;
        covers.over = QRect(200, 30, 200, 20); // over the first card's right end
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        frame(list);
        m_now += ArmingGuard::kArmingMs;
        QTRY_VERIFY_WITH_TIMEOUT(list.first->guard->isArmed(), 20000);
        covers.tell(WindowCovers::Cover{true, 0});
        QVERIFY(!list.first->guard->isArmed());
        m_now += 5000;
        covers.tell(WindowCovers::Cover{false, m_now});
        QVERIFY(!list.first->guard->isArmed());
        QCOMPARE(list.first->guard->shownSince(), std::optional<qint64>(m_now));
        m_now += ArmingGuard::kArmingMs;
        QTRY_VERIFY_WITH_TIMEOUT(list.first->guard->isArmed(), 20000);
        QVERIFY(!list.first->answer->graphicsEffect());
    }

    // A key that answered, or was pressed while the card was disarmed, does
    // nothing more on any guarded button until it is let go, however the
    // window system hands over the held key: "down" a press, "repeat" a press
    // marked as auto-repeat, "pair" a release and a press at one time, "up" a
    // release, "wait" the card's arming time, "moved" the first card goes
    // unanswered and the second takes its place.
    void heldKeysAnswerOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("firstClicks");
        QTest::addColumn<int>("secondClicks");
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
            const QByteArray name = key == Qt::Key_Return ? "Return" : "Space";
            QTest::newRow(name + ", held, pairs")
                << key << QStringList{"down 0", "pair 500", "wait", "pair 533", "pair 566", "pair 600", "up 640"}
                << 1 << 0;
            QTest::newRow(name + ", held, marked repeats")
                << key << QStringList{"down 0", "repeat 500", "wait", "repeat 533", "up 600"} << 1 << 0;
            QTest::newRow(name + ", up for less than a repeat")
                << key << QStringList{"down 0", "up 80", "wait", "down 150", "up 200"} << 1 << 0;
            QTest::newRow(name + ", pressed again") << key
                                                    << QStringList{"down 0", "up 80", "wait", "down 400", "up 480"}
                                                    << 1 << 1;
            // Down while the second was disarmed: not even its later repeats answer.
            QTest::newRow(name + ", pressed too soon, then held")
                << key << QStringList{"moved", "down 0", "pair 500", "wait", "pair 533", "up 600"} << 0
                << 0;
        }
    }
    void heldKeysAnswerOnce()
    {
        QFETCH(int, key);
        QFETCH(QStringList, script);
        QFETCH(int, firstClicks);
        QFETCH(int, secondClicks);
        m_keyTime += 10000;
        List list;
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        frame(list);
        m_now += 5000;
        QSignalSpy first(list.first->answer, &QAbstractButton::clicked);
        QSignalSpy second(list.second->answer, &QAbstractButton::clicked);
        // An answer takes the card away; the next one moves into its place
        // and takes the keyboard focus.
        QPushButton *focused = list.first->answer;
        const auto answered = [&] {
            list.first->card->hide();
            list.second->card->move(0, 20);
            focused = list.second->answer;
            frame(list);
        };
        connect(list.first->answer, &QAbstractButton::clicked, this, answered);
        for (const QString &step : script) {
            const QStringList parts = step.split(' ');
            const ulong at = m_keyTime + (parts.size() > 1 ? parts[1].toULong() : 0);
            if (parts[0] == "down") {
                sendKey(focused, QEvent::KeyPress, key, false, at);
            } else if (parts[0] == "repeat") {
                sendKey(focused, QEvent::KeyPress, key, true, at);
            } else if (parts[0] == "pair") {
                sendKey(focused, QEvent::KeyRelease, key, false, at);
                sendKey(focused, QEvent::KeyPress, key, false, at);
            } else if (parts[0] == "up") {
                sendKey(focused, QEvent::KeyRelease, key, false, at);
            } else if (parts[0] == "wait") {
                m_now += ArmingGuard::kArmingMs + 100;
            } else if (parts[0] == "moved") {
                disconnect(list.first->answer, nullptr, this, nullptr);
                answered();
            }
        }
        QCOMPARE(first.size(), firstClicks);
        QCOMPARE(second.size(), secondClicks);
    }
};

QTEST_MAIN(ArmingGuardTest)
#include "tst_armingguard.moc"
