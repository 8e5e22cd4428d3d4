/*
 * Tests the desktop services behind the application: clipboard, links, terminals, file manager and
 * file dialogs. The real implementation runs against a fake terminal and a fake file manager that
 * record what they are asked, so no outside program starts. Dialogs block their caller, so their
 * answer is scheduled first and given by a timer while the dialog runs. The last test turns to the
 * recording fake that stands in for the same interface in tests of views, and pins down what it
 * records and returns.
 */
#include "desktop/systemdesktopactions.h"
#include "services/tiling.h"
#include "support/fakefilemanager.h"
#include "support/faketerminal.h"
#include "support/recordingdesktopactions.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// A file that cannot be opened reads as empty, so callers check for expected content, which fails
// in both cases.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next file dialog as soon as it runs modally. A dialog that is
// still open at the deadline is cancelled, so a fault fails the test instead
// of hanging it.
void answerNextFileDialog(const std::function<void(QFileDialog &)> &answer)
{
    // Lives on the heap because it has to outlast this function: it first fires once the test has
    // moved on and the dialog runs its own event loop.
    auto *poll = new QTimer;
    const QDeadlineTimer deadline(10000);
    // Each tick ends in one of three ways. A file dialog is answered, no dialog before the
    // deadline means another try 10 ms later, and after 10 seconds it gives up. The last two lines
    // then end the polling, so one call answers one dialog at most.
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog)
            answer(*dialog);
        else if (!deadline.hasExpired())
            return;
        // Closes whatever is still modal, be it a dialog the answer left open or one of another
        // type at the deadline. Otherwise the blocked call would never return.
        if (QWidget *stillOpen = QApplication::activeModalWidget())
            stillOpen->close();
        // The timer cannot be deleted outright while its own callback runs, as that would destroy
        // the captures in use. Stopping it keeps it from firing again before the deferred
        // deletion.
        poll->deleteLater();
        poll->stop();
    });
    poll->start(10);
}

// Builds a workspace of the given number of windows, each with an id of its own. The ampersand in
// the name shows whether names pass through unchanged.
Workspace workspace(ViewLayout layout, int windows)
{
    Workspace w;
    w.name = "Front & back";
    w.layout = layout;
    for (int i = 0; i < windows; ++i)
        w.windows.append(ViewWindow{QUuid::createUuid(), AgentKind::claude, "~"});
    return w;
}

} // namespace

class DesktopActionsTest : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;

