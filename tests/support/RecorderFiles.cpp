/*
 * Builds record files in memory as byte strings. Put32 and PutDouble break their value down to
 * Put16, so that one function fixes the byte order of appended numbers. Fls and Fa2 append a
 * header and then the samples channel after channel, block by block, while A32 fills a fixed-size
 * header by offset and appends frames that interleave the channels. The tails come from functions
 * of their own and are joined through Fls::Tail.
 */
#include "tests/support/RecorderFiles.h"

#include <cstring>

namespace fixture {

void Put16(std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void PutDouble(std::string& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // The cast keeps the low 32 bits, which go first: 1.0 ends in the bytes F0 3F.
    Put32(b, static_cast<uint32_t>(bits));
    Put32(b, static_cast<uint32_t>(bits >> 32));
}

std::array<uint8_t, 8> RecorderName(const std::string& text) {
    std::array<uint8_t, 8> n{};
    // i ^ 1 swaps neighbours: "Ua" is stored as 'a', 'U', and a lone "U" leaves byte 0 zero.
    // Characters past the eighth are dropped.
    for (size_t i = 0; i < text.size() && i < 8; ++i)
        n[i ^ 1] = static_cast<uint8_t>(text[i]);  // characters 0,1 in bytes 1,0 ...
    return n;
}

std::string Fls::Bytes() const {
    std::string b;
    Put16(b, Blocks);
    Put16(b, Trigger);
    b.append(reinterpret_cast<const char*>(Stamp.data()), 8);
    for (size_t c = 0; c < 16; ++c) {
        b.append(reinterpret_cast<const char*>(Names[c].data()), 8);
        Put16(b, static_cast<uint16_t>(K1[c]));
    }
    for (size_t c = 0; c < 16; ++c)
        for (size_t blk = 0; blk < Blocks; ++blk) {
            // The sample index runs on across blocks: the second block of a channel starts at k =
            // 4096.
            for (size_t k = 0; k < 4096; ++k)
                Put16(b, static_cast<uint16_t>(Sample(c, blk * 4096 + k)));
            // The two codes follow each block, not each channel, so a block takes 4096 * 2 + 4 =
            // 8196 bytes.
            Put16(b, Multiplier[c]);
            Put16(b, Unit[c]);
        }
    return b + Tail;
}

std::string FlsNewTail(const std::vector<Change>& changes, bool withChangesMark) {
    // The length is given because the mark starts with a zero byte, at which a plain literal would
    // end.
    std::string b("\x00\x00\x00\xFF\xFF\xFF\xBF\x41", 8);
    b.append(520, '\x5A');
    if (!withChangesMark) return b;
    b.append("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
    for (const Change& c : changes) {
        b += static_cast<char>(c.Input);
        b += static_cast<char>(c.State);
        Put16(b, c.Milliseconds);
    }
    return b;
}

std::string FlsOldTail(double firstSample, double stamp, const std::vector<OldInput>& inputs,
                       uint16_t blocks) {
    std::string b;
    PutDouble(b, firstSample);
    // Times count in days, hence the division by the milliseconds of a day: one block puts this
    // time 2101 ms after the first.
    PutDouble(b, firstSample + (blocks * 2100 + 1) / 86400000.0);
    PutDouble(b, stamp);
    Put32(b, static_cast<uint32_t>(inputs.size()));
    for (const OldInput& in : inputs) {
        Put32(b, static_cast<uint32_t>(in.Number));
        Put32(b, static_cast<uint32_t>(in.Name.size()));
        b += in.Name;
        Put32(b, static_cast<uint32_t>(in.Flag));
        Put32(b, static_cast<uint32_t>(in.Changes.size()));
        for (const auto& [t, s] : in.Changes) {
            PutDouble(b, t);
            Put32(b, static_cast<uint32_t>(s));
        }
    }
    return b;
}

std::string Fa2::Bytes() const {
    std::string b;
    Put16(b, Blocks);
    Put16(b, Trigger);
    b.append(reinterpret_cast<const char*>(Stamp.data()), 8);
    Put16(b, S);
    Put16(b, 0);
    Put16(b, 0);
    for (size_t c = 0; c < 4; ++c) {
        b.append(reinterpret_cast<const char*>(Names[c].data()), 8);
        Put16(b, static_cast<uint16_t>(K1[c]));
    }
    for (size_t c = 0; c < 4; ++c)
        for (size_t blk = 0; blk < Blocks; ++blk) {
            // With S = 2 a block holds 128 samples, so the second one starts at k = 128.
            for (size_t k = 0; k < size_t(S) * 64; ++k)
                Put16(b, static_cast<uint16_t>(Sample(c, blk * S * 64 + k)));
            Put16(b, 1);  // multiplier code
            Put16(b, 1);  // unit code
        }
    return b;
}

namespace {

// Overwrites two bytes in place and keeps the length; at + 1 must lie within b.
void PutAt(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

}  // namespace

std::string A32::Bytes() const {
    std::string b(131072, '\0');
    PutAt(b, 112, Divider2);
    PutAt(b, 162, RateBase);
    PutAt(b, 164, Divider1);
    PutAt(b, 172, Channels);
    PutAt(b, 174, FurtherWords);
    PutAt(b, 176, Inputs);
    if (De) b.replace(512, 2, "De");
    if (Os) {
        b.replace(1024, 2, "Os");
        // Unit, K1 and K2 are read at the same index, so they need an entry for each c reached
        // here. Entries are 18 bytes apart: channel 0 at 1028, channel 1 at 1046.
        for (size_t c = 0; c < Channels && c < Multiplier.size(); ++c) {
            const size_t at = 1024 + 4 + 18 * c;
            b[at] = static_cast<char>(Multiplier[c]);
            b[at + 1] = static_cast<char>(Unit[c]);
            PutAt(b, at + 2, 0x7777);
            PutAt(b, at + 4, static_cast<uint16_t>(K1[c]));
            PutAt(b, at + 6, static_cast<uint16_t>(K2[c]));
        }
        for (size_t c = 0; c < Names.size(); ++c) {
            std::string name = Names[c];
            // Exactly 32 bytes, padded or cut, keep the replacement from shifting what follows.
            name.resize(32, ' ');
            b.replace(2048 + 32 * c, 32, name);
        }
    }
    // Rounds up to whole words: 16 inputs take one, 20 take two, 0 none.
    const size_t status = (Inputs + 15) / 16;
    for (size_t k = 0; k < Frames; ++k) {
        for (size_t c = 0; c < Channels; ++c) Put16(b, static_cast<uint16_t>(Sample(c, k)));
        for (size_t w = 0; w < FurtherWords; ++w) Put16(b, 0xEEEE);
        for (size_t w = 0; w < status; ++w) Put16(b, 0xFFFF);
    }
    // CutBytes must not exceed the length built, as the unsigned difference would wrap.
    b.resize(b.size() - CutBytes);
    return b;
}

std::string Epk(uint16_t channels, const SampleFn& sample, size_t words) {
    std::string b;
    Put16(b, channels);
    // Starts at 1 because the channel count is already word 0 of the 244 header words.
    for (size_t w = 1; w < 244; ++w) Put16(b, 0x1111);
    for (size_t c = 0; c < channels; ++c) {
        for (size_t w = 0; w < 15; ++w) Put16(b, 0x2222);
        for (size_t k = 0; k < 8177; ++k) Put16(b, static_cast<uint16_t>(sample(c, k)));
    }
    // Only ever shortens: one channel makes 244 + 15 + 8177 = 8436 words, and a larger `words`
    // leaves the file whole.
    if (words > 0 && 2 * words < b.size()) b.resize(2 * words);
    return b;
}

}  // namespace fixture
