#pragma once

#include "core/agentkind.h"

#include <QList>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

#include <ctime>

// Lists the *.jsonl files below the transcript folders, with one stat per file
// for its size and modification time. Hidden names are skipped and links to
// folders are not followed.
//
// A folder whose own modification time has not changed since it was read (and
// had settled by then) is not read again, unless a watch saw a name come or go
// in it or its listing is older than relistSeconds: some mounts never change a
// folder's time.
//
// Every listed folder is watched (inotify), and so is the nearest existing
// folder above a missing root, so that mayHaveChanged() can tell that nothing
// happened without a walk. When a watch cannot be set, every call says a walk
// is needed, as without watches.
class IndexLister
{
public:
    struct Root
    {
        QString path;
        AgentKind kind;
    };
    struct Entry
    {
        QString path;
        AgentKind kind = AgentKind::claude;
        bool hasAttributes = false; // false when the file's size and time could not be read
        qint64 size = 0;
        double mtime = 0; // seconds since 1970
    };

    // Even with healthy watches, a walk at least this often.
    static constexpr double walkSeconds = 60;
    // Each folder is read afresh at least this often, whatever its time says.
    static constexpr double relistSeconds = 180;

    IndexLister();
    ~IndexLister();
    IndexLister(const IndexLister &) = delete;
    IndexLister &operator=(const IndexLister &) = delete;

    // Walks the roots. now: seconds, from the caller's clock, for the ages above.
    QList<Entry> list(const QList<Root> &roots, double now);

    // False only when every folder of the last walk is watched, no watch has
    // fired since and that walk is younger than walkSeconds.
    bool mayHaveChanged(double now);

    // At most this many watches (a smaller system limit, for tests); negative: no limit.
    void setWatchLimit(int limit) { m_watchLimit = limit; }
    // Every folder of the last walk, and the folder above each missing root, is watched.
    bool watchesHealthy() const { return m_inotify >= 0 && m_watchesComplete; }

private:
    struct Folder
    {
        timespec mtime{};
        bool settled = false;
        double listedAt = 0;
        int watch = -1;
        bool stale = false; // a watch saw a name come or go
        std::vector<std::string> files; // full paths, in the order the folder listed them
        std::vector<QString> filePaths;
        std::vector<std::string> folders;
    };
    struct Watch
    {
        std::string dir;
        bool above = false; // a folder above a missing root, not a listed one
        std::vector<std::string> awaited; // above only: the names that count

        bool kept = false; // still wanted after the current walk
    };

    void walk(const std::string &dir, AgentKind kind, QList<Entry> &out);
    bool read(const std::string &dir, Folder &folder) const;
    int watch(const std::string &dir, bool above);
    void watchAboveMissing(const std::string &root);
    void readEvents();
    void handle(int descriptor, uint32_t mask, const char *name);
    void forget(int descriptor);
    void dropUnkeptWatches();

    std::unordered_map<std::string, Folder> m_folders;
    std::unordered_map<std::string, Folder> m_seen;
    std::unordered_map<int, Watch> m_watches;
    std::unordered_map<std::string, int> m_watchByDir;
    timespec m_wallNow{};
    double m_now = 0;
    double m_lastWalk = 0;
    bool m_walked = false;
    int m_inotify = -1;
    int m_watchLimit = -1;
    bool m_watchesComplete = false;
    bool m_fired = false;
    bool m_relistAll = false;
};
