#include "testsys/modules/relays/OvercurrentRun.h"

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
constexpr const char* kStart = "Старт";
constexpr const char* kStop = "Стоп";
/// The longest pause waited between two points, ms.
constexpr double kMaxPauseMs = 1e6;
/// A closing seen during the pre-fault regime counts at least this long before the fault.
constexpr double kPreFaultTripTime = -1e-4;  // [s]

}  // namespace

TOvercurrentRun::TOvercurrentRun(TObjOvercurrent& object, TOvercurrentRunView& view)
    : Object(object), View(view), tmTimePn(kStepTimerMs), tmBlincBt(kBlinkShownMs) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
}

TOvercurrentRun::~TOvercurrentRun() {
    *alive_ = false;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    if (handlersInstalled_) RemoveLinkHandlers();
}

// ---- the link's hooks --------------------------------------------------------------------------

void TOvercurrentRun::InstallLinkHandlers() {
    if (!DataModuleCom) return;
    SetRunLinkHooks(*DataModuleCom,
                    {[this] { RecordInputEvents(); }, [this] { RegimeAborted(); },
                     [this](uint8_t s) { ShowInputState(s); }, [this] { RunReset(); }});
    handlersInstalled_ = true;
}

void TOvercurrentRun::RemoveLinkHandlers() {
    handlersInstalled_ = false;
    if (DataModuleCom) ClearRunLinkHooks(*DataModuleCom);
}

void TOvercurrentRun::SetLamp(bool red) {
    View.ShowLamp(red);
}

void TOvercurrentRun::RecordInputEvents() {
    if (!DataModuleCom || !DataModuleCom->RegimeActive) return;
    const TDataModuleCom& link = *DataModuleCom;
    const int contact = Object.ContactNumber;
    if (contact < 0 || contact >= TTripContact::kContactCount) return;
    // Every event of the contact in this report, in order: a closing and an opening that
    // come together are both kept.
    for (const TBinaryInputEvent& e : link.BinaryInputEvents) {
        if (e.Input != contact) continue;
        TTrip t;
        t.State = e.State >= 1 ? 1 : 0;
        t.Time = t.RelTime = link.BinaryInputEventTime;
        Object.Trips.TripsIn[static_cast<size_t>(contact)].push_back(t);
        SetLamp(t.State == 1);
    }
}

void TOvercurrentRun::ShowInputState(uint8_t states) {
    SetLamp((states >> (Object.ContactNumber & 7) & 1) != 0);
}

void TOvercurrentRun::RunReset() {
    if (Running) {
        // The test set dropped the run: nothing more comes from it.
        StopTest(false);
        return;
    }
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    View.ShowElapsed("");
    View.ShowStartCaption(SingleMode == 1, kStart, false);
}

// ---- starting --------------------------------------------------------------------------------

int TOvercurrentRun::NextRunnablePoint(int from) const {
    for (int k = std::max(from, 0); k < static_cast<int>(Object.Points.size()); ++k)
        if (Object.PointInRange(Object.Points[static_cast<size_t>(k)])) return k;
    return -1;
}

void TOvercurrentRun::btStartClick() {
    if (Running) {
        StopTest(false);
        return;
    }
    if (NextRunnablePoint(0) < 0) return;
    StartRun(false);
}

void TOvercurrentRun::btStartITestClick() {
    if (Running) {
        StopTest(false);
        return;
    }
    const double i = Object.TestCurrent;
    if (!(i > 0) || i > Object.MaxCurrent()) return;
    StartRun(true);
}

void TOvercurrentRun::StartRun(bool single) {
    SingleMode = single ? 1 : 0;
    StopRequested = false;
    PagesUnlocked = false;
    Running = true;
    View.EnableRunControls(false, single);
    if (!single) {
        Object.ClearResults(0);
        Object.CurrentPoint = NextRunnablePoint(0);
    }
    View.ShowStartCaption(single, kStop, true);
    tmBlincBt.SetInterval(kBlinkShownMs);
    PreparePoint();
}

