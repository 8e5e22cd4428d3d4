/*
 * Checks how RouteScanner::scan() turns the agent folders below the home folder into AgentRoutes
 * entries, and how two counters find server entries in JSON and TOML bytes. A scan test builds a
 * TestEnvironment, fills the home folder and only then scans, because scan() takes no arguments
 * and finds its input through the environment. The entries come back in a fixed order and are
 * compared field by field or through the helpers names() and agents(). The counters get their
 * bytes straight from data tables and touch no files.
 */
#include "services/routescanner.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QtTest>

namespace {

// Keeps the order of the items, so a comparison with this list also fixes the order in which
// scan() lists them.
QStringList names(const AgentRoutes &routes)
{
    QStringList result;
    for (const RouteItem &item : routes.items)
        result.append(item.name);
    return result;
}

QList<AgentKind> agents(const QList<AgentRoutes> &routes)
{
    QList<AgentKind> result;
    for (const AgentRoutes &r : routes)
        result.append(r.agent);
    return result;
}

} // namespace

class RouteScannerTest : public QObject
{
    Q_OBJECT
private slots:
    void emptyHomeHasNoRoutes()
    {
        TestEnvironment env;
        env.writeHomeFile(".claude.json", R"({"mcpServers":{"a":{}}})"); // no ~/.claude folder
        QVERIFY(RouteScanner::scan().isEmpty());
    }

