#include "graphlib/files/ComtradeExport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/TwoDoubles.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

/// The curves of a display in display order (window by window), analog and discrete apart.
struct TExportCurves {
    std::vector<const TGraph*> Analog;
    std::vector<const TGraph*> Discrete;
};

TExportCurves CollectCurves(const TPoleGraph& d) {
    TExportCurves c;
    for (const auto& window : d.Windows)
        for (const auto& curve : window->Curves)
            (curve->Kind == 1 ? c.Discrete : c.Analog).push_back(curve.get());
    return c;
}

/// Nearest integer, halves to the even one; what is no number gives 0 and what lies beyond
/// the 64-bit range its limit.
int64_t RoundToInt(long double x) {
    if (std::isnan(x)) return 0;
    constexpr long double kLimit = 9.2e18L;
    if (x >= kLimit) return static_cast<int64_t>(kLimit);
    if (x <= -kLimit) return -static_cast<int64_t>(kLimit);
    // The default rounding (to nearest, ties to even) in one step: added to 1.5 * 2^63 the
    // fraction falls out of the 64-bit mantissa, as llrint would round it. An integer below 2^53
    // goes through a Double exactly, which converts without switching the rounding of the
    // extended unit.
    constexpr long double kMagic = 0x1.8p63L;
    if (std::fabs(x) < 0x1p52L)
        return static_cast<int64_t>(static_cast<double>((x + kMagic) - kMagic));
    if (std::fabs(x) < 0x1p62L) return std::llrint(x);
    return static_cast<int64_t>(x);  // beyond 2^62 every value is an integer already
}

/// Nearest integer, halves to the even one, of a Double below 2^51: added to 1.5 * 2^52 the
/// fraction falls out of the mantissa.
double NearestEven(double q) {
    constexpr double kMagic = 0x1.8p52;
    return (q + kMagic) - kMagic;
}

/// The data file's numbers are defined by extended arithmetic (RoundToInt of what InterpolateY
/// and the scaling give), which costs several times what the rest of a line does. Most numbers
/// are found in Double instead: q, within eps of the exact value, rounds to the exact value's
/// integer when no half lies within eps of q. The few others take the exact way, so that the
/// file is the same to the byte.
bool CertainRound(double q, double eps, int64_t& code) {
    if (!(std::fabs(q) < 0x1p50)) return false;  // also what is no number
    const double r = NearestEven(q);
    if (!(0.5 - std::fabs(q - r) > eps)) return false;
    code = static_cast<int64_t>(r);
    return true;
}

/// The number of decimal digits of u (1 for 0): from its bit length (log10 2 is about
/// 1233 / 4096), one more where u reaches the next power of ten.
int DigitCount(uint64_t u) {
    static constexpr uint64_t kPowers[20] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000,
                                             10000000000000000000u};
    const int guess = (64 - __builtin_clzll(u | 1)) * 1233 >> 12;  // digits - 1 or digits
    return std::max(1, guess + (guess < 20 && u >= kPowers[guess] ? 1 : 0));
}

/// The decimal digits of a number, written backwards before `end` two at a time; returns
/// where they start.
char* DigitsBefore(char* end, uint64_t u) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    while (u >= 100) {
        const auto pair = static_cast<size_t>(u % 100) * 2;
        u /= 100;
        *--end = kPairs[pair + 1];
        *--end = kPairs[pair];
    }
    if (u >= 10) {
        *--end = kPairs[u * 2 + 1];
        *--end = kPairs[u * 2];
    } else {
        *--end = static_cast<char>('0' + u);
    }
    return end;
}

/// Writes v right-aligned in `width` characters (never cut) at p; returns the end. The spaces go
/// in as one store of 16 (up to kFieldSlack characters after p are written, what follows the
/// field to be written over by what comes next), the digits straight to their places.
char* PutRight(char* p, int64_t v, int width) {
    const uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    int n = DigitCount(u) + (v < 0 ? 1 : 0);
    if (width <= 16)
        std::memcpy(p, "                ", 16);
    else
        std::memset(p, ' ', static_cast<size_t>(width));
    char* const end = p + std::max(width, n);
    char* d = DigitsBefore(end, u);
    if (v < 0) *--d = '-';
    return end;
}

/// The eight decimal digits of u < 10^8, leading zeros included, as the bytes of a word, the
/// first digit in its lowest byte: the two halves of four digits split into pairs and the pairs
/// into digits side by side in the lanes of the word (products by reciprocals that stay in their
/// lanes).
[[gnu::always_inline]] inline uint64_t EightDigits(uint64_t u) {
    const uint64_t halves = u / 10000 | (u % 10000) << 32;
    const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Full;  // a lane / 100
    const uint64_t pairs = hundreds | (halves - 100 * hundreds) << 16;
    const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Full;  // a lane / 10
    return tens | (pairs - 10 * tens) << 8;
}

/// v right-aligned in eight characters (spaces before, '-' before the digits), as the bytes of
/// a word, the first character in its lowest byte; -9999999 <= v <= 99999999.
[[gnu::always_inline]] inline uint64_t EightChars(int64_t v) {
    const uint64_t digits = EightDigits(v < 0 ? 0 - static_cast<uint64_t>(v) : v);
    // The leading zeros (all but the last for 0) become spaces, the one space before the digits
    // of a negative number '-'.
    const int lead = __builtin_ctzll(digits | uint64_t{1} << 56) >> 3;
    uint64_t text = digits + 0x3030303030303030ull -
                    (0x1010101010101010ull & ((uint64_t{1} << (8 * lead)) - 1));
    if (v < 0) text += uint64_t{'-' - ' '} << (8 * (lead - 1));
    return text;
}

/// v as PutRight writes it in `width` characters; the numbers that fit a field of 1, 6 or 10
/// characters (all but the largest) go in as a word or two (up to kFieldSlack characters after
/// p are written).
[[gnu::always_inline]] inline char* PutNumber(char* p, int64_t v, int width) {
    if constexpr (std::endian::native == std::endian::little) {
        if (width == 6 && v >= -99999 && v <= 999999) {
            const uint64_t w = EightChars(v) >> 16;
            std::memcpy(p, &w, 8);
            return p + 6;
        }
        if (width == 1 && v >= 0 && v <= 9) {
            *p = static_cast<char>('0' + v);
            return p + 1;
        }
        if (width == 10 && v >= -9999999 && v <= 99999999) {
            const uint64_t w = EightChars(v);
            std::memcpy(p, "  ", 2);
            std::memcpy(p + 2, &w, 8);
            return p + 10;
        }
    }
    return PutRight(p, v, width);
}

