#include "graphlib/record/CurveValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "graphlib/core/TwoDoubles.h"

namespace {

/// Bits set where a sample of words[a..b] is 1 and where one is 0, the first word taken from
/// bit `from` on and the last up to bit `to` (both inclusive).
void GatherBits(const uint64_t* words, size_t a, size_t b, unsigned from, unsigned to,
                uint64_t& ones, uint64_t& zeros) {
    const uint64_t head = ~uint64_t(0) << from;
    const uint64_t tail = ~uint64_t(0) >> (63 - to);
    if (a == b) {
        ones |= words[a] & head & tail;
        zeros |= ~words[a] & head & tail;
        return;
    }
    ones |= words[a] & head;
    zeros |= ~words[a] & head;
    for (size_t k = a + 1; k < b; ++k) {
        ones |= words[k];
        zeros |= ~words[k];
    }
    ones |= words[b] & tail;
    zeros |= ~words[b] & tail;
}

/// The extremes of stored 16-bit values and the smallest of their magnitudes, the gaps left out
/// (where the column marks them); Empty for gaps only.
struct TStoredExtremes {
    int Min = 0, Max = 0;
    unsigned MinAbs = 0;
    bool Empty = true;
};

/// Eight 16-bit values in one register.
using TLanes16 = int16_t __attribute__((vector_size(16)));
using TULanes16 = uint16_t __attribute__((vector_size(16)));

/// The extremes of v[0..n), eight values at a time and the rest one by one.
[[gnu::always_inline]] inline TStoredExtremes ExtremesOf(const int16_t* v, size_t n, bool marks) {
    int l = INT16_MAX, h = INT16_MIN;
    unsigned a = UINT16_MAX;
    bool any = false;
    size_t k = 0;
    if (n >= 8) {
        const TLanes16 gap = TLanes16{} + INT16_MIN, top = TLanes16{} + INT16_MAX;
        TLanes16 lo = top, hi = gap;
        TULanes16 small = TULanes16{} + UINT16_MAX;
        for (; k + 8 <= n; k += 8) {
            TLanes16 x;
            std::memcpy(&x, v + k, sizeof x);
            const TLanes16 isGap = marks ? TLanes16(x == gap) : TLanes16{};  // -1 at a gap
            const TLanes16 low = (x & ~isGap) | (top & isGap);  // a gap is never the least
            lo = low < lo ? low : lo;
            hi = x > hi ? x : hi;  // a gap is the least value of all
            const TULanes16 sign = TULanes16(x >> 15);
            const TULanes16 magnitude = ((TULanes16(x) ^ sign) - sign) | TULanes16(isGap);
            small = magnitude < small ? magnitude : small;
        }
        for (int i = 0; i < 8; ++i) {
            l = std::min<int>(l, lo[i]);
            h = std::max<int>(h, hi[i]);
            a = std::min<unsigned>(a, small[i]);
        }
        // Where gaps are marked no sample is INT16_MIN: the greatest stays there for gaps only.
        any = !marks || h != INT16_MIN;
    }
    for (; k < n; ++k) {
        const int x = v[k];
        if (marks && x == INT16_MIN) continue;
        l = std::min(l, x);
        h = std::max(h, x);
        a = std::min(a, static_cast<unsigned>(x < 0 ? -x : x));
        any = true;
    }
    if (!any) return {};
    return {l, h, a, false};
}

/// ExtremesOf, a whole block of the pyramid made apart (its loop unrolled).
TStoredExtremes StoredExtremes(const int16_t* v, size_t n, bool marks) {
    if (n == TMinMaxPyramid::kFirstBlock) return ExtremesOf(v, TMinMaxPyramid::kFirstBlock, marks);
    return ExtremesOf(v, n, marks);
}

/// The extremes of the values A * v + B of stored extremes s (A finite, not 0): A * v + B keeps
/// the order of v (or turns it round), so they are those of the stored values, exactly as the
/// values' own would be. Nothing where the smallest magnitude needs the values themselves
/// (values on both sides of 0 past an offset).
std::optional<TMinMax> ValueExtremes(const TStoredExtremes& s, double A, double B) {
    if (s.Empty) return TMinMax{};
    double lo = A * s.Min + B, hi = A * s.Max + B;
    if (A < 0) std::swap(lo, hi);
    double minAbs;
    if (lo >= 0)
        minAbs = std::fabs(lo);
    else if (hi <= 0)
        minAbs = std::fabs(hi);
    else if (B == 0)
        minAbs = std::fabs(A) * s.MinAbs;
    else
        return std::nullopt;
    return TMinMax{lo, hi, minAbs, false};
}

}  // namespace

