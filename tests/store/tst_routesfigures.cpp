/*
 * Checks the count texts, the existence test and the captions of RoutesFigures, row by row: a
 * _data method fills a table and the method of the same name runs once per row. Counts and
 * captions are compared as plain values, with no disk involved. The existence check builds
 * folders, a file and two links under a fixture home and moves the working folder of the whole
 * process for one call.
 */
#include "store/routesfigures.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Counts, captions and the existence test shared by the notch's routes tab
// and the dashboard's routes page.
class RoutesFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void countTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("servers");
        QTest::addColumn<QString>("shortText");
        // The plural "s" is missing for 1 alone: 0 and 11 take it, and the short form has no
        // plural.
        QTest::newRow("none") << qint64(0) << "0 MCP servers" << "· 0 MCP";
        QTest::newRow("one") << qint64(1) << "1 MCP server" << "· 1 MCP";
        QTest::newRow("two") << qint64(2) << "2 MCP servers" << "· 2 MCP";
        QTest::newRow("eleven") << qint64(11) << "11 MCP servers" << "· 11 MCP";
    }
    void countTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, servers);
        QFETCH(QString, shortText);
        QCOMPARE(RoutesFigures::mcpServers(count), servers);
        QCOMPARE(RoutesFigures::mcpShort(count), shortText);
    }

    // A place exists when a file or folder is at its path exactly as stored.
    void placeExists_data()
    {
        QTest::addColumn<QString>("path"); // below the fixture home unless absolute or empty
        QTest::addColumn<bool>("exists");
        QTest::newRow("folder") << "%home/.claude/skills" << true;
        QTest::newRow("file") << "%home/.claude/CLAUDE.md" << true;
        QTest::newRow("missing") << "%home/.claude/commands" << false;
        QTest::newRow("link to a folder") << "%home/.claude/agents" << true;
        QTest::newRow("dangling link") << "%home/.claude/plugins" << false;
        QTest::newRow("tilde is not expanded") << "~/.claude/skills" << false;
        QTest::newRow("relative to the working folder") << "skills" << false;
        QTest::newRow("empty") << "" << false;
    }
    void placeExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.home() + "/.claude/skills"));
        env.writeHomeFile(".claude/CLAUDE.md", "# rules\n");
        QVERIFY(QDir().mkpath(env.home() + "/elsewhere"));
        QVERIFY(QFile::link(env.home() + "/elsewhere", env.home() + "/.claude/agents"));
        // Nothing is made at "gone", so the link itself is there but its target is not, and the
        // row expects false.
        QVERIFY(QFile::link(env.home() + "/gone", env.home() + "/.claude/plugins"));
        // The "~" and relative rows must not be found through the working folder either.
        const QString before = QDir::currentPath();
        // From here the relative "skills" would reach the real folder made above.
        QVERIFY(QDir::setCurrent(env.home() + "/.claude"));
        path.replace("%home", env.home());
        const bool found = RoutesFigures::placeExists(path);
        // Put back before the compare, since a failing QCOMPARE returns at once and would leave
        // later rows in this folder.
        QDir::setCurrent(before);
        QCOMPARE(found, exists);
    }

    void placeCaption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("caption");
        QTest::newRow("inside home") << "/home/ann/.claude/skills" << true << "~/.claude/skills";
        // "/home/anna" starts with the characters of "/home/ann"; a bare prefix test would give
        // "~a/.codex".
        QTest::newRow("lookalike sibling") << "/home/anna/.codex" << true << "/home/anna/.codex";
        QTest::newRow("missing") << "/home/ann/.claude/commands" << false << "Not created";
    }
    void placeCaption()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QFETCH(QString, caption);
        QCOMPARE(RoutesFigures::placeCaption(path, exists, "/home/ann"), caption);
    }
};

QTEST_GUILESS_MAIN(RoutesFiguresTest)
#include "tst_routesfigures.moc"