/// Three characters of 0..999 each, the first in the lowest byte: the digits with their leading
/// zeros (Zeros), right-aligned after spaces (Spaced, "  0" for 0), and as the upper half of a
/// six-character field (Upper: as Spaced, but all spaces for 0).
struct TThreeChars {
    uint32_t Zeros[1000], Spaced[1000], Upper[1000];
    constexpr TThreeChars() : Zeros(), Spaced(), Upper() {
        for (uint32_t u = 0; u < 1000; ++u) {
            const uint32_t d[3] = {'0' + u / 100, '0' + u / 10 % 10, '0' + u % 10};
            const int lead = u >= 100 ? 0 : u >= 10 ? 1 : 2;
            Zeros[u] = Spaced[u] = 0;
            for (int i = 0; i < 3; ++i) {
                Zeros[u] |= d[i] << (8 * i);
                Spaced[u] |= (i < lead ? uint32_t{' '} : d[i]) << (8 * i);
            }
            Upper[u] = u == 0 ? 0x202020u : Spaced[u];
        }
    }
};
inline constexpr TThreeChars kThreeChars;

/// A comma and v right-aligned in six characters as PutNumber writes it, for -99999 <= v <=
/// 999999, in one store of eight bytes (the last to be written over by what follows); returns
/// the end of the field. The six characters are two groups of three from tables that hold the
/// spaces already; a negative number's '-' takes the space before its first digit.
[[gnu::always_inline]] inline char* PutCommaAndSix(char* p, int64_t v) {
    const auto u = static_cast<uint32_t>(v < 0 ? -v : v);
    const uint32_t high = u / 1000, low = u - 1000 * high;
    const uint32_t lower = high != 0 ? kThreeChars.Zeros[low] : kThreeChars.Spaced[low];
    uint64_t text = kThreeChars.Upper[high] | static_cast<uint64_t>(lower) << 24;
    if (v < 0) {
        // The spaces before the digits (at least one: a negative number has five at most).
        const int lead = __builtin_ctzll(text ^ 0x202020202020ull) >> 3;
        text += uint64_t{'-' - ' '} << (8 * (lead - 1));
    }
    const uint64_t word = ',' | text << 8;
    std::memcpy(p, &word, 8);
    return p + 7;
}

/// The first sample whose time plus shift is at or after t, of ascending times.
int FirstAtOrAfter(const double* times, int n, double shift, double t) {
    return static_cast<int>(
        std::partition_point(times, times + n, [&](double x) { return x + shift < t; }) - times);
}

/// The number the data file holds for an analog value: (v - B) / A rounded, or the
/// missing-sample mark for a gap (NaN). Every analog sample becomes its number here (or, the
/// same number, in TLinearSampler::CodeAt, which leaves a gap to this one).
int64_t AnalogCode(double v, const TAnalog& a) {
    if (std::isnan(v)) return kComtradeMissingValue;
    return RoundToInt((static_cast<long double>(v) - a.B) / a.A);
}

/// Walks j on to the first of n sample times (plus shift) at or after t.
[[gnu::always_inline]] inline int WalkTo(const double* times, int n, double shift, double t,
                                         int j) {
    while (j < n && times[j] + shift < t) ++j;
    return j;
}

/// The first of the samples (times plus shift, ascending, n of them) that the grid times
/// t[0..count) are one after another (the export on the record's own grid: its samples a grid
/// step apart), each within the reach SampleAtTime allows for the shortest step such a run can
/// have (half a grid step) and the grain at the time nearest 0, so that the general rule would
/// take the very same samples; -1 where they are not. `from` is a sample at or before the one
/// at t[0].
int SamplesAtTimes(const double* times, int n, double shift, double gridStep,
                   const TTimeGrain& grain, const double* t, size_t count, int from) {
    if (count == 0) return -1;
    const double nearest =
        t[0] <= 0 && t[count - 1] >= 0 ? 0 : std::min(std::fabs(t[0]), std::fabs(t[count - 1]));
    const double tolerance = AtSampleReach(gridStep, 0.5 * gridStep, grain.At(nearest));
    int s = WalkTo(times, n, shift, t[0], from);
    if (s > 0 && t[0] - (times[s - 1] + shift) <= tolerance) --s;
    if (s + static_cast<int64_t>(count) > n) return -1;
    // The samples around the run lie at least half a grid step away, as those in it do: no
    // sample closer to a time than the general rule allows is passed over.
    const int end = s + static_cast<int>(count);
    if ((s > 0 && !(times[s] - times[s - 1] >= 0.5 * gridStep)) ||
        (end < n && !(times[end] - times[end - 1] >= 0.5 * gridStep)))
        return -1;
    // Four times at once in two pairs, every test gathered into one at the end, the masks kept
    // in vector registers (a time that is no number fails its test).
    const double* const x = times + s;
    const TTwo sh = {shift, shift}, near = {tolerance, tolerance};
    auto on = near == near, on2 = on;
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        on &= AbsTwo(LoadTwo(x + k) + sh - LoadTwo(t + k)) <= near;
        on2 &= AbsTwo(LoadTwo(x + k + 2) + sh - LoadTwo(t + k + 2)) <= near;
    }
    on &= on2;
    bool all = on[0] && on[1];
    for (; k < count; ++k) all = all && std::fabs(x[k] + shift - t[k]) <= tolerance;
    return all ? s : -1;
}

/// Both lanes set in the masks of two comparisons, tested at once (the masks joined as they
/// are, not made lane by lane into truth values first).
template <class Mask>
[[gnu::always_inline]] inline bool BothSet(Mask a, Mask b) {
#if defined(__SSE2__)
    return _mm_movemask_pd(
               _mm_and_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b))) == 3;
