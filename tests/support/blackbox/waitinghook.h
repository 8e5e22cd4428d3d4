#pragma once

#include "support/blackbox/blackbox.h"
#include "support/freeport.h"
#include "theme/ds.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Claude Code's side of a permission prompt for black-box tests: the app's
// settings and token, and a hook request that waits for its answer.

// A Bash permission request as the hook sends it.
inline QByteArray bashPrompt(const QString &command, const QString &sessionId = QStringLiteral("bb-1"))
{
    QJsonObject payload{{"session_id", sessionId}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}, {"tool_input", QJsonObject{{"command", command}}}};
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

// A free loopback port for the app's listener.
inline quint16 freeHookPort()
{
    return freeLoopbackPort();
}

// Settings that make the app listen on port, with every key (or the app would
// take the defaults), and no first-launch dashboard over the notch.
inline void writeHookSettings(TestEnvironment &home, quint16 port)
{
    const QByteArray settings =
        "{\"monthlyBudget\":100,\"monthlyTokenTarget\":0,\"monthlySessionTarget\":0,\"claudeFiveHourTokenLimit\":0,"
        "\"claudeWeeklyTokenLimit\":0,\"limitWarningPercent\":80,\"hoverToExpand\":true,\"expandOnPermission\":true,"
        "\"notifyOnPermission\":false,\"notifyOnFinish\":false,\"showMenuBarIcon\":true,\"activeWindowMinutes\":60,"
        "\"hookPort\":" + QByteArray::number(port) + ",\"alwaysAllowRules\":[],\"userName\":\"Dev\"}";
    home.writeHomeFile("../data/Tarnwick/settings.json", settings);
    home.writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
}
inline void writeHookSettings(BlackBox &box, quint16 port)
{
    writeHookSettings(box.fixture(), port);
}

// The started app's hook token, once its listener answers on port; empty when either does not come.
inline QString waitForHookListener(TestEnvironment &home, quint16 port)
{
    const QString tokenPath = home.configHome() + "/Tarnwick/hook-token";
    QString token;
    const bool haveToken = QTest::qWaitFor([&] {
        QFile file(tokenPath);
        token = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
        return !token.isEmpty();
    }, 60000);
    const bool listening = haveToken && QTest::qWaitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }, 60000);
    return listening ? token : QString();
}
inline QString waitForHookListener(BlackBox &box, quint16 port)
{
    return waitForHookListener(box.fixture(), port);
}

// A hook's request sent at once (the test's waits do not run an event loop);
// its answer is read while polled.
class WaitingHook
{
public:
    WaitingHook(quint16 port, const QByteArray &body, const QString &token)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
        m_socket.write("POST /hook/permission HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarnwick-Token: " + token.toUtf8()
                       + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\n\r\n" + body);
        // All of it, also a body of megabytes: nothing sends the rest later.
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) {
        }
    }
    bool answered()
    {
        m_socket.waitForReadyRead(10);
        m_answer += m_socket.readAll();
        return m_answer.contains("\r\n\r\n") && m_answer.endsWith("}");
    }
    QByteArray body() const { return m_answer.mid(m_answer.indexOf("\r\n\r\n") + 4); }

private:
    QTcpSocket m_socket;
    QByteArray m_answer;
};

// An answer button's fill as it shows on the notch's dark permission card,
// and how far a screenshot's pixels may stray from it.
inline QColor answerColour(const QColor &colour)
{
    const QColor under(16, 16, 16);
    const auto mix = [](int a, int b) { return int(0.85 * a + 0.15 * b); };
    return QColor(mix(colour.red(), under.red()), mix(colour.green(), under.green()),
                  mix(colour.blue(), under.blue()));
}
constexpr int kAnswerTolerance = 26;
