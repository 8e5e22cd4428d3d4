#include "dashboard/pagefactory.h"
#include "dashboard/views/viewspage.h"
#include "notch/notchiconbutton.h"
#include "notch/views/savedworkspacecard.h"
#include "notch/views/viewstab.h"
#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"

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
};

QTEST_MAIN(ViewsPageTest)
#include "tst_viewspage.moc"
