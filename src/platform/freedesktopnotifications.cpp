#include "platform/freedesktopnotifications.h"

bool FreedesktopNotifications::available()
{
    if (m_state == State::unknown) {
        m_bus.followOwner([this](bool owned) { ownerChanged(owned); });
        lookUp();
    }
    return m_state != State::absent;
}

void FreedesktopNotifications::notify(const QString &title, const QString &body)
{
    if (!available())
        return;
    if (m_state == State::present) {
        m_bus.notify(title, bodyText(body, m_readsMarkup));
        return;
    }
    if (m_waiting.size() == kMostWaiting)
        m_waiting.removeFirst();
    m_waiting.append({title, body});
}

void FreedesktopNotifications::lookUp()
{
    m_state = State::lookingUp;
    m_bus.lookUp([this, lookup = ++m_lookup](bool reachable) {
        if (lookup == m_lookup)
            found(reachable);
    });
}

void FreedesktopNotifications::found(bool reachable)
{
    if (!reachable) {
        m_state = State::absent;
        m_waiting.clear();
        return;
    }
    askCapabilities();
}

void FreedesktopNotifications::askCapabilities()
{
    m_state = State::lookingUp;
    m_bus.capabilities([this, lookup = ++m_lookup](const std::optional<QStringList> &capabilities) {
        if (lookup != m_lookup)
            return;
        // Unknown: assume markup, so text from transcripts is never read as tags.
        m_readsMarkup = !capabilities || capabilities->contains(QStringLiteral("body-markup"));
        m_state = State::present;
        for (const auto &[title, body] : std::exchange(m_waiting, {}))
            m_bus.notify(title, bodyText(body, m_readsMarkup));
    });
}

void FreedesktopNotifications::ownerChanged(bool owned)
{
    // A new server may read markup differently; one that went may still be
    // started by the bus when it is called.
    if (owned)
        askCapabilities();
    else
        lookUp();
}