#else
    return a[0] && a[1] && b[0] && b[1];
#endif
}

/// Values of a curve from sample `base` on, indexed by the sample's number.
struct TValuesFrom {
    const double* values;
    int base;
    double operator[](size_t i) const { return values[i - static_cast<size_t>(base)]; }
};

/// The value of an analog curve at ascending grid times (HeldValueAt): a sample itself at its
/// own time (SampleAtTime: within the grain of the record's times), linear between the samples
/// around any other time, the end value outside the samples. A curve that keeps its record's
/// samples is read a window of samples at a time, as far as the grid times need them, into memory
/// of the sampler's own (the whole curve widened only when its times do not ascend).
class TLinearSampler {
public:
    TLinearSampler(const TGraph& c, double gridStep, const TTimeGrain& grain)
        : curve_(c.Values),
          times_(c.Times.data()),
          n_(std::min(c.SampleCount(), static_cast<int>(c.Values.size()))),
          shift_(c.TimeShift),
          scale_(c.GetScale()),
          gridStep_(gridStep),
          grain_(grain) {
        if (const TSharedReal* doubles = c.Values.Doubles())
            values_ = doubles->data();
        else if (!c.TimesAscending())
            values_ = c.Values.DoublesFor(window_);
    }

    /// Starts at grid time t (for times that ascend; Codes would walk there from the first).
    void Seek(double t) { j_ = FirstAtOrAfter(times_, n_, shift_, t); }

    /// AnalogCode of the values at the ascending times t[0..count) into out[0], out[stride],
    /// ...
    void Codes(const double* t, size_t count, const TAnalog& a, int64_t* out, size_t stride) {
        if (n_ == 0) {
            for (size_t k = 0; k < count; ++k) out[k * stride] = AnalogCode(0, a);
            return;
        }
        if (values_) {
            Run(t, count, a, out, stride, {values_, 0}, n_ - 1);
            return;
        }
        // Windows of at most kWindow samples: from the sample before the first time on, up to
        // one past the first sample at or after the last time (so that the sample after a run
        // of samples at the times is seen too), as many times as lie up to the window's last
        // sample (at least one).
        for (size_t k0 = 0; k0 < count;) {
            j_ = WalkTo(times_, n_, shift_, t[k0], j_);
            const int lo = std::max(j_ - 1, 0);
            const int cap = std::min(lo + kWindow - 1, n_ - 1);
            const int reach = FirstAtOrAfter(times_ + j_, std::max(cap + 1 - j_, 0), shift_,
                                             t[count - 1]);  // from sample j_ on
            const int hi = std::min(cap, j_ + reach + 1);
            const double last = times_[hi] + shift_;
            size_t k1 = count;
            if (hi < n_ - 1)
                k1 = static_cast<size_t>(
                    std::partition_point(t + k0, t + count, [&](double x) { return x <= last; }) -
                    t);
            k1 = std::max(k1, k0 + 1);
            window_.resize(static_cast<size_t>(hi - lo + 1));
            curve_.Read(static_cast<size_t>(lo), window_.size(), window_.data());
            Run(t + k0, k1 - k0, a, out + k0 * stride, stride, {window_.data(), lo}, hi);
            k0 = k1;
        }
    }

private:
    static constexpr int kWindow = 1 << 14;

    /// Codes over values that hold every sample the times need (up to sample `last`).
    void Run(const double* t, size_t count, const TAnalog& a, int64_t* out, size_t stride,
             TValuesFrom values, int last) {
        if (RunOnSamples(t, count, a, out, stride, values, last)) return;
        const double inverse = 1 / a.A, B = a.B;
        const double bound = 0x1p-40 * std::fabs(inverse), absB = std::fabs(B);
        const double* const times = times_;
        const int n = n_;
        const double shift = shift_, scale = scale_, gridStep = gridStep_;
        const TTimeGrain grain = grain_;
        int j = j_;
        for (size_t k = 0; k < count; ++k) {
            const double tk = t[k];
            j = WalkTo(times, n, shift, tk, j);
            if (j > 0 && j < n) {
                const double x1 = times[j - 1] + shift, x2 = times[j] + shift;
                const double y1 = values[j - 1] * scale, y2 = values[j] * scale;
                // Between the samples (x1 < t <= x2, always so on ascending times) the line in
                // Double stays within 2^-49 (|y1| + |y2|) of InterpolateY's value, and the
                // scaling within 2^-48 (|y1| + |y2| + |B|) / |A| of the exact number. At a
                // sample (as SampleAtTime decides it for HeldValueAt) the value is the sample's
                // own, also beside a gap; a gap anywhere else makes q no number.
                const ptrdiff_t at =
                    SampleAtTime(times, static_cast<size_t>(n), static_cast<size_t>(j), shift, tk,
                                 gridStep, grain);
                const double y = at == j       ? y2
                                 : at == j - 1 ? y1
                                               : y1 + (y2 - y1) * ((tk - x1) / (x2 - x1));
                const double q = (y - B) * inverse;
                const double eps = (std::fabs(y1) + std::fabs(y2) + absB) * bound;
                int64_t code = 0;
                if (x1 < tk && tk <= x2 && CertainRound(q, eps, code)) {
                    out[k * stride] = code;
                    continue;
                }
            }
            j_ = j;
            out[k * stride] = Exact(tk, a, values);
        }
        j_ = j;
    }

