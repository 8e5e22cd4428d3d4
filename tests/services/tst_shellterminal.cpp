#include "platform/launcherfolder.h"
#include "services/shell.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

class FakeTerminal : public TerminalLauncher
{
public:
    bool geometry = true;
    bool succeeds = true;
    int activations = 0;
    QList<std::pair<QString, std::optional<QRect>>> opened;

    bool takesGeometry() const override { return geometry; }
    bool open(const QString &script, const std::optional<QRect> &frame) override
    {
        opened.append({script, frame});
        return succeeds;
    }
    bool activate() override
    {
        ++activations;
        return true;
    }
};

class FakeFileManager : public FileManager
{
public:
    QList<std::pair<QString, bool>> shown;
    bool show(const QString &path, bool isFolder) override
    {
        shown.append({path, isFolder});
        return true;
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString scriptWithoutShebang(const QString &script)
{
    return script.mid(script.indexOf(u'\n') + 1);
}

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
        const QString exec = "exec \"${SHELL:-/bin/sh}\" -l\n";
        const QString finished = QString::fromUtf8("echo; echo '\xe2\x80\x94 finished \xe2\x80\x94'\n");
        QTest::newRow("command in a folder")
            << "npm test" << "/w/app" << "App"
            << "printf '\\033]0;%s\\007' 'App'\ncd -- '/w/app' || exit 1\nnpm test\n" + finished + exec;
        QTest::newRow("title loses apostrophes")
            << "ls" << "" << "Bob's app" << "printf '\\033]0;%s\\007' 'Bobs app'\nls\n" + finished + exec;
        QTest::newRow("apostrophe in folder")
            << "ls" << "/w/it's" << "t" << "printf '\\033]0;%s\\007' 't'\ncd -- '/w/it'\\''s' || exit 1\nls\n" + finished + exec;
        QTest::newRow("tilde folder") << "ls" << "~/code" << "t"
                                      << "printf '\\033]0;%s\\007' 't'\ncd -- '/home/u/code' || exit 1\nls\n" + finished + exec;
        QTest::newRow("open terminal here: no command")
            << "" << "/w" << "w" << "printf '\\033]0;%s\\007' 'w'\ncd -- '/w' || exit 1\n\n" + exec;
        QTest::newRow("title with escapes and directives")
            << "" << "" << "a\x1b]0;x\x07%s%n\\e$(id)\nb\u0085c"
            << "printf '\\033]0;%s\\007' 'a]0;x%s%n\\e$(id)bc'\n\n" + exec;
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
        const QString path = Shell::writeLauncherScript("pwd", folder, title);
        QVERIFY(!path.isEmpty());
        qputenv("SHELL", "/bin/true"); // the final exec ends the script
        const QString output = Shell::run(path, {}, 20);
        qunsetenv("SHELL");
        QCOMPARE(output, QString("\x1b]0;x]2;evil%n%s\\033 $(touch pwned) end\x07") + folder + "\n\n"
                             + QString::fromUtf8("\xe2\x80\x94 finished \xe2\x80\x94\n"));
        QVERIFY(!QFileInfo::exists(folder + "/pwned") && !QFileInfo::exists(env.home() + "/pwned"));
    }

    void missingFolderStopsTheScript()
    {
        TestEnvironment env;
        qputenv("SHELL", "/bin/true");
        // A folder named like an option ("cd -P" alone would go home) is a folder too.
        for (const QString &folder : {env.home() + "/gone", QStringLiteral("-P")}) {
            const QString path = Shell::writeLauncherScript("echo ran", folder, "t");
            const QString output = Shell::run(path, {}, 20);
            QVERIFY2(!output.contains("ran"), qPrintable(folder + ": " + output));
        }
        qunsetenv("SHELL");
    }

