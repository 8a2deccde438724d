/*
 * Moves six DC outputs, each a magnitude with a sign, from a start diagram towards an end diagram
 * at one speed for voltages and one for currents. StepValue is the common step rule:
 * SynthesizeRamp repeats it to fill sample rows for CalcSamples and FillResult, and StepRun
 * applies it to the current diagram during a live run. PrepareRun must come before the first
 * StepRun, because it clears the reached flags and puts the current diagram at the start values.
 */
#include "testsys/regimes/RegimGeneratorDC.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/regimes/FormReportGenDC.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"

namespace {

double RampSpeed(double speed) {
    // Written so that NaN fails the comparison and gives the slowest speed. The result is above 0,
    // so it can be divided by.
    return speed >= kMinRampSpeed ? speed : kMinRampSpeed;
}

/// Number of points of t0, t0 + dt, ... not beyond t1 (the last one within a rounding of it);
/// one without a usable step, none when t1 lies before t0. Capped at kMaxRampSamples + 1 so
/// that the caller sees the cut.
size_t PointCount(double t0, double t1, double dt) {
    if (!(dt > 0) || !std::isfinite(dt) || !std::isfinite(t0)) return 1;
    if (std::isnan(t1)) return 1;
    const double span = (t1 - t0) / dt;
    if (span < 0) return 0;
    // Tested before the conversion to an integer, which would be undefined for a huge or infinite
    // span.
    if (span >= static_cast<double>(kMaxRampSamples)) return kMaxRampSamples + 1;
    // The small addition makes up for rounding in the division: 0.3 / 0.1 comes out just under 3
    // and would lose the last point. With it, 0 to 0.3 at 0.1 gives 4 points.
    return static_cast<size_t>(std::trunc(span + 1e-9)) + 1;
}

}  // namespace

TRegimGeneratorDC::TRegimGeneratorDC()
    : StartDiagram(std::make_unique<TDiagramDirectGenerator>()),
      EndDiagram(std::make_unique<TDiagramDirectGenerator>()),
      CurrentDiagram(std::make_unique<TDiagramDirectGeneratorC>()) {}

TRegimGeneratorDC::~TRegimGeneratorDC() = default;

void TRegimGeneratorDC::Assign(const TRegimGeneratorDC& other) {
    if (&other == this) return;
    FileName = other.FileName;
    dUdt = other.dUdt;
    dIdt = other.dIdt;
    StartDiagram->Assign(*other.StartDiagram);
    EndDiagram->Assign(*other.EndDiagram);
    // The qualified name copies the TDiagramDirect part only. The reached flags are not copied
    // either; PrepareRun resets them.
    CurrentDiagram->TDiagramDirect::Assign(*other.CurrentDiagram);
}

void TRegimGeneratorDC::Read(ByteReader& f) {
    std::string name = ReadFileString(f);
    const double du = f.F64();
    const double di = f.F64();
    const int32_t mode = f.I32();
    // Both diagrams are read whole before the ramp changes.
    TDiagramDirectGenerator start, end;
    start.Read(f);
    end.Read(f);
    FileName = std::move(name);
    dUdt = RampSpeed(du);
    dIdt = RampSpeed(di);
    StartDiagram->Assign(start);
    EndDiagram->Assign(end);
    // Set after both Assign calls so that the mode from the stream has the last word. Any number
    // other than rmdcIndependent becomes symmetric.
    StartDiagram->RampMode = EndDiagram->RampMode =
        mode == rmdcIndependent ? rmdcIndependent : rmdcSymmetric;
}

void TRegimGeneratorDC::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    f.F64(dUdt);
    f.F64(dIdt);
    f.I32(StartDiagram->RampMode);
    StartDiagram->Write(f);
    EndDiagram->Write(f);
}

void TRegimGeneratorDC::MakeSymmetric(int active) {
    TDiagramDirectGenerator* diagrams[2] = {StartDiagram.get(), EndDiagram.get()};
    for (int k = 0; k < 2; ++k) {
        TDiagramDirect& d = *diagrams[k];
        const bool quiet = active != k + 1;
        // Raised only on the diagram that is not shown, and held until all eight setters have run.
        if (quiet) d.Updating = true;
        d.Ub->SetValue(d.Ua->Value);
        d.Uc->SetValue(d.Ua->Value);
        d.Ib->SetValue(d.Ia->Value);
        d.Ic->SetValue(d.Ia->Value);
        d.Ub->SetSign(d.Ua->Sign);
        d.Uc->SetSign(d.Ua->Sign);
        d.Ib->SetSign(d.Ia->Sign);
        d.Ic->SetSign(d.Ia->Sign);
        if (quiet) d.Updating = false;
    }
}

