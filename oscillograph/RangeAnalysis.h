#pragma once
// The numerics of the analyses of a chosen range of a record display: one period of a curve
// sampled for the Fourier analysis, the harmonic content of a period, the symmetrical
// components of a period, the symmetrical components and the powers over a time range, the
// frequency over a time range by zero crossings, and the Fourier rebuild of a period.
//
// Only analog curves take part (discrete curves are skipped); analog curve k counts them across
// the sub-windows in display order from 0. Times are the curves' stored times plus their time
// shift [s], values the stored values times the display scale (TGraph::GetScale); the caller
// switches the display to instantaneous values first.
//
// The analyses over time slide a one-period window [t - 1/F, t] along the range; each curve is
// read in one pass over its samples, however long the range (TSlidingPhasors, for curves whose
// times do not ascend TCurveSlidingFourier).
//
// A value that is no number is a gap of the record (a sample the recorder did not take). A
// period that holds one is not analysed: the analyses of one period leave its curve out and
// say so, the analyses over time give no value (NaN, a gap of the result) for its windows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "graphlib/core/SlidingFourier.h"
#include "platform/Color.h"

class TGraph;
class TPoleGraph;

/// The analog curves of a display, sub-windows and curves in display order.
std::vector<TGraph*> AnalogCurveList(const TPoleGraph& display);

/// True when the curve's samples cover [tStart, tEnd]: its first time is not after tStart and
/// its last not before tEnd (a nanosecond of rounding allowed).
bool CoversPeriod(const TGraph& curve, double tStart, double tEnd);

/// The samples of a window [tStart, tEnd] as the display marks visible samples: i0 the sample
/// at or before tStart, i1 the first at or after tEnd, where a sample within OneTimeTolerance
/// (NumericUtils.h) of an end is at it. False when the curve does not cover it.
bool PeriodIndices(const TGraph& curve, double tStart, double tEnd, int& i0, int& i1);

/// True when the samples of the window [tStart, tEnd] (those PeriodIndices gives) hold a gap.
bool PeriodHoldsGap(const TGraph& curve, double tStart, double tEnd);

/// One period [T - 1/F, T] of a curve: its first and last points interpolated at the period's
/// ends, the samples between them as they are (N = i1 - i0 + 1 points). False, with both
/// arrays empty, when the curve does not cover the period or the period holds a gap.
bool SamplePeriod(const TGraph& curve, double T, double F, MasReal& times, MasReal& values);

/// The Fourier analysis of one period of one signal.
struct TPeriodFourier {
    MasReal A, B;           // cosine and sine coefficient of orders 1..count (index 0 = order 1)
    MasReal Amplitudes;     // sqrt(A^2 + B^2)
    MasReal Phases;         // [rad] atan2(A, B): v = DC + sum M_h sin(2 pi h F tau + phase_h)
    double DC = 0;          // the mean over the period
    double RMS = 0;         // the effective value over the period
    MasReal Times, Values;  // the period's points; empty when the curve did not cover it
    bool Gap = false;       // the period holds a gap: not analysed
};

/// The period [T - 1/F, T] of a curve analysed with `count` harmonics, lowered to N div 3 when
/// the period has fewer points than 3 * count; `count` returns the number used. A curve that
/// does not cover the period, or whose period holds a gap, gives one zero harmonic and count is
/// left alone; false then.
bool AnalysePeriod(const TGraph& curve, double T, double F, int& count, TPeriodFourier& out);

/// Symmetrical components of three or six signals at one period.
struct TSymmetricalPeriod {
    int Groups = 0;  // 1 (three signals) or 2 (six)
    /// Per group g: entries 3g, 3g+1, 3g+2 = positive, negative, zero sequence; angles in
    /// radians of the sine form.
    std::vector<TComplexPolar> Sequences;
    /// Per group: phases a, b, c rebuilt from the sequences.
    std::vector<TComplexPolar> Phases;
    /// The largest magnitude among a group's sequences and rebuilt phases (the scale of its
    /// vectors); one per group.
    MasReal ScaleReference;
    /// The names of the curves whose period holds a gap (left out), joined by ", ".
    std::string GapCurves;
};

/// The fundamentals of the given 3 or 6 curves at the period [T - 1/F, T] (a curve that does
/// not cover it, or whose period holds a gap, counts as zero) resolved into symmetrical
/// components.
void SymmetricalAtPeriod(const std::vector<TGraph*>& curves, double T, double F,
                         TSymmetricalPeriod& out);

// --- Over time ---------------------------------------------------------------------------------

/// The most windows an analysis over time computes (a record with a tiny smallest sample
/// interval over a long range would otherwise run for hours and fill the memory).
inline constexpr size_t kMaxTimeWindows = 2'000'000;

