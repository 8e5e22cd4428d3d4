/*
 * Repeats a detached install check when the watched file's existence, size or time has changed
 * since the last accepted result, one current check at a time.
 */
#include "store/hookinstallwatch.h"

#include "core/replyto.h"

#include <QDateTime>
#include <QFileInfo>

struct HookInstallWatch::Seen
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;

    bool operator==(const Seen &) const = default;

    static Seen of(const QString &path)
    {
        const QFileInfo info(path);
        // A missing file gets a fixed stamp, so continued absence counts as unchanged.
        return {info.exists(), info.size(), info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0};
    }
};

HookInstallWatch::HookInstallWatch(QString path, std::function<bool()> isInstalled, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_isInstalled(std::move(isInstalled))
{
}

// Defined here, where Seen is complete, as its unique_ptr requires.
HookInstallWatch::~HookInstallWatch() = default;

void HookInstallWatch::check()
{
    if (m_running)
        return;
    // Stamped before the check starts, so a write during it shows up as a change next time.
    const Seen now = Seen::of(m_path);
    if (m_seen && *m_seen == now)
        return;
    m_running = true;
    runDetached(this, m_isInstalled, [this, generation = m_generation, now](bool installed) {
        finish(generation, installed, now);
    });
}

void HookInstallWatch::supersede()
{
    // A check started under generation 4 finds 5 on its return and is ignored. Forgetting the
    // stamp makes the next check run even on an unchanged file.
    ++m_generation;
    m_running = false;
    m_seen.reset();
}

void HookInstallWatch::finish(quint64 generation, bool installed, const Seen &seen)
{
    // Leaves m_running alone, as it may belong to a newer check.
    if (generation != m_generation)
        return;
    m_running = false;
    m_seen = std::make_unique<Seen>(seen);
    emit checked(installed);
}
