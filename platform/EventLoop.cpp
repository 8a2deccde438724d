#include "platform/EventLoop.h"

#include "platform/BytesInFlight.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

PollEventLoop& BuiltInLoop() {
    static PollEventLoop loop;
    return loop;
}

EventLoop* current = nullptr;

std::set<const EventLoop*>& LiveLoops() {
    static std::set<const EventLoop*> loops;
    return loops;
}

// ---- bytes in flight on pseudo-terminals ----

// The end of a pseudo-terminal that a descriptor is: 2·N for the master of terminal N, 2·N + 1
// for its slave; -1 for anything else.
int64_t PtyEnd(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return -1;
    const unsigned maj = major(st.st_rdev);
    if (maj >= 136 && maj <= 143)  // the slaves' majors
        return 2 * (int64_t(maj - 136) * 256 + minor(st.st_rdev)) + 1;
    unsigned n = 0;
    if (::ioctl(fd, TIOCGPTN, &n) == 0) return 2 * int64_t(n);
    return -1;
}

struct InFlight {
    std::mutex lock;
    int virtualLoops = 0;
    int limitMs = 60000;
    HungLineHandler hungLine;
    std::map<int64_t, size_t> towards;  // bytes sent towards an end and not read there yet
    std::map<int64_t, int> readers;     // the descriptor last seen reading each end
};

InFlight& Flight() {
    static InFlight f;
    return f;
}

size_t PendingTowards(int64_t end) {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    auto it = f.towards.find(end);
    return it == f.towards.end() ? 0 : it->second;
}

void ForgetTowards(int64_t end) {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    f.towards.erase(end);
}

bool AnyInFlight() {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    return !f.towards.empty();
}

bool Tracking() {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    return f.virtualLoops > 0;
}

size_t Unread(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}

void NoteReader(int64_t end, int fd) {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    f.readers[end] = fd;
}

/// The bytes that lie unread at an end, read through the descriptor last seen reading it;
/// 0 when no descriptor reads it any more.
size_t UnreadAt(int64_t end) {
    int fd = -1;
    {
        InFlight& f = Flight();
        std::lock_guard g(f.lock);
        auto it = f.readers.find(end);
        if (it != f.readers.end()) fd = it->second;
    }
    // The descriptor may have been closed, and its number given to something else since.
    return fd >= 0 && PtyEnd(fd) == end ? Unread(fd) : 0;
}

// Whether bytes sent towards a watched pseudo-terminal have not reached it yet.
template <class WatchMap>
bool AnyMissing(const WatchMap& watches) {
    for (const auto& [id, w] : watches) {
        const int64_t end = PtyEnd(w.fd);
        if (end < 0) continue;
        const size_t pending = PendingTowards(end);
        if (pending > 0 && Unread(w.fd) < pending) return true;
    }
    return false;
}

/// "/dev/pts/7 (master side)": the terminal of an end and which side of it the end is.
std::string EndName(int64_t end) {
    return "/dev/pts/" + std::to_string(end / 2) + ((end & 1) ? " (slave side)" : " (master side)");
}

/// The terminals that owed bytes for the whole arrival limit: their handler hears of them, or
/// the standard error output.
void ReportHungLines(const std::vector<int64_t>& ends, const std::vector<size_t>& owed) {
    std::string what = "virtual time: a line hangs: ";
    for (size_t i = 0; i < ends.size(); ++i)
        what += (i ? ", " : "") + std::to_string(owed[i]) + " bytes in flight towards " +
                EndName(ends[i]);
    what += " did not come within " + std::to_string(ArrivalLimitMs()) + " ms";
    HungLineHandler handler;
    {
        InFlight& f = Flight();
        std::lock_guard g(f.lock);
        handler = f.hungLine;
    }
    if (handler)
        handler(what);
    else
        std::fprintf(stderr, "%s\n", what.c_str());
}

