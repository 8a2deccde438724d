#pragma once
// What the relay link needs of its serial port: send, free transmit space, drop stale input,
// close, a handler for the bytes that arrive and one for a port that went away.

#include <cstddef>
#include <cstdint>
#include <functional>

/// The byte transport under the relay link (the relay port of the link data module).
class TModbusTransport {
public:
    using Receiver = std::function<void(const uint8_t* data, size_t size)>;

    virtual ~TModbusTransport() = default;

    /// Installs the handler of received bytes, called on the event loop; an empty one drops them.
    virtual void SetReceiver(Receiver receiver) = 0;
    /// Installs the handler of a port that went away by itself (a hang-up, an unplugged
    /// adapter), called on the event loop once the port is closed; an empty one removes it. A
    /// transport that cannot tell never calls it.
    virtual void SetFailureHandler(std::function<void()> handler) { (void)handler; }
    virtual bool IsOpen() const = 0;
    /// Free space of the transmit buffer, bytes.
    virtual size_t OutFree() const = 0;
    /// Sends the bytes; false when the port failed.
    virtual bool Write(const uint8_t* data, size_t size) = 0;
    /// Discards what has been received and not yet delivered.
    virtual void FlushInput() = 0;
    virtual void Close() = 0;
};
