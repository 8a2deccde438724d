/*
 * Turns harmonic signals into sampled waveforms for the test set, the run result, the preview and
 * the protocol page. PlanSynthesis settles units, limits, step and sample count; OutputValues then
 * produces each curve by the fast recurrence of TurnedValues, or by SampleAt where that declines.
 * For a download, BuildDownloadSamples chooses the length and calls CalcSamples, after which
 * SendWaveform packs the rows and hands them to the link. Signals are pointers into the shared
 * LibHarmonics and are stored as indices, so the library must be loaded before a regime is read.
 */
#include "testsys/regimes/VectHarmonic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/regimes/FormReportHarmonic.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// Bytes of the stream after the name.
constexpr size_t kHarmonicFixedSize = 8 + 6 * 16 + 4 + 4 + 4 + 8 + 6 * 4;

constexpr double kRoot2 = 1.4142135623730951;

bool IsVoltage(size_t output) {
    return output < 3;
}

/// Number of points tStart, tStart + step, ... up to tEnd (+1e-6 s), at most limit + 1 so that
/// the caller sees a cut; 0 when tEnd lies before tStart.
size_t SampleCount(double tStart, double tEnd, double step, size_t limit) {
    // The quotient is compared as a double and converted last, because converting one too large
    // for size_t is undefined. The caller has already checked that the step is above 0.
    const double n = std::trunc((tEnd + 1e-6 - tStart) / step) + 1;
    if (!(n >= 1)) return 0;
    if (n > static_cast<double>(limit)) return limit + 1;
    return static_cast<size_t>(n);
}

/// Samples whose components are turned on from the sample before, from the block's first.
constexpr size_t kTurnsFromSine = 64;
/// Blocks whose first samples are turned on from the block before's first, before one is made
/// anew from its own sine: every 4096th sample takes a sine and a cosine of each component, and
/// the rounding of the turns, a block's and the samples', stays within some 1e-14 of the
/// amplitude.
constexpr size_t kBlocksFromSine = 64;

