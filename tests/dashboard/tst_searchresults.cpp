// What a screen reader is told of a search: the page's count of what it
// lists, in words, once the typing has settled, one announcement for a word
// typed however fast; a search that finds nothing says so, and clearing the
// search tells the whole count again. The search field's description says
// the same. (Offscreen Qt sends no accessibility events: what reaches the
// bus is read in the accessibility black-box.)

#include "sessionsfixture.h"

#include "dashboard/dashboardview.h"
#include "dashboard/pageheader.h"
#include "dashboard/searchresultstatus.h"
#include "dashboard/sessions/sessionspage.h"
#include "store/searchresults.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>


class SearchResultsTest : public QObject
{
    Q_OBJECT
private slots:
    void countInWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<SearchResults::Noun>("noun");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<QString>("text");
        QTest::newRow("none found") << 0 << SearchResults::Noun::session << true << "No sessions found";
        QTest::newRow("one found") << 1 << SearchResults::Noun::project << true << "1 project found";
        QTest::newRow("many found") << 12 << SearchResults::Noun::server << true << "12 servers found";
        QTest::newRow("cleared, many") << 6 << SearchResults::Noun::session << false << "6 sessions";
        QTest::newRow("cleared, none") << 0 << SearchResults::Noun::server << false << "No servers";
    }
    void countInWords()
    {
        QFETCH(int, count);
        QFETCH(SearchResults::Noun, noun);
        QFETCH(bool, searching);
        QFETCH(QString, text);
        QCOMPARE(SearchResults::text(count, noun, searching), text);
    }

    // Typed in one go, a word is told once, when the table has its rows;
    // nothing found is told, and so is the whole count after Escape.
    void sessionsPageTellsItsCountOnceTheSearchSettles()
    {
        SessionsFixture f;
        f.addClaude("s1", "/w/atlas", 60, "Refactor the parser", 2);
        f.addClaude("s2", "/w/web", 3600, "Fix the login form", 1);
        f.addClaude("s3", "/w/api", 7200, "Add rate limits", 1);
        f.refresh();
        f.store->setDashPage(DashPage::sessions);
        QWidget window;
        window.resize(1320, 860);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new DashboardView(*f.store, f.desktop);
        layout->addWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *page = qobject_cast<SessionsPage *>(view->currentPage());
        QVERIFY(page);
        SearchResultStatus *status = page->searchStatus();
        QVERIFY(status);
        QVERIFY(status->isHidden()); // nothing to tell before a search

        QStringList told;
        connect(status, &SearchResultStatus::told, this, [&told](const QString &results) { told << results; });

        QLineEdit *search = page->header()->searchEdit();
        search->setFocus();
        // Key presses sent in one go: the count waits for the last.
        QTest::keyClicks(search, QStringLiteral("parser"));
        QCOMPARE(f.store->search(), QStringLiteral("parser"));
        QVERIFY(told.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(told, QStringList{"1 session found"}, 30000);
        status->flush(); // nothing more waits
        QCOMPARE(told, QStringList{"1 session found"});
        QVERIFY(status->isVisible());
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(status);
        QCOMPARE(element->role(), QAccessible::StatusBar);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("1 session found"));
        QCOMPARE(search->accessibleDescription(), QStringLiteral("1 session found"));

        QTest::keyClicks(search, QStringLiteral("zzz"));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 30000);
        QCOMPARE(told.last(), QStringLiteral("No sessions found"));
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("No sessions found"));

        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(search->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 3, 30000);
        QCOMPARE(told.last(), QStringLiteral("3 sessions"));
        QCOMPARE(search->accessibleDescription(), QStringLiteral("3 sessions"));
    }
};

QTEST_MAIN(SearchResultsTest)
#include "tst_searchresults.moc"
