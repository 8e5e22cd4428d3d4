#include "notch/actions/actionstab.h"
#include "notch/notchiconbutton.h"
#include "notch/views/viewstab.h"
#include "services/storage.h"
#include "support/viewfixture.h"
#include "theme/ds.h"
#include "theme/saveproblemline.h"

#include <QtTest>

// A change made in the notch's Actions or Views tab that cannot be written
// says so in the tab, as the dashboard's pages do, until a later save works.
class NotchSaveProblemsTest : public QObject, public ViewFixture
{
    Q_OBJECT

    // The tab of that name and the file its changes go to.
    static std::unique_ptr<QWidget> makeTab(const QString &tab, AppStore &store, DesktopActions &desktop)
    {
        if (tab == "actions")
            return std::make_unique<ActionsTab>(store, desktop);
        return std::make_unique<ViewsTab>(store, desktop);
    }
    // Adds an action or saves a workspace through the tab's own form.
    static void change(QWidget &tab)
    {
        if (auto *actions = qobject_cast<ActionsTab *>(&tab)) {
            actions->setName("Build");
            actions->setCommand("make");
            click(actions->findChild<NotchIconButton *>("add"));
        } else {
            auto *views = qobject_cast<ViewsTab *>(&tab);
            views->setName("Pair");
            click(views->findChild<NotchIconButton *>("save"));
        }
    }

private slots:
    void init() { setUpStore(); }
    void cleanup() { tearDownStore(); }

    void failedSaveShowsInTheTab_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("file");
        QTest::newRow("actions") << "actions" << "actions.json";
        QTest::newRow("views") << "views" << "views.json";
    }
    void failedSaveShowsInTheTab()
    {
        QFETCH(QString, tab);
        QFETCH(QString, file);
        auto view = makeTab(tab, *store, desktop);
        view->resize(560, 400);
        view->show();
        auto *line = view->findChild<SaveProblemLine *>("saveProblem");
        QVERIFY(line);
        QVERIFY(line->isHidden());

        // A folder where the file belongs: it cannot be replaced.
        QVERIFY(QDir().mkpath(Storage::filePath(file)));
        change(*view);
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 30000);
        QVERIFY2(line->text().startsWith("Could not save: "), qPrintable(line->text()));
        QCOMPARE(line->textFormat(), Qt::PlainText);
        QCOMPARE(line->palette().color(QPalette::WindowText), DS::red());
        QVERIFY(line->width() > 0 && view->rect().contains(QRect(line->mapTo(view.get(), QPoint()), line->size())));

        // The next save that works takes the line away.
        QVERIFY(QDir(Storage::filePath(file)).removeRecursively());
        change(*view);
        QTRY_VERIFY_WITH_TIMEOUT(line->isHidden(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(dataFile(file).contains(tab == "actions" ? "make" : "Pair"), 30000);
    }
};

QTEST_MAIN(NotchSaveProblemsTest)
#include "tst_notchsaveproblems.moc"
