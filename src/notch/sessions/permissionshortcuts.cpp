#include "notch/sessions/permissionshortcuts.h"

#include "theme/keygestures.h"
#include "notch/sessions/permissioncard.h"

#include <QShortcut>
#include <QWidget>

PermissionShortcuts::PermissionShortcuts(QWidget *host)
    : QObject(host)
    , m_gestures(new KeyGestures({Qt::Key_Y, Qt::Key_N, Qt::Key_T}, this))
{
    m_arming.setSingleShot(true);
    m_arming.setInterval(kArmingDelayMs);
    connect(&m_arming, &QTimer::timeout, this, &PermissionShortcuts::arm);

    const auto add = [&](const QKeySequence &key, const std::function<void(PermissionCard &)> &act) {
        auto *shortcut = new QShortcut(key, host);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        shortcut->setEnabled(false);
        // One action per press: the key acts again only after it was let go.
        connect(shortcut, &QShortcut::activated, this, [this, act, code = key[0].key()] {
            if (!m_armed || !m_owner || !m_gestures->isFresh(code))
                return;
            m_gestures->spend(code);
            act(*m_owner);
        });
        m_shortcuts.append(shortcut);
    };
    for (const PermissionDecision decision :
         {PermissionDecision::allow, PermissionDecision::alwaysAllow, PermissionDecision::deny}) {
        // Not to a card the user has not seen where it is now.
        add(PermissionCard::keyFor(decision), [decision](PermissionCard &card) {
            if (card.mayAnswer())
                card.answer(decision);
        });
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
    // A key held down while the keys change hands does nothing to the new owner.
    m_gestures->spendAll();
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