/// The instantaneous values of one output at tStart + j step - tStart (j = 0..n - 1), as
/// TVectHarmonic::SampleAt gives them, into put(j, value), j in order: each component's phasor
/// (its decay folded into its length) turned on by the step from sample to sample instead of a
/// sine and an exponential evaluated for each. False, with nothing put, when a component is not
/// finite: SampleAt then says what each sample is.
template <class Put>
bool TurnedValues(const TListHarmonic& signal, double amplitude, double phase, double frequency,
                  double limit, double tStart, size_t n, double step, const Put& put) {
    const size_t count = signal.Components.size();
    std::vector<double> share(count), turnRe(count), turnIm(count), blockRe(count), blockIm(count),
        firstRe(count), firstIm(count), re(count), im(count);
    for (size_t c = 0; c < count; ++c) {
        const THarmonic& h = signal.Components[c];
        // A is a percentage of the output's effective amplitude: 57.74 with A = 10 gives a peak of
        // 8.17.
        share[c] = kRoot2 * (amplitude * h.A / 100);
        // One turn rotates the phasor by the component's angle per step and shrinks it by its
        // decay over the same step. An undamped component keeps length 1 exactly.
        const double length = h.k == 0 ? 1 : std::exp(-h.k * step);
        const double angle = 2 * M_PI * frequency * h.N * step;
        turnRe[c] = length * std::cos(angle);
        turnIm[c] = length * std::sin(angle);
        // Worked out directly for 64 steps, not by repeated turns, so a block's turn carries no
        // accumulated rounding.
        const double blockLength = h.k == 0 ? 1 : std::exp(-h.k * step * kTurnsFromSine);
        const double blockAngle = 2 * M_PI * frequency * h.N * (step * kTurnsFromSine);
        blockRe[c] = blockLength * std::cos(blockAngle);
        blockIm[c] = blockLength * std::sin(blockAngle);
        const double anchor = (h.N * phase + h.Phi) * M_PI / 180;
        // The decay constant needs its own check: an infinite one gives a length of 0, which looks
        // finite. All components are checked before the first put, so the caller can start over
        // with SampleAt.
        if (!std::isfinite(share[c]) || !std::isfinite(turnRe[c]) || !std::isfinite(turnIm[c]) ||
            !std::isfinite(blockRe[c]) || !std::isfinite(blockIm[c]) || !std::isfinite(anchor) ||
            !std::isfinite(h.k) || !std::isfinite(h.N))
            return false;
    }
    const double peak = kRoot2 * limit;
    for (size_t j0 = 0, block = 0; j0 < n; j0 += kTurnsFromSine, ++block) {
        // Holds for blocks 0, 64, 128 and so on, that is for samples 0, 4096, 8192.
        if (block % kBlocksFromSine == 0) {
            // Formed by the same additions as the time OutputValues passes to SampleAt, so both
            // routes round it alike.
            const double t0 = (tStart + static_cast<double>(j0) * step) - tStart;
            for (size_t c = 0; c < count; ++c) {
                const THarmonic& h = signal.Components[c];
                const double a = h.k == 0 ? share[c] : share[c] * std::exp(-h.k * t0);
                const double angle =
                    2 * M_PI * frequency * h.N * t0 + (h.N * phase + h.Phi) * M_PI / 180;
                firstRe[c] = a * std::cos(angle);
                firstIm[c] = a * std::sin(angle);
            }
        } else {
            for (size_t c = 0; c < count; ++c) {
                // The new real part waits in r because the imaginary part still needs the old one.
                const double r = firstRe[c] * blockRe[c] - firstIm[c] * blockIm[c];
                firstIm[c] = firstRe[c] * blockIm[c] + firstIm[c] * blockRe[c];
                firstRe[c] = r;
            }
        }
        // The samples are turned on copies. The block's first phasors stay untouched, since the
        // next block is turned from them and must not inherit the rounding of 64 single turns.
        std::copy(firstRe.begin(), firstRe.end(), re.begin());
        std::copy(firstIm.begin(), firstIm.end(), im.begin());
        const size_t end = std::min(n, j0 + kTurnsFromSine);
        for (size_t j = j0; j < end; ++j) {
            double v = 0;
            for (size_t c = 0; c < count; ++c) {
                // The imaginary part is the sine wanted. It is added before the turn, so the
                // block's first sample is the phasor as it was set.
                v += im[c];
                const double r = re[c] * turnRe[c] - im[c] * turnIm[c];
                im[c] = re[c] * turnIm[c] + im[c] * turnRe[c];
                re[c] = r;
            }
            // The same treatment as in SampleAt, so the choice of route does not change how a wild
            // sum is cut.
            if (std::isnan(v)) v = 0;
            if (std::fabs(v) > peak) v = v > 0 ? peak : -peak;
            put(j, v);
        }
    }
    return true;
}

/// What a synthesis of the six outputs takes (see TVectHarmonic::CalcSamples): each output's
/// amplitude and limit in the units asked for, the step, and the samples tStart + j step.
struct TSynthesis {
    std::array<double, 6> Ampl{};
    double Limit[2] = {0, 0};  // of the voltages, of the currents
    double Step = 0;
    size_t Count = 0;      // samples, at most kMaxHarmonicSamples
    bool Complete = true;  // not cut at kMaxHarmonicSamples
    double LimitOf(size_t output) const { return Limit[IsVoltage(output) ? 0 : 1]; }
};

