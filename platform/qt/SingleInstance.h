#pragma once
// Keeps one copy of a program running: the first copy holds a lock file and listens on a local
// socket; a later copy asks it to show itself, waits for its answer and then ends.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Sole,       // the lock is ours: this copy runs and answers later copies
        Second,     // another copy runs and answered: this copy should end
        NoAnswer,   // another copy holds the lock but did not answer in time
        Unguarded,  // the lock could not be created: this copy runs without a guard
    };

    /// `key` names the lock and the socket; `folder` holds the lock file.
    SingleInstance(const QString& key, const QString& folder);
    ~SingleInstance() override;

    /// Decides the role of this copy; for a second copy, asks the first to show itself and waits
    /// at most timeoutMs for its answer.
    Role Start(int timeoutMs = 3000);

    /// Called in the running copy when a later copy asks it to show itself.
    std::function<void()> OnShowRequest;

private:
    QString key_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};