/// The window ends of an analysis over time: tStart, tStart + step, ... while not after tEnd,
/// then tEnd once more unless the last step reached it (within a millionth of a step). False
/// (and no ends) when step is not positive or the range would need more than kMaxTimeWindows
/// windows.
bool TimeWindowEnds(double tStart, double tEnd, double step, MasReal& ends);

/// A range of an analysis over time brought onto the samples of the first of `curves` whose
/// times ascend: tStart up to its first sample at or after it, tEnd down to its last at or
/// before it; left as it is when no sample lies inside. With window ends on samples a period of
/// a whole number of sample steps has both its ends on samples, and its trapezoids give a steady
/// sinusoid's coefficients exactly; ends between samples take interpolated points, which put an
/// error of some 1e-3 that swings with the window into a power at 40 samples a period.
void RangeOnSamples(const std::vector<TGraph*>& curves, double& tStart, double& tEnd);

/// The Fourier coefficients of one curve at sliding one-period windows [t - 1/F, t] with
/// ascending ends t: TSlidingFourier over the curve's samples, so that the curve is read in one
/// pass however many windows there are. The results are those of SamplePeriod with CalcFourier
/// on the same window, up to rounding. A curve whose times do not ascend is sampled window by
/// window instead.
class TCurveSlidingFourier {
public:
    /// Orders 1..orders of the fundamental F (Hz) of curve (not owned).
    TCurveSlidingFourier(const TGraph& curve, double F, int orders);
    ~TCurveSlidingFourier();

    /// Moves to the window ending at t (not before the previous one). False when the curve
    /// does not cover that window or the window holds a gap (Gap tells): then DC, A and B are
    /// zero and Points 0.
    bool MoveTo(double t);

    bool Gap = false;  // the current window holds a gap
    int Points = 0;    // N, the points of the current window
    double DC = 0;     // mean over the window
    MasReal A, B;      // cosine and sine coefficients of orders 1..orders

private:
    const TGraph& curve_;
    double F_;
    int orders_;
    MasReal widened_;  // the values as doubles, for a curve that keeps its record's samples
    std::unique_ptr<TSlidingFourier> sliding_;  // none for times that do not ascend
};

/// A result record over time: the times and one series per channel.
struct TTimeSeries {
    MasReal Times;
    std::vector<MasReal> Series;
};

/// Symmetrical components over time of Ua, Ub, Uc, Ia, Ib, Ic (the first six analog curves;
/// missing ones count as zero) at the given window ends: 12 series U1, U2, U0, I1, I2, I0
/// (effective values) and R1, R2, R0, X1, X2, X0 (U_s / I_s, 0 where the current sequence is
/// not above imax * tolerance / 100). A window in which the voltages (currents) hold a gap has
/// NaN for U (I) and for R and X.
void SymmetricalComponentsOverTime(const std::vector<TGraph*>& curves, const MasReal& ends,
                                   double F, double imax, double tolerance, TTimeSeries& out);

/// The largest absolute value of curves 3, 4 and 5 (the currents) over the samples the display
/// would show for [tStart, tEnd], among those that cover the range.
double LargestCurrent(const std::vector<TGraph*>& curves, double tStart, double tEnd);

/// Active and reactive powers over time of Ua, Ub, Uc with Ia, Ib, Ic at the given window ends,
/// with `harmonics` orders (lowered, for this analysis only, to N div 3 of a window with fewer
/// points): 12 series P, Q, cos Phi, Pa, Qa, Pb, Qb, Pc, Qc, cos Phi_a, cos Phi_b, cos Phi_c.
/// A window in which a phase's voltage or current holds a gap has NaN for that phase and for
/// the totals.
void PowersOverTime(const std::vector<TGraph*>& curves, const MasReal& ends, double F,
                    int harmonics, TTimeSeries& out);

/// The frequency of a curve over [tStart, tEnd] from its zero crossings of one direction (that
/// of the first crossing): a point (t, 1 / (t - t0)) at each crossing more than tMin after the
/// last one taken. After a gap the counting starts anew (a crossing may lie in the gap).
void FrequencyOverTime(const TGraph& curve, double tStart, double tEnd, double tMin, MasReal& times,
                       MasReal& frequencies);

/// The rebuild of a period from its harmonics: value j = DC + sum over h of
/// Amplitudes[h-1] sin(2 pi h F tau_j + Phases[h-1]), tau counted from the first time.
MasReal FourierRebuild(const MasReal& times, double dc, const MasReal& amplitudes,
                       const MasReal& phases, double F);

// --- Computed records ----------------------------------------------------------------------

/// One channel of a computed record.
struct TComputedChannel {
    std::string Name;
    int32_t Window = 1;
    TColor Colour = clBlack;
};

/// Clears the program-wide in-memory header (CreateHead) and fills it with a computed record:
/// the title, no folder or file, one selected analog channel per series with its name, window
/// and colour, scale 1 and no time shift, each with the common times and its series.
void BuildComputedRecord(const std::string& title, const std::vector<TComputedChannel>& channels,
                         const TTimeSeries& series);
