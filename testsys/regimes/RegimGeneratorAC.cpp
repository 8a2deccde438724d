/*
 * Moves the magnitudes and angles of six outputs and their common frequency from a start diagram
 * towards an end diagram at set speeds. StepValue and StepAngle hold the step rules;
 * SynthesizeRamp applies them to compute whole waveforms, AdvanceLive to move the current diagram
 * one step at a time. CalcSamples builds the ramp towards the end diagram, while FillResult
 * rebuilds the part that was run, towards the current diagram. A live run starts with
 * PrepareLiveRun, after which AdvanceLive is called until it returns true.
 */
#include "testsys/regimes/RegimGeneratorAC.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/regimes/FormReportGenAC.h"
#include "testsys/regimes/FormReportGeneralAC.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/results/DataResult.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

/// Coordinate c of a diagram: 2k the magnitude of phase k, 2k + 1 its angle, 12 the frequency.
double Coordinate(const TVectDiagram& d, int c) {
    // The frequency must be tested first, since 12 / 2 would ask for a seventh phase. Example: c =
    // 7 gives phase 3 and, being odd, the angle of Ia.
    if (c == kRampFrequency) return d.Frequency;
    const TVector& v = d.Phase(c / 2);
    return c % 2 == 0 ? v.Value : v.Angle;
}

/// A speed read from a file: not a number gives the default, too slow the slowest speed.
double ValidSpeed(double speed, double def) {
    // Infinities are replaced by the default as well as NaN; zero and negative speeds are finite
    // and are raised to kMinRampSpeed.
    if (!std::isfinite(speed)) return def;
    return std::max(speed, kMinRampSpeed);
}

/// Clears a diagram's Updating flag when the scope ends.
class Painting {
public:
    explicit Painting(TVectDiagram& d, bool block) : d_(d) { d_.Updating = block; }
    // The flag ends up false whatever it was before, so two of these on one diagram must not be
    // nested: the inner one would release the block of the outer.
    ~Painting() { d_.Updating = false; }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

private:
    TVectDiagram& d_;
};

}  // namespace

TRegimGeneratorAC::TRegimGeneratorAC(TConfigGeneral* config)
    : Config(config),
      StartDiagram(std::make_unique<TVectDiagramGenerator>(config)),
      EndDiagram(std::make_unique<TVectDiagramGenerator>(config)),
      CurrentDiagram(std::make_unique<TVectDiagramGeneratorC>(config)) {}

// ---- copy and stream -------------------------------------------------------------------------

void TRegimGeneratorAC::Assign(const TRegimGeneratorAC& s) {
    // Reached and the exact live positions are not copied; PrepareLiveRun sets them up for the
    // next run.
    FileName = s.FileName;
    dUdt = s.dUdt;
    dPhiUdt = s.dPhiUdt;
    dIdt = s.dIdt;
    dPhiIdt = s.dPhiIdt;
    dFdt = s.dFdt;
    StartDiagram->Assign(*s.StartDiagram);
    EndDiagram->Assign(*s.EndDiagram);
    CurrentDiagram->Assign(*s.CurrentDiagram);
}

void TRegimGeneratorAC::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    // Read takes the speeds in this same order. The current diagram is not written, as it only
    // holds the progress of a run.
    for (double v : {dUdt, dPhiUdt, dIdt, dPhiIdt, dFdt}) f.F64(v);
    f.I32(StartDiagram->RampMode);
    StartDiagram->Write(f);
    EndDiagram->Write(f);
}

