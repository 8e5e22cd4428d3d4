#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR at folders inside one temporary directory for the lifetime
// of the object, so no test ever reads or writes the real home. The previous
// values come back on destruction.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + "/home"; }
    QString dataHome() const { return m_dir.path() + "/data"; }
    QString configHome() const { return m_dir.path() + "/config"; }
    QString runtimeDir() const { return m_dir.path() + "/run"; }

    // Writes bytes to a path below home (folders are created); returns the full path.
    QString writeHomeFile(const QString &relativePath, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
    void set(const char *name, const QString &value);
};
