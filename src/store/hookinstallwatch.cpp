#include "store/hookinstallwatch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThreadPool>

#include <mutex>

struct HookInstallWatch::Seen
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;

    bool operator==(const Seen &) const = default;

    static Seen of(const QString &path)
    {
        const QFileInfo info(path);
        return {info.exists(), info.size(), info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0};
    }
};

// Whom a worker reports to: cleared when the watch goes, under the lock the
// worker holds while it posts, so it never posts to a deleted object.
struct HookInstallWatch::Owner
{
    std::mutex mutex;
    HookInstallWatch *watch = nullptr;
};

HookInstallWatch::HookInstallWatch(QString path, std::function<bool()> isInstalled, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_isInstalled(std::move(isInstalled))
    , m_owner(std::make_shared<Owner>())
{
    m_owner->watch = this;
}

HookInstallWatch::~HookInstallWatch()
{
    const std::lock_guard lock(m_owner->mutex);
    m_owner->watch = nullptr;
}

void HookInstallWatch::check()
{
    if (m_running)
        return;
    const Seen now = Seen::of(m_path);
    if (m_seen && *m_seen == now)
        return;
    m_running = true;
    QThreadPool::globalInstance()->start([owner = m_owner, search = m_isInstalled, now] {
        const bool installed = search();
        const std::lock_guard lock(owner->mutex);
        if (HookInstallWatch *watch = owner->watch)
            QMetaObject::invokeMethod(watch, [watch, installed, now] { watch->finish(installed, now); },
                                      Qt::QueuedConnection);
    });
}

void HookInstallWatch::finish(bool installed, const Seen &seen)
{
    m_running = false;
    m_seen = std::make_unique<Seen>(seen);
    emit checked(installed);
}