void TRegimGeneratorDC::StepValue(int startSign, int endSign, double startValue, double endValue,
                                  double speed, double dt, bool simulate, double& value, int& sign,
                                  bool& reached) {
    if (!simulate && reached) return;
    // Sign and magnitude are joined into one signed number, so a ramp can pass through zero. From
    // +10 to -5 at speed 10 and dt 0.4 it goes 6, 2, -2 and then, as -6 is past the end, lands on
    // magnitude 5 with sign -1.
    const double s = startSign * startValue;
    const double e = endSign * endValue;
    const double c = sign * value;
    auto take = [&](double n, bool atEnd) {
        if (atEnd) {
            value = std::fabs(e);
            // On landing the sign is taken from the end, not from the number, so an end of 0 keeps
            // the sign it was given.
            sign = endSign;
            if (!simulate) reached = true;
        } else {
            value = std::fabs(n);
            sign = n >= 0 ? 1 : -1;
        }
    };
    if (s < e) {
        const double n = c + speed * dt;
        take(n, n >= e);
    } else if (s > e) {
        const double n = c - speed * dt;
        take(n, n <= e);
    } else if (!simulate) {
        // Start and end are equal: nothing moves, but the flag has to be set or the live run would
        // never finish.
        reached = true;
    }
}

bool TRegimGeneratorDC::SynthesizeRamp(int startSign, int endSign, double startValue,
                                       double endValue, double speed, double tStart, double tEnd,
                                       double dt, bool limit, double limitValue, MasReal& times,
                                       MasReal& values) {
    times.clear();
    values.clear();
    size_t n = PointCount(tStart, tEnd, dt);
    // PointCount returns one more than the maximum for a ramp that is too long; the rows are then
    // cut to the maximum and the caller gets false.
    const bool complete = n <= kMaxRampSamples;
    n = std::min(n, kMaxRampSamples);
    times.reserve(n);
    values.reserve(n);
    double value = startValue;
    int sign = startSign;
    bool reached = false;
    for (size_t k = 0; k < n; ++k) {
        times.push_back(tStart + k * dt);
        // The magnitude is cut before the sign is applied, so the limit holds for both polarities:
        // 12 with sign -1 and limit 10 gives -10. The cut value is also what the next step starts
        // from.
        if (limit && value > limitValue) value = limitValue;
        values.push_back(sign * value);
        StepValue(startSign, endSign, startValue, endValue, speed, dt, true, value, sign, reached);
    }
    return complete;
}

void TRegimGeneratorDC::FillResult(const TConfigGeneral& config, TDataResult& result,
                                   double duration) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    const auto start = StartDiagram->Vectors(), current = CurrentDiagram->Vectors();
    MasReal times, values;
    for (size_t i = 0; i < 6; ++i) {
        // Rebuilds the run from the start towards the values reached, without a limit. The speed
        // goes through RampSpeed at each use because dUdt and dIdt are open members and need not
        // come from Read.
        SynthesizeRamp(start[i]->Sign, current[i]->Sign, start[i]->Value, current[i]->Value,
                       RampSpeed(i < 3 ? dUdt : dIdt), 0, duration, PreviewSampleStep, false, 0,
                       times, values);
        TMasCoord& curve = result.Coords[i];
        curve.resize(times.size());
        for (size_t k = 0; k < times.size(); ++k) curve[k] = {times[k], values[k]};
    }
    result.BuildBinaryResults(config, &Trips);
    result.ShowResultGraph(true, false);
}

double TRegimGeneratorDC::Duration() const {
    const auto start = StartDiagram->Vectors(), end = EndDiagram->Vectors();
    double duration = 0;
    for (size_t i = 0; i < 6; ++i) {
        // Signed values are compared, so a change of polarity counts in full: +10 to -5 at 1 V/s
        // takes 15 s. The slowest output sets the duration.
        const double span = std::fabs(start[i]->Signed() - end[i]->Signed());
        duration = std::max(duration, span / RampSpeed(i < 3 ? dUdt : dIdt));
    }
    return duration;
}

