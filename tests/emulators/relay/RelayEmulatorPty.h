#pragma once
// Puts an emulated relay on a pseudo-terminal: the relay sits on the master side, the link
// opens SlavePath() as it would open a serial port. The line can be pulled away (Vanish) and
// brought back on a new terminal (Open), as a relay whose cable or adapter is unplugged and
// plugged in again.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "RelayEmulator.h"
#include "platform/EventLoop.h"

class TRelayEmulatorPty {
public:
    /// relay is not owned; loop nullptr: the program's loop.
    explicit TRelayEmulatorPty(TRelayEmulator& relay, EventLoop* loop = nullptr);
    ~TRelayEmulatorPty();
    TRelayEmulatorPty(const TRelayEmulatorPty&) = delete;
    TRelayEmulatorPty& operator=(const TRelayEmulatorPty&) = delete;

    /// Creates the pty in raw mode (a line pulled away comes back on a new one); false with
    /// Error() set when it cannot.
    bool Open();
    /// Pulls the line away: the program's port on it hangs up, replies still on their way are
    /// lost, and the terminal is gone until the next Open. Its number stays taken meanwhile, so
    /// that no other program's new terminal appears under the old name.
    void Vanish();
    bool IsOpen() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& Error() const { return error_; }
    int MasterFd() const { return master_; }
    /// Late replies still waiting to be sent.
    size_t PendingReplies() const;
    /// A line that holds an answer: the reply to the `n`-th request from now (1: the next) is
    /// kept until a request that `release` names reaches the relay, and goes just before that
    /// request's own reply, as if the line delivered it right after the later request went.
    void HoldReply(int n, std::function<bool(const TRelayRequest&)> release);
    /// Replies held so far and not yet released.
    size_t HeldReplies() const { return held_.size(); }

private:
    void OnReadable();
    void Reply(TRelayReply reply);
    void Watch();
    void Send(const std::vector<uint8_t>& bytes);

    TRelayEmulator& relay_;
    EventLoop* loop_;
    int master_ = -1;
    int heldSlave_ = -1;  // keeps a vanished terminal's number taken
    int watch_ = 0;
    Timer reconnect_;  // looks for a new user of the slave side after a hang-up
    std::string slavePath_;
    std::string error_;
    struct Late {
        std::unique_ptr<Timer> timer;  // switched off once its reply is sent
    };
    std::list<Late> pending_;
    size_t holdRequest_ = SIZE_MAX;  // the request whose reply is held (its index in the log)
    std::function<bool(const TRelayRequest&)> release_;
    std::vector<std::vector<uint8_t>> held_;
};
