#include "graphlib/record/MinMaxPyramid.h"

#include <algorithm>
#include <cmath>

namespace {

void Widen(TMinMax& m, double lo, double hi, double loAbs) {
    if (m.Empty) {
        m.Min = lo;
        m.Max = hi;
        m.MinAbs = loAbs;
        m.Empty = false;
        return;
    }
    if (lo < m.Min) m.Min = lo;
    if (hi > m.Max) m.Max = hi;
    if (loAbs < m.MinAbs) m.MinAbs = loAbs;
}

}  // namespace

void TMinMaxPyramid::Clear() {
    levels_.clear();
    size_ = 0;
}

void TMinMaxPyramid::Build(const std::vector<double>& values) {
    levels_.clear();
    size_ = values.size();
    if (size_ < kFanOut) return;

    // Level 1 straight from the samples.
    Level first;
    const size_t blocks = (size_ + kFanOut - 1) / kFanOut;
    first.min.resize(blocks);
    first.max.resize(blocks);
    first.minAbs.resize(blocks);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t s = b * kFanOut;
        const size_t e = std::min(s + kFanOut, size_);
        double lo = values[s], hi = values[s], la = std::fabs(values[s]);
        for (size_t i = s + 1; i < e; ++i) {
            const double v = values[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            la = std::min(la, std::fabs(v));
        }
        first.min[b] = lo;
        first.max[b] = hi;
        first.minAbs[b] = la;
    }
    levels_.push_back(std::move(first));

    while (levels_.back().min.size() > kFanOut) {
        const Level& below = levels_.back();
        const size_t n = below.min.size();
        const size_t cnt = (n + kFanOut - 1) / kFanOut;
        Level up;
        up.min.resize(cnt);
        up.max.resize(cnt);
        up.minAbs.resize(cnt);
        for (size_t b = 0; b < cnt; ++b) {
            const size_t s = b * kFanOut;
            const size_t e = std::min(s + kFanOut, n);
            up.min[b] = *std::min_element(below.min.begin() + s, below.min.begin() + e);
            up.max[b] = *std::max_element(below.max.begin() + s, below.max.begin() + e);
            up.minAbs[b] = *std::min_element(below.minAbs.begin() + s, below.minAbs.begin() + e);
        }
        levels_.push_back(std::move(up));
    }
}

TMinMax TMinMaxPyramid::Range(const std::vector<double>& values, size_t first, size_t last) const {
    TMinMax m;
    if (values.empty() || first > last || first >= values.size()) return m;
    last = std::min(last, values.size() - 1);
    if (values.size() != size_) {
        // Not built for this array: scan.
        for (size_t i = first; i <= last; ++i) Widen(m, values[i], values[i], std::fabs(values[i]));
        return m;
    }

    // Half-open range [a, b) in units of the current level (samples first).
    size_t a = first, b = last + 1;
    auto takeSample = [&](size_t i) { Widen(m, values[i], values[i], std::fabs(values[i])); };

    // Samples up to the first block boundary and back from the last one.
    if (levels_.empty() || b - a < 2 * kFanOut) {
        for (size_t i = a; i < b; ++i) takeSample(i);
        return m;
    }
    while (a < b && a % kFanOut != 0) takeSample(a++);
    while (b > a && b % kFanOut != 0) takeSample(--b);
    a /= kFanOut;
    b /= kFanOut;

    for (size_t lv = 0; lv < levels_.size() && a < b; ++lv) {
        const Level& L = levels_[lv];
        auto takeBlock = [&](size_t i) { Widen(m, L.min[i], L.max[i], L.minAbs[i]); };
        const bool top = lv + 1 == levels_.size();
        if (top || b - a < 2 * kFanOut) {
            for (size_t i = a; i < b; ++i) takeBlock(i);
            break;
        }
        while (a < b && a % kFanOut != 0) takeBlock(a++);
        while (b > a && b % kFanOut != 0) takeBlock(--b);
        a /= kFanOut;
        b /= kFanOut;
    }
    return m;
}
