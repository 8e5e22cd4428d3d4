// The Live now card while agents work: the pulse of each working badge
// repaints the badge alone. Neither the card (its face, the cards peeking
// behind it, its rows and tallies) nor its shadow is drawn again for a step
// of the ring, and every shown dot steps in the same frame. The ring is drawn
// only when it has moved by a visible step, and as its curve says.

#include "dashboardfixture.h"

#include "dashboard/overview/livenowcard.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/overview/pulsingdot.h"
#include "notch/activitydots.h"
#include "theme/motionclock.h"
#include "theme/shadowunderlay.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

// The ring as the badge's look has it, at a time into its 1.4 s cycle:
// ease-out, scale 0.5 → 1 of the 22 px badge, alpha 0.35 → 0.
struct SpecifiedRing {
    qreal radius;
    qreal alpha;
    static SpecifiedRing at(qreal ms)
    {
        const qreal t = ms / 1400.0;
        const qreal eased = 1 - (1 - t) * (1 - t);
        return {11 * (0.5 + 0.5 * eased), 0.35 * (1 - eased)};
    }
};

qreal stepMs(int step)
{
    return qreal(step) * PulsingDot::kPeriodMs / PulsingDot::kSteps;
}

// The frames of dots whose cycles start `offset` steps apart, over one cycle.
QSet<int> framesOfDotsApart(int offset)
{
    QSet<int> frames;
    for (int step : PulsingDot::frameSteps()) {
        frames.insert(step);
        frames.insert((step + offset) % PulsingDot::kSteps);
    }
    return frames;
}

// Counts the window's frames and which dots each of them repainted.
class FrameWatch : public QObject
{
public:
    QList<QSet<QObject *>> frames; // the dots painted, per frame of the window
    QWidget *window;
    QList<QWidget *> dots;

    FrameWatch(QWidget *window, const QList<QWidget *> &dots) : window(window), dots(dots)
    {
        window->installEventFilter(this);
        for (QWidget *dot : dots)
            dot->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == window && event->type() == QEvent::UpdateRequest)
            frames.append(QSet<QObject *>());
        else if (event->type() == QEvent::Paint && dots.contains(object) && !frames.isEmpty())
            frames.last().insert(object);
        return QObject::eventFilter(object, event);
    }
};

// The paint events of a widget and what each covered.
class PaintWatch : public QObject
{
public:
    QList<QRegion> regions;
    QWidget *watched;

    explicit PaintWatch(QWidget *widget) : watched(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched && event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return QObject::eventFilter(object, event);
    }
};

} // namespace