void TOvercurrentRun::PreparePoint() {
    TObjOvercurrent& o = Object;
    if (!TestSetAnswers(DataModuleCom)) {
        LinkCut(o.CurrentPoint);
        return;
    }
    if (SingleMode == 0) {
        o.TestCurrent = o.Points[static_cast<size_t>(o.CurrentPoint)].Current;
        View.ShowPointStarted(o.CurrentPoint);
    }
    o.BuildFaultRegime();
    o.Trips.ClearTrips();
    SetLamp(false);
    View.ShowElapsed("");
    MeasuredTime = 0;
    TrippedBeforeFault = false;
    o.Tripped = false;
    startMs_ = AppLoop().NowMs();
    ElapsedTime = 0;
    faultSent_ = false;
    faultSentTime_ = 0;
    PreFaultPhase = true;
    tmTimePn.SetEnabled(true);
    tmBlincBt.SetEnabled(true);
    SendFirstRegime();
}

void TOvercurrentRun::SendFirstRegime() {
    TObjOvercurrent& o = Object;
    if (TDataModuleCom* link = DataModuleCom; link && !link->PortUnusable) {
        // The point's trips are recorded while the link knows a regime runs; the test set's
        // reports keep its watchdog alive.
        link->StopSent = false;
        link->RegimeActive = true;
        link->ComTimer.SetEnabled(false);
        link->ArmWatchdog();
    }
    if (o.PreFaultTime > 0) {
        o.BuildPreFaultRegime();
        o.PreFaultRegime.SendOutputs(false);
    } else {
        o.FaultRegime.SendOutputs(false);
        faultSent_ = true;
    }
}

// ---- one point -------------------------------------------------------------------------------

void TOvercurrentRun::tmTimePnTimer() {
    TObjOvercurrent& o = Object;
    ElapsedTime = static_cast<double>(AppLoop().NowMs() - startMs_) / 1000.0;
    if (DataModuleCom) DataModuleCom->ElapsedTime = ElapsedTime;
    View.ShowElapsed(FormatFixed(ElapsedTime, 3) + " c");

    if (PreFaultPhase && o.PreFaultTime > 0 && ElapsedTime >= o.PreFaultTime) {
        // The fault goes on from the phases the pre-fault regime runs at.
        o.FaultRegime.OutputAngles = o.PreFaultRegime.OutputAngles;
        o.FaultRegime.SendOutputs(true);
        PreFaultPhase = false;
        faultSent_ = true;
        faultSentTime_ = ElapsedTime;
    }
    CheckTrip();
    const double limit = (std::isfinite(o.MaxTime) ? o.MaxTime : 0) + std::max(o.PreFaultTime, 0.0);
    if (!o.Tripped && ElapsedTime < limit) return;

    tmTimePn.SetEnabled(false);
    const auto alive = alive_;
    if (!o.Tripped) {
        // Time-out: no operation, if the test set still answers (a silent one reports no trip
        // either).
        if (!TestSetConfirmsNoTrip(DataModuleCom)) {
            if (*alive) LinkCut(o.CurrentPoint);
            return;
        }
        if (!*alive || !Running) return;
        // The test set's answer came behind its earlier reports: a trip within the point
        // that a slow line held back is in now.
        CheckTrip();
        if (!o.Tripped) {
            MeasuredTime = 0;
            TrippedBeforeFault = false;
        }
    }
    StorePointResult();
    if (!*alive || !Running) return;
    if (SingleMode == 1 || NextRunnablePoint(o.CurrentPoint + 1) < 0)
        StopTest(true);
    else
        NextPoint();
}

double TOvercurrentRun::FaultStartTime() const {
    if (Object.PreFaultTime <= 0) return 0;
    if (!faultSent_) return std::numeric_limits<double>::infinity();
    if (const TDataModuleCom* link = DataModuleCom) {
        // The test set reports when it applied the change that started the fault. Its reports
        // come in order: a closing reported before that came before the fault.
        const auto& steps = link->OutputStepsAC;
        if (steps.size() >= 2)
            return steps[1].StartTime >= 0 ? steps[1].StartTime
                                           : std::numeric_limits<double>::infinity();
        if (const double t = link->GetStepTime(1); t > 0) return t;
    }
    return faultSentTime_;
}

