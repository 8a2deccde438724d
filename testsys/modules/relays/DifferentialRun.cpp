#include "testsys/modules/relays/DifferentialRun.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/RunLinkHooks.h"
#include "testsys/shell/DataModuleCom.h"
#include "testsys/shell/LinkCut.h"

namespace {

constexpr int kStepTimerMs = 55;
constexpr int kBlinkShownMs = 400;
constexpr int kBlinkBlankMs = 100;
/// The test set starts a downloaded waveform this long after its end sequence, ms.
constexpr unsigned kWaveformStartMs = 110;
/// The longest point a run waits for, s (the longest TMax the window takes).
constexpr double kLongestPoint = 5000;
constexpr const char* kStart = "Старт";
constexpr const char* kStop = "Стоп";

}  // namespace

TDifferentialRun::TDifferentialRun(TObjDifferential& object, TDifferentialRunView& view)
    : Object(object), View(view), tmTimePn(kStepTimerMs), tmBlincBt(kBlinkShownMs) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
}

TDifferentialRun::~TDifferentialRun() {
    *alive_ = false;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    if (handlersInstalled_) RemoveLinkHandlers();
}

// ---- the link's hooks --------------------------------------------------------------------------

void TDifferentialRun::InstallLinkHandlers() {
    if (!DataModuleCom) return;
    SetRunLinkHooks(*DataModuleCom,
                    {[this] { RecordBinaryInputEvents(); }, [this] { AbortRun(); },
                     [this](uint8_t s) { ShowInputState(s); }, [this] { ResetStartButton(); }});
    handlersInstalled_ = true;
}

void TDifferentialRun::RemoveLinkHandlers() {
    handlersInstalled_ = false;
    if (DataModuleCom) ClearRunLinkHooks(*DataModuleCom);
}

void TDifferentialRun::RecordBinaryInputEvents() {
    const TDataModuleCom* link = DataModuleCom;
    const int contact = Object.NumContact;
    if (!link || contact < 0 || contact >= TTripContact::kContactCount) return;
    // Every event of the contact in this report, in order: a closing and an opening that come
    // together are both kept, and the lamp shows the contact as it is.
    for (const TBinaryInputEvent& e : link->BinaryInputEvents) {
        if (e.Input != contact) continue;
        if (link->RegimeActive) {
            TTrip t;
            t.State = e.State > 0 ? 1 : 0;
            t.Time = t.RelTime = link->BinaryInputEventTime;
            Object.Trips.TripsIn[static_cast<size_t>(contact)].push_back(t);
        }
        SetLamp(e.State > 0);
    }
}

void TDifferentialRun::ShowInputState(uint8_t states) {
    SetLamp((states >> (Object.NumContact & 7) & 1) != 0);
}

void TDifferentialRun::ResetStartButton() {
    if (Running) {
        // The test set dropped the run: nothing more comes from it.
        StopRun();
        return;
    }
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    View.ShowElapsed("");
    View.ShowStartCaption(SinglePointRun != 0, kStart, false);
}

// ---- starting and stopping -------------------------------------------------------------------

void TDifferentialRun::btStartClick() {
    if (Running) {
        StopRun();
        return;
    }
    if (Object.ActivePoints().empty()) return;
    StartRun(false);
}

void TDifferentialRun::btStartITestClick() {
    if (Running) {
        StopRun();
        return;
    }
    StartRun(true);
}

void TDifferentialRun::StartRun(bool single) {
    TObjDifferential& o = Object;
    // Without the test set nothing reaches the relay, and a point that should stay quiet would
    // pass by itself: no run starts.
    if (!DataModuleCom) return;
    if (DataModuleCom->PortUnusable) {
        ShowLinkCut("");
        return;
    }
    SinglePointRun = single ? 1 : 0;
    Stopped = false;
    Running = true;
    // Judged by the settings as they are now, whatever was last shown.
    Curves = BuildDiffCurves(o);
    for (TPointTestDiff& p : o.ActivePoints()) CalcPointAttributes(o, Curves, p);
    if (single) {
        TestPoint = TPointTestDiff{};
        TestPoint.IDiff = o.CurrentPoint().IDiff;
        TestPoint.IBias = o.CurrentPoint().IBias;
        CalcPointAttributes(o, Curves, TestPoint);
    } else {
        o.IndexTest = 0;
    }
    View.EnableRunControls(false, single);
    View.ShowStartCaption(single, kStop, true);
    tmBlincBt.SetInterval(kBlinkShownMs);
    PreparePoint();
}

void TDifferentialRun::LinkCut(int index) {
    if (!Running) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    StopRun();
    ShowLinkCut(SinglePointRun != 0
                    ? CutPointText(-1, 0)
                    : CutPointText(index, static_cast<int>(Object.ActivePoints().size())));
}

void TDifferentialRun::StopRun() {
    Stopped = true;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    if (DataModuleCom) DataModuleCom->StopOutput(true);
    const bool wasRunning = Running;
    Running = false;
    if (wasRunning) View.EnableRunControls(true, SinglePointRun != 0);
    View.ShowStartCaption(SinglePointRun != 0, kStart, false);
    SetLamp(false);
}

// ---- one point -------------------------------------------------------------------------------

bool TDifferentialRun::IsPointRunnable() const {
    if (SinglePointRun != 0) return TestPoint.WithinImax;
    const auto& points = Object.ActivePoints();
    const int32_t k = Object.IndexTest;
    return k >= 0 && static_cast<size_t>(k) < points.size() &&
           points[static_cast<size_t>(k)].WithinImax;
}