    void claudeCountsBothFiles()
    {
        TestEnvironment env;
        env.writeHomeFile(".claude.json", R"({"mcpServers":{"a":{},"b":{}},"projects":{"x":{"mcpServers":{"c":{}}}}})");
        env.writeHomeFile(".claude/settings.json", R"({"mcpServers":{"d":{"command":"x"}}})");
        const QList<AgentRoutes> routes = RouteScanner::scan();
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes[0].agent, AgentKind::claude);
        // Servers a and b at the top level count, c below "projects" does not, and settings.json
        // adds d: 2 + 1 = 3.
        QCOMPARE(routes[0].mcpCount, 3);
        const QString claude = env.home() + "/.claude";
        // Of these six paths only settings.json was created, so the list for this agent is fixed
        // and does not depend on what exists.
        const QList<RouteItem> expected{
            {"Skills", "sparkles", claude + "/skills"},
            {"Agents", "person.2", claude + "/agents"},
            {"Commands", "command", claude + "/commands"},
            {"Rules", "doc.text", claude + "/CLAUDE.md"},
            {"Plugins", "puzzlepiece.extension", claude + "/plugins"},
            {"Config", "gearshape", claude + "/settings.json"},
        };
        QCOMPARE(routes[0].items, expected);
    }

    void mcpServersInJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("count");
        // Members count whatever their value is; these are plain numbers, not objects.
        QTest::newRow("two") << QByteArray(R"({"mcpServers":{"a":1,"b":2}})") << qint64(2);
        QTest::newRow("list") << QByteArray(R"({"mcpServers":["a","b"]})") << qint64(0);
        // The root has to be an object; the member inside the list's first element is not searched
        // for.
        QTest::newRow("top-level list") << QByteArray(R"([{"mcpServers":{"a":1}}])") << qint64(0);
        // One complete member comes before the cut, yet a document that does not parse counts as
        // 0, not as 1.
        QTest::newRow("malformed") << QByteArray(R"({"mcpServers":{"a":1,)") << qint64(0);
        QTest::newRow("empty file") << QByteArray() << qint64(0);
        // The length is given because the first byte is zero: without it the text would end there
        // and the row would equal the empty file.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3) << qint64(0);
        QTest::newRow("null member") << QByteArray(R"({"mcpServers":null})") << qint64(0);
    }
    void mcpServersInJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, count);
        QCOMPARE(RouteScanner::mcpServersInJson(json), count);
    }

    void mcpServersInToml_data()
    {
        QTest::addColumn<QByteArray>("toml");
        QTest::addColumn<qint64>("count");
        // The header of a.env belongs to server a and adds nothing, so three headers give two
        // servers.
        QTest::newRow("servers and sub-tables")
            << QByteArray("[mcp_servers.a]\ncommand = \"x\"\n[mcp_servers.a.env]\nK = \"v\"\n[mcp_servers.b]\n")
            << qint64(2);
        QTest::newRow("indented header") << QByteArray("  [mcp_servers.a]\n") << qint64(0);
        QTest::newRow("windows line ends") << QByteArray("[mcp_servers.a]\r\n[mcp_servers.b]\r\n") << qint64(2);
        // None of the three lines names a server: a comment, a header inside a string value, and
        // the parent table without a name after it.
        QTest::newRow("comment and value lines")
            << QByteArray("# [mcp_servers.a]\nname = \"[mcp_servers.b]\"\n[mcp_servers]\n") << qint64(0);
        QTest::newRow("dotted value on the line") << QByteArray("[mcp_servers.a] # v1.2\n") << qint64(0);
        // Bytes that are not UTF-8 do not spoil the lines after them, and the last header counts
        // without a line end.
        QTest::newRow("no final line end, stray bytes") << QByteArray("\xff\xfe\n[mcp_servers.z]") << qint64(1);
        QTest::newRow("empty") << QByteArray() << qint64(0);
    }
    void mcpServersInToml()
    {
        QFETCH(QByteArray, toml);
        QFETCH(qint64, count);
        QCOMPARE(RouteScanner::mcpServersInToml(toml), count);
    }

    void codexWithoutConfig()
    {
        TestEnvironment env;
        // The bare folder is enough for an entry; the missing config.toml gives a count of 0 but
        // is still listed below.
        QVERIFY(QDir().mkpath(env.home() + "/.codex"));
        const QList<AgentRoutes> routes = RouteScanner::scan();
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes[0].agent, AgentKind::codex);
        QCOMPARE(routes[0].mcpCount, 0);
        QCOMPARE(names(routes[0]), (QStringList{"Skills", "Prompts", "Rules", "Plugins", "Sessions", "Config"}));
        QCOMPARE(routes[0].items.last().path, env.home() + "/.codex/config.toml");
    }

    void otherAgentsListWhatExists()
    {
        TestEnvironment env;
        env.writeHomeFile(".gemini/settings.json", "{}");
        QVERIFY(QDir().mkpath(env.home() + "/.config/goose/commands"));
        env.writeHomeFile(".config/goose/mcp.json", "{}");
        env.writeHomeFile(".codex/config.toml", "[mcp_servers.a]\n");
        QVERIFY(QDir().mkpath(env.home() + "/.claude"));
        const QList<AgentRoutes> routes = RouteScanner::scan();
        // The folders were made in another order, so this order comes from the scanner.
        QCOMPARE(agents(routes), (QList<AgentKind>{AgentKind::claude, AgentKind::codex, AgentKind::gemini,
                                                   AgentKind::goose}));
        QCOMPARE(routes[1].mcpCount, 1);
        // For this agent the items follow the disk: the folder itself, then settings.json because
        // it was written above.
        QCOMPARE(names(routes[2]), (QStringList{"Folder", "Settings"}));
        QCOMPARE(routes[2].items[0], (RouteItem{"Folder", "folder", env.home() + "/.gemini"}));
        QCOMPARE(routes[2].items[1], (RouteItem{"Settings", "gearshape", env.home() + "/.gemini/settings.json"}));
        QCOMPARE(names(routes[3]), (QStringList{"Folder", "Commands", "MCP"}));
        QCOMPARE(routes[3].mcpCount, 0);
    }

    void routeFolderThatIsAFile()
    {
        TestEnvironment env;
        // A plain file at the folder's path is enough for an entry, so presence is what counts
        // here, not the kind of file.
        env.writeHomeFile(".kiro", "not a folder");
        env.writeHomeFile(".claude", "not a folder either");
        env.writeHomeFile(".claude.json", R"({"mcpServers":{"a":{}}})");
        const QList<AgentRoutes> routes = RouteScanner::scan();
        QCOMPARE(agents(routes), (QList<AgentKind>{AgentKind::claude, AgentKind::kiro}));
        QCOMPARE(routes[0].mcpCount, 1); // settings.json below a file cannot be read: 0
        QCOMPARE(routes[0].items.size(), 6);
        QCOMPARE(names(routes[1]), QStringList{"Folder"});
    }

    void unreadableSettingsCountZero()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.home() + "/.claude/settings.json")); // a folder where the file should be
        // Text after the closing brace makes the whole document invalid, so server a is not
        // counted either.
        env.writeHomeFile(".claude.json", "{\"mcpServers\":{\"a\":{}}}garbage");
        const QList<AgentRoutes> routes = RouteScanner::scan();
        QCOMPARE(routes.size(), 1);
        QCOMPARE(routes[0].mcpCount, 0);
    }

    void changedConfigIsCountedAgain()
    {
        // The same size and modification time, other contents: still a new version.
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.home() + "/.claude"));
        const QString path = env.home() + "/.claude.json";
        env.writeHomeFile(".claude.json", R"({"mcpServers":{"a":{},"b":{}}})");
        // value(0) gives a default entry when the list is empty, so a failed scan shows as a wrong
        // count and not as an index out of range.
        QCOMPARE(RouteScanner::scan().value(0).mcpCount, 2);
        const QDateTime modified = QFileInfo(path).lastModified();
        QVERIFY(QFile::remove(path));
        // The eight-letter name keeps the size equal: "a":{},"b":{} and "abcdefgh":{} are both 13
        // characters long.
        env.writeHomeFile(".claude.json", R"({"mcpServers":{"abcdefgh":{}}})");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Writing gave the file a new modification time, so the old one is put back afterwards.
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(RouteScanner::scan().value(0).mcpCount, 1);
        // With nothing changed in between, a repeated scan has to give the same count.
        QCOMPARE(RouteScanner::scan().value(0).mcpCount, 1);
    }
};

QTEST_GUILESS_MAIN(RouteScannerTest)
#include "tst_routescanner.moc"
