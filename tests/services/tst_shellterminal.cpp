/*
 * Checks the way from a command, a folder and a title to a terminal that runs them.
 * Shell::launcherScript() builds the script text, writeLauncherScript() puts it into a private
 * file, and openInTerminal() and openWorkspace() hand that file to a terminal, here a FakeTerminal
 * that records what it was given. Some tests compare the text, others run the written script to
 * see what a shell makes of the quoting. Tests that write files create a TestEnvironment first,
 * because the home and runtime folders are looked up when the script is written. The last tests
 * cover showing paths in a file manager.
 */
#include "platform/launcherfolder.h"
#include "services/shell.h"
#include "support/fakefilemanager.h"
#include "support/faketerminal.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so a missing script fails the checks on its
// contents.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without a line end indexOf() gives -1, so mid(0) returns the whole text and the comparison fails
// visibly.
QString scriptWithoutShebang(const QString &script)
{
    return script.mid(script.indexOf(u'\n') + 1);
}

// The name has an apostrophe on purpose: it becomes the window title, which the workspace tests
// look for as 'Bobs stack'.
Workspace workspace(ViewLayout layout, QList<ViewWindow> windows)
{
    Workspace w;
    w.name = "Bob's stack";
    w.layout = layout;
    w.windows = windows;
    return w;
}

ViewWindow window(AgentKind agent, const QString &directory)
{
    ViewWindow w;
    w.agent = agent;
    w.directory = directory;
    return w;
}

} // namespace

