#pragma once
// The phasor preparation shared by the fault-location methods: the fundamental of one period
// of a sampled signal, and the symmetrical components of a line end built from the six
// fundamentals.

#include <array>

#include "faultloc/CfgSystem.h"
#include "graphlib/core/Arrays.h"

/// Cosine and sine coefficients of the fundamental of one signal over one period.
struct TKZFourier {
    double A = 0;      // 2f·∫v·cos(2πf(t − t0))dt
    double B = 0;      // 2f·∫v·sin(2πf(t − t0))dt
    bool Gap = false;  // the period holds a sample the recorder did not take (NaN)
};

/// The fundamental of frequency f over [t0, t0 + 1/f] of the signal with times shifted by
/// `shift` and values multiplied by `coefficient`. The window starts and ends with values
/// interpolated at t0 and t0 + 1/f and holds the samples between; an end at a sample
/// (EndAtSample, NumericUtils.h) is at that sample, the one beyond it no part of the window.
/// False when the signal does not cover the period (or its times do not rise through it), or
/// when the period holds a gap of the record (out.Gap).
bool PeriodPhasor(const MasReal& times, const MasReal& values, double shift, double coefficient,
                  double t0, double f, TKZFourier& out);

/// Entries 0..11 of a phasor record from the fundamentals of Ua, Ub, Uc, Ia, Ib, Ic: the
/// symmetrical components of X = A − jB and the phases as B + jA. Entries 12..14 become 0.
void FillPhasorRecord(const std::array<TKZFourier, 6>& q, TDataAnalys& out);
