// The servers tab of the real application under Xvfb: a dev server started in
// the home shows as a row, its browser button hands the address to the
// desktop's opener, and its stop button ends the process for good. Other
// servers of the user may come and go meanwhile (a busy machine runs other
// tests): the test looks at its own server's row only, found by its port
// through the accessibility tree as a screen reader finds it.
#include "support/blackbox/accessibletree.h"
#include "support/blackbox/blackbox.h"
#include "support/pythonhttpserver.h"

#include <QtTest>

#include <memory>

namespace {

constexpr auto notchTitle = "Tarnwick notch";
const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
constexpr int kScanSeconds = 4;
constexpr int kRowHalfHeight = 24; // a button is on a row when its centre is this near the port's

} // namespace

class ServersBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    AccessibleTree m_tree;

    // The port label of the row of port, while the row is on screen.
    std::optional<AccessibleNode> portLabel(quint16 port) const
    {
        const QString text = ":" + QString::number(port);
        std::optional<AccessibleNode> found;
        m_tree.visit(notchTitle, [&](const AccessibleNode &n) {
            if (n.name == text && n.showing)
                found = n;
            return found.has_value();
        });
        return found;
    }

    // The buttons on the row of port, left to right: browser, folder, stop.
    QList<AccessibleNode> rowButtons(quint16 port) const
    {
        const auto label = portLabel(port);
        if (!label)
            return {};
        QList<AccessibleNode> buttons;
        m_tree.visit(notchTitle, [&](const AccessibleNode &n) {
            if (n.role == "push button" && n.showing && n.extents.left() > label->extents.right()
                && qAbs(n.extents.center().y() - label->extents.center().y()) < kRowHalfHeight)
                buttons.append(n);
            return false;
        });
        std::sort(buttons.begin(), buttons.end(),
                  [](const AccessibleNode &a, const AccessibleNode &b) { return a.extents.x() < b.extents.x(); });
        return buttons;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        if (!PythonHttpServer::available())
            QSKIP("python3 is not installed");
        ACCESSIBLETREE_START(m_tree, *m_box);
    }
    void cleanup() { m_box.reset(); }

    void serverRowOpensInTheBrowserAndStops()
    {
        TestEnvironment &home = m_box->fixture();
        home.writeHomeFile("../config/Tarnwick/Tarnwick.conf", notFirstLaunch);
        // The desktop's opener, first on the PATH, records what it is handed.
        const QString record = home.root() + "/opened.txt";
        const QString opener = home.writeHomeFile(
            "../bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + record.toUtf8() + "\"\n");
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = m_tree.environment();
        environment.insert("PATH", QFileInfo(opener).absolutePath() + ":" + qEnvironmentVariable("PATH"));

        AppProcess &app = m_box->launch({"-expandNotch", "YES", "-notchTab", "Servers"}, environment);
        QVERIFY(app.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(notchTitle, 60000));
        m_box->keepScreenshot("open");

        const QString folder = home.home() + "/proj";
        QVERIFY(QDir().mkpath(folder));
        PythonHttpServer server(folder);
        server.start();
        QVERIFY2(server.waitListening(), "python3 -m http.server did not start");
        // The store scans every 4 s: the row is there within 5 s (more on a busy machine).
        QTRY_VERIFY2_WITH_TIMEOUT(rowButtons(server.port()).size() == 3, "no row of this server showed", 60000);
        m_box->keepScreenshot("row");

        const auto opened = [&] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        QVERIFY(m_box->display().click(rowButtons(server.port()).at(0).extents.center()));
        QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 60000);
        QCOMPARE(opened().last(), "http://localhost:" + QString::number(server.port()));

        const QList<AccessibleNode> buttons = rowButtons(server.port());
        QCOMPARE(buttons.size(), 3);
        QVERIFY(m_box->display().click(buttons.at(2).extents.center()));
        QVERIFY2(server.waitForExit(60000), "the server still runs after its stop button");
        // The row goes, and no scan brings it back.
        QTRY_VERIFY_WITH_TIMEOUT(!portLabel(server.port()), 60000);
        const QDeadlineTimer later(2 * kScanSeconds * 1000 + 1000);
        while (!later.hasExpired()) {
            QVERIFY(!portLabel(server.port()));
            QThread::msleep(200);
        }
        m_box->keepScreenshot("stopped");
        QVERIFY(app.isRunning());
    }
};

QTEST_MAIN(ServersBlackBoxTest)
#include "tst_serversblackbox.moc"
