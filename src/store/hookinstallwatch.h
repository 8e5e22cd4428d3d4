#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Looks now and then whether our hooks are still in Claude Code's settings
// file. A look costs one stat while the file's size and modification time stay
// the same; when they change, the file (which may be large) is read and
// searched on a worker thread and the answer comes back on this object's thread.
class HookInstallWatch : public QObject
{
    Q_OBJECT
public:
    // isInstalled: the search itself (run off this thread).
    explicit HookInstallWatch(QString path, std::function<bool()> isInstalled, QObject *parent = nullptr);
    ~HookInstallWatch() override;

    // Starts a look unless one is running or the file is as last seen.
    void check();
    // The program has just set the state itself (it installed or removed the
    // hooks): a look started before reads an older file, so its answer is
    // dropped, and the next check reads the file again.
    void supersede();

signals:
    void checked(bool installed);

private:
    struct Seen;
    void finish(quint64 generation, bool installed, const Seen &seen);

    QString m_path;
    std::function<bool()> m_isInstalled;
    std::unique_ptr<Seen> m_seen;
    quint64 m_generation = 0;
    bool m_running = false;
};
