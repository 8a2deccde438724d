#pragma once
// Minimum and maximum of a sample array over any index range, fast on long records.
//
// Level 1 holds the minimum and maximum of every block of 16 samples, each further level of
// 16 blocks of the level below (as long as a level has more than one block). A range query
// takes whole blocks from the coarsest level that fits and single samples or finer blocks at
// its two ends, so it costs a few hundred steps whatever the range length.
//
// The minimum of the absolute values is kept as well: a discrete curve needs to know whether a
// pixel column holds a sample below its full level.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TMinMax {
    double Min = 0;
    double Max = 0;
    double MinAbs = 0;  // smallest |value|
    bool Empty = true;
};

class TMinMaxPyramid {
public:
    static constexpr size_t kFanOut = 16;

    /// Builds the levels over `values` (which the pyramid does not keep).
    void Build(const std::vector<double>& values);
    void Clear();
    /// The sample count the pyramid was built for.
    size_t Size() const { return size_; }

    /// Minimum, maximum and smallest absolute value of values[first..last] (inclusive);
    /// `values` must be the array the pyramid was built from. Empty for an empty range.
    TMinMax Range(const std::vector<double>& values, size_t first, size_t last) const;

private:
    struct Level {
        std::vector<double> min, max, minAbs;
    };
    std::vector<Level> levels_;  // levels_[0] has blocks of kFanOut samples
    size_t size_ = 0;
};
