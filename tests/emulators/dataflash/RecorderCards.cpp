/*
 * Builds synthetic card memories, and the file contents expected from them, out of the same
 * fields, so a test can compare a download with what the card held. For the main recorder, `Image`
 * lays out configuration, directory, event log and samples, while `FileName`, `NewTail` and
 * `FlsBytes` express the same `MainCard` fields in file form. The mini recorder's pair shares a
 * caller's sample function instead, and the tap-changer image only spreads given words over pages.
 * Images are big-endian per word, whereas names and stamps are byte pairs packed low byte first,
 * so packing and unpacking must stay in step.
 */
#include "tests/emulators/dataflash/RecorderCards.h"

#include <cstdio>

#include "tests/support/RecorderFiles.h"

namespace flashcard {

namespace {

constexpr size_t kPageBytes = 528;
constexpr size_t kPageWords = 264;

using PageWords = std::array<uint16_t, kPageWords>;

/// Puts a page's words (big-endian) into the image, with the sum in word 263.
void PutPage(std::vector<uint8_t>& memory, size_t page, PageWords words) {
    // The sum wraps at 16 bits and covers words 0-255 only, so words 256-262 can change without
    // affecting it. `words` is a copy, so the caller's array keeps its own word 263 and can be
    // altered and written again.
    uint16_t sum = 0;
    for (size_t i = 0; i < 256; ++i) sum = static_cast<uint16_t>(sum + words[i]);
    words[263] = sum;
    for (size_t i = 0; i < kPageWords; ++i) {
        memory[page * kPageBytes + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
        memory[page * kPageBytes + 2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFF);
    }
}

size_t ChipPages(int type) {
    return type == 1 || type == 3 ? 8192 : 4096;
}

}  // namespace

std::array<uint16_t, 4> StampWords(const Stamp& s) {
    std::array<uint16_t, 4> w{};
    // The first byte of each pair becomes the low half: bytes 0xF4, 0x01 give 0x01F4, which is 500
    // in the milliseconds word.
    for (size_t i = 0; i < 4; ++i) w[i] = static_cast<uint16_t>(s[2 * i] | s[2 * i + 1] << 8);
    return w;
}

MainCard::MainCard() {
    const char* names[16] = {"Ua", "Ub", "Uc", "3U0", "Ia", "Ib", "Ic", "3I0",
                             "U1", "U2", "U3", "U4",  "I1", "I2", "I3", "I4"};
    for (size_t c = 0; c < 16; ++c) {
        const std::array<uint8_t, 8> name = fixture::RecorderName(names[c]);
        for (size_t w = 0; w < 4; ++w)
            Descriptors[c][w] = static_cast<uint16_t>(name[2 * w] | name[2 * w + 1] << 8);
        // The values differ between channels or words so that a mixed-up descriptor shows: channel
        // 9 gets multiplier code 1, unit code 4 and K1 1009, and the spare words run from 0xA007
        // to 0xA00E.
        Descriptors[c][4] = static_cast<uint16_t>(c % 4);          // multiplier code
        Descriptors[c][5] = static_cast<uint16_t>(c < 8 ? 1 : 4);  // unit code
        Descriptors[c][6] = static_cast<uint16_t>(1000 + c);       // K1
        for (size_t w = 7; w < 15; ++w) Descriptors[c][w] = static_cast<uint16_t>(0xA000 + w);
    }
}

TFlashCardImage MainCard::Image() const {
    TFlashCardImage card;
    card.ChipType = ChipType;
    card.PageBytes = kPageBytes;
    card.Memory.assign(ChipPages(ChipType) * kPageBytes, 0);
    for (size_t p = 0; p < ChipPages(ChipType); ++p) PutPage(card.Memory, p, PageWords{});

    PageWords config{};
    for (size_t i = 0; i < 5; ++i) config[i] = Head[i];
    // Replaces the word just copied from `Head[4]`; `NewTail` makes the same substitution, so both
    // take the number from `Recorder`.
    config[4] = Recorder;
    config[5] = static_cast<uint16_t>(Records.size());
    config[6] = Blocks;
    config[7] = InputCount;
    for (size_t i = 0; i < 7; ++i) config[8 + i] = HeadRest[i];
    for (size_t c = 0; c < 16; ++c)
        for (size_t w = 0; w < 15; ++w) config[15 + 15 * c + w] = Descriptors[c][w];
    PageWords page0{};
    page0[0] = 0x0A0B;
    PutPage(card.Memory, 0, page0);
    PutPage(card.Memory, 1, config);
    // Word 20 is word 5 of channel 0's descriptor (15 + 5). `PutPage` sums the page afresh, so
    // both configuration pages have matching sums and differ only in content.
    if (ConfigDiffers) config[20] ^= 0x0100;
    PutPage(card.Memory, 2, config);

    PageWords writing{};
    writing[0] = Writing;
    PutPage(card.Memory, 16, writing);
    for (size_t r = 0; r < Records.size(); ++r) {
        // The directory starts at page 17 and the log at page 128, so 111 records fit. The log is
        // written afterwards and would overwrite further directory pages.
        PageWords dir{};
        dir[0] = Records[r].Trigger;
        const auto stamp = StampWords(Records[r].Directory);
        for (size_t i = 0; i < 4; ++i) dir[1 + i] = stamp[i];
        dir[5] = 0x1234;  // the rest of the directory page is the recorder's own
        PutPage(card.Memory, 17 + r, dir);
    }

    // 64 pages of 256 words hold exactly the 4 leading words and 4095 entries (4 + 4 * 4095 =
    // 16384), hence the limit in the loop; entries past it are dropped.
    std::vector<uint16_t> log(64 * 256, 0);
    log[0] = 0x4C4F;
    for (size_t e = 0; e < Log.size() && e < 4095; ++e)
        for (size_t i = 0; i < 4; ++i) log[4 + 4 * e + i] = Log[e][i];
    for (size_t p = 0; p < 64; ++p) {
        PageWords words{};
        for (size_t i = 0; i < 256; ++i) words[i] = log[p * 256 + i];
        PutPage(card.Memory, 128 + p, words);
    }

    for (size_t r = 0; r < Records.size(); ++r) {
        const auto start = StampWords(Records[r].Start);
        for (size_t p = 0; p < size_t(Blocks) * 256; ++p) {
            PageWords words{};
            for (size_t s = 0; s < 16; ++s)
                for (size_t c = 0; c < 16; ++c)
                    words[16 * s + c] = static_cast<uint16_t>(Sample(r, c, 16 * p + s));
            // Only a record's first page carries its start stamp. The others get filler that
            // differs by page, such as 0x7701 to 0x7704 on page 1, so reading the stamp from a
            // wrong page gives a wrong result.
            for (size_t i = 0; i < 4; ++i)
                words[256 + i] = p == 0 ? start[i] : static_cast<uint16_t>(0x7700 + p + i);
            // With one block per record, record 1 starts at page 512. Pages past the end of the
            // chip are left out, which cuts an oversized record short instead of writing outside
            // `Memory`.
            const size_t page = 256 + r * Blocks * 256 + p;
            if (page < ChipPages(ChipType)) PutPage(card.Memory, page, words);
        }
    }
    return card;
}

std::string MainCard::FileName(size_t r) const {
    const Stamp& s = Records[r].Directory;
    char text[64];
    // The stamp's bytes are binary-coded decimal, so hexadecimal output prints the date digits
    // directly; only the milliseconds are a binary number. The default directory stamp with
    // recorder 7 gives "7_2021-03-15_10-45-30_500.fls". `r` must be an existing record.
    std::snprintf(text, sizeof text, "%u_20%02x-%02x-%02x_%02x-%02x-%02x_%u.fls",
                  unsigned(Recorder), s[3], s[0], s[1], s[2], s[5], s[4],
                  unsigned(s[6] | s[7] << 8));
    return text;
}

std::string MainCard::NewTail() const {
    std::string b;
    for (size_t i = 0; i < 5; ++i) fixture::Put16(b, i == 4 ? Recorder : Head[i]);
    // This zero word and the one after `HeadRest` bring the header to its 40 bytes: 10 + 2 + 12 +
    // 14 + 2.
    fixture::Put16(b, 0);
    fixture::Put32(b, static_cast<uint32_t>(Records.size()));
    fixture::Put32(b, Blocks);
    fixture::Put32(b, InputCount);
    for (uint16_t w : HeadRest) fixture::Put16(b, w);
    fixture::Put16(b, 0);
    for (const auto& d : Descriptors)
        for (uint16_t w : d) fixture::Put16(b, w);
    return b;
}

std::string MainCard::FlsBytes(size_t r, const std::string& tails) const {
    fixture::Fls f;
    f.Blocks = Blocks;
    f.Trigger = Records[r].Trigger;
    f.Stamp = Records[r].Directory;
    for (size_t c = 0; c < 16; ++c) {
        for (size_t w = 0; w < 4; ++w) {
            // Undoes the packing done in the constructor, low byte first, so the file shows the
            // name as its original bytes.
            f.Names[c][2 * w] = static_cast<uint8_t>(Descriptors[c][w] & 0xFF);
            f.Names[c][2 * w + 1] = static_cast<uint8_t>(Descriptors[c][w] >> 8);
        }
        f.Multiplier[c] = Descriptors[c][4];
        f.Unit[c] = Descriptors[c][5];
        f.K1[c] = static_cast<int16_t>(Descriptors[c][6]);
    }
    f.Sample = [this, r](size_t c, size_t k) { return Sample(r, c, k); };
    f.Tail = tails;
    return f.Bytes();
}

TFlashCardImage MiniCardImage(int chipType,
                              const std::function<int16_t(size_t c, size_t k)>& sample) {
    TFlashCardImage card;
    card.ChipType = chipType;
    card.PageBytes = kPageBytes;
    card.Memory.assign(4096 * kPageBytes, 0);
    for (size_t p = 0; p < 4096; ++p) {
        PageWords words{};
        for (size_t s = 0; s < 64; ++s)
            for (size_t c = 0; c < 4; ++c)
                words[4 * s + c] = static_cast<uint16_t>(sample(c, 64 * p + s));
        // Lies outside the summed words, so the page number does not enter the sum.
        words[256] = static_cast<uint16_t>(p);
        PutPage(card.Memory, p, words);
    }
    return card;
}

std::string MiniBlockBytes(size_t b, const std::function<int16_t(size_t c, size_t k)>& sample) {
    fixture::Fa2 f;
    f.Blocks = 1;
    f.Trigger = 0;
    f.S = 128;
    f.Stamp = {};
    for (size_t c = 0; c < 4; ++c) {
        f.Names[c] = {};
        f.Names[c][0] = static_cast<uint8_t>(c + 1);
        f.K1[c] = 1;
    }
    // A block is 8192 samples, or 128 pages of 64 frames, so block 1 starts at sample 8192, on
    // page 128. The reference to `sample` is used only while `Bytes` runs here.
    f.Sample = [b, &sample](size_t c, size_t k) { return sample(c, b * 8192 + k); };
    return f.Bytes();
}

TFlashCardImage TapChangerImage(const std::string& words) {
    TFlashCardImage card;
    card.ChipType = 0;
    card.PageBytes = kPageBytes;
    card.Memory.assign(2048 * kPageBytes, 0xFF);
    // An odd last byte is dropped, and words past `kTapChangerPages` are ignored.
    for (size_t i = 0; 2 * i + 1 < words.size() && i < kTapChangerPages * 256; ++i) {
        // Each page uses 256 of its 264 words, so word 256 goes to byte 528, the start of page 1,
        // and the 16 bytes before it stay 0xFF. No page sum is written.
        const size_t at = (i / 256) * kPageBytes + 2 * (i % 256);
        card.Memory[at] = static_cast<uint8_t>(words[2 * i + 1]);  // high byte first
        card.Memory[at + 1] = static_cast<uint8_t>(words[2 * i]);
    }
    return card;
}

}  // namespace flashcard