    /// Where the times are the samples s, s + 1, ... themselves (the export on the record's own
    /// grid), the codes of those samples by their index, neither searched nor interpolated; false,
    /// with nothing written, elsewhere. Each time lies within the reach SampleAtTime allows of
    /// its sample (and so about a step from the others), so that Run would take the very same
    /// samples.
    bool RunOnSamples(const double* t, size_t count, const TAnalog& a, int64_t* out, size_t stride,
                      TValuesFrom values, int last) {
        const int s = SamplesAtTimes(times_, last + 1, shift_, gridStep_, grain_, t, count, j_);
        if (s < values.base) return false;
        // The number of each value as Run finds it: in Double where its rounding is certain.
        const double inverse = 1 / a.A, B = a.B, scale = scale_;
        const double bound = 0x1p-40 * std::fabs(inverse), absB = std::fabs(B);
        const double* const v = values.values + (s - values.base);
        const auto one = [&](size_t k) {
            const double y = v[k] * scale;
            int64_t code = 0;
            out[k * stride] =
                CertainRound((y - B) * inverse, (2 * std::fabs(y) + absB) * bound, code)
                    ? code
                    : AnalogCode(y, a);
        };
        // Two at once, each lane CertainRound's very operations: the integer is the low bits of
        // q + 1.5 * 2^52 (|q| < 2^50), taken as they are. A pair where either is uncertain goes
        // the way of one.
        typedef int64_t TBits __attribute__((vector_size(16)));
        const TTwo sc = {scale, scale}, b2 = {B, B}, inv = {inverse, inverse};
        const TTwo bd = {bound, bound}, ab = {absB, absB}, half = {0.5, 0.5};
        const TTwo magic = {0x1.8p52, 0x1.8p52}, limit = {0x1p50, 0x1p50};
        const TBits magicBits = {std::bit_cast<int64_t>(0x1.8p52),
                                 std::bit_cast<int64_t>(0x1.8p52)};
        size_t k = 0;
        for (; k + 2 <= count; k += 2) {
            const TTwo y = LoadTwo(v + k) * sc;
            const TTwo q = (y - b2) * inv;
            const TTwo eps = (2 * AbsTwo(y) + ab) * bd;
            const TTwo shifted = q + magic;
            const TTwo r = shifted - magic;
            if (BothSet(AbsTwo(q) < limit, half - AbsTwo(q - r) > eps)) {
                TBits bits;
                std::memcpy(&bits, &shifted, sizeof bits);
                bits -= magicBits;
                out[k * stride] = bits[0];
                out[(k + 1) * stride] = bits[1];
            } else {
                one(k);
                one(k + 1);
            }
        }
        if (k < count) one(k);
        j_ = s + static_cast<int>(count);
        return true;
    }

    /// AnalogCode of the value at t in extended arithmetic, the sampler standing at the first
    /// sample at or after t (apart from the loop, which then keeps its numbers in Double).
    [[gnu::noinline]] int64_t Exact(double t, const TAnalog& a, TValuesFrom values) const {
        return AnalogCode(
            HeldValueAt(times_, values, static_cast<size_t>(n_), static_cast<size_t>(j_), shift_,
                        scale_, t, gridStep_, grain_),
            a);
    }

    const TCurveValues& curve_;
    const double* times_;
    const double* values_ = nullptr;  // every value as a double, or null: read by windows
    MasReal window_;                  // the samples read (or the whole curve widened)
    int n_;
    double shift_, scale_, gridStep_;
    TTimeGrain grain_;
    int j_ = 0;
};

/// The value of a discrete curve at ascending grid times (HeldStateAt): a sample itself at its
/// own time (SampleAtTime), between two samples the one before the time; before the first
/// sample the initial state, after the last sample the last one.
class THoldSampler {
public:
    THoldSampler(const TGraph& c, double initial, double gridStep, const TTimeGrain& grain)
        : times_(c.Times.data()),
          values_(c.Values),
          n_(c.SampleCount()),
          shift_(c.TimeShift),
          scale_(c.GetScale()),
          initial_(initial),
          gridStep_(gridStep),
          grain_(grain) {}

    void Seek(double t) { j_ = FirstAtOrAfter(times_, n_, shift_, t); }

    /// RoundToInt of the values at the ascending times t[0..count) into out[0], out[stride],
    /// ...
    void Codes(const double* t, size_t count, int64_t* out, size_t stride) {
        if (const int s = SamplesAtTimes(times_, n_, shift_, gridStep_, grain_, t, count, j_);
            s >= 0) {
            // The grid's times are the samples themselves: each its own value.
            window_.resize(count);
            values_.Read(static_cast<size_t>(s), count, window_.data());
            for (size_t k = 0; k < count; ++k) out[k * stride] = Code(window_[k] * scale_);
            j_ = s + static_cast<int>(count);
            return;
        }
        int j = j_;
        const double* const times = times_;
        const double shift = shift_;
        const auto n = static_cast<size_t>(std::max(n_, 0));
        for (size_t k = 0; k < count; ++k) {
            j = WalkTo(times, n_, shift, t[k], j);
            out[k * stride] = Code(HeldStateAt(times, values_, n, static_cast<size_t>(j), shift,
                                               t[k], gridStep_, grain_, initial_) *
                                   scale_);
        }
        j_ = j;
    }

private:
    /// RoundToInt of v: a Double below 2^51 rounds the same in Double.
    static int64_t Code(double v) {
        return std::fabs(v) < 0x1p51 ? static_cast<int64_t>(NearestEven(v)) : Exact(v);
    }
    [[gnu::noinline]] static int64_t Exact(double v) { return RoundToInt(v); }

    const double* times_;
    const TCurveValues& values_;
    int n_;
    double shift_, scale_;
    double initial_, gridStep_;
    TTimeGrain grain_;
    MasReal window_;  // the samples of the times on the record's own grid
    int j_ = 0;
};

void Line(std::string& out, const std::string& text) {
    out += text;
    out += "\r\n";
}

/// A number of 1 to 4 digits and nothing else.
bool SmallNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

/// A stamp "mm/dd/yy,hh:mm:ss.ssssss" as the revision 1999 writes it, "dd/mm/yyyy,hh:mm:ss.ssssss"
/// (a two-digit year below 70 in this century, else in the last one, as the readers take it); a
/// text not of that form as it is.
std::string Comtrade1999Stamp(const std::string& stamp) {
    const size_t comma = stamp.find(',');
    const size_t slash1 = stamp.find('/');
    const size_t slash2 = slash1 == std::string::npos ? slash1 : stamp.find('/', slash1 + 1);
    if (comma == std::string::npos || slash2 == std::string::npos || slash2 > comma) return stamp;
    const std::string_view text(stamp);
    int month = 0, day = 0, year = 0;
    const std::string_view yearText = text.substr(slash2 + 1, comma - slash2 - 1);
    if (!SmallNumber(text.substr(0, slash1), month) ||
        !SmallNumber(text.substr(slash1 + 1, slash2 - slash1 - 1), day) ||
        !SmallNumber(yearText, year) || month < 1 || month > 12 || day < 1 || day > 31)
        return stamp;
    if (yearText.size() <= 2) year += year < 70 ? 2000 : 1900;
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", day, month, year);
    return date + stamp.substr(comma);
}