// Before a timer fires: bytes in flight towards watched pseudo-terminals are let arrive and
// dispatched, waiting in real time as long as they keep coming; a line on which none has come
// for the arrival limit hangs. `nested` is the real time the loop has spent in runs of itself
// that handlers made (a box, a run's pause): those runs let time pass.
template <class WatchMap>
void LetBytesArrive(WatchMap& watches, const std::function<void()>& dispatch,
                    const std::chrono::steady_clock::duration& nested) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline{};
    if (watches.empty() || !AnyInFlight()) return;
    // However steadily bytes move, one wait never takes longer than this: handlers that kept
    // answering each other without a timer between them would otherwise never let time pass.
    Clock::time_point lastResort = Clock::now() + std::chrono::milliseconds(std::min<int64_t>(
                                                      12 * int64_t(ArrivalLimitMs()), 60000));
    // The time the handlers take is none of the lines': a handler may run the loop itself for
    // longer than the limit on a loaded machine (a run waiting inside it), and send bytes just
    // before it returns. Only the time spent looking for the bytes counts against a line, and
    // the last resort runs on while the handlers let time pass.
    const auto handle = [&] {
        const Clock::time_point start = Clock::now();
        const Clock::duration nestedBefore = nested;
        dispatch();
        deadline += Clock::now() - start;
        lastResort += nested - nestedBefore;
    };
    size_t missingBefore = SIZE_MAX;  // bytes still on their way at the last look
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<int64_t> ends;
        std::vector<size_t> owed;
        bool arrivedUnread = false;
        size_t missing = 0;
        for (const auto& [id, w] : watches) {
            const int64_t end = PtyEnd(w.fd);
            if (end < 0) continue;
            const size_t pending = PendingTowards(end);
            if (pending == 0) continue;
            const size_t unread = Unread(w.fd);
            if (unread >= pending) {
                arrivedUnread = true;
                continue;
            }
            waiting.push_back({w.fd, POLLIN, 0});
            ends.push_back(end);
            owed.push_back(pending - unread);
            missing += pending - unread;
        }
        if (waiting.empty()) {
            // Bytes that came after the last dispatch are read before the timer fires, too;
            // what their handlers answer at once is let arrive in turn.
            if (!arrivedUnread) return;
            handle();
            if (!AnyMissing(watches)) return;
            missingBefore = SIZE_MAX;  // the answers' limit counts from now
            continue;
        }
        // The limit counts from the last bytes that arrived: a long transfer on a loaded
        // machine goes on as long as it moves. (Bytes sent meanwhile raise the count; the
        // next arrival counts from there.)
        if (missing < missingBefore)
            deadline = Clock::now() + std::chrono::milliseconds(ArrivalLimitMs());
        missingBefore = missing;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ReportHungLines(ends, owed);
            for (int64_t end : ends) ForgetTowards(end);  // lost on the way
            return;
        }
        if (Clock::now() >= lastResort) {
            for (int64_t end : ends) ForgetTowards(end);
            // Said aloud: a test that fails next shows why in its log.
            std::fprintf(stderr,
                         "virtual time: %zu bytes in flight taken as lost (the exchange went on "
                         "past the last resort)\n",
                         missing);
            return;
        }
        ::poll(waiting.data(), waiting.size(), static_cast<int>(std::min<int64_t>(left, 10)));
        for (size_t i = 0; i < waiting.size(); ++i)
            if (waiting[i].revents & (POLLHUP | POLLERR)) ForgetTowards(ends[i]);  // nobody sends
        handle();
    }
}

// Calls the handler of every watched descriptor that is readable, once.
template <class WatchMap>
void DispatchReady(WatchMap& watches, int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& [id, w] : watches) {
        fds.push_back({w.fd, POLLIN, 0});
        ids.push_back(id);
    }
    if (fds.empty()) return;
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto it = watches.find(ids[i]);
        if (it == watches.end()) continue;  // removed by an earlier handler
        auto cb = it->second.cb;
        cb();
    }
}

// Fires one timer that is due at or before `limit`; returns false when none is.
template <class TimerMap>
bool FireOneDue(TimerMap& timers, int64_t limit, int64_t& now, bool moveClock) {
    auto best = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.running || it->second.due > limit) continue;
        if (best == timers.end() || it->second.due < best->second.due) best = it;
    }
    if (best == timers.end()) return false;
    const int id = best->first;
    if (moveClock && best->second.due > now) now = best->second.due;
    best->second.due += std::max(1, best->second.interval);
    best->second.running = true;
    auto cb = best->second.cb;
    cb();
    auto again = timers.find(id);
    if (again != timers.end()) again->second.running = false;
    return true;
}

}  // namespace

EventLoop::EventLoop() {
    LiveLoops().insert(this);
}

