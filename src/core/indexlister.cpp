#include "core/indexlister.h"

#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A folder changed within this many seconds of being read may change again
// within the same timestamp tick, so its listing is not trusted yet.
constexpr time_t settleSeconds = 2;

bool isTranscriptName(const char *name)
{
    const size_t length = std::strlen(name);
    return length > 6 && std::strcmp(name + length - 6, ".jsonl") == 0;
}

} // namespace

QList<IndexLister::Entry> IndexLister::list(const QList<Root> &roots)
{
    clock_gettime(CLOCK_REALTIME, &m_now);
    m_seen.clear();
    QList<Entry> out;
    for (const Root &root : roots)
        walk(QFile::encodeName(root.path).toStdString(), root.kind, out);
    // Folders that are gone are forgotten.
    m_folders.swap(m_seen);
    m_seen.clear();
    return out;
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
    if (known != m_folders.end() && known->second.settled && known->second.mtime.tv_sec == info.st_mtim.tv_sec
        && known->second.mtime.tv_nsec == info.st_mtim.tv_nsec) {
        folder = std::move(known->second);
    } else {
        folder.mtime = info.st_mtim;
        folder.settled = info.st_mtim.tv_sec < m_now.tv_sec - settleSeconds;
        if (!read(dir, folder))
            return;
    }
    for (size_t i = 0; i < folder.files.size(); ++i) {
        Entry entry;
        entry.path = folder.filePaths[i];
        entry.kind = kind;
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
