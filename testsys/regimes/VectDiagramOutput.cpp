// What the AC vector diagram computes and hands on: symmetrical components and powers, the
// output block of the test set, sampled waveforms and the run result.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "graphlib/record/PoleCreate.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
using Complex = std::complex<double>;

Complex Polar(double m, double degrees) {
    return std::polar(m, degrees * kDegToRad);
}

// The angle comes out within -180..180 degrees, whatever range the input angles had.
void ToPolar(Complex c, double& m, double& degrees) {
    m = std::abs(c);
    degrees = std::atan2(c.imag(), c.real()) / kDegToRad;
}

/// The step of the result and the preview: `step` scaled to f so that each period has as many
/// samples as at 50 Hz; the step unscaled when f is not above 0.
double StepFor(double step, double f) {
    // At 100 Hz a step of 0.001 becomes 0.0005, which keeps 20 samples per period.
    return f > 0 && std::isfinite(f) ? step * 50 / f : step;
}

/// Number of points of [t0, t1] at a step, the end included within 1e-6 s; 0 when none.
size_t PointCount(double t0, double t1, double step) {
    // Written as a negated comparison so that a step that is not a number is refused along with
    // zero and negative ones.
    if (!(step > 0) || !std::isfinite(t0) || !std::isfinite(t1)) return 0;
    // From 0 to 0.01 at 0.001 this is trunc(10.001) + 1 = 11 points; without the 1e-6 a quotient
    // rounded to just under 10 would lose the last one.
    const double n = std::trunc((t1 + 1e-6 - t0) / step) + 1;
    return n >= 1 ? static_cast<size_t>(n) : 0;
}

}  // namespace

// ---- components and powers -------------------------------------------------------------------

void TVectDiagram::CalcSequenceFromPhases(double a, double phiA, double b, double phiB, double c,
                                          double phiC, double& m1, double& phi1, double& m2,
                                          double& phi2, double& m0, double& phi0) {
    const Complex A = Polar(a, phiA);
    // Turning B by +120 and C by -120 lines up a positive sequence with A: 57.74 at 0, -120 and
    // 120 gives m1 = 57.74 and nothing in the other two. The opposite turns below pick out the
    // negative sequence, no turn the zero sequence.
    ToPolar((A + Polar(b, phiB + 120) + Polar(c, phiC - 120)) / 3.0, m1, phi1);
    ToPolar((A + Polar(b, phiB - 120) + Polar(c, phiC + 120)) / 3.0, m2, phi2);
    ToPolar((A + Polar(b, phiB) + Polar(c, phiC)) / 3.0, m0, phi0);
}

void TVectDiagram::CalcPhasesFromSequence(double m1, double phi1, double m2, double phi2, double m0,
                                          double phi0, double& a, double& phiA, double& b,
                                          double& phiB, double& c, double& phiC) {
    // The inverse of CalcSequenceFromPhases: each component is turned back to where it stands in
    // the phase. The zero sequence is the same in all three, so it is formed once.
    const Complex s0 = Polar(m0, phi0);
    ToPolar(Polar(m1, phi1) + Polar(m2, phi2) + s0, a, phiA);
    ToPolar(Polar(m1, phi1 - 120) + Polar(m2, phi2 + 120) + s0, b, phiB);
    ToPolar(Polar(m1, phi1 + 120) + Polar(m2, phi2 - 120) + s0, c, phiC);
}

void TVectDiagram::CalcPower(double u, double phiU, double i, double phiI, double& p, double& q) {
    // The angle runs from current to voltage, so a current lagging by 30 degrees gives a positive
    // q.
    const double d = (phiU - phiI) * kDegToRad;
    p = u * i * std::cos(d);
    q = u * i * std::sin(d);
}

