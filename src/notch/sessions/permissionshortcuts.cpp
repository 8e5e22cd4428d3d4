#include "notch/sessions/permissionshortcuts.h"

#include "notch/sessions/permissioncard.h"

#include <QShortcut>
#include <QWidget>

PermissionShortcuts::PermissionShortcuts(QWidget *host)
    : QObject(host)
{
    m_arming.setSingleShot(true);
    m_arming.setInterval(kArmingDelayMs);
    connect(&m_arming, &QTimer::timeout, this, &PermissionShortcuts::arm);

    const auto add = [&](const QKeySequence &key, const std::function<void(PermissionCard &)> &act) {
        auto *shortcut = new QShortcut(key, host);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this, act] {
            if (m_armed && m_owner)
                act(*m_owner);
        });
        m_shortcuts.append(shortcut);
    };
    for (const PermissionDecision decision :
         {PermissionDecision::allow, PermissionDecision::alwaysAllow, PermissionDecision::deny}) {
        add(PermissionCard::keyFor(decision), [decision](PermissionCard &card) { card.answer(decision); });
    }
    add(PermissionCard::terminalKey(), [](PermissionCard &card) { card.openTerminal(); });
}

void PermissionShortcuts::setOwner(PermissionCard *card)
{
    if (card == m_owner)
        return;
    if (m_owner)
        m_owner->setShortcutHintsShown(false);
    m_owner = card;
    m_armed = false;
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(false);
    if (card)
        m_arming.start();
    else
        m_arming.stop();
}

void PermissionShortcuts::arm()
{
    if (!m_owner)
        return;
    m_armed = true;
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(true);
    m_owner->setShortcutHintsShown(true);
}
