/*
 * Puts a link under test on real descriptors while the test decides how time moves. SettlingLoop
 * keeps its own map of watched descriptors, so that Run() can poll them for real before each step
 * of virtual time and hand arrived bytes to the callbacks first. FdTransport registers with the
 * loop it is given, which must outlive it: input goes from the watch to the receiver, output
 * straight to the descriptor. PtyPair supplies such a descriptor and the path of its other end,
 * ChildProgram runs a separate process, and HookLog turns the link's hooks into strings in call
 * order.
 */
#include "ModbusTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/BytesInFlight.h"

extern char** environ;

// ---- SettlingLoop ----

int SettlingLoop::WatchReadable(int fd, Callback cb) {
    const int id = VirtualEventLoop::WatchReadable(fd, std::move(cb));
    fds_[id] = fd;
    return id;
}

void SettlingLoop::Unwatch(int id) {
    fds_.erase(id);
    VirtualEventLoop::Unwatch(id);
}

bool SettlingLoop::WaitReadable(int realMs) {
    std::vector<pollfd> p;
    for (const auto& [id, fd] : fds_) p.push_back({fd, POLLIN, 0});
    if (p.empty()) return false;
    return ::poll(p.data(), p.size(), realMs) > 0;
}

bool SettlingLoop::Run(const std::function<bool()>& done, int64_t maxMs) {
    const int64_t end = NowMs() + maxMs;
    int64_t step = 5;
    int readable = 0;  // a descriptor that stays readable (a hang-up) must not stop the clock
    for (;;) {
        ProcessPending();
        // Up to 999 readable polls in a row hold the clock; the 1000th falls through and lets it
        // advance.
        if (WaitReadable(2) && ++readable < 1000) {
            step = 5;
            continue;
        }
        readable = 0;
        // Asked only after the descriptors went quiet, and before the deadline, so a condition met
        // exactly at the deadline still counts.
        if (done()) return true;
        if (NowMs() >= end) return false;
        // Quiet steps grow 5, 10, 20, 40, then 50 ms, cut so that the clock stops exactly at end.
        Advance(std::min(step, end - NowMs()));
        step = std::min<int64_t>(step * 2, 50);
    }
}

bool RunRealTime(PollEventLoop& loop, const std::function<bool()>& done, int64_t maxMs) {
    const int64_t end = loop.NowMs() + maxMs;
    while (!done() && loop.NowMs() < end) loop.RunOnce(10);
    return done();
}

// ---- FdTransport ----

FdTransport::FdTransport(int fd, EventLoop& loop) : fd_(fd), loop_(loop) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // Reads until nothing is left, which relies on O_NONBLOCK above: a blocking descriptor would
    // hang on the last read. Without a receiver the bytes are dropped.
    watch_ = loop_.WatchReadable(fd_, [this] {
        uint8_t buf[512];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            NoteBytesReceived(fd_, static_cast<size_t>(n));
            if (receiver_) receiver_(buf, static_cast<size_t>(n));
        }
    });
}

FdTransport::~FdTransport() {
    Close();
}

bool FdTransport::Write(const uint8_t* data, size_t size) {
    if (fd_ < 0 || FailWrites) return false;
    // Recorded before the first byte goes out, so a write that fails halfway is still listed,
    // while a refused one is not.
    Sent.emplace_back(data, data + size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        NoteBytesSent(fd_, static_cast<size_t>(n));
        done += static_cast<size_t>(n);
    }
    return true;
}

void FdTransport::FlushInput() {
    if (fd_ < 0) return;
    ::tcflush(fd_, TCIFLUSH);
    NoteInputFlushed(fd_);
}

void FdTransport::Close() {
    // The watch goes before the descriptor, so the loop never polls a closed one. Resetting both
    // fields lets the destructor call this again.
    if (watch_) loop_.Unwatch(watch_);
    watch_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// ---- PtyPair ----

PtyPair::PtyPair() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) == 0) slavePath = name;
    termios t{};
    if (::tcgetattr(master, &t) == 0) {  // applies to the slave side
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
    }
}

PtyPair::~PtyPair() {
    if (master >= 0) ::close(master);
}

// ---- ChildProgram ----

std::string ChildProgram::Start(const std::string& path, const std::vector<std::string>& args,
                                int waitMs) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    // posix_spawn returns its error instead of setting errno. The read end stays in out_ for
    // Stop() to close.
    if (rc != 0) {
        pid_ = -1;
        return {};
    }
    std::string line;
    pollfd p{out_, POLLIN, 0};
    // waitMs limits the wait for each byte, not for the line. On a time-out or end of output the
    // part read so far is returned.
    while (::poll(&p, 1, waitMs) > 0) {
        char c;
        if (::read(out_, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

void ChildProgram::Stop() {
    // The check matters because kill() with -1 would signal every process it may reach.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

// ---- HookLog ----

HookLog::HookLog(TModbusLink& link) {
    // The hooks capture this, so the log must stay in place for as long as the link can call them.
    link.OnModbusDecode = [this](uint16_t s) { events.push_back("decode " + std::to_string(s)); };
    link.OnModbusEncode = [this](uint16_t r) { events.push_back("encode " + std::to_string(r)); };
    link.OnModbusFailed = [this](int c) { events.push_back("failed " + std::to_string(c)); };
    link.OnModbusWritten = [this](uint8_t r) { events.push_back("written " + std::to_string(r)); };
    link.OnModbusWriteStart = [this] { events.push_back("writestart"); };
    link.OnBusyCursor = [this](bool b) { events.push_back(b ? "busy 1" : "busy 0"); };
}

std::vector<std::string> HookLog::Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}