// Brings amplitudes and limits to one unit system before anything is sampled. The regime itself is
// not changed: the scaled amplitudes live in the returned plan.
TSynthesis PlanSynthesis(const TVectHarmonic& regime, const TConfigGeneral& config, double step,
                         double tStart, double tEnd, bool forDevice, bool toPrimary) {
    TSynthesis s;
    const double ratio[2] = {config.KU, config.KI};
    s.Limit[0] = config.RangeAC.URange.Max;
    s.Limit[1] = config.RangeAC.IRange.Max;
    s.Ampl = regime.Ampl;
    // Download in primary mode: amplitudes are divided down to secondary and the limits stay as
    // configured. With KU = 1.1 a voltage of 63.5 is played as 57.73.
    if (forDevice && !toPrimary && config.Primary) {
        for (size_t i = 0; i < 6; ++i) s.Ampl[i] /= ratio[IsVoltage(i) ? 0 : 1];
    } else if (toPrimary && !forDevice && config.Primary) {
        for (size_t i = 0; i < 6; ++i) s.Ampl[i] *= ratio[IsVoltage(i) ? 0 : 1];
        s.Limit[0] *= ratio[0];
        s.Limit[1] *= ratio[1];
    } else if (config.Primary && !forDevice) {
        s.Limit[0] *= ratio[0];
        s.Limit[1] *= ratio[1];
    }

    // The test set plays samples at its own period: a download keeps the caller's step.
    if (!forDevice) {
        // Gives 20 samples per period of the highest order: at 50 Hz with order 5 the step is
        // 0.0002. The caller's step survives only when the frequency makes this value unusable.
        const double adaptive = 0.001 * 50 / (regime.GetMaxOrder() * regime.Frequency);
        if (std::isfinite(adaptive) && adaptive > 0) step = std::max(adaptive, kMinHarmonicStep);
    }
    s.Step = step;
    // An unusable step or start leaves Count at 0 and Complete true: nothing is sampled and
    // nothing counts as cut.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(tStart)) return s;
    const size_t n = SampleCount(tStart, tEnd, step, kMaxHarmonicSamples);
    // SampleCount answers one more than the limit when the span does not fit, and that is what
    // shows the cut here.
    s.Complete = n <= kMaxHarmonicSamples;
    s.Count = std::min(n, kMaxHarmonicSamples);
    return s;
}

/// The instantaneous values of output i (one with a signal) at tStart + j step, j < Count, into
/// put(j, value), j in order.
template <class Put>
void OutputValues(const TVectHarmonic& regime, size_t i, const TSynthesis& s, double tStart,
                  const Put& put) {
    // Dereferenced without a check: callers must have tested Signal[i].
    const TListHarmonic& signal = *regime.Signal[i];
    // False means that nothing was put, so the loop below can deliver every sample without
    // duplicates.
    if (TurnedValues(signal, s.Ampl[i], regime.Phase[i], regime.Frequency, s.LimitOf(i), tStart,
                     s.Count, s.Step, put))
        return;
    for (size_t j = 0; j < s.Count; ++j)
        put(j,
            TVectHarmonic::SampleAt((tStart + static_cast<double>(j) * s.Step) - tStart, s.Ampl[i],
                                    regime.Phase[i], &signal, regime.Frequency, s.LimitOf(i))
                .Value);
}

/// The effective value of output i (one with a signal): it does not change with time.
double OutputEffective(const TVectHarmonic& regime, size_t i, const TSynthesis& s) {
    // Time 0 is arbitrary, since the effective value in SampleAt depends on neither time nor
    // decay.
    return TVectHarmonic::SampleAt(0, s.Ampl[i], regime.Phase[i], regime.Signal[i],
                                   regime.Frequency, s.LimitOf(i))
        .Effective;
}

}  // namespace

TVectHarmonic::TVectHarmonic() {
    for (size_t i = 0; i < 6; ++i) Ampl[i] = IsVoltage(i) ? kDefaultVoltage : kDefaultCurrent;
}

void TVectHarmonic::Assign(const TVectHarmonic& other) {
    if (&other == this) return;
    FileName = other.FileName;
    Frequency = other.Frequency;
    Ampl = other.Ampl;
    Phase = other.Phase;
    UMode = other.UMode;
    IMode = other.IMode;
    // The run mode is part of the stream: a copy that dropped it would lose the timed flag
    // through the library.
    RunMode = other.RunMode;
    Duration = other.Duration;
    // Copies pointers, so both regimes refer to the same library signals and a change to one of
    // those shows in both.
    Signal = other.Signal;
}

