#include "RelayEmulatorPty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/BytesInFlight.h"

TRelayEmulatorPty::TRelayEmulatorPty(TRelayEmulator& relay, EventLoop* loop)
    : relay_(relay), loop_(loop ? loop : &AppLoop()), reconnect_(50, nullptr, loop_) {
    // While nobody has the slave side open the master reports a hang-up on every poll; look
    // again now and then instead of spinning.
    reconnect_.OnTimer = [this] {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) {
            reconnect_.SetEnabled(false);
            Watch();
        }
    };
}

TRelayEmulatorPty::~TRelayEmulatorPty() {
    Vanish();
    if (heldSlave_ >= 0) ::close(heldSlave_);
}

void TRelayEmulatorPty::Vanish() {
    pending_.clear();
    held_.clear();
    reconnect_.SetEnabled(false);
    if (watch_) loop_->Unwatch(watch_);
    watch_ = 0;
    if (master_ < 0) return;
    if (heldSlave_ < 0)
        heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ::close(master_);
    master_ = -1;
}

bool TRelayEmulatorPty::Open() {
    Vanish();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = std::string("posix_openpt: ") + std::strerror(errno);
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("ptsname: ") + std::strerror(errno);
        return false;
    }
    slavePath_ = name;
    if (heldSlave_ >= 0) {  // the old terminal's number may go now
        ::close(heldSlave_);
        heldSlave_ = -1;
    }
    // Settings made on the master apply to the slave side: no echo, no translation.
    termios tio{};
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    NoteInputFlushed(master_);
    Watch();
    return true;
}

void TRelayEmulatorPty::Watch() {
    watch_ = loop_->WatchReadable(master_, [this] { OnReadable(); });
}

size_t TRelayEmulatorPty::PendingReplies() const {
    size_t n = 0;
    for (const Late& l : pending_) n += l.timer->Enabled() ? 1 : 0;
    return n;
}

void TRelayEmulatorPty::HoldReply(int n, std::function<bool(const TRelayRequest&)> release) {
    holdRequest_ = relay_.Log.size() + static_cast<size_t>(std::max(n, 1)) - 1;
    release_ = std::move(release);
}

void TRelayEmulatorPty::OnReadable() {
    uint8_t buf[512];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EIO) {  // the slave side was closed
            loop_->Unwatch(watch_);
            watch_ = 0;
            reconnect_.SetEnabled(true);
            return;
        }
        if (n <= 0) return;
        NoteBytesReceived(master_, static_cast<size_t>(n));
        const size_t first = relay_.Log.size();
        std::vector<TRelayReply> replies = relay_.Receive(buf, static_cast<size_t>(n));
        size_t next = 0;
        for (size_t i = first; i < relay_.Log.size(); ++i) {
            // Held replies go as the request that releases them reaches the relay (or is lost
            // on the way), before its own reply.
            if (!held_.empty() && release_ && release_(relay_.Log[i])) {
                for (const std::vector<uint8_t>& bytes : held_) Send(bytes);
                held_.clear();
                release_ = {};
            }
            for (; next < replies.size() && replies[next].Request == i; ++next)
                Reply(std::move(replies[next]));
        }
    }
}

void TRelayEmulatorPty::Reply(TRelayReply reply) {
    if (reply.Request == holdRequest_) {
        held_.push_back(std::move(reply.Bytes));
        holdRequest_ = SIZE_MAX;
        return;
    }
    if (reply.DelayMs <= 0) {
        Send(reply.Bytes);
        return;
    }
    // Timers that have fired are freed here, never inside their own handler.
    pending_.remove_if([](const Late& l) { return !l.timer->Enabled(); });
    auto timer = std::make_unique<Timer>(reply.DelayMs, nullptr, loop_);
    Timer* raw = timer.get();
    raw->OnTimer = [this, raw, bytes = std::move(reply.Bytes)] {
        raw->SetEnabled(false);
        Send(bytes);
    };
    raw->SetEnabled(true);
    pending_.push_back({std::move(timer)});
}

void TRelayEmulatorPty::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // line gone: the reply is lost, as on a cut cable
        NoteBytesSent(master_, static_cast<size_t>(n));
        done += static_cast<size_t>(n);
    }
}