TMinMax TCurveValues::Column::BitRange(size_t first, size_t last) const {
    const uint64_t* w = Samples.BitWords();
    const size_t a = first / 64, b = last / 64;
    uint64_t ones = 0, zeros = 0;
    if (b - a < 2 * kSummaryWords) {
        GatherBits(w, a, b, first % 64, last % 64, ones, zeros);
    } else {
        if (Summary.empty()) {
            // Whole blocks of whole words: the bits past the last sample never count as zeros.
            Summary.resize(Samples.Size() / 64 / kSummaryWords);
            for (size_t s = 0; s < Summary.size(); ++s) {
                uint64_t o = 0, z = 0;
                GatherBits(w, s * kSummaryWords, s * kSummaryWords + kSummaryWords - 1, 0, 63, o,
                           z);
                Summary[s] = static_cast<uint8_t>((o ? 1 : 0) | (z ? 2 : 0));
            }
        }
        // Words up to the first whole block, the blocks, the words after the last block.
        const size_t A = (a + kSummaryWords) / kSummaryWords, B = b / kSummaryWords;
        GatherBits(w, a, A * kSummaryWords - 1, first % 64, 63, ones, zeros);
        uint8_t flags = 0;
        for (size_t s = A; s < B && s < Summary.size(); ++s) flags |= Summary[s];
        if (flags & 1) ones = 1;
        if (flags & 2) zeros = 1;
        GatherBits(w, std::min(B, Summary.size()) * kSummaryWords, b, 0, last % 64, ones, zeros);
    }
    const double one = A + B, zero = B;
    TMinMax m;
    m.Empty = false;
    if (ones && zeros) {
        m.Min = std::min(one, zero);
        m.Max = std::max(one, zero);
        m.MinAbs = std::min(std::fabs(one), std::fabs(zero));
    } else {
        m.Min = m.Max = ones ? one : zero;
        m.MinAbs = std::fabs(m.Min);
    }
    return m;
}

const TMinMaxPyramid& TCurveValues::Column::Levels() const {
    if (Pyramid) return *Pyramid;
    const size_t n = Samples.Size();
    TMinMaxPyramid& p = Pyramid.emplace();
    p.Begin(n);
    if (StoredOrder()) {
        Int16Blocks(p);
    } else {
        // Block by block: each block of samples is converted and its extremes taken while it is
        // still in the cache.
        constexpr size_t kBlock = 64 * TMinMaxPyramid::kFirstBlock;
        MasReal buffer(std::min(kBlock, n));
        for (size_t s = 0; s < n; s += kBlock) {
            const size_t m = std::min(kBlock, n - s);
            Samples.ValuesInto(buffer.data(), s, m, A, B);
            p.Add(buffer.data(), s, m);
        }
    }
    p.End();
    return p;
}

bool TCurveValues::Column::StoredOrder() const {
    return Samples.Storage() == TSampleColumn::TStorage::Int16 && A != 0 && std::isfinite(A) &&
           std::isfinite(B);
}

TMinMax TCurveValues::Column::Int16Range(size_t from, size_t to) const {
    const size_t count = to - from;
    if (count == 0) return {};
    const std::optional<TMinMax> m =
        ValueExtremes(StoredExtremes(Samples.Int16Data() + from, count, Samples.MarksGaps()), A, B);
    if (m) return *m;
    constexpr size_t kChunk = TMinMaxPyramid::kChunk;
    double values[kChunk];
    TMinMax all;
    for (size_t s = from; s < to; s += kChunk) {
        const size_t n = std::min(kChunk, to - s);
        Samples.ValuesInto(values, s, n, A, B);
        all = Widened(all, TMinMaxPyramid::Extremes(values, n));
    }
    return all;
}