void TOvercurrentRun::CheckTrip() {
    TObjOvercurrent& o = Object;
    if (o.ContactNumber < 0 || o.ContactNumber >= TTripContact::kContactCount) return;
    const TTripList& trips = o.Trips.TripsIn[static_cast<size_t>(o.ContactNumber)];
    // The first closing: an opening of a contact that was closed before is no operation.
    const auto closing =
        std::find_if(trips.begin(), trips.end(), [](const TTrip& t) { return t.State == 1; });
    if (closing == trips.end()) return;
    const double start = FaultStartTime();
    if (!std::isfinite(start)) {
        MeasuredTime = std::min(closing->Time - o.PreFaultTime, kPreFaultTripTime);
        TrippedBeforeFault = true;
    } else {
        MeasuredTime = closing->Time - start;
        TrippedBeforeFault = MeasuredTime <= 0 && o.PreFaultTime > 0;
        if (TrippedBeforeFault) MeasuredTime = std::min(MeasuredTime, kPreFaultTripTime);
    }
    o.Tripped = true;
}

bool TOvercurrentRun::StorePointResult() {
    TObjOvercurrent& o = Object;
    o.HasResults = true;
    TPointResult result = ocNotTested;
    if (SingleMode == 0) {
        if (o.CurrentPoint < 0 || o.CurrentPoint >= static_cast<int>(o.Points.size())) return true;
        TPointITRange& p = o.Points[static_cast<size_t>(o.CurrentPoint)];
        o.CalcPointTimes(p);
        p.TimeMeasured = MeasuredTime;
        p.OperatedBeforeFault = TrippedBeforeFault;
        o.EvaluatePoint(p);
        result = p.Result;
        View.ShowPointStored(false, o.CurrentPoint);
    } else {
        TPointITRange p;
        p.Current = o.TestCurrent;
        p.TimeMeasured = MeasuredTime;
        p.OperatedBeforeFault = TrippedBeforeFault;
        o.CalcPointTimes(p);
        o.EvaluatePoint(p);
        result = p.Result;
        o.Points.push_back(p);
        o.SortPoints();
        View.ShowPointStored(true, o.FindPoint(o.TestCurrent));
    }
    return result != ocFail;
}

void TOvercurrentRun::tmBlincBtTimer() {
    const bool single = SingleMode == 1;
    if (tmBlincBt.Interval() == kBlinkShownMs) {
        View.ShowStartCaption(single, "", true);
        tmBlincBt.SetInterval(kBlinkBlankMs);
    } else {
        View.ShowStartCaption(single, kStop, true);
        tmBlincBt.SetInterval(kBlinkShownMs);
    }
}

// ---- between points and the end -----------------------------------------------------------

bool TOvercurrentRun::SendStop() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || link->PortUnusable) return true;
    link->StopSent = true;
    try {
        link->SendByte(CmdStop);
    } catch (const SerialPortError&) {
        return false;
    }
    return true;
}

void TOvercurrentRun::EndLinkRegime() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    link->RegimeActive = false;
    link->Downloading = false;
    link->SetOutputKind(0);
    link->ComTimer.SetEnabled(true);
    link->TimerControlConnectInActiveRegim.SetEnabled(false);
}

void TOvercurrentRun::NextPoint() {
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    View.ShowStartCaption(false, kStop, true);
    if (!SendStop()) {
        LinkCut(NextRunnablePoint(Object.CurrentPoint + 1));  // the port failed
        return;
    }
    EndLinkRegime();
    const double pause = std::isfinite(Object.PauseTime) ? Object.PauseTime * 1000 : 0.0;
    const auto alive = alive_;
    AppLoop().Delay(static_cast<unsigned>(std::lround(std::clamp(pause, 0.0, kMaxPauseMs))));
    if (!*alive || StopRequested || !Running) return;
    const int next = NextRunnablePoint(Object.CurrentPoint + 1);
    if (next < 0) {
        StopTest(true);
        return;
    }
    if (DataModuleCom) DataModuleCom->ComTimer.SetEnabled(false);
    Object.CurrentPoint = next;
    tmBlincBt.SetInterval(kBlinkShownMs);
    PreparePoint();
}

void TOvercurrentRun::LinkCut(int index) {
    if (!Running) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    StopTest(false);
    ShowLinkCut(SingleMode == 1 ? CutPointText(-1, 0)
                                : CutPointText(index, static_cast<int>(Object.Points.size())));
}

void TOvercurrentRun::StopTest(bool /*completed*/) {
    StopRequested = true;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    SendStop();
    EndLinkRegime();
    const bool wasRunning = Running;
    Running = false;
    PagesUnlocked = true;
    PreFaultPhase = false;
    if (wasRunning) View.EnableRunControls(true, SingleMode == 1);
    View.ShowRunEnded();
    View.ShowStartCaption(SingleMode == 1, kStart, false);
    SetLamp(false);
}
