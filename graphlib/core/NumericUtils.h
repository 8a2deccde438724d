#pragma once
// Numeric helpers shared by the whole system: angles, interpolation, resampling, integrals,
// derivative, one-period Fourier analysis, effective values, symmetrical components,
// impedance and complex numbers. Pure functions; none keeps state.
//
// Angles are in degrees unless a routine says radians. A sampled signal is a MasReal of times
// in seconds (ascending, steps need not be equal) beside a MasReal of values.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graphlib/core/Arrays.h"

// ---- angle normalisation (each adds or subtracts 360 until the value lies in its range;
// a value that is not finite comes back unchanged) ----

/// -360..360, both ends kept (360 stays 360).
double NormalizeAngle360(double a);
/// 0..360, both ends kept.
double NormalizeAnglePositive(double a);
/// -180..180, both ends kept (-180 stays -180).
double NormalizeAngle180(double a);
/// Strictly between -360 and 360 (360 becomes 0).
double NormalizeAngle360Open(double a);
/// 0 up to but not including 360.
double NormalizeAnglePositiveOpen(double a);

// ---- interpolation ----

/// The ordinate at x of the straight line through (x1, y1) and (x2, y2); y1 when x1 = x2.
/// Outside x1..x2 it extrapolates. (Inline: the exports call it for every value they write.)
inline double InterpolateY(double x1, double y1, double x2, double y2, double x) {
    using Ext = long double;
    if (x1 == x2) return y1;
    return static_cast<double>(y1 + (static_cast<Ext>(y2) - y1) * (static_cast<Ext>(x) - x1) /
                                        (static_cast<Ext>(x2) - x1));
}
/// The abscissa at which the line through the two points reaches y; x1 when y1 = y2.
double InterpolateX(double x1, double y1, double x2, double y2, double y);

// ---- resampling onto a uniform grid Start, Start + Step, ... (seconds) ----

// ---- one time computed two ways ----

/// A grid time and a sample's time that mean one time may still differ in their last bits when
/// they were computed two ways (a record's first time + k * (1 / rate) beside a grid's
/// start + k / rate, or a step added up point by point). Which sample a grid point stands on is
/// therefore never decided by the equality of two such times: they are one time when they lie
/// closer than this share of a step, far above the rounding of any record's time (about 2^-52
/// of it) and far below half a sample.
inline constexpr double kOneTimeShare = 0x1p-20;

/// The share of a step within which two times computed two ways are one time: kOneTimeShare of
/// the shorter of a grid's step and a sample's step from its neighbour (of the grid step alone
/// where the samples' step is not above 0). The least AtSampleReach, and the whole of it for
/// times that carry no grain (a window's end reached by arithmetic).
inline double OneTimeTolerance(double gridStep, double sampleStep) {
    const double step = sampleStep > 0 && sampleStep < gridStep ? sampleStep : gridStep;
    return step > 0 ? kOneTimeShare * step : 0;
}

/// True when a window's end, reached by arithmetic (a start plus a period), is at the sample at
/// time `at`, whose neighbour beyond the end lies at `beyond`: within OneTimeTolerance of the
/// step between them. The sample is the end then, and the neighbour no part of the window.
inline bool EndAtSample(double end, double at, double beyond) {
    const double step = std::fabs(at - beyond);
    return std::isfinite(step) && std::fabs(at - end) <= OneTimeTolerance(step, step);
}

// ---- a time at a sample ----

/// How finely a record's times are known: the spacing of the times its file can hold. A time
/// read from such a file lies up to about one grain from the instant it means (a stamp rounded to
/// its unit, a recorder's jitter of a unit), and a grid made from such times (a rate from the
/// first and the last) as far again.
struct TTimeGrain {
    /// [s] the unit the times are written in: a stamp's unit times the file's multiplier, the
    /// last decimal of a time written as text; 0 where there is none.
    double Unit = 0;
    /// The spacing of the number a time is stored as, where it grows with the time: its spacing
    /// between 1 s and 2 s, as a share of a second (2^-23 for single-precision seconds); the
    /// spacing at t is this times the power of two at or below |t|. 0 where there is none.
    double Relative = 0;

    /// [s] the spacing of the times near t: the unit, or that of the number at t where larger.
    double At(double t) const {
        if (Relative == 0) return Unit;
        // The power of two at or below |t|: its exponent bits alone.
        const double power =
            std::bit_cast<double>(std::bit_cast<uint64_t>(t) & uint64_t{0x7FF0000000000000});
        const double spacing = power * Relative;
        return spacing > Unit ? spacing : Unit;
    }
    bool operator==(const TTimeGrain&) const = default;
};

/// How many grains a time and a sample's time may lie apart and still be one time: the
/// rounding of the sample's own time, a unit of jitter, and the grid's own error.
inline constexpr double kGrainsOfOneTime = 3;

/// The grid step of a read-out at a single time (a marker, the mouse): none, so that the
/// samples' own step alone bounds the reach.
inline constexpr double kNoGridStep = HUGE_VAL;