void TCurveValues::Column::Int16Blocks(TMinMaxPyramid& p) const {
    constexpr size_t kBlock = TMinMaxPyramid::kFirstBlock;
    const size_t n = Samples.Size();
    const int16_t* v = Samples.Int16Data();
    const bool marks = Samples.MarksGaps();
    double buffer[kBlock];
    for (size_t first = 0, b = 0; first < n; first += kBlock, ++b) {
        const size_t count = std::min(kBlock, n - first);
        if (const std::optional<TMinMax> m =
                ValueExtremes(StoredExtremes(v + first, count, marks), A, B)) {
            p.SetFirstBlock(b, *m);
            continue;
        }
        // Values on both sides of 0 past an offset: the block's values themselves.
        Samples.ValuesInto(buffer, first, count, A, B);
        p.Add(buffer, first, count);
    }
}

TCurveValues::TCurveValues(TSharedReal values) : doubles_(std::move(values)) {}

TCurveValues::TCurveValues(TSampleColumn column, double A, double B)
    : column_(std::make_shared<const Column>(std::move(column), A, B)) {}

size_t TCurveValues::size() const {
    return column_ ? column_->Samples.Size() : doubles_.size();
}

void TCurveValues::Read(size_t first, size_t count, double* out) const {
    if (column_)
        column_->Samples.ValuesInto(out, first, count, column_->A, column_->B);
    else
        std::copy_n(doubles_.data() + first, count, out);
}

MasReal TCurveValues::Array(size_t n) const {
    MasReal out(n);
    Read(0, n, out.data());
    return out;
}

TSampleColumn::TStorage TCurveValues::Storage() const {
    if (column_) return column_->Samples.Storage();
    return doubles_.empty() ? TSampleColumn::TStorage::Empty : TSampleColumn::TStorage::Float64;
}

TMinMax TCurveValues::Range(size_t first, size_t last) const {
    const size_t n = size();
    if (n == 0 || first > last || first >= n) return {};
    last = std::min(last, n - 1);
    if (!column_) return doubles_.Pyramid().Range(doubles_, first, last);
    const Column& c = *column_;
    if (c.Samples.Storage() == TSampleColumn::TStorage::Bits) return c.BitRange(first, last);
    if (c.StoredOrder()) {
        // The samples before the first whole block and after the last one from their stored
        // numbers, the whole blocks from the pyramid.
        constexpr size_t kBlock = TMinMaxPyramid::kFirstBlock;
        const size_t end = last + 1;
        if (end - first < 2 * kBlock) return c.Int16Range(first, end);
        const size_t a = (first + kBlock - 1) / kBlock, b = end / kBlock;
        TMinMax m = Widened(c.Int16Range(first, a * kBlock), c.Int16Range(b * kBlock, end));
        return Widened(m, c.Levels().BlockRange(a, b));
    }
    double chunk[TMinMaxPyramid::kChunk];
    return c.Levels().Range(n, first, last, [&](size_t f, size_t count) {
        c.Samples.ValuesInto(chunk, f, count, c.A, c.B);
        return static_cast<const double*>(chunk);
    });
}

