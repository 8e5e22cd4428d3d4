/*
 * Drives the open notch's header, usage chips and tab bar in both directions: hook events,
 * transcript lines and settings go into the store and the widgets must follow, while clicks on the
 * widgets must show up in the store and the model. A test that needs the widgets calls open()
 * before it looks them up below the panel. Store changes can reach a widget later, so such checks
 * mostly poll with the QTRY macros. Percent texts, warnings and icon looks are checked through
 * static functions, without opening the panel.
 */
#include "notch/notchcontroller.h"
#include "notch/notchheader.h"
#include "notch/notchiconbutton.h"
#include "notch/notchpanel.h"
#include "notch/notchrootview.h"
#include "notch/tabicon.h"
#include "notch/notchtabbar.h"
#include "notch/usagechip.h"
#include "notch/usagechips.h"
#include "notchfixture.h"
#include "store/usagechipfigures.h"
#include "theme/ds.h"
#include "theme/rendering.h"
#include "theme/themefont.h"

#include <QJsonDocument>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>

namespace {
// Builds one compact transcript line with Codex's rate limits. The first window spans 300 minutes,
// which the chip shows as 5H, the second 10080, shown as 7D. Without a second value the key is
// left out altogether, not written as null.
QByteArray codexLine(const QString &when, double primary, std::optional<double> secondary)
{
    QJsonObject limits{{"primary", QJsonObject{{"used_percent", primary}, {"window_minutes", 300}}}};
    if (secondary)
        limits["secondary"] = QJsonObject{{"used_percent", *secondary}, {"window_minutes", 10080}};
    const QJsonObject line{{"timestamp", when},
                           {"type", "event_msg"},
                           {"payload", QJsonObject{{"type", "token_count"}, {"rate_limits", limits}}}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}
}

// The header of the open notch with its usage chips, and the tab bar, over a
// real store.
class NotchHeaderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NotchFixture> fixture;
    // This pointer and the next two are borrowed from the fixture: init() sets them anew, and they
    // must not be used after cleanup() has reset it.
    StoreFixture *f = nullptr;
    AppStore *store = nullptr;
    NotchController *notch = nullptr;
    // Shared with the scan hook that init() installs, so the count lives as long as either side
    // holds it. It is atomic, so counting stays correct whichever thread runs the scan.
    std::shared_ptr<std::atomic<int>> scans;
    int dashboardOpens = 0;

    // Hides QObject::event by name only: the parameters differ, so Qt's own event delivery is not
    // overridden. Each session gets a folder of its own below the home folder.
    void event(const QString &id, const QString &name)
    {
        store->handleHookEvent(
            QJsonObject{{"session_id", id}, {"hook_event_name", name}, {"cwd", f->env.home() + "/" + id}});
    }
    // The decision callback does nothing, since the tests using this look at the pending prompt in
    // the store, not at the answer sent back.
    void prompt(const QString &id)
    {
        store->handlePermission(QJsonObject{{"session_id", id}, {"cwd", f->env.home()}, {"tool_name", "Bash"},
                                            {"tool_input", QJsonObject{{"command", "make"}}}},
                                [](std::optional<PermissionDecision>) {}, 7);
    }
    // Opens the panel and waits for its content to fade in.
    void open(std::optional<NotchTab> tab)
    {
        notch->expand(tab, false);
        // The live view stays hidden while its snapshot fades in, so waiting for visibility makes
        // sure that later clicks reach the real widgets. On failure the macro returns from this
        // helper only, not from the calling test.
        QTRY_VERIFY(notch->rootView()->expandedView() && notch->rootView()->expandedView()->isVisible());
    }
    void indexOnce()
    {
        // Read before the refresh starts. Read afterwards, it might already include the new index,
        // and the wait below would never end well.
        const qint64 version = store->transcriptVersion();
        store->refreshIndex(true);
        QTRY_VERIFY(store->transcriptVersion() > version);
    }

private slots:
    void init()
    {
        scans = std::make_shared<std::atomic<int>>(0);
        fixture = std::make_unique<NotchFixture>([scans = scans](AppStoreEnvironment &env) {
            // The capture copies the environment's scan function before the assignment replaces
            // it, so the wrapper counts a call and then runs the scan that was there, not itself.
            env.scanProcesses = [scans, inner = env.scanProcesses] {
                ++*scans;
                return inner();
            };
        });
        f = &fixture->f;
        store = fixture->store.get();
        notch = fixture->notch.get();
        // Qt Test runs all test functions on one object, so a count left by the previous test has
        // to be cleared here.
        dashboardOpens = 0;
        store->setOnOpenDashboard([this] { ++dashboardOpens; });
    }
    void cleanup() { fixture.reset(); }

