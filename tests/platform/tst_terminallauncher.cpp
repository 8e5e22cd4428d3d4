/*
 * Checks how a terminal program is picked, classified and given its arguments, mostly without
 * starting one. The lookups take a lambda in place of a search of the machine, so the expected
 * paths hold wherever the tests run, and temporary folders supply real files where symlinks and
 * permissions matter. One test goes through the system launcher itself and therefore changes PATH
 * and TERMINAL for the whole process, then puts them back.
 */
#include "platform/terminallauncher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Kind = Terminals::Kind;

class TerminalLauncherTest : public QObject
{
    Q_OBJECT
private slots:
    void findsFirstInstalledTerminal_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("TERMINAL with arguments") << "kitty --single-instance" << QStringList{"kitty", "xterm"}
                                                 << "/usr/bin/kitty" << QStringList{"--single-instance"};
        QTest::newRow("TERMINAL not installed") << "nosuchterm" << QStringList{"konsole", "xterm"}
                                                << "/usr/bin/konsole" << QStringList();
        // The winner is listed second among the installed names, so the order of preference comes
        // from find() and not from the order of this list.
        QTest::newRow("alternatives first") << "" << QStringList{"xterm", "x-terminal-emulator", "gnome-terminal"}
                                            << "/usr/bin/x-terminal-emulator" << QStringList();
        QTest::newRow("gnome before konsole") << "" << QStringList{"konsole", "gnome-terminal"}
                                              << "/usr/bin/gnome-terminal" << QStringList();
        // kitty is installed, but it is taken only when TERMINAL names it, as in the first row;
        // with an empty variable nothing is found.
        QTest::newRow("none") << "" << QStringList{"kitty"} << "" << QStringList();
    }
    void findsFirstInstalledTerminal()
    {
        QFETCH(QString, variable);
        QFETCH(QStringList, installed);
        QFETCH(QString, path);
        QFETCH(QStringList, extra);
        // The old entry must be gone afterwards: rows that expect no extra arguments fail if
        // find() leaves the list as it was.
        QStringList gotExtra{"stale"};
        const auto program = Terminals::find(
            variable, [&](const QString &name) { return installed.contains(name) ? "/usr/bin/" + name : QString(); },
            &gotExtra);
        if (path.isEmpty()) {
            QVERIFY(!program);
            return;
        }
        QVERIFY(program);
        QCOMPARE(program->path, path);
        QCOMPARE(gotExtra, extra);
    }

    void kindFollowsSymlinks()
    {
        QTemporaryDir dir;
        QFile real(dir.path() + "/xterm");
        QVERIFY(real.open(QIODevice::WriteOnly));
        real.close();
        QVERIFY(QFile::link(dir.path() + "/xterm", dir.path() + "/x-terminal-emulator"));
        QCOMPARE(Terminals::kindOf(dir.path() + "/x-terminal-emulator"), Kind::xterm);
        // With no file to resolve, the kind comes from the last part of the path, and that name
        // must match in full: a ".wrapper" ending makes it other.
        QCOMPARE(Terminals::kindOf("/nonexistent/gnome-terminal"), Kind::gnomeTerminal);
        QCOMPARE(Terminals::kindOf("/nonexistent/gnome-terminal.wrapper"), Kind::other);
        QCOMPARE(Terminals::kindOf("/usr/bin/kitty"), Kind::other);
    }

    void wrapperGivesWayToTheTerminal()
    {
        QTemporaryDir dir;
        for (const QString name : {"gnome-terminal", "gnome-terminal.wrapper", "lone.wrapper"}) {
            QFile file(dir.path() + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // The files are empty but executable, which is enough, since they are only looked up
            // and never run.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        QVERIFY(QFile::link(dir.path() + "/gnome-terminal.wrapper", dir.path() + "/x-terminal-emulator"));
        const auto program = Terminals::find("", [&](const QString &name) {
            return name == "x-terminal-emulator" ? dir.path() + "/" + name : QString();
        });
        QVERIFY(program);
        // The link leads to gnome-terminal.wrapper, and the program beside it without the suffix
        // is taken. lone.wrapper has no such neighbour, so its path comes back unchanged.
        QCOMPARE(*program, (Terminals::Program{dir.path() + "/gnome-terminal", Kind::gnomeTerminal}));
        QCOMPARE(Terminals::resolveWrapper(dir.path() + "/lone.wrapper"), dir.path() + "/lone.wrapper");
    }

    void argumentsRunTheScript_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::optional<QRect>>("frame");
        QTest::addColumn<QStringList>("arguments");
        const QString s = "/run/user/1000/tarnwick/tarnwick-0A1B2C3D.sh";
        const std::optional<QRect> frame = QRect(0, 25, 1440, 1000);
        // The frame's size becomes columns and rows: 1440 pixels give 240 columns of 6, and 1000
        // pixels give 76 rows of 13, which fill 988. The position 0, 25 is passed on in pixels.
        QTest::newRow("xterm, placed") << Kind::xterm << frame << QStringList{"-geometry", "240x76+0+25", "-e", s};
        QTest::newRow("xterm, untiled") << Kind::xterm << std::optional<QRect>() << QStringList{"-e", s};
        // 900 pixels give 100 columns of 9, and 380 give 21 rows of 18. The plus stays before the
        // negative x, because in X geometry a bare -900 would count from the right edge.
        QTest::newRow("gnome-terminal, placed")
            << Kind::gnomeTerminal << std::optional<QRect>(QRect(-900, 480, 900, 380))
            << QStringList{"--geometry=100x21+-900+480", "--", s};
        QTest::newRow("konsole ignores frames") << Kind::konsole << frame << QStringList{"-e", s};
        QTest::newRow("other") << Kind::other << frame << QStringList{"-e", s};
    }
    void argumentsRunTheScript()
    {
        QFETCH(Kind, kind);
        QFETCH(std::optional<QRect>, frame);
        QFETCH(QStringList, arguments);
        QCOMPARE(Terminals::arguments(kind, "/run/user/1000/tarnwick/tarnwick-0A1B2C3D.sh", frame), arguments);
        QCOMPARE(Terminals::takesGeometry(kind), kind == Kind::xterm || kind == Kind::gnomeTerminal);
    }

    // The system's terminal says why no window opened: none was found, or the
    // one found did not start.
    void systemTerminalSaysWhyNoWindowOpened()
    {
        QTemporaryDir dir;
        const QByteArray path = qgetenv("PATH");
        const QByteArray terminal = qgetenv("TERMINAL");
        qputenv("PATH", QFile::encodeName(dir.path())); // an empty folder: nothing installed
        qunsetenv("TERMINAL");
        const TerminalOpening none = TerminalLauncher::system().open(dir.filePath("script.sh"), std::nullopt);
        qputenv("TERMINAL", QFile::encodeName(dir.path())); // found, yet a folder cannot run
        const TerminalOpening broken = TerminalLauncher::system().open(dir.filePath("script.sh"), std::nullopt);
        // Restored before the first check, since a failing QCOMPARE leaves the function at once. A
        // null value means TERMINAL was unset, which differs from set but empty.
        qputenv("PATH", path);
        if (terminal.isNull())
            qunsetenv("TERMINAL");
        else
            qputenv("TERMINAL", terminal);

        QCOMPARE(none, (TerminalOpening{TerminalOpening::Problem::noTerminal, {}}));
        QVERIFY(!none);
        QCOMPARE(broken, (TerminalOpening{TerminalOpening::Problem::notStarted, dir.path()}));
    }

    void findsRunningTerminal()
    {
        const QList<ProcessEntry> table{{1, "00:01", "/usr/lib/systemd/systemd", "", "??"},
                                        {7, "00:01", "/usr/bin/kitty", "kitty", "??"},
                                        {9, "00:01", "/usr/libexec/gnome-terminal-server", "", "??"}};
        // kitty is reported although kindOf() has no kind of its own for it. The shorter tables
        // leave first only the server process, reported as gnome-terminal, and then only systemd,
        // which is no terminal.
        QCOMPARE(Terminals::runningTerminal(table), QStringLiteral("kitty"));
        QCOMPARE(Terminals::runningTerminal(table.mid(2)), QStringLiteral("gnome-terminal"));
        QCOMPARE(Terminals::runningTerminal(table.mid(0, 1)), QString());
    }
};

QTEST_GUILESS_MAIN(TerminalLauncherTest)
#include "tst_terminallauncher.moc"
