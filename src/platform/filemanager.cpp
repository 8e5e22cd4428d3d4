/*
 * Turns a path into a request, then carries it out: a D-Bus call when the file manager service is
 * reachable, otherwise xdg-open on a folder. The choice sits in requestFor, which touches neither
 * the bus nor a process.
 */
#include "platform/filemanager.h"

#include "platform/dbusservice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

class FreedesktopFileManager : public FileManager
{
public:
    bool show(const QString &absolutePath, bool isFolder) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const Request request = requestFor(absolutePath, isFolder, DBusService::reachable(bus, fileManagerService));
        if (request.method == Request::openFolder) {
            // A folder handed to the opener always lands in a file manager.
            const QString opener = QStandardPaths::findExecutable("xdg-open");
            // True means only that the opener was found and started, not that a folder appeared.
            return !opener.isEmpty() && QProcess::startDetached(opener, {request.target});
        }
        QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, "/org/freedesktop/FileManager1",
                                                           fileManagerService,
                                                           request.method == Request::showFolders ? "ShowFolders"
                                                                                                  : "ShowItems");
        call << QStringList{request.target} << QString();
        // Queues the message without waiting for an answer, so an error from the service does not
        // show in the result.
        return bus.send(call);
    }
};

} // namespace

FileManager::Request FileManager::requestFor(const QString &absolutePath, bool isFolder, bool serviceAvailable)
{
    if (serviceAvailable)
        return {isFolder ? Request::showFolders : Request::showItems, QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)};
    // For the file /home/me/a.txt the target is /home/me; a folder is its own target.
    return {Request::openFolder, isFolder ? absolutePath : QFileInfo(absolutePath).absolutePath()};
}

FileManager &FileManager::system()
{
    static FreedesktopFileManager instance;
    return instance;
}
