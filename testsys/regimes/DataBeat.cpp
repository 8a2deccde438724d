/*
 * Integrates a three-phase R-L circuit between two sources step by step and turns the result into
 * what the regime shows, sends and stores. Recalculate runs the preview chain: CalcDuration sets
 * the time span, CalcWaveforms fills Times, Values and MaxIa, CalcLocus reads all three, and
 * UpdateGraph draws limited copies. BuildFrames and SendWaveform work on whatever Times and Values
 * hold, so the caller must synthesise with the wanted step first. FillResult synthesises again by
 * itself and overwrites both arrays. Write, Read and Assign deal with the parameters, not with the
 * arrays.
 */
#include "testsys/regimes/DataBeat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SlidingFourier.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/zones/ZonaData.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOmega50 = 100 * kPi;  // ohm per henry at 50 Hz
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kPhaseShift[3] = {0, -120, 120};  // degrees of phases a, b, c

double Rad(double degrees) {
    return degrees * kPi / 180;
}
/// x, or 0 when it is no finite number (a quantity that cannot be computed).
double Finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

/// The six values of a computed sample, interpolated at time t between two samples.
std::array<double, 6> InterpolateSample(double t0, const std::array<double, 6>& v0, double t1,
                                        const std::array<double, 6>& v1, double t) {
    std::array<double, 6> v{};
    for (size_t k = 0; k < 6; ++k) v[k] = InterpolateY(t0, v0[k], t1, v1[k], t);
    return v;
}

void WriteSystem(ByteWriter& f, const TSwingSystem& s) {
    f.F64(s.E);
    f.F64(s.Angle);
    f.F64(s.F);
    f.F64(s.RS);
    f.F64(s.XS);
}

TSwingSystem ReadSystem(ByteReader& f) {
    TSwingSystem s;
    s.E = f.F64();
    s.Angle = f.F64();
    s.F = f.F64();
    s.RS = f.F64();
    s.XS = f.F64();
    return s;
}

}  // namespace

// Three time constants let a swing decay to about 5 % of its amplitude. The asynchronous run
// covers about three slip periods: f1 = 50 Hz and a slip of 0.02 give 3 / (50 * 0.02) = 3 s. The
// absolute value makes a negative slip work too.
double TDataBeat::GetDuration() const {
    if (!AutoDuration) return 0;
    if (Mode == 1) {
        const double d = 3 * SwingTimeConstant;
        return d > 0 ? d : 1.0;
    }
    const double d = std::fabs(3 / (System1.F * Slip));
    // A slip of 0 (or a frequency of 0) has no period of the slip: one second.
    return std::isfinite(d) && d > 0 ? d : 1.0;
}

// With the automatic duration off, the entered start time and duration stay as they are;
// CalcWaveforms still bounds the synthesis itself. With it on, a slip of 0.0005 at 50 Hz would ask
// for 120 s and gets 100 s.
void TDataBeat::CalcDuration() {
    if (!AutoDuration) return;
    StartTime = 0;
    Duration = GetDuration();
    if (Duration > kSwingMaxDuration) {
        Duration = kSwingMaxDuration;
        ShowWarning(kSwingDurationCappedText);
    }
}

