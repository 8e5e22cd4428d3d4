/*
 * Checks Shell::run() by starting real programs and comparing the text it returns. Its last
 * argument is the time limit, and failures show only as empty text.
 */
#include "services/shell.h"

#include <QtTest>

class ShellTest : public QObject
{
    Q_OBJECT
private slots:
    void returnsStandardOutputOnly()
    {
        QCOMPARE(Shell::run("/bin/sh", {"-c", "echo out; echo err >&2"}, 8), QStringLiteral("out\n"));
    }

    void passesArgumentsWithoutShell()
    {
        // Shell syntax in an argument stays text.
        QCOMPARE(Shell::run("/bin/echo", {"$HOME; `id` 'x'"}, 8), QStringLiteral("$HOME; `id` 'x'\n"));
    }

    void standardInputIsEmpty()
    {
        // cat reads until its input ends, so it would hang until the limit if input stayed open.
        QCOMPARE(Shell::run("/bin/cat", {}, 8), QString());
    }

    void failuresGiveEmptyText_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing executable") << "/nonexistent/tool" << QStringList();
        QTest::newRow("not executable") << "/etc/hostname" << QStringList();
        // Octal 377 is byte 0xFF, which UTF-8 never uses; the valid "ok" before it is dropped too.
        QTest::newRow("invalid UTF-8") << "/bin/sh" << QStringList{"-c", "printf 'ok\\377'"};
    }
    void failuresGiveEmptyText()
    {
        QFETCH(QString, executable);
        QFETCH(QStringList, arguments);
        QCOMPARE(Shell::run(executable, arguments, 8), QString());
    }

    void decodesUtf8()
    {
        QCOMPARE(Shell::run("/bin/sh", {"-c", "printf '\\342\\200\\224 caf\\303\\251'"}, 8),
                 QString::fromUtf8("— café"));
    }

    void timeOutKeepsEarlierOutput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("ends on terminate") << "echo early; sleep 20; echo late";
        // The child sleep inherits the ignored signal, so terminating politely ends neither
        // process. "late" must be missing either way.
        QTest::newRow("ignores terminate") << "trap '' TERM; echo early; sleep 20; echo late";
    }
    void timeOutKeepsEarlierOutput()
    {
        QFETCH(QString, script);
        QCOMPARE(Shell::run("/bin/sh", {"-c", script}, 0.3), QStringLiteral("early\n"));
    }
};

QTEST_GUILESS_MAIN(ShellTest)
#include "tst_shell.moc"
