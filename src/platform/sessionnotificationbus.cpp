/*
 * Talks to the desktop's notification service over D-Bus without blocking the calling thread. Each
 * public call goes through whenConnected, which runs it at once when the connection attempt is
 * over and otherwise queues it while a pool thread connects. Calls that expect an answer then go
 * through callLater, which delivers the reply by callback from the event loop. A finished attempt
 * may still have left no connection, so m_bus being set does not mean the bus is there.
 */
#include "platform/sessionnotificationbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QThreadPool>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// --- style
// How long the bus and the server may take to answer before they count as
// missing (the bus's own default is 25 s).
constexpr int kLookUpTimeoutMs = 5000;
constexpr int kCapabilitiesTimeoutMs = 1000;

// Calls the method and hands its reply to done on this thread, when it comes.
template<class Reply>
void callLater(QDBusConnection &bus, QObject *owner, const QDBusMessage &call, int timeoutMs,
               std::function<void(const QDBusPendingReply<Reply> &)> done)
{
    // The owner is both parent and context of the watcher: if the owner is destroyed first, the
    // watcher goes with it and done is not called.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, done = std::move(done)] {
                         done(QDBusPendingReply<Reply>(*watcher));
                         watcher->deleteLater();
                     });
}

} // namespace

SessionNotificationBus::SessionNotificationBus(QObject *parent) : QObject(parent) {}

void SessionNotificationBus::whenConnected(std::function<void()> then)
{
    if (m_bus) {
        then();
        return;
    }
    // Callers that arrive while the connection is being opened only join the queue, so a single
    // worker task serves them all, in the order they asked.
    m_waiting.append(std::move(then));
    if (m_connecting)
        return;
    m_connecting = true;
    QThreadPool::globalInstance()->start([this] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Back to the thread this object lives in: the worker itself touches no member, so they
        // need no lock.
        QMetaObject::invokeMethod(this, [this, bus] {
            m_bus = bus;
            m_connecting = false;
            // m_bus is set and the queue emptied before the callbacks run, so one that calls
            // whenConnected again runs straight away and does not change the list being walked.
            for (const auto &then : std::exchange(m_waiting, {}))
                then();
        }, Qt::QueuedConnection);
    });
}

void SessionNotificationBus::lookUp(std::function<void(bool reachable)> answer)
{
    whenConnected([this, answer = std::move(answer)] {
        if (!m_bus->isConnected()) {
            answer(false);
            return;
        }
        QDBusMessage owned = QDBusMessage::createMethodCall(busService, busPath, busService, "NameHasOwner");
        owned << service;
        callLater<bool>(*m_bus, this, owned, kLookUpTimeoutMs, [this, answer](const QDBusPendingReply<bool> &reply) {
            if (reply.isValid() && reply.value()) {
                answer(true);
                return;
            }
            // A service nobody owns yet may still be started by the bus on demand, so it counts as
            // reachable if its name is activatable. A failed first call leads here too, so an
            // answer may take both timeouts, 5 s + 5 s.
            const QDBusMessage startable =
                QDBusMessage::createMethodCall(busService, busPath, busService, "ListActivatableNames");
            callLater<QStringList>(*m_bus, this, startable, kLookUpTimeoutMs,
                                   [answer](const QDBusPendingReply<QStringList> &names) {
                                       answer(names.isValid() && names.value().contains(service));
                                   });
        });
    });
}

void SessionNotificationBus::capabilities(std::function<void(std::optional<QStringList>)> answer)
{
    whenConnected([this, answer = std::move(answer)] {
        const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, "GetCapabilities");
        callLater<QStringList>(*m_bus, this, call, kCapabilitiesTimeoutMs,
                               [answer](const QDBusPendingReply<QStringList> &reply) {
                                   answer(reply.isValid() ? std::optional(reply.value()) : std::nullopt);
                               });
    });
}

void SessionNotificationBus::followOwner(std::function<void(bool owned)> changed)
{
    whenConnected([this, changed = std::move(changed)] {
        if (!m_bus->isConnected())
            return;
        // Reports changes from now on, not the present owner; lookUp answers that. Without a bus,
        // changed is never called.
        auto *watcher = new QDBusServiceWatcher(service, *m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [changed](const QString &, const QString &, const QString &newOwner) { changed(!newOwner.isEmpty()); });
    });
}

void SessionNotificationBus::notify(const QString &title, const QString &body)
{
    whenConnected([this, title, body] {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, "Notify");
        const QVariantMap hints{{"desktop-entry", QStringLiteral("tarnwick")},
                                {"sound-name", QStringLiteral("message-new-instant")}};
        // The order and D-Bus types must match the Notify signature, hence the explicit uint and
        // int: 0 replaces no earlier notification, and -1 leaves the display time to the server.
        call << QStringLiteral("Tarnwick") << uint(0) << QString() << title << body << QStringList() << hints
             << int(-1);
        m_bus->send(call);
    });
}

NotificationBus &NotificationBus::session()
{
    // Never deleted, so the worker task that captured this cannot outlive it. Replies arrive on
    // the thread that asked for it first.
    static SessionNotificationBus *bus = new SessionNotificationBus;
    return *bus;
}
