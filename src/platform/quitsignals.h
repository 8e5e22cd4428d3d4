#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into `received` on the thread that made the
// object, so a session manager's logout, `kill` or Ctrl+C in a terminal can
// take the same path as Quit. The handler only writes the signal's number to a
// pipe; the event loop reads it. One object at a time; the default actions come
// back when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the pipe or a handler could not be set up (the signals then
    // keep their default actions).
    bool isActive() const { return m_active; }

signals:
    void received(int signal);

private:
    void readPipe();

    int m_readEnd = -1;
    bool m_active = false;
    QSocketNotifier *m_notifier = nullptr;
};
