#include "oscillograph/readers/ComtradeReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stop_token>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/FileIO.h"
#include "platform/HugePages.h"

namespace {

constexpr size_t kMaxConfigBytes = size_t(64) << 20;
/// Bytes of a data file handled at a time: read, decoded, progress told. A block stays in the
/// processor's cache while its records are spread into the columns.
constexpr size_t kBlockBytes = size_t(256) << 10;

// --- Little-endian fields ------------------------------------------------------------------

uint16_t LoadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t LoadI16(const uint8_t* p) {
    return static_cast<int16_t>(LoadU16(p));
}

int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

float LoadF32(const uint8_t* p) {
    const uint32_t bits = static_cast<uint32_t>(LoadI32(p));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// --- Header -----------------------------------------------------------------------------------

const TConfigGraph& ConfigOf(const TReadOptions& options) {
    return options.Config ? *options.Config : ConfigGraph;
}

TComtradeCharset CharsetOf(const TReadOptions& options) {
    return ConfigOf(options).ComtradeCharset == 0 ? TComtradeCharset::Oem
                                                  : TComtradeCharset::Windows;
}

/// A frequency as the user reads it: "50", "16.7", "1E+308".
std::string FrequencyText(double f) {
    return FormatFloatGeneral(f);
}

/// A record of another line frequency than the one the analyses take from the settings.
void CompareLineFrequency(const TComtradeConfig& c, const TReadOptions& options,
                          std::vector<std::string>& warnings) {
    constexpr double kTolerance = 0.01;  // [Hz]
    const double main = ConfigOf(options).MainFrequency;
    if (!(c.LineFrequency > 0) || !(main > 0) || std::fabs(c.LineFrequency - main) <= kTolerance)
        return;
    warnings.push_back("частота сети записи " + FrequencyText(c.LineFrequency) +
                       " Гц, а в настройках " + FrequencyText(main) +
                       " Гц: анализы записи ведутся с частотой из настроек");
}

void FillHeader(const TComtradeConfig& c, TRecord& r) {
    r.Title = c.Title;
    r.FileType = c.FileType;
    r.Channels = c.Channels;
    r.AnalogCount = c.AnalogCount;
    r.DiscreteCount = c.DigitalCount;
    r.SampleCount = c.SampleCount;
    r.StartTime = c.Start.HasTime ? c.Start.Seconds() : 0;
    r.TriggerTime = c.Trigger.HasTime ? c.Trigger.Seconds() : 0;
    const auto stamp = [](const TComtradeStamp& s) {
        return s.HasDay && s.HasTime ? TRecordStamp{true, s.Day, s.Nanoseconds} : TRecordStamp{};
    };
    r.StartStamp = stamp(c.Start);
    r.TriggerStamp = stamp(c.Trigger);
    r.Origin = {c.Station, c.Device, c.LineFrequency};
    // Times from the stamps are known to their unit; those from the rates are exact.
    if (!c.TimesFromRates()) r.TimeGrain.Unit = c.TimeMultiplier * 1e-6;
    if (c.Start.HasTime && c.Trigger.HasTime) {
        r.HasTrigger = true;
        int64_t ns = c.Trigger.Nanoseconds - c.Start.Nanoseconds;
        // A record over midnight: the dates tell; dates further apart are not believed.
        if (c.Start.HasDay && c.Trigger.HasDay && std::abs(c.Trigger.Day - c.Start.Day) <= 1)
            ns += (c.Trigger.Day - c.Start.Day) * 86400 * int64_t(1000000000);
        r.TriggerOffset = static_cast<double>(ns) / 1e9;
    }
}

/// The times of `count` samples from the rate lines, the first at t0, as all of `times`. Each
/// is written once, into memory mapped just before (no zeros written first).
void TimesFromRates(const std::vector<TComtradeRate>& rates, double t0, size_t count,
                    MasReal& times) {
    times.clear();
    ReserveFresh(times, count);
    MapAhead(times.data(), count * sizeof(double));
    constexpr size_t kRun = 256;  // times made at a time, then appended
    double run[kRun];
    size_t k = 0;
    double anchorTime = t0;
    size_t anchor = 0;
    for (size_t i = 0; i < rates.size() && k < count; ++i) {
        const double step = 1.0 / rates[i].Rate;
        if (i > 0 && k > 0) {
            anchorTime = times[k - 1] + step;
            anchor = k;
        }
        const bool last = i + 1 == rates.size();
        const size_t end =
            last ? count
                 : std::min(count, static_cast<size_t>(std::max<int64_t>(rates[i].LastSample, 0)));
        while (k < end) {
            const size_t n = std::min(kRun, end - k);
            for (size_t j = 0; j < n; ++j)
                run[j] = anchorTime + static_cast<double>(k + j - anchor) * step;
            times.insert(times.end(), run, run + n);
            k += n;
        }
    }
}

// --- Binary data ------------------------------------------------------------------------------

constexpr size_t kLineBytes = 64;
constexpr size_t kLineWords = kLineBytes / sizeof(uint64_t);

bool IsLineStart(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % kLineBytes == 0;
}

/// The cache line at `to` (IsLineStart) becomes the 64 bytes at `from`, written past the caches
/// where the machine can.
void StreamLine(void* to, const void* from) {
#if defined(__SSE2__)
    auto* d = static_cast<__m128i*>(to);
    const auto* f = static_cast<const __m128i*>(from);
    for (int i = 0; i < 4; ++i) _mm_stream_si128(d + i, _mm_loadu_si128(f + i));
#else
    std::memcpy(to, from, kLineBytes);
#endif
}

/// Orders the lines written past the caches before any later store.
void StreamsDone() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

/// Eight 16-bit values in one register, and the same bytes as four 32-bit or two 64-bit values.
using TLanes16 = int16_t __attribute__((vector_size(16)));
using TLanes32 = int32_t __attribute__((vector_size(16)));
using TLanes64 = int64_t __attribute__((vector_size(16)));

/// The records' 16-bit values are loaded eight at a time as they lie in memory: where that is
/// not little-endian, one at a time.
constexpr bool kGroupedInt16 = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

/// A block's records take at most this many groups of eight in a lane of a gap count, which
/// stays within 16 bits (a record of eight 16-bit channels is 24 bytes at least).
static_assert(kBlockBytes / 24 / 8 < INT16_MAX);

/// m[r] lane c becomes m[c] lane r: pairs of rows interleaved by 16, 32 and 64 bits.
void Transpose8x8(TLanes16 (&m)[8]) {
    const auto lo16 = [](TLanes16 a, TLanes16 b) {
        return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
    };
    const auto hi16 = [](TLanes16 a, TLanes16 b) {
        return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
    };
    const auto lo32 = [](TLanes16 a, TLanes16 b) {
        return TLanes16(__builtin_shufflevector(TLanes32(a), TLanes32(b), 0, 4, 1, 5));
    };
    const auto hi32 = [](TLanes16 a, TLanes16 b) {
        return TLanes16(__builtin_shufflevector(TLanes32(a), TLanes32(b), 2, 6, 3, 7));
    };
    const auto lo64 = [](TLanes16 a, TLanes16 b) {
        return TLanes16(__builtin_shufflevector(TLanes64(a), TLanes64(b), 0, 2));
    };
    const auto hi64 = [](TLanes16 a, TLanes16 b) {
        return TLanes16(__builtin_shufflevector(TLanes64(a), TLanes64(b), 1, 3));
    };
    // a: rows 2i and 2i + 1 interleaved, lanes 0..3 then 4..7 of each.
    const TLanes16 a0 = lo16(m[0], m[1]), a1 = hi16(m[0], m[1]), a2 = lo16(m[2], m[3]),
                   a3 = hi16(m[2], m[3]), a4 = lo16(m[4], m[5]), a5 = hi16(m[4], m[5]),
                   a6 = lo16(m[6], m[7]), a7 = hi16(m[6], m[7]);
    // b: lanes 0, 1 (b0), 2, 3 (b1), 4, 5 (b2), 6, 7 (b3) of rows 0..3; b4..b7 of rows 4..7.
    const TLanes16 b0 = lo32(a0, a2), b1 = hi32(a0, a2), b2 = lo32(a1, a3), b3 = hi32(a1, a3),
                   b4 = lo32(a4, a6), b5 = hi32(a4, a6), b6 = lo32(a5, a7), b7 = hi32(a5, a7);
    m[0] = lo64(b0, b4);
    m[1] = hi64(b0, b4);
    m[2] = lo64(b1, b5);
    m[3] = hi64(b1, b5);
    m[4] = lo64(b2, b6);
    m[5] = hi64(b2, b6);
    m[6] = lo64(b3, b7);
    m[7] = hi64(b3, b7);
}

/// Tag of a decoder made for another part of a record.
struct TPartOf {};

/// Where one sample's fields lie and where they go.
class TBinaryDecoder {
public:
    TBinaryDecoder(const TComtradeConfig& c, const TReadOptions& options, size_t records,
                   TRecord& r)
        : c_(c), size_(static_cast<size_t>(c.BinaryRecordSize())), r_(r) {
        valueBytes_ = c.DataType == TComtradeDataType::Binary ? 2 : 4;
        large_ = records * size_ >= ComtradeLargeRecordBytes;
        stamps_ = !c.TimesFromRates();
        if (stamps_) MakeFresh(r.Times, records);  // else made at the end (Finish)
        r.Columns.resize(c.Channels.size());
        gaps_.assign(c.Channels.size(), 0);
        bits_.assign(static_cast<size_t>(c.DigitalCount), nullptr);
        // The digital channels' columns share one block.
        std::vector<TSampleColumn*> digital;
        for (size_t i = static_cast<size_t>(std::max(c.AnalogCount, 0)); i < c.Channels.size(); ++i)
            if (options.Wants(i)) digital.push_back(&r.Columns[i]);
        MakeBitColumns(digital, records);
        for (size_t i = 0; i < c.Channels.size(); ++i) {
            if (!options.Wants(i)) continue;
            TSampleColumn& col = r.Columns[i];
            if (static_cast<int32_t>(i) >= c.AnalogCount) {
                bits_[i - static_cast<size_t>(c.AnalogCount)] = col.BitWords();
                anyBits_ = true;
            } else if (c.DataType == TComtradeDataType::Binary)
                col.MakeInt16(records);
            else if (c.DataType == TComtradeDataType::Binary32)
                col.MakeInt32(records);
            else
                col.MakeFloat32(records);
            col.SetMarksGaps(c.MarksMissingSamples());
        }
    }

    /// A decoder of another part of the same record, into the same columns: the gaps it meets
    /// are its own until they are added to the first's (AddGaps).
    TBinaryDecoder(const TBinaryDecoder& first, TPartOf)
        : c_(first.c_),
          size_(first.size_),
          valueBytes_(first.valueBytes_),
          stamps_(first.stamps_),
          r_(first.r_),
          gaps_(first.gaps_.size(), 0),
          bits_(first.bits_),
          anyBits_(first.anyBits_),
          large_(first.large_) {}

    size_t RecordSize() const { return size_; }
    /// True for a large record (ComtradeLargeRecordBytes).
    bool Large() const { return large_; }
    /// Records per block: a multiple of 64 so that every block starts a whole word of bits.
    size_t BlockRecords() const { return std::max<size_t>(64, kBlockBytes / size_ / 64 * 64); }

    /// Decodes `count` records at p, the first being sample `first` (a multiple of 64).
    void Decode(const uint8_t* p, size_t count, size_t first) {
        if (first == 0 && count > 0) firstStamp_ = LoadI32(p + 4);
        DecodeTimes(p, count, first);
        // 16-bit channels eight at a time over eight records at a time; the rest one by one.
        const size_t analog = static_cast<size_t>(c_.AnalogCount);
        const size_t grouped = kGroupedInt16 && valueBytes_ == 2 ? analog / 8 * 8 : 0;
        const size_t together = grouped > 0 ? count / 8 * 8 : 0;
        if (together > 0) DecodeInt16Groups(p, together, first, grouped);
        for (size_t i = 0; i < analog; ++i)
            if (!r_.Columns[i].Empty())
                DecodeAnalog(i, p, i < grouped ? together : 0, count, first);
        if (anyBits_) DecodeDigital(p, count, first);
        if (large_) StreamsDone();
    }

    /// The missing samples of each channel.
    const std::vector<size_t>& Gaps() const { return gaps_; }
    /// Those of another part of the record counted as well.
    void AddGaps(const TBinaryDecoder& part) {
        for (size_t i = 0; i < gaps_.size(); ++i) gaps_[i] += part.gaps_[i];
    }

    /// The times of the `samples` samples read: the stamps' made already, the rates' from the
    /// first stamp.
    void Finish(size_t samples) {
        if (!stamps_)
            TimesFromRates(c_.Rates, firstStamp_ * c_.TimeMultiplier * 1e-6, samples, r_.Times);
    }

private:
    void DecodeTimes(const uint8_t* p, size_t count, size_t first) {
        if (!stamps_) return;
        const double scale = c_.TimeMultiplier * 1e-6;
        double* t = r_.Times.data() + first;
        for (size_t k = 0; k < count; ++k) t[k] = LoadI32(p + k * size_ + 4) * scale;
    }

    /// Analog channel i of records from..count - 1, its missing samples counted on the way.
    void DecodeAnalog(size_t i, const uint8_t* p, size_t from, size_t count, size_t first) {
        TSampleColumn& col = r_.Columns[i];
        const uint8_t* q = p + 8 + valueBytes_ * i;
        size_t gaps = 0;
        switch (col.Storage()) {
            case TSampleColumn::TStorage::Int16: {
                int16_t* d = col.Int16Data() + first;
                for (size_t k = from; k < count; ++k) {
                    d[k] = LoadI16(q + k * size_);
                    gaps += d[k] == INT16_MIN;
                }
                break;
            }
            case TSampleColumn::TStorage::Int32: {
                int32_t* d = col.Int32Data() + first;
                for (size_t k = from; k < count; ++k) {
                    d[k] = LoadI32(q + k * size_);
                    gaps += d[k] == INT32_MIN;
                }
                break;
            }
            default: {
                float* d = col.Float32Data() + first;
                for (size_t k = from; k < count; ++k) {
                    d[k] = LoadF32(q + k * size_);
                    gaps += std::isnan(d[k]);
                }
                break;
            }
        }
        CountGaps(i, gaps);
    }

    /// Gaps of channel i. A float NaN is no value in any revision; the integers' lowest values
    /// only where the revision reserves them.
    void CountGaps(size_t i, size_t gaps) {
        if (c_.MarksMissingSamples() || r_.Columns[i].Storage() == TSampleColumn::TStorage::Float32)
            gaps_[i] += gaps;
    }

    /// The 16-bit channels 0..grouped - 1 (a multiple of 8) of `count` records (a multiple of
    /// 8): the eight values of eight channels in eight records, a matrix of 8 x 8, transposed
    /// give each channel's eight samples in a row.
    void DecodeInt16Groups(const uint8_t* p, size_t count, size_t first, size_t grouped) {
        const TLanes16 gapMark = TLanes16{} + INT16_MIN;
        for (size_t g = 0; g < grouped; g += 8) {
            int16_t* out[8];
            bool wanted = false;
            for (size_t j = 0; j < 8; ++j) {
                TSampleColumn& col = r_.Columns[g + j];
                out[j] = col.Empty() ? nullptr : col.Int16Data() + first;
                wanted = wanted || out[j];
            }
            if (!wanted) continue;
            const uint8_t* q = p + 8 + 2 * g;
            TLanes16 gaps[8] = {};  // per channel, in each lane: the gaps met there
            // Eight records of the eight channels transposed at a time.
            const auto eight = [&](size_t k, TLanes16(&m)[8]) {
                for (size_t r = 0; r < 8; ++r) std::memcpy(&m[r], q + (k + r) * size_, sizeof m[r]);
                Transpose8x8(m);
                for (size_t j = 0; j < 8; ++j) gaps[j] -= m[j] == gapMark;  // equal is -1
            };
            size_t k = 0;
            // Streamed: a cache line of each channel (32 records) at a time.
            constexpr size_t kParts = kLineBytes / sizeof(TLanes16);
            for (; large_ && k + 8 * kParts <= count; k += 8 * kParts) {
                TLanes16 line[8][kParts];
                for (size_t part = 0; part < kParts; ++part) {
                    TLanes16 m[8];
                    eight(k + 8 * part, m);
                    for (size_t j = 0; j < 8; ++j) line[j][part] = m[j];
                }
                for (size_t j = 0; j < 8; ++j) {
                    if (!out[j]) continue;
                    if (IsLineStart(out[j] + k))
                        StreamLine(out[j] + k, line[j]);
                    else
                        std::memcpy(out[j] + k, line[j], sizeof line[j]);
                }
            }
            for (; k < count; k += 8) {
                TLanes16 m[8];
                eight(k, m);
                for (size_t j = 0; j < 8; ++j)
                    if (out[j]) std::memcpy(out[j] + k, &m[j], sizeof m[j]);
            }
            for (size_t j = 0; j < 8; ++j) {
                if (!out[j]) continue;
                size_t n = 0;
                for (size_t lane = 0; lane < 8; ++lane) n += static_cast<size_t>(gaps[j][lane]);
                CountGaps(g + j, n);
            }
        }
    }

    /// The digital channels of `count` records, 64 records and 64 channels (four status words)
    /// at a time: the records' status bits as rows of a 64 x 64 bit matrix, transposed, give
    /// each channel's word of 64 samples. Each channel's words are gathered for a cache line of
    /// its column (512 records) and written together.
    void DecodeDigital(const uint8_t* p, size_t count, size_t first) {
        const size_t status = 8 + valueBytes_ * static_cast<size_t>(c_.AnalogCount);
        const size_t words = static_cast<size_t>(c_.StatusWords());
        const size_t digital = static_cast<size_t>(c_.DigitalCount);
        std::array<uint64_t, 64> m;
        for (size_t g = 0; g * 4 < words; ++g) {
            const size_t lo = 64 * g, hi = std::min(digital, lo + 64);
            bool wanted = false;
            for (size_t d = lo; d < hi && !wanted; ++d) wanted = bits_[d] != nullptr;
            if (!wanted) continue;
            const size_t take = std::min<size_t>(4, words - 4 * g);
            const uint8_t* q = p + status + 8 * g;
            size_t from = first / 64 % kLineWords;  // the first word of the line not written yet
            for (size_t r = 0; r < count; r += 64) {
                const size_t n = std::min<size_t>(64, count - r);
                if (kGroupedInt16 && take == 4) {
                    for (size_t k = 0; k < n; ++k) std::memcpy(&m[k], q + (r + k) * size_, 8);
                } else {
                    for (size_t k = 0; k < n; ++k) {
                        uint64_t row = 0;
                        for (size_t w = 0; w < take; ++w)
                            row |= static_cast<uint64_t>(LoadU16(q + (r + k) * size_ + 2 * w))
                                   << (16 * w);
                        m[k] = row;
                    }
                }
                std::fill(m.begin() + static_cast<ptrdiff_t>(n), m.end(), 0);
                Transpose64(m);
                const size_t word = (first + r) / 64, slot = word % kLineWords;
                for (size_t d = lo; d < hi; ++d) lines_[d - lo][slot] = m[d - lo];
                if (slot + 1 < kLineWords && r + 64 < count) continue;
                // A line of every channel's column: whole lines streamed, a part stored.
                for (size_t d = lo; d < hi; ++d) {
                    if (!bits_[d]) continue;
                    uint64_t* to = bits_[d] + (word - slot);
                    if (large_ && from == 0 && slot + 1 == kLineWords && IsLineStart(to))
                        StreamLine(to, lines_[d - lo]);
                    else
                        std::copy(lines_[d - lo] + from, lines_[d - lo] + slot + 1, to + from);
                }
                from = 0;
            }
        }
    }

    /// a[r] bit c becomes a[c] bit r: blocks of 32, 16 ... 1 bits swapped across the diagonal.
    static void Transpose64(std::array<uint64_t, 64>& a) {
        SwapBlocks<32>(a, 0x00000000FFFFFFFFull);
        SwapBlocks<16>(a, 0x0000FFFF0000FFFFull);
        SwapBlocks<8>(a, 0x00FF00FF00FF00FFull);
        SwapBlocks<4>(a, 0x0F0F0F0F0F0F0F0Full);
        SwapBlocks<2>(a, 0x3333333333333333ull);
        SwapBlocks<1>(a, 0x5555555555555555ull);
    }

    /// The J x J blocks above the diagonal of every 2J x 2J block swapped with those below: rows
    /// k and k + J exchange the bits of `mask` shifted by J.
    template <unsigned J>
    static void SwapBlocks(std::array<uint64_t, 64>& a, uint64_t mask) {
        for (unsigned base = 0; base < 64; base += 2 * J)
            for (unsigned k = base; k < base + J; ++k) {
                const uint64_t t = ((a[k] >> J) ^ a[k + J]) & mask;
                a[k] ^= t << J;
                a[k + J] ^= t;
            }
    }

    const TComtradeConfig& c_;
    size_t size_;
    size_t valueBytes_ = 2;
    bool stamps_ = true;
    TRecord& r_;
    std::vector<size_t> gaps_;     // per channel
    std::vector<uint64_t*> bits_;  // per digital channel: its words, nullptr when not read
    bool anyBits_ = false;
    bool large_ = false;     // whole lines of the columns written past the caches
    double firstStamp_ = 0;  // of sample 0
    alignas(kLineBytes) uint64_t lines_[64][kLineWords];  // per channel of a decoded group
};

/// The number of samples a binary data file of `bytes` holds, with the warnings it deserves.
size_t BinarySamples(const TComtradeConfig& c, uint64_t bytes, std::vector<std::string>& warnings) {
    const uint64_t size = c.BinaryRecordSize();
    const uint64_t whole = bytes / size;
    const uint64_t declared = static_cast<uint64_t>(std::max<int64_t>(c.SampleCount, 0));
    if (declared == 0) return static_cast<size_t>(whole);
    if (whole < declared)
        warnings.push_back("файл данных короче, чем указано в файле конфигурации: прочитано " +
                           std::to_string(whole) + " из " + std::to_string(declared) + " отсчётов");
    return static_cast<size_t>(std::min(whole, declared));
}

/// Fills `want` bytes at `to` through `read` (which fills a buffer and gives the bytes read, 0
/// at the end, -1 on an error): the bytes got, fewer at the end of the file or on an error.
template <class ReadFn>
size_t ReadFull(uint8_t* to, size_t want, ReadFn& read) {
    size_t got = 0;
    while (got < want) {
        const long n = read(to + got, want - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

/// The bytes after the samples read from a binary data file: a part of a sample (also at the
/// end of a file shorter than declared), or samples beyond those the configuration declares.
/// Neither is read, and both are told, but for the end-of-file marks 0x1A of old programs.
template <class ReadFn>
void TellTail(const TComtradeConfig& c, uint64_t bytes, size_t samples,
              std::vector<std::string>& warnings, ReadFn&& read) {
    const uint64_t size = c.BinaryRecordSize();
    const uint64_t tail = bytes - std::min<uint64_t>(bytes, samples * size);
    if (tail == 0) return;
    constexpr uint64_t kMarks = 128;  // a DOS program fills at most one 128-byte block
    if (tail <= kMarks) {
        std::array<uint8_t, kMarks> b{};
        const size_t got = ReadFull(b.data(), static_cast<size_t>(tail), read);
        if (got == tail &&
            std::all_of(b.begin(), b.begin() + got, [](uint8_t x) { return x == 0x1A; }))
            return;
    }
    if (tail < size)
        warnings.push_back("после последнего целого отсчёта в файле данных ещё " +
                           std::to_string(tail) + " байт (отсчёт — " + std::to_string(size) +
                           " байт): они не прочитаны");
    else
        warnings.push_back("в файле данных после " + std::to_string(samples) +
                           " отсчётов, указанных в файле конфигурации, ещё " +
                           std::to_string(tail) + " байт: они не прочитаны");
}

bool TellProgress(const TReadOptions& options, uint64_t done, uint64_t total, TReadResult& res) {
    if (!options.Progress) return true;
    const double share = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    if (options.Progress(std::min(share, 1.0))) return true;
    res.Cancelled = true;
    res.Error = kComtradeCancelled;
    return false;
}

/// A large record's samples are read in two parts at once, the second on a thread of its own:
/// the copying of one part from the system's file cache meets the decode of the other, and the
/// record is read in about the time its bytes take to be copied. The second part starts at a
/// multiple of this many samples, a cache line of a column of bits (8 words of 64 samples), so
/// that no line of a column is written by both.
constexpr size_t kPartSamples = 512;

/// Decodes samples first..end - 1 through `read` (at the first of them in the file), a block
/// at a time, while `more(samples decoded so far)` says go on: the end of those decoded.
template <class ReadFn, class MoreFn>
size_t DecodeBlocks(TBinaryDecoder& decoder, std::vector<uint8_t>& block, size_t first, size_t end,
                    ReadFn& read, MoreFn&& more) {
    const size_t size = decoder.RecordSize();
    size_t done = first;
    while (done < end) {
        const size_t want = std::min(block.size() / size, end - done) * size;
        const size_t got = ReadFull(block.data(), want, read);
        const size_t count = got / size;
        if (count == 0) break;
        decoder.Decode(block.data(), count, done);
        done += count;
        if (count * size < want || !more(done)) break;
    }
    return done;
}

/// A `read` over `readAt` (a read from a place in the file) from byte `at` of the file on.
template <class ReadAtFn>
auto ReadingFrom(ReadAtFn& readAt, uint64_t at) {
    return [&readAt, at](uint8_t* to, size_t n) mutable {
        const long got = readAt(at, to, n);
        if (got > 0) at += static_cast<uint64_t>(got);
        return got;
    };
}

/// Reads a binary data file through `read` (which fills a buffer and gives the bytes read,
/// 0 at the end, -1 on an error) and, for the second part of a large record, `readAt` (the
/// same from a place in the file, called on another thread).
template <class ReadFn, class ReadAtFn>
bool ReadBinary(const TComtradeConfig& c, uint64_t bytes, const TReadOptions& options,
                TReadResult& res, std::vector<size_t>& gaps, ReadFn&& read, ReadAtFn&& readAt) {
    const size_t samples = BinarySamples(c, bytes, res.Warnings);
    TBinaryDecoder decoder(c, options, samples, res.Record);
    const size_t size = decoder.RecordSize();
    std::vector<uint8_t> block(std::min(decoder.BlockRecords(), std::max<size_t>(samples, 1)) *
                               size);
    // Where the second part starts (samples: there is none), the sample its thread decodes
    // next, and where it ended.
    size_t split = samples;
    std::atomic<size_t> partAt{samples};
    size_t partEnd = samples;
    TBinaryDecoder part(decoder, TPartOf{});
    std::jthread worker;
    if (decoder.Large() && samples >= 2 * kPartSamples) {
        split = samples / 2 / kPartSamples * kPartSamples;
        partAt = split;
        try {
            std::vector<uint8_t> own(block.size());
            worker = std::jthread([&, own = std::move(own)](std::stop_token stop) mutable {
                auto readOn = ReadingFrom(readAt, static_cast<uint64_t>(split) * size);
                partEnd = DecodeBlocks(part, own, split, samples, readOn, [&](size_t done) {
                    partAt.store(done, std::memory_order_relaxed);
                    return !stop.stop_requested();
                });
            });
        } catch (const std::exception&) {  // no thread or no memory for it: one part
            split = samples;
            partAt = samples;
        }
    }
    const auto told = [&](size_t done) {
        const size_t second = partAt.load(std::memory_order_relaxed) - split;
        return TellProgress(options, (done + second) * size, samples * size, res);
    };
    size_t done = DecodeBlocks(decoder, block, 0, split, read, told);
    if (res.Cancelled) return false;  // the second part is stopped as well
    if (worker.joinable()) {
        worker.join();
        if (done == split) {  // else what follows a short first part is not the record's
            decoder.AddGaps(part);
            done = partEnd;
            if (done == samples && !told(split)) return false;
        }
    }
    if (done < samples) {
        res.Warnings.push_back("файл данных прочитан не полностью: " + std::to_string(done) +
                               " из " + std::to_string(samples) + " отсчётов");
        // Stamped times are cut; the rates' are made for the samples read (Finish).
        if (res.Record.Times.size() > done) res.Record.Times.resize(done);
        for (TSampleColumn& col : res.Record.Columns) col.Truncate(done);
    } else if (split == samples) {
        TellTail(c, bytes, samples, res.Warnings, read);  // read stands after the samples
    } else {
        TellTail(c, bytes, samples, res.Warnings,
                 ReadingFrom(readAt, static_cast<uint64_t>(samples) * size));
    }
    decoder.Finish(done);
    gaps = decoder.Gaps();
    res.Record.SampleCount = static_cast<int64_t>(done);
    return true;
}

// --- ASCII data -------------------------------------------------------------------------------

/// The comma-separated fields of one line of an ASCII data file, taken in turn.
class TFields {
public:
    explicit TFields(std::string_view line) : rest_(line) {}

    /// The next field; false when the line has no more.
    bool Next(std::string_view& field) {
        if (done_) return false;
        const size_t comma = rest_.find(',');
        field = rest_.substr(0, comma);
        if (comma == std::string_view::npos)
            done_ = true;
        else
            rest_.remove_prefix(comma + 1);
        return true;
    }

    /// The next field when it is a plain integer (ParsePlainInteger) and nothing else, the
    /// usual field of a record of integers: true with its value; false, nothing taken, for any
    /// other field and at the line's end. "-0" is left to the general parse (ParseReal), which
    /// keeps its sign.
    [[gnu::always_inline]] bool NextInteger(int64_t& v) {
        if (done_) return false;
        const size_t n = ParsePlainInteger(rest_, v);
        if (n == 0 || (n < rest_.size() && rest_[n] != ',') || (v == 0 && rest_[0] == '-'))
            return false;
        if (n == rest_.size())
            done_ = true;
        else
            rest_.remove_prefix(n + 1);
        return true;
    }

    /// True when the fields not taken yet hold anything but blanks and commas.
    bool RestHoldsText() const {
        return !done_ && rest_.find_first_not_of(", \t\r\x1A") != std::string_view::npos;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

/// "1 строка", "3 строки", "5 строк".
std::string LinesText(size_t n) {
    const size_t tens = n % 100, ones = n % 10;
    const char* word = tens / 10 != 1 && ones == 1                ? " строка"
                       : tens / 10 != 1 && ones >= 2 && ones <= 4 ? " строки"
                                                                  : " строк";
    return std::to_string(n) + word;
}

/// Lines of a data file of one kind: how many and where the first and the last are.
struct TLineTally {
    size_t Count = 0;
    size_t First = 0, Last = 0;  // line numbers, from 1
    size_t FirstFields = 0;      // fields of the first line, where the kind is about fields

    void Add(size_t line) {
        if (Count++ == 0) First = line;
        Last = line;
    }
    /// " (строка 7)" or " (первая — строка 7)", with what is told of that line after a colon.
    std::string Where(const std::string& what = {}) const {
        return std::string(Count == 1 ? " (строка " : " (первая — строка ") +
               std::to_string(First) + (what.empty() ? "" : ": " + what) + ")";
    }
    /// "строка 7" or "строки 7–9".
    std::string Span() const {
        return First == Last ? "строка " + std::to_string(First)
                             : "строки " + std::to_string(First) + "–" + std::to_string(Last);
    }
};

/// Lines of an ASCII data file, taken one at a time.
class TAsciiDecoder {
    using TStorage = TSampleColumn::TStorage;

public:
    TAsciiDecoder(const TComtradeConfig& c, const TReadOptions& options, uint64_t bytes, TRecord& r)
        : c_(c), r_(r) {
        stamps_ = !c.TimesFromRates();
        marks_ = c.MarksMissingSamples();
        const uint64_t minLine = 2 + c.Channels.size();  // the fields' commas and the line end
        uint64_t expect = bytes / minLine;
        if (c.SampleCount > 0) expect = std::min<uint64_t>(expect, c.SampleCount);
        ReserveFresh(r.Times, static_cast<size_t>(expect));
        expect_ = static_cast<size_t>(expect);
        r.Columns.resize(c.Channels.size());
        if (c.SampleCount > 0) declared_ = static_cast<size_t>(c.SampleCount);
        zeros_.assign(c.Channels.size(), {});
        ones_.assign(c.Channels.size(), {});
        firstOnes_.assign(c.Channels.size(), {});
        gaps_.assign(c.Channels.size(), 0);
        bits_.assign(c.Channels.size(), 0);
        runs_.assign(c.Channels.size(), nullptr);
        for (size_t i = 0; i < c.Channels.size(); ++i) {
            if (!options.Wants(i)) continue;
            TSampleColumn& col = r.Columns[i];
            if (static_cast<int32_t>(i) < c.AnalogCount) {
                // Integers of 16 bits until a value needs more (AppendAnalog).
                col.MakeInt16(0);
                col.SetMarksGaps(marks_);
            } else {
                col.MakeBits(0);
            }
            col.Reserve(static_cast<size_t>(expect));
        }
    }

    /// Takes the next piece of the file.
    void Feed(std::string_view piece) {
        while (!piece.empty()) {
            const size_t lf = piece.find('\n');
            if (lf == std::string_view::npos) {
                carry_.append(piece);
                return;
            }
            if (carry_.empty()) {
                Line(piece.substr(0, lf));
            } else {
                carry_.append(piece.substr(0, lf));
                Line(carry_);
                carry_.clear();
            }
            piece.remove_prefix(lf + 1);
        }
    }

    /// The missing samples of each channel.
    const std::vector<size_t>& Gaps() const { return gaps_; }

    void Finish(std::vector<std::string>& warnings) {
        if (CarryIsCut())
            cut_ = ++line_;
        else if (!carry_.empty())
            Line(carry_);
        carry_.clear();
        const size_t n = r_.Times.size();
        if (bit_ > 0) PutBits(bit_);
        CloseRuns();
        if (!stamps_) TimesFromRates(c_.Rates, firstStamp_ * c_.TimeMultiplier * 1e-6, n, r_.Times);
        r_.SampleCount = static_cast<int64_t>(n);
        if (c_.SampleCount > 0 && static_cast<int64_t>(n) < c_.SampleCount)
            warnings.push_back("файл данных короче, чем указано в файле конфигурации: прочитано " +
                               std::to_string(n) + " из " + std::to_string(c_.SampleCount) +
                               " отсчётов");
        if (cut_ > 0)
            warnings.push_back("последняя строка файла данных (строка " + std::to_string(cut_) +
                               ") без конца строки, возможно обрезана: она не прочитана");
        TellLines(warnings);
        // A value taken as 0 is told once, under its channel; one that marks a missing sample
        // is a gap and told with the gaps (TellGaps).
        std::string zeros, ones;
        for (size_t i = 0; i < zeros_.size() && i < c_.Channels.size(); ++i) {
            if (zeros_[i].Count > 0)
                zeros += (zeros.empty() ? "" : ", ") + c_.Channels[i].Name + " — " +
                         std::to_string(zeros_[i].Count) + zeros_[i].Where();
            if (ones_[i].Count > 0)
                ones += (ones.empty() ? "" : ", ") + c_.Channels[i].Name + " — " +
                        LinesText(ones_[i].Count) + ones_[i].Where("значение " + firstOnes_[i]);
        }
        if (!zeros.empty())
            warnings.push_back("пропущенные или неверные значения (приняты 0): " + zeros);
        if (!ones.empty())
            warnings.push_back("значения дискретных каналов не 0 и не 1 (приняты 1): " + ones);
        if (badStamps_.Count > 0)
            warnings.push_back(
                "неверные метки времени в файле данных: " + std::to_string(badStamps_.Count) +
                badStamps_.Where() + ": взято время предыдущего отсчёта");
    }

private:
    /// True when the file may end inside its last line: a line without its end (the last byte
    /// no CR of a CR LF either) may be cut, and its last field may have lost digits. Only the
    /// last of the declared samples is known to be whole without it; with no count declared
    /// (0) no such line is.
    bool CarryIsCut() const {
        if (TrimField(carry_).empty() || carry_.back() == '\r') return false;
        return declared_ == SIZE_MAX || r_.Times.size() + 1 < declared_;
    }

    /// The lines that are not samples as the configuration describes them.
    void TellLines(std::vector<std::string>& warnings) const {
        if (tail_.Count > 0)
            warnings.push_back("в файле данных после " + std::to_string(c_.SampleCount) +
                               " отсчётов, указанных в файле конфигурации, ещё " +
                               LinesText(tail_.Count) + " (" + tail_.Span() +
                               "): они не прочитаны");
        if (blanks_.Count > 0)
            warnings.push_back("пустые строки между отсчётами файла данных пропущены: " +
                               std::to_string(blanks_.Count) + blanks_.Where());
        const auto fields = [&](const TLineTally& t) {
            return "полей " + std::to_string(t.FirstFields) + " вместо " +
                   std::to_string(2 + c_.Channels.size());
        };
        if (short_.Count > 0)
            warnings.push_back("в файле данных строк с недостающими полями: " +
                               std::to_string(short_.Count) + short_.Where(fields(short_)));
        if (long_.Count > 0)
            warnings.push_back(
                "в файле данных строк с лишними полями: " + std::to_string(long_.Count) +
                long_.Where(fields(long_)) + ": лишние поля не прочитаны");
    }

    void Line(std::string_view line) {
        ++line_;
        if (TrimField(line).empty()) {  // blank lines are no samples
            pendingBlanks_.Add(line_);
            return;
        }
        if (r_.Times.size() >= declared_) {  // beyond the samples the configuration declares
            tail_.Add(line_);
            pendingBlanks_ = {};
            return;
        }
        if (pendingBlanks_.Count > 0 && !r_.Times.empty()) {
            if (blanks_.Count == 0) blanks_.First = pendingBlanks_.First;
            blanks_.Count += pendingBlanks_.Count;
        }
        pendingBlanks_ = {};
        if (lane_ == run_) OpenRuns();
        if (line.back() == '\r') line.remove_suffix(1);
        TFields fields(line);
        std::string_view field;
        bool whole = fields.Next(field);  // the sample number
        double stamp = 0;
        bool stampOk = true;
        int64_t n = 0;
        if (fields.NextInteger(n)) {
            stamp = static_cast<double>(n);
        } else {
            const bool present = fields.Next(field);
            whole = present && whole;
            stampOk = present && ParseReal(field, stamp);
        }
        if (r_.Times.empty()) firstStamp_ = stampOk ? stamp : 0;
        if (stamps_) {
            if (!stampOk) {
                badStamps_.Add(line_);
                stamp = r_.Times.empty() ? 0 : r_.Times.back() / (c_.TimeMultiplier * 1e-6);
            }
            r_.Times.push_back(stamp * c_.TimeMultiplier * 1e-6);
        } else {
            r_.Times.push_back(0);
        }
        // The columns' count and place are read once: the appends below could change them as
        // far as the compiler knows.
        TSampleColumn* const columns = r_.Columns.data();
        const size_t count = r_.Columns.size();
        const bool marks = marks_;
        uint64_t* const bits = bits_.data();
        const unsigned bit = bit_;
        for (size_t i = 0; i < count; ++i) {
            TSampleColumn& col = columns[i];
            const TStorage storage = col.Storage();
            if (storage == TStorage::Empty) {  // not read
                whole = fields.Next(field) && whole;
            } else if (!fields.NextInteger(n)) {
                const bool present = fields.Next(field);
                whole = present && whole;
                OtherField(i, present, field);
            } else if (storage == TStorage::Bits) {
                bits[i] |= static_cast<uint64_t>(n != 0) << bit;
                if (static_cast<uint64_t>(n) > 1) TakenAsOne(i, std::to_string(n));
            } else if (marks && n == kAsciiMissing) {
                PutGap(i, col);
                ++gaps_[i];
            } else {
                PutAnalog(i, col, n);
            }
        }
        if (++bit_ == 64) PutBits(64);
        ++lane_;
        if (!whole) {
            if (short_.Count == 0) short_.FirstFields = FieldCount(line);
            short_.Add(line_);
        } else if (fields.RestHoldsText()) {
            if (long_.Count == 0) long_.FirstFields = FieldCount(line);
            long_.Add(line_);
        }
    }

    /// Takes channel i's field when it is no plain integer (a fraction, an exponent, a sign '+',
    /// blanks, no number at all) or the line has none left (present false): its value, a gap or
    /// a value taken as 0, as the revision has it.
    [[gnu::noinline]] void OtherField(size_t i, bool present, std::string_view field) {
        TSampleColumn& col = r_.Columns[i];
        double v = 0;
        const bool number = present && ParseReal(field, v);
        const bool bits = col.Storage() == TStorage::Bits;
        if (!bits && marks_ && Missing(number, present, field, v)) {
            PutGap(i, col);
            ++gaps_[i];
            return;
        }
        if (!number) {
            zeros_[i].Add(line_);
            v = 0;
        }
        if (bits) {
            bits_[i] |= static_cast<uint64_t>(v != 0) << bit_;
            if (number && v != 0 && v != 1) TakenAsOne(i, std::string(TrimField(field)));
        } else
            PutAnalog(i, col, v);
    }

    /// A digital value that is a number other than 0 and 1 (as the file writes it, a long one
    /// cut short): taken as 1.
    [[gnu::noinline]] void TakenAsOne(size_t i, std::string value) {
        constexpr size_t kShown = 24;
        if (value.size() > kShown) value = value.substr(0, kShown - 4) + "…";
        if (ones_[i].Count == 0) firstOnes_[i] = std::move(value);
        ones_[i].Add(line_);
    }

    /// Appends the digital values of the last `count` samples to their columns.
    void PutBits(size_t count) {
        for (size_t i = 0; i < r_.Columns.size(); ++i)
            if (r_.Columns[i].Storage() == TStorage::Bits) {
                r_.Columns[i].PushBits(bits_[i], count);
                bits_[i] = 0;
            }
        bit_ = 0;
    }

    /// Takes the analog value of channel i (column col) on the line being read: into its run
    /// while the column holds 16-bit integers and the value is one, otherwise appended, after
    /// the values of the run (the column then widens).
    template <class V>
    [[gnu::always_inline]] void PutAnalog(size_t i, TSampleColumn& col, V v) {
        if (int16_t* const run = runs_[i]) {
            if (Holds<int16_t>(v, col.MarksGaps())) {
                run[lane_] = static_cast<int16_t>(v);
                return;
            }
            col.TakeBack(run_ - lane_);
            runs_[i] = nullptr;
        }
        AppendAnalog(col, v);
    }

    /// Takes a missing sample of channel i (column col) on the line being read.
    void PutGap(size_t i, TSampleColumn& col) {
        if (int16_t* const run = runs_[i])
            run[lane_] = INT16_MIN;
        else
            AppendGap(col);
    }

    /// Appends the room of the next run of values to every column of 16-bit integers: as many
    /// as the columns have room for, at most kRunValues. Before a sample's line is read.
    void OpenRuns() {
        const size_t read = r_.Times.size();
        run_ = read < expect_ ? std::min(kRunValues, expect_ - read) : kRunValues;
        TSampleColumn* const columns = r_.Columns.data();
        for (size_t i = 0; i < r_.Columns.size(); ++i)
            if (columns[i].Storage() == TStorage::Int16) runs_[i] = columns[i].AppendInt16(run_);
        lane_ = 0;
    }

    /// Gives back what the runs did not fill: the columns hold the samples read.
    void CloseRuns() {
        for (size_t i = 0; i < r_.Columns.size(); ++i)
            if (runs_[i]) r_.Columns[i].TakeBack(run_ - lane_);
        runs_.assign(runs_.size(), nullptr);
        lane_ = 0;
    }

    /// Appends an analog value to its column, kept as the file gives it: an integer of 16 bits
    /// while every value is one, of 32 bits once one needs them, a double once one is neither
    /// (a fraction, a larger integer). The column widens with every value read before; the
    /// lowest integer of its width is no value where the column marks gaps with it. V: int64_t
    /// for a field read as an integer, double for any other number.
    template <class V>
    [[gnu::always_inline]] static void AppendAnalog(TSampleColumn& col, V v) {
        const bool marks = col.MarksGaps();
        switch (col.Storage()) {
            case TStorage::Int16:
                if (Holds<int16_t>(v, marks)) {
                    col.PushInt16(static_cast<int16_t>(v));
                    return;
                }
                col.Widen(Holds<int32_t>(v, marks) ? TStorage::Int32 : TStorage::Float64);
                break;
            case TStorage::Int32:
                if (Holds<int32_t>(v, marks)) {
                    col.PushInt32(static_cast<int32_t>(v));
                    return;
                }
                col.Widen(TStorage::Float64);
                break;
            default:
                break;
        }
        if (col.Storage() == TStorage::Int32)
            col.PushInt32(static_cast<int32_t>(v));
        else
            col.PushFloat64(static_cast<double>(v));
    }

    /// True when a column of type T holds the integer v as a value.
    template <class T>
    static bool Holds(int64_t v, bool marksGaps) {
        constexpr int64_t lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
        return v >= (marksGaps ? lo + 1 : lo) && v <= hi;
    }

    /// True when v is an integer that a column of type T holds as a value.
    template <class T>
    static bool Holds(double v, bool marksGaps) {
        constexpr double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
        return v >= (marksGaps ? lo + 1 : lo) && v <= hi &&
               static_cast<double>(static_cast<T>(v)) == v;
    }

    /// Appends a missing sample: the gap mark of the column's width.
    static void AppendGap(TSampleColumn& col) {
        switch (col.Storage()) {
            case TSampleColumn::TStorage::Int16:
                col.PushInt16(INT16_MIN);
                break;
            case TSampleColumn::TStorage::Int32:
                col.PushInt32(INT32_MIN);
                break;
            default:
                col.PushFloat64(std::numeric_limits<double>::quiet_NaN());
                break;
        }
    }

    static size_t FieldCount(std::string_view line) {
        return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    }

    /// An analog field that marks a missing sample, in a revision that marks them (marks_): the
    /// value 99999 (number and v tell what was read), an empty or absent field.
    static bool Missing(bool number, bool present, std::string_view field, double v) {
        return number ? v == kAsciiMissing : !present || TrimField(field).empty();
    }

    static constexpr int64_t kAsciiMissing = 99999;

    const TComtradeConfig& c_;
    TRecord& r_;
    bool stamps_ = true;
    bool marks_ = false;  // the revision marks missing samples
    double firstStamp_ = 0;
    std::string carry_;
    size_t line_ = 0;                // the number of the line read last, from 1
    size_t declared_ = SIZE_MAX;     // the samples the configuration declares; SIZE_MAX: none
    std::vector<TLineTally> zeros_;  // per channel: values taken as 0
    std::vector<TLineTally> ones_;   // per digital channel: numbers other than 0 and 1, taken as 1
    std::vector<std::string> firstOnes_;  // the first of them as the file gives it
    std::vector<size_t> gaps_;            // per channel: missing samples
    // Per digital channel: its values since the last multiple of 64 samples, the k-th of them
    // in bit k; bit_ is the bit of the line being read. They go to the columns 64 at a time
    // (PutBits).
    std::vector<uint64_t> bits_;
    unsigned bit_ = 0;
    // Per analog column of 16-bit integers: the run of run_ samples appended ahead (its values
    // written in as the lines are read, the k-th of them in lane k; lane_ is the lane of the
    // line being read), so that a value is one store; nullptr for any other column.
    static constexpr size_t kRunValues = 32;
    std::vector<int16_t*> runs_;
    size_t run_ = 0;
    size_t lane_ = 0;
    size_t expect_ = 0;  // the samples the columns have room for
    TLineTally badStamps_;
    TLineTally pendingBlanks_;  // blank lines after the last sample so far
    TLineTally blanks_;         // blank lines between samples
    TLineTally tail_;           // lines after the declared samples
    TLineTally short_, long_;   // lines of too few or too many fields
    size_t cut_ = 0;            // the cut last line (CarryIsCut), 0 when there is none
};

template <class ReadFn>
bool ReadAscii(const TComtradeConfig& c, uint64_t bytes, const TReadOptions& options,
               TReadResult& res, std::vector<size_t>& gaps, ReadFn&& read) {
    TAsciiDecoder decoder(c, options, bytes, res.Record);
    std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(kBlockBytes, bytes + 1)));
    uint64_t done = 0;
    for (;;) {
        const long n = read(reinterpret_cast<uint8_t*>(block.data()), block.size());
        if (n <= 0) break;
        decoder.Feed(std::string_view(block.data(), static_cast<size_t>(n)));
        done += static_cast<uint64_t>(n);
        if (!TellProgress(options, done, bytes, res)) return false;
    }
    decoder.Finish(res.Warnings);
    for (TSampleColumn& col : res.Record.Columns) col.DropRoom();
    gaps = decoder.Gaps();
    return true;
}

/// The gaps of every analog channel read, as one warning naming each channel that has any.
void TellGaps(const TComtradeConfig& c, const std::vector<size_t>& gaps,
              std::vector<std::string>& warnings) {
    std::string list;
    for (size_t i = 0; i < gaps.size() && i < c.Channels.size(); ++i)
        if (gaps[i] > 0)
            list +=
                (list.empty() ? "" : ", ") + c.Channels[i].Name + " — " + std::to_string(gaps[i]);
    if (!list.empty())
        warnings.push_back("пропущенные отсчёты (на графике разрывы, в анализах не участвуют): " +
                           list);
}

/// Reads the data through `read` (and `readAt`, ReadBinary) into the record whose header is
/// filled.
template <class ReadFn, class ReadAtFn>
bool ReadData(const TComtradeConfig& c, uint64_t bytes, const TReadOptions& options,
              TReadResult& res, ReadFn&& read, ReadAtFn&& readAt) {
    std::vector<size_t> gaps;
    const bool ok = c.DataType == TComtradeDataType::Ascii
                        ? ReadAscii(c, bytes, options, res, gaps, read)
                        : ReadBinary(c, bytes, options, res, gaps, read, readAt);
    if (!ok) return false;
    const MasReal& t = res.Record.Times;
    if (t.empty()) {
        res.Error = kComtradeNoSamples;
        return false;
    }
    if (t.size() > 1 && !c.TimesFromRates() &&
        std::all_of(t.begin(), t.end(), [&](double x) { return x == t[0]; })) {
        res.Error = kComtradeNoTimes;
        return false;
    }
    TellGaps(c, gaps, res.Warnings);
    if (res.Record.HasTrigger) res.Record.TriggerOffset += t.front();
    return true;
}

/// Bytes of a data file read at a time while the header is judged.
constexpr size_t kJudgeBlockBytes = size_t(64) << 10;

/// Whether the data file gives the record anything to show, judged from as little of it as
/// tells: one sample and, when the times come from the stamps, a second one of another time
/// (so a record is read to its end here only when it is refused, or its stamps grow late). The
/// error is the one the read of the samples would give.
template <class ReadFn>
void JudgeData(const TComtradeConfig& c, uint64_t bytes, TReadResult& res, ReadFn&& read) {
    const bool rates = c.TimesFromRates();
    size_t samples = 0;
    bool grows = false;
    std::vector<std::string> unused;
    if (c.DataType == TComtradeDataType::Ascii) {
        // The lines as the read takes them, with no channel's values kept.
        TRecord scratch;
        TReadOptions none;
        none.Channels.assign(std::max<size_t>(c.Channels.size(), 1), false);
        TAsciiDecoder decoder(c, none, 0, scratch);
        const MasReal& t = scratch.Times;
        size_t seen = 1;
        auto judged = [&] {
            samples = t.size();
            if (rates) return samples > 0;
            for (; seen < t.size() && !grows; ++seen) grows = t[seen] != t[0];
            return grows;
        };
        std::vector<char> block(kJudgeBlockBytes);
        for (;;) {
            const long n = read(reinterpret_cast<uint8_t*>(block.data()), block.size());
            if (n <= 0) {
                decoder.Finish(unused);
                judged();
                break;
            }
            decoder.Feed(std::string_view(block.data(), static_cast<size_t>(n)));
            if (judged()) break;
        }
    } else {
        samples = BinarySamples(c, bytes, unused);
        const size_t size = static_cast<size_t>(c.BinaryRecordSize());
        const double scale = c.TimeMultiplier * 1e-6;
        std::vector<uint8_t> block(std::max(size, kJudgeBlockBytes / size * size));
        double first = 0;
        for (size_t done = 0; !rates && !grows && done < samples;) {
            const size_t want = std::min(block.size() / size, samples - done) * size;
            const size_t got = ReadFull(block.data(), want, read);
            const size_t count = got / size;
            if (count == 0) break;
            if (done == 0) first = LoadI32(block.data() + 4) * scale;
            for (size_t k = 0; k < count && !grows; ++k)
                grows = LoadI32(block.data() + k * size + 4) * scale != first;
            done += count;
        }
    }
    if (samples == 0)
        res.Error = kComtradeNoSamples;
    else if (!rates && !grows && samples > 1)
        res.Error = kComtradeNoTimes;
}

/// "Запись <name> не открыта: " before why the record is refused.
void NameRecordInRefusal(const std::string& path, TReadResult& res) {
    if (!res.Ok() && !res.Cancelled)
        res.Error = "Запись <" + ExtractFileName(path) + "> не открыта: " + res.Error;
}

bool ParseConfig(std::string_view text, const std::string& name, const TReadOptions& options,
                 TComtradeConfig& config, TReadResult& res) {
    std::string error;
    if (!ParseComtradeConfig(text, CharsetOf(options), config, error, res.Warnings)) {
        res.Error = "Ошибка в файле конфигурации COMTRADE" +
                    (name.empty() ? std::string() : " <" + name + ">") + ": " + error;
        return false;
    }
    CompareLineFrequency(config, options, res.Warnings);
    FillHeader(config, res.Record);
    return true;
}

std::string UpperExt(std::string_view name) {
    const size_t dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return ext;
}

}  // namespace

size_t ComtradeLargeRecordBytes = size_t(16) << 20;

// --- The reader --------------------------------------------------------------------------------

int TComtradeReader::Sniff(std::string_view head, std::string_view fileName) const {
    int score = UpperExt(fileName) == ".CFG" ? 50 : 0;
    const size_t lf = head.find('\n');
    if (lf != std::string_view::npos) {
        std::string_view second = head.substr(lf + 1);
        second = second.substr(0, second.find('\n'));
        const std::vector<std::string_view> f = SplitFields(second);
        int64_t n = 0;
        if (f.size() >= 3 && ParseInt64(f[0], n)) {
            const auto suffix = [](std::string_view s) {
                s = TrimField(s);
                return s.empty()
                           ? '\0'
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
            };
            if (suffix(f[1]) == 'A' && suffix(f[2]) == 'D') score += 45;
        }
    }
    return std::min(score, 100);
}

std::string ComtradeDataFileName(const std::string& configPath) {
    return CompanionFileName(configPath, ".DAT");
}

TReadResult ReadComtradeBytes(std::string_view configText, std::string_view data,
                              const TReadOptions& options) {
    TReadResult res;
    TComtradeConfig config;
    if (!ParseConfig(configText, {}, options, config, res)) return res;
    size_t pos = 0;
    auto read = [&](uint8_t* to, size_t n) {
        n = std::min(n, data.size() - pos);
        if (n > 0) std::memcpy(to, data.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
    auto readAt = [&](uint64_t at, uint8_t* to, size_t n) {
        if (at >= data.size()) return 0L;
        n = static_cast<size_t>(std::min<uint64_t>(n, data.size() - at));
        std::memcpy(to, data.data() + at, n);
        return static_cast<long>(n);
    };
    if (options.HeaderOnly)
        JudgeData(config, data.size(), res, read);
    else
        ReadData(config, data.size(), options, res, read, readAt);
    return res;
}

TReadResult TComtradeReader::Read(const std::string& path, const TReadOptions& options) const {
    TReadResult res;
    std::optional<Bytes> text;
    try {
        text = ReadWholeFile(path, kMaxConfigBytes);
    } catch (const FileOpenError&) {
        res.Error = "Не удаётся прочитать файл <" + ExtractFileName(path) + ">";
        return res;
    }
    if (!text) {
        res.Error = kComtradeFileNotFound;
        return res;
    }
    TComtradeConfig config;
    const std::string_view cfg(reinterpret_cast<const char*>(text->data()), text->size());
    if (!ParseConfig(cfg, ExtractFileName(path), options, config, res)) return res;

    // The data file is looked at already when the header is read: a record that has nothing
    // to show is refused before its channels are chosen.
    const std::string dataPath = ComtradeDataFileName(path);
    const int fd = dataPath.empty() ? -1 : ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        res.Error = std::string(kComtradeFileNotFound) + " <" +
                    ExtractFileName(ChangeFileExt(path, ".DAT")) + ">";
        return res;
    }
    struct stat st {};
    const uint64_t bytes = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    std::atomic<bool> failed = false;
    auto read = [&](uint8_t* to, size_t n) -> long {
        for (;;) {
            const ssize_t got = ::read(fd, to, n);
            if (got >= 0) return static_cast<long>(got);
            if (errno == EINTR) continue;
            failed = true;
            return -1;
        }
    };
    auto readAt = [&](uint64_t at, uint8_t* to, size_t n) -> long {
        for (;;) {
            const ssize_t got = ::pread(fd, to, n, static_cast<off_t>(at));
            if (got >= 0) return static_cast<long>(got);
            if (errno == EINTR) continue;
            failed = true;
            return -1;
        }
    };
    if (options.HeaderOnly)
        JudgeData(config, bytes, res, read);
    else
        ReadData(config, bytes, options, res, read, readAt);
    ::close(fd);
    if (failed && options.HeaderOnly) {
        res.Error = "Не удаётся прочитать файл <" + ExtractFileName(dataPath) + ">";
        return res;
    }
    if (failed && res.Error.empty())
        res.Warnings.push_back("ошибка чтения файла " + ExtractFileName(dataPath));
    NameRecordInRefusal(path, res);
    return res;
}
