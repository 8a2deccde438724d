/*
 * Launches a program and ends it again, blocking the caller both times: up to five seconds for the
 * launch, and up to two seconds each for the polite and the forced stop. Only a process that did
 * start is kept, so Running and Terminate never meet a failed launch.
 */
#include "platform/qt/QtChildProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cerrno>

QtChildProcess::QtChildProcess() = default;

QtChildProcess::~QtChildProcess() {
    // The child outlives nothing of ours by accident: end it with us.
    Terminate();
}

bool QtChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                           int& errorCode) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    p->start(QString::fromStdString(program), list);
    if (!p->waitForStarted(5000)) {
        const QFileInfo info(QString::fromStdString(program));
        // Checked in order: no such path gives ENOENT, no execute permission gives EACCES, and the
        // rest, a timed-out launch included, gives -1.
        errorCode = !info.exists() ? ENOENT : !info.isExecutable() ? EACCES : -1;
        return false;
    }
    process_ = std::move(p);
    errorCode = 0;
    return true;
}

bool QtChildProcess::Running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

void QtChildProcess::Terminate() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(2000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    process_.reset();
}
