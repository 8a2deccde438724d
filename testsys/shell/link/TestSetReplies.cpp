/*
 * Converts the test set's replies between structs and checksummed frames, and finds frames in a
 * raw byte stream. EncodeReply writes the fields through Encoder and frames them;
 * DecodeReplyPayload reads them in the same order and refuses values out of range.
 * TestSetReplyReader gathers bytes in Feed, Parse moves decoded replies to a queue, and Next takes
 * them out. Parse waits for the rest of a partial frame until more bytes arrive or the caller
 * gives it up with Expire.
 */
#include "testsys/shell/link/TestSetReplies.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace {

/// Payload length of each type; -1 for an unknown type, 0x100 for the variable text.
constexpr int kVariable = 0x100;

// Each fixed length must equal what Encoder writes and DecodeReplyPayload reads for the type. A
// status has 7 bytes, two u16, one byte and five u32: 7 + 4 + 1 + 20 = 32.
int PayloadLength(uint8_t type) {
    switch (static_cast<ReplyType>(type)) {
        case ReplyType::Status:
            return 32;
        case ReplyType::RegimeStart:
            return 1;
        case ReplyType::RegimeEnd:
            return 9;
        case ReplyType::RunReset:
            return 1;
        case ReplyType::RunTime:
            return 5;
        case ReplyType::InputState:
            return 1;
        case ReplyType::InputEvents:
            return 7;
        case ReplyType::OutputState:
            return 1;
        case ReplyType::StepTime:
            return 6;
        case ReplyType::OutputApplied:
            return 8;
        case ReplyType::AnalogValue:
            return 6;
        case ReplyType::Multimeter:
            return 5;
        case ReplyType::Angle:
            return 6;
        case ReplyType::DeviceInfo:
            return kVariable;
        case ReplyType::Configuration:
            return 3;
        case ReplyType::StreamLoaded:
            return 8;
    }
    return -1;
}

// Parse uses this too, so a false start byte can be refused after three bytes instead of waiting
// for a payload that may not come.
bool LengthFits(uint8_t type, size_t len) {
    const int want = PayloadLength(type);
    if (want < 0 || len > ReplyMaxPayload) return false;
    if (want == kVariable) return len >= 1;
    return len == static_cast<size_t>(want);
}

bool ValidOutputKind(uint8_t k) {
    return k == 0 || k == 1 || k == 2 || k == 4 || k == 7;
}

// Serves one reply: the overload picked by std::visit sets `type` and appends the fields to `w`.
// Their order and widths must match the same type's case in DecodeReplyPayload, since nothing in
// the payload marks the fields.
struct Encoder {
    ByteWriter w;
    uint8_t type = 0;

