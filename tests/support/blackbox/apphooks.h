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
        writeHookSettings(home, port);
    }

    // After launch: the token is written and the listener answers.
    bool waitForListener()
    {
        m_token = waitForHookListener(m_home, m_port);
        return !m_token.isEmpty();
    }

    // Launches the box's app (its fixture is this object's home) and waits
    // for it to start and for its listener; the app, or null when either
    // did not come.
    AppProcess *launch(BlackBox &box, const QStringList &arguments = {})
    {
        AppProcess &app = box.launch(arguments);
        return app.waitForStarted() && waitForListener() ? &app : nullptr;
    }

    std::unique_ptr<WaitingHook> ask(const QByteArray &payload) const
    {
        return std::make_unique<WaitingHook>(m_port, payload, m_token);
    }

    // A hook event (UserPromptSubmit, Stop…); true once the listener took it.
    bool send(const QJsonObject &event) const { return send(m_port, m_token, event); }

    // The same to the listener on port that takes token. Every prompt sent
    // before it has been taken too once it is. A loopback connect and write
    // are given thirty seconds, which a busy machine can take, the answer a minute.
    static bool send(quint16 port, const QString &token, const QJsonObject &event)
    {
        constexpr int kWaitMs = 30000;
        constexpr int kAnswerMs = 60000;
        const QByteArray body = QJsonDocument(event).toJson(QJsonDocument::Compact);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(kWaitMs))
            return false;
        socket.write("POST /hook/event HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tarnwick-Token: " + token.toUtf8()
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\n\r\n" + body);
        if (!socket.waitForBytesWritten(kWaitMs))
            return false;
        QByteArray reply;
        QDeadlineTimer deadline(kAnswerMs);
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
