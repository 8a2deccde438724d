/*
 * Turns card data held in memory into the bytes of the output files, and builds their names. A
 * main record is composed in one ByteWriter in a fixed order: WriteFlsRecord, then the old tail if
 * there are inputs, then the new tail. Nothing here touches the disk or the card.
 */
#include "oscillograph/flash/FlashFiles.h"

#include <cmath>
#include <cstdio>

#include "oscillograph/readers/ZiriziInputs.h"
#include "platform/CodePage.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;

/// A moment of an event or a stamp in whole milliseconds.
int64_t MomentMs(TDateTime date, TDateTime time) {
    // Whole days come from the date and only the fraction from the time, rounded to a millisecond:
    // a time of 0.5 adds 43200000. Comparing integers keeps an event exactly on a record's edge
    // from being lost to floating-point error.
    const double day = std::floor(date);
    return static_cast<int64_t>(day) * kMsPerDay +
           std::llround((time - std::floor(time)) * double(kMsPerDay));
}

/// Seconds of a span of whole milliseconds as the recorder's tools count them.
double SpanSeconds(int64_t ms) {
    // Takes a span of zero or more: 3723004 ms splits into 1 h, 2 min, 3 s and 4 ms and gives 3723
    // + 0.004.
    const int64_t h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    return static_cast<double>(h * 3600 + m * 60 + s) + static_cast<double>(z) / 1000.0;
}

void WriteInput(ByteWriter& w, const TFlashEventLog::TDyscret& input, int64_t startMs,
                int64_t endMs) {
    w.I32(input.Number);
    const std::string name = ToCp1251(input.Name);
    w.I32(static_cast<int32_t>(name.size()));
    w.Raw(name);
    std::vector<std::pair<double, int32_t>> inside;
    const TDataDyscret* before = nullptr;
    const TDataDyscret* after = nullptr;
    // Expects the events in time order: before ends as the last one scanned ahead of the start,
    // after stays the first one past the end. Events exactly on either edge count as inside.
    for (const TDataDyscret& e : input.Events) {
        const int64_t at = MomentMs(e.Date, e.Time);
        if (at < startMs) {
            before = &e;
        } else if (at > endMs) {
            if (!after) after = &e;
        } else {
            inside.emplace_back(SpanSeconds(at - startMs), e.State);
        }
    }
    if (!inside.empty()) {
        w.I32(1);
        w.I32(static_cast<int32_t>(inside.size()));
        for (const auto& [seconds, state] : inside) {
            w.F64(seconds);
            w.I32(state);
        }
        return;
    }
    w.I32(0);
    if (before) {
        w.I32(1);
        w.F64(0.0);
        w.I32(before->State);
    } else if (after) {
        w.I32(1);
        w.F64(0.0);
        // The first change after the record shows the state it changed to, so during the record
        // the input had the opposite one.
        w.I32(after->State ? 0 : 1);
    } else {
        w.I32(0);
    }
}

}  // namespace

TFlashConfig TFlashConfig::FromPage(const TFlashPage& page) {
    TFlashConfig c;
    for (size_t i = 0; i < 5; ++i) c.Head[i] = page[i];
    c.RecordCount = page[5];
    c.Blocks = page[6];
    c.InputCount = page[7];
    for (size_t i = 0; i < 7; ++i) c.HeadRest[i] = page[8 + i];
    // Descriptors follow the 15 header words without gaps: K1 (word 6) of descriptor 2, counted
    // from 0, is page word 15 + 30 + 6 = 51.
    for (size_t d = 0; d < 16; ++d)
        for (size_t i = 0; i < 15; ++i) c.Descriptors[d][i] = page[15 + 15 * d + i];
    return c;
}

void TFlashConfig::WriteHeader(ByteWriter& w) const {
    for (uint16_t v : Head) w.U16(v);
    w.Zeros(2);
    w.U32(RecordCount);
    w.U32(Blocks);
    w.U32(InputCount);
    for (uint16_t v : HeadRest) w.U16(v);
    w.Zeros(2);
}

