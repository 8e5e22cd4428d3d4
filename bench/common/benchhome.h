#pragma once

#include <QTemporaryDir>

// A fresh home for a benchmark, made before its application object: HOME and
// the XDG folders point into a temporary folder that goes with it, and the
// program draws offscreen.
class BenchHome
{
public:
    BenchHome()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, m_folder.path().toUtf8());
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};