void TDataBeat::CalcWaveforms(MasReal& times, TSwingWaveforms& values, double endTime,
                              double startOfComputation, double step) {
    times.clear();
    for (MasReal& v : values) v.clear();
    MaxIa = 0;

    // The reactances are given in ohms at 50 Hz, so dividing by the angular frequency gives
    // henries whatever f1 is: 31.416 ohm becomes 0.1 H.
    const double L1 = System1.XS / kOmega50;
    const double L2 = System2.XS / kOmega50;
    const double L3 = X1 / kOmega50;
    const double R = System1.RS + System2.RS + R1;
    const double L = L1 + L2 + L3;
    const double f1 = System1.F;
    // At 50 Hz a slip of 0.02 gives 50 / 0.98 = 51.02 Hz; a slip of 1 divides by zero and gives 0.
    // In swing mode the loop replaces this value at every step.
    System2.F = Finite(f1 / (1 - Slip));

    // The steady current before the computation starts, peak phasors in the sine reference.
    const TComplex e1 = PolarToComplex({kSqrt2 * System1.E, System1.Angle});
    const TComplex e2 = PolarToComplex({kSqrt2 * System2.E, System2.Angle});
    const TComplex z1{System1.RS, System1.XS};
    const TComplex z{R, System1.XS + System2.XS + X1};
    TComplex diff{}, i0{}, drop{}, u0{};
    CalcComplexOperation(e1, '-', e2, diff);
    CalcComplexOperation(diff, '/', z, i0);
    // A circuit without impedance has no usable steady current, so the run then starts from zero
    // current.
    if (!std::isfinite(i0.Re) || !std::isfinite(i0.Im)) i0 = {};
    CalcComplexOperation(z1, '*', i0, drop);
    CalcComplexOperation(e1, '-', drop, u0);
    CurrentAngle = CalcComplexAngle(i0);
    VoltageAngle = CalcComplexAngle(u0);

    // The angles are already updated at this point, so they are valid even when the step or the
    // times allow no samples. The negated comparison also rejects a step that is not a number.
    if (!(step > 0) || !std::isfinite(endTime) || !std::isfinite(startOfComputation)) return;
    endTime = std::min(endTime, startOfComputation + kSwingMaxDuration);
    if (endTime >= startOfComputation) {
        const double n = (endTime - startOfComputation) / step + 2;
        // Reserving only saves reallocations. A huge sample count is left to grow as needed
        // instead of claiming the memory up front.
        if (n < 2e7) {
            times.reserve(static_cast<size_t>(n));
            for (MasReal& v : values) v.reserve(static_cast<size_t>(n));
        }
    }

    const double i0Magnitude = CalcComplexMagnitude(i0);
    // The backward difference needs two earlier currents, which do not exist at the first sample.
    // They are taken from the steady sine wave at its phase one and two steps earlier: at 50 Hz
    // and 0.001 s that is 18 and 36 degrees back.
    double i1[3], i2[3];  // the phase currents one and two steps back
    for (int p = 0; p < 3; ++p) {
        i1[p] =
            Finite(i0Magnitude * std::sin(Rad(CurrentAngle + kPhaseShift[p] - 360 * f1 * step)));
        i2[p] =
            Finite(i0Magnitude * std::sin(Rad(CurrentAngle + kPhaseShift[p] - 720 * f1 * step)));
    }
    // With di/dt written as (1.5 i - 2 i1 + 0.5 i2) / step, the equation ea - eb = R i + L di/dt
    // is solved for i. D collects the factors of the new current and K weights the two earlier
    // ones. L1dt does the same for system 1's own inductance in the relay voltage.
    const double K = Finite(L / step);
    const double D = Finite(R + 1.5 * L / step);
    const double L1dt = Finite(L1 / step);
    const double angle1 = Rad(System1.Angle), angle2 = Rad(System2.Angle);

    // System 2's phase: in an asynchronous run its frequency is constant; in a swing the
    // frequency follows the slip, so the phase is its integral over time.
    double theta2 = 0, f2Previous = 0;
    bool first = true;
    std::array<double, 6> previous{};
    double previousTime = 0;
    for (double t = startOfComputation; t <= endTime; t += step) {
        const double elapsed = t - startOfComputation;
        if (Mode == 1) {
            // Ts = 0 is an undamped swing; a negative (or unusable) Ts from a file is taken as
            // such too, never as a swing that grows without bound.
            const double damping =
                SwingTimeConstant > 0 ? std::exp(-elapsed / SwingTimeConstant) : 1.0;
            // The slip itself oscillates here. With an amplitude of 0.02, no damping and f1 = 50
            // Hz, f2 starts at 50 / 0.98 = 51.02 Hz and half a swing later is 50 / 1.02 = 49.02
            // Hz.
            const double d =
                SwingAmplitude * damping * std::cos(2 * kPi * SwingFrequency * elapsed);
            const double f2 = Finite(f1 / (1 - d));
            System2.F = f2;
            // Trapezoidal rule: 2 pi times the mean of the two frequencies times the step. From 50
            // to 51 Hz over 0.001 s the phase grows by pi * 101 * 0.001 = 0.317 rad.
            theta2 = first ? 0 : theta2 + kPi * (f2Previous + f2) * step;
            f2Previous = f2;
        } else {
            theta2 = 2 * kPi * System2.F * elapsed;
        }

        std::array<double, 6> sample{};
        bool valid = true;
        for (int p = 0; p < 3; ++p) {
            const double shift = Rad(kPhaseShift[p]);
            const double ea =
                kSqrt2 * System1.E * std::sin(2 * kPi * f1 * elapsed + angle1 + shift);
            const double eb = kSqrt2 * System2.E * std::sin(theta2 + angle2 + shift);
            const double i = (ea - eb + K * (2 * i1[p] - 0.5 * i2[p])) / D;
            // The same difference formula as for the current, with its sign turned because the
            // drop over system 1's impedance is subtracted from the EMF.
            const double u = ea - System1.RS * i + L1dt * (-1.5 * i + 2 * i1[p] - 0.5 * i2[p]);
            valid = valid && std::isfinite(i) && std::isfinite(u);
            sample[static_cast<size_t>(p)] = u;
            sample[static_cast<size_t>(p + 3)] = i;
        }
        // One unusable phase clears all six values. The zeros also become the history for the next
        // step, so a value that is not finite cannot spread through the rest of the run.
        if (!valid) sample.fill(0);

        if (t >= StartTime) {
            // Adds one point when the start time falls between two samples. With a step of 0.001
            // and a start at 0.0105, sample 0.010 is dropped, and 0.0105 is written just before
            // 0.011. If a sample lies exactly on the start time, it is recorded itself and nothing
            // is interpolated.
            if (StartTime > 0 && times.empty() && !first && t > StartTime) {
                const auto v = InterpolateSample(previousTime, previous, t, sample, StartTime);
                times.push_back(StartTime);
                for (size_t k = 0; k < 6; ++k) values[k].push_back(v[k]);
            }
            times.push_back(t);
            for (size_t k = 0; k < 6; ++k) values[k].push_back(sample[k]);
        }
        MaxIa = std::max(MaxIa, std::fabs(sample[3]));
        // The older value must be saved before the newer one replaces it. The history advances for
        // unrecorded samples as well, since the integration depends on them.
        for (int p = 0; p < 3; ++p) {
            i2[p] = i1[p];
            i1[p] = sample[static_cast<size_t>(p + 3)];
        }
        previous = sample;
        previousTime = t;
        first = false;
    }
}