void TVectHarmonic::Read(ByteReader& f) {
    std::string name = ReadFileString(f);
    // 148 bytes: 8 for the frequency, 96 for the amplitude and phase pairs, 12 for the three
    // modes, 8 for the duration and 24 for the signal indices. Asked for before any member
    // changes, so a stream refused here leaves the regime as it was. The sum must follow every
    // change of the layout.
    f.Need(kHarmonicFixedSize);
    FileName = std::move(name);
    Frequency = f.F64();
    for (size_t i = 0; i < 6; ++i) {
        Ampl[i] = f.F64();
        Phase[i] = f.F64();
    }
    // A frequency the test set cannot run is brought into its range (a damaged one to 50 Hz);
    // amplitudes and phases that are no numbers count as 0.
    Frequency = std::isfinite(Frequency)
                    ? std::clamp(Frequency, DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax)
                    : 50.0;
    for (size_t i = 0; i < 6; ++i) {
        if (!std::isfinite(Ampl[i])) Ampl[i] = 0;
        if (!std::isfinite(Phase[i])) Phase[i] = 0;
    }
    UMode = f.I32();
    IMode = f.I32();
    RunMode = f.I32();
    Duration = f.F64();
    for (size_t i = 0; i < 6; ++i) {
        const int32_t index = f.I32();
        // The index has meaning only against the library now loaded; without one the output is
        // left with no signal.
        Signal[i] = LibHarmonics ? LibHarmonics->At(index) : nullptr;
    }
}

// Field order and widths must match Read and kHarmonicFixedSize.
void TVectHarmonic::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    f.F64(Frequency);
    for (size_t i = 0; i < 6; ++i) {
        f.F64(Ampl[i]);
        f.F64(Phase[i]);
    }
    f.I32(UMode);
    f.I32(IMode);
    f.I32(RunMode);
    f.F64(Duration);
    // A signal is written as its position in the library, so the library has to be stored in the
    // same order for the regime to find it again. Without a library -1 is written.
    for (const TListHarmonic* s : Signal) f.I32(LibHarmonics ? LibHarmonics->IndexOf(s) : -1);
}

// To be called once signals may have left the library and before the regime is used again, since
// the other methods follow these pointers unchecked.
void TVectHarmonic::ClearMissingSignals() {
    for (auto& s : Signal)
        if (!LibHarmonics || LibHarmonics->IndexOf(s) < 0) s = nullptr;
}

double TVectHarmonic::GetMaxOrder() const {
    // Starting at 1 keeps the divisor in PlanSynthesis from becoming 0 through the order, and
    // components below the fundamental do not coarsen the step.
    double order = 1;
    for (const TListHarmonic* s : Signal)
        if (s)
            for (const THarmonic& c : s->Components) order = std::max(order, c.N);
    return order;
}

// The reference evaluation of one sample; TurnedValues must give the same values. Without a signal
// both results stay at the defaults of THarmonicSample.
THarmonicSample TVectHarmonic::SampleAt(double t, double amplitude, double phase,
                                        const TListHarmonic* signal, double frequency,
                                        double limit) {
    THarmonicSample r;
    if (!signal) return r;
    double v = 0, squares = 0;
    for (const THarmonic& c : signal->Components) {
        const double share = amplitude * c.A / 100;
        // The output's phase is multiplied by the order, which moves all components by the same
        // time: the waveform keeps its shape when the phase changes. Phi turns the single
        // component only.
        const double wave =
            std::sin(2 * M_PI * frequency * c.N * t + (c.N * phase + c.Phi) * M_PI / 180);
        v += kRoot2 * share * (c.k == 0 ? wave : wave * std::exp(-c.k * t));
        // Adds up effective values by squares, at full size even for decaying components: shares
        // of 10 and 2 give 10.2.
        squares += share * share;
    }
    // The limit is an effective value; the curve is cut at the peak of a sine that has it.
    const double peak = kRoot2 * limit;
    if (std::isnan(v)) v = 0;  // a damaged signal gives no output rather than a wild one
    if (std::fabs(v) > peak) v = v > 0 ? peak : -peak;
    r.Value = v;
    const double effective = std::sqrt(squares);
    r.Effective = std::isnan(effective) ? 0 : std::min(effective, limit);
    return r;
}

