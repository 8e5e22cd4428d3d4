#pragma once

#include "support/freeport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// A real dev server for black-box tests: `python3 -m http.server` on a free
// loopback port, run in a folder the test chooses once start() is called.
// It is killed when the object goes, unless it ended before.
class PythonHttpServer
{
public:
    PythonHttpServer(const QString &folder)
    {
        m_port = freeLoopbackPort();
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
    }
    void start()
    {
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"),
                                                    QString::number(m_port), QStringLiteral("--bind"),
                                                    QStringLiteral("127.0.0.1")});
    }
    ~PythonHttpServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    PythonHttpServer(const PythonHttpServer &) = delete;
    PythonHttpServer &operator=(const PythonHttpServer &) = delete;

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(); }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Polls until the server accepts connections on its port.
    bool waitListening(int timeoutMs = 10000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && running()) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Polls until the process has ended by itself.
    bool waitForExit(int timeoutMs) { return m_process.waitForFinished(timeoutMs) || !running(); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
