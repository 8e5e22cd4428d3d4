/*
 * Runs the application delegate against a real store and checks what a launch, the tray menu and
 * the store's callbacks do to the windows. Each test builds a Fixture, whose constructor writes
 * the settings, creates the store, defaults and instance, and then finishes the launch, so a test
 * starts with an application already up. What should differ at launch has to be passed to that
 * constructor; later changes go through the store or the menu actions. Most checks follow their
 * trigger directly, while notch expansion is polled because it needs the event loop.
 */
#include "app/appdelegate.h"
#include "app/singleinstance.h"
#include "app/statusitem.h"
#include "core/appsettings.h"
#include "notch/notchcontroller.h"
#include "platform/loginitem.h"
#include "platform/userdefaults.h"
#include "services/storage.h"
#include "store/appstore.h"
#include "support/freeport.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QJsonObject>
#include <QMenu>
#include <QTcpServer>
#include <QtTest>

// The delegate over a real store in a fixture home, on the offscreen platform.
class AppDelegateTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared first, so the environment exists before anything that reads or writes in it and
        // is destroyed last. The delegate, declared last, goes first, while the store, defaults
        // and instance it was built from are still alive.
        TestEnvironment env;
        std::unique_ptr<AppStore> store;
        std::unique_ptr<UserDefaults> defaults;
        std::unique_ptr<SingleInstance> instance;
        std::unique_ptr<AppDelegate> delegate;

        // With the default arguments the launch counts as a later one and opens no dashboard.
        // Passing false for launchedBefore leaves the key unset instead of storing false.
        explicit Fixture(const QStringList &arguments, bool launchedBefore = true, bool showIcon = true)
        {
            // A free port, so the hook listener never meets another test's.
            AppSettings settings;
            settings.hookPort = freeLoopbackPort();
            settings.showMenuBarIcon = showIcon;
            // Saved before the store is built, since this file is the only way showIcon and the
            // port reach the application.
            Storage::save(settings, QStringLiteral("settings.json"));

            // The first entry takes the program name's place, as in argv, and the launch options
            // follow it.
            defaults = std::make_unique<UserDefaults>(QStringList{"tarnwick"} + arguments);
            if (launchedBefore)
                defaults->setValue("launchedBefore", true);
            AppStoreEnvironment storeEnvironment = AppStoreEnvironment::system();
            storeEnvironment.notify = [](const QString &, const QString &) {}; // nothing on the tester's desktop
            store = std::make_unique<AppStore>(storeEnvironment);
            instance = std::make_unique<SingleInstance>(env.runtimeDir());
            delegate = std::make_unique<AppDelegate>(*store, *defaults, *instance);
            delegate->applicationDidFinishLaunching();
        }
        // Tolerates a delegate that has no dashboard window, which counts as not visible.
        bool dashboardVisible() const { return delegate->dashboard() && delegate->dashboard()->isVisible(); }
    };

    // Looks through the top level of the menu for an exact, case-sensitive title and gives null
    // when none matches.
    static QAction *menuAction(StatusItem *item, const QString &title)
    {
        for (QAction *action : item->menu()->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

private slots:
    void statusMenuHasItsItems()
    {
        Fixture f({});
        QStringList titles;
        // Separators are written as "-", so the comparison covers their positions as well as the
        // order of the titles.
        for (QAction *action : f.delegate->statusItem()->menu()->actions())
            titles << (action->isSeparator() ? QString("-") : action->text());
        QCOMPARE(titles, (QStringList{"Open Dashboard", "Show Notch Panel", "-", "Launch at Login",
                                      "Check for Updates…", "-", "Quit Tarnwick"}));
    }

    void menuIconFollowsSetting()
    {
        Fixture shown({}, true, true);
        QVERIFY(shown.delegate->statusItem()->isVisible());
        Fixture hidden({}, true, false);
        QVERIFY(!hidden.delegate->statusItem()->isVisible());

        // A change while running (the settings page's switch) applies at once.
        shown.store->updateSettings([](AppSettings &s) { s.showMenuBarIcon = false; });
        // No event loop turn comes between the change and this check, so the icon has to follow
        // within updateSettings itself.
        QVERIFY(!shown.delegate->statusItem()->isVisible());
        shown.store->updateSettings([](AppSettings &s) { s.showMenuBarIcon = true; });
        QVERIFY(shown.delegate->statusItem()->isVisible());
    }

    void loginCheckMarkIsReadWhenTheMenuOpens()
    {
        Fixture f({});
        QAction *item = menuAction(f.delegate->statusItem(), "Launch at Login");
        QVERIFY(!item->isChecked());
        // Turned on elsewhere (the settings page) while the menu was closed.
        QVERIFY(!LoginItem::setEnabled(true, "/usr/bin/tarnwick"));
        // Emitting the signal by hand stands in for opening the menu, so no popup has to be shown.
        emit f.delegate->statusItem()->menu()->aboutToShow();
        QVERIFY(item->isChecked());
    }

    void launchAtLoginTogglesAutostartEntry()
    {
        Fixture f({});
        f.delegate->setExecutablePath("/usr/bin/tarnwick");
        QAction *item = menuAction(f.delegate->statusItem(), "Launch at Login");
        QVERIFY(item);
        QVERIFY(!item->isChecked());

        // The first trigger must create the autostart file and set the check mark; the second must
        // undo both.
        item->trigger();
        QVERIFY(QFile::exists(LoginItem::autostartPath()));
        QVERIFY(item->isChecked());

        item->trigger();
        QVERIFY(!QFile::exists(LoginItem::autostartPath()));
        QVERIFY(!item->isChecked());
    }

    void launchPage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<bool>("opens");
        // The page travels as an int, so the enum needs no metatype declaration for QFETCH.
        QTest::addColumn<int>("page");
        QTest::newRow("first launch") << QStringList{} << false << true << int(DashPage::overview);
        QTest::newRow("later launch") << QStringList{} << true << false << int(DashPage::overview);
        QTest::newRow("page Settings") << QStringList{"-page", "Settings"} << true << true << int(DashPage::settings);
        // Page names are case-sensitive: "settings" matches no page, so the dashboard stays closed
        // and the store keeps the overview page.
        QTest::newRow("page in lower case") << QStringList{"-page", "settings"} << true << false << int(DashPage::overview);
    }
    void launchPage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, launchedBefore);
        QFETCH(bool, opens);
        QFETCH(int, page);
        Fixture f(arguments, launchedBefore);
        QCOMPARE(f.dashboardVisible(), opens);
        QCOMPARE(int(f.store->dashPage()), page);
        // Only the first-launch row proves that launching sets the key; in the other rows the
        // fixture has already set it.
        QVERIFY(f.defaults->boolValue("launchedBefore"));
    }

    void expandNotchAtLaunch_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("expected");
        QTest::newRow("Usage") << "Usage" << int(NotchTab::usage);
        QTest::newRow("lower case") << "usage" << int(NotchTab::sessions);
        // The empty string means that -notchTab is left out altogether, and the sessions tab is
        // expected, just as for the unmatched "usage".
        QTest::newRow("missing") << "" << int(NotchTab::sessions);
    }
    void expandNotchAtLaunch()
    {
        QFETCH(QString, tab);
        QFETCH(int, expected);
        QStringList arguments{"-expandNotch", "true"};
        if (!tab.isEmpty())
            arguments << "-notchTab" << tab;
        Fixture f(arguments);
        // Launching only schedules the expansion, so the notch is still closed here. The next line
        // runs the event loop until it opens; 60000 ms is the upper limit, not a fixed delay.
        QVERIFY(!f.delegate->notch()->isExpanded());
        QTRY_VERIFY_WITH_TIMEOUT(f.delegate->notch()->isExpanded(), 60000);
        QVERIFY(f.delegate->notch()->isPinned());
        QCOMPARE(int(f.delegate->notch()->tab()), expected);
    }

    void storeCallbacksReachTheShell()
    {
        Fixture f({});
        QVERIFY(!f.dashboardVisible());
        // The first call fetches the callback installed in the store, and the second pair of
        // parentheses runs it.
        f.store->onOpenDashboard()();
        QVERIFY(f.dashboardVisible());
        // The notch opens for a waiting prompt, over a few turns of its own.
        f.store->handlePermission(QJsonObject{{"session_id", "s1"}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                                              {"hook_event_name", "PermissionRequest"},
                                              {"tool_input", QJsonObject{{"command", "make"}}}},
                                  [](std::optional<PermissionDecision>) {});
        f.store->onExpandNotch()();
        QTRY_VERIFY_WITH_TIMEOUT(f.delegate->notch()->isExpanded(), 60000);
        QCOMPARE(f.delegate->notch()->tab(), NotchTab::sessions);
    }

    void closedDashboardComesBackAsSameWindow()
    {
        Fixture f({"-page", "Usage"});
        DashboardWindow *window = f.delegate->dashboard();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->minimumSize(), QSize(1080, 700));
        QCOMPARE(window->windowTitle(), QString("Tarnwick"));
        QStringList shortcuts;
        for (QAction *action : window->actions())
            shortcuts << action->shortcut().toString(QKeySequence::PortableText);
        // Portable text keeps the expected strings independent of the platform's own key names and
        // of translation.
        QCOMPARE(shortcuts, (QStringList{"Ctrl+W", "Ctrl+M", "Ctrl+Q"}));
        window->close();
        QVERIFY(!window->isVisible());
        menuAction(f.delegate->statusItem(), "Open Dashboard")->trigger();
        // Comparing pointers shows that closing merely hid the window and that the menu item
        // showed it again instead of building a second one.
        QCOMPARE(f.delegate->dashboard(), window);
        QVERIFY(window->isVisible());
    }
};

// Supplies main with the application object that the menus and windows need. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
