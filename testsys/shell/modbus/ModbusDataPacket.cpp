#include "testsys/shell/modbus/ModbusDataPacket.h"

#include <algorithm>

namespace {

/// The longest frame of the relay link (a reply of 125 registers and its frame bytes).
constexpr size_t kMaxStrayFrame = 256;

}  // namespace

TModbusDataPacket::TModbusDataPacket(EventLoop* loop) : timer_(loop) {
    timer_.OnTimer = [this] { TimedOut(); };
}

void TModbusDataPacket::SetEnabled(bool on) {
    enabled_ = on;
    collected_.clear();
    timer_.SetEnabled(false);
    if (on && TimeOut > 0) {
        timer_.SetInterval(TimeOut * TickMs);
        timer_.SetEnabled(true);
    }
}

void TModbusDataPacket::Listen() {
    enabled_ = true;
    listened_ = true;
    collected_.clear();
    timer_.SetEnabled(false);
}

void TModbusDataPacket::Receive(const uint8_t* data, size_t size) {
    if (!enabled_ || size == 0) return;
    const size_t want = static_cast<size_t>(std::max(1, PacketSize));
    // A stray frame may be longer than the packet, and another frame may follow the packet in
    // the same bytes: their bytes are kept until they are told.
    const size_t cap = want + kMaxStrayFrame;
    const size_t room = cap - std::min(collected_.size(), cap);
    collected_.insert(collected_.end(), data, data + std::min(size, room));
    while (StrayFrame && !collected_.empty()) {
        const size_t stray = StrayFrame(collected_.data(), collected_.size());
        if (stray == kUndecided) return;
        if (stray == 0) break;
        const size_t drop = std::min(stray, collected_.size());
        collected_.erase(collected_.begin(), collected_.begin() + static_cast<long>(drop));
    }
    if (collected_.size() < want) return;
    std::vector<uint8_t> packet = std::move(collected_);
    const std::vector<uint8_t> tail(packet.begin() + static_cast<long>(want), packet.end());
    packet.resize(want);
    SetEnabled(false);
    listened_ = false;
    if (OnPacket) OnPacket(packet.data(), packet.size());
    // A handler that listens on hears what came after the packet; otherwise it is dropped.
    if (listened_ && enabled_ && !tail.empty()) Receive(tail.data(), tail.size());
}

void TModbusDataPacket::TimedOut() {
    SetEnabled(false);
    if (OnTimeout) OnTimeout();
}
