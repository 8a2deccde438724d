#include "faultloc/KZPhasors.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"

bool PeriodPhasor(const MasReal& times, const MasReal& values, double shift, double coefficient,
                  double t0, double f, TKZFourier& out) {
    const size_t n = std::min(times.size(), values.size());
    if (n == 0 || !(f > 0)) return false;
    const double t1 = t0 + 1 / f;
    auto t = [&](size_t i) { return times[i] + shift; };
    auto v = [&](size_t i) { return values[i] * coefficient; };
    // The first or the last sample is an end where the end misses it by its last bits.
    const bool startsAtFirst = n >= 2 && EndAtSample(t0, t(0), t(1));
    const bool endsAtLast = n >= 2 && EndAtSample(t1, t(n - 1), t(n - 2));
    if ((t(0) > t0 && !startsAtFirst) || (t(n - 1) < t1 && !endsAtLast)) return false;

    size_t i1 = n;
    for (size_t i = 0; i + 1 < n; ++i)
        if (t(i) <= t0 && t0 < t(i + 1)) {
            i1 = i;
            break;
        }
    size_t i2 = 0;
    for (size_t i = n - 1; i >= 1; --i)
        if (t(i - 1) < t1 && t1 <= t(i)) {
            i2 = i;
            break;
        }
    if (i1 == n && startsAtFirst) i1 = 0;
    if (i2 == 0 && endsAtLast) i2 = n - 1;
    if (i1 == n || i2 == 0 || i2 <= i1) return false;
    // An end placed on a sample by arithmetic (t0 + 1/f) may miss it by its last bits: the
    // sample is the end then, and the one beyond it (a gap, maybe) no part of the period.
    if (i2 - i1 >= 2 && EndAtSample(t0, t(i1 + 1), t(i1))) ++i1;
    if (i2 - i1 >= 2 && EndAtSample(t1, t(i2 - 1), t(i2))) --i2;

    MasReal wt, wv;
    wt.reserve(i2 - i1 + 1);
    wv.reserve(i2 - i1 + 1);
    wt.push_back(t0);
    wv.push_back(InterpolateY(t(i1), v(i1), t(i1 + 1), v(i1 + 1), t0));
    for (size_t i = i1 + 1; i < i2; ++i) {
        wt.push_back(t(i));
        wv.push_back(v(i));
    }
    wt.push_back(t1);
    wv.push_back(InterpolateY(t(i2 - 1), v(i2 - 1), t(i2), v(i2), t1));
    // A gap of the record among the samples the window takes (not a factor that is no number).
    out.Gap = std::any_of(values.begin() + static_cast<ptrdiff_t>(i1),
                          values.begin() + static_cast<ptrdiff_t>(i2) + 1,
                          [](double x) { return std::isnan(x); });
    if (out.Gap) return false;

    MasReal a, b, phase, amplitude;
    double mean = 0, effective = 0;
    CalcFourier(wt, wv, 1, f, a, b, phase, amplitude, mean, effective);
    out.A = a[0];
    out.B = b[0];
    return std::isfinite(out.A) && std::isfinite(out.B);
}

void FillPhasorRecord(const std::array<TKZFourier, 6>& q, TDataAnalys& out) {
    const TKZComplex a(-0.5, std::sqrt(3.0) / 2);
    const TKZComplex a2 = a * a;
    std::array<TKZComplex, 6> x;
    for (size_t k = 0; k < 6; ++k) x[k] = TKZComplex(q[k].A, -q[k].B);
    for (size_t g = 0; g < 2; ++g) {  // voltages, then currents
        const TKZComplex& pa = x[3 * g];
        const TKZComplex& pb = x[3 * g + 1];
        const TKZComplex& pc = x[3 * g + 2];
        out[kzU1 + g] = (pa + a * pb + a2 * pc) / 3.0;
        out[kzU2 + g] = (pa + a2 * pb + a * pc) / 3.0;
        out[kzU0 + g] = (pa + pb + pc) / 3.0;
    }
    for (size_t k = 0; k < 6; ++k) out[kzPhaseU + k] = TKZComplex(q[k].B, q[k].A);
    for (size_t k = 12; k < 15; ++k) out[k] = {};
}
