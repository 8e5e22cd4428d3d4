#include "theme/armingguard.h"

#include <QGraphicsEffect>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A window with a card that holds one guarded answer button.
struct Card
{
    QWidget window;
    QWidget *card = new QWidget(&window);
    QPushButton *answer = new QPushButton(QStringLiteral("Allow"), card);
    ArmingGuard *guard = new ArmingGuard(card);

    Card()
    {
        window.resize(300, 300);
        card->setGeometry(0, 100, 300, 60);
        answer->setGeometry(10, 10, 120, 32);
        guard->guard(answer);
    }
};

} // namespace

// A card that moved into place ignores presses for the arming time after it
// got there, whether or not the pointer moved, and shows its answers dimmed
// meanwhile. The guard's clock is a stand-in the test moves.
class ArmingGuardTest : public QObject
{
    Q_OBJECT

    qint64 m_now = 0;

private slots:
    void init()
    {
        m_now = 1000;
        ArmingGuard::setClock([this] { return m_now; });
    }
    void cleanup() { ArmingGuard::setClock({}); }

    void pressesAfterTheCardMovedUp_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("answers");
        QTest::newRow("the second click of a double click") << 0 << true << false;
        QTest::newRow("within the double-click interval") << 250 << false << false;
        QTest::newRow("just before the arming time") << ArmingGuard::kArmingMs - 1 << false << false;
        QTest::newRow("at the arming time, pointer not moved") << ArmingGuard::kArmingMs << false << true;
        QTest::newRow("1.5 s later, pointer not moved") << 1500 << false << true;
    }
    void pressesAfterTheCardMovedUp()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, doubleClick);
        QFETCH(bool, answers);
        Card c;
        c.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        QVERIFY(c.guard->isArmed());
        QVERIFY(!c.answer->graphicsEffect());
        QSignalSpy clicked(c.answer, &QAbstractButton::clicked);

        c.card->move(0, 20); // into the place of one that was answered
        QVERIFY(!c.guard->isArmed());
        QVERIFY2(c.answer->graphicsEffect(), "the answer shows dimmed");

        m_now += afterMs;
        if (doubleClick)
            QTest::mouseDClick(c.answer, Qt::LeftButton);
        else
            QTest::mouseClick(c.answer, Qt::LeftButton);
        QCOMPARE(clicked.size(), answers ? 1 : 0);
        QCOMPARE(c.guard->isArmed(), answers);
        QCOMPARE(c.answer->graphicsEffect() == nullptr, answers);
    }

    // Without a press, the card arms when its time has come and shows its
    // answers at full strength again.
    void armsByItself()
    {
        Card c;
        c.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        QSignalSpy armed(c.guard, &ArmingGuard::armedChanged);
        c.card->move(0, 20);
        QCOMPARE(armed.size(), 1);
        QCOMPARE(armed.last().at(0).toBool(), false);
        m_now += ArmingGuard::kArmingMs;
        QTRY_VERIFY_WITH_TIMEOUT(c.guard->isArmed(), 20000);
        QCOMPARE(armed.last().at(0).toBool(), true);
        QVERIFY(!c.answer->graphicsEffect());
    }

    // A card that was not moved, or moved down, or moved before anyone saw
    // it, answers at once.
    void aCardNotMovedUpUnderTheUserAnswersAtOnce_data()
    {
        QTest::addColumn<int>("moveTo");
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("not moved") << 100 << true;
        QTest::newRow("moved down") << 180 << true;
        QTest::newRow("moved up before it was seen") << 20 << false;
    }
    void aCardNotMovedUpUnderTheUserAnswersAtOnce()
    {
        QFETCH(int, moveTo);
        QFETCH(bool, shownFirst);
        Card c;
        if (shownFirst) {
            c.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        }
        c.card->move(0, moveTo);
        if (!shownFirst) {
            c.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        }
        QSignalSpy clicked(c.answer, &QAbstractButton::clicked);
        QTest::mouseClick(c.answer, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!c.answer->graphicsEffect());
    }
};

QTEST_MAIN(ArmingGuardTest)
#include "tst_armingguard.moc"