    void operator()(const TStatusReply& r) {
        type = uint8_t(ReplyType::Status);
        w.U8(r.Flags);
        w.U8(r.OutputKind);
        w.U8(r.Inputs);
        w.U8(r.Outputs);
        w.U8(r.Streams);
        w.U8(r.Events);
        w.U8(r.Stops);
        w.U16(r.Start);
        w.U16(r.Asked);
        w.U8(r.Holds);
        for (uint32_t k : r.Kept) w.U32(k);
    }
    void operator()(const TRegimeStartReply& r) {
        type = uint8_t(ReplyType::RegimeStart);
        w.U8(r.Number);
    }
    void operator()(const TRegimeEndReply& r) {
        type = uint8_t(ReplyType::RegimeEnd);
        w.U8(static_cast<uint8_t>(r.Reason));
        w.U8(r.StoppedStep);
        w.U16(r.CompletedPasses);
        w.U32(r.EndTime);
        w.U8(r.Number);
    }
    void operator()(const TRunResetReply& r) {
        type = uint8_t(ReplyType::RunReset);
        w.U8(r.Number);
    }
    void operator()(const TRunTimeReply& r) {
        type = uint8_t(ReplyType::RunTime);
        w.U32(r.Time);
        w.U8(r.Number);
    }
    void operator()(const TInputStateReply& r) {
        type = uint8_t(ReplyType::InputState);
        w.U8(r.Inputs);
    }
    void operator()(const TInputEventsReply& r) {
        type = uint8_t(ReplyType::InputEvents);
        w.U32(r.Time);
        w.U8(r.Inputs);
        w.U8(r.Changed);
        w.U8(r.Number);
    }
    void operator()(const TOutputStateReply& r) {
        type = uint8_t(ReplyType::OutputState);
        w.U8(r.Outputs);
    }
    void operator()(const TStepTimeReply& r) {
        type = uint8_t(ReplyType::StepTime);
        w.U8(r.Step);
        w.U32(r.Time);
        w.U8(r.Number);
    }
    void operator()(const TOutputAppliedReply& r) {
        type = uint8_t(ReplyType::OutputApplied);
        w.U8(r.Kind);
        w.U32(r.Time);
        w.U16(r.Check);
        w.U8(r.Events);
    }
    void operator()(const TAnalogValueReply& r) {
        type = uint8_t(ReplyType::AnalogValue);
        w.U8(r.Input);
        w.U8(r.Quantity);
        w.I32(r.Value);
    }
    void operator()(const TMultimeterReply& r) {
        type = uint8_t(ReplyType::Multimeter);
        w.U8(r.Unit);
        w.I32(r.Value);
    }
    void operator()(const TAngleReply& r) {
        type = uint8_t(ReplyType::Angle);
        w.U8(r.Input);
        w.U8(r.Other);
        w.I32(r.Value);
    }
    void operator()(const TDeviceInfoReply& r) {
        type = uint8_t(ReplyType::DeviceInfo);
        std::string text = ToCp1251(r.Text);
        // LengthFits refuses a text of zero bytes, so an empty one goes out as a space.
        if (text.empty()) text = " ";
        if (text.size() > ReplyMaxPayload) text.resize(ReplyMaxPayload);
        w.Raw(text);
    }
    void operator()(const TConfigurationReply& r) {
        type = uint8_t(ReplyType::Configuration);
        w.U8(r.AnalogInputCount);
        w.U8(r.Flags);
        w.U8(r.AuxSupplyVoltage);
    }
    void operator()(const TStreamLoadedReply& r) {
        type = uint8_t(ReplyType::StreamLoaded);
        w.U8(r.Command);
        w.U32(r.Size);
        w.U16(r.Check);
        w.U8(r.Number);
    }
};

}  // namespace

uint16_t ReplyChecksum(const uint8_t* data, size_t size) {
    return ReplyChecksumOn(0xFFFF, data, size);
}

