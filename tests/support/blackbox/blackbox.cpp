/*
 * Runs the application and its helper programs on a private X display, with a fixture home, and
 * gathers evidence when a test fails. start() has to succeed before a program is launched, because
 * the environment handed to each program names the display the server chose. Every program goes
 * through launchProgram(), which keeps it in one list that the destructor empties before it drops
 * the display. The window manager and compositor starts share one polling helper that asks the X
 * server, not the program, whether the take-over has happened.
 */
#include "support/blackbox/blackbox.h"

#include "core/appsettings.h"
#include "core/json.h"
#include "support/freeport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <functional>

BlackBox::BlackBox(XvfbDisplay::Screen screen)
    : m_display(std::make_unique<XvfbDisplay>(screen))
{
}

BlackBox::~BlackBox()
{
    // The screenshot comes first, while the programs still show their windows. An empty name means
    // the server never named its display, so there is nothing to grab.
    if (QTest::currentTestFailed() && !m_display->name().isEmpty())
        keepScreenshot("failure");
    // The programs are stopped while their X server still runs; the other way round they would
    // lose it under their feet.
    m_programs.clear();
    m_display.reset();
}

bool BlackBox::start(QString *error)
{
    return m_display->start(error);
}

AppProcess &BlackBox::launch(const QStringList &arguments, const QProcessEnvironment &environment)
{
    giveTheAppAPortOfItsOwn();
    return launchProgram(appPath(), arguments, environment);
}

quint16 BlackBox::hookPort()
{
    // 0 stands for "not chosen yet". The port is then kept, so a second launch finds the same one
    // in the settings.
    if (!m_hookPort)
        m_hookPort = freeLoopbackPort();
    return m_hookPort;
}

void BlackBox::giveTheAppAPortOfItsOwn()
{
    const QString path = m_home.dataHome() + "/Tarnwick/settings.json";
    QFile file(path);
    QByteArray bytes;
    if (!file.exists()) {
        AppSettings settings;
        settings.hookPort = hookPort();
        bytes = encodeJson(settings);
    } else {
        // A test's own port stays, and so does a file the app could not read.
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // Only the default port is replaced, so a second launch leaves the file as the first one
        // wrote it.
        if (settings.value("hookPort").toInteger() != AppSettings().hookPort)
            return;
        // The change is made in the parsed object, not through AppSettings, so keys a test added
        // to the file survive.
        settings.insert("hookPort", hookPort());
        bytes = QJsonDocument(settings).toJson(QJsonDocument::Compact);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // All or nothing: a full data folder keeps what it had.
    QSaveFile out(path);
    // A failure only warns and the launch goes on. Without commit() the old file stays in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        qWarning("Could not give the app a hook port of its own in %s", qPrintable(path));
}

AppProcess &BlackBox::launchProgram(const QString &program, const QStringList &arguments,
                                    const QProcessEnvironment &environment)
{
    QProcessEnvironment env = m_display->environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    // No notification server or file manager of the machine's session.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    // The caller's variables go in last, so they win over the display's and over the platform set
    // above.
    env.insert(environment);
    // The list holds pointers, so the returned reference stays valid when a later launch makes the
    // vector grow.
    m_programs.push_back(std::make_unique<AppProcess>(program, arguments, env));
    return *m_programs.back();
}

namespace {
constexpr int kTakeOverMs = 60000;

// `error` must not be null. `started` is set before the waiting begins, so it points to the
// process even when this returns false; the process itself stays in the box's list until the box
// goes.
bool startAndWait(BlackBox &box, const QString &program, const QStringList &arguments,
                  const std::function<bool()> &tookOver, AppProcess **started, QString *error)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        *error = program + " is not installed (scripts/deps.sh installs it)";
        return false;
    }
    AppProcess &process = box.launchProgram(program, arguments);
    if (started)
        *started = &process;
    if (!process.waitForStarted()) {
        *error = program + " did not start";
        return false;
    }
    const QDeadlineTimer deadline(kTakeOverMs);
    // The condition is asked before the deadline, so a take-over during the last pause still
    // counts.
    while (!tookOver()) {
        if (deadline.hasExpired() || !process.isRunning()) {
            *error = program + (process.isRunning() ? " did not take over in time" : " exited");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}
}

bool BlackBox::startWindowManager(QString *error)
{
    // A window manager that follows the EWMH standard sets this root property to announce itself.
    return startAndWait(
        *this, "openbox", {"--sm-disable"},
        [this] { return m_display->rootHasProperty("_NET_SUPPORTING_WM_CHECK"); }, nullptr, error);
}

bool BlackBox::startCompositor(QString *error)
{
    // No user configuration: no shadows, fading or blur, only blending.
    return startAndWait(
        *this, "picom", {"--config", "/dev/null", "--backend", "xrender"},
        [this] { return m_display->selectionOwned("_NET_WM_CM_S0"); }, &m_compositor, error);
}

bool BlackBox::stopCompositor(QString *error)
{
    if (!m_compositor || !m_compositor->isRunning()) {
        *error = "no compositor runs";
        return false;
    }
    m_compositor->process().kill();
    m_compositor->process().waitForFinished(5000);
    // The server drops the selection when it notices the closed connection, which can be later
    // than the end of the process.
    const QDeadlineTimer deadline(kTakeOverMs);
    while (m_display->selectionOwned("_NET_WM_CM_S0")) {
        if (deadline.hasExpired()) {
            *error = "the compositor's selection outlived it";
            return false;
        }
        QThread::msleep(20);
    }
    m_compositor = nullptr;
    return true;
}

QString BlackBox::keepScreenshot(const QString &label)
{
    QString name = QString::fromLatin1(QTest::currentTestFunction() ? QTest::currentTestFunction() : "test");
    if (const char *tag = QTest::currentDataTag())
        name += "-" + QString::fromUtf8(tag);
    name += "-" + label;
    // Each run of other characters becomes one underscore: function "opens", tag "dark mode" and
    // label "failure" give "opens-dark_mode-failure".
    name.replace(QRegularExpression("[^A-Za-z0-9_.-]+"), "_");

    const QString folder = artifactsFolder();
    QDir().mkpath(folder);
    const QString base = folder + "/" + name;
    const QImage screen = m_display->grab();
    if (screen.isNull() || !screen.save(base + ".png")) {
        qWarning("Could not keep a screenshot as %s.png", qPrintable(base));
        return {};
    }
    QFile list(base + ".windows.txt");
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        for (const XWindow &w : m_display->windows()) {
            // A line reads like 0x200003 viewable 800x600+10+20 "Title". The title is filled in
            // last, so a "%1" inside it is not taken for a placeholder.
            list.write(QStringLiteral("0x%1 %2 %3x%4+%5+%6 \"%7\"\n")
                           .arg(w.id, 0, 16)
                           .arg(w.viewable ? "viewable" : "hidden  ")
                           .arg(w.geometry.width())
                           .arg(w.geometry.height())
                           .arg(w.geometry.x())
                           .arg(w.geometry.y())
                           .arg(w.title)
                           .toUtf8());
        }
    }
    qInfo("Screenshot kept: %s.png", qPrintable(base));
    return base + ".png";
}

QString BlackBox::appPath()
{
    return QStringLiteral(TARNWICK_APP_PATH);
}

QString BlackBox::artifactsFolder()
{
    return QStringLiteral(TARNWICK_TEST_ARTIFACTS) + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