// Works from phase a alone, its voltage in Values[0] and its current in Values[3]. The step must
// be the one Times was synthesised with, because it decides how many samples make up a period. The
// old trajectory is cleared first, so an early return leaves it empty.
void TDataBeat::CalcLocus(double step) {
    if (!Zones) return;
    MasPointGodZ& locus = Zones->Trajectory;
    locus.clear();
    if (!(MaxIa > 0)) return;
    // At 50 Hz and a step of 0.001 a period is 20 samples. A frequency of 0 gives infinity and
    // ends here.
    const double period = 1 / System1.F / step;
    if (!std::isfinite(period) || period < 1 || period > 1e9) return;
    const auto w = static_cast<size_t>(std::llround(period));
    const size_t n = std::min({Times.size(), Values[0].size(), Values[3].size()});
    // There must be more samples than one period holds, and the count is passed on as an int.
    if (n <= w || n > static_cast<size_t>(std::numeric_limits<int>::max())) return;

    // The one-period window slides one sample at a time, in one pass.
    const size_t points = n - w;
    // The window spans w + 1 samples, both ends of the period included. With 3001 samples and w =
    // 20 there are 2981 points.
    MasReal r(points), x(points), at(points);
    MasByte valid(points);
    SlideImpedance(Times.data(), Values[0].data(), Values[3].data(), static_cast<int>(n),
                   static_cast<int>(w + 1), MaxIa, CurrentTolerance, System1.F, r.data(), x.data(),
                   valid.data(), at.data());
    locus.resize(points);
    for (size_t k = 0; k < points; ++k) locus[k] = {r[k], x[k], at[k], valid[k] == 1};
    // The whole locus is shown: from its first point (one period in) to its last.
    Zones->TimeFrom = std::min(1 / System1.F, locus.front().Time);
    Zones->TimeTo = locus.back().Time;
}

void TDataBeat::Recalculate(const TConfigGeneral& config) {
    {
        // The order matters: the waveforms need Duration, and the locus needs the new samples and
        // MaxIa. The inner block ends the busy cursor before the preview is redrawn.
        BusyCursor busy;
        CalcDuration();
        CalcWaveforms(Times, Values, Duration, 0, PreviewSampleStep);
        CalcLocus(PreviewSampleStep);
    }
    UpdateGraph(true, config);
}

