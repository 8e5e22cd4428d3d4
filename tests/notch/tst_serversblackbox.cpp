// The servers tab of the real application under Xvfb: a dev server started in
// the home shows as a row, its browser button hands the address to the
// desktop's opener, and its stop button ends the process for good.
#include "support/blackbox/blackbox.h"
#include "support/pythonhttpserver.h"
#include "theme/ds.h"

#include <QtTest>

#include <memory>

namespace {

constexpr auto notchTitle = "Tarnwick notch";
const QByteArray notFirstLaunch = "[General]\nlaunchedBefore=true\n";
// The stop symbol is a filled circle: its topmost red pixel lies on the
// button's vertical centre line, half a glyph above the centre.
constexpr int kGlyphRadius = 6;
constexpr int kButtonPitch = 26 + 10; // a button and the row's spacing
constexpr int kRedTolerance = 24;
constexpr int kScanSeconds = 4;

} // namespace

class ServersBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    // Where the open panel shows the stop symbol now (the panel moves as it
    // grows without a compositor), or none within the time.
    std::optional<QPoint> stopButton(int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            if (const auto window = m_box->display().findWindow(QString::fromLatin1(notchTitle))) {
                if (const auto red = findColour(m_box->display().grab(), window->geometry, DS::red(), kRedTolerance))
                    return *red + QPoint(0, kGlyphRadius);
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

    // Every stop button of the open panel now, top to bottom: the stop
    // symbols stand one above the other.
    QList<QPoint> stopButtons() const
    {
        const auto first = stopButton(0);
        const auto window = m_box->display().findWindow(QString::fromLatin1(notchTitle));
        if (!first || !window)
            return {};
        const QImage screen = m_box->display().grab();
        QList<QPoint> buttons;
        bool inside = false;
        for (int y = window->geometry.top(); y <= window->geometry.bottom(); ++y) {
            const bool red = findColour(screen, QRect(first->x(), y, 1, 1), DS::red(), kRedTolerance).has_value();
            if (red && !inside)
                buttons.append(QPoint(first->x(), y + kGlyphRadius));
            inside = red;
        }
        return buttons;
    }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        if (!PythonHttpServer::available())
            QSKIP("python3 is not installed");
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
        QProcessEnvironment environment;
        environment.insert("PATH", QFileInfo(opener).absolutePath() + ":" + qEnvironmentVariable("PATH"));

        AppProcess &app = m_box->launch({"-expandNotch", "YES", "-notchTab", "Servers"}, environment);
        QVERIFY(app.waitForStarted());
        QVERIFY(m_box->display().waitForWindow(notchTitle, 20000));
        // Open on the empty tab: no stop button anywhere.
        const auto panelHeight = [&] {
            const auto window = m_box->display().findWindow(notchTitle);
            return window ? window->geometry.height() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(panelHeight() > 100, 20000);
        // The scan sees every process of the user: another program's server
        // (a test app's listener) would take the row this test looks for.
        if (stopButton(0))
            QSKIP("another dev server runs on this machine");
        // Without a compositor the window is as tall as the tab's content:
        // the empty hint is taller than one row.
        // It settles once the tab has measured its content.
        const auto settledHeight = [&] {
            int last = -1;
            for (int same = 0; same < 5;) {
                const int now = panelHeight();
                same = now == last ? same + 1 : 0;
                last = now;
                QThread::msleep(100);
            }
            return last;
        };
        const int emptyHeight = settledHeight();
        m_box->keepScreenshot("empty");

        const QString folder = home.home() + "/proj";
        QVERIFY(QDir().mkpath(folder));
        PythonHttpServer server(folder);
        server.start();
        QVERIFY2(server.waitListening(), "python3 -m http.server did not start");
        // The store scans every 4 s: the row is there within 5 s.
        auto stop = stopButton(5000);
        QVERIFY2(stop, "no server row showed");
        QTRY_VERIFY_WITH_TIMEOUT(panelHeight() != emptyHeight, 5000);
        m_box->keepScreenshot("row");

        // Other programs may listen too: the row whose browser button hands
        // on this server's address is this server's.
        const QString url = "http://localhost:" + QString::number(server.port());
        const auto opened = [&] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        std::optional<QPoint> ours;
        for (const QPoint &button : stopButtons()) {
            const qsizetype before = opened().size();
            QVERIFY(m_box->display().click(button - QPoint(2 * kButtonPitch, 0)));
            QTRY_COMPARE_WITH_TIMEOUT(opened().size(), before + 1, 10000);
            if (opened().last() == url) {
                ours = button;
                break;
            }
        }
        QVERIFY2(ours, "no row handed this server's address to the browser");
        QVERIFY(m_box->display().click(*ours));
        QVERIFY2(server.waitForExit(10000), "the server still runs after its stop button");
        // The hint is back (the panel may keep stale pixels of the row, so
        // its height tells), and no row comes back over two later scans.
        QTRY_COMPARE_WITH_TIMEOUT(panelHeight(), emptyHeight, 5000);
        const QDeadlineTimer later(2 * kScanSeconds * 1000 + 1000);
        while (!later.hasExpired()) {
            QCOMPARE(panelHeight(), emptyHeight);
            QThread::msleep(100);
        }
        m_box->keepScreenshot("stopped");
        QVERIFY(app.isRunning());
    }
};

QTEST_MAIN(ServersBlackBoxTest)
#include "tst_serversblackbox.moc"