/// Bytes of a data line with the narrowest values.
double MinLineBytes(const TDataComtrade& d) {
    return 10 + 1 + 10 + 7.0 * d.Analogs.size() + 2.0 * d.Digitals.size() + 2;
}

}  // namespace

std::string FormatComtradeReal(double x) {
    if (std::isnan(x)) return std::string(20, ' ') + "Nan";
    if (std::isinf(x)) return std::string(19, ' ') + (x > 0 ? "+Inf" : "-Inf");
    if (x == 0) x = 0;  // no sign for a negative zero
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", x);  // "-1.00000000000000e-03"
    const char* e = std::strchr(buf, 'e');
    const std::string mantissa(buf, static_cast<size_t>(e - buf));
    const int exponent = std::atoi(e + 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return (x < 0 ? "" : " ") + mantissa + tail;
}

int64_t ComtradeAnalogCode(double value, const TAnalog& a) {
    return AnalogCode(value, a);
}

void ComtradeValueRange(const TGraph& curve, double& lowest, double& highest) {
    const int n = curve.SampleCount();
    if (n <= 0) {
        lowest = highest = 0;
        return;
    }
    const TMinMax r = curve.ValueRange(0, n - 1);
    if (r.Empty) {
        lowest = highest = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const double scale = curve.GetScale();
    lowest = r.Min * scale;
    highest = r.Max * scale;
    if (lowest > highest) std::swap(lowest, highest);
}

void FitComtradeChannel(TAnalog& a) {
    const double lo = a.Lowest, hi = a.Highest;
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return;
    // Halves first: the span of two values near the largest Double would overflow.
    const double half = hi / 2 - lo / 2;
    a.B = lo / 2 + hi / 2;
    a.A = half / kComtradeFitCode;
    if (!(a.A > 0)) a.A = 1;  // one value (or a span too small for a Double): every number 0
    a.Min = static_cast<int32_t>(std::clamp<int64_t>(AnalogCode(lo, a), INT32_MIN, INT32_MAX));
    a.Max = static_cast<int32_t>(std::clamp<int64_t>(AnalogCode(hi, a), INT32_MIN, INT32_MAX));
}

std::string ComtradeChannelProblem(const TAnalog& a, double lowest, double highest,
                                   bool marksGaps) {
    if (std::isnan(lowest) || std::isnan(highest) || a.A == 0) return {};
    const std::string channel = "Канал «" + a.Name + "»: ";
    if (std::isinf(lowest) || std::isinf(highest))
        return channel + "среди его значений есть бесконечные, в файл данных их не записать.";
    int64_t first = AnalogCode(lowest, a), last = AnalogCode(highest, a);
    if (first > last) std::swap(first, last);  // a negative A turns the order
    const auto I = [](int64_t v) { return std::to_string(v); };
    const int64_t top = ComtradeHighestCode(marksGaps);
    if (first < kComtradeLowestCode || last > top)
        return channel + "при A = " + FormatFloatGeneral(a.A) +
               " и B = " + FormatFloatGeneral(a.B) + " его значения дают числа от " + I(first) +
               " до " + I(last) + ", а поле файла данных вмещает от " + I(kComtradeLowestCode) +
               " до " + I(top) + ". Увеличьте A.";
    if (first < a.Min || last > a.Max)
        return channel + "Min = " + I(a.Min) + " и Max = " + I(a.Max) +
               " не охватывают чисел его значений (от " + I(first) + " до " + I(last) + ").";
    return {};
}

void ComtradeFileNames(const std::string& FileName, std::string& Config, std::string& Data) {
    const std::string ext = ExtractFileExt(FileName);
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != ".cfg" && lower != ".dat") {
        Config = ChangeFileExt(FileName, ".CFG");
        Data = ChangeFileExt(FileName, ".DAT");
        return;
    }
    // The other extension letter by letter in the case of the typed one.
    const std::string other = lower == ".cfg" ? ".dat" : ".cfg";
    std::string typed = other;
    for (size_t i = 1; i < typed.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(ext[i])))
            typed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[i])));
    const std::string base = FileName.substr(0, FileName.size() - ext.size());
    Config = lower == ".cfg" ? FileName : base + typed;
    Data = lower == ".cfg" ? base + typed : FileName;
}

long double ComtradeGridCount(double MinX, double MaxX, double Rate) {
    const long double span = static_cast<long double>(MaxX) + 0.000001L - MinX;
    const long double n = std::truncl(span / (1.0L / Rate)) + 1;
    return n < 0 ? 0 : n;
}

std::string CheckComtradeExport(const TPoleGraph& Display, const TDataComtrade& Data) {
    if (!PlausibleLineFrequency(Data.LineFrequency)) return ComtradeLineFrequencyText();
    if (!(Data.SampleRate > 0) || !std::isfinite(Data.SampleRate)) return kComtradeRateText;
    for (const TAnalog& a : Data.Analogs)
        if (a.A == 0) return kComtradeZeroAText;
    const TExportCurves curves = CollectCurves(Display);
    if (Data.AnalogCount < 0 || Data.DigitalCount < 0 ||
        static_cast<size_t>(Data.AnalogCount) != Data.Analogs.size() ||
        static_cast<size_t>(Data.DigitalCount) != Data.Digitals.size() ||
        Data.Analogs.size() != curves.Analog.size() ||
        Data.Digitals.size() != curves.Discrete.size())
        return kComtradeChannelsText;
    const double minX = Display.GetMinX();
    const long double n = ComtradeGridCount(minX, Display.GetMaxX(), Data.SampleRate);
    if (!std::isfinite(n) || n * MinLineBytes(Data) > kMaxComtradeDataBytes)
        return kComtradeTooLongText;
    if (n > 0) {
        // The time stamps of the first and the last line, ten characters each.
        const long double first = static_cast<long double>(minX) * 1000000;
        const long double last = (n - 1) / Data.SampleRate * 1000000 + first;
        for (const long double us : {first, last})
            if (!(std::fabs(us) < 1e18L) || RoundToInt(us) < -999999999 ||
                RoundToInt(us) > 9999999999)
                return kComtradeTimesText;
    }
    // Whether the file marks missing samples (a scan of the samples) matters only to a
    // channel whose largest number is the mark itself.
    std::optional<bool> gaps;
    for (size_t i = 0; i < curves.Analog.size(); ++i) {
        const TAnalog& a = Data.Analogs[i];
        double lo = 0, hi = 0;
        ComtradeValueRange(*curves.Analog[i], lo, hi);
        std::string problem = ComtradeChannelProblem(a, lo, hi, false);
        if (problem.empty() && std::isfinite(lo) &&
            std::max(AnalogCode(lo, a), AnalogCode(hi, a)) == kComtradeMissingValue) {
            if (!gaps) gaps = ComtradeExportHoldsGaps(Display);
            problem = ComtradeChannelProblem(a, lo, hi, *gaps);
        }
        if (!problem.empty()) return problem;
    }
    return {};
}