void TDifferentialRun::MarkRegimeActive() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || link->PortUnusable) return;
    link->StopSent = false;
    link->RegimeActive = true;
    link->ComTimer.SetEnabled(false);
    link->ArmWatchdog();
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
        // A download that the link cut left the link lost; the user's Cancel did not.
        if (link->PortUnusable || !link->Connected)
            LinkCut(o.IndexTest);
        else
            StopRun();
        return false;
    }
    // The relay may operate as soon as the waveform plays.
    MarkRegimeActive();
    AppLoop().Delay(kWaveformStartMs);
    return *alive && Running && !Stopped;
}

void TDifferentialRun::PreparePoint() {
    TObjDifferential& o = Object;
    if (SinglePointRun == 0) {
        const TPointTestDiff& p = o.ActivePoints()[static_cast<size_t>(o.IndexTest)];
        o.CurrentPoint() = {p.IDiff, p.IBias};
        View.ShowPointStarted(o.IndexTest);
    }
    o.Trips.ClearTrips();
    SetLamp(false);
    View.ShowElapsed("");
    TripTime = 0;
    o.Tripped = false;
    const bool runnable = IsPointRunnable();
    if (runnable && !TestSetAnswers(DataModuleCom)) {
        LinkCut(o.IndexTest);
        return;
    }
    if (o.TestKind == dtHarmonic) {
        View.ShowArmCurrents(o.SetHarmonicTestSignals());
        if (runnable && !DownloadHarmonicPoint()) return;
    } else {
        View.ShowArmCurrents(o.SetBiasTestCurrents());
    }
    startMs_ = AppLoop().NowMs();
    RunTime = 0;
    tmTimePn.SetEnabled(true);
    tmBlincBt.SetEnabled(true);
    if (o.TestKind != dtHarmonic && runnable) {
        MarkRegimeActive();
        o.Diagram.SendOutputs(false);
    }
}

void TDifferentialRun::tmTimePnTimer() {
    TObjDifferential& o = Object;
    RunTime = static_cast<double>(AppLoop().NowMs() - startMs_) / 1000.0;
    if (DataModuleCom) DataModuleCom->ElapsedTime = RunTime;
    View.ShowElapsed(FormatFixed(RunTime, 3) + " c");
    CaptureTrip();
    const double limit = std::isfinite(o.TMax) ? std::min(o.TMax, kLongestPoint) : kLongestPoint;
    if (!o.Tripped && RunTime < limit && IsPointRunnable()) return;

    tmTimePn.SetEnabled(false);
    const auto alive = alive_;
    if (!o.Tripped && IsPointRunnable()) {
        // No operation, if the test set still answers (a silent one reports no trip either).
        if (!TestSetConfirmsNoTrip(DataModuleCom)) {
            if (*alive) LinkCut(o.IndexTest);
            return;
        }
        if (!*alive || !Running) return;
        // The test set's answer came behind its earlier reports: a trip within the point
        // that a slow line held back is in now.
        CaptureTrip();
    }
    if (!o.Tripped) TripTime = 0;
    StorePointResult();
    if (!*alive || !Running) return;
    const bool last = o.IndexTest + 1 >= static_cast<int32_t>(o.ActivePoints().size());
    if (SinglePointRun != 0 || last)
        StopRun();
    else
        NextPoint();
}

void TDifferentialRun::CaptureTrip() {
    TObjDifferential& o = Object;
    if (o.NumContact < 0 || o.NumContact >= TTripContact::kContactCount) return;
    const TTripList& trips = o.Trips.TripsIn[static_cast<size_t>(o.NumContact)];
    // The first closing: an opening of a contact closed before is no operation.
    const auto closing =
        std::find_if(trips.begin(), trips.end(), [](const TTrip& t) { return t.State == 1; });
    if (closing == trips.end()) return;
    // From the start of the output step the closing came in (the run's start for a steady
    // output).
    const double stepStart = DataModuleCom ? DataModuleCom->GetStepStartBefore(closing->Time) : 0;
    TripTime = closing->Time - stepStart;
    o.Tripped = true;
}

void TDifferentialRun::StorePointResult() {
    TObjDifferential& o = Object;
    if (!IsPointRunnable()) return;
    if (SinglePointRun == 0) {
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

void TDifferentialRun::tmBlincBtTimer() {
    const bool single = SinglePointRun != 0;
    if (tmBlincBt.Interval() == kBlinkShownMs) {
        View.ShowStartCaption(single, "", true);
        tmBlincBt.SetInterval(kBlinkBlankMs);
    } else {
        View.ShowStartCaption(single, kStop, true);
        tmBlincBt.SetInterval(kBlinkShownMs);
    }
}

void TDifferentialRun::NextPoint() {
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    View.ShowStartCaption(false, kStop, true);
    TDataModuleCom* link = DataModuleCom;
    if (link && !link->PortUnusable) {
        link->StopSent = true;
        try {
            link->SendByte(CmdStop);
        } catch (const SerialPortError&) {
            LinkCut(Object.IndexTest + 1);  // the port failed before the next point
            return;
        }
    }
    if (link) {
        link->RegimeActive = false;
        link->Downloading = false;
        link->SetOutputKind(0);
        link->ComTimer.SetEnabled(true);
        link->TimerControlConnectInActiveRegim.SetEnabled(false);
    }
    const double pause = std::isfinite(Object.TPause) ? std::clamp(Object.TPause, 0.1, 100.0) : 0.1;
    const auto alive = alive_;
    AppLoop().Delay(static_cast<unsigned>(std::lround(pause * 1000)));
    if (!*alive || Stopped || !Running) return;
    if (link) link->ComTimer.SetEnabled(false);
    ++Object.IndexTest;
    tmBlincBt.SetInterval(kBlinkShownMs);
    PreparePoint();
}
