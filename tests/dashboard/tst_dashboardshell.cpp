/*
 * Drives a real dashboard window through its store, clock, mouse and keys, and checks what the
 * sidebar, page headers and pages then show. Tests of the whole window build their own
 * DashboardFixture, change something through it, and read the widgets back. A plain QCOMPARE marks
 * a result that must hold at once, while the QTRY macros run the event loop until a later refresh
 * or layout brings it. Layout tests run over tables of locales, sizes, days or pages, and resize
 * the window and let events run before they measure. The default locale and the application
 * palette are process-wide, so they are shared by the tests of one run.
 */
#include "app/dashboardwindow.h"
#include "core/format.h"
#include "dashboard/dashboardview.h"
#include "dashboard/pageheader.h"
#include "dashboard/overview/overviewkpis.h"
#include "dashboard/overview/overviewpage.h"
#include "dashboard/pagescroll.h"
#include "dashboard/usage/sparkcard.h"
#include "dashboard/usage/usagepage.h"
#include "dashboard/sidebar.h"
#include "dashboardfixture.h"
#include "overviewhistory.h"
#include "support/pixels.h"
#include "store/pagetexts.h"
#include "store/sidebarfigures.h"
#include "theme/ds.h"
#include "theme/elidedlabel.h"
#include "theme/segmented.h"
#include "theme/toggleswitch.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
// Looks the header up afresh on each call, because a page switch brings a new page with its own
// header. A pointer kept across a switch can dangle, so callers ask again or hold a QPointer. The
// result is null while no page is shown.
PageHeader *headerOf(const DashboardView &view)
{
    // Every page has one page header.
    return view.currentPage() ? view.currentPage()->findChild<PageHeader *>() : nullptr;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after, which then runs once for each row. A failed check returns from the slot, so
// the lines after it do not run for that row.
class DashboardShellTest : public QObject
{
    Q_OBJECT
private slots:
    // Badges are checked in two stages: first as computed from the store, which must be right
    // immediately, then on the sidebar item with QTRY, since the sidebar refreshes later.
    void badgesFollowTheStore()
    {
        DashboardFixture f;
        Sidebar &sidebar = *f.show().sidebar();
        // With nothing in the store a badge is absent, not "0".
        for (DashPage page : DashPages::allCases())
            QVERIFY2(!SidebarFigures::badge(page, SidebarFigures::badgeCounts(*f.store)),
                     qPrintable(DashPages::rawValue(page)));

        f.prompt("s1", "rm -rf build");
        QCOMPARE(SidebarFigures::badge(DashPage::sessions, SidebarFigures::badgeCounts(*f.store)), QString("1"));
        QTRY_COMPARE(sidebar.item(DashPage::sessions)->badge(), QString("1"));

        // The fixture's process list reaches the store through refreshProcesses(), so the badge of
        // 2 is expected after that call.
        f.servers = {DevServer{101, 3000, "node", "Vite", "/src/web", "1h"},
                     DevServer{102, 8000, "python3", "Django", "/src/api", "2m"}};
        f.store->refreshProcesses();
        QTRY_COMPARE(sidebar.item(DashPage::servers)->badge(), QString("2"));

        // Three sessions start and two stop, so one of three is still at work: "1/3". The prompt
        // of s1 above does not add to the total.
        f.hook("a", "UserPromptSubmit");
        f.hook("b", "UserPromptSubmit");
        f.hook("c", "UserPromptSubmit");
        f.hook("b", "Stop");
        f.hook("c", "Stop");
        QCOMPARE(SidebarFigures::badge(DashPage::board, SidebarFigures::badgeCounts(*f.store)), QString("1/3"));
        QTRY_COMPARE(sidebar.item(DashPage::board)->badge(), QString("1/3"));
        // These pages stay without a badge even now that the store holds prompts, servers and
        // sessions.
        for (DashPage page : {DashPage::overview, DashPage::usage, DashPage::chat, DashPage::settings})
            QVERIFY(!sidebar.item(page)->badge());
    }

    // At a device pixel ratio of 2 the item icons are drawn at that
    // resolution: sharper than the icons of ratio 1 stretched to the size.
    void sidebarIconsAtDoubleDensity()
    {
        DashboardFixture f;
        Sidebar &sidebar = *f.show().sidebar();
        for (DashPage page : {DashPage::overview, DashPage::usage, DashPage::settings}) {
            QWidget &item = *sidebar.item(page);
            const QImage sharp = Pixels::rendered(item, 2);
            // The picture of ratio 1 is enlarged to the same pixel size, so that both sharpness
            // figures are taken over the same area.
            const QImage stretched = Pixels::rendered(item, 1).scaled(sharp.size(), Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation);
            // The icon tile at the item's leading edge.
            const QRect icon(0, 0, 2 * item.height(), 2 * item.height());
            // The rectangle counts pixels of the doubled image. An item 42 high has its leading
            // square at 84 by 84 there.
            const double crisp = Pixels::sharpness(sharp, icon), soft = Pixels::sharpness(stretched, icon);
            // With a soft figure of zero the ratio below would pass for any crisp figure above
            // zero, so the comparison needs something drawn in the stretched icon first.
            QVERIFY2(soft > 0, qPrintable(DashPages::rawValue(page)));
            // The factor asks for a clear gain: if the stretched icon scores 10, the sharp one
            // must score more than 13.
            QVERIFY2(crisp > 1.3 * soft,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(DashPages::rawValue(page)).arg(crisp).arg(soft)));
        }
    }

    void finishedSessionsAgeOutOnTheTick()
    {
        DashboardFixture f;
        Sidebar &sidebar = *f.show().sidebar();
        f.hook("a", "UserPromptSubmit");
        f.hook("a", "SessionEnd");
        // An ended session leaves the first number but still counts in the total until the active
        // window has passed.
        QTRY_COMPARE(sidebar.item(DashPage::board)->badge(), QString("0/1"));

        // No store signal but the tick tells the sidebar that time has passed.
        f.base.offset += (f.store->settings().activeWindowMinutes + 1) * 60;
        // The clock now stands one minute past the window: for a window of 30 minutes the offset
        // grew by 31 * 60 = 1860 seconds. The figure computed from the store sees this without a
        // tick.
        QVERIFY(!SidebarFigures::badge(DashPage::board, SidebarFigures::badgeCounts(*f.store)));
        f.store->tick();
        QTRY_VERIFY(!sidebar.item(DashPage::board)->badge());
    }

    // A name that is empty or only spaces falls back to "You" and "?". Leading spaces are skipped,
    // so they change neither the first name nor the initials.
    void userNameAndComputerName_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Ada Lovelace" << "Ada" << "AL";
        QTest::newRow("empty") << "" << "You" << "?";
        QTest::newRow("only spaces") << "   " << "You" << "?";
        QTest::newRow("leading spaces") << "  Grace Hopper" << "Grace" << "GH";
        QTest::newRow("one word") << "Linus" << "Linus" << "L";
    }

    // Each name is checked on the plain functions first and then through the settings into the
    // sidebar, which tells a wrong rule from a sidebar that was not updated.
    void userNameAndComputerName()
    {
        QFETCH(QString, userName);
        QFETCH(QString, first);
        QFETCH(QString, initials);
        QCOMPARE(SidebarFigures::firstName(userName), first);
        QCOMPARE(Format::monogram(userName), initials);

        DashboardFixture f;
        f.store->updateSettings([&](AppSettings &s) { s.userName = userName; });
        Sidebar &sidebar = *f.show().sidebar();
        QTRY_COMPARE(sidebar.shownFirstName(), first);
        // The table has no expected computer name, so the sidebar only has to show some text.
        QVERIFY(!sidebar.shownComputerName().isEmpty());
    }

    // In a narrow window the pill shows a shorter date rather than a cut one;
    // with room, the full date. On days of long names too.
    void datePillShortensBeforeItIsCut_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::addColumn<QDate>("day");
        // Each day is crossed with two locales and two widths, which gives four rows for a day.
        for (const TestClock::NamedDay &day : TestClock::namedDays())
            for (const char *locale : {"en_US", "de_DE"})
                for (int width : {1080, 1600})
                    QTest::addRow("%s %s %d", day.name, locale, width) << QString(locale) << width << day.day;
    }
    void datePillShortensBeforeItIsCut()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        QFETCH(QDate, day);
        // The row's locale is the default while the window is built, shown and resized. The checks
        // further down pass the locale explicitly, so they still hold after the default goes back
        // to C.
        QLocale::setDefault(QLocale(locale));
        // The clock starts at noon of the row's day, so the date shown does not depend on the day
        // the test is run.
        DashboardFixture f(TestClock::noonOf(day));
        DashboardView &view = f.show();
        f.window->resize(width, 700);
        QLocale::setDefault(QLocale::c());
        // A window system may apply a resize later, so the width is awaited. The events run after
        // it let the layout follow the new width before the pill is read.
        QTRY_COMPARE(f.window->width(), width);
        QCoreApplication::processEvents();
        PageHeader *header = headerOf(view);
        QVERIFY(header);
        const QString shown = header->shownDateText();
        // The character is the ellipsis, which a date cut to fit would end in.
        QVERIFY2(!shown.isEmpty() && !shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // These are the texts the pill may show, with the full date first. A narrow window may
        // show any one of them, while the wide one must show the first.
        const QStringList forms =
            QStringList{PageTexts::headerDate(f.store->now(), f.store->zone(), QLocale(locale))}
            + PageTexts::shorterHeaderDates(f.store->now(), f.store->zone(), QLocale(locale));
        QVERIFY2(forms.contains(shown), qPrintable(shown));
        if (width >= 1600)
            QCOMPARE(shown, forms.first());
    }

    // At the window's minimum width a page's subtitle shows whole (on a
    // second line where it must), and the search prompt shows in a form that
    // fits, never cut inside a word; with room, the full prompt.
    void headerTextsShowWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::addColumn<DashPage>("page");
        // Two locales, two widths and three pages make twelve rows.
        for (const char *locale : {"en_US", "de_DE"})
            for (int width : {DashboardWindow::minimumWidth, 1600})
                for (DashPage page : {DashPage::overview, DashPage::usage, DashPage::sessions})
                    QTest::addRow("%s %d %s", locale, width, qPrintable(DashPages::rawValue(page)))
                        << QString(locale) << width << page;
    }
    void headerTextsShowWhole()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        QFETCH(DashPage, page);
        QLocale::setDefault(QLocale(locale));
        DashboardFixture f;
        // The page is chosen before the window is shown, so it is the one that opens while the
        // row's locale is still the default.
        f.store->setDashPage(page);
        DashboardView &view = f.show();
        f.window->resize(width, DashboardWindow::minimumHeight);
        QLocale::setDefault(QLocale::c());
        QTRY_COMPARE(f.window->width(), width);
        QTRY_VERIFY(headerOf(view) && headerOf(view)->isVisible());
        // Handling one layout event can post another, for instance when a text wraps and its
        // height changes, so a single round may leave the header half laid out.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        PageHeader *header = headerOf(view);
        // findChild returns the first label of this type it meets. The comparison with the page's
        // subtitle below confirms that it is the right one.
        auto *subtitle = header->findChild<ElidedLabel *>();
        QVERIFY(subtitle);
        QCOMPARE(subtitle->text(), DashPages::subtitle(page));
        QVERIFY2(!subtitle->isElided(), qPrintable(subtitle->visibleLines().join(" | ")));
        if (width >= 1600)
            QCOMPARE(subtitle->visibleLines().size(), 1);

        QLineEdit *search = header->searchEdit();
        const QString prompt = DashPages::searchPrompt(page);
        const QString shown = search->placeholderText();
        // A line edit does not report that its placeholder is cut, so the text is measured in the
        // field's own font against the room inside the field.
        QVERIFY2(QFontMetricsF(search->font()).horizontalAdvance(shown) <= search->contentsRect().width(),
                 qPrintable(shown));
        // A shortened prompt must be the start of the full one plus an ellipsis, and end at a
        // word. For "Search sessions, projects…" shown as "Search sessions…", the kept part is
        // "Search sessions" and the next character of the full prompt is a comma, which passes.
        // "Search sess…" would be followed by "i" and fail.
        if (shown != prompt) {
            QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
            const QString kept = shown.chopped(1);
            QVERIFY2(prompt.startsWith(kept) && QStringLiteral(", ").contains(prompt.at(kept.size())),
                     qPrintable(shown));
        }
        if (width >= 1600)
            QCOMPARE(shown, prompt);
    }

    // At the window's minimum width every switch of the Settings page shows
    // its whole label, on a second line where one is too short.
    void settingsSwitchesShowTheirLabels_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {DashboardWindow::minimumWidth, 1600})
            QTest::addRow("%d", width) << width;
    }
    void settingsSwitchesShowTheirLabels()
    {
        QFETCH(int, width);
        DashboardFixture f;
        f.store->setDashPage(DashPage::settings);
        DashboardView &view = f.show();
        f.window->resize(width, DashboardWindow::minimumHeight);
        QTRY_COMPARE(f.window->width(), width);
        QTRY_VERIFY(view.currentPage() && view.currentPage()->isVisible());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QList<ToggleSwitch *> switches = view.currentPage()->findChildren<ToggleSwitch *>();
        // Without this the loop would pass on a page where no switch was found.
        QVERIFY(switches.size() >= 4);
        for (ToggleSwitch *toggle : switches) {
            // Joined with spaces, the lines must give back the whole label, so a dropped or
            // shortened word fails. The height check then makes sure the lines have room: two
            // lines of spacing 16 need 32, and one extra pixel is allowed because font metrics are
            // fractional.
            const QStringList lines = toggle->labelLines();
            QVERIFY2(lines.join(' ') == toggle->text(), qPrintable(lines.join(" | ")));
            // Its lines lie within it.
            QVERIFY2(lines.size() * QFontMetricsF(toggle->font()).lineSpacing() <= toggle->height() + 1,
                     qPrintable(toggle->text()));
        }
    }

    // At the window's minimum size the overview's content fits its page: no
    // sideways scrolling, and every section lies within the page's margins.
    void overviewFitsAtTheMinimumSize_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("day");
        for (const TestClock::NamedDay &day : TestClock::namedDays())
            for (const char *locale : {"en_US", "de_DE"})
                QTest::addRow("%s %s", day.name, locale) << QString(locale) << day.day;
    }
    void overviewFitsAtTheMinimumSize()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, day);
        // The locale stays in force through the layout rounds below, so the widths are taken with
        // the row's figures and dates, and it is reset only before measuring.
        QLocale::setDefault(QLocale(locale));
        DashboardFixture f(TestClock::noonOf(day));
        DashboardView &view = f.show();
        f.window->resize(DashboardWindow::minimumWidth, DashboardWindow::minimumHeight);
        QTRY_COMPARE(f.window->width(), DashboardWindow::minimumWidth);
        auto *scroll = view.currentPage()->findChild<PageScroll *>();
        QVERIFY(scroll);
        // At the minimum height the overview is taller than its view, so a vertical scroll range
        // shows that the content has been laid out.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QLocale::setDefault(QLocale::c());
        QWidget *content = scroll->content();
        // Gathers every section that is too wide, so that one failure names them all along with
        // the minimum width that may have forced them out.
        QString wide;
        // Only direct children are compared, since geometry() is relative to the parent and
        // widgets nested deeper would be measured from another origin.
        for (QWidget *section : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // QRect::right() is the last pixel inside, one less than x plus width. With a view 800
            // wide and a margin of 30 the limit is 770: a section from 30 with width 740 ends at
            // 769 and passes, and one pixel more fails.
            const int right = section->geometry().right();
            if (section->isVisible() && right >= scroll->viewport()->width() - PageScroll::margin)
                wide += QStringLiteral(" %1 to %2 (minimum %3);")
                            .arg(section->metaObject()->className())
                            .arg(right)
                            .arg(std::max(section->minimumWidth(), section->minimumSizeHint().width()));
        }
        QVERIFY2(wide.isEmpty(), qPrintable(QStringLiteral("page %1 wide:").arg(scroll->viewport()->width()) + wide));
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    }

    void searchIsSharedByEveryPage()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        // A QPointer, because the page switch below may delete this header. It then turns null
        // instead of dangling.
        QPointer<PageHeader> first = headerOf(view);
        QVERIFY(first);
        QTest::keyClicks(first->searchEdit(), "api");
        QCOMPARE(f.store->search(), QString("api"));

        f.store->setDashPage(DashPage::servers);
        PageHeader *second = headerOf(view);
        // The new page has its own header, so the text in its field must have come from the store
        // and not from the field that was typed into.
        QVERIFY(second && second != first);
        QCOMPARE(second->searchEdit()->text(), QString("api"));

        // A store change that matches the field leaves the caret alone.
        second->searchEdit()->setCursorPosition(1);
        // Setting a line edit's text moves the caret to the end, here position 3. A caret still at
        // 1 therefore shows that the field was not written again.
        f.store->setSearch("api");
        QCOMPARE(second->searchEdit()->cursorPosition(), 1);
        f.store->setSearch("web");
        QCOMPARE(second->searchEdit()->text(), QString("web"));
    }

    void ctrlKFocusesTheSearchOfTheShownPage()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        // Shortcuts and keyboard focus need an active window, so the test waits for activation
        // before it sends keys.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Two switches follow each other without running events in between, so earlier pages may
        // still await deletion when the key arrives. Were their shortcuts still active, Qt would
        // report an ambiguous shortcut and focus nothing.
        f.store->setDashPage(DashPage::usage);
        f.store->setDashPage(DashPage::routes);
        PageHeader *header = headerOf(view);
        // The field must start without focus, or the check after the key press would prove
        // nothing.
        QVERIFY(!header->searchEdit()->hasFocus());
        // The pages left behind are hidden at once: the shortcut is not ambiguous.
        QTest::keyClick(f.window.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(header->searchEdit()->hasFocus());
    }

    void bellShowsWaitingWorkAndLeadsToSessions()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        QVERIFY(!headerOf(view)->showsBellDot());
        f.store->pushActivity(ActivityItem{});
        QVERIFY(headerOf(view)->showsBellDot());

        // Tracks the page so that its lifetime can be followed: hidden right after the click,
        // still alive, and gone once the event loop has run.
        QPointer<QWidget> before = view.currentPage();
        headerOf(view)->bell()->click(); // swaps the page inside the click: the old page must survive it
        QCOMPARE(f.store->dashPage(), DashPage::sessions);
        QVERIFY(before);
        QVERIFY(!before->isVisible());
        QTRY_VERIFY(!before);
        QPointer<QWidget> sessions = view.currentPage();
        // The bell now leads to the page already shown, which must stay the same object and not be
        // built again.
        headerOf(view)->bell()->click();
        QCOMPARE(view.currentPage(), sessions.data());
    }

    void sidebarRowsSwitchPagesAndTheSelectionFollowsTheStore()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        Sidebar &sidebar = *view.sidebar();
        // A click changes the store and the shown page at once, while the selection in the sidebar
        // may follow on a later refresh.
        QTest::mouseClick(sidebar.item(DashPage::usage), Qt::LeftButton);
        QCOMPARE(f.store->dashPage(), DashPage::usage);
        QCOMPARE(view.shownPage(), DashPage::usage);
        QTRY_VERIFY(sidebar.item(DashPage::usage)->isSelected());
        QVERIFY(!sidebar.item(DashPage::overview)->isSelected());

        // Hovering: a late leave of the first row does not clear the second.
        emit sidebar.item(DashPage::board)->hoverChanged(DashPage::board, true);
        // The signals are emitted by hand to fix their order: enter board, enter chat, leave
        // board. The leave concerns board only, so chat must keep its hover look.
        emit sidebar.item(DashPage::chat)->hoverChanged(DashPage::chat, true);
        emit sidebar.item(DashPage::board)->hoverChanged(DashPage::board, false);
        QVERIFY(sidebar.item(DashPage::chat)->isHovering());
        QVERIFY(!sidebar.item(DashPage::board)->isHovering());
        emit sidebar.item(DashPage::usage)->hoverChanged(DashPage::usage, true);
        QVERIFY(!sidebar.item(DashPage::usage)->isHovering()); // the selected row has no hover look
    }

    // Every page row keeps its full height at any window height; the list
    // shows above the user card, and where it is too long for the room it
    // scrolls, keeping the chosen row in sight.
    void sidebarRowsKeepTheirHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // At 700 the rows need more room than the list has, so some lie out of sight. The two
        // taller windows must show them all without scrolling.
        QTest::newRow("700, the minimum") << 700 << true;
        QTest::newRow("860") << 860 << false;
        QTest::newRow("1200") << 1200 << false;
    }
    void sidebarRowsKeepTheirHeight()
    {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        DashboardFixture f;
        DashboardView &view = f.show();
        f.window->resize(1080, height);
        QTRY_COMPARE(view.sidebar()->height(), height);
        QCoreApplication::processEvents();
        Sidebar &sidebar = *view.sidebar();
        // Card, list and rows are all mapped into the sidebar's coordinates, because they have
        // different parents and their own geometry could not be compared.
        const QRect card(sidebar.userCard()->mapTo(&sidebar, QPoint()), sidebar.userCard()->size());
        QVERIFY(card.bottom() < height);
        // In a scroll area the rows' parent is the content widget, and the parent of that is the
        // viewport, the part that is visible.
        QWidget *viewport = sidebar.item(DashPage::overview)->parentWidget()->parentWidget();
        const QRect shown(viewport->mapTo(&sidebar, QPoint()), viewport->size());
        QVERIFY(shown.bottom() < card.top());
        bool allShown = true;
        for (const Sidebar::Group &group : Sidebar::groups())
            for (DashPage page : group.pages) {
                SidebarItem *item = sidebar.item(page);
                // The height is fixed for every window height, so a short window must scroll and
                // not squeeze the rows.
                QCOMPARE(item->geometry().height(), 42);
                const QRect row(item->mapTo(&sidebar, QPoint()), item->size());
                allShown = allShown && shown.contains(row);
            }
        // This works both ways: a row out of sight is required at 700 and forbidden at 860 and
        // 1200.
        QCOMPARE(!allShown, scrolls);
        if (scrolls) {
            // A row below the list's end comes into sight when chosen, whole and at its height.
            f.store->setDashPage(DashPage::widgets);
            SidebarItem *last = sidebar.item(DashPage::widgets);
            QTRY_VERIFY(last->isSelected());
            // The list's rectangle measured earlier still holds, since scrolling moves the content
            // and not the viewport.
            QTRY_VERIFY(shown.contains(QRect(last->mapTo(&sidebar, QPoint()), last->size())));
        }

        // Below the minimum (a window manager may not honour it) the list
        // scrolls to the chosen row.
        f.window->setMinimumSize(0, 0);
        // Both minimums are lifted, as either could keep the window from shrinking to 420.
        view.setMinimumSize(0, 0);
        f.window->resize(1080, 420);
        QTRY_COMPARE(view.sidebar()->height(), 420);
        f.store->setDashPage(DashPage::settings);
        SidebarItem *settings = sidebar.item(DashPage::settings);
        QTRY_VERIFY(settings->isSelected());
        // The viewport has a new size after the resize, so the rectangle measured before is out of
        // date and the row is compared in the viewport's own coordinates.
        const QRect row(settings->mapTo(viewport, QPoint()), settings->size());
        QVERIFY2(viewport->rect().contains(row), qPrintable(QStringLiteral("Settings at %1..%2 in a list %3 high")
                                                                .arg(row.top()).arg(row.bottom()).arg(viewport->height())));
    }

    // The dashboard opens with the sidebar at its top, the first heading and
    // the chosen row whole, however short the window; a chosen row below the
    // list's end is scrolled just into sight.
    void sidebarOpensAtItsTop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<DashPage>("page");
        QTest::newRow("1080x700") << QSize(1080, 700) << DashPage::overview;
        QTest::newRow("1366x768") << QSize(1366, 768) << DashPage::overview;
        QTest::newRow("1280x720") << QSize(1280, 720) << DashPage::overview;
        QTest::newRow("1080x700, Settings chosen") << QSize(1080, 700) << DashPage::settings;
    }
    void sidebarOpensAtItsTop()
    {
        QFETCH(QSize, size);
        QFETCH(DashPage, page);
        DashboardFixture f;
        f.store->setDashPage(page);
        // The window is put together by hand so that it has the row's size before it is first
        // shown. The test is about the opening position, which a resize after showing would
        // disturb. The layout makes the window the view's parent, so the view is deleted with it.
        f.window = std::make_unique<QWidget>();
        f.window->resize(size);
        auto *layout = new QVBoxLayout(f.window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        f.view = new DashboardView(*f.store, f.desktop);
        layout->addWidget(f.view);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCoreApplication::processEvents();
        Sidebar &sidebar = *f.view->sidebar();
        auto *scroll = sidebar.findChild<QScrollArea *>();
        QVERIFY(scroll);
        SidebarItem *chosen = sidebar.item(page);
        QVERIFY(chosen->isSelected());
        // The chosen row whole; the list at its top unless that row lies below it.
        QTRY_VERIFY(scroll->viewport()->rect().contains(QRect(chosen->mapTo(scroll->viewport(), QPoint()), chosen->size())));
        // The exact position is checked only for the first page. With Settings chosen, the list
        // may have to scroll to bring that row into sight.
        if (page == DashPage::overview)
            QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    }

    // At the window's minimum size, in English and in German (longer
    // figures and dates), the Overview's metric captions and the Usage
    // page's spark notes are whole: a caption that does not fit wraps, and
    // the figures beside one another stay in one row.
    void captionsStayWholeAtTheMinimumSize_data()
    {
        QTest::addColumn<DashPage>("page");
        QTest::addColumn<QString>("locale");
        for (const char *locale : {"en_US", "de_DE"}) {
            QTest::addRow("Overview %s", locale) << DashPage::overview << QString(locale);
            QTest::addRow("Usage %s", locale) << DashPage::usage << QString(locale);
        }
    }
    void captionsStayWholeAtTheMinimumSize()
    {
        QFETCH(DashPage, page);
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // Restores the locale on every way out, including the early return of a failed check, so
        // that German does not leak into later tests.
        const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        DashboardFixture f;
        // The history is in the store before the page is chosen and shown, so the captions are
        // measured with figures in them.
        f.store->applyIndexSnapshot(overviewHistory(f.store->now(), f.base.env.home(), 6000, 400, 14));
        f.store->setDashPage(page);
        f.show();
        f.window->resize(1080, 700);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_COMPARE(f.view->shownPage(), std::optional(page));

        QList<ElidedLabel *> captions;
        QList<QWidget *> figures; // side by side: their tops in one row
        // The shown page's type decides where captions and figures come from: the columns of the
        // metric row, or the four spark cards. The checks after the branch are the same for both.
        if (auto *overview = qobject_cast<OverviewPage *>(f.view->currentPage())) {
            QTRY_VERIFY(overview->recomputeCount() >= 1);
            for (const OverviewMetricRow::Column &column : overview->metricRow()->columns()) {
                captions << column.label << column.sub;
                figures << static_cast<QWidget *>(column.value);
            }
        } else {
            auto *usage = qobject_cast<UsagePage *>(f.view->currentPage());
            QVERIFY(usage);
            usage->flush();
            for (SparkCard *card : {usage->spendCard(), usage->peakCard(), usage->cacheCard(), usage->tokensCard()}) {
                captions << card->noteLabel();
                figures << card;
            }
        }
        QCoreApplication::processEvents();
        QTRY_VERIFY(figures.first()->isVisible() && figures.first()->width() > 0);
        // QTRY calls this again on each attempt, so captions and positions are read anew while the
        // layout settles, and the message lists whatever is still wrong.
        const auto faults = [&] {
            QStringList found;
            // The lines are joined with single spaces, so the text is simplified first: that trims
            // it and folds runs of white space into one, which keeps a double space from counting
            // as a cut.
            for (ElidedLabel *caption : std::as_const(captions))
                if (caption->isElided() || caption->visibleLines().join(' ') != caption->text().simplified())
                    found << caption->text() + " shows as " + caption->visibleLines().join(" / ");
            // Tops are taken in window coordinates, because the figures may have different
            // parents. One that moved to a second row has a larger y than the first.
            const int top = figures.first()->mapTo(f.window.get(), QPoint()).y();
            for (QWidget *figure : std::as_const(figures))
                if (figure->mapTo(f.window.get(), QPoint()).y() != top)
                    found << QStringLiteral("a figure at %1, the first at %2")
                                 .arg(figure->mapTo(f.window.get(), QPoint()).y())
                                 .arg(top);
            return found;
        };
        QTRY_VERIFY2(faults().isEmpty(), qPrintable(faults().join('\n')));
    }

    // Tab goes from the bell to the range switch and Export beside it, and
    // only then into the page's cards.
    void headerControlsComeFirstInTheTabOrder_data()
    {
        QTest::addColumn<DashPage>("page");
        QTest::newRow("Overview") << DashPage::overview;
        QTest::newRow("Usage") << DashPage::usage;
    }
    void headerControlsComeFirstInTheTabOrder()
    {
        QFETCH(DashPage, page);
        DashboardFixture f;
        f.store->setDashPage(page);
        DashboardView &view = f.show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_COMPARE(view.shownPage(), std::optional(page));
        QCoreApplication::processEvents(); // the cards' Tab order, made once they are laid out
        PageHeader *header = headerOf(view);
        QVERIFY(header->rangeSwitch());
        QList<QWidget *> after;
        // The focus chain is a ring, so the walk ends when it is back at the bell or has four
        // stops, whichever comes first.
        for (QWidget *at = header->bell()->nextInFocusChain(); at != header->bell() && after.size() < 4;
             at = at->nextInFocusChain()) {
            // The chain also holds widgets that Tab skips, such as labels and hidden or disabled
            // controls, so only those that can take the focus are kept.
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisible() && at->isEnabled())
                after.append(at);
        }
        QVERIFY(after.size() >= 3);
        QCOMPARE(after[0], header->rangeSwitch());
        QVERIFY2(header->isAncestorOf(after[1]), qPrintable(after[1]->objectName() + " " + after[1]->accessibleName()));
        // The button is known by its accessible name where it has one, and otherwise by its text.
        QCOMPARE(after[1]->accessibleName().isEmpty() ? qobject_cast<QAbstractButton *>(after[1])->text()
                                                      : after[1]->accessibleName(),
                 QString("Export"));
        QVERIFY(!header->isAncestorOf(after[2]));
    }

    void hiddenDashboardWaitsUntilShown()
    {
        DashboardFixture f;
        DashboardView &view = f.show();
        QPointer<QWidget> shown = view.currentPage();
        // While the window is hidden the store moves on, but page, shown page and badge must stay
        // as they were.
        f.window->hide();
        f.store->setDashPage(DashPage::widgets);
        f.prompt("s1", "make");
        QCOMPARE(view.currentPage(), shown.data());
        QCOMPARE(view.shownPage(), DashPage::overview);
        QVERIFY(!view.sidebar()->item(DashPage::sessions)->badge());

        f.window->show();
        // Showing the window must bring page, selection and badge up to date at once, so these
        // checks do not wait.
        QCOMPARE(view.shownPage(), DashPage::widgets);
        QVERIFY(view.sidebar()->item(DashPage::widgets)->isSelected());
        QCOMPARE(view.sidebar()->item(DashPage::sessions)->badge(), QString("1"));

        // Hiding and showing again without a change keeps the page as it was.
        QPointer<QWidget> widgets = view.currentPage();
        f.window->hide();
        f.window->show();
        QCOMPARE(view.currentPage(), widgets.data());
    }

    void pageContentSitsOnTheScrollGrid()
    {
        PageScroll scroll;
        scroll.resize(800, 300);
        auto *first = new QWidget;
        first->setFixedHeight(40);
        auto *second = new QWidget;
        second->setFixedSize(120, 400);
        scroll.addWidget(first);
        scroll.addWidget(second, Qt::AlignLeft);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        // The margin is 30 and the gap between widgets 26. The first widget covers rows 30 to 69,
        // so its bottom() is 69 and the second starts at 69 + 1 + 26 = 96.
        QCOMPARE(first->geometry().topLeft(), QPoint(30, 30));
        QCOMPARE(second->x(), 30);
        QCOMPARE(second->y(), first->geometry().bottom() + 1 + 26);
        // A widget added without alignment fills the width between the two margins of 30.
        QCOMPARE(first->width(), scroll.viewport()->width() - 60);
        // Longer than the view: it scrolls, the bottom margin scrolls with it.
        QVERIFY(scroll.verticalScrollBar()->maximum() > 0);
        // The second widget covers rows 96 to 495, so the content is 495 + 1 + 30 = 526 high, more
        // than the window's 300.
        QCOMPARE(scroll.content()->height(), second->geometry().bottom() + 1 + 30);
    }

    void rangeSwitchOnlyWhenTheHeaderHasARange()
    {
        DashboardFixture f;
        PageHeader plain(*f.store, "Sessions", "All sessions", "Search sessions, projects…");
        QVERIFY(!plain.rangeSwitch());
        QVERIFY(!plain.range());

        PageHeader usage(*f.store, "Usage", "Spend", "Search sessions");
        // The switch exists only after a range is set, and offers just the ranges listed here, in
        // this order.
        usage.setRange(TimeRange::m6, {TimeRange::m3, TimeRange::m6, TimeRange::y1});
        QVERIFY(usage.rangeSwitch());
        QCOMPARE(usage.rangeSwitch()->options().size(), 3);
        QCOMPARE(usage.range(), TimeRange::m6);
        // The spy is made after setRange(), so it counts only what the click brings about.
        QSignalSpy chosen(&usage, &PageHeader::rangeChanged);
        usage.show();
        // The header is shown before the segments are measured, so that the click can land on a
        // real place. The last segment is the last range in the list, one year.
        const QRectF yearSegment = usage.rangeSwitch()->segmentRects().last();
        QTest::mouseClick(usage.rangeSwitch(), Qt::LeftButton, {}, yearSegment.center().toPoint());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<TimeRange>(), TimeRange::y1);
    }

    void dashboardPaletteStaysLight()
    {
        // A dark desktop palette must not reach the dashboard.
        QPalette dark;
        dark.setColor(QPalette::Base, Qt::black);
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::Text, Qt::white);
        // Set before the fixture is made, so that the dashboard is built under the dark palette.
        QApplication::setPalette(dark);
        DashboardFixture f;
        DashboardView &view = f.show();
        QLineEdit *edit = headerOf(view)->searchEdit();
        QCOMPARE(edit->palette().color(QPalette::Text), DS::text());
        QCOMPARE(view.palette().color(QPalette::Window), DS::window());
        QCOMPARE(view.palette().color(QPalette::Base), DS::card());
        // The page lets the panel show through; the window colour stays outside it.
        // (A page of few widgets, so the sampled point is not under a card.)
        f.store->setDashPage(DashPage::servers);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QImage shot = view.grab().toImage();
        const QRect panel = view.panel()->geometry();
        QCOMPARE(QColor(shot.pixel(panel.center().x(), panel.bottom() - 40)), DS::panel());
        // Two pixels inside the corner of the panel's rectangle the window colour is still
        // expected, so the panel must not fill its corner.
        QCOMPARE(QColor(shot.pixel(panel.left() + 2, panel.top() + 2)), DS::window());
        // The palette belongs to the whole application, so the dark colours are dropped for
        // whatever runs next.
        QApplication::setPalette(QPalette());
    }
};

// Provides main() with an application object for the widgets. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(DashboardShellTest)
#include "tst_dashboardshell.moc"
