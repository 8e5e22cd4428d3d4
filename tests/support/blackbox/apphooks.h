#pragma once

#include "support/blackbox/blackbox.h"
#include "support/blackbox/waitinghook.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <memory>

// Talks to the hook listener of a black-box app as Claude Code's hooks do.
//
//     AppHooks hooks(m_box->fixture(), port);   // before launch: the app listens on port
//     m_box->launch();
//     QVERIFY(hooks.waitForListener());
//     auto prompt = hooks.ask(bashPrompt("make", "s1"));
//     QTRY_VERIFY(prompt->answered());
class AppHooks
{
public:
    static inline const QByteArray allowBody =
        "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}";
    static inline const QByteArray denyBody = "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\","
                                              "\"decision\":{\"behavior\":\"deny\",\"message\":\"Denied from Tarnwick\"}}}";

    // Writes the settings (every key, or the app would take the defaults and
    // the usual port) and marks the app as launched before.
    AppHooks(TestEnvironment &home, quint16 port)
        : m_home(home)
        , m_port(port)
    {
        const QByteArray settings =
            "{\"monthlyBudget\":100,\"monthlyTokenTarget\":0,\"monthlySessionTarget\":0,\"claudeFiveHourTokenLimit\":0,"
            "\"claudeWeeklyTokenLimit\":0,\"limitWarningPercent\":80,\"hoverToExpand\":true,\"expandOnPermission\":true,"
            "\"notifyOnPermission\":false,\"notifyOnFinish\":false,\"showMenuBarIcon\":true,\"activeWindowMinutes\":60,"
            "\"hookPort\":" + QByteArray::number(port) + ",\"alwaysAllowRules\":[],\"userName\":\"Dev\"}";
        home.writeHomeFile("../data/Tarnwick/settings.json", settings);
        // Not the first launch: no dashboard window over the notch.
        home.writeHomeFile("../config/Tarnwick/Tarnwick.conf", "[General]\nlaunchedBefore=true\n");
    }

    // After launch: the token is written and the listener answers.
    bool waitForListener()
    {
        const QString tokenPath = m_home.configHome() + "/Tarnwick/hook-token";
        const bool token = QTest::qWaitFor(
            [&] {
                QFile file(tokenPath);
                m_token = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
                return !m_token.isEmpty();
            },
            60000);
        return token && QTest::qWaitFor(
                            [&] {
                                QTcpSocket probe;
                                probe.connectToHost(QHostAddress::LocalHost, m_port);
                                return probe.waitForConnected(200);
                            },
                            60000);
    }

    std::unique_ptr<WaitingHook> ask(const QByteArray &payload) const
    {
        return std::make_unique<WaitingHook>(m_port, payload, m_token);
    }

    // A hook event (UserPromptSubmit, Stop…); true once the listener took it.
    bool send(const QJsonObject &event) const
    {
        const QByteArray body = QJsonDocument(event).toJson(QJsonDocument::Compact);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write("POST /hook/event HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarnwick-Token: " + m_token.toUtf8()
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\n\r\n" + body);
        if (!socket.waitForBytesWritten(5000))
            return false;
        QByteArray reply;
        QDeadlineTimer deadline(5000);
        while (!reply.contains("\r\n\r\n") && !deadline.hasExpired() && socket.waitForReadyRead(100))
            reply += socket.readAll();
        return reply.startsWith("HTTP/1.1 2");
    }

    QString token() const { return m_token; }

private:
    TestEnvironment &m_home;
    quint16 m_port;
    QString m_token;
};
