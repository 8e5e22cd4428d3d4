// The notch by keyboard alone, with the real application under Xvfb and a
// window manager: "Show Notch Panel" opens the panel and gives it the
// keyboard, a prompt is answered with keys, Escape closes the panel and the
// keyboard goes back to the window that had it. A prompt that opens the
// panel by itself leaves the keyboard where it is, so keys typed into another
// window (Ctrl+Y in a shell) answer nothing.
#include "app/singleinstance.h"
#include "support/blackbox/blackbox.h"
#include "support/blackbox/notchwindow.h"
#include "support/blackbox/waitinghook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

#include <cstdio>

namespace {

constexpr auto kProbeVariable = "TARNWICK_KEYBOARD_PROBE";
constexpr auto kProbeTitle = "Shell probe";
const QRect kProbeGeometry(100, 500, 400, 200);
constexpr int kWaitMs = 60000;

// A window that stands for the user's terminal: it reports every key it gets.
class Probe : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return; // the key itself comes with the modifier
        default:
            break;
        }
        std::printf("key %s\n", qPrintable(QKeySequence(event->keyCombination()).toString(QKeySequence::PortableText)));
        std::fflush(stdout);
    }
};

int runProbe(int argc, char **argv)
{
    QApplication app(argc, argv);
    Probe probe;
    probe.setWindowTitle(kProbeTitle);
    probe.setFocusPolicy(Qt::StrongFocus);
    probe.setGeometry(kProbeGeometry);
    probe.show();
    return app.exec();
}

} // namespace

class NotchKeyboardBlackBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<BlackBox> m_box;
    quint16 m_port = 0;
    QString m_token;
    AppProcess *m_probe = nullptr;
    quint32 m_probeWindow = 0;
    quint32 m_notchWindow = 0;

    static bool holdsWithin(int timeoutMs, const std::function<bool()> &check)
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            if (check())
                return true;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return check();
    }

    std::optional<QRect> openContent() const { return NotchWindow::openContent(m_box->display()); }

    bool focusIsOn(quint32 window) const { return m_box->display().inputFocus() == window; }

    QString focusText() const { return QString("the keyboard is on window %1").arg(m_box->display().inputFocus()); }

private slots:
    void init()
    {
        m_box = std::make_unique<BlackBox>();
        BLACKBOX_START(*m_box);
        QString why;
        QVERIFY2(m_box->startWindowManager(&why), qPrintable(why));
        m_port = freeHookPort();
        writeHookSettings(*m_box, m_port);

        QProcessEnvironment env;
        env.insert(kProbeVariable, "1");
        m_probe = &m_box->launchProgram(QCoreApplication::applicationFilePath(), {}, env);
        QVERIFY(m_probe->waitForStarted());
        const auto probe = m_box->display().waitForWindow(kProbeTitle, kWaitMs);
        QVERIFY(probe);
        m_probeWindow = probe->id;

        QVERIFY(m_box->launch().waitForStarted());
        const auto notch = m_box->display().waitForWindow(NotchWindow::title, kWaitMs);
        QVERIFY(notch);
        m_notchWindow = notch->id;
        m_token = waitForHookListener(*m_box, m_port);
        QVERIFY(!m_token.isEmpty());

        // The user works in the terminal.
        QVERIFY(m_box->display().activate(m_probeWindow));
        QVERIFY2(holdsWithin(kWaitMs, [&] { return focusIsOn(m_probeWindow); }), qPrintable(focusText()));
    }
    void cleanup() { m_box.reset(); }

    // A prompt opens the panel by itself: the keyboard stays in the
    // terminal, where Ctrl+Y is just a key.
    void promptLeavesTheKeyboardWhereItIs()
    {
        WaitingHook prompt(m_port, bashPrompt("rm -rf ~/arrival"), m_token);
        QVERIFY2(holdsWithin(kWaitMs, [&] { return openContent().has_value(); }), "the prompt did not open the panel");
        m_box->keepScreenshot("prompt-open");
        QVERIFY2(focusIsOn(m_probeWindow), qPrintable(focusText()));

        // Past the card's arming time, as often as a user might.
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(700);
            QVERIFY(m_box->display().key("ctrl+y"));
            QVERIFY(m_probe->waitForOutput(QByteArray("key Ctrl+Y\n").repeated(i + 1)));
        }
        // The terminal got every key, in order after which the app had its chance.
        QVERIFY2(focusIsOn(m_probeWindow), qPrintable(focusText()));
        QVERIFY(!prompt.answered());
        QVERIFY(openContent().has_value());
    }

    // "Show Notch Panel" gives the open panel the keyboard; the prompt is
    // answered with keys alone; Escape closes the panel and the terminal has
    // the keyboard again.
    void showNotchPanelGivesTheKeyboardAndEscapeGivesItBack()
    {
        WaitingHook prompt(m_port, bashPrompt("npm run build"), m_token);
        QVERIFY2(holdsWithin(kWaitMs, [&] { return openContent().has_value(); }), "the prompt did not open the panel");
        QVERIFY2(focusIsOn(m_probeWindow), qPrintable(focusText()));

        // The tray menu's item, through the running instance's socket.
        QVERIFY(SingleInstance().sendToPrimary("showNotchPanel", kWaitMs));
        QVERIFY2(holdsWithin(kWaitMs, [&] { return focusIsOn(m_notchWindow); }), qPrintable(focusText()));
        QVERIFY(openContent().has_value());
        m_box->keepScreenshot("keyboard-in-panel");

        // Tab moves about the panel; the card's Allow shortcut answers it
        // once the card is armed (a press before is ignored: press again).
        QVERIFY(m_box->display().key("Tab"));
        QVERIFY(m_box->display().key("Tab"));
        m_box->keepScreenshot("tabbed");
        const bool allowed = holdsWithin(kWaitMs, [&] {
            if (!m_box->display().key("ctrl+y"))
                return false;
            return holdsWithin(1000, [&] { return prompt.answered(); });
        });
        QVERIFY2(allowed, "Ctrl+Y in the panel did not answer the prompt");
        QVERIFY2(prompt.body().contains("allow"), prompt.body().constData());
        QVERIFY(!m_probe->output().contains("Ctrl+Y"));

        QVERIFY(m_box->display().key("Escape"));
        QVERIFY2(holdsWithin(kWaitMs, [&] { return !openContent().has_value(); }), "Escape did not close the panel");
        QVERIFY2(holdsWithin(kWaitMs, [&] { return focusIsOn(m_probeWindow); }), qPrintable(focusText()));
        QVERIFY(m_box->display().type("ls"));
        QVERIFY(m_probe->waitForOutput("key L\n"));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kProbeVariable))
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    NotchKeyboardBlackBoxTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notchkeyboardblackbox.moc"
