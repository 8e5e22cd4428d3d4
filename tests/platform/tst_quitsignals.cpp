#include "platform/quitsignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

// The signals a session manager, `kill` or a terminal sends arrive as a Qt
// signal on the event loop instead of ending the process.
class QuitSignalsTest : public QObject
{
    Q_OBJECT
private slots:
    void signalsArriveOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalsArriveOnTheEventLoop()
    {
        QFETCH(int, signal);
        QuitSignals quit;
        QVERIFY(quit.isActive());
        QSignalSpy received(&quit, &QuitSignals::received);
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(received.count(), 0); // not inside the handler
        QVERIFY(received.wait(60000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toInt(), signal);
    }

    // Signals that come before the event loop runs wait for it; one object at a time.
    void earlySignalsWaitAndOnlyOneListens()
    {
        QuitSignals quit;
        QuitSignals second;
        QVERIFY(quit.isActive());
        QVERIFY(!second.isActive());
        QSignalSpy received(&quit, &QuitSignals::received);
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(::raise(SIGHUP), 0);
        QVERIFY(received.wait(60000));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 60000);
        QCOMPARE(received.at(0).first().toInt(), SIGTERM);
        QCOMPARE(received.at(1).first().toInt(), SIGHUP);
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quitsignals.moc"
