/*
 * Tests pinning from the widgets page down to the saved list and the open panels. A click on a pin
 * button changes the store's widget list, the store's callback makes the manager sync its panels,
 * and the page shows the list again as button titles and rows. Each test gets a fresh store and
 * manager, with the manager made after the store and destroyed before it. The helpers flush the
 * page before they read it, so a test can change the store and look at once.
 */
#include "dashboard/widgets/pinnedwidgetrow.h"
#include "dashboard/widgets/widgetspage.h"
#include "services/storage.h"
#include "support/viewfixture.h"
#include "theme/elidedlabel.h"
#include "theme/styledbutton.h"
#include "widgets/widgetmanager.h"

#include <QJsonObject>
#include <QLabel>
#include <QtTest>

// The page that pins desktop widgets and lists the pinned ones.
class WidgetsPageTest : public QObject, ViewFixture
{
    Q_OBJECT

    std::unique_ptr<WidgetManager> manager;

    // The caller owns the page. Held in a local of the test function, it is destroyed before
    // cleanup() takes down the store it refers to.
    std::unique_ptr<WidgetsPage> shownPage()
    {
        auto page = std::make_unique<WidgetsPage>(*store, desktop);
        page->resize(1100, 700);
        page->show();
        return page;
    }
    // Returns only the rows that are showing, in list order. The flush brings the rows up to date
    // with the store first, and the event loop then shows the new ones.
    static QList<PinnedWidgetRow *> rows(WidgetsPage &page)
    {
        page.flush();
        QCoreApplication::processEvents(); // a row added to a shown list shows from the event loop
        return shownChildren<PinnedWidgetRow>(page);
    }
    // The titles come in the order of allCases(), which is tasks, usage, activity. With only usage
    // pinned, for example, the middle entry alone reads "Pin another".
    static QStringList buttonTitles(WidgetsPage &page)
    {
        page.flush();
        QStringList titles;
        for (WidgetKind kind : WidgetKinds::allCases())
            titles << page.pinButton(kind)->text();
        return titles;
    }
    static bool showsPinnedSection(WidgetsPage &page)
    {
        page.flush();
        // Asks whether the heading is visible relative to the page, so the answer does not depend
        // on the window itself. A page without such a label counts as not showing the section.
        for (auto *label : page.findChildren<QLabel *>())
            if (label->text() == "PINNED")
                return label->isVisibleTo(&page);
        return false;
    }
    // Gives nullopt when the row has no session label at all, which keeps that case apart from a
    // label with empty text.
    static std::optional<QString> sessionText(PinnedWidgetRow *row)
    {
        if (auto *label = row->findChild<ElidedLabel *>("session"))
            return label->text();
        return std::nullopt;
    }
    // A session that the hooks report; a permission prompt makes it need the user.
    void hookSession(const QString &id, const QString &title, bool needsYou)
    {
        // The prompt of this first event becomes the session's title, which the rows show later:
        // "Fix the build" appears as "· Fix the build".
        store->handleHookEvent(QJsonObject{{"session_id", id}, {"hook_event_name", "UserPromptSubmit"},
                                           {"cwd", "/src/" + id}, {"prompt", title}});
        if (needsYou) {
            QJsonObject payload{{"session_id", id}, {"cwd", "/src/" + id}, {"tool_name", "Bash"},
                                {"hook_event_name", "PermissionRequest"}};
            payload.insert("tool_input", QJsonObject{{"command", "rm -rf build"}});
            // The reply callback ignores the decision and no test answers the request, so the
            // session keeps waiting for the user.
            store->handlePermission(payload, [](std::optional<PermissionDecision>) {});
        }
    }

private slots:
    void init()
    {
        setUpStore();
        manager = std::make_unique<WidgetManager>(*store);
        WidgetManager *m = manager.get();
        // Connects the store to the manager: each change of the widget list reported here opens or
        // closes panels. Without it, a click on the page would change the list and leave the
        // desktop as it was.
        store->setOnWidgetsChanged([m] { m->sync(); });
    }
    void cleanup()
    {
        // The manager works on the store, so it has to go first.
        manager.reset();
        tearDownStore();
    }