void TVectDiagram::CalcFromPower(bool forVoltage, double p, double q, double known,
                                 double knownAngle, double& magnitude, double& angle) {
    // Without a known magnitude or any power the angle is undetermined; zeros are returned and the
    // divisions below are not reached.
    if (known == 0 || (p == 0 && q == 0)) {
        magnitude = 0;
        angle = 0;
        return;
    }
    // The power angle is phiU - phiI: it is added to the current's angle to find the voltage and
    // subtracted from the voltage's angle to find the current.
    const double sign = forVoltage ? 1 : -1;
    if (p != 0) {
        // For p = q = 50 and a known voltage of 100 at 0, the current's angle is -45 and its
        // magnitude 50 / (100 * cos 45) = 0.707. The angle is not brought back into a fixed range
        // here.
        angle = knownAngle + sign * std::atan2(q, p) / kDegToRad;
        magnitude = std::fabs(p / (known * std::cos((knownAngle - angle) * kDegToRad)));
    } else {
        // With p = 0 the cosine used above would vanish, so the angle is set a quarter turn away
        // by the sign of q and the magnitude comes from q alone.
        angle = knownAngle + sign * 90 * (q > 0 ? 1 : -1);
        magnitude = std::fabs(q / known);
    }
}

// ---- output ----------------------------------------------------------------------------------

void TVectDiagram::BuildOutputBlock(Bytes& block, uint8_t code, bool limitToRange) {
    // Works on a copy, so neither the cut nor the conversion changes the diagram's own phasors.
    std::array<double, 6> m{};
    for (int k = 0; k < 6; ++k) m[static_cast<size_t>(k)] = Phase(k).Value;
    if (limitToRange && Config) {
        for (int k = 0; k < 6; ++k)
            m[static_cast<size_t>(k)] =
                std::min(m[static_cast<size_t>(k)],
                         k < 3 ? Config->RangeAC.URange.Max : Config->RangeAC.IRange.Max);
    } else if (!limitToRange && Config && Config->Primary) {
        // One unusable ratio zeroes all six outputs, voltages and currents alike, so no infinite
        // or undefined magnitude reaches the block.
        if (Config->KU == 0 || Config->KI == 0 || !std::isfinite(Config->KU) ||
            !std::isfinite(Config->KI)) {
            m.fill(0);
        } else {
            // Primary values go out as secondary ones: with KU = 1.1 a voltage of 63.5 becomes
            // 57.73.
            for (int k = 0; k < 6; ++k)
                m[static_cast<size_t>(k)] /= k < 3 ? Config->KU : Config->KI;
        }
    }
    std::array<double, 6> f{};
    for (int k = 0; k < 6; ++k)
        f[static_cast<size_t>(k)] = PerPhaseFrequency ? Phase(k).Frequency : Frequency;
    auto& a = OutputAngles;
    // The first output angle stands before the magnitudes and the other five after the
    // frequencies. The arguments are largely plain numbers, so a swapped pair would still compile.
    PackVectorOutput(PerPhaseFrequency, code, a[0], m[0], m[1], m[2], m[3], m[4], m[5], Ua.Angle,
                     Ub.Angle, Uc.Angle, Ia.Angle, Ib.Angle, Ic.Angle, f[0], f[1], f[2], f[3], f[4],
                     f[5], a[1], a[2], a[3], a[4], a[5], block);
}

bool TVectDiagram::SendOutputs(bool live) {
    TDataModuleCom* link = DataModuleCom;
    // A live update needs the link enabled, present, connected and with output kind 1; an ordinary
    // send skips these conditions and meets only the port check below.
    if (live && !(LinkEnabled && link && link->Connected && link->OutputKind == 1)) return false;
    Bytes block;
    BuildOutputBlock(block, live ? 1 : 0, false);
    // Nothing goes out while the port is closed or failed.
    if (block.empty() || !link || link->PortUnusable) return false;
    link->SendACOutput(block, live);
    return !link->PortUnusable;  // a port error drops the link
}

// ---- waveforms -------------------------------------------------------------------------------

