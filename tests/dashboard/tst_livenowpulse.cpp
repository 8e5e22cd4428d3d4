// The Live now card while agents work: the pulse of each working badge
// repaints the badge alone. Neither the card (its face, the cards peeking
// behind it, its rows and tallies) nor its shadow is drawn again for a step
// of the ring, and every shown dot steps in the same frame.

#include "dashboardfixture.h"

#include "dashboard/overview/livenowcard.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/overview/pulsingdot.h"
#include "theme/shadowunderlay.h"

#include <QPaintEvent>
#include <QtTest>

namespace {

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