class TestLiveNowPulse : public QObject
{
    Q_OBJECT

private slots:
    void pulseRepaintsTheDotsAlone()
    {
        DashboardFixture f;
        f.hook("one", "UserPromptSubmit");
        f.base.offset += 1;
        f.hook("two", "UserPromptSubmit");
        f.show();
        f.store->setDashPage(DashPage::overview);
        OverviewPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<OverviewPage *>(f.view->currentPage())) && page->isVisible());
        LiveNowCard *card = page->liveCard();
        QTRY_COMPARE(card->findChildren<PulsingDot *>().size(), 2);
        const QList<PulsingDot *> dots = card->findChildren<PulsingDot *>();
        for (PulsingDot *dot : dots)
            QTRY_VERIFY(dot->pulsing());
        // The card draws no effect of its own: its shadow is a widget under it.
        QVERIFY(!card->graphicsEffect());
        auto *shadow = card->parentWidget()->findChild<ShadowUnderlay *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(shadow);
        QVERIFY(shadow->isVisible());
        QCOMPARE(shadow->faceRect().size(), QSizeF(card->width(), card->height() - 12));
        QTest::qWait(300); // the page's first frames

        // What the card may repaint for a step: the dots' squares.
        QRegion dotsOnCard;
        for (PulsingDot *dot : dots)
            dotsOnCard += QRect(dot->mapTo(card, QPoint()), dot->size());
        PaintWatch cardPaints(card), shadowPaints(shadow), dotPaints(dots.first());
        QTRY_VERIFY_WITH_TIMEOUT(dotPaints.regions.size() >= 10, 30000);
        for (const QRegion &painted : std::as_const(cardPaints.regions))
            QVERIFY2((painted - dotsOnCard).isEmpty(),
                     qPrintable(QStringLiteral("the card repainted %1,%2 %3x%4 for a pulse")
                                    .arg(painted.boundingRect().x())
                                    .arg(painted.boundingRect().y())
                                    .arg(painted.boundingRect().width())
                                    .arg(painted.boundingRect().height())));
        const QRegion dotsOnShadow = dotsOnCard.translated(card->pos() - shadow->pos());
        for (const QRegion &painted : std::as_const(shadowPaints.regions))
            QVERIFY2((painted - dotsOnShadow).isEmpty(), "the shadow repainted beyond the dots");

        // Both dots stepped: each repaints as the ring moves on.
        PaintWatch secondPaints(dots.last());
        QTRY_VERIFY_WITH_TIMEOUT(secondPaints.regions.size() >= 3, 30000);
    }

    // A pulse repaints a spot inside the page's rounded panel, which the
    // panel fills plainly and the window and the corner overlay leave alone:
    // the spot must look as it does when the whole window is painted.
    void spotInsideThePanelLooksAsTheWholeWindow()
    {
        DashboardFixture f;
        f.hook("one", "UserPromptSubmit");
        DashboardView &view = f.show();
        f.store->setDashPage(DashPage::overview);
        OverviewPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<OverviewPage *>(view.currentPage())) && page->isVisible());
        QTRY_COMPARE(page->liveCard()->findChildren<PulsingDot *>().size(), 1);
        PulsingDot *dot = page->liveCard()->findChild<PulsingDot *>();
        dot->hide(); // the ring stands still: both pictures show the same moment

        QImage whole(view.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::magenta);
        view.render(&whole);
        const QRect spots[] = {QRect(dot->mapTo(&view, QPoint()), dot->size()),
                               QRect(view.panel()->geometry().center(), QSize(22, 22)),
                               // Just inside the corner's reach: the page's margin, where the panel shows.
                               QRect(view.panel()->geometry().topLeft() + QPoint(30, 30), QSize(8, 8)),
                               QRect(view.panel()->geometry().topLeft() + QPoint(2, 2), QSize(22, 22))};
        for (const QRect &spot : spots) {
            QImage part(view.size(), QImage::Format_ARGB32_Premultiplied);
            part.fill(Qt::magenta);
            view.render(&part, spot.topLeft(), QRegion(spot)); // the spot lands where it lies
            int differ = 0;
            QPoint first;
            for (int y = spot.top(); y <= spot.bottom(); ++y)
                for (int x = spot.left(); x <= spot.right(); ++x)
                    if (part.pixel(x, y) != whole.pixel(x, y) && !differ++)
                        first = QPoint(x, y);
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels differ in %2,%3 %4x%5, first at %6,%7: %8 for %9")
                                                .arg(differ).arg(spot.x()).arg(spot.y()).arg(spot.width()).arg(spot.height())
                                                .arg(first.x()).arg(first.y()).arg(part.pixel(first), 0, 16).arg(whole.pixel(first), 0, 16)));
        }
    }

    // Fewer frames than the former 12.5 a second, none of them a visible jump,
    // and none while the ring has faded below sight.
    void framesOfACycle()
    {
        const QList<int> frames = PulsingDot::frameSteps();
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.first(), 0);
        QVERIFY(std::is_sorted(frames.begin(), frames.end()));
        QVERIFY(frames.last() < PulsingDot::kSteps);
        const qreal formerFramesPerCycle = PulsingDot::kPeriodMs / 80.0;
        QVERIFY2(frames.size() <= formerFramesPerCycle * 2 / 3, qPrintable(QString::number(frames.size())));
        // Two dots made at different moments share most frames.
        for (int offset = 0; offset < PulsingDot::kSteps; offset += 2)
            QVERIFY2(framesOfDotsApart(offset).size() < formerFramesPerCycle * 2 / 3,
                     qPrintable(QStringLiteral("dots %1 steps apart").arg(offset)));

        // From one frame to the next the ring moves by about a pixel at most.
        const int cleared = frames.last();
        for (int i = 1; i < frames.size() - 1; ++i) {
            const SpecifiedRing before = SpecifiedRing::at(stepMs(frames.at(i - 1)));
            const SpecifiedRing after = SpecifiedRing::at(stepMs(frames.at(i)));
            QVERIFY2(after.radius - before.radius <= 1.1 && before.alpha - after.alpha <= 0.07,
                     qPrintable(QStringLiteral("a jump at step %1").arg(frames.at(i))));
            QVERIFY(PulsingDot::ringShownAt(frames.at(i)));
        }
        // The last frame clears a ring that no one sees any more, and it was seen until then.
        QVERIFY(!PulsingDot::ringShownAt(cleared));
        QVERIFY(SpecifiedRing::at(stepMs(cleared)).alpha * 255 < 3);
        QVERIFY(SpecifiedRing::at(stepMs(frames.at(frames.size() - 2))).alpha * 255 >= 3);
        for (int step = cleared; step < PulsingDot::kSteps; ++step)
            QVERIFY(!PulsingDot::ringShownAt(step));
    }

    // The ring drawn at a step has the radius and alpha of its curve at that time.
    void ringDrawnAsItsCurve_data()
    {
        QTest::addColumn<int>("step");
        for (int step : {4, 6, 8, 10, 12, 14})
            QTest::addRow("step %d", step) << step;
    }
    void ringDrawnAsItsCurve()
    {
        QFETCH(int, step);
        const QColor green(0, 200, 0);
        QImage image(PulsingDot::kSize, PulsingDot::kSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            PulsingDot::paintAt(painter, green, step);
        }
        const SpecifiedRing ring = SpecifiedRing::at(stepMs(step));
        const int centre = PulsingDot::kSize / 2;
        // Wholly inside the ring (and beyond the 10 px dot), and wholly beyond it.
        const int inside = int(std::floor(centre + ring.radius)) - 1;
        const int outside = int(std::ceil(centre + ring.radius));
        QVERIFY(inside >= centre + 6);
        QVERIFY2(qAbs(qAlpha(image.pixel(inside, centre)) - ring.alpha * 255) <= 2,
                 qPrintable(QStringLiteral("alpha %1, wanted %2").arg(qAlpha(image.pixel(inside, centre))).arg(ring.alpha * 255)));
        if (ring.alpha * 255 >= 16) // fainter, the colour is too rounded to compare
            QVERIFY(qAbs(QColor(image.pixel(inside, centre)).green() - 200) <= 8);
        if (outside < PulsingDot::kSize)
            QCOMPARE(qAlpha(image.pixel(outside, centre)), 0);
        // The dot itself, whole.
        QCOMPARE(image.pixelColor(centre, centre), green);
    }

    void clearedRingIsNotDrawn()
    {
        const int cleared = PulsingDot::frameSteps().last();
        QImage image(PulsingDot::kSize, PulsingDot::kSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            PulsingDot::paintAt(painter, Qt::green, cleared);
        }
        for (int x = PulsingDot::kSize / 2 + 6; x < PulsingDot::kSize; ++x)
            QCOMPARE(qAlpha(image.pixel(x, PulsingDot::kSize / 2)), 0);
    }

    // Dots that pulse in step repaint in the same frames of their window.
    void dotsInStepShareFrames()
    {
        QWidget window;
        window.resize(120, 60);
        auto *first = new PulsingDot(Qt::green, &window);
        auto *second = new PulsingDot(Qt::green, &window);
        second->move(60, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(first->cycleStep(), second->cycleStep());
        FrameWatch watch(&window, {first, second});
        QTRY_VERIFY_WITH_TIMEOUT(watch.frames.size() >= 2 * PulsingDot::frameSteps().size(), 30000);
        int painted = 0;
        for (const QSet<QObject *> &frame : std::as_const(watch.frames)) {
            if (frame.isEmpty())
                continue;
            ++painted;
            QCOMPARE(frame.size(), 2);
        }
        QVERIFY(painted >= PulsingDot::frameSteps().size());
    }

    // The notch's stepping dots and the working badge's pulse keep one clock:
    // the dots step on its beat, and where a step falls on a frame of the
    // ring both windows repaint in the same wake.
    void dotsAndPulseShareTheClock()
    {
        QWidget dashboard;
        dashboard.resize(60, 60);
        auto *pulse = new PulsingDot(Qt::green, &dashboard);
        QWidget notch;
        notch.resize(60, 20);
        auto *dots = new ActivityDots(Qt::green, &notch);
        dots->resize(dots->sizeHint());
        dashboard.show();
        notch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
        QVERIFY(QTest::qWaitForWindowExposed(&notch));
        QVERIFY(pulse->pulsing() && dots->isStepping());

        // Each wake of the clock, and the widgets it had repaint.
        struct Wake {
            qint64 tick;
            bool pulse = false, dots = false;
        };
        QList<Wake> wakes;
        MotionClock &clock = MotionClock::instance();
        qint64 seenWakes = clock.wakeCount();
        class Painted : public QObject
        {
        public:
            std::function<void(QObject *)> seen;
            bool eventFilter(QObject *object, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    seen(object);
                return false;
            }
        } painted;
        painted.seen = [&](QObject *object) {
            if (clock.wakeCount() != seenWakes) {
                seenWakes = clock.wakeCount();
                wakes.append(Wake{clock.servedTick()}); // a paint may come late; what it drew is the served tick
            }
            if (wakes.isEmpty())
                return;
            (object == pulse ? wakes.last().pulse : wakes.last().dots) = true;
        };
        pulse->installEventFilter(&painted);
        dots->installEventFilter(&painted);
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(wakes.begin(), wakes.end(), [](const Wake &w) { return w.dots; }) >= 8,
                                 30000);
        int shared = 0;
        for (const Wake &wake : std::as_const(wakes)) {
            if (wake.dots) {
                QVERIFY2(wake.tick % ActivityDots::kStepTicks == 0,
                         qPrintable(QStringLiteral("the dots stepped off the beat, at tick %1").arg(wake.tick)));
                shared += wake.pulse;
            }
        }
        QVERIFY(shared > 0);
        QVERIFY(clock.waits(dots));
        notch.hide();
        QVERIFY(!clock.waits(dots));
    }

    // Hidden, a dot stops and keeps its place in the cycle; shown again it goes on from there.
    void hiddenDotKeepsItsPhase()
    {
        QWidget window;
        auto *dot = new PulsingDot(Qt::green, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(dot->pulsing());
        QTest::qWait(PulsingDot::kPeriodMs / 3);
        window.hide();
        QVERIFY(!dot->pulsing());
        const qreal paused = dot->phase();
        QTest::qWait(PulsingDot::kPeriodMs / 2);
        QCOMPARE(dot->phase(), paused);
        window.show();
        QVERIFY(dot->pulsing());
        QVERIFY(qAbs(dot->phase() - paused) < 0.2);
    }
};

QTEST_MAIN(TestLiveNowPulse)
#include "tst_livenowpulse.moc"
