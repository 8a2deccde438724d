#pragma once
// Minimum and maximum of a sample array over any index range, fast on long records.
//
// Level 1 holds the minimum and maximum of every block of 64 samples, each further level of
// 16 blocks of the level below (as long as a level has more than one block). A range query
// takes whole blocks from the coarsest level that fits and single samples or finer blocks at
// its two ends, so it costs a few hundred steps whatever the range length. The levels take
// about a twentieth of the samples' memory.
//
// Values that are no number (the gaps of a record) are left out; a range of gaps only is
// empty.
//
// The minimum of the absolute values is kept as well: a discrete curve needs to know whether a
// pixel column holds a sample below its full level.
//
// The levels can be built at once (Build) or while the samples are being produced, block by
// block (Begin, Add, End), so that a loader touches its samples once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "graphlib/core/Arrays.h"

struct TMinMax {
    double Min = 0;
    double Max = 0;
    double MinAbs = 0;  // smallest |value|
    bool Empty = true;
};

/// m widened by the extremes of `by` (either may be empty).
inline TMinMax Widened(TMinMax m, const TMinMax& by) {
    if (by.Empty) return m;
    if (m.Empty) return by;
    m.Min = std::min(m.Min, by.Min);
    m.Max = std::max(m.Max, by.Max);
    m.MinAbs = std::min(m.MinAbs, by.MinAbs);
    return m;
}

class TMinMaxPyramid {
public:
    static constexpr size_t kFirstBlock = 64;  // samples per block of level 1
    static constexpr size_t kFanOut = 16;      // blocks of a level per block of the next

    /// Builds the levels over `values` (which the pyramid does not keep).
    void Build(const MasReal& values);
    /// Starts building over n samples, which Add then hands over in order.
    void Begin(size_t n);
    /// Takes samples values[0..count) as samples first.. of the array; `first` is a multiple of
    /// kFirstBlock and every call but the last hands over a multiple of kFirstBlock samples.
    void Add(const double* values, size_t first, size_t count);
    /// Takes the extremes of block b of level 1 (samples b * kFirstBlock on), found by the
    /// caller from samples that are not doubles, in place of Add for that block; m.Empty for a
    /// block of gaps only.
    void SetFirstBlock(size_t b, const TMinMax& m) {
        if (levels_.empty() || b >= levels_.front().min.size()) return;
        constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
        Level& L = levels_.front();
        L.min[b] = m.Empty ? kNone : m.Min;
        L.max[b] = m.Empty ? kNone : m.Max;
        L.minAbs[b] = m.Empty ? kNone : m.MinAbs;
    }
    /// Builds the levels above level 1 once every sample was added.
    void End();
    void Clear();
    /// The sample count the pyramid was built for.
    size_t Size() const { return size_; }
    /// Bytes the levels take.
    size_t MemoryBytes() const;

    /// Minimum, maximum and smallest absolute value of values[first..last] (inclusive);
    /// `values` must be the array the pyramid was built from (another one is scanned). Empty
    /// for an empty range.
    TMinMax Range(const MasReal& values, size_t first, size_t last) const;

    /// The extremes of the samples of blocks [a, b) of level 1, all of them whole, from the
    /// levels (of the array the pyramid was built for).
    TMinMax BlockRange(size_t a, size_t b) const;

    /// Minimum, maximum and smallest absolute value of values[0..n), read in order: what a range
    /// query over fewer than 2 * kFirstBlock samples scans, without the pyramid.
    static TMinMax Extremes(const double* values, size_t n);

    /// Samples read at a time by a range query over samples kept elsewhere.
    static constexpr size_t kChunk = 2 * kFirstBlock;
    /// The same over `size` samples that are not an array of doubles: chunk(first, count), with
    /// count at most kChunk, gives samples first..first + count - 1, valid until its next call.
    template <class Chunk>
    TMinMax Range(size_t size, size_t first, size_t last, const Chunk& chunk) const {
        return RangeOf(
            size, first, last,
            [](const void* c, size_t f, size_t n) { return (*static_cast<const Chunk*>(c))(f, n); },
            &chunk);
    }

private:
    using TChunkFn = const double* (*)(const void* context, size_t first, size_t count);
    TMinMax RangeOf(size_t size, size_t first, size_t last, TChunkFn chunk,
                    const void* context) const;

    struct Level {
        std::vector<double> min, max, minAbs;
    };
    std::vector<Level> levels_;  // levels_[0] has blocks of kFirstBlock samples
    size_t size_ = 0;
};