void TRegimGeneratorAC::Read(ByteReader& f) {
    std::string name = ReadFileString(f);
    // The size of everything after the name is checked before the first member changes, so a short
    // stream throws with the ramp still as it was. With 640-byte diagrams this is 40 + 4 + 1280 =
    // 1324 bytes.
    f.Need(5 * 8 + 4 + 2 * kVectDiagramBlockSize);
    FileName = std::move(name);
    dUdt = ValidSpeed(f.F64(), 1.0);
    dPhiUdt = ValidSpeed(f.F64(), 1.0);
    dIdt = ValidSpeed(f.F64(), 1.0);
    dPhiIdt = ValidSpeed(f.F64(), 1.0);
    dFdt = ValidSpeed(f.F64(), 0.01);
    // A mode other than rmSymmetric, including an unknown number, becomes independent.
    const int32_t mode = f.I32() == rmSymmetric ? rmSymmetric : rmIndependent;
    StartDiagram->RampMode = mode;
    EndDiagram->RampMode = mode;
    StartDiagram->PerPhaseFrequency = false;
    EndDiagram->PerPhaseFrequency = false;
    StartDiagram->Read(f);
    EndDiagram->Read(f);
}

void TRegimGeneratorAC::MakeSymmetric(int activeDiagram) {
    TVectDiagramGenerator* diagrams[2] = {StartDiagram.get(), EndDiagram.get()};
    for (int i = 0; i < 2; ++i) {
        TVectDiagram& d = *diagrams[i];
        // The flag is raised only on the diagram that is not shown. It is held for the whole loop
        // body, as each setter below could otherwise bring on a repaint.
        Painting block(d, i + 1 != activeDiagram);
        for (int base : {0, 3}) {
            const TVector& a = d.Phase(base);
            const double m = a.Value, phi = a.Angle;
            d.Phase(base + 1).SetValue(m);
            // Phase B lags phase A by 120 degrees and phase C leads it by 120: an angle of 30 for
            // A gives -90 and 150.
            d.Phase(base + 1).SetAngle(phi - 120);
            d.Phase(base + 2).SetValue(m);
            d.Phase(base + 2).SetAngle(phi + 120);
        }
    }
}

void TRegimGeneratorAC::ToSecondary() {
    // All three diagrams change sides together because FillResult and the protocol page use start
    // and current side by side. The five speeds are left as they are.
    StartDiagram->ToSecondary();
    EndDiagram->ToSecondary();
    CurrentDiagram->ToSecondary();
}

void TRegimGeneratorAC::ToPrimary() {
    StartDiagram->ToPrimary();
    EndDiagram->ToPrimary();
    CurrentDiagram->ToPrimary();
}

// ---- stepping --------------------------------------------------------------------------------

void TRegimGeneratorAC::StepValue(bool simulate, double& value, bool& reached, double dt,
                                  double speed, double end, double start) {
    if (!simulate && reached) return;
    const double d = speed * dt;
    // The direction follows from start and end, not from where the value stands. Example: from 10
    // to 11 at speed 1 and dt 0.4 the value goes 10.4, 10.8 and then, as 11.2 is not below 11,
    // exactly 11. A step that meets the end counts as landing in the same call.
    if (end > start) {
        if (value + d < end) {
            value += d;
            return;
        }
    } else if (end < start) {
        if (value - d > end) {
            value -= d;
            return;
        }
    }
    if (end != start) value = end;
    // Also reached when start equals end: the value is then left alone and only the flag is set,
    // which lets a run finish although some coordinates never move.
    if (!simulate) reached = true;
}

void TRegimGeneratorAC::StepAngle(int direction, bool simulate, bool& reached, double& angle,
                                  double dt, double speed, double end, double start) {
    if (direction != 1 && direction != 2) {
        StepValue(simulate, angle, reached, dt, speed, end, start);
        return;
    }
    if (!simulate && reached) return;
    const double d = speed * dt;
    // Angles are compared as plain numbers, with no wrap at 360. Going up from 350 to 10 therefore
    // does not pass through 360: 350 + d is not below 10, so the angle is set to 10 in one step.
    if (direction == 1 && angle + d < end) {
        angle += d;
        return;
    }
    if (direction == 2 && angle - d > end) {
        angle -= d;
        return;
    }
    angle = end;
    if (!simulate) reached = true;
}