// Rows 0 to 5 take the instantaneous values, rows 6 to 11 the constant effective values. An output
// without a signal keeps its zeros, so all rows have the same length as the times. False means
// that the span was cut at the largest sample count.
bool TVectHarmonic::CalcSamples(const TConfigGeneral& config, MasReal& times, double step,
                                double tStart, double tEnd, MatrReal& samples, bool forDevice,
                                bool toPrimary) const {
    const TSynthesis s = PlanSynthesis(*this, config, step, tStart, tEnd, forDevice, toPrimary);
    const size_t n = s.Count;
    times.resize(n);
    for (size_t j = 0; j < n; ++j) times[j] = tStart + static_cast<double>(j) * s.Step;
    samples.assign(kHarmonicRows, {});
    for (auto& row : samples) row.assign(n, 0.0);
    for (size_t i = 0; i < 6; ++i) {
        if (!Signal[i]) continue;
        std::fill(samples[i + 6].begin(), samples[i + 6].end(), OutputEffective(*this, i, s));
        // The row already has its full size and is not resized again, so the raw pointer stays
        // valid while the values are put.
        double* out = samples[i].data();
        OutputValues(*this, i, s, tStart, [out](size_t j, double v) { out[j] = v; });
    }
    return s.Complete;
}

bool TVectHarmonic::BuildDownloadSamples(const TConfigGeneral& config, MasReal& times,
                                         MatrReal& samples) const {
    const double ts = DeviceSamplePeriod;
    double length = Duration;
    if (RunMode == 0) {
        // The test set repeats the waveform: whole periods whose length is closest to a whole
        // number of samples (3 periods at 50 Hz are exactly 595 samples).
        std::vector<THarmonic> all;
        for (const TListHarmonic* s : Signal)
            if (s) all.insert(all.end(), s->Components.begin(), s->Components.end());
        const double f = std::isfinite(Frequency) && Frequency > 0 ? Frequency : 50;
        // One period of the combined waveform, which may span several periods of the fundamental.
        const double period = PreviewPeriods(all) / f;
        int best = 1;
        double bestError = 1;
        // Tries up to 50 repeats within one second. If a single one is longer than that, the loop
        // does not run and one period is taken.
        for (int k = 1; k <= 50 && k * period <= 1.0 + 1e-9; ++k) {
            const double count = k * period / ts;
            const double error = std::fabs(count - std::nearbyint(count));
            // The small margin makes near ties go to the shorter waveform. At 50 Hz one period is
            // 198.33 samples (error 0.33), two are 396.67 (0.33) and three are 595 (0); six fit as
            // well but are no better, so three stay.
            if (error < bestError - 1e-9) {
                best = k;
                bestError = error;
            }
        }
        const double count = std::max(1.0, std::nearbyint(best * period / ts));
        // CalcSamples includes both ends, so 595 samples span 594 steps. One step longer would
        // play the first sample twice at each repeat.
        length = (count - 1) * ts;
    }
    // Asked for as a device synthesis, which keeps the sample period as the step and yields
    // secondary values.
    return CalcSamples(config, times, ts, 0, length, samples, true, false);
}

bool TVectHarmonic::SendWaveform(int32_t runMode, const MatrReal& samples) {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return false;
    Bytes data;
    PackWaveformSamples(samples, data);
    // Nothing to send counts as success; only a missing link or the download itself can make this
    // false.
    if (data.empty()) return true;
    return link->DownloadWaveform(data, runMode != 0 ? CmdWaveformTimed : CmdWaveform,
                                  DownloadProgressGauge);
}

