#include "dashboard/pageheader.h"
#include "dashboard/servers/servercard.h"
#include "dashboard/servers/serverspage.h"
#include "support/serversfixture.h"
#include "support/recordingdesktopactions.h"
#include "support/viewfixture.h"
#include "theme/adaptivegrid.h"
#include "theme/capsulelabel.h"
#include "theme/elidedlabel.h"
#include "theme/emptyhint.h"
#include "theme/panelcard.h"
#include "theme/styledbutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QAccessible>
#include <QtTest>

#include <memory>

// The dashboard's servers page over a store whose process scan returns what
// the test sets, and a recording desktop.
class ServersPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServersFixture> f;
    RecordingDesktopActions desktop;

    QString home() const { return f->home(); }
    static DevServer server(qint32 pid, qint64 port, const QString &cwd, const QString &uptime = "5m")
    {
        return ServersFixture::server(pid, port, cwd, uptime);
    }
    // The ports of the cards a user would see, in the page's order. It asks isHidden(), which is
    // true only for a card itself hidden, so the answer does not depend on the page being shown.
    static QList<qint64> ports(const ServersPage &page)
    {
        QList<qint64> shown;
        for (ServerCard *card : page.cards())
            if (!card->isHidden())
                shown.append(card->server().port);
        return shown;
    }
    static void click(QWidget *card, const char *name) { ViewFixture::click(card->findChild<StyledButton *>(name)); }
    // The page is shown before it is returned because isVisible() is false for a child of a window
    // not yet shown. The caller owns it, and as a local it goes before cleanup() drops the store
    // it refers to.
    std::unique_ptr<ServersPage> shownPage(int width = 1100)
    {
        auto page = std::make_unique<ServersPage>(*f->store, desktop);
        page->resize(width, 800);
        page->show();
        return page;
    }