// CRC-16 taken bit by bit, high bit first. There is no final step, so a result can be passed in
// again as `crc`: two pieces checked in turn give the same value as the pieces joined.
uint16_t ReplyChecksumOn(uint16_t crc, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// CRC-32 taken low bit first. Because of the final inversion the result cannot serve directly as
// the start for more data. No data gives 0.
uint32_t ReplyCheck32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The length is a single byte, and the reader refuses more than ReplyMaxPayload, so the payload
// must keep to both limits. A payload of 1 byte makes a frame of 6.
Bytes EncodeReplyFrame(uint8_t type, const Bytes& payload) {
    Bytes f;
    f.reserve(payload.size() + ReplyOverhead);
    f.push_back(ReplyStart);
    f.push_back(type);
    f.push_back(static_cast<uint8_t>(payload.size()));
    f.insert(f.end(), payload.begin(), payload.end());
    // Covers type, length and payload but not the start byte; Parse checks the same range.
    const uint16_t crc = ReplyChecksum(f.data() + 1, f.size() - 1);
    f.push_back(static_cast<uint8_t>(crc));
    f.push_back(static_cast<uint8_t>(crc >> 8));
    return f;
}

Bytes EncodeReply(const TTestSetReply& reply) {
    Encoder e;
    // `e` is passed by reference, so the type and bytes are still in it after the visit.
    std::visit(e, reply);
    return EncodeReplyFrame(e.type, e.w.Data());
}

std::optional<TTestSetReply> DecodeReplyPayload(uint8_t type, const uint8_t* payload, size_t size) {
    // With the length settled here, the reads below cannot run past the payload.
    if (!LengthFits(type, size)) return std::nullopt;
    ByteReader r(payload, size);
    switch (static_cast<ReplyType>(type)) {
        case ReplyType::Status: {
            TStatusReply s;
            s.Flags = r.U8();
            s.OutputKind = r.U8();
            s.Inputs = r.U8();
            s.Outputs = r.U8();
            s.Streams = r.U8();
            s.Events = r.U8();
            s.Stops = r.U8();
            s.Start = r.U16();
            s.Asked = r.U16();
            // Bits 0 to 4 stand for the items; a higher bit makes the reply invalid below.
            s.Holds = r.U8();
            for (uint32_t& k : s.Kept) k = r.U32();
            // Five items hold settings.
            if (!ValidOutputKind(s.OutputKind) || (s.Holds & 0xE0)) return std::nullopt;
            return s;
        }
        case ReplyType::RegimeStart:
            return TRegimeStartReply{r.U8()};
        case ReplyType::RegimeEnd: {
            TRegimeEndReply e;
            const uint8_t reason = r.U8();
            // Tested as a number before the cast, so that RegimeEndReason does not take a value
            // above Fault.
            if (reason > static_cast<uint8_t>(RegimeEndReason::Fault)) return std::nullopt;
            e.Reason = static_cast<RegimeEndReason>(reason);
            e.StoppedStep = r.U8();
            e.CompletedPasses = r.U16();
            e.EndTime = r.U32();
            e.Number = r.U8();
            return e;
        }
        case ReplyType::RunReset:
            return TRunResetReply{r.U8()};
        case ReplyType::RunTime: {
            TRunTimeReply t;
            t.Time = r.U32();
            t.Number = r.U8();
            return t;
        }
        case ReplyType::InputState:
            return TInputStateReply{r.U8()};
        case ReplyType::InputEvents: {
            TInputEventsReply e;
            e.Time = r.U32();
            e.Inputs = r.U8();
            e.Changed = r.U8();
            e.Number = r.U8();
            // An event must name at least one changed input.
            if (e.Changed == 0) return std::nullopt;
            return e;
        }
        case ReplyType::OutputState:
            return TOutputStateReply{r.U8()};
        case ReplyType::StepTime: {
            TStepTimeReply s;
            s.Step = r.U8();
            s.Time = r.U32();
            s.Number = r.U8();
            // Step 0 is refused, so a decoded step is 1 or more.
            if (s.Step == 0) return std::nullopt;
            return s;
        }
        case ReplyType::OutputApplied: {
            TOutputAppliedReply a;
            a.Kind = r.U8();
            a.Time = r.U32();
            a.Check = r.U16();
            a.Events = r.U8();
            if (a.Kind != 1 && a.Kind != 2) return std::nullopt;
            return a;
        }
        case ReplyType::AnalogValue: {
            TAnalogValueReply a;
            a.Input = r.U8();
            a.Quantity = r.U8();
            a.Value = r.I32();
            // Inputs are numbered 1 to 6 here, while AnalogInputCommand counts them from 0 to 5.
            if (a.Input < 1 || a.Input > 6 || a.Quantity > 5) return std::nullopt;
            return a;
        }
        case ReplyType::Multimeter: {
            TMultimeterReply m;
            m.Unit = r.U8();
            m.Value = r.I32();
            if (m.Unit > 1) return std::nullopt;
            return m;
        }
        case ReplyType::Angle: {
            TAngleReply a;
            a.Input = r.U8();
            a.Other = r.U8();
            a.Value = r.I32();
            // An angle lies between two different inputs, so a pair such as 3 and 3 is refused.
            if (a.Input < 1 || a.Input > 6 || a.Other < 1 || a.Other > 6 || a.Input == a.Other)
                return std::nullopt;
            return a;
        }
        case ReplyType::DeviceInfo: {
            // The text has no terminator; the payload size is its length.
            std::string raw(reinterpret_cast<const char*>(payload), size);
            return TDeviceInfoReply{FromCp1251(raw)};
        }
        case ReplyType::Configuration: {
            TConfigurationReply c;
            c.AnalogInputCount = r.U8();
            c.Flags = r.U8();
            c.AuxSupplyVoltage = r.U8();
            if (c.AnalogInputCount > 6) return std::nullopt;
            return c;
        }
        case ReplyType::StreamLoaded: {
            TStreamLoadedReply l;
            l.Command = r.U8();
            l.Size = r.U32();
            l.Check = r.U16();
            l.Number = r.U8();
            // These are the download commands: both waveforms and the composite regime.
            if (l.Command != 0x05 && l.Command != 0x06 && l.Command != 0x07) return std::nullopt;
            return l;
        }
    }
    return std::nullopt;
}

int EventNumber(const TTestSetReply& reply) {
    return std::visit(
        [](const auto& r) {
            // Decided for each reply type at compile time, so a new type with a Number member
            // works here and in SetEventNumber without a change. Types without one give -1, and
            // SetEventNumber leaves them as they are.
            if constexpr (requires { r.Number; })
                return int(r.Number);
            else
                return -1;
        },
        reply);
}

void SetEventNumber(TTestSetReply& reply, uint8_t number) {
    std::visit(
        [number](auto& r) {
            if constexpr (requires { r.Number; }) r.Number = number;
        },
        reply);
}

void TestSetReplyReader::Feed(const uint8_t* data, size_t size) {
    // Portions of at most one frame keep the buffer small whatever arrives at once.
    constexpr size_t kPortion = ReplyMaxPayload + ReplyOverhead;
    while (size > 0) {
        const size_t n = std::min(size, kPortion);
        buf_.insert(buf_.end(), data, data + n);
        data += n;
        size -= n;
        // Parsing after each portion leaves less than one frame behind, so the buffer stays below
        // two of the largest frames.
        Parse();
    }
}

// `i` is the first byte not yet dealt with, and after the loop the first one to keep. `skipped_`
// counts bytes passed over in search of a start byte; `dropped_` counts refused starts and frames,
// and replies pushed out of the queue.
void TestSetReplyReader::Parse() {
    size_t i = 0;
    const size_t n = buf_.size();
    while (i < n) {
        // When no start byte is found, `s` becomes `n`, and the whole rest is counted as skipped
        // and erased.
        const auto it = std::find(buf_.begin() + static_cast<long>(i), buf_.end(), ReplyStart);
        const size_t s = static_cast<size_t>(it - buf_.begin());
        skipped_ += s - i;
        i = s;
        // Type and length are needed to judge a frame, so fewer than three bytes have to wait.
        if (i >= n || n - i < 3) break;
        const uint8_t type = buf_[i + 1];
        const size_t len = buf_[i + 2];
        if (!LengthFits(type, len)) {
            ++dropped_;
            ++i;  // not a frame start: look again from the next byte
            continue;
        }
        const size_t total = len + ReplyOverhead;
        if (n - i < total) break;  // wait for the rest
        const uint16_t want = static_cast<uint16_t>(buf_[i + 3 + len] | (buf_[i + 4 + len] << 8));
        if (ReplyChecksum(&buf_[i + 1], len + 2) != want) {
            ++dropped_;
            // After a wrong checksum the length may be wrong too, and a true frame may begin
            // inside these bytes, so just the start byte is given up. With a matching checksum the
            // bounds hold and the frame can be stepped over whole.
            ++i;
            continue;
        }
        auto reply = DecodeReplyPayload(type, &buf_[i + 3], len);
        if (!reply) {
            ++dropped_;  // an intact frame with impossible fields: skip it whole
            i += total;
            continue;
        }
        // A full queue gives up its oldest reply, so a caller that is slow to call Next keeps the
        // latest ones.
        if (ready_.size() >= MaxQueued) {
            ready_.pop_front();
            ++dropped_;
        }
        ready_.push_back(std::move(*reply));
        ++good_;
        i += total;
    }
    // With a 37-byte status frame and 2 bytes of the next one, `i` ends at 37 and the 2 bytes stay
    // for the next Feed.
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(i));
}

// Gives the oldest reply first; with an empty queue `reply` is left unchanged.
bool TestSetReplyReader::Next(TTestSetReply& reply) {
    if (ready_.empty()) return false;
    reply = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

// Parse erases what it has dealt with, so bytes that remain begin with a start byte and wait for
// more.
bool TestSetReplyReader::HasPartialFrame() const {
    return !buf_.empty();
}

// A start byte met by chance can claim a long payload and hold back complete frames behind it;
// parsing again brings those out. One call gives up one waiting start, so another partial frame
// may remain and need a further call.
void TestSetReplyReader::Expire() {
    if (buf_.empty()) return;
    // The partial frame will never complete: give up its start byte and read on.
    ++dropped_;
    buf_.erase(buf_.begin());
    Parse();
}

// Held bytes and waiting replies are discarded, while the counters keep their values.
void TestSetReplyReader::Reset() {
    buf_.clear();
    ready_.clear();
}