class ShellTerminalTest : public QObject
{
    Q_OBJECT
private slots:
    void launcherScript_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // The exec replaces the script with a login shell, so the window stays usable; an unset or
        // empty SHELL falls back to /bin/sh.
        const QString exec = "exec \"${SHELL:-/bin/sh}\" -l\n";
        // Expected only in rows with a command. The three bytes are a dash in UTF-8.
        const QString finished = QString::fromUtf8("echo; echo '\xe2\x80\x94 finished \xe2\x80\x94'\n");
        // This comes before the cd, so the file is gone even when the folder cannot be entered.
        // The running shell has the file open and can still read the rest.
        const QString removal = "rm -f -- \"$0\"\n";
        // A folder that cannot be entered says so and leaves a shell open.
        const auto cd = [](const QString &quoted, bool command) {
            // The "--" ends the options, so a folder that begins with a dash is taken as a path.
            // The branch ends in exec, so nothing after the closing brace runs once cd has failed.
            return "cd -- " + quoted + " || { echo 'Could not open the folder"
                + (command ? ", so the command was not run." : ".") + "'; exec \"${SHELL:-/bin/sh}\" -l; }\n";
        };
        // The title is an argument of printf and not part of its format, so percent signs and
        // backslashes in it stay text. Octal 033 and 007 are the ESC and BEL that enclose a
        // terminal title.
        QTest::newRow("command in a folder")
            << "npm test" << "/w/app" << "App"
            << removal + "printf '\\033]0;%s\\007' 'App'\n" + cd("'/w/app'", true) + "npm test\n" + finished + exec;
        // An empty folder gives no cd line at all.
        QTest::newRow("title loses apostrophes")
            << "ls" << "" << "Bob's app" << removal + "printf '\\033]0;%s\\007' 'Bobs app'\nls\n" + finished + exec;
        // A single-quoted string cannot hold an apostrophe, so the quoting closes the string, adds
        // an escaped apostrophe and opens it again: it's becomes 'it'\''s'.
        QTest::newRow("apostrophe in folder")
            << "ls" << "/w/it's" << "t"
            << removal + "printf '\\033]0;%s\\007' 't'\n" + cd("'/w/it'\\''s'", true) + "ls\n" + finished + exec;
        // The tilde is replaced by the home folder passed in before quoting, since a shell does
        // not expand it inside quotes.
        QTest::newRow("tilde folder") << "ls" << "~/code" << "t"
                                      << removal + "printf '\\033]0;%s\\007' 't'\n" + cd("'/home/u/code'", true)
                + "ls\n" + finished + exec;
        // Without a command its line stays empty, the text about finishing is left out, and the
        // message for a failed cd is the shorter one.
        QTest::newRow("open terminal here: no command")
            << "" << "/w" << "w" << removal + "printf '\\033]0;%s\\007' 'w'\n" + cd("'/w'", false) + "\n" + exec;
        // Control characters are dropped, here ESC, BEL, the line end and U+0085, while the
        // printable rest stays: "]0;x", "%s%n", the backslash and "$(id)" arrive unchanged.
        QTest::newRow("title with escapes and directives")
            << "" << "" << "a\x1b]0;x\x07%s%n\\e$(id)\nb\u0085c"
            << removal + "printf '\\033]0;%s\\007' 'a]0;x%s%n\\e$(id)bc'\n\n" + exec;
    }
    void launcherScript()
    {
        QFETCH(QString, command);
        QFETCH(QString, directory);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const QString script = Shell::launcherScript(command, directory, title, "/home/u", "/bin/zsh");
        QVERIFY(script.startsWith("#!/bin/zsh -l\n"));
        QCOMPARE(scriptWithoutShebang(script), body);
    }

    void scriptRunsWhereItShould()
    {
        // Run the real script: a hostile title must come out as one title
        // sequence of plain text, and an odd folder name must be reached as is.
        TestEnvironment env;
        const QString folder = env.home() + "/it's \"q\" \\b $(touch pwned) `x`; ~";
        QVERIFY(QDir().mkpath(folder));
        const QString title = "x\x1b]2;evil\x07%n%s\\033 $(touch pwned) 'end";
        // The command pwd prints the folder the script really reached, which is then compared with
        // the name given.
        const QString path = Shell::writeLauncherScript("pwd", folder, title);
        QVERIFY(!path.isEmpty());
        qputenv("SHELL", "/bin/true"); // the final exec ends the script
        const QString output = Shell::run(path, {}, 20);
        qunsetenv("SHELL");
        // ESC, BEL and the apostrophe are gone from the title. The first line end after the folder
        // comes from pwd, the second from the bare echo before the closing text.
        QCOMPARE(output, QString("\x1b]0;x]2;evil%n%s\\033 $(touch pwned) end\x07") + folder + "\n\n"
                             + QString::fromUtf8("\xe2\x80\x94 finished \xe2\x80\x94\n"));
        // Both the title and the folder name contain $(touch pwned); a file of that name would
        // show that a shell had expanded one of them.
        QVERIFY(!QFileInfo::exists(folder + "/pwned") && !QFileInfo::exists(env.home() + "/pwned"));
        QVERIFY(!QFileInfo::exists(path)); // a script removes itself once it runs
    }

    void missingFolderSaysWhyAndStaysOpen()
    {
        TestEnvironment env;
        // Stands in for the user's shell that the script leaves open.
        const QString shell = env.writeHomeFile("bin/login-shell", "#!/bin/sh\necho \"shell left open in $PWD\"\n");
        // The script starts this file with exec, which needs the execute permission.
        QFile::setPermissions(shell, QFile::permissions(shell) | QFile::ExeOwner);
        qputenv("SHELL", QFile::encodeName(shell));
        // A folder named like an option ("cd -P" alone would go home) is a folder too.
        for (const QString &folder : {env.home() + "/gone", QStringLiteral("-P")}) {
            const QString path = Shell::writeLauncherScript("echo command-ran", folder, "t");
            const QString output = Shell::run(path, {}, 20);
            QVERIFY2(!output.contains("command-ran"), qPrintable(folder + ": " + output));
            QVERIFY2(output.contains("Could not open the folder, so the command was not run.\nshell left open in "),
                     qPrintable(output));
            // The file goes away on this path too, because the script deletes itself before it
            // tries the folder.
            QVERIFY(!QFileInfo::exists(path));
        }
        qunsetenv("SHELL");
    }

    void oldScriptsAreRemovedAtStart()
    {
        TestEnvironment env;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString old = Shell::writeLauncherScript("ls", "", "t");
        const QString fresh = Shell::writeLauncherScript("ls", "", "t");
        const QString folder = QFileInfo(old).absolutePath();
        const QString other = folder + "/tarnwick-lock"; // another runtime file of the app
        QFile(other).open(QIODevice::WriteOnly);
        const QString planted = folder + "/tarnwick-0000ABCD.sh"; // a link is never followed
        QVERIFY(QFile::link(env.home(), planted));
        // The other file is made just as old as the script, so only its name can save it from
        // removal.
        for (const QString &path : {old, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // 25 hours back is 90000 seconds; the fresh script keeps its current time and has to
            // survive.
            QVERIFY(file.setFileTime(now.addSecs(-25 * 3600), QFileDevice::FileModificationTime));
        }

        // The count covers removed scripts only: of the four entries in the folder just the old
        // script goes.
        QCOMPARE(Shell::removeOldLauncherScripts(now), 1);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(QFileInfo(planted).isSymLink());
        QVERIFY(QFileInfo::exists(env.home()));
    }

    void scriptsArePrivate()
    {
        TestEnvironment env;
        const QString path = Shell::writeLauncherScript("ls", "", "t");
        // Eight upper-case hex digits make up the changing part of the name.
        QVERIFY(QRegularExpression("^tarnwick-[0-9A-F]{8}\\.sh$").match(QFileInfo(path).fileName()).hasMatch());
        QCOMPARE(QFileInfo(path).absolutePath(), env.runtimeDir() + "/tarnwick");
        struct stat file {}, folder {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &file), 0);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder), 0);
        // The mask drops the file type and keeps the permission bits. The owner's execute bit is
        // needed because the script is started directly.
        QCOMPARE(file.st_mode & 0777, 0700u);
        QCOMPARE(folder.st_mode & 0777, 0700u);
    }

    void launcherFolderWithoutRuntimeDir()
    {
        TestEnvironment env;
        qunsetenv("XDG_RUNTIME_DIR");
        const QString path = Shell::writeLauncherScript("ls", "", "t");
        // The variable is put back before the first check, since a failing QVERIFY returns from
        // the test at once.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(env.runtimeDir()));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).absolutePath().startsWith(QDir::tempPath() + "/tarnwick-"));
        // Nothing has run this script, so it has not removed itself.
        QFile::remove(path);
    }

    void launcherFolderRefusesWhatItDoesNotOwn()
    {
        TestEnvironment env;
        // A symlink planted where the folder should be.
        QVERIFY(QFile::link(env.root(), env.root() + "/planted"));
        // The link leads to an existing folder, so the refusal is about the link itself. An empty
        // string is how ensureAt() refuses.
        QCOMPARE(LauncherFolder::ensureAt(env.root() + "/planted"), QString());
        // A file in the way.
        QFile in(env.root() + "/file");
        QVERIFY(in.open(QIODevice::WriteOnly));
        QCOMPARE(LauncherFolder::ensureAt(env.root() + "/file"), QString());
        // Our own folder that others could read is closed up.
        QVERIFY(QDir().mkpath(env.root() + "/open"));
        ::chmod(QFile::encodeName(env.root() + "/open").constData(), 0755);
        QCOMPARE(LauncherFolder::ensureAt(env.root() + "/open"), env.root() + "/open");
        // Qt keeps these flags in hex digits, not octal ones: 0x0077 selects group and others. A
        // folder that had 0755 must have none of these bits left.
        QCOMPARE(QFileInfo(env.root() + "/open").permissions() & 0x0077, QFileDevice::Permissions());
    }

    void openInTerminalHandsTheScriptOver()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        QVERIFY(Shell::openInTerminal("claude --resume 'abc'", "~", "Proj", terminal));
        QCOMPARE(terminal.opened.size(), 1);
        // A single terminal is opened without a position, so the terminal chooses its own.
        QCOMPARE(terminal.opened[0].second, std::nullopt);
        const QString script = QString::fromUtf8(readAll(terminal.opened[0].first));
        QVERIFY(script.contains("cd -- '" + env.home() + "' || {"));
        // The command is placed after the closing brace of the cd line and is not quoted, as it is
        // meant to be read as shell text.
        QVERIFY(script.contains("}\nclaude --resume 'abc'\n"));

        // The fake still records the call when it fails, which is why opened[1] can be used below
        // to find the script's path.
        terminal.succeeds = false;
        QCOMPARE(Shell::openInTerminal("ls", "", "t", terminal).problem, TerminalOpening::Problem::noTerminal);
        // A script no terminal will run is not left behind.
        QVERIFY(!QFileInfo::exists(terminal.opened[1].first));
        // The launcher folder is taken by a file: nowhere to write, nothing opens.
        QDir(env.runtimeDir() + "/tarnwick").removeRecursively();
        QFile blocker(env.runtimeDir() + "/tarnwick");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(Shell::openInTerminal("ls", "", "t", terminal).problem, TerminalOpening::Problem::noScript);
        // Still two: when no script can be written, the terminal is not asked at all.
        QCOMPARE(terminal.opened.size(), 2);
    }

    void agentCommand_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<QString>("command");
        // For the first two rows the command equals the agent's name; for the rest it differs, so
        // passing the name through would not do.
        QTest::newRow("claude") << AgentKind::claude << "claude";
        QTest::newRow("codex") << AgentKind::codex << "codex";
        QTest::newRow("cursor") << AgentKind::cursor << "cursor-agent";
        QTest::newRow("kiro") << AgentKind::kiro << "kiro-cli";
        QTest::newRow("kilo") << AgentKind::kilo << "kilocode";
        QTest::newRow("qoder") << AgentKind::qoder << "qodercli";
        QTest::newRow("mistral") << AgentKind::mistral << "vibe";
    }
    void agentCommand()
    {
        QFETCH(AgentKind, agent);
        QFETCH(QString, command);
        QCOMPARE(Shell::agentCommand(agent), command);
    }

    void workspaceTilesWhenTheTerminalTakesGeometry()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        // The free area leaves out a strip of 25 at the top of the screen. Windows are laid out in
        // the free area, not on the whole screen.
        const QRect screen(0, 0, 1440, 1025), free(0, 25, 1440, 1000);
        const Workspace ws = workspace(ViewLayout::stacked, {window(AgentKind::claude, "~/a"),
                                                             window(AgentKind::mistral, "/b \"q\" \\")});
        QVERIFY(Shell::openWorkspace(ws, screen, free, terminal));
        QCOMPARE(terminal.opened.size(), 2);
        // Two stacked windows share the height of 1000: the first starts at 25 and the second at
        // 25 + 500 = 525.
        QCOMPARE(terminal.opened[0].second, std::optional<QRect>(QRect(0, 25, 1440, 500)));
        QCOMPARE(terminal.opened[1].second, std::optional<QRect>(QRect(0, 525, 1440, 500)));
        const QString first = QString::fromUtf8(readAll(terminal.opened[0].first));
        const QString second = QString::fromUtf8(readAll(terminal.opened[1].first));
        QVERIFY(first.contains("'Bobs stack'\ncd -- '" + env.home() + "/a' || {"));
        QVERIFY(first.contains("}\nclaude\n"));
        // Inside single quotes double quotes and a backslash are plain text, so this folder needs
        // no escaping.
        QVERIFY(second.contains("cd -- '/b \"q\" \\' || {"));
        QVERIFY(second.contains("}\nvibe\n"));
    }

    void workspaceFallsBackToUntiledWindows()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        terminal.geometry = false;
        const Workspace ws = workspace(ViewLayout::grid, {window(AgentKind::gemini, "/g"), window(AgentKind::amp, "")});
        QVERIFY(Shell::openWorkspace(ws, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), terminal));
        QCOMPARE(terminal.opened.size(), 2);
        // Both windows still open, but without a rectangle, so the layout is given up and not the
        // windows.
        QCOMPARE(terminal.opened[0].second, std::nullopt);
        QCOMPARE(terminal.opened[1].second, std::nullopt);
        QVERIFY(!QString::fromUtf8(readAll(terminal.opened[1].first)).contains("cd "));
    }

    void workspaceEdgeCases()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        // No screen: nothing opens.
        QVERIFY(!Shell::openWorkspace(workspace(ViewLayout::single, {window(AgentKind::claude, "/")}), QRect(),
                                      QRect(), terminal));
        // A null rectangle means there is no screen, and the call returns false before any script
        // reaches the terminal.
        QCOMPARE(terminal.opened.size(), 0);
        // No windows: the terminal comes to the front.
        QVERIFY(Shell::openWorkspace(workspace(ViewLayout::single, {}), QRect(0, 0, 10, 10), QRect(0, 0, 10, 10),
                                     terminal));
        QCOMPARE(terminal.opened.size(), 0);
        // A workspace without windows counts as success, and the terminal is activated exactly
        // once.
        QCOMPARE(terminal.activations, 1);
    }

    void revealShowsWhatExists()
    {
        TestEnvironment env;
        const QString file = env.writeHomeFile(".claude/settings.json", "{}");
        FakeFileManager files;
        QVERIFY(Shell::reveal("~/.claude", files));
        QVERIFY(Shell::reveal(file, files));
        QVERIFY(!Shell::reveal("~/.claude/skills", files));
        QVERIFY(!Shell::reveal("", files));
        // Only the two existing paths reach the file manager, with the tilde replaced. The flag
        // tells whether the path is a folder; the missing path and the empty one are refused
        // before that.
        const QList<std::pair<QString, bool>> expected{{env.home() + "/.claude", true}, {file, false}};
        QCOMPARE(files.shown, expected);
    }

    void fileManagerNeverOpensAFile_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("target");
        // The service is given a file URL, in which the space becomes %20; without the service the
        // plain path is used.
        QTest::newRow("folder, service") << true << true << int(FileManager::Request::showFolders)
                                         << "file:///home/u/a%20b";
        QTest::newRow("file, service") << false << true << int(FileManager::Request::showItems)
                                       << "file:///home/u/a%20b";
        QTest::newRow("folder, no service") << true << false << int(FileManager::Request::openFolder) << "/home/u/a b";
        // Opening the file's own path could start a program for it, so the request goes to the
        // folder that holds it.
        QTest::newRow("file, no service: its folder") << false << false << int(FileManager::Request::openFolder)
                                                      << "/home/u";
    }
    void fileManagerNeverOpensAFile()
    {
        QFETCH(bool, isFolder);
        QFETCH(bool, service);
        QFETCH(int, method);
        QFETCH(QString, target);
        // requestFor() only decides what to ask for. It is told whether the path is a folder, so
        // the path need not exist here.
        const FileManager::Request request = FileManager::requestFor("/home/u/a b", isFolder, service);
        QCOMPARE(int(request.method), method);
        QCOMPARE(request.target, target);
    }
};

QTEST_GUILESS_MAIN(ShellTerminalTest)
#include "tst_shellterminal.moc"