/// How close [s] a time must lie to a sample to be at it, where the grid's step is `gridStep`
/// and the sample's neighbour lies `sampleStep` away: kGrainsOfOneTime grains of the record's
/// times (`grain` near that time), never closer than OneTimeTolerance (times computed two ways)
/// and never as far as a quarter of the shorter step (a time half-way between two samples is
/// between them, whatever their times carry). 0 where there is no step to go by.
inline double AtSampleReach(double gridStep, double sampleStep, double grain) {
    const double step = sampleStep > 0 && sampleStep < gridStep ? sampleStep : gridStep;
    if (!(step > 0) || !std::isfinite(step)) return 0;
    const double least = kOneTimeShare * step, most = 0.25 * step;
    const double reach = kGrainsOfOneTime * grain;
    return reach < least ? least : reach > most ? most : reach;
}

/// Which sample time t stands at, of n samples whose times (plus shift) ascend: the sample at or
/// after t (`next`, as a walk over ascending times finds it; n when none) where t lies within
/// AtSampleReach of it, else the one before where t lies within reach of that; -1 where t lies
/// at none (between two samples, or outside them). The steps are those between the two samples
/// around t (at an end, the end's own step). Every read of a record's value at a time (the
/// export, the marker table, the mouse read-out, the resampling) decides here which sample a
/// time is at. `gridStep` is the step of the grid the times come from; a read-out at a single
/// time passes an infinite one.
inline ptrdiff_t SampleAtTime(const double* times, size_t n, size_t next, double shift, double t,
                              double gridStep, const TTimeGrain& grain) {
    if (n == 0) return -1;
    const double g = grain.At(t);
    if (next == 0) {
        const double x = times[0] + shift;
        return x - t <= AtSampleReach(gridStep, n > 1 ? times[1] - times[0] : 0, g) ? 0 : -1;
    }
    if (next >= n) {
        const double x = times[n - 1] + shift;
        const double step = n > 1 ? times[n - 1] - times[n - 2] : 0;
        return t - x <= AtSampleReach(gridStep, step, g) ? static_cast<ptrdiff_t>(n - 1) : -1;
    }
    const double x1 = times[next - 1] + shift, x2 = times[next] + shift;
    const double reach = AtSampleReach(gridStep, x2 - x1, g);
    if (x2 - t <= reach) return static_cast<ptrdiff_t>(next);
    if (t - x1 <= reach) return static_cast<ptrdiff_t>(next - 1);
    return -1;
}

/// The value at time t of samples whose times (plus shift) ascend, values times scale: the
/// sample itself where t lies at a sample (SampleAtTime, with the grid step `gridStep` and the
/// record's time grain), else the straight line between the two samples around t, and the first
/// or last sample's value before or after them (0 without samples). A sample keeps its own value
/// also beside a gap (a missing sample is NaN); between a gap and its neighbour the value is no
/// number. `next` is the first sample at or after t (n when none), as a walk over ascending
/// times finds it. `values` is anything indexed as an array of doubles (an array, a curve's
/// values as its record stores them).
template <class Values>
double HeldValueAt(const double* times, const Values& values, size_t n, size_t next, double shift,
                   double scale, double t, double gridStep, const TTimeGrain& grain = {}) {
    if (n == 0) return 0;
    const ptrdiff_t at = SampleAtTime(times, n, next, shift, t, gridStep, grain);
    if (at >= 0) return values[static_cast<size_t>(at)] * scale;
    if (next == 0) return values[0] * scale;
    if (next >= n) return values[n - 1] * scale;
    return InterpolateY(times[next - 1] + shift, values[next - 1] * scale, times[next] + shift,
                        values[next] * scale, t);
}

/// The state at time t of a discrete signal of n samples whose times (plus shift) ascend: the
/// sample itself where t lies at one (SampleAtTime), else the sample before t, and `initial`
/// before the first sample. `next` as for HeldValueAt.
template <class Values>
double HeldStateAt(const double* times, const Values& values, size_t n, size_t next, double shift,
                   double t, double gridStep, const TTimeGrain& grain, double initial) {
    const ptrdiff_t at = SampleAtTime(times, n, next, shift, t, gridStep, grain);
    if (at >= 0) return values[static_cast<size_t>(at)];
    return next == 0 ? initial : values[std::min(next, n) - 1];
}

/// The step of the uniform grid that every one of n samples lies on (SampleAtTime, twice its reach
/// apart as the grid and the samples each carry the grain), from the first sample to the last:
/// the mean step of a signal of one rate (also one timed by stamps that jitter, or by a clock
/// that runs fast or slow); the step of its fastest part where its parts are of several rates
/// that are whole multiples of it (1200, 600 and 1200 Hz: 1/1200 s, so that an export on it
/// puts every sample on a line of its own). Where no such grid is found, the mean step of the
/// fastest part (the longest run of its shortest steps, 1/1000 s of parts of 1000 and 600 Hz),
/// and where it has no such part (samples at times of their own), the mean step. 0 for fewer
/// than two samples or a span that is not above 0.
double SampleGridStep(const double* times, size_t n, const TTimeGrain& grain);

/// What a grid point that lies outside the samples gets.
enum class TResampleOutside {
    Hold,  // the value of the first or last sample
    Zero,  // 0 (a waveform that a test set plays stays silent where it has no data)
};

