/*
 * Lets one process be the instance and carries one-line requests to it from later ones.
 * becomePrimary() takes the lock before it touches the socket; a process refused there calls
 * sendToPrimary(), whose line the constructor's connection handler reads, answers with "ok" and
 * emits as requestReceived. Both sides build their paths from m_folder, so they meet only when it
 * is the same.
 */
#include "app/singleinstance.h"

#include "platform/launcherfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <algorithm>

namespace {
constexpr int maxRequestBytes = 256;

QString defaultFolder()
{
    // Qt checks that the runtime folder is ours and private before naming it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? LauncherFolder::ensure() : runtime;
}
} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
    if (!folder.isEmpty()) {
        QDir().mkpath(m_folder);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request may arrive in pieces: wait for its newline, but drop a sender with
                // more than 256 bytes pending and none yet.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxRequestBytes)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(maxRequestBytes).trimmed();
                // The answer goes out before the signal, so "ok" means received, not carried out.
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                emit requestReceived(line);
            });
        }
    });
}

SingleInstance::~SingleInstance()
{
    // The socket closes while the lock is still held; m_lock releases it only when the members are
    // destroyed.
    m_server.close();
}

bool SingleInstance::becomePrimary()
{
    // Without a private folder there is no safe place for the lock: run alone.
    if (m_folder.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock whose owner process no longer runs is recovered by QLockFile;
    // age alone must never make the running instance's lock stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return false;
    // Only the lock's holder may do this: a socket file left by a dead process would make listen()
    // fail, while a running instance would lose its own.
    QLocalServer::removeServer(socketPath());
    return m_server.listen(socketPath());
}

bool SingleInstance::sendToPrimary(const QByteArray &request, int timeoutMs)
{
    if (m_folder.isEmpty())
        return false;
    // One deadline covers all steps: of 1500 ms, a connect that takes 400 leaves 1100 for the
    // write and the answer. The clamp keeps a negative value, which Qt's waits take as no limit,
    // from blocking forever.
    const QDeadlineTimer deadline(timeoutMs);
    const auto left = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(left()))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(left()))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}