    void pinTurnsOnlyThatCardToPinAnother()
    {
        auto page = shownPage();
        QCOMPARE(buttonTitles(*page), QStringList({"Pin to desktop", "Pin to desktop", "Pin to desktop"}));
        QVERIFY(!showsPinnedSection(*page));
        QCOMPARE(rows(*page).size(), 0);

        click(page->pinButton(WidgetKind::usage));
        QCOMPARE(store->widgets().size(), 1);
        QCOMPARE(store->widgets()[0].kind, WidgetKind::usage);
        QCOMPARE(store->widgets()[0].sessionId, std::nullopt);
        // Polled, because the file may be written some time after the click returns. The list in
        // memory is already right at this point.
        QTRY_COMPARE(Storage::load<QList<WidgetSpec>>("widgets.json"), std::optional(store->widgets()));
        QCOMPARE(manager->openPanels(), QList<QUuid>({store->widgets()[0].id}));
        QCOMPARE(buttonTitles(*page), QStringList({"Pin to desktop", "Pin another", "Pin to desktop"}));
        QVERIFY(showsPinnedSection(*page));
        QCOMPARE(rows(*page).size(), 1);
        QCOMPARE(rows(*page)[0]->findChild<QLabel *>("kind")->text(), QString("Active usage"));
        // Usage belongs to no session, so its row carries no session label.
        QCOMPARE(sessionText(rows(*page)[0]), std::nullopt);

        // A second usage widget would have the same (no) session: nothing changes.
        const QList<WidgetSpec> before = store->widgets();
        click(page->pinButton(WidgetKind::usage));
        QCOMPARE(store->widgets(), before);
        QCOMPARE(rows(*page).size(), 1);
    }

    void pinFollowsTheFirstActiveSession_data()
    {
        // The kind travels as an int and is cast back in the test, which spares the enum a
        // metatype declaration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withSessions");
        QTest::addColumn<QString>("expected"); // empty: no session
        QTest::newRow("tasks, needs-you beats a newer working one") << int(WidgetKind::todos) << true << "needs";
        QTest::newRow("activity, needs-you beats a newer working one") << int(WidgetKind::activity) << true << "needs";
        QTest::newRow("tasks, no active session") << int(WidgetKind::todos) << false << "";
        QTest::newRow("activity, no active session") << int(WidgetKind::activity) << false << "";
        QTest::newRow("usage never takes a session") << int(WidgetKind::usage) << true << "";
    }
    void pinFollowsTheFirstActiveSession()
    {
        QFETCH(int, kind);
        QFETCH(bool, withSessions);
        QFETCH(QString, expected);
        if (withSessions) {
            hookSession("needs", "Fix the build", true);
            // Moves the clock on between the two sessions, so "work" is the newer one. Picking by
            // recency alone would then choose "work", and the test would notice.
            f->offset += 120;
            hookSession("work", "Write the docs", false);
            // Checks the setup itself: one session waiting, one working, and the working one
            // updated later. If this did not hold, the expected "needs" would prove nothing about
            // priority.
            QCOMPARE(store->session(QString("needs"))->status, SessionStatus::needsYou);
            QCOMPARE(store->session(QString("work"))->status, SessionStatus::working);
            QVERIFY(store->session(QString("work"))->updatedAt > store->session(QString("needs"))->updatedAt);
        }
        const std::optional<QString> session = expected.isEmpty() ? std::nullopt : std::optional(expected);
        auto page = shownPage();
        click(page->pinButton(WidgetKind(kind)));
        QCOMPARE(store->widgets().size(), 1);
        QCOMPARE(store->widgets()[0].kind, WidgetKind(kind));
        QCOMPARE(store->widgets()[0].sessionId, session);
        // Every row of the data that expects a session expects "needs", so its title can be
        // written out here.
        QCOMPARE(sessionText(rows(*page)[0]),
                 session ? std::optional<QString>("· Fix the build") : std::optional<QString>());

        // The same kind for the same session again changes nothing.
        click(page->pinButton(WidgetKind(kind)));
        QCOMPARE(store->widgets().size(), 1);
    }

