#pragma once
// The reply collector of the relay link: gathers received bytes from the first one on and
// delivers them as one packet when PacketSize bytes have arrived, or reports a time-out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/EventLoop.h"

/// Collects one reply packet by size with a time-out counted in ticks of 55 ms. Disabled it
/// ignores what arrives; it disables itself when it delivers a packet or times out. A frame
/// that StrayFrame names at the front of what arrived is dropped first (the time-out runs on).
class TModbusDataPacket {
public:
    static constexpr int TickMs = 55;
    /// StrayFrame's answer while the bytes so far may still become a stray frame.
    static constexpr size_t kUndecided = static_cast<size_t>(-1);

    explicit TModbusDataPacket(EventLoop* loop = nullptr);

    int PacketSize = 16;  ///< bytes that make a packet
    int TimeOut = 100;    ///< ticks of 55 ms from enabling to the time-out; 0: no time-out

    /// Enabling (again) empties the packet and starts the time-out afresh.
    void SetEnabled(bool on);
    /// Enabled without a time-out: the packet emptied, what comes collected (and stray frames
    /// dropped) until the owner decides otherwise. Called by OnPacket, it keeps the bytes that
    /// came after the packet delivered (another frame in the same bytes).
    void Listen();
    bool Enabled() const { return enabled_; }

    /// Bytes from the port. Bytes after a complete packet in the same call are dropped, unless
    /// OnPacket listens on (Listen).
    void Receive(const uint8_t* data, size_t size);
    /// Bytes collected so far.
    size_t Collected() const { return collected_.size(); }

    std::function<void(const uint8_t* data, size_t size)> OnPacket;
    std::function<void()> OnTimeout;
    /// Given the bytes collected so far: how many at their front are a frame that answers no
    /// request waited for and is dropped (0: none; kUndecided: wait for more bytes). Empty:
    /// none ever is.
    std::function<size_t(const uint8_t* data, size_t size)> StrayFrame;

private:
    void TimedOut();

    Timer timer_;
    std::vector<uint8_t> collected_;
    bool enabled_ = false;
    bool listened_ = false;  // Listen was called since the last packet
};