void TRegimGeneratorAC::SynthesizeRamp(bool limitOn, int direction, MasReal& magnitudes,
                                       MasReal& values, MasReal& times, double limit, double dt,
                                       double tEnd, double tStart, double angleSpeed,
                                       double frequencySpeed, double magnitudeSpeed,
                                       double endAngle, double startAngle, double endFrequency,
                                       double startFrequency, double endMagnitude,
                                       double startMagnitude) {
    magnitudes.clear();
    values.clear();
    times.clear();
    // Written as a negated test so that a NaN step is turned away too. An infinite end would make
    // the loop below run without end, hence the check on both times.
    if (!(dt > 0) || !std::isfinite(tStart) || !std::isfinite(tEnd) || tEnd < tStart) return;
    const auto n = static_cast<size_t>((tEnd - tStart) / dt) + 2;
    magnitudes.reserve(n);
    values.reserve(n);
    times.reserve(n);
    double m = startMagnitude, phi = startAngle, f = startFrequency;
    // A simulated step neither reads nor sets its flag, so one dummy serves all three coordinates.
    bool unused = false;
    // Times as multiples of the step, so that no rounding of a running sum drops the end.
    for (size_t i = 0;; ++i) {
        const double t = tStart + static_cast<double>(i) * dt;
        if (!(t <= tEnd)) break;
        times.push_back(t);
        // The stepped magnitude itself is cut, not just the sample. A ramp falling from 100 to 0
        // with a limit of 50 thus starts its descent from 50 at once, and a rising one is cut back
        // to 50 on every later step.
        if (limitOn && m > limit) m = limit;
        // The magnitude is an effective value, so sqrt(2) turns it into the peak: 10 at 90 degrees
        // gives 14.14 at t = 0. The sample is taken before the steps below, so the first one shows
        // the start coordinates.
        values.push_back(m * std::numbers::sqrt2 *
                         std::sin(phi * kDegToRad + 2 * std::numbers::pi * f * t));
        magnitudes.push_back(m);
        StepValue(true, m, unused, dt, magnitudeSpeed, endMagnitude, startMagnitude);
        StepValue(true, f, unused, dt, frequencySpeed, endFrequency, startFrequency);
        StepAngle(direction, true, unused, phi, dt, angleSpeed, endAngle, startAngle);
    }
}

// ---- synthesis -------------------------------------------------------------------------------

double TRegimGeneratorAC::Duration() const {
    double d = 0;
    for (int c = 0; c < kRampCoordinates; ++c) {
        // The angle span is the plain difference, matching the steps without wrap. Example: 0 to
        // 100 V at 10 V/s needs 10 s, 50 to 51 Hz at 0.01 Hz/s needs 100 s, so the ramp lasts 100
        // s.
        const double span = std::fabs(Coordinate(*StartDiagram, c) - Coordinate(*EndDiagram, c));
        // Skipped before the speed is looked at, so a coordinate at rest does not make the
        // duration infinite when its speed is 0.
        if (span == 0) continue;
        const bool voltage = c < 6;
        const double speed = c == kRampFrequency ? dFdt
                             : c % 2 == 0        ? (voltage ? dUdt : dIdt)
                                                 : (voltage ? dPhiUdt : dPhiIdt);
        d = std::max(d, speed > 0 ? span / speed : HUGE_VAL);
    }
    return d;
}

void TRegimGeneratorAC::SynthesisDirections(int& uDirection, int& iDirection) const {
    if (StartDiagram->RampMode == rmIndependent) {
        uDirection = iDirection = 0;
        return;
    }
    // Equal angles give 2, which is harmless: the first step finds nothing to go down and leaves
    // the angle at its end.
    uDirection = StartDiagram->Ua.Angle >= EndDiagram->Ua.Angle ? 2 : 1;
    iDirection = StartDiagram->Ia.Angle >= EndDiagram->Ia.Angle ? 2 : 1;
}

