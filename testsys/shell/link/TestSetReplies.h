#pragma once
// What the test set sends back: framed reports.
//
//   start 0x7E | type (1) | length n (1, 0..64) | payload (n) | checksum (2)
//
// The checksum is CRC-16/CCITT (polynomial 0x1021, initial value 0xFFFF, no reflection) over
// type, length and payload, low byte first. Multi-byte fields are little-endian; times are
// unsigned 32-bit counts of 10 us since the launch. The reader takes bytes in any portions,
// skips what does not start a frame, and drops (and counts) every frame whose type is unknown,
// whose length or checksum is wrong or whose fields are out of range, then looks for the next
// start byte right after the rejected one, so a good frame behind noise or behind a cut frame
// is still found. docs/testset-protocol.md lists the types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ByteStream.h"

constexpr uint8_t ReplyStart = 0x7E;
constexpr size_t ReplyMaxPayload = 64;
constexpr size_t ReplyOverhead = 5;     // start, type, length, checksum
constexpr double ReplyTimeUnit = 1e-5;  // s per count of a time field

enum class ReplyType : uint8_t {
    Status = 0x01,
    RegimeStart = 0x02,
    RegimeEnd = 0x03,
    RunReset = 0x04,
    RunTime = 0x05,
    InputState = 0x06,
    InputEvents = 0x07,
    OutputState = 0x08,
    StepTime = 0x09,
    OutputApplied = 0x0A,
    AnalogValue = 0x0B,
    Multimeter = 0x0C,
    Angle = 0x0D,
    DeviceInfo = 0x0E,
    Configuration = 0x0F,
    StreamLoaded = 0x10,
};

// Flags of a status report.
constexpr uint8_t StatusRegimeRunning = 0x01;    ///< an output or regime is running
constexpr uint8_t StatusRegimeLoaded = 0x02;     ///< a downloaded regime waits for its launch
constexpr uint8_t StatusMultimeter = 0x04;       ///< the test set is in multimeter mode
constexpr uint8_t StatusGpsStartPending = 0x08;  ///< the launch waits for the GPS start time
constexpr uint8_t StatusReceiving = 0x10;        ///< a download stream is being received
constexpr uint8_t StatusSoundOn = 0x20;          ///< its sound is on (27 the last of 26/27)
constexpr uint8_t StatusNetworkSyncOn = 0x40;    ///< it synchronises from the mains
constexpr uint8_t StatusAnswer = 0x80;  ///< it answers a state request (Asked counts that one)

