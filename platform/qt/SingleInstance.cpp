/*
 * Lets one copy of a program hold a lock file while later copies reach it over a local socket.
 * Start tries the lock first: the copy that gets it listens, and one that finds it held sends a
 * query line and waits for the reply line. Both names come from the key, so copies find each other
 * only with the same key and folder. Requests are answered from socket signals, so the running
 * copy has to be processing events.
 */
#include "platform/qt/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

constexpr char kQuery[] = "show\n";
constexpr char kReply[] = "shown\n";

QString SocketName(const QString& key) {
    // Local socket names are per user; keep them free of path characters.
    QString name = key;
    // For example, the key "my app" becomes "my_app".
    for (QChar& c : name)
        if (!c.isLetterOrNumber()) c = '_';
    return name;
}

}  // namespace

SingleInstance::SingleInstance(const QString& key, const QString& folder)
    : key_(key), folder_(folder) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lock_) lock_->unlock();
}

SingleInstance::Role SingleInstance::Start(int timeoutMs) {
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(SocketName(key_) + ".lock"));
    lock_->setStaleLockTime(0);  // a lock is stale only when its process is gone
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            // Another copy runs: ask it to show itself.
            QLocalSocket socket;
            socket.connectToServer(SocketName(key_));
            if (!socket.waitForConnected(timeoutMs)) return Role::NoAnswer;
            socket.write(kQuery);
            socket.flush();
            socket.waitForBytesWritten(timeoutMs);
            QByteArray answer;
            // The reply may arrive in pieces, so reading goes on until its newline, a timeout or a
            // lost connection.
            while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
                answer += socket.readAll();
            return answer == kReply ? Role::Second : Role::NoAnswer;
        }
        // With no lock object left, the destructor has nothing to unlock.
        lock_.reset();
        return Role::Unguarded;
    }
    server_ = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(SocketName(key_));  // a socket left by a killed copy
    // The lock alone makes this copy the sole one; without a listening socket, later copies get
    // NoAnswer.
    if (!server_->listen(SocketName(key_))) return Role::Sole;
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->readAll().contains('\n')) return;
                if (OnShowRequest) OnShowRequest();
                // The reply goes out after the callback returns, so the later copy's wait covers
                // the callback too.
                s->write(kReply);
                s->flush();
            });
        }
    });
    return Role::Sole;
}
