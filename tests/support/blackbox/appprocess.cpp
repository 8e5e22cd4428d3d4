/*
 * Runs a child program from construction to destruction through blocking QProcess waits, gathering
 * its standard output in m_output so that later searches still see what earlier reads took.
 */
#include "support/blackbox/appprocess.h"
#include "support/blackbox/diewiththetest.h"

#include <QDeadlineTimer>

AppProcess::AppProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dieWithTheTest(m_process);
    m_process.start(program, arguments);
}

AppProcess::~AppProcess()
{
    stop();
}

bool AppProcess::waitForStarted(int timeoutMs)
{
    return m_process.waitForStarted(timeoutMs);
}

bool AppProcess::waitForExit(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    return m_process.waitForFinished(timeoutMs);
}

void AppProcess::stop(int graceMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The program may end by itself within graceMs before it is killed; the wait after kill()
    // collects it.
    m_process.terminate();
    if (!m_process.waitForFinished(graceMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QByteArray AppProcess::output()
{
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

bool AppProcess::waitForOutput(const QByteArray &needle, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!output().contains(needle)) {
        // Reads once more, since the program can write the needle and exit after the loop's own
        // test.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return output().contains(needle);
        // Waits in slices of 1 to 200 ms: with 5000 ms left it takes 200, with 40 left 40.
        m_process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(200))));
    }
    return true;
}
