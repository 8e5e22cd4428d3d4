#pragma once

#include "platform/filemanager.h"

#include <QList>
#include <QString>

#include <utility>

// A file manager that records what it was asked to show.
class FakeFileManager : public FileManager
{
public:
    QList<std::pair<QString, bool>> shown; // path, is a folder
    bool show(const QString &path, bool isFolder) override
    {
        shown.append({path, isFolder});
        return true;
    }
};