void TVectHarmonic::FillResult(const TConfigGeneral& config, TDataResult& result, double duration) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    // Planned without conversion, so in primary mode the curves are in primary units, as the
    // amplitudes are.
    const TSynthesis s =
        PlanSynthesis(*this, config, HarmonicPreviewStep, 0, duration, false, false);
    // Each curve is given room for its points once (the room it has is kept) and every point is
    // written once: nothing regrown, nothing zeroed first.
    for (TMasCoord& curve : result.Coords) curve.reserve(s.Count);
    // Used for both curves of an output, so their points fall on the same instants.
    const auto time = [&s](size_t j) { return static_cast<double>(j) * s.Step; };
    for (size_t i = 0; i < 6; ++i) {
        TMasCoord& values = result.Coords[i];
        TMasCoord& effective = result.Coords[i + 6];
        const double e = Signal[i] ? OutputEffective(*this, i, s) : 0;
        for (size_t j = 0; j < s.Count; ++j) effective.push_back({time(j), e});
        // Zero points are written rather than none, so all twelve curves keep the same number of
        // points.
        if (!Signal[i]) {
            for (size_t j = 0; j < s.Count; ++j) values.push_back({time(j), 0});
            continue;
        }
        OutputValues(*this, i, s, 0, [&](size_t j, double v) { values.push_back({time(j), v}); });
    }
    // Needs the finished curves and comes before the graph is shown.
    result.BuildBinaryResults(config, &Trips);
    result.ShowResultGraph(true, true);
}

void TVectHarmonic::DrawPreview(char kind, const TConfigGeneral& config, int width, int height,
                                Canvas& canvas, bool forReport) const {
    const TConfigGraph& graph = Settings.StoredConfigGraph;
    if (!forReport) {
        canvas.brush = Brush{graph.BackgroundColor, BrushStyle::Solid};
        canvas.FillRect({0, 0, width, height});
    }
    const double f = Frequency;
    // The background is already filled at this point, so an unusable frequency leaves an empty
    // picture instead of the previous one.
    if (!(f > 0) || !std::isfinite(f)) return;

    std::vector<THarmonic> all;
    for (const TListHarmonic* s : Signal)
        if (s) all.insert(all.end(), s->Components.begin(), s->Components.end());
    const int p = PreviewPeriods(all);
    const size_t h = 100 * static_cast<size_t>(p);
    const double span = 1.5 * p / f;
    // Runs from a quarter of the common period before 0 to a quarter past its end: at 50 Hz with p
    // = 1, from -0.005 to 0.025 s.
    auto time = [&](size_t j) { return j * span / (h - 1) - p / (4 * f); };

    const size_t first = kind == 'U' ? 0 : 3;
    const double ratio = kind == 'U' ? config.KU : config.KI;
    double limit = kind == 'U' ? config.RangeAC.URange.Max : config.RangeAC.IRange.Max;
    // Amplitudes are drawn in the units they are held in, so the limit has to follow them to
    // primary.
    if (config.Primary) limit *= ratio;

    std::array<std::vector<double>, 3> curves;
    // Both extremes start at 0, so the zero line always lies inside the picture.
    double ymax = 0, ymin = 0;
    for (size_t i = 0; i < 3; ++i) {
        const size_t out = first + i;
        if (!Signal[out]) continue;
        curves[i].resize(h);
        for (size_t j = 0; j < h; ++j) {
            const double v = SampleAt(time(j), Ampl[out], Phase[out], Signal[out], f, limit).Value;
            curves[i][j] = v;
            ymax = std::max(ymax, v);
            ymin = std::min(ymin, v);
        }
    }

    const double sx = width / span;
    // Leaves 15 pixels at the top and at the bottom. Without any signal, or with curves that stay
    // at zero, the scale is 0 and the axes are left out too.
    const double sy = ymax != ymin ? (height - 30) / (ymax - ymin) : 0.0;
    if (sx == 0 || sy == 0) return;
    // Shifts by the quarter period so that the earliest point lands at the left edge: in the 50 Hz
    // case above, a width of 300 puts 0 at pixel 50 and 0.02 s at 250.
    auto px = [&](double t) { return RoundToPixel((p / (4 * f) + t) * sx); };
    auto py = [&](double v) { return height - 15 - RoundToPixel((v - ymin) * sy); };

    canvas.pen = Pen{forReport ? Settings.ReportAxesColor : graph.AxesColor, 1, PenStyle::Solid,
                     PenMode::Copy};
    const int zero = height - 15 - RoundToPixel(-ymin * sy);
    canvas.DrawLine({0, zero}, {width, zero});
    // The two vertical lines enclose exactly one common period.
    for (double t : {0.0, p / f}) canvas.DrawLine({px(t), 0}, {px(t), height});

    canvas.brush.style = BrushStyle::Clear;
    canvas.font.name = SystemValue.FontName;
    canvas.font.size = SystemValue.FontSize;
    canvas.font.height = 0;
    canvas.font.color = forReport ? Settings.ReportTextColor : graph.TextColor;
    canvas.TextOut(3, 1, FormatFixed(ymax, 2));
    canvas.TextOut(3, height - 14, FormatFixed(ymin, 2));

    const TSignalColors& colours = forReport ? Settings.ReportColors : Settings.DisplayColors;
    std::vector<TPoint> points(h);
    for (size_t i = 0; i < 3; ++i) {
        // An empty curve marks an output without a signal.
        if (curves[i].empty()) continue;
        canvas.pen = Pen{colours[first + i], 1, PenStyle::Solid, PenMode::Copy};
        for (size_t j = 0; j < h; ++j) points[j] = {px(time(j)), py(curves[i][j])};
        canvas.Polyline(points);
    }
}