bool TCurveValues::HoldsGap(size_t first, size_t last) const {
    const size_t n = size();
    if (n == 0 || first > last || first >= n) return false;
    last = std::min(last, n - 1);
    if (column_) {
        const TSampleColumn& s = column_->Samples;
        const TSampleColumn::TStorage kind = s.Storage();
        if (kind == TSampleColumn::TStorage::Bits) return false;
        if ((kind == TSampleColumn::TStorage::Int16 || kind == TSampleColumn::TStorage::Int32) &&
            !s.MarksGaps())
            return false;
    }
    // A block at a time, four values at once in two pairs, without a branch for every value
    // (NaN is unequal to itself).
    const auto holds = [](const double* v, size_t count) {
        typedef int64_t TBits __attribute__((vector_size(16)));
        TBits gap = {0, 0}, gap2 = {0, 0};
        size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            const TTwo a = LoadTwo(v + k), b = LoadTwo(v + k + 2);
            gap |= a != a;
            gap2 |= b != b;
        }
        gap |= gap2;
        bool any = gap[0] | gap[1];
        for (; k < count; ++k) any |= v[k] != v[k];
        return any;
    };
    double chunk[TMinMaxPyramid::kChunk];
    for (size_t f = first; f <= last; f += TMinMaxPyramid::kChunk) {
        const size_t count = std::min(TMinMaxPyramid::kChunk, last + 1 - f);
        const double* v = column_ ? chunk : doubles_.data() + f;
        if (column_) Read(f, count, chunk);
        if (holds(v, count)) return true;
    }
    return false;
}

size_t TCurveValues::NextChange(size_t i, size_t end) const {
    end = std::min(end, size());
    if (i + 1 >= end) return end;
    if (!column_ || column_->Samples.Storage() != TSampleColumn::TStorage::Bits) return i + 1;
    const uint64_t* w = column_->Samples.BitWords();
    const uint64_t flip = (w[i / 64] >> (i % 64)) & 1u ? ~uint64_t(0) : 0;  // ones where the
                                                                            // level of i lies
    size_t k = i / 64;
    uint64_t differ = (w[k] ^ flip) & (~uint64_t(1) << (i % 64));  // samples after i only
    const size_t lastWord = (end - 1) / 64;
    while (differ == 0 && k < lastWord) differ = w[++k] ^ flip;
    if (differ == 0) return end;
    return std::min(end, k * 64 + static_cast<size_t>(__builtin_ctzll(differ)));
}

void TCurveValues::PrepareRanges() const {
    if (!column_)
        doubles_.Pyramid();
    else if (column_->Samples.Storage() != TSampleColumn::TStorage::Bits)
        column_->Levels();
}

void TCurveValues::Prefetch(size_t i) const {
    const size_t block = i / TMinMaxPyramid::kFirstBlock * TMinMaxPyramid::kFirstBlock;
    if (column_) {
        column_->Samples.Prefetch(block, TMinMaxPyramid::kFirstBlock);
        return;
    }
    const double* v = doubles_.data();
    if (block >= doubles_.size()) return;
    for (size_t q = 0; q < TMinMaxPyramid::kFirstBlock; q += 8) __builtin_prefetch(v + block + q);
}

MasReal TCurveValues::Take() {
    if (column_) {
        MasReal out = Array();
        column_.reset();
        return out;
    }
    return doubles_.Take();
}

MasReal& TCurveValues::Edit() {
    if (column_) {
        doubles_ = Array();
        column_.reset();
    }
    return doubles_.Edit();
}

void TCurveValues::assign(size_t n, double v) {
    column_.reset();
    doubles_.assign(n, v);
}

void TCurveValues::clear() {
    column_.reset();
    doubles_.clear();
}

void TCurveValues::swap(TCurveValues& other) noexcept {
    doubles_.swap(other.doubles_);
    column_.swap(other.column_);
}

bool TCurveValues::SharesWith(const TCurveValues& other) const {
    return column_ ? column_ == other.column_
                   : !other.column_ && doubles_.SharesWith(other.doubles_);
}

size_t TCurveValues::MemoryBytes() const {
    if (!column_) return doubles_.MemoryBytes();
    return column_->Samples.MemoryBytes() + column_->Summary.capacity() +
           (column_->Pyramid ? column_->Pyramid->MemoryBytes() : 0);
}

bool operator==(const TCurveValues& a, const TCurveValues& b) {
    const size_t n = a.size();
    if (b.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

bool operator==(const TCurveValues& a, const MasReal& b) {
    if (const TSharedReal* d = a.Doubles()) return d->Array() == b;
    return a == TCurveValues(b);
}
