#pragma once
// The test set's side of the command protocol: bytes from the program become commands.
//
// Commands carry exactly the data bytes their code defines. Downloads switch the parser into a
// stream mode: a waveform stream (05, 06) ends with the 36-byte end sequence, found wherever it
// lies (a stray byte may have shifted the sample grid); a composite stream (07) is read record
// by record and ends with A5 at a record boundary. A stream that pauses for StreamTimeoutMs is
// cut: it is dropped and the parser waits for commands again; so is a command whose data bytes
// pause for CommandTimeoutMs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ByteStream.h"

namespace testset {

/// One command as received.
struct Command {
    uint8_t Code = 0;
    Bytes Data;            ///< the bytes after the code; for downloads the whole stream
    bool Complete = true;  ///< false for a download that was cut (time-out or bad record)
};

/// One step of a composite program.
struct CompositeStep {
    enum Kind { SteadyAC, SteadyDC, Wave } kind = SteadyAC;
    Bytes Block;  ///< SteadyAC: the 49-byte AC block; SteadyDC: the 12-byte sample
    std::vector<std::array<uint8_t, 12>> Samples;  ///< Wave: the samples
    int32_t DurationTicks = 0;                     ///< steady steps: duration in sample periods
    int32_t AfterTicks = 0;                        ///< steady steps: time after the contact acted
    int Contact = -1;  ///< binary input 0..7 that ends the step; -1 none
};

/// Splits a composite stream into steps; none when a record is malformed.
std::optional<std::vector<CompositeStep>> DecodeCompositeProgram(const Bytes& stream);

class CommandParser {
public:
    /// Takes received bytes at the given time (ms); complete commands queue up for Next.
    void Feed(const uint8_t* data, size_t size, int64_t nowMs);
    /// Cuts a stream that has been silent too long.
    void Tick(int64_t nowMs);
    bool Next(Command& out);
    /// Whether a download stream is being received.
    bool Receiving() const { return mode_ != Mode::Commands; }
    /// Bytes of the download received so far.
    size_t StreamSize() const { return stream_.size(); }

    int StreamTimeoutMs = 2000;
    /// A command whose data bytes stop coming for this long is dropped: after line noise that
    /// began a command the parser takes commands again, however often the program sends.
    int CommandTimeoutMs = 100;
    /// Command bytes that no command starts with.
    size_t UnknownBytes = 0;
    /// Download streams begun so far, modulo 256 (the status report tells them).
    uint8_t StreamsBegun = 0;
    /// A code the line garbles once (-1 none): the next command that starts with it comes as a
    /// byte no command starts with, and its data bytes are taken for commands of their own.
    int GarbleNextCode = -1;

private:
    enum class Mode { Commands, Waveform, Composite };
    void FeedCommandByte(uint8_t b);
    void FeedStreamByte(uint8_t b);
    void FinishStream(bool complete);
    /// Data bytes still wanted for the command in `pending_`; -1 when not yet known.
    int Needed() const;

    Mode mode_ = Mode::Commands;
    bool inCommand_ = false;
    Command pending_;
    Bytes stream_;
    size_t recordStart_ = 0;  // composite: where the record being read starts
    size_t sepEnd_ = 0;       // composite: end of the separator of a waveform record, 0 before it
    bool corrupt_ = false;    // composite: a bad record; swallow until the time-out
    int64_t lastByteMs_ = 0;
    std::vector<Command> ready_;
    size_t readyHead_ = 0;
};

/// Data bytes of a command code that are always the same; -1 for variable ones (E3, 3x/4x..8x
/// k 0/1 and 8), -2 for a download, -3 for an unknown code.
int FixedDataLength(uint8_t code);

}  // namespace testset