    // Text and warning are judged separately. The text is rounded, held between 0 and 9999, and
    // shows a dash for values that are not finite; the warning compares the unrounded value with
    // the threshold.
    void chipPercent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("42.4 rounds down") << 42.4 << 80.0 << "42%" << false;
        QTest::newRow("42.5 rounds half up") << 42.5 << 80.0 << "43%" << false;
        // 79.5 rounds to 80 in the text, yet 79.5 >= 80 is false, so a chip may read 80% without
        // warning.
        QTest::newRow("79.5 reads 80 but stays muted") << 79.5 << 80.0 << "80%" << false;
        QTest::newRow("80 warns") << 80.0 << 80.0 << "80%" << true;
        QTest::newRow("over budget") << 135.0 << 80.0 << "135%" << true;
        QTest::newRow("-0.4 is no negative zero") << -0.4 << 80.0 << "0%" << false;
        QTest::newRow("negative clamps") << -12.7 << 80.0 << "0%" << false;
        QTest::newRow("not a number") << nan << 80.0 << "\u2014%" << false;
        QTest::newRow("infinite") << inf << 80.0 << "\u2014%" << false;
        // The threshold of 0 makes this row differ from the ones above: a value that is not finite
        // doesn't warn here either.
        QTest::newRow("minus infinite") << -inf << 0.0 << "\u2014%" << false;
        QTest::newRow("huge value is held") << 1e300 << 80.0 << "9999%" << true;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << 80.0 << "9999%" << true;
        // The threshold itself counts as reached, even when both are 0.
        QTest::newRow("zero at threshold 0 warns") << 0.0 << 0.0 << "0%" << true;
    }
    void chipPercent()
    {
        QFETCH(double, value);
        QFETCH(double, threshold);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        QCOMPARE(UsageChipFigures::percentText(value), text);
        QCOMPARE(UsageChipFigures::warnsAt(value, threshold), warns);
    }

    // A budget of 0 must give 0% instead of a division by zero. The tiny budget yields about 5e302
    // percent, which is still a finite double, so it ends at the 9999 cap and not at the dash.
    void budgetShare_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("budget");
        QTest::addColumn<QString>("text");
        QTest::newRow("no budget") << 50.0 << 0.0 << "0%";
        QTest::newRow("270 of 200") << 270.0 << 200.0 << "135%";
        QTest::newRow("tiny budget") << 5.0 << 1e-300 << "9999%";
    }
    void budgetShare()
    {
        QFETCH(double, cost);
        QFETCH(double, budget);
        QFETCH(QString, text);
        QCOMPARE(UsageChipFigures::percentText(UsageChipFigures::budgetPercent(cost, budget)), text);
    }

    // The chips over the store: the second chip follows Codex's windows, the
    // monthly chip the budget, and a chip repaints only when its text moves.
    void chipsFollowTheStore()
    {
        open(std::nullopt);
        auto *header = notch->panel()->findChild<NotchHeader *>();
        QVERIFY(header);
        UsageChips *chips = header->chips();
        QCOMPARE(chips->fiveHour()->text(), QString("5H 0%"));
        QCOMPARE(chips->second()->text(), QString("7D 0%"));
        // While no Codex limits have been read, the second chip belongs to Claude.
        QCOMPARE(chips->second()->agent(), std::optional(AgentKind::claude));
        QCOMPARE(chips->month()->text(), QString("MO 0%"));
        QVERIFY(!chips->month()->warns());

        // Codex with one window, then with two: the last one shows.
        const QString when = StoreFixture::iso(f->now());
        const QString rollout = f->codexDayFolder() + "/rollout-a.jsonl";
        const QJsonObject meta{{"timestamp", when}, {"type", "session_meta"},
                               {"payload", QJsonObject{{"id", "a"}, {"cwd", "/tmp/p"}}}};
        f->appendLine(rollout, QJsonDocument(meta).toJson(QJsonDocument::Compact));
        // Only the first window is given, so it is the last one too and the chip reads 5H, with
        // 42.5 rounded up to 43.
        f->appendLine(rollout, codexLine(when, 42.5, std::nullopt));
        indexOnce();
        QTRY_COMPARE(chips->second()->text(), QString("5H 43%"));
        QCOMPARE(chips->second()->agent(), std::optional(AgentKind::codex));
        // The later line wins over the one before it in the same transcript. The chip now takes
        // the second window, 91, and leaves the 10 of the first aside.
        f->appendLine(rollout, codexLine(when, 10, 91.0));
        indexOnce();
        QTRY_COMPARE(chips->second()->text(), QString("7D 91%"));
        QVERIFY(chips->second()->warns());

        // 91 is below the new threshold of 95, so the warning must go without any new transcript
        // line.
        store->updateSettings([](AppSettings &s) { s.limitWarningPercent = 95; });
        QTRY_VERIFY(!chips->second()->warns());
    }

    // The refresh button stands 10 after the title's last letter, whatever
    // the title, also after switching from a longer one.
    void refreshFollowsTheTitle_data()
    {
        QTest::addColumn<NotchTab>("tab");
        // Rows come from the enum's own list, so a tab added there is covered without a change
        // here.
        for (NotchTab tab : NotchTabs::allCases())
            QTest::newRow(qPrintable(NotchTabs::rawValue(tab))) << tab;
    }
    void refreshFollowsTheTitle()
    {
        QFETCH(NotchTab, tab);
        open(NotchTab::sessions);
        auto *header = notch->panel()->findChild<NotchHeader *>();
        QVERIFY(header);
        notch->model().setTab(tab);
        const QFontMetricsF metrics(ThemeFont::system(15, QFont::DemiBold));
        // The title starts 4 from the header's left edge and is measured in the font it is
        // expected to use. Widget positions are whole pixels while text widths are not, hence the
        // tolerance of 1: an advance of 57.3 puts the button at 71.3, and both 71 and 72 pass.
        const qreal titleEnd = 4 + metrics.horizontalAdvance(NotchTabs::rawValue(tab));
        QTRY_VERIFY2(std::abs(header->refreshButton()->geometry().left() - (titleEnd + 10)) <= 1,
                     qPrintable(QString("refresh at %1, title ends at %2")
                                    .arg(header->refreshButton()->geometry().left())
                                    .arg(titleEnd)));
    }

    void headerButtons()
    {
        open(NotchTab::usage);
        auto *header = notch->panel()->findChild<NotchHeader *>();
        QVERIFY(header);
        QCOMPARE(header->title(), QString("Usage"));
        notch->model().setTab(NotchTab::servers);
        QCOMPARE(header->title(), QString("Servers"));

        // Refresh twice: two forced index refreshes and two process scans; the
        // icon turns forward and back.
        const qint64 version = store->transcriptVersion();
        header->refreshButton()->click();
        QVERIFY(header->isSpinning());
        // Clicked while the first refresh may still be running. The second click must turn the
        // icon back, yet still count as a refresh of its own.
        header->refreshButton()->click();
        QVERIFY(!header->isSpinning());
        // An exact match: refreshes merged into one would stop at version + 1.
        QTRY_COMPARE(store->transcriptVersion(), version + 2);
        QTRY_COMPARE(scans->load(), 2);
        QTRY_COMPARE(header->refreshButton()->symbolRotation(), 0.0);

        // The dashboard opens on the page it showed last.
        store->setDashPage(DashPage::routes);
        header->dashboardButton()->click();
        QCOMPARE(dashboardOpens, 1);
        QCOMPARE(store->dashPage(), DashPage::routes);

        // Settings lands on the settings page before the dashboard opens.
        std::optional<DashPage> pageWhenOpened;
        // Takes the place of the counting callback from init(), so dashboardOpens stands still
        // from here on. It stores the page at the moment of the call: if the page were set only
        // after opening, routes would be recorded.
        store->setOnOpenDashboard([&] { pageWhenOpened = store->dashPage(); });
        header->settingsButton()->click();
        QCOMPARE(pageWhenOpened, std::optional(DashPage::settings));

        // The pin follows the model both ways; nothing collapses.
        QVERIFY(!header->pinButton()->isActive());
        QCOMPARE(header->pinButton()->symbol(), QString("pin"));
        header->pinButton()->click();
        QVERIFY(notch->isPinned());
        QVERIFY(header->pinButton()->isActive());
        QCOMPARE(header->pinButton()->symbol(), QString("pin.fill"));
        // Unpins through the model, not the button, to check that the icon follows changes made
        // elsewhere.
        notch->model().setPinned(false);
        QCOMPARE(header->pinButton()->symbol(), QString("pin"));
        QVERIFY(notch->isExpanded());
        QCOMPARE(header->pinButton()->toolTip().contains("Keep the panel open"), true);
    }

    void tabBar()
    {
        open(NotchTab::sessions);
        auto *bar = notch->panel()->findChild<NotchTabBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->size(), QSize(357, 36));
        QCOMPARE(bar->tabButton(NotchTab::sessions)->geometry(), QRect(4, 4, 34, 28));
        // QRect::right() is the last column inside, so a margin of 4 in a width of 357 ends at
        // 352.
        QCOMPARE(bar->widgetsButton()->geometry().right(), 357 - 4 - 1);
        QCOMPARE(bar->highlightRect(), QRectF(bar->tabButton(NotchTab::sessions)->geometry()));

        // The selected tab emits nothing.
        QSignalSpy tabs(&notch->model(), &NotchModel::tabChanged);
        QTest::mouseClick(bar->tabButton(NotchTab::sessions), Qt::LeftButton);
        QCOMPARE(tabs.size(), 0);
        QTest::mouseClick(bar->tabButton(NotchTab::routes), Qt::LeftButton);
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(notch->tab(), NotchTab::routes);
        QVERIFY(bar->tabButton(NotchTab::routes)->isSelected());
        QVERIFY(!bar->tabButton(NotchTab::sessions)->isSelected());
        // Checked right after the click, while the highlight is still on its way; the selection
        // itself has already moved.
        QVERIFY(bar->isSliding());
        QTRY_COMPARE(bar->highlightRect(), QRectF(bar->tabButton(NotchTab::routes)->geometry()));

        // Chat without sessions: no selection, the chat page, one call.
        store->setSelectedChatSession(QString("old"));
        QTest::mouseClick(bar->chatButton(), Qt::LeftButton);
        QCOMPARE(store->selectedChatSession(), std::nullopt);
        QCOMPARE(store->dashPage(), DashPage::chat);
        QCOMPARE(dashboardOpens, 1);
        QCOMPARE(notch->tab(), NotchTab::routes);
        QVERIFY(notch->isExpanded());

        // With sessions, the first active one: needs-you first.
        event("w", "UserPromptSubmit");
        store->handleHookEvent(QJsonObject{{"session_id", "n"}, {"hook_event_name", "Notification"},
                                           {"message", "Claude needs your permission"}, {"cwd", f->env.home()}});
        QTRY_COMPARE(store->activeSessions().size(), 2);
        QCOMPARE(store->activeSessions().first().status, SessionStatus::needsYou);
        QTest::mouseClick(bar->chatButton(), Qt::LeftButton);
        QCOMPARE(store->selectedChatSession(), std::optional<QString>("n"));
        QCOMPARE(dashboardOpens, 2);

        // Board and widgets keep the chat selection.
        QTest::mouseClick(bar->boardButton(), Qt::LeftButton);
        QCOMPARE(store->dashPage(), DashPage::board);
        QTest::mouseClick(bar->widgetsButton(), Qt::LeftButton);
        QCOMPARE(store->dashPage(), DashPage::widgets);
        QCOMPARE(store->selectedChatSession(), std::optional<QString>("n"));
        // Two clicks on chat, one on the board and one on widgets, each opening the dashboard
        // once.
        QCOMPARE(dashboardOpens, 4);
    }

    void tabBarDotFollowsPrompts()
    {
        open(NotchTab::usage);
        auto *bar = notch->panel()->findChild<NotchTabBar *>();
        TabIcon *sessions = bar->tabButton(NotchTab::sessions);
        QVERIFY(!sessions->hasDot());
        prompt("a");
        QTRY_VERIFY(sessions->hasDot());
        // Drawn into an image so that the dot's colour is checked and not just its flag. The
        // sample is taken at the dot's centre, away from its smoothed edge.
        const QImage image = Rendering::widget(*sessions, sessions->size());
        QCOMPARE_COLOR(Rendering::opaque(image.pixelColor(TabIcon::dotRect().center().toPoint())), DS::orange());
        // The store is new for each test, so the first permission is the prompt made above.
        // Deciding it leaves none pending, and the dot must go.
        store->decide(store->permissions().first(), PermissionDecision::allow);
        QTRY_VERIFY(!sessions->hasDot());
    }

    // Pressing outranks hovering, 0.1 against 0.06, and a selected icon adds no hover fill of its
    // own. At rest the fill is 0.0001, not quite 0.
    void tabIconLooks_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<qreal>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<qreal>("fill");
        QTest::newRow("rest") << false << 0.0 << false << 0.0001;
        QTest::newRow("hovered shortcut") << false << 1.0 << false << 0.06;
        QTest::newRow("hovered selected keeps the highlight's fill") << true << 1.0 << false << 0.0001;
        QTest::newRow("pressed") << false << 1.0 << true << 0.1;
    }
    void tabIconLooks()
    {
        QFETCH(bool, selected);
        QFETCH(qreal, hover);
        QFETCH(bool, pressed);
        QFETCH(qreal, fill);
        QVERIFY(qAbs(TabIcon::fillOpacity(selected, hover, pressed) - fill) < 1e-9);
        // Selection or hover alone is enough for white; the pressed state plays no part in the
        // foreground.
        QCOMPARE(TabIcon::foreground(selected, hover > 0),
                 selected || hover > 0 ? QColor(Qt::white) : DS::notchMuted());
    }
};

// Real widgets are created and drawn here, which needs the full application object that this macro
// sets up.
QTEST_MAIN(NotchHeaderTest)
#include "tst_notchheader.moc"