/// Answer to a poll and to a state request; also sent when the output kind changes.
struct TStatusReply {
    uint8_t Flags = 0;
    uint8_t OutputKind =
        0;                ///< 0 none, 1 AC output, 2 DC output, 4 swing loaded, 7 composite loaded
    uint8_t Inputs = 0;   ///< binary inputs, bit i = input i+1
    uint8_t Outputs = 0;  ///< binary outputs, bit i = output i+1
    /// Download streams (05, 06, 07) the test set has begun to receive since it was switched
    /// on, modulo 256: a stream that line noise began counts as well as the program's own.
    uint8_t Streams = 0;
    /// Event reports (those with a Number) sent since it was switched on, modulo 256: one the
    /// line lost shows as a gap.
    uint8_t Events = 0;
    /// Stop commands taken since it was switched on, modulo 256: a status sent after it took a
    /// stop counts it.
    uint8_t Stops = 0;
    /// The mark of its start: a number it draws when it is switched on and carries in every
    /// status until it is switched off. A status with another mark than the one before comes
    /// from a test set switched off and on, whatever its counts.
    uint16_t Start = 0;
    /// State requests (F2) it has taken since it was switched on, modulo 65536. It answers each
    /// with a status (StatusAnswer set) that counts it; every status after counts it too. So a
    /// status whose count is past every count the test set could have reached before it took a
    /// request of the program's left it after it took that request (TStateRequests).
    uint16_t Asked = 0;
    /// The items (bit g of TConfigGroup, the first five) of which it holds a setting taken since
    /// the program's session began (its configuration request, E2): 0 for an item it holds
    /// nothing of, whatever its register.
    uint8_t Holds = 0;
    /// What it holds of those settings, one register per item: the CRC-32 (ReplyCheck32) of the
    /// commands it keeps of the item's kinds (SettingKind), one after another in the order of
    /// the kinds; 0 when it holds none.
    std::array<uint32_t, 5> Kept{};
    friend bool operator==(const TStatusReply&, const TStatusReply&) = default;
};
// The event reports (regime start and end, run reset, run time, input events, step time,
// stream loaded) each carry their Number: the count of event reports the test set sent with
// it, modulo 256. A report lost on the line leaves a gap before the next number.
/// The output (or the launched regime) started.
struct TRegimeStartReply {
    uint8_t Number = 0;
    friend bool operator==(const TRegimeStartReply&, const TRegimeStartReply&) = default;
};
/// Why a regime ended.
enum class RegimeEndReason : uint8_t {
    Completed = 0,    ///< every pass played
    BinaryInput = 1,  ///< a binary input set to stop the device acted
    AnalogInput = 2,  ///< an analog input's stop condition acted
    StopCommand = 3,  ///< the program sent the stop command
    Fault = 4,        ///< the test set stopped itself (overload, overheating)
};
struct TRegimeEndReply {
    RegimeEndReason Reason = RegimeEndReason::Completed;
    uint8_t StoppedStep = 0;       ///< composite step at which it stopped, 1..; 0 none
    uint16_t CompletedPasses = 0;  ///< passes played to their end
    uint32_t EndTime = 0;          ///< end of the last output step, 10 us counts
    uint8_t Number = 0;
    friend bool operator==(const TRegimeEndReply&, const TRegimeEndReply&) = default;
};
/// The run was reset at the test set (its start cancelled).
struct TRunResetReply {
    uint8_t Number = 0;
    friend bool operator==(const TRunResetReply&, const TRunResetReply&) = default;
};
/// Time since the launch, sent while a regime runs.
struct TRunTimeReply {
    uint32_t Time = 0;
    uint8_t Number = 0;
    friend bool operator==(const TRunTimeReply&, const TRunTimeReply&) = default;
};
struct TInputStateReply {
    uint8_t Inputs = 0;
    friend bool operator==(const TInputStateReply&, const TInputStateReply&) = default;
};
/// Binary inputs that changed at one time.
struct TInputEventsReply {
    uint32_t Time = 0;
    uint8_t Inputs = 0;   ///< states after the change
    uint8_t Changed = 0;  ///< inputs that changed (never 0)
    uint8_t Number = 0;
    friend bool operator==(const TInputEventsReply&, const TInputEventsReply&) = default;
};
struct TOutputStateReply {
    uint8_t Outputs = 0;
    friend bool operator==(const TOutputStateReply&, const TOutputStateReply&) = default;
};
/// A composite-regime step began.
struct TStepTimeReply {
    uint8_t Step = 0;  ///< 1..
    uint32_t Time = 0;
    uint8_t Number = 0;
    friend bool operator==(const TStepTimeReply&, const TStepTimeReply&) = default;
};
/// An AC or DC output (or a change of it) took effect; acknowledges the deferred command.
struct TOutputAppliedReply {
    uint8_t Kind = 0;  ///< 1 AC, 2 DC
    uint32_t Time = 0;
    /// OutputCheck of the command's data bytes as the test set took them: which of the outputs
    /// sent it applied, and whether it applied one the program never sent (a garbled one).
    uint16_t Check = 0;
    /// Event reports sent before it, as in the status.
    uint8_t Events = 0;
    friend bool operator==(const TOutputAppliedReply&, const TOutputAppliedReply&) = default;
};
/// One measured quantity of an analog input.
struct TAnalogValueReply {
    uint8_t Input = 0;  ///< 1..6
    uint8_t Quantity =
        0;  ///< 0 constant, 1 variable component, 2 maximum, 3 minimum, 4 frequency, 5 time
    int32_t Value = 0;  ///< thousandths of V, A, Hz or s
    friend bool operator==(const TAnalogValueReply&, const TAnalogValueReply&) = default;
};
/// The multimeter's value.
struct TMultimeterReply {
    uint8_t Unit = 0;   ///< 0 volts, 1 amperes
    int32_t Value = 0;  ///< thousandths
    friend bool operator==(const TMultimeterReply&, const TMultimeterReply&) = default;
};
/// The angle of one analog input against another.
struct TAngleReply {
    uint8_t Input = 0;  ///< 1..6
    uint8_t Other = 0;  ///< 1..6, not Input
    int32_t Value = 0;  ///< thousandths of a degree
    friend bool operator==(const TAngleReply&, const TAngleReply&) = default;
};
/// Answer to the device-information command: text in code page 1251 on the wire.
struct TDeviceInfoReply {
    std::string Text;  ///< UTF-8
    friend bool operator==(const TDeviceInfoReply&, const TDeviceInfoReply&) = default;
};
// Flags of the configuration report.
constexpr uint8_t ConfigAnalogFunctions = 0x01;
constexpr uint8_t ConfigSoundOn = 0x02;
constexpr uint8_t ConfigNetworkSyncAvailable = 0x04;
constexpr uint8_t ConfigNetworkSyncOn = 0x08;
constexpr uint8_t ConfigGpsAvailable = 0x10;
constexpr uint8_t ConfigAuxSupplyAvailable = 0x20;
constexpr uint8_t ConfigOutputMask = 0x40;  ///< takes the relay output mask (ED)
/// Answer to the configuration request.
struct TConfigurationReply {
    uint8_t AnalogInputCount = 0;  ///< 0..6
    uint8_t Flags = 0;
    uint8_t AuxSupplyVoltage = 0;  ///< V
    friend bool operator==(const TConfigurationReply&, const TConfigurationReply&) = default;
};