bool TRegimGeneratorAC::CalcSamples(double& tEnd, const TConfigGeneral* config, bool secondary,
                                    MatrReal& samples, MasReal& times, double tStart,
                                    double step) const {
    const bool scale = !secondary && config && config->Primary;
    // Without a configuration, or on the secondary side, both ratios are 1. They multiply the
    // limits here and the magnitudes and their speeds below.
    const double ku = scale ? config->KU : 1, ki = scale ? config->KI : 1;
    const double uLimit = (config ? config->RangeAC.URange.Max : DeviceRangeTable.UMaxAC) * ku;
    const double iLimit = (config ? config->RangeAC.IRange.Max : DeviceRangeTable.IMaxAC) * ki;

    double duration = Duration();
    // The negated comparison also catches an infinite duration. A ramp of 250 s is synthesised for
    // 100 s at its normal speeds and so stops short of the end diagram.
    const bool cut = !(duration <= kMaxRampDuration);
    if (cut) duration = kMaxRampDuration;
    tEnd = tStart + duration;

    int uDirection = 0, iDirection = 0;
    SynthesisDirections(uDirection, iDirection);
    const double fStart = StartDiagram->Frequency, fEnd = EndDiagram->Frequency;
    const double fMax = std::max(fStart, fEnd);
    // Keeps the number of samples per period at the higher frequency the same: `step` holds for 50
    // Hz, and 100 Hz halves it. With both frequencies at 0 the step is used unchanged.
    const double dt = fMax > 0 ? step * 50 / fMax : step;

    samples.assign(12, MasReal());
    times.clear();
    for (int k = 0; k < 6; ++k) {
        const bool voltage = k < 3;
        const double r = voltage ? ku : ki;
        const TVector& s = StartDiagram->Phase(k);
        const TVector& e = EndDiagram->Phase(k);
        // Each call refills `times` with the same values, since the time range and step are shared
        // by the six outputs. The magnitude speed is scaled together with the start and end
        // values, so a primary ramp takes as long as the secondary one.
        SynthesizeRamp(true, voltage ? uDirection : iDirection, samples[static_cast<size_t>(k + 6)],
                       samples[static_cast<size_t>(k)], times, voltage ? uLimit : iLimit, dt, tEnd,
                       tStart, voltage ? dPhiUdt : dPhiIdt, dFdt, (voltage ? dUdt : dIdt) * r,
                       e.Angle, s.Angle, fEnd, fStart, e.Value * r, s.Value * r);
    }
    return cut;
}

void PackACRampSamples(Bytes& data, const MatrReal& samples) {
    data.clear();
    if (samples.size() < 6) return;
    size_t n = samples[0].size();
    // Only the six rows of instantaneous values are packed, as many samples as the shortest of
    // them has; the magnitude rows are ignored.
    for (size_t k = 1; k < 6; ++k) n = std::min(n, samples[k].size());
    data.resize(12 * n);
    int pos = 0;
    for (size_t i = 0; i < n; ++i)
        PackSample(data, pos, -samples[0][i], -samples[1][i], -samples[2][i], -samples[3][i],
                   -samples[4][i], -samples[5][i]);
}

void TRegimGeneratorAC::FillResult(const TConfigGeneral& config, TDataResult& result,
                                   double duration) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    int uDirection = 0, iDirection = 0;
    SynthesisDirections(uDirection, iDirection);
    const double fStart = StartDiagram->Frequency, fEnd = CurrentDiagram->Frequency;
    const double fMax = std::max(fStart, fEnd);
    double dt = fMax > 0 ? 0.001 * 50 / fMax : 0.001;
    if (std::isfinite(duration))
        dt = std::max(dt, duration / static_cast<double>(TVectDiagram::MaxResultPoints));
    MasReal magnitudes, values, times;
    for (int k = 0; k < 6; ++k) {
        const bool voltage = k < 3;
        const TVector& s = StartDiagram->Phase(k);
        const TVector& e = CurrentDiagram->Phase(k);
        // The limit is off, so the 0 passed for it is not used. The directions still come from
        // start and end diagram, although the target is the current one.
        SynthesizeRamp(false, voltage ? uDirection : iDirection, magnitudes, values, times, 0, dt,
                       duration, 0, voltage ? dPhiUdt : dPhiIdt, dFdt, voltage ? dUdt : dIdt,
                       e.Angle, s.Angle, fEnd, fStart, e.Value, s.Value);
        // Coordinates 0 to 5 take the waveforms and 6 to 11 the effective values of the same
        // outputs.
        TMasCoord& inst = result.Coords[static_cast<size_t>(k)];
        TMasCoord& eff = result.Coords[static_cast<size_t>(k + 6)];
        inst.resize(times.size());
        eff.resize(times.size());
        for (size_t i = 0; i < times.size(); ++i) {
            inst[i] = {times[i], values[i]};
            eff[i] = {times[i], magnitudes[i]};
        }
    }
    result.BuildBinaryResults(config, &Trips);
    result.ShowResultGraph(true, true);
}