// Changes the arrays it is given, whereas UpdateGraph limits copies and leaves Values as computed.
void TDataBeat::LimitWaveforms(const TConfigGeneral& config, TSwingWaveforms& values) {
    const TOutputPeakLimits limits = OutputPeakLimits(config);
    for (int k = 0; k < 6; ++k)
        for (double& v : values[static_cast<size_t>(k)]) v = LimitToPeak(v, limits.ForChannel(k));
}

void TDataBeat::UpdateGraph(bool resetZoom, const TConfigGeneral& config) {
    if (!Preview || !Preview->Head) return;
    MasData& channels = Preview->Head->Channels;
    const TOutputPeakLimits limits = OutputPeakLimits(config);
    for (size_t k = 0; k < 6 && k < channels.size(); ++k) {
        TData& d = channels[k];
        // Without at least two samples, or with a channel shorter than the time axis, the channel
        // gets two zero points in place of its old curve.
        if (Times.size() < 2 || Values[k].size() < Times.size()) {
            d.Times = {0, 0};
            d.Values = {0, 0};
            continue;
        }
        d.Times = Times;
        const double limit = limits.ForChannel(static_cast<int>(k));
        MasReal& values = d.Values.Edit();
        values.resize(Times.size());
        for (size_t j = 0; j < Times.size(); ++j) values[j] = LimitToPeak(Values[k][j], limit);
        d.Values.Changed();
    }
    Preview->ClearWindows();
    Preview->LoadData();
    if (resetZoom)
        Preview->SetFullXRange();
    else
        Preview->ApplyXRange();
    Preview->Arrange();
}

// Read hands its result over through this method, so a new stored field must be added here as well
// as to Write and Read; otherwise it is lost on loading.
void TDataBeat::Assign(const TDataBeat& s) {
    FileName = s.FileName;
    System1 = s.System1;
    System2 = s.System2;
    R1 = s.R1;
    X1 = s.X1;
    R0 = s.R0;
    X0 = s.X0;
    Slip = s.Slip;
    SwingAmplitude = s.SwingAmplitude;
    SwingTimeConstant = s.SwingTimeConstant;
    SwingFrequency = s.SwingFrequency;
    Mode = s.Mode;
    CurrentTolerance = s.CurrentTolerance;
    AutoDuration = s.AutoDuration;
    StartTime = s.StartTime;
    Duration = s.Duration;
    Contact = s.Contact;
    AutoScale = s.AutoScale;
    Bounds = s.Bounds;
    Colour = s.Colour;
}

// The order of these calls is the stream format, and Read must follow it exactly. Note that the
// colour comes before the auto-scale flag.
void TDataBeat::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    WriteSystem(f, System1);
    WriteSystem(f, System2);
    for (double x : {R1, X1, R0, X0, Slip, SwingAmplitude, SwingTimeConstant, SwingFrequency})
        f.F64(x);
    f.I32(Mode);
    f.F64(CurrentTolerance);
    f.Bool(AutoDuration);
    f.F64(StartTime);
    f.F64(Duration);
    f.I32(Contact);
    f.I32(static_cast<int32_t>(Colour));
    f.Bool(AutoScale);
    for (double x : {Bounds.MinX, Bounds.MinY, Bounds.MaxX, Bounds.MaxY}) f.F64(x);
}

void TDataBeat::Read(ByteReader& f) {
    // Reads into a temporary, so a read that breaks off part way never reaches Assign and this
    // object keeps its former values.
    TDataBeat r;
    r.FileName = ReadFileString(f);
    r.System1 = ReadSystem(f);
    r.System2 = ReadSystem(f);
    for (double* x : {&r.R1, &r.X1, &r.R0, &r.X0, &r.Slip, &r.SwingAmplitude, &r.SwingTimeConstant,
                      &r.SwingFrequency})
        *x = f.F64();
    r.Mode = f.I32();
    r.CurrentTolerance = f.F64();
    r.AutoDuration = f.Bool();
    r.StartTime = f.F64();
    r.Duration = f.F64();
    r.Contact = f.I32();
    r.Colour = static_cast<TColor>(f.I32());
    r.AutoScale = f.Bool();
    for (double* x : {&r.Bounds.MinX, &r.Bounds.MinY, &r.Bounds.MaxX, &r.Bounds.MaxY}) *x = f.F64();
    Assign(r);
}

