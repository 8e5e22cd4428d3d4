/*
 * Checks when VisibleRefresh runs its callback, by counting the runs while a widget is shown and
 * hidden. Requests made while the view is visible merge into one later run; those made while it is
 * hidden wait for the next show. A flush runs pending work at once, shown or not.
 */
#include "theme/visiblerefresh.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class VisibleRefreshTest : public QObject
{
    Q_OBJECT

private slots:
    void burstWhileVisibleRefreshesOnce()
    {
        QWidget view;
        int refreshes = 0;
        VisibleRefresh refresh(&view, [&] { ++refreshes; });
        view.show();
        QCOMPARE(refreshes, 1); // first show draws the initial content
        // The count stays at 1 through all five calls, and reaches 2 only once QTRY_COMPARE lets
        // events run.
        for (int i = 0; i < 5; ++i)
            refresh.schedule();
        QCOMPARE(refreshes, 1);
        QTRY_COMPARE(refreshes, 2);
        // Gives a surplus queued run time to show itself.
        QTest::qWait(20);
        QCOMPARE(refreshes, 2);
        QVERIFY(!refresh.isDirty());
    }

    void changesWhileHiddenWaitForTheNextShow()
    {
        QWidget view;
        int refreshes = 0;
        VisibleRefresh refresh(&view, [&] { ++refreshes; });
        view.show();
        view.hide();
        // Drops the run made by the first show.
        refreshes = 0;
        refresh.schedule();
        refresh.schedule();
        QTest::qWait(20);
        QCOMPARE(refreshes, 0);
        QVERIFY(refresh.isDirty());
        view.show();
        QCOMPARE(refreshes, 1); // synchronously, before the first paint
        QTest::qWait(20);
        QCOMPARE(refreshes, 1);
    }

    void hiddenBeforeTheQueuedRefreshRunsStaysDirty()
    {
        QWidget view;
        int refreshes = 0;
        VisibleRefresh refresh(&view, [&] { ++refreshes; });
        view.show();
        refreshes = 0;
        refresh.schedule();
        // Hides the view before the event loop can deliver the queued run.
        view.hide();
        QTest::qWait(20);
        QCOMPARE(refreshes, 0);
        view.show();
        QCOMPARE(refreshes, 1);
    }

    void flushRunsOnlyWhatIsPending()
    {
        QWidget view;
        int refreshes = 0;
        VisibleRefresh refresh(&view, [&] { ++refreshes; });
        refresh.flush(); // a new view has never drawn its content
        QCOMPARE(refreshes, 1);
        refresh.flush();
        QCOMPARE(refreshes, 1);
        QObject sender;
        // The signal alone makes a refresh pending, with no call to schedule here.
        refresh.watch(&sender, &QObject::objectNameChanged);
        sender.setObjectName("changed");
        refresh.flush();
        QCOMPARE(refreshes, 2);
    }
};

QTEST_MAIN(VisibleRefreshTest)
#include "tst_visiblerefresh.moc"