EventLoop::~EventLoop() {
    for (Timer* t : boundTimers_) {
        t->loop_ = nullptr;
        t->id_ = 0;
        t->enabled_ = false;
    }
    LiveLoops().erase(this);
    if (current == this) current = nullptr;
}

void EventLoop::StandAsBox(unsigned ms) {
    struct Standing {
        int& boxes;
        explicit Standing(int& b) : boxes(b) { ++boxes; }
        ~Standing() { --boxes; }
    } standing(boxes_);
    Delay(ms);
}

bool EventLoop::Alive(const EventLoop* loop) {
    return loop && LiveLoops().count(loop) > 0;
}

EventLoop& AppLoop() {
    return current ? *current : BuiltInLoop();
}

void SetAppLoop(EventLoop* loop) {
    current = loop;
}

void Delay(uint16_t ms) {
    AppLoop().Delay(ms);
}

void NoteBytesSent(int fd, size_t count) {
    if (count == 0 || !Tracking()) return;
    const int64_t end = PtyEnd(fd);
    if (end < 0) return;
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    f.towards[end ^ 1] += count;
}

void NoteBytesReceived(int fd, size_t count) {
    if (count == 0 || !Tracking()) return;
    const int64_t end = PtyEnd(fd);
    if (end < 0) return;
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    f.readers[end] = fd;
    auto it = f.towards.find(end);
    if (it == f.towards.end()) return;  // written by someone who did not say so
    if (it->second <= count)
        f.towards.erase(it);
    else
        it->second -= count;
}

void NoteInputFlushed(int fd) {
    if (!Tracking()) return;
    const int64_t end = PtyEnd(fd);
    if (end < 0) return;
    NoteReader(end, fd);
    ForgetTowards(end);
}

void NoteOutputFlushed(int fd) {
    if (!Tracking()) return;
    const int64_t end = PtyEnd(fd);
    if (end < 0) return;
    // A pseudo-terminal's output flush drops what the kernel has not yet moved into the other
    // end's input; what is there stays to be read.
    const int64_t other = end ^ 1;
    const size_t left = UnreadAt(other);
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    auto it = f.towards.find(other);
    if (it == f.towards.end()) return;
    it->second = std::min(it->second, left);
    if (it->second == 0) f.towards.erase(it);
}

int ArrivalLimitMs() {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    return f.limitMs;
}

HungLineHandler SetHungLineHandler(HungLineHandler handler) {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    std::swap(f.hungLine, handler);
    return handler;
}

void SetArrivalLimitMs(int ms) {
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    f.limitMs = ms;
}

size_t BytesInFlightTowards(int fd) {
    const int64_t end = PtyEnd(fd);
    if (end < 0) return 0;
    const size_t pending = PendingTowards(end);
    const size_t unread = Unread(fd);
    return pending > unread ? pending - unread : 0;
}

// ---- Timer ----

Timer::Timer(EventLoop* loop) {
    Bind(loop ? loop : &AppLoop());
}

Timer::Timer(int intervalMs, std::function<void()> onTimer, EventLoop* loop)
    : OnTimer(std::move(onTimer)), interval_(intervalMs) {
    Bind(loop ? loop : &AppLoop());
}

Timer::~Timer() {
    if (!loop_) return;
    if (id_) loop_->StopTimer(id_);
    loop_->boundTimers_.erase(this);
}

void Timer::Bind(EventLoop* loop) {
    loop_ = loop;
    loop_->boundTimers_.insert(this);
}

void Timer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Restart();
}