bool ComtradeExportHoldsGaps(const TPoleGraph& Display) {
    for (const TGraph* c : CollectCurves(Display).Analog)
        if (c->SampleCount() > 0 &&
            c->Values.HoldsGap(0, static_cast<size_t>(c->SampleCount()) - 1))
            return true;
    return false;
}

std::string ComtradeConfigText(const TPoleGraph& Display, const TDataComtrade& Data) {
    const auto n = static_cast<int64_t>(
        ComtradeGridCount(Display.GetMinX(), Display.GetMaxX(), Data.SampleRate));
    const auto I = [](int64_t v) { return std::to_string(v); };
    const auto R = FormatComtradeReal;
    // Missing samples are marked as the revision 1999 marks them, in its layout.
    const bool later = ComtradeExportHoldsGaps(Display);
    std::string s;
    Line(s, Data.StationName + "," + Data.DeviceNumber + (later ? ",1999" : ""));
    Line(s, I(int64_t{Data.AnalogCount} + Data.DigitalCount) + "," + I(Data.AnalogCount) + "A," +
                I(Data.DigitalCount) + "D");
    for (size_t i = 0; i < Data.Analogs.size(); ++i) {
        const TAnalog& a = Data.Analogs[i];
        Line(s, I(static_cast<int64_t>(i) + 1) + "," + a.Name + "," + a.Phase + "," + a.Component +
                    "," + a.Units + "," + R(a.A) + "," + R(a.B) + "," + R(a.Skew) + "," + I(a.Min) +
                    "," + I(a.Max) + (later ? ",1,1,P" : ""));
    }
    for (size_t i = 0; i < Data.Digitals.size(); ++i)
        Line(s, I(static_cast<int64_t>(i) + 1) + "," + Data.Digitals[i].Name +
                    (later ? ",,," : ",") + I(Data.Digitals[i].State));
    Line(s, R(Data.LineFrequency));
    Line(s, "1");
    Line(s, R(Data.SampleRate) + "," + I(n));
    // An empty stamp (parameters that did not pass the dialog) is the one the dialog shows: a
    // blank line is no stamp line to a reader.
    for (const std::string* stamp : {&Data.StartStamp, &Data.TriggerStamp}) {
        const std::string text = stamp->empty() ? kDefaultComtradeStamp : *stamp;
        Line(s, later ? Comtrade1999Stamp(text) : text);
    }
    Line(s, "ASCII");
    if (later) Line(s, "1");
    return ToCp1251(s);
}

namespace {

/// What every line of the data file is made of.
struct TDataGrid {
    const TDataComtrade* Data = nullptr;
    TExportCurves Curves;
    double MinX = 0, Rate = 0;
    TTimeGrain Grain;  // of the record's times
    long double MinMicro = 0;
    size_t LineMax = 0;    // characters a line takes at most
    bool Seekable = true;  // every curve's times ascend: a block of lines may start anywhere

    double Time(int64_t k) const { return MinX + static_cast<double>(k) / Rate; }

    /// The time of line k [us]: RoundToInt(k / Rate * 10^6 + MinX * 10^6) in extended
    /// arithmetic, in Double where the result is certain (see CertainRound).
    int64_t Microseconds(int64_t k) const {
        const double q = static_cast<double>(k) / Rate * 1000000 + MinX * 1000000;
        int64_t code = 0;
        if (CertainRound(q, 0x1p-40 * (std::fabs(q) + std::fabs(MinX * 1000000)), code))
            return code;
        return RoundToInt(static_cast<long double>(k) / Rate * 1000000 + MinMicro);
    }
};

struct TSamplers {
    std::vector<TLinearSampler> Analog;
    std::vector<THoldSampler> Discrete;
};

TSamplers MakeSamplers(const TDataGrid& g) {
    TSamplers s;
    const double step = 1 / g.Rate;
    for (const TGraph* c : g.Curves.Analog) s.Analog.emplace_back(*c, step, g.Grain);
    for (size_t i = 0; i < g.Curves.Discrete.size(); ++i)
        s.Discrete.emplace_back(*g.Curves.Discrete[i], g.Data->Digitals[i].State, step, g.Grain);
    return s;
}

/// Characters a field may write beyond the room of its line (see PutRight).
constexpr size_t kFieldSlack = 36;

/// Memory for the lines of a block, left as it is between blocks (a block's lines are written
/// over the last block's, never cleared first).
struct TLineBuffer {
    std::unique_ptr<char[]> data;
    size_t size = 0;

    TLineBuffer() = default;
    TLineBuffer(TLineBuffer&& o) noexcept
        : data(std::move(o.data)), size(std::exchange(o.size, 0)) {}
    TLineBuffer& operator=(TLineBuffer&& o) noexcept {
        data = std::move(o.data);
        size = std::exchange(o.size, 0);
        return *this;
    }