// ---- live run --------------------------------------------------------------------------------

void TRegimGeneratorAC::PrepareLiveRun() {
    Reached.fill(false);
    TVectDiagramGeneratorC& cur = *CurrentDiagram;
    cur.RampMode = StartDiagram->RampMode;
    for (int k = 0; k < 6; ++k) {
        cur.Phase(k).SetValue(StartDiagram->Phase(k).Value);
        cur.Phase(k).SetAngle(StartDiagram->Phase(k).Angle);
    }
    cur.Frequency = StartDiagram->Frequency;
    // The positions come from the start diagram rather than from the phasors just set, which may
    // hold rounded values.
    for (int c = 0; c < kRampCoordinates; ++c)
        position_[static_cast<size_t>(c)] = Coordinate(*StartDiagram, c);
    positionSet_ = true;
}

bool TRegimGeneratorAC::AllReached() const {
    return std::all_of(Reached.begin(), Reached.end(), [](bool r) { return r; });
}

bool TRegimGeneratorAC::AdvanceLive(double dt, TVectEdit* frequencyEdit) {
    TVectDiagramGeneratorC& cur = *CurrentDiagram;
    // Without PrepareLiveRun the run goes on from the coordinates the current diagram shows.
    if (!positionSet_) {
        for (int c = 0; c < kRampCoordinates; ++c)
            position_[static_cast<size_t>(c)] = Coordinate(cur, c);
        positionSet_ = true;
    }
    auto& pos = position_;
    auto stepPhase = [&](int k, int angleDirection, double magnitudeSpeed, double angleSpeed) {
        const auto m = static_cast<size_t>(2 * k), a = m + 1;
        // The exact position is stepped and then handed to the phasor. Stepping the phasor's own
        // value would lose any step smaller than its rounding.
        StepValue(false, pos[m], Reached[m], dt, magnitudeSpeed, Coordinate(*EndDiagram, 2 * k),
                  Coordinate(*StartDiagram, 2 * k));
        cur.Phase(k).SetValue(pos[m]);
        StepAngle(angleDirection, false, Reached[a], pos[a], dt, angleSpeed,
                  Coordinate(*EndDiagram, 2 * k + 1), Coordinate(*StartDiagram, 2 * k + 1));
        cur.Phase(k).SetAngle(pos[a]);
    };
    {
        // The scope ends before Paint is called below, so the flag is down again when the picture
        // is drawn.
        Painting block(cur, true);
        for (int base : {0, 3}) {
            const bool voltage = base == 0;
            const double magnitudeSpeed = voltage ? dUdt : dIdt;
            const double angleSpeed = voltage ? dPhiUdt : dPhiIdt;
            const int direction = voltage ? UAngleDirection : IAngleDirection;
            stepPhase(base, 0, magnitudeSpeed, angleSpeed);
            // With a forced direction, phases B and C stop turning once phase A's angle has
            // arrived: their flags are set before their own step, which then leaves the angle
            // where it is.
            if (Reached[static_cast<size_t>(2 * base + 1)] && direction != 0)
                for (int k : {base + 1, base + 2}) Reached[static_cast<size_t>(2 * k + 1)] = true;
            if (cur.RampMode == rmIndependent) {
                for (int k : {base + 1, base + 2})
                    stepPhase(k, direction, magnitudeSpeed, angleSpeed);
            } else {
                // In the coupled modes only phase A is stepped. B and C are derived from it, take
                // over its flags, and their positions are read back so that position_ agrees with
                // the diagram.
                cur.ApplyCoupling(&cur.Phase(base), false, vimPhase, vimPhase);
                for (int k : {base + 1, base + 2}) {
                    const auto m = static_cast<size_t>(2 * k);
                    Reached[m] = Reached[static_cast<size_t>(2 * base)];
                    Reached[m + 1] = Reached[static_cast<size_t>(2 * base + 1)];
                    pos[m] = cur.Phase(k).Value;
                    pos[m + 1] = cur.Phase(k).Angle;
                }
            }
        }
        const double before = cur.Frequency;
        StepValue(false, pos[kRampFrequency], Reached[kRampFrequency], dt, dFdt,
                  EndDiagram->Frequency, StartDiagram->Frequency);
        if (pos[kRampFrequency] != before) {
            cur.Frequency = pos[kRampFrequency];
            if (frequencyEdit) frequencyEdit->SetText(FormatFixed(cur.Frequency, 2));
        }
        // Sent once, after all coordinates have moved. The step that lands on the end is sent as
        // well before the function returns true.
        cur.SendOutputs(true);
    }
    cur.Paint();
    return AllReached();
}

