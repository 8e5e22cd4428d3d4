#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QKeyEvent;

// Tells a key held down from a new press of it, for keys that must act once
// per press. X delivers a held key's auto-repeat as presses, or as release
// and press pairs, and does not always mark them as repeats; so a press
// counts as new only when the key was up for longer than a repeat interval
// before it. Each new press starts a gesture; a gesture that acted is spent,
// and so are the gestures under way when the keys change hands.
class KeyGestures : public QObject
{
    Q_OBJECT
public:
    // Longer than the interval of any usual auto-repeat rate (25–30 Hz).
    static constexpr qint64 kRepeatGapMs = 100;

    // Watches the application's key events for the given keys.
    explicit KeyGestures(const QList<int> &keys, QObject *parent = nullptr);
    ~KeyGestures() override;

    // Whether the current press of key may still act (a new press, not spent).
    bool isFresh(int key) const;
    // The current press of key has acted: its repeats do nothing.
    void spend(int key);
    // Every press under way now is spent.
    void spendAll();

    // The press and release of key at a time in ms (tests feed these directly).
    void press(int key, bool autoRepeat, qint64 at);
    void release(int key, qint64 at);
    // A key event as it comes; seeing the same event twice changes nothing.
    void see(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Key
    {
        bool down = false;
        qint64 releasedAt = -1;
        quint64 gesture = 0;
        quint64 spent = 0;
    };

    qint64 timeOf(const QKeyEvent *event) const;

    QHash<int, Key> m_keys;
    QElapsedTimer m_clock;
};
