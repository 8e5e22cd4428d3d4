// The servers page of the real application under Xvfb: empty at first, then a
// card for a dev server started in the home, which its Stop button ends.
#include "support/blackbox/blackbox.h"
#include "support/pythonhttpserver.h"
#include "theme/ds.h"

#include <QtTest>

#include <memory>

namespace {
constexpr int kRedTolerance = 24;
}

class ServersPageBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;

    // The first red pixel of the window (the Stop button), read afresh.
    std::optional<QPoint> stopButton(int timeoutMs) const
    {
        const auto window = m_box->display().findWindow("Tarnwick");
        if (!window)
            return std::nullopt;
        return m_box->display().waitForColour(window->geometry, DS::red(), kRedTolerance, timeoutMs);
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

    void pageShowsAServerStartedInTheHome()
    {
        m_box->fixture().writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
        AppProcess &app = m_box->launch({"-page", "Servers"});
        QVERIFY(app.waitForStarted());
        const auto window = m_box->display().waitForWindow("Tarnwick", 60000);
        QVERIFY(window);
        // The page title in the ink of the page's text.
        QVERIFY(m_box->display().waitForColour(window->geometry, DS::text(), 8, 60000));

        // Other programs of the user may listen too (a test app's hook
        // listener): the search keeps to this test's port.
        const QString folder = m_box->fixture().home() + "/proj";
        QVERIFY(QDir().mkpath(folder));
        PythonHttpServer server(folder);
        QVERIFY(m_box->display().focus(window->id));
        QVERIFY(m_box->display().key("ctrl+k"));
        QVERIFY(m_box->display().type(QString::number(server.port())));
        QTRY_VERIFY_WITH_TIMEOUT(!stopButton(0), 60000);
        m_box->keepScreenshot("empty");

        server.start();
        QVERIFY2(server.waitListening(), "python3 -m http.server did not start");
        const auto stop = stopButton(10000);
        QVERIFY2(stop, "no server card showed");
        m_box->keepScreenshot("card");

        QVERIFY(m_box->display().click(*stop + QPoint(2, 2)));
        QVERIFY2(server.waitForExit(60000), "the server still runs after Stop");
        QTRY_VERIFY_WITH_TIMEOUT(!stopButton(0), 60000);
        m_box->keepScreenshot("stopped");
        QVERIFY(app.isRunning());
    }
};

QTEST_MAIN(ServersPageBlackBoxTest)
#include "tst_serversblackbox.moc"