    void aWidgetWhoseSessionIsGoneKeepsItsRow()
    {
        // The markup characters in the title must come through literally, both in the row's text
        // and in the accessible name.
        hookSession("live", "Ship <b>it</b> & go", false);
        WidgetSpec usage, ghost, activity;
        usage.kind = WidgetKind::usage;
        ghost.kind = WidgetKind::todos;
        // No hook event ever reports this id, so the store knows no such session.
        ghost.sessionId = "gone";
        activity.kind = WidgetKind::activity;
        activity.sessionId = "live";
        store->setWidgets({usage, ghost, activity});
        // Brings the panels in line with a list that was set directly and not through a click,
        // before the removal is tested.
        manager->sync();
        auto page = shownPage();
        QCOMPARE(buttonTitles(*page), QStringList({"Pin another", "Pin another", "Pin another"}));
        const QList<PinnedWidgetRow *> before = rows(*page);
        QCOMPARE(before.size(), 3);
        QCOMPARE(sessionText(before[0]), std::nullopt);
        // The ghost keeps its row and loses only the session text, so the user can still remove
        // it.
        QCOMPARE(sessionText(before[1]), std::nullopt);
        QCOMPARE(sessionText(before[2]), std::optional<QString>("· Ship <b>it</b> & go"));

        // Each Remove names the widget it removes.
        QCOMPARE(before[0]->findChild<StyledButton *>("remove")->accessibleName(), QString("Remove Active usage widget"));
        QCOMPARE(before[2]->findChild<StyledButton *>("remove")->accessibleName(),
                 QString("Remove Live activity widget, Ship <b>it</b> & go"));
        click(before[1]->findChild<StyledButton *>("remove"));
        QCOMPARE(store->widgets(), QList<WidgetSpec>({usage, activity}));
        QTRY_COMPARE(Storage::load<QList<WidgetSpec>>("widgets.json"), std::optional(store->widgets()));
        // Panels are looked up by widget id. The removed one may close a little later, while the
        // other two must still be open.
        QTRY_VERIFY(!manager->panel(ghost.id));
        QVERIFY(manager->panel(usage.id) && manager->panel(activity.id));
        const QList<PinnedWidgetRow *> after = rows(*page);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0], before[0]); // the other rows stay as they are
        QCOMPARE(after[1], before[2]);
        // Tasks was pinned only by the ghost, so its button alone goes back to "Pin to desktop".
        QCOMPARE(buttonTitles(*page), QStringList({"Pin to desktop", "Pin another", "Pin another"}));
    }

    void followsWidgetsClosedElsewhereAndIgnoresTheSearch()
    {
        auto page = shownPage();
        click(page->pinButton(WidgetKind::usage));
        // A search that matches nothing must hide no pinned widget, because the list ignores the
        // search text.
        store->setSearch("nothing matches this");
        QCOMPARE(rows(*page).size(), 1);
        QCOMPARE(buttonTitles(*page), QStringList({"Pin to desktop", "Pin another", "Pin to desktop"}));

        // The widget's own close button unpins it.
        store->unpinWidget(store->widgets()[0].id);
        QCOMPARE(rows(*page).size(), 0);
        QVERIFY(!showsPinnedSection(*page));
        QCOMPARE(buttonTitles(*page), QStringList({"Pin to desktop", "Pin to desktop", "Pin to desktop"}));
    }
};

QTEST_MAIN(WidgetsPageTest)
#include "tst_widgetspage.moc"
