/*
 * Lists the transcript files below a set of root folders and tells cheaply whether a new listing
 * is worth making. list walks the folders, reuses the stored listing of a folder that seems
 * unchanged and examines the files again, while inotify watches collect events between walks.
 * mayHaveChanged drains those events and weighs them with the time since the last walk. For a
 * missing root, the nearest existing folder above it is watched instead. m_folders, m_watches and
 * m_watchByDir refer to one another, so a watch is removed through forget, which updates all
 * three.
 */
#include "core/indexlister.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder changed within this many seconds of being read may change again
// within the same timestamp tick, so its listing is not trusted yet.
constexpr time_t settleSeconds = 2;

constexpr uint32_t nameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t listedMask = nameEvents | IN_MODIFY | IN_ATTRIB | selfEvents | IN_ONLYDIR;
constexpr uint32_t aboveMask = IN_CREATE | IN_MOVED_TO | selfEvents | IN_ONLYDIR;

bool isTranscriptName(const char *name)
{
    const size_t length = std::strlen(name);
    // The length check asks for at least one character before the suffix.
    return length > 6 && std::strcmp(name + length - 6, ".jsonl") == 0;
}

bool isFolder(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

IndexLister::IndexLister() : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) { }

IndexLister::~IndexLister()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

QList<IndexLister::Entry> IndexLister::list(const QList<Root> &roots, double now)
{
    // Events read now are covered by this walk; later ones ask for the next.
    readEvents();
    clock_gettime(CLOCK_REALTIME, &m_wallNow);
    m_now = now;
    m_watchesComplete = true;
    // Every watch starts as unneeded; the walk marks those it still uses, and dropUnkeptWatches
    // removes the rest. Awaited names are gathered anew, since a missing root may have appeared.
    for (auto &[descriptor, watch] : m_watches) {
        watch.kept = false;
        if (watch.above)
            watch.awaited.clear();
    }
    m_seen.clear();
    QList<Entry> out;
    for (const Root &root : roots) {
        const std::string dir = QFile::encodeName(root.path).toStdString();
        if (isFolder(dir))
            walk(dir, root.kind, out);
        else
            watchAboveMissing(dir);
    }
    // Folders that are gone are forgotten.
    m_folders.swap(m_seen);
    m_seen.clear();
    // Comes after the swap, because forget updates the folder's record in the new m_folders.
    dropUnkeptWatches();
    m_fired = false;
    m_relistAll = false;
    m_lastWalk = now;
    m_walked = true;
    return out;
}

// Looks at events and times only, never at the folders, so true asks for a walk and does not prove
// a change.
bool IndexLister::mayHaveChanged(double now)
{
    readEvents();
    // A clock that went back counts as time passed.
    return !m_walked || !watchesHealthy() || m_fired || now - m_lastWalk >= walkSeconds || now < m_lastWalk;
}

bool IndexLister::read(const std::string &dir, Folder &folder) const
{
    DIR *handle = ::opendir(dir.c_str());
    if (!handle)
        return false;
    const int dirFd = ::dirfd(handle);
    while (const dirent *entry = ::readdir(handle)) {
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        // Some file systems do not report the type, so it is looked up. Links are not followed, so
        // a linked subfolder is not entered; a link with a transcript's name is kept, and walk
        // checks its target.
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        std::string path = dir + '/' + name;
        if (type == DT_DIR) {
            folder.folders.push_back(std::move(path));
        } else if (isTranscriptName(name)) {
            folder.filePaths.push_back(QFile::decodeName(path.c_str()));
            folder.files.push_back(std::move(path));
        }
    }
    ::closedir(handle);
    return true;
}

void IndexLister::walk(const std::string &dir, AgentKind kind, QList<Entry> &out)
{
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    Folder folder;
    const auto known = m_folders.find(dir);
    const auto listingAge = [&](const Folder &f) { return m_now - f.listedAt; };
    // A stored listing is reused only if it was settled, no event made it stale, the folder's time
    // is the same to the nanosecond and its age is below relistSeconds. A negative age, from a
    // clock set back, rules it out.
    if (known != m_folders.end() && known->second.settled && !known->second.stale && !m_relistAll
        && known->second.mtime.tv_sec == info.st_mtim.tv_sec && known->second.mtime.tv_nsec == info.st_mtim.tv_nsec
        && listingAge(known->second) >= 0 && listingAge(known->second) < relistSeconds) {
        folder = std::move(known->second);
    } else {
        if (known != m_folders.end())
            folder.watch = known->second.watch;
        folder.mtime = info.st_mtim;
        // With the wall clock at 100 s, a folder changed at 97 is settled, while one changed at 98
        // is not and is read again on the next walk.
        folder.settled = info.st_mtim.tv_sec < m_wallNow.tv_sec - settleSeconds;
        folder.listedAt = m_now;
        // Watched before it is read, so nothing added meanwhile goes unseen.
        if (folder.watch < 0)
            folder.watch = watch(dir, false);
        // Returning before m_seen is filled forgets the folder, so the next walk starts on it
        // afresh.
        if (!read(dir, folder)) {
            m_watchesComplete = false;
            return;
        }
    }
    // A reused listing may still lack a watch, for instance because the limit had been reached.
    if (folder.watch < 0)
        folder.watch = watch(dir, false);
    if (folder.watch < 0)
        m_watchesComplete = false;
    else
        m_watches[folder.watch].kept = true;

    for (size_t i = 0; i < folder.files.size(); ++i) {
        Entry entry;
        entry.path = folder.filePaths[i];
        entry.kind = kind;
        // Examined on every walk, because appending to a file does not change its folder's time. A
        // file that cannot be examined is still listed, without attributes.
        if (::stat(folder.files[i].c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode))
                continue;
            entry.hasAttributes = true;
            entry.size = qint64(info.st_size);
            entry.mtime = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
        }
        out.append(std::move(entry));
    }
    for (const std::string &sub : folder.folders)
        walk(sub, kind, out);
    m_seen.emplace(dir, std::move(folder));
}

