#pragma once
// An MRZS relay as the relay link sees it: a Modbus RTU slave with a register space that
// answers functions 1, 3, 4, 6 and 16 and the relay's own 30 (read, one more word in the reply)
// and 31 (write carrying the access word), with switches that spoil its replies.
//
// Pure bytes in, replies out; the pty glue (RelayEmulatorPty) puts it on a line. Its CRC is
// computed bit by bit, apart from the link's table-driven one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// Ways to spoil a reply.
struct TRelayFaults {
    bool WrongCrc = false;  ///< last CRC byte inverted
    bool WrongCount =
        false;  ///< read replies: byte count off by 2; writes: echoed register off by 1; CRC right
    bool ForeignAddress = false;  ///< answers as address + 1, CRC right
    bool Silent = false;          ///< no reply at all
    bool RefuseWrites = false;    ///< writes (6, 16, 31) answered with exception 4, nothing stored
    int LateMs = 0;               ///< reply this many milliseconds late
    int AtRequest = 0;            ///< 0: every request; n: only the n-th request counted from Arm()
    int Repeat = 1;  ///< with AtRequest n: the n-th request and the Repeat - 1 after it
    int Every = 0;   ///< with AtRequest n: again every Every requests after the n-th (0: once)
};

/// One reply to send, after DelayMs.
struct TRelayReply {
    std::vector<uint8_t> Bytes;
    int DelayMs = 0;
    size_t Request = 0;  ///< the request it answers: its index in TRelayEmulator::Log
};

/// A request the relay answered (or would have, but for a fault).
struct TRelayRequest {
    uint8_t Function = 0;
    uint16_t Start = 0;
    uint16_t CountOrValue = 0;
    bool operator==(const TRelayRequest&) const = default;
};

class TRelayEmulator {
public:
    explicit TRelayEmulator(uint8_t address = 1);

    uint8_t Address;
    std::vector<uint16_t> Registers;  ///< 65536 registers; function 1 reads them as words too
    uint16_t AccessWord = 0x5AA5;  ///< extra word of function-30 replies, required by function 31
    TRelayFaults Faults;
    /// Milliseconds the relay takes to answer a request (a fault's LateMs instead, where set).
    int AnswerMs = 0;
    /// A register that counts the requests the relay takes (a value of its own that changes
    /// between any two reads); -1: none.
    int CountingRegister = -1;
    std::vector<TRelayRequest> Log;  ///< every request addressed to this relay, in order
    /// The line loses the next request that this names on its way to the relay (it stays in
    /// Log): the relay neither takes nor answers it. Cleared once it has lost one.
    std::function<bool(const TRelayRequest&)> Lose;
    /// Counts the writes the relay took (functions 6, 16 and 31): a device built on the
    /// registers reads its settings again when it changed.
    uint64_t Generation = 0;

    /// Applies Faults from the next request on (AtRequest counts from here).
    void Arm(const TRelayFaults& faults);
    /// Bytes from the line; returns the replies they complete.
    std::vector<TRelayReply> Receive(const uint8_t* data, size_t size);

    static uint16_t Crc(const uint8_t* data, size_t size);

private:
    /// Length of the request at the head of the buffer, 0 while unknown, -1 when not a request.
    long FrameLength() const;
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);
    TRelayReply Spoil(std::vector<uint8_t> reply, uint8_t function);
    /// Whether the faults apply to the request just counted.
    bool Active() const;

    std::vector<uint8_t> buffer_;
    int counted_ = 0;
};