/// Linear resampling with Trunc((end - start + 1.1e-5)/step) + 1 grid points; input times
/// are shifted by timeShift and values multiplied by scale. Every grid point keeps its grid
/// time; one before the first sample or after the last (beyond 1.1e-5 s for the last grid
/// point) holds that sample's value, or gets 0 when asked. A step that is not positive gives
/// nothing.
void ResampleSignal(const MasReal& times, const MasReal& values, double start, double end,
                    double step, double timeShift, double scale, MasReal& outTimes,
                    MasReal& outValues, TResampleOutside outside = TResampleOutside::Hold);

/// Sample-and-hold resampling: a grid point at a sample's time (within OneTimeTolerance) takes
/// that sample's value, one between two samples the earlier one's, one before the first sample
/// initial*scale; no point is produced after the last sample's time, so out can be shorter than
/// the grid. Grid point i lies at start + i * step.
void ResampleStepSignal(const MasReal& times, const MasReal& values, double start, double end,
                        double step, double timeShift, double scale, double initial, MasReal& out);

// ---- integrals and derivative ----

/// Trapezoid integral of y over t; an interval whose two signs are both non-zero and differ is
/// split at the zero of the line through its two points.
double CalcDefiniteIntegral(const MasReal& times, const MasReal& y, const MasInt& signs);
/// The same over a curve with X the time and Y the value.
double CalcDefiniteIntegral(const TMasCoord& curve, const MasInt& signs);

/// Running trapezoid integral: out[0] = 0, out[i+1] = out[i] + (t[i+1]-t[i])*(v[i]+v[i+1])/2.
void CalcIntegral(const MasReal& times, const MasReal& values, MasReal& out);

/// Three-point backward difference for uneven steps. out has the input's length; entries 0, 1
/// and the last stay 0, and all stay 0 for fewer than 4 samples. A point whose steps are
/// degenerate (equal times) is 0.
void CalcDerivative(const MasReal& times, const MasReal& values, MasReal& out);

// ---- periodic analysis ----

/// Fourier analysis of exactly one period 1/f of samples: for harmonics k = 1..n (index k-1)
/// the sine coefficient b, the cosine coefficient a, amplitude sqrt(a^2 + b^2) and phase
/// atan2(a, b) in radians of the sine form v = Amplitude*sin(2*pi*k*f*tau + Phase), tau the
/// time since the first sample; the mean and the effective (RMS) value.
void CalcFourier(const MasReal& times, const MasReal& values, int n, double f, MasReal& a,
                 MasReal& b, MasReal& phase, MasReal& amplitude, double& mean, double& effective);

/// Effective value over a one-period window sliding sample by sample: entry i at time
/// t[i] + 1/f. Nothing unless the record spans more than one period.
void CalcEffectiveCurve(const TMasCoord& curve, double f, TMasCoord& out);
void CalcEffectiveCurve(const MasReal& times, const MasReal& values, double f, MasReal& outTimes,
                        MasReal& outValues);

/// Symmetrical components of three-phase groups (entries 3g, 3g+1, 3g+2 = phases A, B, C) from
/// the fundamental's sine coefficients b and cosine coefficients a as CalcFourier gives them.
/// b is negated in place. Per group: sequences = positive, negative, zero (magnitude, angle);
/// phases = the three phases rebuilt from them; sumRe/sumIm = the threefold sums S1, S2, S0.
/// Angles are sine-form phases in radians. The outputs are sized to three entries per group.
void CalcSymmetricalComponents(MasReal& b, const MasReal& a, std::vector<TComplexPolar>& sequences,
                               std::vector<TComplexPolar>& phases, MasReal& sumRe, MasReal& sumIm);

/// Impedance of the fundamental over one period of U and I [ohm]: t = the last time. A
/// fundamental current below inom*minPercent/100 gives r = x = 0 and false.
bool CalcImpedanceOverPeriod(const MasReal& times, const MasReal& u, const MasReal& i, double inom,
                             double minPercent, double f, double& t, double& r, double& x);

/// r + jx = U / I for phasors; false, with r and x untouched, when |I| is below
/// inom*minPercent/100 or zero. A current exactly at the limit passes.
bool CalcImpedance(double ure, double ire, double uim, double iim, double inom, double minPercent,
                   double& r, double& x);

// ---- complex numbers ----

TComplex MakeComplex(double re, double im);
TComplexPolar MakeComplexPolar(double magnitude, double angle);
/// Magnitude and angle in degrees, in -90..270; 90 or 270 on the imaginary axis (270 for 0).
TComplexPolar ComplexToPolar(const TComplex& c);
/// Angle in degrees.
TComplex PolarToComplex(const TComplexPolar& p);
double CalcComplexMagnitude(const TComplex& c);
/// atan2 in degrees, -180..180.
double CalcComplexAngle(const TComplex& c);
/// result = a op b for op '+', '-', '*', '/'; a zero divisor gives 0 + 0j; any other op leaves
/// result unchanged.
void CalcComplexOperation(const TComplex& a, char op, const TComplex& b, TComplex& result);
