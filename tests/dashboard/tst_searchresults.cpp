// What a screen reader is told of a search: the page's count of what it
// lists, in words, once the typing has settled, one announcement for a word
// typed however fast; a search that finds nothing says so, and clearing the
// search tells the whole count again. The search field's description stays
// as it is. (Offscreen Qt sends no accessibility events: what reaches the
// bus is read in the accessibility black-box.)

#include "sessionsfixture.h"

#include "dashboard/dashboardview.h"
#include "dashboard/pageheader.h"
#include "dashboard/searchresultstatus.h"
#include "dashboard/pageframe.h"
#include "dashboard/sessions/sessionspage.h"
#include "store/searchresults.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>


namespace {

// Sessions of three projects on the dashboard, showing `page`.
struct Dashboard
{
    SessionsFixture f;
    QWidget window;
    DashboardView *view = nullptr;

    explicit Dashboard(DashPage page)
    {
        f.addClaude("s1", "/w/atlas", 60, "Refactor the parser", 2);
        f.addClaude("s2", "/w/web", 3600, "Fix the login form", 1);
        f.addClaude("s3", "/w/api", 7200, "Add rate limits", 1);
        f.refresh();
        f.store->setDashPage(page);
        window.resize(1320, 860);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new DashboardView(*f.store, f.desktop);
        layout->addWidget(view);
        window.show();
    }
    PageFrame *page() const { return qobject_cast<PageFrame *>(view->currentPage()); }
};

} // namespace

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

    // Each page tells what its search narrows, in its own words.
    void pagesTellWhatTheSearchFound_data()
    {
        QTest::addColumn<DashPage>("page");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("told");
        QTest::newRow("sessions") << DashPage::sessions << "parser" << "1 session found";
        QTest::newRow("usage's table") << DashPage::usage << "login" << "1 session found";
        QTest::newRow("board") << DashPage::board << "rate" << "1 session found";
        QTest::newRow("overview's projects") << DashPage::overview << "atlas" << "1 project found";
        QTest::newRow("servers, none running") << DashPage::servers << "vite" << "No servers found";
    }
    void pagesTellWhatTheSearchFound()
    {
        QFETCH(DashPage, page);
        QFETCH(QString, search);
        QFETCH(QString, told);
        Dashboard d(page);
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        QVERIFY(d.page());
        SearchResultStatus *status = d.page()->searchStatus();
        QVERIFY(status);
        QStringList heard;
        connect(status, &SearchResultStatus::told, this, [&heard](const QString &results) { heard << results; });
        QLineEdit *field = d.page()->header()->searchEdit();
        field->setFocus();
        QTest::keyClicks(field, search);
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{told}, 30000);
    }

    // Typed in one go, a word is told once, when the table has its rows;
    // nothing found is told, and so is the whole count after Escape.
    void sessionsPageTellsItsCountOnceTheSearchSettles()
    {
        Dashboard d(DashPage::sessions);
        QVERIFY(QTest::qWaitForWindowExposed(&d.window));
        auto *page = qobject_cast<SessionsPage *>(d.page());
        QVERIFY(page);
        SearchResultStatus *status = page->searchStatus();
        QVERIFY(status);
        QVERIFY(status->isHidden()); // nothing to tell before a search

        QStringList told;
        connect(status, &SearchResultStatus::told, this, [&told](const QString &results) { told << results; });

        QLineEdit *search = page->header()->searchEdit();
        // The field's description is its prompt; the count is the status's alone.
        const QString prompt = search->accessibleDescription();
        QVERIFY(prompt.startsWith(QStringLiteral("Search")));
        search->setFocus();
        // Key presses sent in one go: the count waits for the last.
        QTest::keyClicks(search, QStringLiteral("parser"));
        QCOMPARE(d.f.store->search(), QStringLiteral("parser"));
        QVERIFY(told.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(told, QStringList{"1 session found"}, 30000);
        status->flush(); // nothing more waits
        QCOMPARE(told, QStringList{"1 session found"});
        QVERIFY(status->isVisible());
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(status);
        QCOMPARE(element->role(), QAccessible::StatusBar);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("1 session found"));
        QCOMPARE(search->accessibleDescription(), prompt);

        QTest::keyClicks(search, QStringLiteral("zzz"));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 30000);
        QCOMPARE(told.last(), QStringLiteral("No sessions found"));
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("No sessions found"));

        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(search->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 3, 30000);
        QCOMPARE(told.last(), QStringLiteral("3 sessions"));
        QCOMPARE(search->accessibleDescription(), prompt);
    }
};

QTEST_MAIN(SearchResultsTest)
#include "tst_searchresults.moc"