    void scriptsArePrivate()
    {
        TestEnvironment env;
        const QString path = Shell::writeLauncherScript("ls", "", "t");
        QVERIFY(QRegularExpression("^tarnwick-[0-9A-F]{8}\\.sh$").match(QFileInfo(path).fileName()).hasMatch());
        QCOMPARE(QFileInfo(path).absolutePath(), env.runtimeDir() + "/tarnwick");
        struct stat file {}, folder {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &file), 0);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder), 0);
        QCOMPARE(file.st_mode & 0777, 0700u);
        QCOMPARE(folder.st_mode & 0777, 0700u);
    }

    void launcherFolderWithoutRuntimeDir()
    {
        TestEnvironment env;
        qunsetenv("XDG_RUNTIME_DIR");
        const QString path = Shell::writeLauncherScript("ls", "", "t");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(env.runtimeDir()));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).absolutePath().startsWith(QDir::tempPath() + "/tarnwick-"));
        QFile::remove(path);
    }

    void launcherFolderRefusesWhatItDoesNotOwn()
    {
        TestEnvironment env;
        // A symlink planted where the folder should be.
        QVERIFY(QFile::link(env.root(), env.root() + "/planted"));
        QCOMPARE(LauncherFolder::ensureAt(env.root() + "/planted"), QString());
        // A file in the way.
        QFile in(env.root() + "/file");
        QVERIFY(in.open(QIODevice::WriteOnly));
        QCOMPARE(LauncherFolder::ensureAt(env.root() + "/file"), QString());
        // Our own folder that others could read is closed up.
        QVERIFY(QDir().mkpath(env.root() + "/open"));
        ::chmod(QFile::encodeName(env.root() + "/open").constData(), 0755);
        QCOMPARE(LauncherFolder::ensureAt(env.root() + "/open"), env.root() + "/open");
        QCOMPARE(QFileInfo(env.root() + "/open").permissions() & 0x0077, QFileDevice::Permissions());
    }

    void openInTerminalHandsTheScriptOver()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        QVERIFY(Shell::openInTerminal("claude --resume 'abc'", "~", "Proj", terminal));
        QCOMPARE(terminal.opened.size(), 1);
        QCOMPARE(terminal.opened[0].second, std::nullopt);
        const QString script = QString::fromUtf8(readAll(terminal.opened[0].first));
        QVERIFY(script.contains("cd -- '" + env.home() + "' || exit 1\nclaude --resume 'abc'\n"));

        terminal.succeeds = false;
        QVERIFY(!Shell::openInTerminal("ls", "", "t", terminal));
        // The launcher folder is taken by a file: nowhere to write, nothing opens.
        QDir(env.runtimeDir() + "/tarnwick").removeRecursively();
        QFile blocker(env.runtimeDir() + "/tarnwick");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!Shell::openInTerminal("ls", "", "t", terminal));
        QCOMPARE(terminal.opened.size(), 2);
    }

    void agentCommand_data()
    {
        QTest::addColumn<AgentKind>("agent");
        QTest::addColumn<QString>("command");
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
        const QRect screen(0, 0, 1440, 1025), free(0, 25, 1440, 1000);
        const Workspace ws = workspace(ViewLayout::stacked, {window(AgentKind::claude, "~/a"),
                                                             window(AgentKind::mistral, "/b \"q\" \\")});
        QVERIFY(Shell::openWorkspace(ws, screen, free, terminal));
        QCOMPARE(terminal.opened.size(), 2);
        QCOMPARE(terminal.opened[0].second, std::optional<QRect>(QRect(0, 25, 1440, 500)));
        QCOMPARE(terminal.opened[1].second, std::optional<QRect>(QRect(0, 525, 1440, 500)));
        const QString first = QString::fromUtf8(readAll(terminal.opened[0].first));
        const QString second = QString::fromUtf8(readAll(terminal.opened[1].first));
        QVERIFY(first.contains("'Bobs stack'\ncd -- '" + env.home() + "/a' || exit 1\nclaude\n"));
        QVERIFY(second.contains("cd -- '/b \"q\" \\' || exit 1\nvibe\n"));
    }

    void workspaceFallsBackToUntiledWindows()
    {
        TestEnvironment env;
        FakeTerminal terminal;
        terminal.geometry = false;
        const Workspace ws = workspace(ViewLayout::grid, {window(AgentKind::gemini, "/g"), window(AgentKind::amp, "")});
        QVERIFY(Shell::openWorkspace(ws, QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), terminal));
        QCOMPARE(terminal.opened.size(), 2);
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
        QCOMPARE(terminal.opened.size(), 0);
        // No windows: the terminal comes to the front.
        QVERIFY(Shell::openWorkspace(workspace(ViewLayout::single, {}), QRect(0, 0, 10, 10), QRect(0, 0, 10, 10),
                                     terminal));
        QCOMPARE(terminal.opened.size(), 0);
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
        const QList<std::pair<QString, bool>> expected{{env.home() + "/.claude", true}, {file, false}};
        QCOMPARE(files.shown, expected);
    }

    void fileManagerNeverOpensAFile_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("target");
        QTest::newRow("folder, service") << true << true << int(FileManager::Request::showFolders)
                                         << "file:///home/u/a%20b";
        QTest::newRow("file, service") << false << true << int(FileManager::Request::showItems)
                                       << "file:///home/u/a%20b";
        QTest::newRow("folder, no service") << true << false << int(FileManager::Request::openFolder) << "/home/u/a b";
        QTest::newRow("file, no service: its folder") << false << false << int(FileManager::Request::openFolder)
                                                      << "/home/u";
    }
    void fileManagerNeverOpensAFile()
    {
        QFETCH(bool, isFolder);
        QFETCH(bool, service);
        QFETCH(int, method);
        QFETCH(QString, target);
        const FileManager::Request request = FileManager::requestFor("/home/u/a b", isFolder, service);
        QCOMPARE(int(request.method), method);
        QCOMPARE(request.target, target);
    }
};

QTEST_GUILESS_MAIN(ShellTerminalTest)
#include "tst_shellterminal.moc"