void TVectDiagram::BuildSamples(double tStart, double tEnd, double step, MasReal& times,
                                MatrReal& samples) const {
    times.clear();
    // Six rows exist even when the frequency is unusable; they are then empty, like the times.
    samples.assign(6, MasReal());
    const double f = Frequency;
    if (!(f > 0) || !std::isfinite(f)) return;
    const double dt = step * 50 / f;
    const size_t n = PointCount(tStart, tEnd, dt);
    times.resize(n);
    for (size_t i = 0; i < n; ++i) times[i] = tStart + static_cast<double>(i) * dt;
    const bool primary = Config && Config->Primary;
    for (int k = 0; k < 6; ++k) {
        const bool voltage = k < 3;
        double a = Phase(k).Value;
        // The cut at the range comes before the ratio, so a primary curve tops out at the range
        // times KU or KI.
        if (Config)
            a = std::min(a, voltage ? Config->RangeAC.URange.Max : Config->RangeAC.IRange.Max);
        if (primary) a *= voltage ? Config->KU : Config->KI;
        // Phasor values are effective values; the sine needs the peak.
        const double amplitude = a * std::numbers::sqrt2;
        const double phi = Phase(k).Angle * kDegToRad;
        MasReal& row = samples[static_cast<size_t>(k)];
        row.resize(n);
        // Time counts from tStart, so each curve begins at its phasor's angle wherever the window
        // starts.
        for (size_t i = 0; i < n; ++i)
            row[i] = amplitude * std::sin(phi + 2 * std::numbers::pi * f * (times[i] - tStart));
    }
}

// ---- run result ------------------------------------------------------------------------------

void TVectDiagram::FillResult(TDataResult& result, const TTripContact* contacts) {
    // Static, so that the reference handed on without a link refers to a living empty list.
    static const std::vector<TOutputStepAC> none;
    const TDataModuleCom* link = DataModuleCom;
    FillResultFrom(result, contacts, link ? link->OutputStepsAC : none,
                   link ? link->RunEndTime : 0);
}

void TVectDiagram::FillResultFrom(TDataResult& result, const TTripContact* contacts,
                                  const std::vector<TOutputStepAC>& states, double runEndTime) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();

    // The states the test set reported a start for, in order; each runs to the next one's
    // start, the last to the end of the run.
    std::vector<const TOutputStepAC*> steps;
    // A negative start time marks a state that never began. The pointers refer into `states`,
    // which must not change while they are in use.
    for (const TOutputStepAC& s : states)
        if (s.StartTime >= 0 && std::isfinite(s.StartTime)) steps.push_back(&s);
    // Starts at 0, 2 and 5 with the run ending at 9 give the segments 0-2, 2-5 and 5-9.
    auto segmentEnd = [&](size_t i) {
        return i + 1 < steps.size() ? steps[i + 1]->StartTime : runEndTime;
    };

    // A run too long to hold at the preview step is sampled more coarsely.
    double total = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        total += std::max(0.0, segmentEnd(i) - steps[i]->StartTime);
    // This is the step at which the whole run fills MaxResultPoints; each segment may add one
    // point more because its end is included.
    const double minStep = std::isfinite(total) ? total / static_cast<double>(MaxResultPoints) : 0;

    for (size_t i = 0; i < steps.size(); ++i) {
        const TOutputStepAC& s = *steps[i];
        const double t0 = s.StartTime;
        double fMax = 0;
        // All six outputs of a state share one time grid, so the fastest sets the step: 50 and 100
        // Hz together are sampled at 0.0005.
        for (const TOutputStateAC& o : s.Outputs) fMax = std::max(fMax, o.Frequency);
        const double dt = std::max(StepFor(0.001, fMax), minStep);
        const size_t n = PointCount(t0, segmentEnd(i), dt);
        for (size_t k = 0; k < 6; ++k) {
            const TOutputStateAC& o = s.Outputs[k];
            const double amplitude = o.Magnitude * std::numbers::sqrt2;
            const double phi = o.Angle * kDegToRad;
            const double w = 2 * std::numbers::pi * o.Frequency;
            // Curves 0 to 5 hold instantaneous values, 6 to 11 the effective values of the same
            // outputs.
            TMasCoord& inst = result.Coords[k];
            TMasCoord& eff = result.Coords[k + 6];
            inst.reserve(inst.size() + n);
            eff.reserve(eff.size() + n);
            for (size_t j = 0; j < n; ++j) {
                const double t = t0 + static_cast<double>(j) * dt;
                // The angle is taken at the segment's start, so the phase starts afresh with every
                // state.
                inst.push_back({t, amplitude * std::sin(phi + w * (t - t0))});
                eff.push_back({t, o.Magnitude});
            }
        }
    }
    // Runs after the curves are filled and before the graph is shown, so the display gets the
    // complete result.
    if (Config) result.BuildBinaryResults(*Config, contacts);
    result.ShowResultGraph(true, true);
}
