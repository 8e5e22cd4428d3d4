/*
 * Drives dashboard pages by moving a fake clock and reads back what they show. Each test seeds a
 * DashboardFixture with hooks, a prompt or an index snapshot, opens a page and notes its texts and
 * counters. It then adds seconds to f.base.offset and calls the store's tick() by hand, in that
 * order, since the tick is what makes the views read the new time. Signal spies and the recompute
 * and refresh counters tell a mere change of age from a store change or a full recompute.
 */
#include "dashboard/board/boardcard.h"
#include "dashboard/board/boardcolumn.h"
#include "dashboard/board/boardpage.h"
#include "dashboard/overview/livenowcard.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/overview/pulsingdot.h"
#include "dashboard/overview/recentactivitycard.h"
#include "dashboard/pageheader.h"
#include "dashboard/sidebar.h"
#include "dashboard/sidebaritem.h"
#include "dashboard/usage/attentioncard.h"
#include "dashboard/usage/usagepage.h"
#include "dashboardfixture.h"
#include "support/transcriptsummaries.h"
#include "core/indexsnapshot.h"
#include "store/analytics.h"
#include "theme/capsulelabel.h"
#include "theme/clockfollow.h"
#include "theme/elidedlabel.h"

#include <QtTest>

namespace {
// The texts of a widget's labels, in creation order.
QStringList labelTexts(const QList<QWidget *> &widgets)
{
    QStringList texts;
    for (const QWidget *widget : widgets) {
        for (const ElidedLabel *label : widget->findChildren<ElidedLabel *>())
            texts.append(label->text());
    }
    return texts;
}

// Switches the dashboard to a page and waits until the current page has the wanted type and is
// visible. The result can be null after a timeout, so callers check it with QVERIFY before use.
template<typename Page>
Page *showPage(DashboardFixture &f, DashPage which)
{
    f.store->setDashPage(which);
    Page *page = nullptr;
    // QTRY_VERIFY leaves its function with a bare return on failure, which a function returning a
    // pointer does not allow; the lambda takes that return, and page is assigned inside the
    // condition.
    [&] { QTRY_VERIFY((page = qobject_cast<Page *>(f.view->currentPage())) && page->isVisible()); }();
    if (page)
        page->flush();
    return page;
}

// Looks at direct children alone, so the clock of a card nested in the view is not mistaken for
// the view's own. Null when the view has none.
ClockFollow *clockOf(QObject *view)
{
    return view->findChild<ClockFollow *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

// Every view that shows an age or applies a time cut-off follows the clock
// while visible, with nothing changed in the store: only the clock moves and
// the store's one-second tick says so.
class ClockAgesTest : public QObject
{
    Q_OBJECT
private slots:
    // The tests compare formatted English texts, so the locale must not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void overviewAgesMoveWithoutARecompute()
    {
        DashboardFixture f;
        // Both events fall on the same instant of the fake clock, so moving it by 300 seconds
        // later must read as exactly five minutes.
        f.hook("a", "UserPromptSubmit");
        f.hook("a", "SessionEnd");
        f.show();
        auto *page = showPage<OverviewPage>(f, DashPage::overview);
        QVERIFY(page);
        QCOMPARE(page->liveCard()->rows().size(), 1);
        const QStringList live = labelTexts(page->liveCard()->rows());
        const QStringList recent = labelTexts(page->activityCard()->lines());
        QVERIFY(!recent.isEmpty());
        // Taken after showPage() has flushed the page, so that work from opening it does not count
        // against the tick.
        const int recomputes = page->recomputeCount();
        QSignalSpy sessions(f.store.get(), &AppStore::sessionsChanged);
        QSignalSpy activity(f.store.get(), &AppStore::activityChanged);

        f.base.offset += 5 * 60;
        f.store->tick();
        const QStringList liveAfter = labelTexts(page->liveCard()->rows());
        QVERIFY2(liveAfter != live, qPrintable(liveAfter.join(" | ")));
        QVERIFY(liveAfter.join(' ').contains("5 minutes ago"));
        const QStringList recentAfter = labelTexts(page->activityCard()->lines());
        QVERIFY2(recentAfter != recent, qPrintable(recentAfter.join(" | ")));
        QVERIFY(recentAfter.join(' ').contains("5 minutes ago"));
        // Only the clock moved: no store change and no recompute of the page.
        QCOMPARE(sessions.size(), 0);
        QCOMPARE(activity.size(), 0);
        QCOMPARE(page->recomputeCount(), recomputes);

        // A tick within the same step does nothing.
        const int follows = clockOf(page)->refreshCount();
        // From 5:00 to 5:10 the text would still be "5 minutes ago", so no refresh is due.
        f.base.offset += 10;
        f.store->tick();
        QCOMPARE(clockOf(page)->refreshCount(), follows);
    }

    // A finished session leaves Live now after its active window on the same
    // tick as it leaves the board's badge in the sidebar; the working pulse of
    // another session keeps its row (and its phase) meanwhile.
    void liveNowDropsInStepWithTheSidebar()
    {
        DashboardFixture f;
        f.hook("w", "UserPromptSubmit");
        // Puts the end of "a" one second after the prompt of "w", which the window arithmetic
        // below counts on.
        f.base.offset += 1;
        f.hook("a", "UserPromptSubmit");
        f.hook("a", "SessionEnd");
        f.show();
        auto *page = showPage<OverviewPage>(f, DashPage::overview);
        QVERIFY(page);
        Sidebar &sidebar = *f.view->sidebar();
        QTRY_COMPARE(sidebar.item(DashPage::board)->badge(), QString("1/2"));
        QCOMPARE(page->liveCard()->rows().size(), 2);
        // The pointers are kept, not just their number: a row rebuilt with a new dot would fail
        // the last comparison even if it looked the same.
        const QList<PulsingDot *> pulses = page->liveCard()->findChildren<PulsingDot *>();
        QCOMPARE(pulses.size(), 1);

        const double window = f.store->settings().activeWindowMinutes * 60;
        // "a" is now one second short of the window and stays. "w" is exactly a window old, but it
        // is still working.
        f.base.offset += window - 1;
        f.store->tick();
        QCoreApplication::processEvents();
        QCOMPARE(page->liveCard()->rows().size(), 2);
        QCOMPARE(page->liveCard()->badge()->text(), QString("1/2"));
        QCOMPARE(sidebar.item(DashPage::board)->badge(), QString("1/2"));

        // "a" is now one second past the window and goes, turning 1/2 into 1/1. "w" is older still
        // and stays, so age alone does not remove a working session.
        f.base.offset += 2;
        f.store->tick();
        QCoreApplication::processEvents();
        QCOMPARE(page->liveCard()->rows().size(), 1);
        QCOMPARE(page->liveCard()->badge()->text(), QString("1/1"));
        QCOMPARE(sidebar.item(DashPage::board)->badge(), QString("1/1"));
        QCOMPARE(page->liveCard()->findChildren<PulsingDot *>(), pulses);
    }

    // The board's ages step with the clock, and a done card leaves once its
    // day is over.
    void boardAgesAndTheDayCutOff()
    {
        DashboardFixture f;
        IndexSnapshot snapshot;
        // The last argument is the age in seconds: 86,000 s is 23.9 hours and shows as "23h",
        // 2,700 s shows as "45m".
        snapshot.summaries = {TranscriptSummaries::summary("old", f.store->now(), 86'400 - 400),
                              TranscriptSummaries::summary("recent", f.store->now(), 45 * 60)};
        f.store->applyIndexSnapshot(snapshot);
        f.show();
        auto *page = showPage<BoardPage>(f, DashPage::board);
        QVERIFY(page);
        QCOMPARE(page->done()->cards().size(), 2);
        // Reads the cards afresh at each call, since a tick may remove some, and keeps their order
        // in the column.
        const auto ages = [&] {
            QStringList texts;
            for (const BoardCard *card : page->done()->cards())
                texts.append(card->session().id + " " + card->ageText());
            return texts;
        };
        QCOMPARE(ages(), QStringList({"recent 45m", "old 23h"}));
        QSignalSpy sessions(f.store.get(), &AppStore::sessionsChanged);

        // The old card is now 86,300 s old, still inside its day and still "23h", while the recent
        // one steps to "50m".
        f.base.offset += 5 * 60;
        f.store->tick();
        QCOMPARE(ages(), QStringList({"recent 50m", "old 23h"}));

        f.base.offset += 2 * 60; // past the old one's day
        f.store->tick();
        QCOMPARE(ages(), QStringList({"recent 52m"}));
        QCOMPARE(page->done()->countText(), QString("1"));
        // The card left without the store announcing any change of sessions.
        QCOMPARE(sessions.size(), 0);
    }

    // Here the age is part of the card's computed figures, so one step of the clock costs exactly
    // one recompute, unlike the overview, whose recompute count stays put.
    void attentionCardAges()
    {
        DashboardFixture f;
        f.prompt("p", "ls");
        f.show();
        auto *page = showPage<UsagePage>(f, DashPage::usage);
        QVERIFY(page);
        AttentionCard &card = *page->attentionCard();
        card.flush();
        QVERIFY(!card.rows().isEmpty());
        const QString before = card.figures().rows.first().detail;
        QVERIFY2(before.endsWith("just now"), qPrintable(before));
        const int recomputes = card.recomputeCount();

        f.base.offset += 5 * 60;
        f.store->tick();
        const QString after = card.figures().rows.first().detail;
        QVERIFY2(after.endsWith("5m ago"), qPrintable(after));
        QCOMPARE(card.recomputeCount(), recomputes + 1);
    }

    // At midnight the pages with the day's figures recompute, and every page
    // header shows the new date.
    void pagesTurnTheDayAtMidnight()
    {
        DashboardFixture f;
        const QTimeZone &zone = f.store->zone();
        // Goes through the local date in the store's zone instead of adding 24 hours, so a day of
        // 23 or 25 hours still ends at the right instant.
        const Date midnight =
            Analytics::startOfDay(Analytics::localDate(f.store->now(), zone).addDays(1), zone);
        // Leaves the clock at 23:59:55.
        f.base.offset += midnight.secondsSince(f.store->now()) - 5;
        f.show();
        for (DashPage which : {DashPage::overview, DashPage::usage}) {
            f.store->setDashPage(which);
            QTRY_VERIFY(f.view->currentPage() && f.view->currentPage()->isVisible());
            QWidget *page = f.view->currentPage();
            static_cast<PageFrame *>(page)->flush();
            PageHeader *header = page->findChild<PageHeader *>();
            QVERIFY(header);
            const QString before = header->shownDateText();
            // Knows these two page types and no other: a page added to the loop needs its own
            // branch here, or the last cast gives null.
            const auto recomputes = [&] {
                if (auto *overview = qobject_cast<OverviewPage *>(page))
                    return overview->recomputeCount();
                return qobject_cast<UsagePage *>(page)->recomputeCount();
            };
            const int count = recomputes();
            // Still before midnight, so this tick must not recompute; ten seconds later it is
            // 00:00:05 and exactly one recompute is due.
            f.store->tick();
            QCOMPARE(recomputes(), count);
            f.base.offset += 10;
            f.store->tick();
            QCOMPARE(recomputes(), count + 1);
            QVERIFY2(header->shownDateText() != before, qPrintable(before));
            // Back to 23:59:55, so that the next page also opens before midnight.
            f.base.offset -= 10;
        }
    }

    // Hidden, the overview follows no clock at all; shown again, it shows
    // the ages of now at once.
    void hiddenPageDoesNoWork()
    {
        DashboardFixture f;
        f.hook("a", "UserPromptSubmit");
        f.hook("a", "SessionEnd");
        f.show();
        auto *page = showPage<OverviewPage>(f, DashPage::overview);
        QVERIFY(page);
        ClockFollow *clock = clockOf(page);
        // A next step must be pending before the window hides, or the unchanged counts below would
        // prove nothing.
        QVERIFY(clock && clock->next());
        const QStringList live = labelTexts(page->liveCard()->rows());
        f.window->hide();
        const int recomputes = page->recomputeCount(), follows = clock->refreshCount();
        // Each of these minutes would move the age if the page were visible.
        for (int minute = 1; minute <= 10; ++minute) {
            f.base.offset += 60;
            f.store->tick();
        }
        QCoreApplication::processEvents();
        QCOMPARE(page->recomputeCount(), recomputes);
        QCOMPARE(clock->refreshCount(), follows);
        QCOMPARE(labelTexts(page->liveCard()->rows()), live);

        f.window->show();
        // Checked straight after show(), with no tick and no event loop in between: one refresh
        // makes up for ten missed minutes.
        QCOMPARE(clock->refreshCount(), follows + 1);
        QVERIFY(labelTexts(page->liveCard()->rows()).join(' ').contains("10 minutes ago"));
    }
};

QTEST_MAIN(ClockAgesTest)
#include "tst_clockages.moc"
