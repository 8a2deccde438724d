#include "graphlib/record/MinMaxPyramid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/core/TwoDoubles.h"
#include "platform/HugePages.h"

namespace {

/// a < b ? a : b and its mirror: a value that is no number (a gap of the record) never
/// replaces one that is; the gathering starts at the first number, so gaps are left out.
inline double Lower(double acc, double v) {
    return v < acc ? v : acc;
}
inline double Upper(double acc, double v) {
    return v > acc ? v : acc;
}

/// Extremes gathered so far. The loops below are plain reductions over contiguous arrays with
/// four lanes each, two in a register, so that a query costs a cycle or two per sample or block
/// it touches; the lanes all start from the value gathered first, so the result is that of one
/// lane.
struct TGather {
    double lo = 0, hi = 0, loAbs = 0;
    bool empty = true;

    /// Extremes of mn[from..to), mx[from..to) and the smallest of ma[from..to) (of |mn| for
    /// samples, which have no array of their own).
    template <bool kSamples>
    void Take(const double* mn, const double* mx, const double* ma, size_t from, size_t to) {
        if (empty) {
            // A block of gaps only has no number either.
            while (from < to && std::isnan(mn[from])) ++from;
            if (from >= to) return;
            lo = mn[from];
            hi = mx[from];
            loAbs = kSamples ? std::fabs(mn[from]) : ma[from];
            empty = false;
        }
        // Lanes 0 and 1 in the first of each pair of registers, 2 and 3 in the second: each
        // lane the very steps of Lower and Upper.
        TTwo l01 = {lo, lo}, l23 = l01, h01 = {hi, hi}, h23 = h01, a01 = {loAbs, loAbs}, a23 = a01;
        size_t i = from;
        for (; i + 4 <= to; i += 4) {
            const TTwo n01 = LoadTwo(mn + i), n23 = LoadTwo(mn + i + 2);
            l01 = LowerTwo(l01, n01);
            l23 = LowerTwo(l23, n23);
            h01 = UpperTwo(h01, kSamples ? n01 : LoadTwo(mx + i));
            h23 = UpperTwo(h23, kSamples ? n23 : LoadTwo(mx + i + 2));
            a01 = LowerTwo(a01, kSamples ? AbsTwo(n01) : LoadTwo(ma + i));
            a23 = LowerTwo(a23, kSamples ? AbsTwo(n23) : LoadTwo(ma + i + 2));
        }
        double l[4] = {l01[0], l01[1], l23[0], l23[1]}, h[4] = {h01[0], h01[1], h23[0], h23[1]};
        double a[4] = {a01[0], a01[1], a23[0], a23[1]};
        for (; i < to; ++i) {
            l[0] = Lower(l[0], mn[i]);
            h[0] = Upper(h[0], mx[i]);
            a[0] = Lower(a[0], kSamples ? std::fabs(mn[i]) : ma[i]);
        }
        for (int k = 1; k < 4; ++k) {
            l[0] = Lower(l[0], l[k]);
            h[0] = Upper(h[0], h[k]);
            a[0] = Lower(a[0], a[k]);
        }
        lo = l[0];
        hi = h[0];
        loAbs = a[0];
    }

    /// Samples p[0..n).
    void Samples(const double* p, size_t n) { Take<true>(p, p, nullptr, 0, n); }

    /// Blocks [from, to) of a level given by its three arrays.
    void Blocks(const double* mn, const double* mx, const double* ma, size_t from, size_t to) {
        Take<false>(mn, mx, ma, from, to);
    }

    TMinMax Result() const { return empty ? TMinMax{} : TMinMax{lo, hi, loAbs, false}; }

    /// Stores the extremes as block b of a level; a block of gaps only stores NaN.
    void Store(std::vector<double>& mn, std::vector<double>& mx, std::vector<double>& ma,
               size_t b) const {
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        mn[b] = empty ? kNone : lo;
        mx[b] = empty ? kNone : hi;
        ma[b] = empty ? kNone : loAbs;
    }
};

}  // namespace

void TMinMaxPyramid::Clear() {
    levels_.clear();
    size_ = 0;
}

size_t TMinMaxPyramid::MemoryBytes() const {
    size_t n = 0;
    for (const Level& L : levels_)
        n += (L.min.capacity() + L.max.capacity() + L.minAbs.capacity()) * sizeof(double);
    return n;
}

void TMinMaxPyramid::Build(const MasReal& values) {
    Begin(values.size());
    Add(values.data(), 0, values.size());
    End();
}