/// A download stream (05, 06, 07) taken whole: what the test set loaded, for the program to
/// hold against what it sent before anything of it plays.
struct TStreamLoadedReply {
    uint8_t Command = 0;  ///< 05, 06 or 07
    uint32_t Size = 0;    ///< the stream's bytes between the command and its end
    uint16_t Check = 0;   ///< ReplyChecksum over them
    uint8_t Number = 0;
    friend bool operator==(const TStreamLoadedReply&, const TStreamLoadedReply&) = default;
};

using TTestSetReply =
    std::variant<TStatusReply, TRegimeStartReply, TRegimeEndReply, TRunResetReply, TRunTimeReply,
                 TInputStateReply, TInputEventsReply, TOutputStateReply, TStepTimeReply,
                 TOutputAppliedReply, TAnalogValueReply, TMultimeterReply, TAngleReply,
                 TDeviceInfoReply, TConfigurationReply, TStreamLoadedReply>;

/// The Number of an event report; -1 for the other reports.
int EventNumber(const TTestSetReply& reply);
/// Sets the Number of an event report (the test set's side); the others stay as they are.
void SetEventNumber(TTestSetReply& reply, uint8_t number);

/// CRC-16/CCITT of the bytes.
uint16_t ReplyChecksum(const uint8_t* data, size_t size);
/// The same, going on from the register `crc` (ReplyChecksum begins at FFFF).
uint16_t ReplyChecksumOn(uint16_t crc, const uint8_t* data, size_t size);
/// CRC-32 (polynomial 04C11DB7 reflected, initial FFFFFFFF, final FFFFFFFF) of the bytes: the
/// registers of the settings a status carries.
uint32_t ReplyCheck32(const uint8_t* data, size_t size);
/// The check an output-applied report carries: ReplyChecksum of the data bytes of the F5 or F6
/// command (the 49-byte AC block, the 13-byte DC block).
inline uint16_t OutputCheck(const Bytes& data) {
    return ReplyChecksum(data.data(), data.size());
}

/// One complete frame for the reply.
Bytes EncodeReply(const TTestSetReply& reply);
/// A frame of any type and payload (the emulator's noise and the tests use it).
Bytes EncodeReplyFrame(uint8_t type, const Bytes& payload);

/// The reply a frame's type and payload stand for; none when the payload does not fit the type.
std::optional<TTestSetReply> DecodeReplyPayload(uint8_t type, const uint8_t* payload, size_t size);

/// Bounded reader of the reply stream.
class TestSetReplyReader {
public:
    /// Takes received bytes; decoded replies queue up for Next.
    void Feed(const uint8_t* data, size_t size);
    /// The oldest decoded reply; false when none waits.
    bool Next(TTestSetReply& reply);
    /// Forgets a partly received frame and the queue (after the port was reopened).
    void Reset();
    /// Whether the start of a frame waits for its rest.
    bool HasPartialFrame() const;
    /// Gives up the waiting partial frame (nothing more came for a while): it is counted as
    /// dropped, and whatever followed its start byte is read again.
    void Expire();

    size_t GoodFrames() const { return good_; }
    /// Frames rejected: unknown type, length above the limit, wrong checksum, bad fields, or
    /// lost because the queue was full.
    size_t DroppedFrames() const { return dropped_; }
    /// Bytes skipped while looking for a start byte.
    size_t SkippedBytes() const { return skipped_; }

    /// Replies kept for Next at most; older ones are dropped (and counted) beyond it.
    static constexpr size_t MaxQueued = 1024;

private:
    void Parse();

    std::vector<uint8_t> buf_;  // never more than one frame plus one received portion
    std::deque<TTestSetReply> ready_;
    size_t good_ = 0, dropped_ = 0, skipped_ = 0;
};