    char* Room(size_t n) {
        if (size < n) {
            data.reset(new char[n]);
            size = n;
        }
        return data.get();
    }
};

/// Line buffers kept from one export to the next, up to kKeptBytes in all: memory the system
/// has given once is written again, not given (and cleared) anew for every export.
class TKeptBuffers {
public:
    static constexpr size_t kKeptBytes = size_t{32} << 20;

    /// A kept buffer, or an empty one.
    static TLineBuffer Take() {
        TKeptBuffers& k = Instance();
        const std::lock_guard lock(k.m_);
        if (k.buffers_.empty()) return {};
        TLineBuffer b = std::move(k.buffers_.back());
        k.buffers_.pop_back();
        k.bytes_ -= b.size;
        return b;
    }
    /// Keeps b for the next export where there is room for it.
    static void Give(TLineBuffer&& b) {
        TKeptBuffers& k = Instance();
        const std::lock_guard lock(k.m_);
        if (b.size == 0 || k.bytes_ + b.size > kKeptBytes) return;
        k.bytes_ += b.size;
        k.buffers_.push_back(std::move(b));
    }

private:
    static TKeptBuffers& Instance() {
        static TKeptBuffers k;
        return k;
    }
    std::mutex m_;
    std::vector<TLineBuffer> buffers_;
    size_t bytes_ = 0;
};

/// The numbers of some lines, line after line (analog fields, then discrete ones), and the grid
/// times they were taken at.
struct TColumns {
    MasReal Times;
    std::vector<int64_t> Codes;
};

/// Lines first..last - 1 at the start of out; returns them. The numbers of a piece of lines are
/// made a column at a time (each curve read on in one run, the divisions of a column not
/// waiting for each other), then the lines are put together from them.
std::string_view FormatLines(const TDataGrid& g, TSamplers& s, int64_t first, int64_t last,
                             TLineBuffer& out, TColumns& c) {
    constexpr int64_t kPiece = 1024;
    char* const begin = out.Room(static_cast<size_t>(last - first) * g.LineMax + kFieldSlack);
    char* p = begin;
    const size_t analog = s.Analog.size(), fields = analog + s.Discrete.size();
    for (int64_t from = first; from < last; from += kPiece) {
        const auto count = static_cast<size_t>(std::min(kPiece, last - from));
        c.Times.resize(count);
        c.Codes.resize(count * fields);
        for (size_t k = 0; k < count; ++k) c.Times[k] = g.Time(from + static_cast<int64_t>(k));
        for (size_t i = 0; i < analog; ++i)
            s.Analog[i].Codes(c.Times.data(), count, g.Data->Analogs[i], &c.Codes[i], fields);
        for (size_t i = analog; i < fields; ++i)
            s.Discrete[i - analog].Codes(c.Times.data(), count, &c.Codes[i], fields);
        for (size_t k = 0; k < count; ++k) {
            const int64_t line = from + static_cast<int64_t>(k);
            const int64_t* codes = c.Codes.data() + k * fields;
            p = PutNumber(p, line + 1, 10);
            *p++ = ',';
            p = PutNumber(p, g.Microseconds(line), 10);
            for (size_t i = 0; i < analog; ++i) {
                if (codes[i] >= -99999 && codes[i] <= 999999) {
                    p = PutCommaAndSix(p, codes[i]);
                } else {
                    *p++ = ',';
                    p = PutNumber(p, codes[i], 6);
                }
            }
            for (size_t i = analog; i < fields; ++i) {
                *p++ = ',';
                p = PutNumber(p, codes[i], 1);
            }
            *p++ = '\r';
            *p++ = '\n';
        }
    }
    return {begin, static_cast<size_t>(p - begin)};
}

/// Blocks of lines made by worker threads and handed on in order by the calling thread as they
/// become ready, so that writing goes on while the next blocks are made; the calling thread makes
/// blocks too while the one it hands on next is not ready. A worker takes the next
/// block nobody has taken and makes it in the block's slot (block b in slot b mod the number of
/// slots, once block b - slots is handed on), and the one thread that waits for that slot is
/// woken when it changes. With several slots a worker, one worker held up (by a busy machine)
/// holds up the others only when they are that far ahead. A single worker makes every block in turn
/// with one set of samplers, so that it needs no seeking (times that do not ascend).
class TBlockPipeline {
public:
    TBlockPipeline(const TDataGrid& g, int64_t lines, int64_t blockLines, int workers)
        : g_(g),
          lines_(lines),
          blockLines_(blockLines),
          blocks_(static_cast<int>((lines + blockLines - 1) / blockLines)),
          workers_(workers),
          slots_(static_cast<size_t>(workers > 1 ? kSlotsAWorker * workers : 2)) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            slots_[i].state = Free(static_cast<int>(i));
            slots_[i].text = TKeptBuffers::Take();
        }
    }
    ~TBlockPipeline() {
        for (Slot& slot : slots_) TKeptBuffers::Give(std::move(slot.text));
    }

    /// Hands every block to the sink in order; rethrows what a worker or the sink threw.
    void Run(const std::function<void(std::string_view)>& sink) {
        struct Stop {
            TBlockPipeline& p;
            ~Stop() {
                p.next_.store(p.blocks_);
                for (Slot& slot : p.slots_) {
                    slot.state.store(kStop, std::memory_order_release);
                    slot.state.notify_all();
                }
                for (std::thread& t : p.threads_) t.join();
            }
        } stop{*this};
        for (int w = 0; w < workers_; ++w) threads_.emplace_back([this] { Work(); });
        const int held = static_cast<int>(slots_.size());
        std::optional<TSamplers> own;  // for the blocks this thread makes itself
        TColumns columns;
        for (int b = 0; b < blocks_; ++b) {
            Slot& slot = SlotOf(b);
            for (int v = slot.state.load(std::memory_order_acquire); v != Ready(b);
                 v = slot.state.load(std::memory_order_acquire)) {
                // Rather than wait, this thread makes the next block nobody has taken, when its
                // slot is free already (blocks that start anywhere only).
                int c = next_.load();
                if (workers_ > 1 && c < blocks_ && c < b + held &&
                    next_.compare_exchange_strong(c, c + 1)) {
                    Make(c, own, columns);
                    continue;
                }
                slot.state.wait(v, std::memory_order_acquire);
            }
            if (slot.error) std::rethrow_exception(slot.error);
            sink(slot.lines);
            slot.state.store(Free(b + held), std::memory_order_release);
            slot.state.notify_all();
        }
    }

