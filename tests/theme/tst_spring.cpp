/*
 * Checks a spring curve and the animation that plays it. Spring is plain arithmetic: it gives the
 * fraction of the way covered, and its rate, at a time in seconds, plus the time after which the
 * motion may stop. SpringAnimation applies such a curve between two values and carries its
 * velocity over when animateTo is called midway. The tests pause it and set the time by hand where
 * exact values matter, and let it run in real time where they wait for it to stop.
 */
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
        // Damping below 1 passes the target before coming back, by exp(-πd / √(1 - d²)) of the
        // way: about 9.5 % for 0.6 and 2 % for 0.78. From 1 upwards the target is never passed.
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
        // The margin of 0.0005 keeps rounding noise from counting as overshoot, and is far below
        // the 2 % of the least springy row expected to overshoot.
        QCOMPARE(peak > 1.0005, overshoots);
        const qreal settled = spring.settleMilliseconds() / 1000.0;
        // The settled time has to fall inside the three seconds scanned for the peak.
        QVERIFY(settled < 3);
        for (qreal t = settled; t < settled + 0.5; t += 0.01)
            QVERIFY2(qAbs(spring.valueAt(t) - 1) < 0.002, qPrintable(QString::number(t)));
    }

    // Position and velocity against the damped harmonic motion, integrated
    // numerically (RK4, 1 µs steps) for every spring the views use.
    void closedForm_data()
    {
        QTest::addColumn<qreal>("response");
        QTest::addColumn<qreal>("damping");
        // Velocities are in fractions of the whole way per second; a negative one starts out away
        // from the target.
        QTest::addColumn<qreal>("startVelocity");
        QTest::addColumn<qreal>("seconds");
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("velocity");
        QTest::newRow("notch opening, early") << 0.38 << 0.82 << 0.0 << 0.1 << 0.549761 << 6.04051;
        // Already beyond 1 with the velocity still positive: the peak is yet to come. The overshot
        // heat square row is the opposite case, on its way back with a negative velocity.
        QTest::newRow("notch opening, past target") << 0.38 << 0.82 << 0.0 << 0.3 << 1.009037 << 0.14730;
        QTest::newRow("notch closing, early") << 0.34 << 0.9 << 0.0 << 0.1 << 0.586476 << 5.79507;
        QTest::newRow("notch closing, late") << 0.34 << 0.9 << 0.0 << 0.25 << 0.977531 << 0.59902;
        QTest::newRow("ear width") << 0.35 << 0.825 << 0.0 << 0.12 << 0.709870 << 5.03982;
        QTest::newRow("page change, toggle") << 0.3 << 0.8 << 0.0 << 0.15 << 0.922314 << 2.68914;
        QTest::newRow("icon button press") << 0.2 << 0.825 << 0.0 << 0.05 << 0.517425 << 11.79906;
        QTest::newRow("tab highlight") << 0.32 << 0.82 << 0.0 << 0.1 << 0.655387 << 6.18312;
        QTest::newRow("heat square, rising") << 0.25 << 0.55 << 0.0 << 0.1 << 0.983730 << 6.52398;
        QTest::newRow("heat square, overshot") << 0.25 << 0.55 << 0.0 << 0.2 << 1.067118 << -1.65056;
        QTest::newRow("card hover") << 0.35 << 0.7 << 0.0 << 0.2 << 1.024516 << 1.11171;
        QTest::newRow("picker slide") << 0.32 << 0.78 << 0.0 << 0.1 << 0.673601 << 6.39077;
        QTest::newRow("button press") << 0.25 << 0.6 << 0.0 << 0.1 << 0.944031 << 6.29238;
        QTest::newRow("tick bar appear") << 0.8 << 0.75 << 0.0 << 0.3 << 0.804219 << 2.02818;
        QTest::newRow("critically damped") << 0.3 << 1.0 << 0.0 << 0.1 << 0.618942 << 5.40173;
        QTest::newRow("overdamped") << 0.3 << 1.5 << 0.0 << 0.1 << 0.474620 << 4.16973;
        // The same spring and time as the first row, but the start at -4.0 costs ground: 0.461384
        // instead of 0.549761.
        QTest::newRow("opening, moving away at first") << 0.38 << 0.82 << -4.0 << 0.1 << 0.461384 << 6.63608;
        QTest::newRow("closing, already moving") << 0.34 << 0.9 << 5.0 << 0.05 << 0.353073 << 7.47542;
    }
    void closedForm()
    {
        QFETCH(qreal, response);
        QFETCH(qreal, damping);
        QFETCH(qreal, startVelocity);
        QFETCH(qreal, seconds);
        QFETCH(qreal, position);
        QFETCH(qreal, velocity);
        const Spring spring{response, damping};
        // The tolerances follow the table: positions are given to six decimals, velocities to five
        // and with larger numbers.
        QVERIFY2(qAbs(spring.valueAt(seconds, startVelocity) - position) < 1e-5,
                 qPrintable(QString::number(spring.valueAt(seconds, startVelocity), 'f', 6)));
        QVERIFY2(qAbs(spring.velocityAt(seconds, startVelocity) - velocity) < 1e-3,
                 qPrintable(QString::number(spring.velocityAt(seconds, startVelocity), 'f', 5)));
        QCOMPARE(spring.velocityAt(0, startVelocity), startVelocity);
        // Settled means within 0.1 % of the way and staying there.
        const int settle = spring.settleMilliseconds(startVelocity);
        for (int ms = settle; ms < settle + 1000; ms += 4)
            QVERIFY2(qAbs(spring.valueAt(ms / 1000.0, startVelocity) - 1) <= 0.001, qPrintable(QString::number(ms)));
        // The loop above would also pass with a settle time that is far too long. Eight
        // milliseconds earlier the spring must still be outside 0.1 %, which keeps the animation
        // from running on with nothing to show.
        QVERIFY(qAbs(spring.valueAt((settle - 8) / 1000.0, startVelocity) - 1) > 0.001);
    }

    // A new target midway continues from the current value and velocity:
    // no jump in either, then it settles on the new target and stops.
    void interruptionMidway_data()
    {
        QTest::addColumn<qreal>("newTarget");
        QTest::newRow("reversed") << 0.0;
        QTest::newRow("further on") << 300.0;
        QTest::newRow("just ahead") << 60.0;
    }
    void interruptionMidway()
    {
        QFETCH(qreal, newTarget);
        SpringAnimation animation({0.38, 0.82});
        animation.animateTo(0.0, 100.0);
        // Paused, the animation no longer follows the clock, so setting the time gives the same
        // value on every machine.
        animation.pause();
        animation.setCurrentTime(90);
        const qreal before = animation.currentValue().toReal();
        const qreal speed = animation.velocity().toReal();
        // The table above puts this spring at 0.549761 after 100 ms, so at 90 ms it is a little
        // under 55 of the 100 units. The bounds only make sure that it is truly midway and moving.
        QVERIFY(before > 30 && before < 70);
        QVERIFY(speed > 100);

        // The start value passed here must have no effect: the motion is unfinished, so it goes on
        // from where it is and not from 0.0.
        animation.animateTo(0.0, newTarget);
        animation.pause();
        animation.setCurrentTime(0);
        QCOMPARE(animation.currentValue().toReal(), before);
        QVERIFY2(qAbs(animation.velocity().toReal() - speed) < 1e-6 * qAbs(speed),
                 qPrintable(QString::number(animation.velocity().toReal())));
        // One frame later it has moved on as the velocity says.
        animation.setCurrentTime(4);
        // At a speed of 600 units per second, 4 ms make 2.4 units. The leeway of 1.0 allows for
        // the spring's pull towards the new target changing the speed meanwhile.
        QVERIFY(qAbs(animation.currentValue().toReal() - (before + speed * 0.004)) < 1.0);

        animation.resume();
        QTRY_COMPARE(animation.state(), QAbstractAnimation::Stopped);
        QCOMPARE(animation.currentValue().toReal(), newTarget);
        // Once stopped there is no velocity to carry on, which shows as an invalid QVariant and
        // not as zero.
        QVERIFY(!animation.velocity().isValid());
    }

    void interruptionCarriesRectVelocity()
    {
        SpringAnimation animation({0.34, 0.9});
        const QRectF open(60, 0, 660, 400), closed(285, 0, 210, 32);
        animation.animateTo(closed, open);
        animation.pause();
        animation.setCurrentTime(60);
        const QRectF midway = animation.currentValue().toRectF();
        // The velocity comes in the type of the value, here a rectangle whose position and size
        // are rates per second.
        const QRectF rate = animation.velocity().toRectF();
        // Start and end are swapped, yet the motion has to resume from the midway rectangle, not
        // from open.
        animation.animateTo(open, closed);
        animation.pause();
        animation.setCurrentTime(0);
        QCOMPARE(animation.currentValue().toRectF(), midway);
        // Straight back along the same line: the same velocity.
        const QRectF resumed = animation.velocity().toRectF();
        QVERIFY(qAbs(resumed.height() - rate.height()) < 1e-6 * qAbs(rate.height()));
        QVERIFY(qAbs(resumed.width() - rate.width()) < 1e-6 * qAbs(rate.width()));
    }

    // A motion started again after one that ended reports its start first and
    // never the new target before it moves (a follower would jump there and
    // back); a motion's first run reports its start too.
    void restartReportsNoTargetFirst_data()
    {
        QTest::addColumn<bool>("spring");
        QTest::newRow("spring") << true;
        QTest::newRow("eased fraction") << false;
    }
    void restartReportsNoTargetFirst()
    {
        QFETCH(bool, spring);
        SpringAnimation springMotion({0.25, 0.6});
        QVariantAnimation eased;
        QVariantAnimation &motion = spring ? static_cast<QVariantAnimation &>(springMotion) : eased;
        const auto run = [&](qreal from, qreal to) {
            if (spring)
                springMotion.animateTo(from, to);
            else
                Motion::easeFraction(eased, from, to, 100);
        };
        QList<qreal> reported;
        // Connected before the first run, because the start value is reported from within the call
        // that starts the motion.
        connect(&motion, &QVariantAnimation::valueChanged, this,
                [&](const QVariant &value) { reported.append(value.toReal()); });
        run(0.0, 0.5);
        QVERIFY(!reported.isEmpty());
        // No events have been processed since run, so this is the value reported on starting, not
        // a later frame.
        QCOMPARE(reported.first(), 0.0);
        QTRY_COMPARE(motion.state(), QAbstractAnimation::Stopped);
        QCOMPARE(reported.last(), 0.5);

        reported.clear();
        // The motion has ended and still holds 0.5 as its last value. This start is a fresh one,
        // unlike the midway changes tested above.
        run(0.5, 1.0);
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.first(), 0.5);
        QVERIFY(!reported.contains(1.0));
        motion.stop();
    }

    void animationEndsOnTarget()
    {
        // With damping 0.6 the value dips about 9.5 % of the 0.04 distance too far, to roughly
        // 0.9562. Settling alone only means within 0.1 % of the way, so the last value must be set
        // to the target itself for the comparison to hold.
        SpringAnimation animation({0.25, 0.6});
        animation.animateTo(1.0, 0.96);
        QTRY_COMPARE(animation.state(), QAbstractAnimation::Stopped);
        QCOMPARE(animation.currentValue().toReal(), 0.96);
    }
};

// The animations need the application object and event loop support that this macro sets up.
QTEST_MAIN(SpringTest)
#include "tst_spring.moc"