void Timer::Restart() {
    if (id_) {
        loop_->StopTimer(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        if (!loop_) Bind(&AppLoop());
        id_ = loop_->StartTimer(interval_, [this] {
            if (OnTimer) OnTimer();
        });
    }
}

// ---- VirtualEventLoop ----

VirtualEventLoop::VirtualEventLoop() : previous_(current) {
    SetAppLoop(this);
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    ++f.virtualLoops;
}

VirtualEventLoop::~VirtualEventLoop() {
    if (current == this) SetAppLoop(Alive(previous_) ? previous_ : nullptr);
    InFlight& f = Flight();
    std::lock_guard g(f.lock);
    if (--f.virtualLoops == 0) {
        f.towards.clear();
        f.readers.clear();
    }
}

int VirtualEventLoop::StartTimer(int intervalMs, Callback cb) {
    const int id = nextId_++;
    timers_[id] = {intervalMs, now_ + std::max(1, intervalMs), std::move(cb)};
    return id;
}

void VirtualEventLoop::StopTimer(int id) {
    timers_.erase(id);
}

int VirtualEventLoop::WatchReadable(int fd, Callback cb) {
    const int id = nextId_++;
    watches_[id] = {fd, std::move(cb)};
    const int64_t end = PtyEnd(fd);
    if (end >= 0) NoteReader(end, fd);
    return id;
}

void VirtualEventLoop::Unwatch(int id) {
    watches_.erase(id);
}

void VirtualEventLoop::PollDescriptors() {
    DispatchReady(watches_, 0);
}

bool VirtualEventLoop::FireNextDue(int64_t limit) {
    LetBytesArrive(
        watches_, [this] { PollDescriptors(); }, nestedTime_);
    return FireOneDue(timers_, limit, now_, true);
}

VirtualEventLoop::Run::Run(VirtualEventLoop& loop)
    : loop_(loop), start_(std::chrono::steady_clock::now()), nestedBefore_(loop.nestedTime_) {
    ++loop_.depth_;
}

VirtualEventLoop::Run::~Run() {
    // A run inside a handler adds its whole time once, the runs nested in it included.
    if (--loop_.depth_ > 0)
        loop_.nestedTime_ = nestedBefore_ + (std::chrono::steady_clock::now() - start_);
}

void VirtualEventLoop::ProcessPending() {
    const Run run(*this);
    PollDescriptors();
    while (FireNextDue(now_)) {
    }
}

void VirtualEventLoop::Advance(int64_t ms) {
    const Run run(*this);
    const int64_t target = now_ + std::max<int64_t>(0, ms);
    PollDescriptors();
    while (FireNextDue(target)) PollDescriptors();
    if (now_ < target) now_ = target;
    PollDescriptors();
    // What was sent up to the target, and answered at once, has been taken in on return:
    // a check after Advance never races bytes still crossing a terminal in real time.
    LetBytesArrive(
        watches_, [this] { PollDescriptors(); }, nestedTime_);
}

bool VirtualEventLoop::AdvanceUntil(const std::function<bool()>& pred, int64_t maxMs,
                                    int64_t stepMs) {
    const int64_t end = now_ + maxMs;
    ProcessPending();
    while (!pred()) {
        if (now_ >= end) return false;
        Advance(std::min(stepMs, end - now_));
    }
    return true;
}

// ---- PollEventLoop ----

int64_t PollEventLoop::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int PollEventLoop::StartTimer(int intervalMs, Callback cb) {
    const int id = nextId_++;
    timers_[id] = {intervalMs, NowMs() + std::max(1, intervalMs), std::move(cb)};
    return id;
}

void PollEventLoop::StopTimer(int id) {
    timers_.erase(id);
}

int PollEventLoop::WatchReadable(int fd, Callback cb) {
    const int id = nextId_++;
    watches_[id] = {fd, std::move(cb)};
    return id;
}

void PollEventLoop::Unwatch(int id) {
    watches_.erase(id);
}

void PollEventLoop::RunOnce(int maxWaitMs) {
    int64_t now = NowMs();
    int wait = maxWaitMs;
    for (const auto& [id, t] : timers_)
        if (!t.running)
            wait = static_cast<int>(std::min<int64_t>(wait, std::max<int64_t>(0, t.due - now)));
    if (watches_.empty()) {
        if (wait > 0) ::poll(nullptr, 0, wait);
    } else {
        DispatchReady(watches_, wait);
    }
    now = NowMs();
    while (FireOneDue(timers_, now, now, false)) {
    }
}

void PollEventLoop::Delay(unsigned ms) {
    const WaitUnderWay wait(*this);
    // Kept in microseconds: a millisecond clock read just before it ticks would end the wait up
    // to a millisecond early.
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(ms);
    do {
        const auto left = ceil<milliseconds>(end - steady_clock::now()).count();
        RunOnce(static_cast<int>(std::max<int64_t>(0, left)));
    } while (steady_clock::now() < end);
}

void PollEventLoop::Run() {
    quit_ = false;
    while (!quit_) RunOnce(1000);
}
