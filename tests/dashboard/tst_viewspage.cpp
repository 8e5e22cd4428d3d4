#include "dashboard/pagefactory.h"
#include "dashboard/views/viewspage.h"
#include "notch/notchiconbutton.h"
#include "notch/views/savedworkspacecard.h"
#include "notch/views/viewstab.h"
#include "services/storage.h"
#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"
#include "theme/saveproblemline.h"

#include <QLabel>
#include <QtTest>

// The Views page: the notch's workspace composer on a black card, working
// through the page's desktop, and the tip on which terminals tile.
class ViewsPageTest : public QObject
{
    Q_OBJECT

private slots:
    void composerWorksOnThePage()
    {
        StoreFixture f;
        AppStore store(f.environment());
        RecordingDesktopActions desktop;
        Workspace workspace;
        workspace.name = "Pair";
        workspace.windows = {ViewWindow{QUuid::createUuid(), AgentKind::claude, "~/a"},
                             ViewWindow{QUuid::createUuid(), AgentKind::codex, "~/b"}};
        store.setWorkspaces({workspace});
        store.setSearch("matches no workspace");

        std::unique_ptr<QWidget> page(makePage(DashPage::views, store, desktop, nullptr));
        auto *views = qobject_cast<ViewsPage *>(page.get());
        QVERIFY(views);
        page->resize(1100, 800);
        page->show();

        QCOMPARE(views->findChild<QLabel *>("tip")->text(),
                 QString("Tip: views tile terminal windows in xterm and GNOME Terminal. "
                         "Other terminals open them untiled."));
        QCOMPARE(views->findChild<QLabel *>("tip")->textFormat(), Qt::PlainText);

        // The saved workspace shows despite the search, and opens through the page's desktop.
        QTRY_COMPARE(views->composer()->findChildren<SavedWorkspaceCard *>().size(), 1);
        auto *open = views->composer()->findChild<SavedWorkspaceCard *>()->findChild<NotchIconButton *>("open");
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        QCOMPARE(desktop.calls, QList<DesktopCall>({{"openWorkspace",
                                                     {workspace.id.toString(QUuid::WithoutBraces).toUpper(), "Pair"}}}));

        // Saving from the page adds to the same list the notch shows.
        views->composer()->setName("Solo");
        views->composer()->save();
        QCOMPARE(store.workspaces().size(), 2);
        QCOMPARE(store.workspaces().last().name, QString("Solo"));
        QTRY_COMPARE(views->composer()->findChildren<SavedWorkspaceCard *>().size(), 2);
    }

    // A save that fails shows once, in the page's own line above the card:
    // the composer leaves its notch line to the page.
    void failedSaveShowsOnce()
    {
        StoreFixture f;
        AppStore store(f.environment());
        RecordingDesktopActions desktop;
        std::unique_ptr<QWidget> page(makePage(DashPage::views, store, desktop, nullptr));
        auto *views = qobject_cast<ViewsPage *>(page.get());
        page->resize(1100, 800);
        page->show();
        QVERIFY(!views->composer()->findChild<SaveProblemLine *>());

        QVERIFY(QDir().mkpath(Storage::filePath("views.json")));
        views->composer()->setName("Solo");
        views->composer()->save();
        const auto shownLines = [&] {
            QList<SaveProblemLine *> shown;
            for (auto *line : views->findChildren<SaveProblemLine *>())
                if (line->isVisible())
                    shown.append(line);
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shownLines().size(), 1, 30000);
        QVERIFY(shownLines().first()->text().startsWith("Could not save: "));
        QVERIFY(!views->composer()->isAncestorOf(shownLines().first()));
    }
};

QTEST_MAIN(ViewsPageTest)
#include "tst_viewspage.moc"
