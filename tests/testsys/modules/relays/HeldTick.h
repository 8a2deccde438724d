#pragma once
// The program busy for a moment: a run's step timer held still for a while, as a tick comes
// late when the program has other work, while the test set and its line go on.

#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "platform/EventLoop.h"

class HeldTick {
public:
    /// Every millisecond `due` is asked which moment of the run has come (below 0: none); the
    /// first time each does, `tick` stops for `ms`, then runs again.
    HeldTick(VirtualEventLoop& loop, Timer& tick, std::function<int()> due, int ms = 250)
        : loop_(loop), tick_(tick), due_(std::move(due)), ms_(ms), watch_(1, {}, &loop) {
        watch_.OnTimer = [this] { Step(); };
        watch_.SetEnabled(true);
    }

    /// Whether the tick was held at that moment.
    bool Held(int moment) const { return held_.count(moment) != 0; }

private:
    void Step() {
        if (resumeAt_ >= 0) {
            if (loop_.NowMs() < resumeAt_) return;
            resumeAt_ = -1;
            tick_.SetEnabled(true);
            return;
        }
        const int moment = due_();
        if (moment < 0 || !held_.insert(moment).second) return;
        tick_.SetEnabled(false);
        resumeAt_ = loop_.NowMs() + ms_;
    }

    VirtualEventLoop& loop_;
    Timer& tick_;
    std::function<int()> due_;
    int ms_;
    Timer watch_;
    std::set<int> held_;
    int64_t resumeAt_ = -1;
};