// ---- protocol page ---------------------------------------------------------------------------

void TRegimGeneratorAC::AddReport(TReportComment comments, const TConfigGeneral& config,
                                  TReportPages& reportList, const std::string& moduleName) {
    auto page = std::make_unique<TFormReportGenAC>();
    TFormReportGenAC& p = *page;
    p.rlbNameModul->Text = moduleName;
    p.SetComment(comments);
    p.StampDateTime();
    const std::string uUnit = config.Primary ? " кВ" : " В";
    const std::string iUnit = config.Primary ? " кА" : " А";
    auto block = [&](TVectDiagram& d, TReportItem* f, std::array<TReportItem*, 6>& m,
                     std::array<TReportItem*, 6>& fi, TReportItem* image) {
        f->Text = FormatFixed(d.Frequency, 2) + " Гц";
        for (int k = 0; k < 6; ++k) {
            const TVector& v = d.Phase(k);
            m[static_cast<size_t>(k)]->Text =
                FormatFixed(v.Value, k < 3 ? 2 : 3) + (k < 3 ? uUnit : iUnit);
            fi[static_cast<size_t>(k)]->Text = FormatFixed(v.Angle, 2) + "°";
        }
        auto picture = std::make_shared<TReportMetafile>();
        d.DrawToMetafile(kVectPicturePx, kVectPicturePx, *picture);
        image->Picture = picture;
    };
    block(*StartDiagram, p.rlbF, p.rlbM, p.rlbFi, p.rimVectDiagram);
    // The second column shows the coordinates reached when the run stopped, not the end diagram
    // that was aimed at.
    block(*CurrentDiagram, p.rlbF2, p.rlbM2, p.rlbFi2, p.rimVectDiagram2);
    p.rlbdUdt->Text = FormatFixed(dUdt, 2) + (config.Primary ? " кВ/с" : " В/с");
    p.rlbdIdt->Text = FormatFixed(dIdt, 2) + (config.Primary ? " кА/с" : " А/с");
    p.rlbdFiUdt->Text = FormatFixed(dPhiUdt, 2) + " °/с";
    p.rlbdFiIdt->Text = FormatFixed(dPhiIdt, 2) + " °/с";
    p.rlbdFdt->Text = FormatFixed(dFdt, 2) + " Гц/с";
    p.rlbRegim->Text = StartDiagram->RampMode != rmSymmetric ? "Независимый" : "Симметричный";
    FillReportBinaryInputs(p, config, &Trips);
    reportList.push_back(std::move(page));
}
