/*
 * Switches start at login on and off by writing or deleting a single desktop file, with no other
 * record of the setting. isEnabled() therefore reads the file each time, and setEnabled() builds
 * its Exec line through execValue().
 */
#include "platform/loginitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace LoginItem {

QString autostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/tarnwick.desktop");
}

bool isEnabled()
{
    QFile file(autostartPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool hasExec = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("Exec=")))
            hasExec = true;
        else if (line.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0
                 || line.compare(QLatin1String("X-GNOME-Autostart-enabled=false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Reached only when no line switched the entry off, so a disabling line wins wherever it
    // stands. A file without an Exec line counts as off.
    return hasExec;
}

QString execValue(const QString &executablePath)
{
    // Inside a quoted argument the characters " ` $ \ take a backslash; the
    // desktop-entry string rules then double every backslash once more.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // This has to follow the loop, so that the backslashes added there are doubled too: a$b
    // becomes a\$b and then a\\$b, while one backslash in the path ends up as four.
    quoted.replace(u'\\', QLatin1String("\\\\"));
    quoted.replace(u'%', QLatin1String("%%"));
    return u'"' + quoted + u'"';
}

std::optional<QString> setEnabled(bool enabled, const QString &executablePath)
{
    const QString path = autostartPath();
    if (!enabled) {
        // A file that is already gone counts as success.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return QStringLiteral("Could not remove %1.").arg(path);
        return std::nullopt;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Could not create the folder %1.").arg(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Tarnwick\n"
        << "Comment=Companion for your AI coding agents\n"
        << "Exec=" << execValue(executablePath) << "\n"
        << "Icon=tarnwick\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // The stream buffers its text, so it must reach the file before commit() puts the new file in
    // place of the old one.
    out.flush();
    if (!file.commit())
        return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace LoginItem
