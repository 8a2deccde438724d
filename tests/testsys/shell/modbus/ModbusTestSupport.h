#pragma once
// Helpers of the relay link tests: a virtual-time loop that lets bytes in flight on a
// pseudo-terminal arrive before time moves on, a transport over a file descriptor, a child
// program started and ended by its id, and a recorder of the link's hooks.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "testsys/shell/modbus/ModbusLink.h"
#include "testsys/shell/modbus/ModbusTransport.h"

/// Virtual time for tests over real descriptors: Run() advances time only while no watched
/// descriptor becomes readable within a short real wait, so a reply on its way through the
/// kernel is never overtaken by a time-out.
class SettlingLoop : public VirtualEventLoop {
public:
    int WatchReadable(int fd, Callback cb) override;
    void Unwatch(int id) override;

    /// Runs until done() holds with nothing left to read, or maxMs of virtual time passed;
    /// returns done().
    bool Run(const std::function<bool()>& done, int64_t maxMs);

private:
    bool WaitReadable(int realMs);
    std::map<int, int> fds_;  // watch id -> descriptor
};

/// Runs a real-time loop until done() holds or maxMs passed; returns done().
bool RunRealTime(PollEventLoop& loop, const std::function<bool()>& done, int64_t maxMs);

/// A transport over an open descriptor (the master side of a pty), owned and closed here.
class FdTransport : public TModbusTransport {
public:
    FdTransport(int fd, EventLoop& loop);
    ~FdTransport() override;

    void SetReceiver(Receiver receiver) override { receiver_ = std::move(receiver); }
    bool IsOpen() const override { return fd_ >= 0; }
    size_t OutFree() const override { return fd_ >= 0 ? OutFreeBytes : 0; }
    bool Write(const uint8_t* data, size_t size) override;
    void FlushInput() override;
    void Close() override;

    size_t OutFreeBytes = 4096;
    bool FailWrites = false;  ///< the next writes fail as a broken port would
    std::vector<std::vector<uint8_t>> Sent;

private:
    int fd_;
    EventLoop& loop_;
    int watch_ = 0;
    Receiver receiver_;
};

/// A pty whose master side is the test's; the slave path is for a program to open.
struct PtyPair {
    PtyPair();
    ~PtyPair();
    int master = -1;  ///< handed over to an FdTransport (which closes it) or closed here
    std::string slavePath;
};

/// A program started by the test and ended by its process id.
class ChildProgram {
public:
    ~ChildProgram() { Stop(); }
    /// Starts path with args; returns its first line of output (empty on failure).
    std::string Start(const std::string& path, const std::vector<std::string>& args,
                      int waitMs = 5000);
    void Stop();
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

/// Records the link's hooks and cursor as a list of events ("decode 0", "written 1" ...).
struct HookLog {
    explicit HookLog(TModbusLink& link);
    std::vector<std::string> events;
    std::vector<std::string> Only(const std::string& prefix) const;
};
