#pragma once
// Time, timers, waits and file-descriptor readiness.
//
// Everything runs on one thread. The programs run on Qt's event loop; tests run on virtual
// time, where a 15-second time-out passes in microseconds; small tools run on a poll() loop.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

class Timer;

class EventLoop {
public:
    using Callback = std::function<void()>;

    EventLoop();
    /// Lets go of the timers still bound to it (they bind to the program's loop when started
    /// again) and uninstalls it when it is the program's loop: an object that outlives the
    /// loop it was made on never reaches the loop that is gone.
    virtual ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    /// Monotonic time in milliseconds.
    virtual int64_t NowMs() const = 0;

    /// Starts a periodic timer; returns its id (> 0).
    virtual int StartTimer(int intervalMs, Callback cb) = 0;
    virtual void StopTimer(int id) = 0;

    /// Calls cb whenever fd has data to read (or has hung up).
    virtual int WatchReadable(int fd, Callback cb) = 0;
    virtual void Unwatch(int id) = 0;

    /// One pass over what is pending: ready descriptors, due timers, window events.
    virtual void ProcessPending() = 0;

    /// Returns after at least ms milliseconds, processing events meanwhile.
    virtual void Delay(unsigned ms) = 0;

    /// The program's waits (Delay) under way now, one within another. A box shown meanwhile
    /// would hold each of them until it is answered: it is modal and the loop runs on under
    /// it, but what waits below it goes on only once it is answered.
    int WaitsUnderWay() const { return waits_ - boxes_; }
    /// Runs the loop `ms` as a modal box does while it stands (a test's box that a user reads
    /// for a while): no wait of the program's.
    void StandAsBox(unsigned ms);

    /// Whether the loop exists still (a loop that was destroyed is not).
    static bool Alive(const EventLoop* loop);

protected:
    /// Counts a wait under way while it lives: each loop's Delay holds one.
    class WaitUnderWay {
    public:
        explicit WaitUnderWay(EventLoop& loop) : loop_(loop) { ++loop_.waits_; }
        ~WaitUnderWay() { --loop_.waits_; }
        WaitUnderWay(const WaitUnderWay&) = delete;
        WaitUnderWay& operator=(const WaitUnderWay&) = delete;

    private:
        EventLoop& loop_;
    };

private:
    friend class Timer;
    std::set<Timer*> boundTimers_;  // the Timer objects that run on this loop
    int waits_ = 0;
    int boxes_ = 0;  // of waits_, the boxes standing (StandAsBox)
};

/// The loop the program runs on.
EventLoop& AppLoop();
/// Installs a loop (not owned); nullptr restores the built-in poll() loop.
void SetAppLoop(EventLoop* loop);

/// Waits at least ms milliseconds while the windows stay alive.
void Delay(uint16_t ms);

/// A periodic timer with an interval, an enabled switch and a handler. It runs on the loop it
/// was given, or on the program's loop of the time it was made; when that loop goes away
/// first, the timer stops and runs on the program's loop of the time it is started again.
class Timer {
public:
    explicit Timer(EventLoop* loop = nullptr);
    explicit Timer(int intervalMs, std::function<void()> onTimer = {}, EventLoop* loop = nullptr);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /// Changing the interval of a running timer restarts its period; 0 stops it.
    void SetInterval(int ms);
    int Interval() const { return interval_; }
    /// Switching on a running timer changes nothing.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    std::function<void()> OnTimer;

private:
    friend class EventLoop;
    void Bind(EventLoop* loop);
    void Restart();

    EventLoop* loop_ = nullptr;  // nullptr: its loop went away
    int interval_ = 1000;
    bool enabled_ = false;
    int id_ = 0;
};

/// Virtual time for tests: time moves only through Advance (or Delay from the code under test).
/// Descriptors are polled without waiting at every step.
class VirtualEventLoop : public EventLoop {
public:
    VirtualEventLoop();
    ~VirtualEventLoop() override;

    int64_t NowMs() const override { return now_; }
    int StartTimer(int intervalMs, Callback cb) override;
    void StopTimer(int id) override;
    int WatchReadable(int fd, Callback cb) override;
    void Unwatch(int id) override;
    void ProcessPending() override;
    /// Delay(0) is one pass over what is pending, like the other loops.
    void Delay(unsigned ms) override {
        const WaitUnderWay wait(*this);
        if (ms == 0)
            ProcessPending();
        else
            Advance(ms);
    }

    /// Moves time forward, firing each timer at its due time in order.
    void Advance(int64_t ms);
    /// Advances in steps of stepMs until pred holds or maxMs passed; returns pred().
    bool AdvanceUntil(const std::function<bool()>& pred, int64_t maxMs, int64_t stepMs = 1);
    /// The number of timers running.
    size_t ActiveTimers() const { return timers_.size(); }

private:
    struct TimerEntry {
        int interval;
        int64_t due;
        Callback cb;
        bool running = false;
    };
    struct Watch {
        int fd;
        Callback cb;
    };
    void PollDescriptors();
    bool FireNextDue(int64_t limit);

    /// One run of the loop (Advance, ProcessPending) on the stack: a run a handler made inside
    /// another adds its real time to nestedTime_.
    class Run {
    public:
        explicit Run(VirtualEventLoop& loop);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        VirtualEventLoop& loop_;
        std::chrono::steady_clock::time_point start_;
        std::chrono::steady_clock::duration nestedBefore_;
    };

    int64_t now_ = 0;
    int nextId_ = 1;
    std::map<int, TimerEntry> timers_;
    std::map<int, Watch> watches_;
    EventLoop* previous_;
    int depth_ = 0;  // runs on the stack
    /// Real time spent in runs made inside handlers of a run: waits for bytes in flight do not
    /// count it against the lines.
    std::chrono::steady_clock::duration nestedTime_{};
};

/// Real time on poll(): for the emulator programs and tools that have no windows.
class PollEventLoop : public EventLoop {
public:
    int64_t NowMs() const override;
    int StartTimer(int intervalMs, Callback cb) override;
    void StopTimer(int id) override;
    int WatchReadable(int fd, Callback cb) override;
    void Unwatch(int id) override;
    void ProcessPending() override { RunOnce(0); }
    void Delay(unsigned ms) override;

    /// Waits up to maxWaitMs for the next event and handles what is ready.
    void RunOnce(int maxWaitMs);
    /// Runs until Quit is called.
    void Run();
    void Quit() { quit_ = true; }

private:
    struct TimerEntry {
        int interval;
        int64_t due;
        Callback cb;
        bool running = false;
    };
    struct Watch {
        int fd;
        Callback cb;
    };

    int nextId_ = 1;
    bool quit_ = false;
    std::map<int, TimerEntry> timers_;
    std::map<int, Watch> watches_;
};
