#include "testsys/testwin/PreviewScale.h"

#include <algorithm>
#include <cmath>

#include "graphlib/drawing/DrawTransform.h"

namespace {

/// Steps walked one by one from the start of a loop before it jumps to its range instead.
constexpr double kWalkBeforeJump = 1000;

bool Finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

/// 10^k, exact where the double holds it (0.1 for -1, 1 for 0).
double PowerOfTen(int k) {
    double p = 1;
    for (int i = 0; i < std::abs(k) && i < 400; ++i) p *= 10;
    return k >= 0 ? p : 1 / p;
}

/// Walks v, v + delta, v + 2 delta ... (delta of either sign) while `inRun(v)` holds, adding the
/// values within min..max; the walk starts at `start` from a base of `base` (the loop's first
/// value), jumping over the steps that lie before the range when there are many of them.
template <class InRun>
void Walk(std::vector<double>& out, double base, double delta, double min, double max,
          double rangeEdge, InRun inRun) {
    double v = base;
    // Steps until the walk reaches the range; jump when there are too many of them.
    const double before = (rangeEdge - base) / delta;
    if (before > kWalkBeforeJump && std::isfinite(before))
        v = base + (std::floor(before) - 1) * delta;
    for (int n = 0; n < kMaxPreviewGridLines && inRun(v); ++n) {
        if (v >= min && v <= max) out.push_back(v);
        const double next = v + delta;
        if (next == v) break;  // the step is lost at this magnitude
        v = next;
    }
}

}  // namespace

bool PreviewLogX(TPreviewAxisKind kind) {
    return kind == pakLogLog || kind == pakLogXLinY;
}
bool PreviewLogY(TPreviewAxisKind kind) {
    return kind == pakLogLog || kind == pakLinXLogY;
}

double PreviewTransform(bool logarithmic, double t) {
    if (!std::isfinite(t)) return 0;
    if (!logarithmic) return t;
    if (!(t + 1 > 0)) return 0;
    const double r = std::log10(t + 1);
    return std::isfinite(r) ? r : 0;
}

double PreviewInverse(bool logarithmic, double t) {
    if (!std::isfinite(t)) return 0;
    if (!logarithmic) return t;
    const double r = std::pow(10.0, t) - 1;
    return std::isfinite(r) ? r : 0;
}

void PreviewTickStep(double& step, int& pixelStep, double max, double min, double scale) {
    step = 0;
    pixelStep = 0;
    const double span = max - min;
    if (!(span > 0) || !std::isfinite(span)) return;
    const int e = static_cast<int>(std::trunc(std::log10(span)));
    double s = e - 1 >= -300 ? PowerOfTen(e - 1) : std::pow(10.0, e - 1);
    if (!(s > 0) || !std::isfinite(s)) return;  // a span near the smallest double
    // A few doublings: the span holds fewer than 100 steps of 10^(e - 1).
    for (int n = 0; n < 64 && std::nearbyint(span / s) > 5; ++n) s *= 2;
    step = s;
    pixelStep = RoundToPixel(step * scale);
}

std::vector<double> PreviewLinearGridValues(double min, double max, double step) {
    std::vector<double> out;
    if (!(step > 0) || !std::isfinite(step) || !Finite(min, max)) return out;
    Walk(out, step, step, min, max, min, [max](double v) { return v <= max; });
    Walk(out, -step, -step, min, max, max, [min](double v) { return v >= min; });
    return out;
}

std::vector<double> PreviewLogXGridValues(double min, double max, int* labelCount,
                                          bool labelledOnly) {
    std::vector<double> out;
    if (labelCount) *labelCount = 0;
    if (!Finite(min, max)) return out;
    // 1 ... 9, 10 ... 90, ...: at most nine values a decade up to the largest double.
    double v = 1, inc = 1;
    for (int n = 0; n < kMaxPreviewGridLines && v <= max; ++n) {
        if (v >= min) out.push_back(v);
        v += inc;
        if (v / inc >= 10) inc *= 10;
    }
    if (labelCount) *labelCount = static_cast<int>(out.size());
    if (labelledOnly) return out;
    Walk(out, 0.9, -0.1, min, max, max, [min](double x) { return x >= min; });
    return out;
}

std::vector<double> PreviewLogYGridValues(double min, double max, int* labelCount,
                                          bool labelledOnly) {
    std::vector<double> out;
    if (labelCount) *labelCount = 0;
    if (!Finite(min, max)) return out;
    double v = 0.1, inc = 0.1;
    for (int n = 0; n < kMaxPreviewGridLines && v <= max; ++n) {
        if (v >= min) out.push_back(v);
        v += inc;
        if (std::nearbyint(v / inc) >= 10) inc *= 10;
    }
    if (labelCount) *labelCount = static_cast<int>(out.size());
    if (labelledOnly) return out;
    Walk(out, -0.1, -0.1, min, max, max, [min](double x) { return x >= min; });
    return out;
}

std::vector<bool> PreviewLogLabelsShown(const std::vector<double>& values,
                                        const std::vector<std::pair<int, int>>& spans,
                                        const std::vector<bool>& fit, int gap) {
    const size_t n = std::min({values.size(), spans.size(), fit.size()});
    std::vector<bool> shown(n, false);
    const auto clear = [&](size_t k) {
        for (size_t j = 0; j < n; ++j)
            if (shown[j] && spans[k].first < spans[j].second + gap &&
                spans[j].first < spans[k].second + gap)
                return false;
        return true;
    };
    const auto decade = [](double v) {
        if (!(v > 0) || !std::isfinite(v)) return false;
        const double e = std::log10(v);
        return std::fabs(e - std::nearbyint(e)) < 1e-9;
    };
    for (bool decades : {true, false})
        for (size_t k = 0; k < n; ++k)
            if (fit[k] && !shown[k] && decade(values[k]) == decades && clear(k)) shown[k] = true;
    return shown;
}