std::vector<std::string> HarmonicComponentLines(const TVectHarmonic& regime) {
    std::vector<std::string> lines;
    if (!LibHarmonics) return lines;
    bool first = true;
    // Walks the library, not the outputs, so a signal used by several outputs is listed once and
    // in library order. The match is by name.
    for (const auto& s : LibHarmonics->Signals) {
        const bool used =
            std::any_of(regime.Signal.begin(), regime.Signal.end(),
                        [&](const TListHarmonic* o) { return o && o->Name == s->Name; });
        if (!used) continue;
        // 36 dashes of the page's code page (0x97 of cp1251).
        if (!first) {
            std::string dashes;
            for (int i = 0; i < 36; ++i) dashes += "\u2014";
            lines.push_back(dashes);
        }
        first = false;
        lines.push_back(" Наименование: " + FitToWidth(s->Name, 20));
        for (const THarmonic& c : s->Components)
            lines.push_back(FormatFloatWidth(c.N, 7, 2) + "|" + FormatFloatWidth(c.A, 10, 2) + "|" +
                            FormatFloatWidth(c.Phi, 7, 2) + "|" + FormatFloatWidth(c.k, 7, 2));
    }
    return lines;
}

void TVectHarmonic::AddReport(TReportComment comment, const std::string& moduleName,
                              TReportPages& pages, const TConfigGeneral& config) {
    auto page = std::make_unique<TFormReportHarmonic>();
    page->rlbNameModul->Text = moduleName;
    page->SetComment(comment);
    page->StampDateTime();
    page->rlbFrequency->Text = FormatFixed(Frequency, 2) + " Гц";
    for (size_t i = 0; i < 6; ++i) {
        const bool u = IsVoltage(i);
        const std::string unit = config.Primary ? (u ? " кВ" : " кА") : (u ? " В" : " А");
        page->rlbAmpl[i]->Text = FormatFixed(Ampl[i], u ? 2 : 3) + unit;
        page->rlbPhase[i]->Text = FormatFixed(Phase[i], 2) + "°";
        page->rlbSignal[i]->Text = Signal[i] ? FitToWidth(Signal[i]->Name, 11) : "";
    }
    auto modeText = [](int32_t mode) {
        // A mode code other than these two leaves the field empty.
        return mode == hmThreePhase ? "3 - фазный" : mode == hmIndependent ? "Независимый" : "";
    };
    page->rlbModeU->Text = modeText(UMode);
    page->rlbModeI->Text = modeText(IMode);

    static const char* legends[6] = {"ua", "ub", "uc", "ia", "ib", "ic"};
    for (size_t i = 0; i < 6; ++i) {
        auto legend = std::make_shared<TReportMetafile>();
        {
            // The inner block ends the canvas before the metafile is handed to the page; the
            // pictures below follow the same order.
            TMetafileCanvas canvas(*legend, kReportLegendWidth, kReportLegendHeight);
            canvas.brush.style = BrushStyle::Clear;
            canvas.font.name = "Arial";
            canvas.font.height = 13;
            canvas.font.bold = true;
            canvas.font.color = Settings.ReportColors[i];
            canvas.TextOut(1, 1, legends[i]);
        }
        page->rimLegend[i]->Picture = std::move(legend);
    }
    const char kinds[2] = {'U', 'I'};
    TReportItem* pictures[2] = {page->rimU, page->rimI};
    for (int k = 0; k < 2; ++k) {
        auto picture = std::make_shared<TReportMetafile>();
        {
            TMetafileCanvas canvas(*picture, kReportHarmonicPictureWidth,
                                   kReportHarmonicPictureHeight);
            DrawPreview(kinds[k], config, kReportHarmonicPictureWidth, kReportHarmonicPictureHeight,
                        canvas, true);
        }
        pictures[k]->Picture = std::move(picture);
    }
    page->rmComponents->Lines = HarmonicComponentLines(*this);
    FillReportBinaryInputs(*page, config, &Trips);
    // Moves the page away, so everything that fills it has to stand above.
    pages.push_back(std::move(page));
}

