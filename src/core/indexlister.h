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
// folders are not followed. A folder whose own modification time has not
// changed since it was read (and had settled by then) is not read again.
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

    QList<Entry> list(const QList<Root> &roots);

private:
    struct Folder
    {
        timespec mtime{};
        bool settled = false;
        std::vector<std::string> files; // full paths, in the order the folder listed them
        std::vector<QString> filePaths;
        std::vector<std::string> folders;
    };

    void walk(const std::string &dir, AgentKind kind, QList<Entry> &out);
    bool read(const std::string &dir, Folder &folder) const;

    std::unordered_map<std::string, Folder> m_folders;
    std::unordered_map<std::string, Folder> m_seen;
    timespec m_now{};
};
