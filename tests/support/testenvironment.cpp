/*
 * Redirects the process's environment into temporary folders and puts it back. The constructor
 * makes the folders, then changes each variable through set(), which records the old value first;
 * the destructor replays those records before the temporary directory member goes.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TestEnvironment::TestEnvironment()
{
    // In test mode QStandardPaths would use its own test folders and ignore the XDG variables set
    // below.
    QStandardPaths::setTestModeEnabled(false);
    for (const QString &sub : {home(), dataHome(), configHome(), runtimeDir(), root() + "/cache"})
        QDir().mkpath(sub);
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("HOME", home());
    set("XDG_DATA_HOME", dataHome());
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_CACHE_HOME", root() + "/cache");
    set("XDG_RUNTIME_DIR", runtimeDir());
}

TestEnvironment::~TestEnvironment()
{
    // Newest first, so a name set twice would end with its oldest value; null marks a variable
    // that was unset.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second.isNull())
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
}

void TestEnvironment::set(const char *name, const QString &value)
{
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    qputenv(name, value.toUtf8());
}

QString TestEnvironment::writeHomeFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = home() + "/" + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}
