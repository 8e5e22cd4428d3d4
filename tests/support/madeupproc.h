#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

#include <unistd.h>

// Writes a file of a made-up procfs tree, replacing what was there.
inline void writeProcFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A process folder of a made-up procfs tree: its stat (short name, terminal
// and start time), comm and command line, and an `exe` link to `exe` when given
// (else argv[0] stands for the executable, as for another user's process).
// Written again for the same pid, it is that process after an exec.
inline void writeProcess(const QString &root, qint32 pid, quint32 ttyNr, double startSeconds, const QByteArray &cmdline,
                         const QString &exe = {})
{
    const QString folder = root + '/' + QString::number(pid);
    QVERIFY(QDir().mkpath(folder));
    const QByteArray name = cmdline.split(' ').first();
    const qint64 ticks = qint64(startSeconds * double(::sysconf(_SC_CLK_TCK)));
    writeProcFile(folder + "/stat",
                  QByteArray::number(pid) + " (" + name + ") S 1 " + QByteArray::number(pid) + ' '
                      + QByteArray::number(pid) + ' ' + QByteArray::number(ttyNr) + ' ' + QByteArray::number(pid)
                      + " 4194304 100 0 0 0 5 2 0 0 20 0 1 0 " + QByteArray::number(ticks) + " 20000000 3000\n");
    writeProcFile(folder + "/comm", name + '\n');
    writeProcFile(folder + "/cmdline", QByteArray(cmdline).replace(' ', '\0') + '\0');
    QFile::remove(folder + "/exe");
    if (!exe.isEmpty())
        QVERIFY(QFile::link(exe, folder + "/exe"));
}