public slots:
    // Has to be a slot, because the URL handler is called by name. It is public because Qt Test
    // runs private slots as tests.
    void recordOpenedUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    // "Copy Session ID": the clipboard holds exactly the text, nothing of
    // what it held before.
    void copyTextReplacesTheClipboard()
    {
        // Puts two formats on the clipboard, so replacing only the text would leave the HTML
        // behind. The clipboard takes ownership of the object.
        auto *before = new QMimeData;
        before->setHtml("<b>old</b>");
        before->setText("old");
        QGuiApplication::clipboard()->setMimeData(before);

        SystemDesktopActions().copyText("9f1c-session");
        const QMimeData *now = QGuiApplication::clipboard()->mimeData();
        QVERIFY(now);
        QCOMPARE(now->text(), QString("9f1c-session"));
        QVERIFY(!now->hasHtml());
    }

    void openUrlGoesToTheDesktopHandler()
    {
        // Sends http links to this object for the length of the call, so no browser opens.
        QDesktopServices::setUrlHandler("http", this, "recordOpenedUrl");
        const bool opened = SystemDesktopActions().openUrl(QUrl("http://localhost:5173"));
        // Unset before the checks, since a failing QVERIFY returns at once and would leave the
        // handler in place for later tests.
        QDesktopServices::unsetUrlHandler("http");
        QVERIFY(opened);
        QCOMPARE(m_opened, QList<QUrl>({QUrl("http://localhost:5173")}));
    }

    void terminalAndFileManagerGoThroughTheShell()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        FakeFileManager files;
        SystemDesktopActions actions(terminal, files);

        QVERIFY(actions.openInTerminal("claude --resume 'abc'", "~", "web"));
        QCOMPARE(terminal.opened.size(), 1);
        // A single command asks for no position: the rectangle beside the script path is empty.
        // Only workspaces pass one.
        QVERIFY(!terminal.opened.first().second);
        const QByteArray script = readAll(terminal.opened.first().first);
        // The line breaks on both sides show that the command stands on a line of its own, with
        // its quotes untouched.
        QVERIFY2(script.contains("\nclaude --resume 'abc'\n"), script.constData());

        terminal.succeeds = false;
        QVERIFY(!actions.openInTerminal("ls", "", "web"));

        QVERIFY(actions.reveal("~"));
        QVERIFY(!actions.reveal("~/gone"));
        // One entry after two calls: "~" arrived as the full home path, and the missing folder was
        // refused before it reached the file manager.
        QCOMPARE(files.shown, (QList<std::pair<QString, bool>>{{QDir(env.home()).absolutePath(), true}}));

        QVERIFY(actions.activateTerminal());
        QCOMPARE(terminal.activations, 1);
    }

    void workspacesAreTiledOnThePrimaryScreen()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        FakeFileManager files;
        SystemDesktopActions actions(terminal, files);
        const QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);

        QVERIFY(actions.openWorkspace(workspace(ViewLayout::sideBySide, 2)));
        // Computed by the same tiling function from the primary screen, so the test checks the
        // screen, the window count and the order of the tiles, not the arithmetic of the layout.
        const QList<QRect> expected =
            Tiling::frames(ViewLayout::sideBySide, 2, screen->geometry(), screen->availableGeometry());
        QCOMPARE(terminal.opened.size(), 2);
        // Terminals open in the order of the windows, each with its own tile: the first window
        // gets tile 0, the second tile 1.
        QCOMPARE(terminal.opened.at(0).second, std::optional<QRect>(expected.at(0)));
        QCOMPARE(terminal.opened.at(1).second, std::optional<QRect>(expected.at(1)));
        QVERIFY(screen->geometry().contains(*terminal.opened.at(1).second));
    }

    void chooseFolderAnswersThePick_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void chooseFolderAnswersThePick()
    {
        QFETCH(bool, accept);
        TestEnvironment env;
        const QString folder = env.home() + "/projects";
        QVERIFY(QDir().mkpath(folder));
        QString shownFolder;
        // Has to come before chooseFolder(), which does not return until the dialog is closed.
        answerNextFileDialog([&](QFileDialog &dialog) {
            shownFolder = dialog.directory().absolutePath();
            if (accept) {
                dialog.selectFile(folder);
                // The call goes through the base class only for access. accept() is virtual, so
                // the file dialog's own version still runs.
                static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept is protected
            } else {
                dialog.reject();
            }
        });
        const auto chosen = SystemDesktopActions().chooseFolder(nullptr, "Choose a folder", env.home());
        QCOMPARE(shownFolder, env.home());
        // Cancelling gives nullopt and not an empty path, so callers can tell that nothing was
        // chosen.
        QCOMPARE(chosen, accept ? std::optional<QString>(folder) : std::nullopt);
    }

    void chooseSaveFileProposesTheName()
    {
        TestEnvironment env;
        const QString proposed = env.home() + "/tarnwick-usage-2026-12-16.csv";
        QStringList shown;
        QString filter;
        answerNextFileDialog([&](QFileDialog &dialog) {
            shown = dialog.selectedFiles();
            filter = dialog.selectedNameFilter();
            // Accepts without touching the selection, so the result can only be the name that was
            // proposed.
            static_cast<QDialog &>(dialog).accept();
        });
        const auto chosen = SystemDesktopActions().chooseSaveFile(nullptr, "Export", proposed, "CSV (*.csv)");
        QCOMPARE(shown, QStringList({proposed}));
        QCOMPARE(filter, QString("CSV (*.csv)"));
        QCOMPARE(chosen, std::optional<QString>(proposed));
    }

    // Views take the interface; the fake shows what they asked and answers
    // what the test set.
    void theFakeRecordsEveryCall()
    {
        RecordingDesktopActions fake;
        fake.chosenFolder = "/src/web";
        // The calls go through the interface, as they do from a view, while the test sets answers
        // and reads the record on the fake itself.
        DesktopActions &desktop = fake;
        Workspace stack = workspace(ViewLayout::grid, 1);

        QVERIFY(desktop.openInTerminal("pnpm dev", "~/web", "Start dev server"));
        // From here on, calls that report success return false, yet they must still be recorded.
        // The folder answer is separate and stays as set.
        fake.succeeds = false;
        QVERIFY(!desktop.reveal("/gone"));
        QVERIFY(!desktop.openWorkspace(stack));
        QVERIFY(!desktop.activateTerminal());
        QVERIFY(!desktop.openUrl(QUrl("http://localhost:3000")));
        desktop.copyText("id-1");
        desktop.beep();
        QCOMPARE(desktop.chooseFolder(nullptr, "Folder", "~"), std::optional<QString>("/src/web"));
        // No save file was set on the fake, so this answers as a cancelled dialog would.
        QCOMPARE(desktop.chooseSaveFile(nullptr, "Export", "usage.csv", "CSV (*.csv)"), std::optional<QString>());

        // The record holds the id in upper case without braces, so the expected text is built the
        // same way.
        const QString stackId = stack.id.toString(QUuid::WithoutBraces).toUpper();
        const QList<DesktopCall> expected = {
            {"openInTerminal", {"pnpm dev", "~/web", "Start dev server"}},
            {"reveal", {"/gone"}},
            {"openWorkspace", {stackId, "Front & back"}},
            {"activateTerminal", {}},
            {"openUrl", {"http://localhost:3000"}},
            {"copyText", {"id-1"}},
            {"beep", {}},
            {"chooseFolder", {"Folder", "~"}},
            {"chooseSaveFile", {"Export", "usage.csv", "CSV (*.csv)"}},
        };
        // Compares the whole list, so a missing, extra or reordered call fails. The dialogs'
        // parent widget is not part of the record.
        QCOMPARE(fake.calls, expected);
    }
};

QTEST_MAIN(DesktopActionsTest)
#include "tst_desktopactions.moc"
