/*
 * Checks the search, the filtering and the display texts that ServersFigures derives from a
 * DevServer. The tests make their servers with one helper and vary the port, folder or pid, so a
 * result can be traced to those values. The text checks also change the process-wide default
 * locale for a moment and restore it before comparing.
 */
#include "store/serversfigures.h"

#include <QtTest>

namespace {
// Takes the port first although DevServer starts with the pid; the pid has a default because only
// the stop tip needs a chosen one.
DevServer server(qint64 port, const QString &cwd, qint32 pid = 4242)
{
    return DevServer{pid, port, "node", "Vite", cwd, "5m"};
}
} // namespace

// What the servers tab and page derive from a dev server, and the page's search.
class ServersFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("listed");
        QTest::newRow("empty search lists all") << "/srv/app" << qint64(8080) << "" << true;
        QTest::newRow("folder in another case") << "/home/al/proj" << qint64(5173) << "PROJ" << true;
        QTest::newRow("search in lower case") << "/home/al/Proj" << qint64(5173) << "proj" << true;
        // Needs Unicode case folding: "äpf" has to find "Äpfel".
        QTest::newRow("folder beyond ASCII") << "/home/al/Äpfel" << qint64(5173) << "äpf" << true;
        QTest::newRow("port prefix 3000") << "/srv/app" << qint64(3000) << "30" << true;
        QTest::newRow("port prefix 3001") << "/srv/app" << qint64(3001) << "30" << true;
        // A port matches from its first digit only, so "30" finds 3000 but not 8030.
        QTest::newRow("digits inside the port") << "/srv/app" << qint64(8030) << "30" << false;
        // The folder matches anywhere in its path; port 3000 has no part in this hit.
        QTest::newRow("digits in the folder") << "/srv/app8030" << qint64(3000) << "8030" << true;
        QTest::newRow("whole port") << "/srv/app" << qint64(3000) << "3000" << true;
        QTest::newRow("longer than the port") << "/srv/app" << qint64(3000) << "30001" << false;
        QTest::newRow("colon form is no port prefix") << "/srv/app" << qint64(3000) << ":3000" << false;
        QTest::newRow("not trimmed") << "/srv/app" << qint64(3000) << "30 " << false;
        QTest::newRow("neither") << "/srv/app" << qint64(3000) << "web" << false;
    }
    void search()
    {
        QFETCH(QString, cwd);
        QFETCH(qint64, port);
        QFETCH(QString, search);
        QFETCH(bool, listed);
        QCOMPARE(ServersFigures::matchesSearch(server(port, cwd), search), listed);
    }

    // "30" starts 3000, 3001 and 30 but not 8030. Port 30 stays last although it is the smallest,
    // so a sorted result would fail.
    void filteredKeepsTheStoreOrder()
    {
        const QList<DevServer> servers{server(3000, "/a"), server(3001, "/b"), server(8030, "/c"), server(30, "/d")};
        const QList<DevServer> shown = ServersFigures::filtered(servers, "30");
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].port, qint64(3000));
        QCOMPARE(shown[1].port, qint64(3001));
        QCOMPARE(shown[2].port, qint64(30));
        QCOMPARE(ServersFigures::filtered(servers, ""), servers);
        QVERIFY(ServersFigures::filtered(servers, "x").isEmpty());
    }

    void texts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE"; // groups thousands with "."
    }
    void texts()
    {
        QFETCH(QString, locale);
        const QLocale before;
        // Ports and pids are identifiers, not amounts: a text formatted by locale would read
        // ":3.000" or "pid 123.456" under de_DE.
        QLocale::setDefault(QLocale(locale));
        const DevServer s = server(3000, "/srv/app", 123456);
        const QString port = ServersFigures::portText(s.port);
        const QString url = ServersFigures::browserUrl(s).toString();
        const QString tip = ServersFigures::stopTip(s);
        // Restored ahead of the compares, because a failing one leaves the method and the next
        // tests would run in this locale.
        QLocale::setDefault(before);
        QCOMPARE(port, QString(":3000"));
        QCOMPARE(url, QString("http://localhost:3000"));
        QCOMPARE(tip, QString("Stop server (pid 123456)"));
        QCOMPARE(ServersFigures::portText(65535), QString(":65535"));
    }

    void folder_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the home folder") << "/home/al" << "~";
        QTest::newRow("inside the home") << "/home/al/src/proj" << "~/src/proj";
        // "/home/alex" shares its first characters with the home "/home/al" but is not inside it.
        QTest::newRow("lookalike sibling") << "/home/alex/proj" << "/home/alex/proj";
        QTest::newRow("elsewhere") << "/srv/app" << "/srv/app";
    }
    void folder()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, shown);
        QCOMPARE(ServersFigures::folderText(server(3000, cwd), "/home/al"), shown);
    }
};

QTEST_GUILESS_MAIN(ServersFiguresTest)
#include "tst_serversfigures.moc"
