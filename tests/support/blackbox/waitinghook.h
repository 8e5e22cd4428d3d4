#pragma once

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

// A Claude Code hook's permission request, as the hook sends it for a shell
// command.
inline QByteArray bashPrompt(const QString &command, const QString &sessionId = QStringLiteral("bb-1"))
{
    QJsonObject payload{{"session_id", sessionId}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}, {"tool_input", QJsonObject{{"command", command}}}};
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

// A hook's request sent at once to the app's loopback listener (a test's
// waits do not run an event loop); its answer is read while polled.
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
        m_socket.waitForBytesWritten(5000);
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