void TMinMaxPyramid::Begin(size_t n) {
    levels_.clear();
    size_ = n;
    if (n < kFirstBlock) return;
    const size_t blocks = (n + kFirstBlock - 1) / kFirstBlock;
    Level first;
    for (std::vector<double>* a : {&first.min, &first.max, &first.minAbs}) {
        a->reserve(blocks);
        MapAhead(a->data(), blocks * sizeof(double));  // every block is written
        a->resize(blocks);
    }
    levels_.push_back(std::move(first));
}

void TMinMaxPyramid::Add(const double* values, size_t first, size_t count) {
    if (levels_.empty()) return;
    Level& L = levels_.front();
    size_t b = first / kFirstBlock;
    for (size_t s = 0; s < count && b < L.min.size(); s += kFirstBlock, ++b) {
        TGather g;
        g.Samples(values + s, std::min(kFirstBlock, count - s));
        g.Store(L.min, L.max, L.minAbs, b);
    }
}

void TMinMaxPyramid::End() {
    if (levels_.empty()) return;
    while (levels_.back().min.size() > kFanOut) {
        const Level& below = levels_.back();
        const size_t n = below.min.size();
        const size_t cnt = (n + kFanOut - 1) / kFanOut;
        Level up;
        up.min.resize(cnt);
        up.max.resize(cnt);
        up.minAbs.resize(cnt);
        for (size_t b = 0; b < cnt; ++b) {
            TGather g;
            g.Blocks(below.min.data(), below.max.data(), below.minAbs.data(), b * kFanOut,
                     std::min(b * kFanOut + kFanOut, n));
            g.Store(up.min, up.max, up.minAbs, b);
        }
        levels_.push_back(std::move(up));
    }
}

TMinMax TMinMaxPyramid::Extremes(const double* values, size_t n) {
    constexpr size_t kFew = 16;  // below this the lanes cost more than they save
    if (n >= kFew) {
        TGather g;
        g.Samples(values, n);
        return g.Result();
    }
    size_t i = 0;
    while (i < n && std::isnan(values[i])) ++i;
    if (i == n) return {};
    double lo = values[i], hi = lo, loAbs = std::fabs(lo);
    for (++i; i < n; ++i) {
        lo = Lower(lo, values[i]);
        hi = Upper(hi, values[i]);
        loAbs = Lower(loAbs, std::fabs(values[i]));
    }
    return {lo, hi, loAbs, false};
}

TMinMax TMinMaxPyramid::Range(const MasReal& values, size_t first, size_t last) const {
    const double* v = values.data();
    return Range(values.size(), first, last, [v](size_t f, size_t) { return v + f; });
}

TMinMax TMinMaxPyramid::RangeOf(size_t size, size_t first, size_t last, TChunkFn chunk,
                                const void* context) const {
    if (size == 0 || first > last || first >= size) return {};
    last = std::min(last, size - 1);
    TGather g;
    // Samples [from, to), read a chunk at a time.
    auto samples = [&](size_t from, size_t to) {
        for (size_t s = from; s < to; s += kChunk) {
            const size_t n = std::min(kChunk, to - s);
            g.Samples(chunk(context, s, n), n);
        }
    };
    // Half-open range [a, b) of samples.
    size_t a = first, b = last + 1;
    // A span shorter than two blocks is scanned in one chunk (kChunk is two blocks).
    if (b - a < 2 * kFirstBlock) return Extremes(chunk(context, a, b - a), b - a);
    if (size != size_ || levels_.empty()) {
        samples(a, b);
        return g.Result();
    }
    // Samples up to the first block boundary and back from the last one, then whole blocks.
    const size_t A = (a + kFirstBlock - 1) / kFirstBlock, B = b / kFirstBlock;
    samples(a, A * kFirstBlock);
    samples(B * kFirstBlock, b);
    return Widened(g.Result(), BlockRange(A, B));
}

TMinMax TMinMaxPyramid::BlockRange(size_t a, size_t b) const {
    TGather g;
    for (size_t lv = 0; lv < levels_.size() && a < b; ++lv) {
        const Level& L = levels_[lv];
        const bool top = lv + 1 == levels_.size();
        if (top || b - a < 2 * kFanOut) {
            g.Blocks(L.min.data(), L.max.data(), L.minAbs.data(), a, b);
            break;
        }
        const size_t up = (a + kFanOut - 1) / kFanOut, down = b / kFanOut;
        g.Blocks(L.min.data(), L.max.data(), L.minAbs.data(), a, up * kFanOut);
        g.Blocks(L.min.data(), L.max.data(), L.minAbs.data(), down * kFanOut, b);
        a = up;
        b = down;
    }
    return g.Result();
}