void TVectHarmonic::Scale(const TConfigGeneral& config, bool multiply) {
    for (size_t i = 0; i < 6; ++i) {
        const double ratio = IsVoltage(i) ? config.KU : config.KI;
        if (multiply) {
            Ampl[i] *= ratio;
        } else if (ratio != 0) {
            Ampl[i] /= ratio;
        }
    }
}

// Expects config.Primary to hold the mode just switched to: 57.73 with KU = 1.1 becomes 63.5 on
// turning primary on and returns on turning it off. It must run once per switch, since a second
// call would scale again.
void TVectHarmonic::SwitchPrimarySecondary(const TConfigGeneral& config) {
    Scale(config, config.Primary);
}

// Converts the amplitudes only; config.Primary stays set, so a repeated call would divide once
// more. ToPrimary with the same ratios undoes it.
void TVectHarmonic::ToSecondary(const TConfigGeneral& config) {
    if (config.Primary) Scale(config, false);
}

void TVectHarmonic::ToPrimary(const TConfigGeneral& config) {
    if (config.Primary) Scale(config, true);
}

void PackWaveformSamples(const MatrReal& samples, Bytes& data) {
    data.clear();
    // Fewer than six rows leave the data empty, which SendWaveform treats as nothing to send. Rows
    // beyond the sixth, such as the effective values, are ignored.
    if (samples.size() < 6) return;
    size_t n = samples[0].size();
    // The shortest row sets the length, so no row is read past its end.
    for (size_t i = 1; i < 6; ++i) n = std::min(n, samples[i].size());
    data.assign(n * SampleSize, 0);
    // Taken once, so the whole waveform is packed with one scaling.
    const TOutputScaling scaling = CurrentOutputScaling();
    int pos = 0;
    // All six values go in with reversed sign, and pos carries the write position from one sample
    // to the next.
    for (size_t j = 0; j < n; ++j)
        PackSample(scaling, data, pos, -samples[0][j], -samples[1][j], -samples[2][j],
                   -samples[3][j], -samples[4][j], -samples[5][j]);
}