private slots:
    void init()
    {
        f = std::make_unique<ServersFixture>();
        // Assigning a new one clears the recorded calls and puts back `succeeds`, which a test may
        // have set to false.
        desktop = RecordingDesktopActions();
    }
    void cleanup() { f.reset(); }

    void emptyPageShowsTheHintInItsCard()
    {
        auto page = shownPage();
        QVERIFY(page->emptyCard()->isVisible());
        QCOMPARE(page->emptyHint()->title(), QString("No dev servers running"));
        QCOMPARE(page->emptyHint()->detail(), QString("Start one (pnpm dev, vite, rails s…) and it appears here."));
        QVERIFY(page->cards().isEmpty());
    }

    void cardShowsTheServer_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("folder");
        // Relative to the fixture home: "" is the home, "/x" inside, "work/x" beside it.
        QTest::newRow("inside the home") << "/src/proj" << "~/src/proj";
        QTest::newRow("the home itself") << "" << "~";
        QTest::newRow("lookalike sibling") << "work/proj" << "<full>";
    }
    void cardShowsTheServer()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, folder);
        // Joined without a slash on purpose of the third row: a home of /tmp/h with "work/proj"
        // gives /tmp/hwork/proj, which begins with the home's text but is not inside it. Such a
        // path must be shown in full, not as "~work/proj".
        const QString path = home() + cwd;
        // Qt Test runs the data function before init(), when there is no fixture to ask for its
        // home, so the row holds a marker and the real path is filled in here.
        if (folder == "<full>")
            folder = path;
        f->scan({DevServer{4242, 3000, "node", "Next.js", path, "3h 4m"}});
        auto page = shownPage();
        QCOMPARE(page->cards().size(), 1);
        ServerCard *card = page->cards().first();
        QVERIFY(!page->emptyCard()->isVisible());
        QCOMPARE(card->title(), QString("Next.js"));
        QCOMPARE(card->findChild<CapsuleLabel *>()->text(), QString("3h 4m"));
        QCOMPARE(card->findChild<QLabel *>("port")->text(), QString(":3000"));
        QCOMPARE(card->findChild<ElidedLabel *>("process")->text(), QString("node"));
        QCOMPARE(card->findChild<ElidedLabel *>("folder")->text(), folder);
        // Stop stands at the card's right edge, in red.
        auto *stop = card->findChild<StyledButton *>("stop");
        auto *open = card->findChild<StyledButton *>("open");
        // Both edges are mapped to the card's coordinates, as the buttons may sit in nested
        // widgets: Stop's right edge must lie in the last quarter, Open's left edge in the first.
        QVERIFY(stop->mapTo(card, QPoint(stop->width(), 0)).x() > card->width() * 3 / 4);
        QVERIFY(open->mapTo(card, QPoint(0, 0)).x() < card->width() / 4);
    }

    void searchFiltersFoldersAndPorts_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("none") << "" << QList<qint64>{3000, 3001, 8030};
        QTest::newRow("folder in another case") << "PROJ" << QList<qint64>{3001};
        // Port 8030 contains "30" but does not begin with it, so it must stay out.
        QTest::newRow("port prefix") << "30" << QList<qint64>{3000, 3001};
        QTest::newRow("nothing matches") << "zzz" << QList<qint64>{};
    }
    void searchFiltersFoldersAndPorts()
    {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, shown);
        f->scan({server(1, 3000, "/srv/web"), server(2, 3001, home() + "/proj"), server(3, 8030, "/srv/api")});
        auto page = shownPage();
        f->store->setSearch(search);
        // The cards are read at once, without a waiting check, so the search has to be applied
        // before the next line.
        page->flush();
        QCOMPARE(ports(*page), shown);
        QCOMPARE(page->emptyCard()->isVisible(), shown.isEmpty());
        // The header's field edits the same search.
        QCOMPARE(page->header()->searchEdit()->text(), search);
    }

    void buttonsReachTheDesktopAndRefreshScans()
    {
        const DevServer web = server(4242, 5173, home() + "/web");
        f->scan({web});
        auto page = shownPage();
        ServerCard *card = page->cards().first();
        click(card, "open");
        click(card, "reveal");
        // From here the desktop reports failure: the second "reveal" is still recorded, and a beep
        // and the page's failure message must follow it.
        desktop.succeeds = false;
        click(card, "reveal");
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"openUrl", {"http://localhost:5173"}},
                                                    {"reveal", {web.cwd}},
                                                    {"reveal", {web.cwd}},
                                                    {"beep", {}}}));
        QVERIFY(page->failure().startsWith("Could not open the folder"));

        // The card is a group named for its server; its buttons name it too.
        const auto name = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Grouping);
        QCOMPARE(name(card), QString(":5173, Vite, ~/web"));
        QCOMPARE(name(card->findChild<StyledButton *>("open")), QString("Open :5173 (Vite) in browser"));
        QCOMPARE(name(card->findChild<StyledButton *>("reveal")), QString("Open folder of :5173 (Vite)"));
        QCOMPARE(name(card->findChild<StyledButton *>("stop")), QString("Stop :5173 (Vite)"));

        *f->running = {web, server(7, 8000, "/srv/x")};
        // The new list was set without a scan, so only the button can bring in port 8000. The
        // result may come later, hence the waiting check.
        ViewFixture::click(page->refreshButton());
        QTRY_COMPARE(ports(*page), QList<qint64>({5173, 8000}));
    }

    void stopRemovesTheCardBeforeTheRescan()
    {
        const DevServer kept = server(11, 3000, "/srv/a");
        const DevServer stopped = server(12, 4000, "/srv/b");
        f->scan({kept, stopped});
        auto page = shownPage();
        ServerCard *card = page->cards()[1];
        click(card, "stop");
        QCOMPARE(*f->stopChecks, (QList<std::pair<qint32, qint64>>{{12, 4000}}));
        // Checked without waiting: the card has to go during the click itself. The pointer taken
        // before the click is used again below, so the card may be hidden by then but not yet
        // destroyed.
        QCOMPARE(ports(*page), QList<qint64>({3000}));
        QVERIFY(card->isHidden());
        // Still listening: the scan 1.5 s later brings it back, as a new card.
        QTRY_COMPARE_WITH_TIMEOUT(ports(*page), QList<qint64>({3000, 4000}), 60000);
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("columns");
        // The grid is the page less 30 px on each side: 320 px columns, 18
        // apart. The header keeps the page wide enough for two.
        QTest::newRow("two but not three") << 900 << 2;
        // At 900 the grid has 840 px: two columns need 658, three need 996. At 1200 it has 1140,
        // enough for three but not for the 1334 of four.
        QTest::newRow("three") << 1200 << 3;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, columns);
        f->scan({server(1, 3000, "/a"), server(2, 3001, "/b"), server(3, 3002, "/c"), server(4, 3003, "/d")});
        auto page = shownPage(pageWidth);
        QTRY_COMPARE(page->grid()->columns(), columns);
        const QList<ServerCard *> cards = page->cards();
        const int width = cards[0]->width();
        QVERIFY(width >= ServersPage::kCardMinimumWidth);
        for (int i = 0; i < cards.size(); ++i) {
            QVERIFY(qAbs(cards[i]->width() - width) <= 1);
            // Exactly the first `columns` cards share the first one's top; the next must have
            // wrapped to another row.
            QCOMPARE(cards[i]->y() == cards[0]->y(), i < columns);
        }
        // QRect::right() is x + width - 1, so one more pixel comes off to leave the bare gap.
        if (columns > 1)
            QCOMPARE(cards[1]->x() - cards[0]->geometry().right() - 1, ServersPage::kGridSpacing);
        // The grid is as tall as its rows.
        const int rows = (int(cards.size()) + columns - 1) / columns;
        // The division rounds up: four cards make two rows in either case, (4 + 1) / 2 and (4 + 2)
        // / 3, so the height is two cards and one gap.
        QTRY_COMPARE(page->grid()->height(), rows * cards[0]->height() + (rows - 1) * ServersPage::kGridSpacing);
    }

    // At the narrowest column, long texts in a card neither overflow it nor
    // get less height than they need at the width they are given.
    void longTextsStayWholeInANarrowCard_data()
    {
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("framework");
        QTest::addColumn<QString>("cwd");
        const QString longFolder = "/src/" + QString("very-long-folder-name/").repeated(8) + "app";
        QTest::newRow("long folder") << "node" << "Vite" << longFolder;
        QTest::newRow("long command") << "node_modules/.bin/vite --host 0.0.0.0 --port 5173 --strictPort"
                                      << "Vite" << "/src/app";
        QTest::newRow("long framework and folder") << "python3" << "Django development server" << longFolder;
    }
    void longTextsStayWholeInANarrowCard()
    {
        QFETCH(QString, process);
        QFETCH(QString, framework);
        QFETCH(QString, cwd);
        DevServer running = server(1, 5173, home() + cwd);
        running.process = process;
        running.framework = framework;
        ServerCard owned(running, home());
        ServerCard *card = &owned;
        const int width = ServersPage::kCardMinimumWidth;
        // A layout does not go below its minimum, so a wider hint here would mean the card cannot
        // fit the narrowest column.
        QVERIFY2(card->minimumSizeHint().width() <= width, qPrintable(QString::number(card->minimumSizeHint().width())));
        card->resize(width, card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height());
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card));
        // Layout changes are posted as events and one may cause another, so a few rounds run
        // before anything is measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        for (QWidget *child : card->findChildren<QWidget *>()) {
            if (!child->isVisible() || child->size().isEmpty())
                continue;
            // Wrapped text needs more height the narrower it is, so such a child is asked at its
            // actual width; others are held to their minimum hint.
            const int needed = child->hasHeightForWidth() ? child->heightForWidth(child->width())
                                                          : child->minimumSizeHint().height();
            QVERIFY2(child->height() >= needed, qPrintable(QStringLiteral("%1 %2 of %3 px high at %4 px")
                                                                .arg(child->metaObject()->className())
                                                                .arg(child->height())
                                                                .arg(needed)
                                                                .arg(child->width())));
            const QRect inCard(child->mapTo(card, QPoint()), child->size());
            QVERIFY2(card->rect().contains(inCard), child->metaObject()->className());
        }
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc code is included below, after the class.
QTEST_MAIN(ServersPageTest)
#include "tst_serverspage.moc"
