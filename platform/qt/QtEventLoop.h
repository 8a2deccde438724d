#pragma once
// The program's event loop on Qt: timers, descriptor readiness and waits that keep the
// windows alive.

#include <QObject>

#include <map>
#include <memory>

#include "platform/EventLoop.h"

class QTimer;
class QSocketNotifier;
class QElapsedTimer;

class QtEventLoop : public QObject, public EventLoop {
    Q_OBJECT
public:
    QtEventLoop();
    ~QtEventLoop() override;

    int64_t NowMs() const override;
    int StartTimer(int intervalMs, Callback cb) override;
    void StopTimer(int id) override;
    int WatchReadable(int fd, Callback cb) override;
    void Unwatch(int id) override;
    void ProcessPending() override;
    void Delay(unsigned ms) override;

private:
    int nextId_ = 1;
    std::unique_ptr<QElapsedTimer> clock_;
    std::map<int, QTimer*> timers_;
    std::map<int, QSocketNotifier*> notifiers_;
};
