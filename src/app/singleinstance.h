#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// One running Tarnwick per user. The first process holds a lock file and a
// local socket in the user's runtime folder; a later process finds the lock
// taken, sends its request over the socket and exits. A lock left by a process
// that died is recovered.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // folder: where the lock and the socket live (the runtime folder by default).
    explicit SingleInstance(const QString &folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance and listens for requests.
    bool becomePrimary();
    // Sends a request to the running instance and waits at most timeoutMs in
    // all for its answer; true when it was delivered.
    bool sendToPrimary(const QByteArray &request, int timeoutMs = 1500);

    QString socketPath() const { return m_folder + QStringLiteral("/tarnwick.sock"); }
    QString lockPath() const { return m_folder + QStringLiteral("/tarnwick.lock"); }

signals:
    void requestReceived(const QByteArray &request);

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