bool TRegimGeneratorDC::CalcSamples(double tStart, double dt, double uLimit, double iLimit,
                                    double& tEnd, MasReal& times, MatrReal& samples) const {
    const auto start = StartDiagram->Vectors(), end = EndDiagram->Vectors();
    tEnd = tStart + Duration();
    samples.assign(6, {});
    bool complete = true;
    for (size_t i = 0; i < 6; ++i)
        complete &= SynthesizeRamp(start[i]->Sign, end[i]->Sign, start[i]->Value, end[i]->Value,
                                   RampSpeed(i < 3 ? dUdt : dIdt), tStart, tEnd, dt, true,
                                   i < 3 ? uLimit : iLimit, times, samples[i]);
    return complete;
}

void TRegimGeneratorDC::PrepareRun() {
    // Updating is held while the outputs are set one by one and released before the single Paint
    // at the end.
    CurrentDiagram->Updating = true;
    const auto start = StartDiagram->Vectors(), current = CurrentDiagram->Vectors();
    for (size_t i = 0; i < 6; ++i) {
        current[i]->SetValue(start[i]->Value);
        current[i]->SetSign(start[i]->Sign);
    }
    CurrentDiagram->Updating = false;
    Reached.fill(false);
    CurrentDiagram->Paint();
}

bool TRegimGeneratorDC::StepRun(double dt) {
    const auto start = StartDiagram->Vectors(), end = EndDiagram->Vectors(),
               current = CurrentDiagram->Vectors();
    CurrentDiagram->Updating = true;
    for (size_t i = 0; i < 6; ++i) {
        // The step works on local copies, and the results go back through the setters of the
        // vector.
        double value = current[i]->Value;
        int sign = current[i]->Sign;
        bool reached = Reached[i];
        StepValue(start[i]->Sign, end[i]->Sign, start[i]->Value, end[i]->Value,
                  RampSpeed(i < 3 ? dUdt : dIdt), dt, false, value, sign, reached);
        Reached[i] = reached;
        current[i]->SetValue(value);
        current[i]->SetSign(sign);
    }
    CurrentDiagram->Updating = false;
    // Sent after all six outputs have moved, so one transmission carries one consistent step,
    // including the one that lands on the end.
    CurrentDiagram->SendOutputs(true);
    CurrentDiagram->Paint();
    return std::all_of(Reached.begin(), Reached.end(), [](bool r) { return r; });
}

void TRegimGeneratorDC::AddReport(TReportComment comment, const TConfigGeneral& config,
                                  TReportPages& pages, const std::string& moduleName) {
    auto page = std::make_unique<TFormReportGenDC>();
    page->SetComment(comment);
    page->StampDateTime();
    page->rlbNameModul->Text = moduleName;
    const TDiagramDirect* diagrams[2] = {StartDiagram.get(), CurrentDiagram.get()};
    TDiagramDirect* drawn[2] = {StartDiagram.get(), CurrentDiagram.get()};
    for (int k = 0; k < 2; ++k) {
        const auto vectors = diagrams[k]->Vectors();
        for (size_t i = 0; i < 6; ++i)
            page->rlbValues[k][i]->Text =
                FormatFixed(vectors[i]->Signed(), vectors[i]->Digits()) + (i < 3 ? " В" : " А");
        auto picture = std::make_shared<TReportMetafile>();
        {
            // The canvas lives in its own block so that it is finished with the metafile before
            // the picture is handed to the page.
            TMetafileCanvas canvas(*picture, kReportGenDCPictureWidth, kReportGenDCPictureHeight);
            drawn[k]->DrawToMetafile(kReportGenDCPictureWidth, kReportGenDCPictureHeight, canvas);
        }
        page->rimDiagrams[k]->Picture = std::move(picture);
    }
    page->rlbdUdt->Text = FormatFixed(dUdt, 2) + " В/с";
    page->rlbdIdt->Text = FormatFixed(dIdt, 2) + " А/с";
    FillReportBinaryInputs(*page, config, &Trips);
    pages.push_back(std::move(page));
}

void PackDCRampSamples(const MatrReal& samples, Bytes& data) {
    data.clear();
    if (samples.size() < 6) return;
    size_t n = samples[0].size();
    // The shortest of the six rows sets the sample count, so no row is read past its end; fewer
    // than six rows give no data at all.
    for (size_t i = 1; i < 6; ++i) n = std::min(n, samples[i].size());
    data.assign(n * SampleSize, 0);
    int pos = 0;
    for (size_t j = 0; j < n; ++j)
        PackSample(data, pos, -samples[0][j], -samples[1][j], -samples[2][j], -samples[3][j],
                   -samples[4][j], -samples[5][j]);
}
