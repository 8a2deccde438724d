/*
 * Turns the program's byte stream into commands and splits composite downloads into steps. Feed
 * hands each byte to the command or the stream reader according to the current mode; finished
 * commands and downloads go into one queue that Next empties in order of arrival. A download code
 * switches the mode, and FinishStream switches it back. Time-outs take effect only in Tick, so it
 * has to be called regularly with the same clock as Feed. DecodeCompositeProgram works separately,
 * on the data of a finished composite command.
 */
#include "tests/emulators/testset/CommandParser.h"

#include <algorithm>
#include <cstring>

#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"

namespace testset {

namespace {

// The low nibble is the function k, so 0x43 gives k = 3 and 0x49 is refused. Below 0x30 or above
// 0x88, k is left untouched.
bool IsAnalogCommand(uint8_t code, int& k) {
    if (code < 0x30 || code > 0x88) return false;
    k = code & 0x0F;
    return k <= 8;
}

// Looks only at the first `end` bytes of s; fewer than 36 never match, which keeps the pointer
// inside the buffer.
bool EndsWith(const Bytes& s, size_t end, const std::array<uint8_t, 36>& pattern) {
    return end >= pattern.size() &&
           std::memcmp(s.data() + end - pattern.size(), pattern.data(), pattern.size()) == 0;
}

// The lowest set bit of the low eight wins: mask 0x0C gives 2. Higher bits are ignored.
int ContactOfMask(uint32_t mask) {
    for (int c = 0; c < 8; ++c)
        if (mask & (1u << c)) return c;
    return -1;
}

}  // namespace

// Named codes are matched first; the nibble rule judges only what is left. FeedCommandByte relies
// on the negative results to tell variable lengths, downloads and unknown codes apart.
int FixedDataLength(uint8_t code) {
    switch (code) {
        case CmdBinaryOutputConfig:
            return 85;
        case CmdWaveformTimed:
        case CmdWaveform:
        case CmdCompositeRegime:
            return -2;
        case CmdStopDeviceInputs:
        case CmdStartDeviceInputs:
            return 2;
        case CmdPassword:
            return -1;
        case CmdGpsStartTime:
            return 3;
        case CmdRelayChannelMask:
            return 1;
        case CmdACOutput:
            return static_cast<int>(ACOutputBlockSize);
        case CmdDCStep:
            return static_cast<int>(DCOutputBlockSize);
        case CmdMultimeterRead:
        case CmdStop:
        case CmdPoll:
        case CmdSoundOff:
        case CmdSoundOn:
        case CmdNetworkSyncOn:
        case CmdNetworkSyncOff:
        case CmdCompositeEnd:
        case CmdAboutDevice:
        case CmdGetConfig:
        case CmdStateRequest:
        case CmdLaunch:
        case CmdLaunchPlayback:
        case CmdMultimeterMode:
        case CmdEndMarker:
            return 0;
        default:
            break;
    }
    int k = 0;
    if (IsAnalogCommand(code, k)) {
        switch (k) {
            case AnalogInputOn:
            case AnalogInputOff:
            case AnalogInputSteps:
                return -1;
            case AnalogInputTimeCondition:
            case AnalogInputStartCondition:
            case AnalogInputStopCondition:
                return 3;
            case AnalogInputOutputs:
                return 40;
            default:
                return -3;
        }
    }
    return -3;
}

// Zero or less means the command is complete. A variable length shows only in the first data byte,
// so one byte is asked for first. A password of length 4 takes 5 bytes in all.
int CommandParser::Needed() const {
    const uint8_t code = pending_.Code;
    const Bytes& d = pending_.Data;
    const int fixed = FixedDataLength(code);
    if (fixed >= 0) return fixed - static_cast<int>(d.size());
    if (d.empty()) return 1;
    if (code == CmdPassword) {
        const int len = d[0];
        if (len < 1 || len > 16) return 0;  // a bad length ends the command at once
        return 1 + len - static_cast<int>(d.size());
    }
    int k = 0;
    IsAnalogCommand(code, k);
    // A count byte and four bytes for each step: a count of 3 makes 13 bytes.
    if (k == AnalogInputSteps) return 1 + 4 * d[0] - static_cast<int>(d.size());
    return (d[0] == 5 ? 2 : 1) -
           static_cast<int>(d.size());  // on/off: function, or 05 and an input
}

void CommandParser::Feed(const uint8_t* data, size_t size, int64_t nowMs) {
    if (size > 0) lastByteMs_ = nowMs;
    for (size_t i = 0; i < size; ++i) {
        // The mode is checked again for each byte, since one buffer may hold the end of a download
        // and the commands after it.
        if (mode_ == Mode::Commands)
            FeedCommandByte(data[i]);
        else
            FeedStreamByte(data[i]);
    }
}

void CommandParser::FeedCommandByte(uint8_t b) {
    if (inCommand_) {
        pending_.Data.push_back(b);
        if (Needed() <= 0) {
            ready_.push_back(std::move(pending_));
            inCommand_ = false;
        }
        return;
    }
    const int fixed = FixedDataLength(b);
    // GarbleNextCode is an int, so its idle value -1 equals no byte. Only the code byte is
    // swallowed here; the bytes behind it are then read as codes.
    if (fixed == -3 || b == GarbleNextCode) {
        if (b == GarbleNextCode) GarbleNextCode = -1;
        ++UnknownBytes;
        return;
    }
    pending_ = Command{b, {}, true};
    // The stream state is cleared here and not at the end of a download, so a cut or corrupt one
    // leaves nothing behind. `pending_` keeps the code for FinishStream.
    if (fixed == -2) {
        mode_ = b == CmdCompositeRegime ? Mode::Composite : Mode::Waveform;
        ++StreamsBegun;
        stream_.clear();
        recordStart_ = 0;
        sepEnd_ = 0;
        corrupt_ = false;
        return;
    }
    if (Needed() <= 0) {
        ready_.push_back(std::move(pending_));
        return;
    }
    inCommand_ = true;
}

void CommandParser::FeedStreamByte(uint8_t b) {
    stream_.push_back(b);
    const size_t n = stream_.size();
    if (mode_ == Mode::Waveform) {
        // Cheap test first: the sequence ends with a zero right after a run of FF.
        if (b == 0x00 && n >= 36 && stream_[n - 13] == 0xFF &&
            EndsWith(stream_, n, WaveformEndSequence())) {
            // The end sequence is not part of the data handed on.
            stream_.resize(n - 36);
            FinishStream(true);
        }
        return;
    }
    // The bytes are still stored, so StreamSize keeps growing, but no record is read until Tick
    // cuts the stream.
    if (corrupt_) return;
    const uint8_t marker = stream_[recordStart_];
    const size_t got = n - recordStart_;
    // The first byte of a record is its marker. The end code counts only here, since the same
    // value may occur inside a record; it is removed from the data.
    if (got == 1) {
        if (marker == CmdCompositeEnd) {
            stream_.resize(recordStart_);
            FinishStream(true);
        } else if (marker != 0x55 && marker != 0x5A && marker != 0xAA) {
            corrupt_ = true;
        }
        return;
    }
    // Marker, block, then 12 bytes of two times and a contact mask: with a 49-byte block the
    // record has 62 bytes. The next byte is then taken as a marker.
    if (marker == 0x55 && got == 1 + ACOutputBlockSize + 12) recordStart_ = n;
    if (marker == 0x5A && got == 1 + SampleSize + 12) recordStart_ = n;
    if (marker == 0xAA) {
        if (sepEnd_ == 0) {
            // 37 bytes are the marker and a separator with no samples between them. Only the first
            // separator counts.
            if (b == 0x00 && got >= 37 && EndsWith(stream_, n, WaveformEndSequence())) sepEnd_ = n;
        } else if (n == sepEnd_ + 2 + 36) {
            if (EndsWith(stream_, n, CompositeWaveTrailer())) {
                recordStart_ = n;
                sepEnd_ = 0;
            } else {
                corrupt_ = true;
            }
        }
    }
}

// A cut download is queued too, with the bytes it has and Complete false, so the reader of the
// queue must check that flag.
void CommandParser::FinishStream(bool complete) {
    Command c;
    c.Code = pending_.Code;
    c.Data = std::move(stream_);
    c.Complete = complete;
    ready_.push_back(std::move(c));
    stream_.clear();
    mode_ = Mode::Commands;
}

void CommandParser::Tick(int64_t nowMs) {
    const int64_t silent = nowMs - lastByteMs_;
    if (mode_ != Mode::Commands) {
        if (silent >= StreamTimeoutMs) FinishStream(false);
        return;
    }
    // Clearing the flag is enough, because the next code overwrites `pending_`. With no command
    // open this changes nothing.
    if (silent >= CommandTimeoutMs) inCommand_ = false;
}

// Taken entries stay in the vector, moved from, until a call finds nothing left and clears it.
// Call it until it returns false, or the queue keeps growing.
bool CommandParser::Next(Command& out) {
    if (readyHead_ >= ready_.size()) {
        ready_.clear();
        readyHead_ = 0;
        return false;
    }
    out = std::move(ready_[readyHead_++]);
    return true;
}

// Expects the stream as FinishStream leaves it, without the end code, which would be refused as a
// marker. An empty stream gives an empty program, not a failure.
std::optional<std::vector<CompositeStep>> DecodeCompositeProgram(const Bytes& stream) {
    std::vector<CompositeStep> steps;
    size_t i = 0;
    auto need = [&](size_t n) { return i + n <= stream.size(); };
    // Little-endian: bytes 10 27 00 00 give 10000. Callers check the length with `need` first.
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(uint32_t(stream[at]) | (uint32_t(stream[at + 1]) << 8) |
                                    (uint32_t(stream[at + 2]) << 16) |
                                    (uint32_t(stream[at + 3]) << 24));
    };
    while (i < stream.size()) {
        const uint8_t marker = stream[i++];
        CompositeStep s;
        if (marker == 0x55 || marker == 0x5A) {
            const size_t block = marker == 0x55 ? ACOutputBlockSize : SampleSize;
            if (!need(block + 12)) return std::nullopt;
            s.kind = marker == 0x55 ? CompositeStep::SteadyAC : CompositeStep::SteadyDC;
            s.Block.assign(stream.begin() + long(i), stream.begin() + long(i + block));
            i += block;
            s.DurationTicks = i32(i);
            s.AfterTicks = i32(i + 4);
            s.Contact = ContactOfMask(static_cast<uint32_t>(i32(i + 8)));
            i += 12;
        } else if (marker == 0xAA) {
            const auto& sep = WaveformEndSequence();
            const auto it =
                std::search(stream.begin() + long(i), stream.end(), sep.begin(), sep.end());
            if (it == stream.end()) return std::nullopt;
            const size_t sepAt = static_cast<size_t>(it - stream.begin());
            s.kind = CompositeStep::Wave;
            // Only whole samples are taken: of 30 bytes before the separator, 24 make two samples
            // and 6 are left out.
            for (size_t p = i; p + 12 <= sepAt; p += 12) {
                std::array<uint8_t, 12> frame{};
                std::copy(stream.begin() + long(p), stream.begin() + long(p + 12), frame.begin());
                s.Samples.push_back(frame);
            }
            i = sepAt + 36;
            if (!need(2 + 36)) return std::nullopt;
            // The first of the two contact bytes is enough for inputs 0..7. A wave step keeps its
            // tick fields at 0.
            s.Contact = ContactOfMask(stream[i]);
            i += 2;
            if (!std::equal(CompositeWaveTrailer().begin(), CompositeWaveTrailer().end(),
                            stream.begin() + long(i)))
                return std::nullopt;
            i += 36;
        } else {
            return std::nullopt;
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

}  // namespace testset
