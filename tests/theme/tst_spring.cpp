#include "theme/spring.h"

#include <QtTest>

class SpringTest : public QObject
{
    Q_OBJECT
private slots:
    void motion_data()
    {
        QTest::addColumn<qreal>("response");
        QTest::addColumn<qreal>("damping");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("button press") << 0.25 << 0.6 << true;
        QTest::newRow("picker slide") << 0.32 << 0.78 << true;
        QTest::newRow("critically damped") << 0.3 << 1.0 << false;
        QTest::newRow("overdamped") << 0.3 << 1.5 << false;
    }
    void motion()
    {
        QFETCH(qreal, response);
        QFETCH(qreal, damping);
        QFETCH(bool, overshoots);
        const Spring spring{response, damping};
        QCOMPARE(spring.valueAt(0), 0.0);
        QVERIFY(spring.valueAt(0.01) > 0);
        qreal peak = 0;
        for (int ms = 0; ms <= 3000; ms += 5)
            peak = std::max(peak, spring.valueAt(ms / 1000.0));
        QCOMPARE(peak > 1.0005, overshoots);
        const qreal settled = spring.settleMilliseconds() / 1000.0;
        QVERIFY(settled < 3);
        for (qreal t = settled; t < settled + 0.5; t += 0.01)
            QVERIFY2(qAbs(spring.valueAt(t) - 1) < 0.002, qPrintable(QString::number(t)));
    }

    void animationEndsOnTarget()
    {
        SpringAnimation animation({0.25, 0.6});
        animation.animateTo(1.0, 0.96);
        QTRY_COMPARE(animation.state(), QAbstractAnimation::Stopped);
        QCOMPARE(animation.currentValue().toReal(), 0.96);
    }
};

QTEST_MAIN(SpringTest)
#include "tst_spring.moc"
