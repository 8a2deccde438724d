#pragma once
// The Fourier coefficients of sampled signals over a one-period window that slides along them,
// in one pass over the samples, whatever the number of windows.
//
// The signals share one time base. Each sample's phase factors e^(j h w (t - t0)), its products
// with the signals' values and the trapezoid of the interval that ends at it are made once and
// kept while a window still needs them. A window's integral is the sum of the trapezoids of its
// whole sample intervals, kept as the window moves (an interval coming in added, one going out
// subtracted, and added up anew every so many steps, so that rounding errors do not gather),
// turned to the window's own phase reference, plus its partial end intervals.
//
// A value that is no number (a missing sample) or infinite spoils exactly the windows that hold
// it: their coefficients are NaN, and the windows after it are as if it never was.

#include <cstdint>
#include <vector>

#include "graphlib/core/Arrays.h"

/// One signal of a sliding analysis: its values in the order of the common times.
struct TFourierSignal {
    const double* Values = nullptr;
    double Scale = 1;  // every value is multiplied by it
};

/// The coefficients of one signal over the current window.
struct TFourierWindow {
    double DC = 0;  // the mean over the window (F times the integral)
    MasReal A, B;   // cosine and sine coefficients of orders 1..orders (2F times the integrals)
};

class TSlidingFourier {
public:
    /// Orders 1..orders of the fundamental F [Hz] of the inputs over times[0..count) [s] plus
    /// shift. Nothing is copied: the arrays must outlive the analysis.
    TSlidingFourier(const double* times, int count, double shift,
                    std::vector<TFourierSignal> inputs, double F, int orders);
    ~TSlidingFourier();
    TSlidingFourier(const TSlidingFourier&) = delete;
    TSlidingFourier& operator=(const TSlidingFourier&) = delete;

    /// The window [t - 1/F, t] of ascending times: the samples inside it as they are, its two
    /// ends interpolated between the samples around them, the phase counted from t - 1/F (as
    /// CalcFourier over those points). An end that lies at a sample within a share of a step
    /// (OneTimeTolerance, NumericUtils.h) is at that sample: the sample beyond it takes no part,
    /// wherever the last bits of the end put it. Window ends ascend from call to call. The
    /// caller makes sure the samples cover the window (outside them the end values are
    /// extrapolated).
    void MoveTo(double t);

    /// The samples first..last as they are (their times in any order), the phase counted from
    /// the time of `first` (as CalcFourier over those samples); `first` never goes back from
    /// call to call, 0 <= first <= last < count.
    void MoveToSamples(int first, int last);

    /// The cosine (a) and sine (b) coefficient of order 1 of signal k over the current window;
    /// false, with zeros, without order 1 or signal k.
    bool Fundamental(size_t k, double& a, double& b) const;

    int Points = 0;                       // the points of the current window
    std::vector<TFourierWindow> Signals;  // per signal, in the order given

private:
    struct State;
    State* s_;
};

/// The integrals of signals on one time base over one-period windows [t - 1/F, t] at ascending
/// ends, for analyses that take a window at many ends (as often as at every sample) and need
/// its phasors only up to a turn common to all of them (magnitudes, ratios, a phasor times the
/// conjugate of another of the same order). The windows are those of TSlidingFourier::MoveTo: the
/// samples inside as they are, the two ends interpolated, the trapezoids of the products. But the
/// phase is counted from a fixed time `zero`, not from each window's start, and each sample
/// enters and leaves the window's sums once, weighted as the trapezoids of its two intervals
/// weigh it; the partial intervals at the window's ends are then a few terms per window.
///
/// For window w, signal k and order h from the lowest kept (0 with the mean, else 1) to
/// `orders`: Y = the integral of v(tau) e^(j h 2 pi F (tau - zero)) over the window, so that
/// the mean is F Re Y(0) and the cosine and sine coefficients of TSlidingFourier are 2F times
/// the real and imaginary parts of Y e^(-j h 2 pi F (t - 1/F - zero)).
class TSlidingPhasors {
public:
    /// As TSlidingFourier; `mean` keeps order 0, `zero` [s] is the time of phase 0 (the times
    /// plus shift count).
    TSlidingPhasors(const double* times, int count, double shift,
                    std::vector<TFourierSignal> inputs, double F, int orders, bool mean,
                    double zero);
    ~TSlidingPhasors();
    TSlidingPhasors(const TSlidingPhasors&) = delete;
    TSlidingPhasors& operator=(const TSlidingPhasors&) = delete;

    /// Doubles per window in `phasors`: per signal, per order kept, the real and imaginary part.
    size_t Lanes() const;

    /// The windows ending at ends[0..count) (ascending, none before the previous call's last;
    /// the caller makes sure the samples cover them): Y of signal k and the j-th order kept into
    /// phasors[w * Lanes() + (k * kept + j) * 2] (re, then im), the window's points (as
    /// TSlidingFourier::Points) into points[w], and into spoiled[w * signals + k] 1 when a value
    /// or time the window needs is not finite (its Y then means nothing), else 0.
    void Windows(const double* ends, size_t count, double* phasors, int* points, uint8_t* spoiled);

private:
    struct State;
    State* s_;
};

/// R + jX = U / I of the fundamentals of the analysis' signals 0 (U) and 1 (I) over its current
/// window (orders of at least 1; phasor = sine coefficient + j cosine coefficient). False, with
/// R = X = 0, when the current's fundamental is below imax * tolerance / 100 (equal passes) or
/// 0, or R or X is not finite.
bool ImpedanceOfWindow(const TSlidingFourier& f, double imax, double tolerance, double& r,
                       double& x);

/// The impedance locus of a voltage u and a current i on one time base: ImpedanceOfWindow over
/// every window of `width` samples (k .. k + width - 1, k = 0 .. count - width), in one pass,
/// into r[k], x[k], valid[k] (1 or 0) and pointTimes[k] (the time of the window's last
/// sample). The outputs may be the inputs (r u, x i, pointTimes times): point k is written
/// once the samples up to k + width - 1 are read. Without `valid` (null) a point that is not
/// valid gets r = x = NaN instead (a valid point's r and x are finite).
void SlideImpedance(const double* times, const double* u, const double* i, int count, int width,
                    double imax, double tolerance, double F, double* r, double* x, uint8_t* valid,
                    double* pointTimes);
