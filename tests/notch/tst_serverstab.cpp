/*
 * Drives a servers tab over a fixture store and checks both what the rows show and what their
 * buttons set off. Most tests set the servers through scan(), build a tab over the store, show it,
 * and then read its rows or click a button found by object name. Once a tab exists, a test that
 * scans again calls flush() before it looks at the rows. Opened addresses, revealed folders and
 * beeps end up in the recording desktop, while a stop goes to the store and is read back from the
 * fixture. Store and desktop are renewed before each test, and each tab is a local that refers to
 * both, so it is gone before cleanup() drops the store.
 */
#include "notch/notchiconbutton.h"
#include "notch/servers/serverrow.h"
#include "notch/servers/serverstab.h"
#include "support/serversfixture.h"
#include "support/recordingdesktopactions.h"
#include "support/viewfixture.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/outsidetext.h"

#include <QAccessible>
#include <QtTest>

#include <memory>

// The notch's servers tab over a store whose process scan returns what the
// test sets, and a recording desktop.
class ServersTabTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServersFixture> f;
    RecordingDesktopActions desktop;

    QString home() const { return f->home(); }
    static DevServer server(qint32 pid, qint64 port, const QString &cwd, const QString &uptime = "5m")
    {
        return ServersFixture::server(pid, port, cwd, uptime);
    }
    void scan(const QList<DevServer> &servers) { f->scan(servers); }
    static QString text(QWidget *row, const char *name)
    {
        auto *label = row->findChild<ElidedLabel *>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    static void click(QWidget *row, const char *name) { ViewFixture::click(row->findChild<NotchIconButton *>(name)); }
    // The ports in row order, leaving out rows hidden themselves. isHidden() does not depend on
    // the tab being on screen, as isVisible() would.
    static QList<qint64> ports(const ServersTab &tab)
    {
        QList<qint64> shown;
        for (ServerRow *row : tab.rows())
            if (!row->isHidden())
                shown.append(row->server().port);
        return shown;
    }

private slots:
    void init()
    {
        f = std::make_unique<ServersFixture>();
        // Assigning a new recorder clears the calls and also undoes a succeeds = false left by an
        // earlier test.
        desktop = RecordingDesktopActions();
    }
    void cleanup() { f.reset(); }

    void noServersShowsOnlyTheHint()
    {
        ServersTab tab(*f->store, desktop);
        tab.resize(620, 300);
        tab.show();
        QVERIFY(tab.emptyHint()->isVisible());
        QCOMPARE(tab.emptyHint()->title(), QString("No dev servers running"));
        QCOMPARE(tab.emptyHint()->detail(), QString("Local servers listening on a port show up here."));
        QVERIFY(tab.rows().isEmpty());
    }

    // Qt Test runs this before init(), when there is no fixture and so no home to ask for. The
    // rows therefore hold relative forms and markers, which the test turns into real paths.
    void rowShowsPortFrameworkFolderAndUptime_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("folder");
        QTest::newRow("inside the home") << "/src/proj" << "~/src/proj";
        QTest::newRow("the home itself") << "" << "~";
        // With a home of /tmp/h this becomes /tmp/hwork/proj: it starts with the home's text but
        // is not inside it. Shortening by a bare prefix match would wrongly give "~work/proj".
        QTest::newRow("lookalike sibling") << "work/proj" << "<full>";
        QTest::newRow("outside") << "<abs>/srv/app" << "/srv/app";
    }
    void rowShowsPortFrameworkFolderAndUptime()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, folder);
        // Relative forms are made from the fixture home: "" is the home,
        // "/x" lies inside it and "work/x" beside it ("<home>work/x").
        const QString path = cwd.startsWith("<abs>") ? cwd.mid(5) : home() + cwd;
        if (folder == "<full>")
            folder = path;
        scan({server(4242, 3000, path, "1h 2m")});
        ServersTab tab(*f->store, desktop);
        tab.resize(620, 300);
        tab.show();
        QCOMPARE(tab.rows().size(), 1);
        ServerRow *row = tab.rows().first();
        QVERIFY(!tab.emptyHint()->isVisible());
        QCOMPARE(text(row, "port"), QString(":3000"));
        QCOMPARE(text(row, "framework"), QString("Vite"));
        QCOMPARE(text(row, "folder"), folder);
        QCOMPARE(text(row, "uptime"), QString("1h 2m"));
        QCOMPARE(row->findChild<NotchIconButton *>("stop")->toolTip(), OutsideText::toolTip("Stop server (pid 4242)"));
        QCOMPARE(row->findChild<NotchIconButton *>("open")->toolTip(), OutsideText::toolTip("Open in browser"));
        QCOMPARE(row->findChild<NotchIconButton *>("reveal")->toolTip(), OutsideText::toolTip("Open folder"));
    }

    void oneProcessOnTwoPortsMakesTwoRows()
    {
        // Both servers have pid 77 and one folder and differ only in the port, so rows told apart
        // by pid alone would merge here.
        scan({server(77, 3000, home() + "/a"), server(77, 3001, home() + "/a")});
        ServersTab tab(*f->store, desktop);
        tab.show();
        QCOMPARE(ports(tab), QList<qint64>({3000, 3001}));
        QVERIFY(tab.rows()[0]->y() < tab.rows()[1]->y());
    }

    void buttonsReachTheDesktop()
    {
        const DevServer web = server(4242, 5173, home() + "/web");
        scan({web});
        ServersTab tab(*f->store, desktop);
        tab.show();
        ServerRow *row = tab.rows().first();
        click(row, "open");
        click(row, "reveal");
        desktop.succeeds = false; // the folder is gone
        click(row, "reveal");
        // The whole list is compared in order, which also proves that the first reveal, the one
        // that succeeds, is not followed by a beep.
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"openUrl", {"http://localhost:5173"}},
                                                    {"reveal", {web.cwd}},
                                                    {"reveal", {web.cwd}},
                                                    {"beep", {}}}));
        // The failure is told above the rows.
        QVERIFY(tab.failure().startsWith("Could not open the folder"));
    }

    // Each row is a group named for its server, and each button says which
    // server it acts on: with several servers no button reads alike.
    void rowsAndButtonsNameTheirServer()
    {
        scan({server(4242, 5173, home() + "/web"), server(77, 8000, "/srv/api")});
        ServersTab tab(*f->store, desktop);
        tab.show();
        QCOMPARE(tab.rows().size(), 2);
        // Asks Qt's accessibility layer rather than the widget, so it gets the role and name a
        // screen reader is given.
        const auto named = [](QWidget *widget) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
            return std::pair(element->role(), element->text(QAccessible::Name));
        };
        ServerRow *web = tab.rows().at(0);
        QCOMPARE(named(web), std::pair(QAccessible::Grouping, QString(":5173, Vite, ~/web")));
        QCOMPARE(named(web->findChild<NotchIconButton *>("open")).second, QString("Open :5173 (Vite) in browser"));
        QCOMPARE(named(web->findChild<NotchIconButton *>("reveal")).second, QString("Open folder of :5173 (Vite)"));
        QCOMPARE(named(web->findChild<NotchIconButton *>("stop")).second, QString("Stop :5173 (Vite)"));
        ServerRow *api = tab.rows().at(1);
        QCOMPARE(named(api).second, QString(":8000, Vite, /srv/api"));
        QCOMPARE(named(api->findChild<NotchIconButton *>("stop")).second, QString("Stop :8000 (Vite)"));
        // The stop tip still says which process ends.
        QVERIFY(api->findChild<NotchIconButton *>("stop")->toolTip().contains("Stop server (pid 77)"));
    }

    void stopRemovesTheRowAtOnceAndARunningServerComesBack()
    {
        const DevServer kept = server(11, 3000, home() + "/a");
        const DevServer stopped = server(12, 4000, home() + "/b");
        scan({kept, stopped});
        ServersTab tab(*f->store, desktop);
        tab.show();
        QCOMPARE(ports(tab), QList<qint64>({3000, 4000}));

        // Row 1 is the server on port 4000, because rows keep the order of the scan.
        click(tab.rows()[1], "stop");
        // Checked against its own process and port, and gone before any scan.
        QCOMPARE(*f->stopChecks, (QList<std::pair<qint32, qint64>>{{12, 4000}}));
        // Nothing is flushed or waited for since the click, so the row has to go during the click
        // itself.
        QCOMPARE(ports(tab), QList<qint64>({3000}));
        QCOMPARE(f->store->servers(), QList<DevServer>({kept}));
        // The server still listens: the scan 1.5 s later brings it back.
        QTRY_COMPARE_WITH_TIMEOUT(ports(tab), QList<qint64>({3000, 4000}), 60000);
    }

    // Pid and port stay the same while the uptime changes, and the row must remain the same
    // object. Comparing pointers catches a rebuilt row that would merely look right.
    void aLaterScanUpdatesRowsInPlace()
    {
        scan({server(11, 3000, home() + "/a", "1m")});
        ServersTab tab(*f->store, desktop);
        tab.show();
        ServerRow *row = tab.rows().first();
        scan({server(11, 3000, home() + "/a", "2m"), server(13, 3005, home() + "/c")});
        tab.flush();
        QCOMPARE(tab.rows().first(), row);
        QCOMPARE(text(row, "uptime"), QString("2m"));
        QCOMPARE(ports(tab), QList<qint64>({3000, 3005}));

        scan({});
        tab.flush();
        QVERIFY(tab.rows().isEmpty());
        QVERIFY(tab.emptyHint()->isVisible());
    }

    void longFolderStaysOnOneLine()
    {
        // The repeated part has 22 characters, so twelve of them add 264 to the home's path, too
        // much for a tab 620 pixels wide.
        const QString deep = home() + QString("/very-long-folder-name").repeated(12);
        scan({server(11, 3000, home() + "/a"), server(12, 3001, deep)});
        ServersTab tab(*f->store, desktop);
        tab.resize(620, 300);
        tab.show();
        // The short folder in row 0 sets the height of a single line; a folder that wrapped would
        // make row 1 taller.
        QCOMPARE(tab.rows()[1]->height(), tab.rows()[0]->height());
        auto *folder = tab.rows()[1]->findChild<ElidedLabel *>("folder");
        QCOMPARE(folder->visibleLines().size(), 1);
        QVERIFY(folder->isElided());
    }
};

QTEST_MAIN(ServersTabTest)
#include "tst_serverstab.moc"
