#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

// Runs one kind of scan off the GUI thread, one at a time, on a thread of its
// own: a scan that hangs (a process stuck in /proc, a dead mount) holds up only
// its own kind. Scans asked for while one runs fold into one follow-up, which
// runs the newest work once the running scan is done. A scan's work returns
// what to apply; that runs on this object's thread, unless the line has
// stopped by then.
class ScanLine : public QObject
{
public:
    using Apply = std::function<void()>;
    using Work = std::function<Apply()>;

    explicit ScanLine(const QString &name, QObject *parent = nullptr);
    // Waits for the running scan.
    ~ScanLine() override;

    void request(Work work);
    bool isRunning() const { return m_running; }

    // Quitting: drops the follow-up, takes no more requests and applies
    // nothing more, then waits for the running scan at most timeoutMs (-1:
    // as long as it takes). True when no scan runs any more.
    bool stop(int timeoutMs);

private:
    void start(Work work);
    void finished(const Apply &apply);

    QThreadPool m_pool;
    bool m_running = false;
    bool m_stopped = false;
    Work m_again; // the follow-up, while a scan runs
};
