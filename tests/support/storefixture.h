#pragma once

#include "core/date.h"
#include "services/storage.h"
#include "store/activity.h"
#include "store/appstore.h"
#include "support/freeport.h"
#include "support/testclock.h"
#include "support/testenvironment.h"

#include <QDateTime>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A fixture home and an AppStore built on it with a movable clock that starts
// at the test day's noon (see TestClock), a free hook port and recorded
// notifications.
struct StoreFixture
{
    TestEnvironment env;
    Date base = TestClock::now();
    double offset = 0;
    QList<Activity::Notice> notices;
    bool realProcessScan = false;

    static quint16 freePort() { return freeLoopbackPort(); }

    Date now() const { return base.addSeconds(offset); }

    static QString iso(Date date) { return date.toDateTime().toString(Qt::ISODateWithMs); }

    void useHookPort(quint16 port)
    {
        AppSettings settings;
        settings.hookPort = port;
        QVERIFY(Storage::save(settings, "settings.json"));
    }

    AppStoreEnvironment environment()
    {
        AppStoreEnvironment e = AppStoreEnvironment::system();
        e.clock = [this] { return now(); };
        e.notify = [this](const QString &title, const QString &body) { notices.append({title, body}); };
        e.scanRoutes = [] { return QList<AgentRoutes>(); };
        if (!realProcessScan) {
            e.scanProcesses = [home = env.home()] {
                ProcessScan scan;
                scan.liveClaude = LiveSessions::readLiveClaude(home);
                return scan;
            };
        }
        return e;
    }

    // Appends a line to a file of the fixture home, whose modification time
    // becomes the fixture's "now": a transcript written today by the test's
    // clock, never by the machine's, so the index's window sees it on any day.
    void appendLine(const QString &relativePath, const QByteArray &line) const
    {
        const QString path = env.home() + "/" + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(line + "\n");
        file.flush();
        QVERIFY(file.setFileTime(now().toDateTime(), QFileDevice::FileModificationTime));
    }

    // Where Codex keeps a session begun on the fixture's day: .codex/sessions/YYYY/MM/DD.
    QString codexDayFolder() const
    {
        return ".codex/sessions/" + now().toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy/MM/dd"));
    }

    QByteArray readHomeFile(const QString &relativePath) const
    {
        QFile file(env.home() + "/" + relativePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// One HTTP request over a real socket; the answer is read as it arrives.
class HookClient
{
public:
    HookClient(quint16 port, const QString &path, const QByteArray &body, const QString &token)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QByteArray request = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.isEmpty())
            request += "X-Tarnwick-Token: " + token.toUtf8() + "\r\n";
        request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        m_socket.write(request + body);
    }

    bool answered()
    {
        m_answer += m_socket.readAll();
        return m_answer.contains("\r\n\r\n") && (m_socket.state() == QAbstractSocket::UnconnectedState
                                                 || m_answer.endsWith("}") || m_answer.startsWith("HTTP/1.1 204"));
    }
    QByteArray answer() const { return m_answer; }
    QByteArray body() const { return m_answer.mid(m_answer.indexOf("\r\n\r\n") + 4); }
    void hangUp() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_answer;
};
