#pragma once

#include "platform/notificationbus.h"
#include "platform/notificationservice.h"

#include <QList>

#include <utility>

// Desktop notifications through the notification service of a bus. The
// service is looked up once, when the first notification is asked for, and
// followed from then on as it comes and goes; until the lookup answers,
// notifications wait (the newest few), and they are sent, or dropped when
// there is no service, once it has.
class FreedesktopNotifications : public NotificationService
{
public:
    static constexpr int kMostWaiting = 16;

    explicit FreedesktopNotifications(NotificationBus &bus) : m_bus(bus) {}

    // False only once the service is known to be missing; never waits.
    bool available() override;
    void notify(const QString &title, const QString &body) override;

private:
    enum class State { unknown, lookingUp, absent, present };

    void lookUp();
    void found(bool reachable);
    void ownerChanged(bool owned);
    void askCapabilities();

    NotificationBus &m_bus;
    State m_state = State::unknown;
    bool m_readsMarkup = true;
    // A newer lookup makes the answers of older ones moot.
    int m_lookup = 0;
    QList<std::pair<QString, QString>> m_waiting;
};
