#include "testsys/shell/modbus/ModbusDataPacket.h"

#include <algorithm>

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

void TModbusDataPacket::Receive(const uint8_t* data, size_t size) {
    if (!enabled_ || size == 0) return;
    const size_t want = static_cast<size_t>(std::max(1, PacketSize));
    const size_t take = std::min(size, want - collected_.size());
    collected_.insert(collected_.end(), data, data + take);
    if (collected_.size() < want) return;
    const std::vector<uint8_t> packet = std::move(collected_);
    SetEnabled(false);
    if (OnPacket) OnPacket(packet.data(), packet.size());
}

void TModbusDataPacket::TimedOut() {
    SetEnabled(false);
    if (OnTimeout) OnTimeout();
}