std::string FlashStampFileName(const TRecorderStamp& s) {
    char text[48];
    // The stamp's bytes are not in reading order. Bytes 03 15 09 24 30 45 2C 01 give
    // "2024-03-15_09-45-30_300": minutes come from byte 5, seconds from byte 4, and the
    // milliseconds are 0x012C, low byte first.
    std::snprintf(text, sizeof text, "20%02x-%02x-%02x_%02x-%02x-%02x_%u", s[3], s[0], s[1], s[2],
                  s[5], s[4], static_cast<unsigned>(s[6] | s[7] << 8));
    return text;
}

void WriteFlsRecord(ByteWriter& w, const TFlashRecord& record, uint16_t blocks) {
    // 86 words of head (2 + 4 + 16 * 5) and 4098 words for each block of a channel, in bytes, with
    // 4096 bytes spare for the tails. Two blocks make 131222 words, 262444 bytes.
    w.Reserve(w.Size() + 2 * (86 + 16 * size_t(blocks) * 4098) + 4096);
    w.U16(blocks);
    w.U16(record.Trigger);
    w.Raw(record.Stamp.data(), record.Stamp.size());
    for (const TFlashDescriptor& d : record.Descriptors) {
        for (size_t i = 0; i < 4; ++i) w.U16(d[i]);
        w.U16(d[6]);
    }
    for (size_t c = 0; c < 16; ++c) {
        const std::vector<uint16_t>& samples = record.Samples[c];
        for (size_t b = 0; b < blocks; ++b) {
            for (size_t k = 0; k < 4096; ++k) {
                const size_t at = b * 4096 + k;
                // Missing samples become zeros, so the codes after each block keep their fixed
                // place.
                w.U16(at < samples.size() ? samples[at] : 0);
            }
            w.U16(record.Descriptors[c][4]);
            w.U16(record.Descriptors[c][5]);
        }
    }
}

void WriteFlsOldTail(ByteWriter& w, const TFlashRecord& record, uint16_t blocks,
                     const std::vector<TFlashEventLog::TDyscret>& inputs) {
    // Two blocks give 4201 ms. The same span sets the end time written below and the window in
    // which WriteInput looks for events.
    const int64_t span = int64_t(blocks) * 2100 + 1;  // [ms]
    const int64_t startMs = MomentMs(record.StartDate, record.StartTime);
    TDateTime stampDate = 0, stampTime = 0;
    DecodeFlashStamp(record.Stamp, stampDate, stampTime);
    w.F64(record.StartTime);
    w.F64(record.StartTime + static_cast<double>(span) / double(kMsPerDay));
    w.F64(stampTime);
    w.I32(static_cast<int32_t>(inputs.size()));
    for (const TFlashEventLog::TDyscret& input : inputs)
        WriteInput(w, input, startMs, startMs + span);
}

void WriteFlsNewTail(ByteWriter& w, const TFlashConfig& config) {
    w.Raw(kFlsNewTailMark, sizeof kFlsNewTailMark);
    config.WriteHeader(w);
    for (const TFlashDescriptor& d : config.Descriptors)
        for (uint16_t v : d) w.U16(v);
}

Bytes Fa2BlockBytes(const std::array<std::vector<uint16_t>, 4>& samples) {
    constexpr size_t kSamples = 8192;
    ByteWriter w;
    w.Reserve(2 * (29 + 4 * (kSamples + 2)));
    w.U16(1);  // blocks
    w.U16(0);  // trigger source
    w.Zeros(8);
    w.U16(kSamples / 64);
    w.U16(0);
    w.U16(0);
    for (uint16_t c = 1; c <= 4; ++c) {
        w.U16(c);
        w.Zeros(6);
        w.U16(1);  // K1
    }
    for (const std::vector<uint16_t>& channel : samples) {
        for (size_t k = 0; k < kSamples; ++k) w.U16(k < channel.size() ? channel[k] : 0);
        w.U16(1);  // multiplier code
        w.U16(1);  // unit code
    }
    return w.Take();
}

std::string MiniBlockFileName(const std::string& fileName, int block) {
    const size_t slash = fileName.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The search starts after the last slash so that a dot in a folder name is not taken:
    // "/a.b/rec" with block 7 gives "/a.b/rec7.fa2". With several dots the first counts:
    // "rec.x.fa2" gives "rec7.x.fa2".
    const size_t dot = fileName.find('.', nameStart);
    if (dot == std::string::npos) return fileName + std::to_string(block) + ".fa2";
    return fileName.substr(0, dot) + std::to_string(block) + fileName.substr(dot);
}
