#pragma once
// Record files of the recorders' own formats written word by word from their layouts, for the
// tests of the readers, the program and the benchmark: .FLS (with either binary-input tail),
// .FA2, .A32 and .EPK. Words are little-endian.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

/// Appends a little-endian 16-bit or 32-bit value, or a Double.
void Put16(std::string& b, uint32_t v);
void Put32(std::string& b, uint32_t v);
void PutDouble(std::string& b, double v);

/// The sample of a channel (from 0) at sample k.
using SampleFn = std::function<int16_t(size_t channel, size_t k)>;

/// An .FLS: B blocks of 4096 samples for each of the 16 channels.
struct Fls {
    uint16_t Blocks = 1;
    uint16_t Trigger = 1;
    std::array<uint8_t, 8> Stamp{0x03, 0x15, 0x10, 0x21, 0x30, 0x45, 0xF4, 0x01};
    std::array<std::array<uint8_t, 8>, 16> Names{};  // recorder channel names as stored
    std::array<int16_t, 16> K1{};
    std::array<uint16_t, 16> Multiplier{};
    std::array<uint16_t, 16> Unit{};
    SampleFn Sample = [](size_t c, size_t k) { return int16_t(c * 100 + k % 100); };
    std::string Tail;  // bytes after the samples

    std::string Bytes() const;
};

/// A recorder channel name of up to 8 ASCII characters as the recorder stores it (two
/// characters a word, the first in the high byte).
std::array<uint8_t, 8> RecorderName(const std::string& text);

/// The new form of the tail: its mark, 520 bytes of configuration and, when there are any,
/// the changes' mark and the changes (input, state, time [ms]).
struct Change {
    uint8_t Input;
    uint8_t State;
    uint16_t Milliseconds;
};
std::string FlsNewTail(const std::vector<Change>& changes, bool withChangesMark = true);

/// One input of the old form of the tail.
struct OldInput {
    int32_t Number;
    std::string Name;  // code page 1251 bytes
    int32_t Flag;
    std::vector<std::pair<double, int32_t>> Changes;  // [s], state
};
/// The old form: the three times of day (TDateTime) and the inputs.
std::string FlsOldTail(double firstSample, double stamp, const std::vector<OldInput>& inputs,
                       uint16_t blocks);

/// An .FA2: B blocks of S * 64 samples for each of the 4 channels.
struct Fa2 {
    uint16_t Blocks = 1;
    uint16_t Trigger = 2;
    uint16_t S = 1;
    std::array<uint8_t, 8> Stamp{0x12, 0x31, 0x23, 0x19, 0x59, 0x58, 0xE7, 0x03};
    std::array<std::array<uint8_t, 8>, 4> Names{};
    std::array<int16_t, 4> K1{1, 2, 3, 4};
    SampleFn Sample = [](size_t c, size_t k) { return int16_t(c * 10 + k % 10); };

    std::string Bytes() const;
};

/// An .A32 of n channels: configuration, "De", "Os" with the channels' codes, names, frames.
struct A32 {
    uint16_t Channels = 2;
    uint16_t FurtherWords = 1;
    uint16_t Inputs = 20;                                // two status words a frame
    uint16_t RateBase = 10, Divider1 = 2, Divider2 = 1;  // 5000 samples a second
    size_t Frames = 10;
    bool De = true, Os = true;
    std::vector<uint8_t> Multiplier{0, 1}, Unit{1, 4};
    std::vector<int16_t> K1{100, 50}, K2{10, 5};
    std::vector<std::string> Names{"Ua", ""};
    SampleFn Sample = [](size_t c, size_t k) { return int16_t((c + 1) * 1000 + k); };
    size_t CutBytes = 0;  // bytes cut off the end

    std::string Bytes() const;
};

/// An .EPK of n channel blocks (15 words and 8177 samples each); `words` cuts it to so many
/// words (0: whole).
std::string Epk(uint16_t channels, const SampleFn& sample, size_t words = 0);

}  // namespace fixture
