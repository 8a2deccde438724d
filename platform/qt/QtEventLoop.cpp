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
    const WaitUnderWay wait(*this);
    // The end is kept in nanoseconds: a millisecond clock read just before it ticks would end
    // the wait up to a millisecond early.
    const int64_t end = clock_->nsecsElapsed() + int64_t{ms} * 1'000'000;
    ProcessPending();
    for (int64_t left = end - clock_->nsecsElapsed(); left > 0;
         left = end - clock_->nsecsElapsed()) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>((left + 999'999) / 1'000'000), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}
