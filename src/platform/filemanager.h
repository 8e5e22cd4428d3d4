#pragma once

#include <QString>
#include <QStringList>

// Shows folders and files in the user's file manager. It never opens a file
// itself: a file is shown selected in its folder, or only its folder opens.
class FileManager
{
public:
    virtual ~FileManager() = default;
    virtual bool show(const QString &absolutePath, bool isFolder) = 0;
    static FileManager &system();

    // What the system implementation does for a path.
    struct Request
    {
        enum Method { showFolders, showItems, openFolder } method = openFolder;
        QString target; // a file URL for the D-Bus methods, a folder path for openFolder
        bool operator==(const Request &) const = default;
    };
    static Request requestFor(const QString &absolutePath, bool isFolder, bool serviceAvailable);
};
