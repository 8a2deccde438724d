#include "testsys/modules/relays/DifferentialRun.h"

#include <algorithm>
#include <cmath>

#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"

namespace {

/// The test set starts a downloaded waveform this long after its end sequence, ms.
constexpr unsigned kWaveformStartMs = 110;
/// The longest point a run waits for, s (the longest TMax the window takes).
constexpr double kLongestPoint = 5000;

}  // namespace

TDifferentialRun::TDifferentialRun(TObjDifferential& object, TDifferentialRunView& view)
    : TRelayRun(object, object.Tripped, view), Object(object), View(view) {}

// ---- starting --------------------------------------------------------------------------------

bool TDifferentialRun::CanStart(bool single) {
    if (!single && Object.ActivePoints().empty()) return false;
    // Without the test set nothing reaches the relay, and a point that should stay quiet would
    // pass by itself: no run starts.
    if (!DataModuleCom) return false;
    if (DataModuleCom->PortUnusable) {
        ShowLinkCut("");
        return false;
    }
    return true;
}

void TDifferentialRun::SetUpRun(bool single) {
    TObjDifferential& o = Object;
    // Judged by the settings as they are now, whatever was last shown.
    Curves = BuildDiffCurves(o);
    for (TPointTestDiff& p : o.ActivePoints()) CalcPointAttributes(o, Curves, p);
    if (single) {
        TestPoint = TPointTestDiff{};
        TestPoint.IDiff = o.CurrentPoint().IDiff;
        TestPoint.IBias = o.CurrentPoint().IBias;
        CalcPointAttributes(o, Curves, TestPoint);
    } else {
        // Every point the run gives the test set reads as not measured until it is; a point the
        // test set cannot give is not measured and keeps what it showed.
        for (TPointTestDiff& p : o.ActivePoints())
            if (p.WithinImax) {
                p.TimeTrip = 0;
                p.Result = ptNotTested;
            }
        o.IndexTest = 0;
    }
}

int TDifferentialRun::FollowingPoint() const {
    const int next = Object.IndexTest + 1;
    return next < PointCount() ? next : -1;
}

unsigned TDifferentialRun::PauseMs() const {
    const double pause = std::isfinite(Object.TPause) ? std::clamp(Object.TPause, 0.1, 100.0) : 0.1;
    return static_cast<unsigned>(std::lround(pause * 1000));
}

// ---- one point -------------------------------------------------------------------------------

bool TDifferentialRun::IsPointRunnable() const {
    if (SingleMode != 0) return TestPoint.WithinImax;
    const auto& points = Object.ActivePoints();
    const int32_t k = Object.IndexTest;
    return k >= 0 && static_cast<size_t>(k) < points.size() &&
           points[static_cast<size_t>(k)].WithinImax;
}

bool TDifferentialRun::DownloadHarmonicPoint() {
    TObjDifferential& o = Object;
    TDataModuleCom* link = DataModuleCom;
    if (!link) return true;
    // The waveform repeats on the test set until the stop: a few whole periods of it are the
    // whole point, however long TMax is.
    o.Harmonic.RunMode = 0;
    MasReal times;
    MatrReal samples;
    const auto alive = alive_;
    View.BeginDownload();
    o.Harmonic.BuildDownloadSamples(o.Config, times, samples);
    link->DownloadAborted = false;
    const bool sent = o.Harmonic.SendWaveform(0, samples);
    if (!*alive) return false;
    View.EndDownload();
    if (!Running || Stopped) return false;
    if (!sent || link->DownloadAborted) {
        DownloadFailed(o.IndexTest);
        return false;
    }
    // The relay may operate as soon as the waveform plays.
    MarkRegimeActive();
    AppLoop().Delay(kWaveformStartMs);
    return *alive && Running && !Stopped;
}

void TDifferentialRun::PreparePoint() {
    TObjDifferential& o = Object;
    if (SingleMode == 0) {
        const TPointTestDiff& p = o.ActivePoints()[static_cast<size_t>(o.IndexTest)];
        o.CurrentPoint() = {p.IDiff, p.IBias};
    }
    ClearPoint();
    TripTime = 0;
    const bool runnable = IsPointRunnable();
    if (runnable && !TestSetAnswers(DataModuleCom)) {
        LinkCut(o.IndexTest);
        return;
    }
    if (o.TestKind == dtHarmonic) {
        // The window shows the point its download is for.
        if (SingleMode == 0) View.ShowPointStarted(o.IndexTest);
        View.ShowArmCurrents(o.SetHarmonicTestSignals());
        if (runnable && !DownloadHarmonicPoint()) return;
    } else {
        View.ShowArmCurrents(o.SetBiasTestCurrents());
    }
    StartPointClock();
    if (o.TestKind != dtHarmonic && runnable) {
        MarkRegimeActive();
        o.Diagram.SendOutputs(false);
    }
    // The window draws a bias point once its currents are on their way: the pause before it
    // stays the pause the user set.
    if (o.TestKind != dtHarmonic && SingleMode == 0) View.ShowPointStarted(o.IndexTest);
}

bool TDifferentialRun::PointEnds() {
    const TObjDifferential& o = Object;
    CaptureTrip();
    const double limit = std::isfinite(o.TMax) ? std::min(o.TMax, kLongestPoint) : kLongestPoint;
    return o.Tripped || ElapsedTime >= limit || !IsPointRunnable();
}

void TDifferentialRun::CaptureTrip() {
    const TTrip* closing = FirstClosing();
    if (!closing) return;
    // From the start of the output step the closing came in (the run's start for a steady
    // output).
    const double stepStart = DataModuleCom ? DataModuleCom->GetStepStartBefore(closing->Time) : 0;
    TripTime = closing->Time - stepStart;
    Object.Tripped = true;
}

void TDifferentialRun::StoreResult(bool tripped) {
    if (!tripped) TripTime = 0;
    StorePointResult();
}

void TDifferentialRun::StorePointResult() {
    TObjDifferential& o = Object;
    if (!IsPointRunnable()) return;
    if (SingleMode == 0) {
        TPointTestDiff& p = o.ActivePoints()[static_cast<size_t>(o.IndexTest)];
        p.TimeTrip = TripTime;
        EvaluatePoint(o, Curves, p);
        View.ShowPointStored(false, o.IndexTest);
        return;
    }
    TPointTestDiff p = TestPoint;
    p.TimeTrip = TripTime;
    EvaluatePoint(o, Curves, p);
    o.ActivePoints().push_back(p);
    View.ShowPointStored(true, static_cast<int>(o.ActivePoints().size()) - 1);
}
