#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One program started on a black-box display. Its standard error goes to the
// test log; its standard output is kept and can be waited for. The program is
// stopped (terminate, then kill) when the object goes.
class AppProcess
{
public:
    AppProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    ~AppProcess();
    AppProcess(const AppProcess &) = delete;
    AppProcess &operator=(const AppProcess &) = delete;

    bool waitForStarted(int timeoutMs = 60000);
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Waits for the program to end by itself; false when it still runs.
    bool waitForExit(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    // Asks the program to quit (SIGTERM), and kills it when it does not.
    void stop(int graceMs = 3000);

    // Everything the program wrote to standard output so far.
    QByteArray output();
    // Polls standard output until it holds `needle`.
    bool waitForOutput(const QByteArray &needle, int timeoutMs = 60000);

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};