void TDataBeat::BuildFrames(Bytes& data, const TConfigGeneral& config) const {
    data.clear();
    // The shortest array sets the number of frames, so no index can run past an end.
    size_t n = Times.size();
    for (const MasReal& v : Values) n = std::min(n, v.size());
    if (n == 0) return;
    const TOutputPeakLimits limits = OutputPeakLimits(config, true);
    std::array<double, 6> divisor{1, 1, 1, 1, 1, 1};
    // In primary mode the three voltages are divided by KU and the three currents by KI; otherwise
    // the divisors stay 1. The division precedes the limit, so the peaks are compared with
    // secondary values.
    if (config.Primary)
        for (size_t k = 0; k < 6; ++k) divisor[k] = k < 3 ? config.KU : config.KI;
    // At 12 bytes a sample, 3001 samples take 36012 bytes.
    data.resize(n * SampleSize);
    int pos = 0;
    std::array<double, 6> s{};
    for (size_t j = 0; j < n; ++j) {
        for (size_t k = 0; k < 6; ++k)
            s[k] =
                LimitToPeak(-(Values[k][j] / divisor[k]), limits.ForChannel(static_cast<int>(k)));
        PackSample(data, pos, s[0], s[1], s[2], s[3], s[4], s[5]);
    }
}

bool TDataBeat::SendWaveform(const TConfigGeneral& config) {
    Bytes frames;
    BuildFrames(frames, config);
    // Tested before the link, so an empty waveform counts as success even when there is no link.
    if (frames.empty()) return true;
    if (!DataModuleCom) return false;
    return DataModuleCom->DownloadWaveform(frames, CmdWaveformTimed, DownloadProgressGauge);
}

// After this call Times and Values hold the run at the preview step, no longer the samples that
// were downloaded. With a start time of 0.5 s, a sample at 0.75 s appears in the result at 0.25 s.
// The curves must be complete before the effective values are computed from them.
void TDataBeat::FillResult(TDataResult& result, const TConfigGeneral& config,
                           const TTripContact* trips) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    CalcWaveforms(Times, Values, Duration, 0, PreviewSampleStep);
    const TOutputPeakLimits limits = OutputPeakLimits(config);
    for (size_t k = 0; k < 6; ++k) {
        const size_t n = std::min(Times.size(), Values[k].size());
        TMasCoord& out = result.Coords[k];
        out.resize(n);
        const double limit = limits.ForChannel(static_cast<int>(k));
        for (size_t j = 0; j < n; ++j)
            out[j] = {Times[j] - StartTime, LimitToPeak(Values[k][j], limit)};
    }
    result.CalcEffectiveValues();
    result.BuildBinaryResults(config, trips);
    result.ShowResultGraph(true, true);
}

// Covers the zero-sequence line values too, although the synthesis does not use them. With KU =
// 1.1 an EMF of 57.74 becomes 63.514. Times and Values are not scaled and need a new synthesis.
void TDataBeat::Scale(double voltageFactor, double impedanceFactor) {
    System1.E *= voltageFactor;
    System2.E *= voltageFactor;
    for (double* z : {&System1.RS, &System1.XS, &System2.RS, &System2.XS, &R1, &X1, &R0, &X0})
        *z *= impedanceFactor;
}

// Expects the configuration to hold the new flag already. Calling it twice without a change of the
// flag would scale twice.
void TDataBeat::SwitchPrimarySecondary(const TConfigGeneral* config) {
    if (!config) return;
    if (config->Primary)
        Scale(config->KU, config->KZ);
    else
        Scale(1 / config->KU, 1 / config->KZ);
}

// ToSecondary and ToPrimary undo each other, so they must be called in pairs under the same
// configuration.
void TDataBeat::ToSecondary(const TConfigGeneral& config) {
    if (config.Primary) Scale(1 / config.KU, 1 / config.KZ);
}

void TDataBeat::ToPrimary(const TConfigGeneral& config) {
    if (config.Primary) Scale(config.KU, config.KZ);
}