private:
    static constexpr int kSlotsAWorker = 3;
    static constexpr int kStop = -1;  // no more blocks are made
    // A slot's state: free for block b to be made in it, or block b ready in it.
    static constexpr int Free(int b) { return 2 * b; }
    static constexpr int Ready(int b) { return 2 * b + 1; }

    struct Slot {
        TLineBuffer text;
        std::string_view lines;
        std::exception_ptr error;
        std::atomic<int> state{kStop};
    };

    Slot& SlotOf(int b) { return slots_[static_cast<size_t>(b) % slots_.size()]; }

    /// Makes block b in its slot, which is free for it, and tells who waits for it.
    void Make(int b, std::optional<TSamplers>& s, TColumns& columns) {
        Slot& slot = SlotOf(b);
        try {
            const int64_t first = b * blockLines_;
            if (!s) s = MakeSamplers(g_);
            if (workers_ > 1) {
                const double t = g_.Time(first);
                for (TLinearSampler& a : s->Analog) a.Seek(t);
                for (THoldSampler& d : s->Discrete) d.Seek(t);
            }
            slot.lines = FormatLines(g_, *s, first, std::min(lines_, first + blockLines_),
                                     slot.text, columns);
        } catch (...) {
            slot.error = std::current_exception();
        }
        slot.state.store(Ready(b), std::memory_order_release);
        slot.state.notify_all();
    }

    void Work() {
        TColumns columns;
        std::optional<TSamplers> s;
        for (;;) {
            const int b = next_.fetch_add(1);
            if (b >= blocks_) return;
            Slot& slot = SlotOf(b);
            for (int v = slot.state.load(std::memory_order_acquire); v != Free(b);
                 v = slot.state.load(std::memory_order_acquire)) {
                if (v == kStop) return;
                slot.state.wait(v, std::memory_order_acquire);
            }
            Make(b, s, columns);
            if (slot.error) return;
        }
    }

    const TDataGrid& g_;
    const int64_t lines_, blockLines_;
    const int blocks_, workers_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::atomic<int> next_{0};  // the next block nobody has taken
};

}  // namespace

void WriteComtradeData(const TPoleGraph& Display, const TDataComtrade& Data,
                       const std::function<void(std::string_view)>& Sink) {
    TDataGrid g;
    g.Data = &Data;
    g.MinX = Display.GetMinX();
    g.Rate = Data.SampleRate;
    g.Grain = Display.TimeGrain;
    g.MinMicro = static_cast<long double>(g.MinX) * 1000000;
    g.Curves = CollectCurves(Display);
    // A field takes its width or, for a larger number, at most 20 characters and a comma.
    g.LineMax = 2 * 21 + 21 * (g.Curves.Analog.size() + g.Curves.Discrete.size()) + 2;
    for (const auto* list : {&g.Curves.Analog, &g.Curves.Discrete})
        for (const TGraph* c : *list) g.Seekable = g.Seekable && c->TimesAscending();
    const auto n = static_cast<int64_t>(ComtradeGridCount(g.MinX, Display.GetMaxX(), g.Rate));

    // Blocks of lines handed on in order, made on other threads while the ones before are
    // written. Where every curve's times ascend, a block can start anywhere, and the blocks are
    // made side by side on the processor's cores; else one thread makes them in turn.
    constexpr int64_t kBlockLines = 4096;
    const int64_t blocks = (n + kBlockLines - 1) / kBlockLines;
    if (blocks <= 1) {
        TSamplers s = MakeSamplers(g);
        TLineBuffer text;
        TColumns columns;
        if (n > 0) Sink(FormatLines(g, s, 0, n, text, columns));
        return;
    }
    const int64_t cores = std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 4);
    const int64_t workers = g.Seekable ? std::min(cores, blocks) : 1;
    TBlockPipeline(g, n, kBlockLines, static_cast<int>(workers)).Run(Sink);
}

std::string ComtradeDataText(const TPoleGraph& Display, const TDataComtrade& Data) {
    std::string text;
    const long double n = ComtradeGridCount(Display.GetMinX(), Display.GetMaxX(), Data.SampleRate);
    if (std::isfinite(n) && n * MinLineBytes(Data) <= kMaxComtradeDataBytes)
        text.reserve(static_cast<size_t>(n * MinLineBytes(Data)));
    WriteComtradeData(Display, Data, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

bool ExportComtrade(const TPoleGraph& Display, const TDataComtrade& Data,
                    const std::string& FileName, const std::function<bool(double done)>& Progress) {
    if (FileName.empty()) {
        ShowError(kNoFileNameText);
        return false;
    }
    const std::string problem = CheckComtradeExport(Display, Data);
    if (!problem.empty()) {
        ShowError(problem);
        return false;
    }
    std::string cfg, dat;
    ComtradeFileNames(FileName, cfg, dat);
    if (FileExists(cfg) && AskQuestion(kOverwriteQuestionText, mbYesNo) != mrYes) return false;
    if (Progress && !Progress(0)) return false;
    // The share of the data written, told after each piece (a block of lines) as its bytes
    // against those the lines take at least.
    const double expected = static_cast<double>(ComtradeGridCount(
                                Display.GetMinX(), Display.GetMaxX(), Data.SampleRate)) *
                            MinLineBytes(Data);
    struct Cancelled {};
    std::string path = dat;
    try {
        AtomicFileWriter file(dat);
        WriteComtradeData(Display, Data, [&](std::string_view piece) {
            file.Write(piece);
            if (Progress && !Progress(std::min(1.0, static_cast<double>(file.Size()) / expected)))
                throw Cancelled{};  // the writer removes what it wrote
        });
        // The configuration text (which looks for gaps in every analog curve) is made while the
        // disk takes the data file.
        const std::string config = ComtradeConfigText(Display, Data);
        file.Commit();
        path = cfg;
        WriteFileAtomic(cfg, config);
    } catch (const WriteError& e) {
        ShowError(FileWriteErrorText(kPrvWriteErrorText, path, e));
        return false;
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}
