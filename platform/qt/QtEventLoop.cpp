#include "platform/qt/QtEventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

QtEventLoop::QtEventLoop() : clock_(std::make_unique<QElapsedTimer>()) {
    clock_->start();
    SetAppLoop(this);
}

QtEventLoop::~QtEventLoop() {
    if (&AppLoop() == this) SetAppLoop(nullptr);
    for (auto& [id, t] : timers_) delete t;
    for (auto& [id, n] : notifiers_) delete n;
}

int64_t QtEventLoop::NowMs() const {
    return clock_->elapsed();
}

int QtEventLoop::StartTimer(int intervalMs, Callback cb) {
    const int id = nextId_++;
    auto* t = new QTimer(this);
    t->setInterval(intervalMs);
    t->setTimerType(Qt::PreciseTimer);
    connect(t, &QTimer::timeout, this, [cb = std::move(cb)] { cb(); });
    t->start();
    timers_[id] = t;
    return id;
}

void QtEventLoop::StopTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

int QtEventLoop::WatchReadable(int fd, Callback cb) {
    const int id = nextId_++;
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(n, &QSocketNotifier::activated, this, [cb = std::move(cb)] { cb(); });
    notifiers_[id] = n;
    return id;
}

void QtEventLoop::Unwatch(int id) {
    auto it = notifiers_.find(id);
    if (it == notifiers_.end()) return;
    it->second->setEnabled(false);
    it->second->deleteLater();
    notifiers_.erase(it);
}

void QtEventLoop::ProcessPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventLoop::Delay(unsigned ms) {
    // Waits on the event loop instead of polling the clock: the windows stay alive and the
    // processor stays idle.
    const int64_t end = NowMs() + ms;
    ProcessPending();
    while (NowMs() < end) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(end - NowMs()), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}
