#pragma once
// Axis arithmetic of the characteristic preview: the logarithmic and linear axis transforms,
// the tick step of a linear axis and the values at which the grid lines of each axis kind
// fall. Plain functions without any window state.
//
// A logarithmic axis shows log10(1 + v - min): it starts at its lower bound whatever its sign,
// and a decade of the offset from the bound takes the same width everywhere.

#include <cstdint>
#include <utility>
#include <vector>

/// Axis scaling of a preview (int32): 0 log X and log Y, 1 log X and linear Y, 2 linear X and
/// log Y, 3 linear X and linear Y.
using TPreviewAxisKind = int32_t;
inline constexpr TPreviewAxisKind pakLogLog = 0;
inline constexpr TPreviewAxisKind pakLogXLinY = 1;
inline constexpr TPreviewAxisKind pakLinXLogY = 2;
inline constexpr TPreviewAxisKind pakLinLin = 3;

/// True when the X (Y) axis of `kind` is logarithmic.
bool PreviewLogX(TPreviewAxisKind kind);
bool PreviewLogY(TPreviewAxisKind kind);

/// The axis transform: log10(t + 1) on a logarithmic axis, t on a linear one. A value whose
/// logarithm cannot be taken (t + 1 not above 0) or that is not finite gives 0.
double PreviewTransform(bool logarithmic, double t);
/// Its inverse: 10^t - 1, or t; an overflow or a value that is not finite gives 0.
double PreviewInverse(bool logarithmic, double t);

/// The tick step of a linear axis over min..max: 10^(e - 1) with e the decimal exponent of the
/// span (cut toward zero), doubled while the span holds more than five steps (rounded half to
/// even). `pixelStep` is the step in pixels at `scale` pixels per unit. An empty, reversed or
/// not finite span gives 0 for both.
void PreviewTickStep(double& step, int& pixelStep, double max, double min, double scale);

/// No grid loop draws more lines than this: a range far beyond what a box can show ends
/// there instead of drawing for ever. (The tenths below a logarithmic axis's 1 thus reach
/// down to about -2000.)
inline constexpr int kMaxPreviewGridLines = 20000;

/// The grid values of a linear axis in drawing order: step, 2 step, ... up to max, then
/// -step, -2 step, ... down to min, only those within min..max and never 0. A range far from 0
/// starts at its first multiple of the step; a step that no longer moves the value ends the
/// list.
std::vector<double> PreviewLinearGridValues(double min, double max, double step);

/// The grid values of a logarithmic X axis in drawing order, those within min..max: 1 ... 9,
/// 10 ... 90, 100 ... up to max, then 0.9, 0.8, ... down to min. `labelCount` receives how many
/// of them belong to the first (labelled) run; with `labelledOnly` the list ends there.
std::vector<double> PreviewLogXGridValues(double min, double max, int* labelCount = nullptr,
                                          bool labelledOnly = false);

/// The grid values of a logarithmic Y axis in drawing order, those within min..max: 0.1 ... 1.0,
/// 2 ... 10, 20 ... up to max, then -0.1, -0.2, ... down to min. `labelCount` as above.
std::vector<double> PreviewLogYGridValues(double min, double max, int* labelCount = nullptr,
                                          bool labelledOnly = false);

/// Which labels of a logarithmic axis are written: the powers of ten first (0.1, 1, 10 ...),
/// then the others in order, each where it keeps `gap` pixels clear of those already chosen, so
/// that a crowded decade never hides the label of its end. Label k covers the pixels
/// spans[k].first up to spans[k].second along the axis; one that does not `fit` on the axis is
/// never written.
std::vector<bool> PreviewLogLabelsShown(const std::vector<double>& values,
                                        const std::vector<std::pair<int, int>>& spans,
                                        const std::vector<bool>& fit, int gap);
