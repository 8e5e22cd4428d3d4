#include "theme/keygestures.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyGestures::KeyGestures(const QList<int> &keys, QObject *parent)
    : QObject(parent)
{
    for (int key : keys)
        m_keys.insert(key, Key());
    m_clock.start();
    QCoreApplication::instance()->installEventFilter(this);
}

KeyGestures::~KeyGestures()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyGestures::isFresh(int key) const
{
    const auto it = m_keys.constFind(key);
    return it != m_keys.cend() && it->gesture != it->spent;
}

void KeyGestures::spend(int key)
{
    const auto it = m_keys.find(key);
    if (it != m_keys.end())
        it->spent = it->gesture;
}

void KeyGestures::spendAll()
{
    for (Key &key : m_keys)
        key.spent = key.gesture;
}

void KeyGestures::press(int key, bool autoRepeat, qint64 at)
{
    const auto it = m_keys.find(key);
    if (it == m_keys.end())
        return;
    // Down already (a repeat, or the same press seen twice), or up for less
    // than a repeat interval: the press that is under way goes on.
    const bool repeat = autoRepeat || it->down || (it->releasedAt >= 0 && at - it->releasedAt <= kRepeatGapMs);
    it->down = true;
    if (!repeat)
        ++it->gesture;
}

void KeyGestures::release(int key, qint64 at)
{
    const auto it = m_keys.find(key);
    if (it == m_keys.end())
        return;
    it->down = false;
    it->releasedAt = at;
}

qint64 KeyGestures::timeOf(const QKeyEvent *event) const
{
    // The window system's time of the key event, where it gives one: the
    // gap between a release and the next press as the keyboard made it, not
    // as late as the event loop got to them.
    return event->timestamp() != 0 ? qint64(event->timestamp()) : m_clock.elapsed();
}

void KeyGestures::see(const QKeyEvent &event)
{
    if (event.type() == QEvent::KeyRelease)
        release(event.key(), timeOf(&event));
    else
        press(event.key(), event.isAutoRepeat(), timeOf(&event));
}

bool KeyGestures::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        see(*static_cast<const QKeyEvent *>(event));
        break;
    case QEvent::WindowDeactivate:
        // The release of a key held now goes to another window: the next
        // press is taken as a new one.
        for (Key &key : m_keys) {
            key.down = false;
            key.releasedAt = -1;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