int IndexLister::watch(const std::string &dir, bool above)
{
    if (m_inotify < 0)
        return -1;
    // A folder has one watch in one role, and asking for the other role gives -1. Once the old
    // watch is no longer used it is dropped after the walk, so a later walk can set the right
    // kind.
    if (const auto known = m_watchByDir.find(dir); known != m_watchByDir.end())
        return m_watches[known->second].above == above ? known->second : -1;
    if (m_watchLimit >= 0 && qsizetype(m_watches.size()) >= m_watchLimit)
        return -1;
    const int descriptor = ::inotify_add_watch(m_inotify, dir.c_str(), above ? aboveMask : listedMask);
    // The same folder reached by another path shares its watch: not trusted.
    if (descriptor < 0 || m_watches.count(descriptor))
        return -1;
    m_watches.emplace(descriptor, Watch{dir, above, {}, true});
    m_watchByDir.emplace(dir, descriptor);
    return descriptor;
}

void IndexLister::watchAboveMissing(const std::string &root)
{
    // The nearest existing folder above the root, watched for the next name
    // on the way down.
    std::string below = root;
    // With /a/b/c as root and only /a present, the first turn finds /a/b missing and the second
    // watches /a, awaiting the name b. The top folder / is not tried, so the search can end
    // without a watch.
    for (size_t slash = below.rfind('/'); slash != std::string::npos && slash > 0; slash = below.rfind('/')) {
        const std::string parent = below.substr(0, slash);
        if (isFolder(parent)) {
            const int descriptor = watch(parent, true);
            if (descriptor < 0) {
                m_watchesComplete = false;
                return;
            }
            Watch &w = m_watches[descriptor];
            w.kept = true;
            const std::string name = below.substr(slash + 1);
            if (std::find(w.awaited.begin(), w.awaited.end(), name) == w.awaited.end())
                w.awaited.push_back(name);
            return;
        }
        below = parent;
    }
    m_watchesComplete = false;
}

void IndexLister::readEvents()
{
    if (m_inotify < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (const char *at = buffer; at < buffer + n;) {
            inotify_event event;
            // Events vary in length: a header, then len bytes of zero-padded name. An event on the
            // watched folder itself has no name and is passed on with an empty one.
            std::memcpy(&event, at, sizeof event);
            handle(event.wd, event.mask, event.len > 0 ? at + sizeof event : "");
            at += sizeof event + event.len;
        }
    }
}

void IndexLister::handle(int descriptor, uint32_t mask, const char *name)
{
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost: every folder is read afresh.
        m_fired = true;
        m_relistAll = true;
        return;
    }
    const auto found = m_watches.find(descriptor);
    if (found == m_watches.end())
        return;
    const Watch &watch = found->second;
    // The folder was deleted or moved, or its watch has ended, so the descriptor no longer stands
    // for the stored path.
    if (mask & (selfEvents | IN_IGNORED)) {
        m_fired = true;
        forget(descriptor);
        return;
    }
    if (watch.above) {
        if (std::find(watch.awaited.begin(), watch.awaited.end(), name) != watch.awaited.end())
            m_fired = true;
        return;
    }
    // Names the walk would skip change nothing it lists.
    if (name[0] == '.' || (name[0] != '\0' && !(mask & IN_ISDIR) && !isTranscriptName(name)))
        return;
    m_fired = true;
    // Only added or removed names make the listing stale; for a changed file the next walk's fresh
    // stat is enough.
    if (mask & nameEvents) {
        if (const auto folder = m_folders.find(watch.dir); folder != m_folders.end())
            folder->second.stale = true;
    }
}

// Ending a watch makes the kernel queue IN_IGNORED for it; handle then finds no entry and skips
// the event.
void IndexLister::forget(int descriptor)
{
    const auto found = m_watches.find(descriptor);
    if (found == m_watches.end())
        return;
    ::inotify_rm_watch(m_inotify, descriptor);
    if (const auto folder = m_folders.find(found->second.dir); folder != m_folders.end()) {
        folder->second.watch = -1;
        folder->second.stale = true;
    }
    m_watchByDir.erase(found->second.dir);
    m_watches.erase(found);
}

void IndexLister::dropUnkeptWatches()
{
    // Collected first, because forget erases from m_watches and would invalidate the loop over it.
    std::vector<int> unkept;
    for (const auto &[descriptor, watch] : m_watches) {
        if (!watch.kept)
            unkept.push_back(descriptor);
    }
    for (const int descriptor : unkept)
        forget(descriptor);
}
