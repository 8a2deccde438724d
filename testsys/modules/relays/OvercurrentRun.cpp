#include "testsys/modules/relays/OvercurrentRun.h"

#include <algorithm>
#include <cmath>

#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

/// The longest pause waited between two points, ms.
constexpr double kMaxPauseMs = 1e6;
/// A closing seen during the pre-fault regime counts at least this long before the fault.
constexpr double kPreFaultTripTime = -1e-4;  // [s]
/// How often the pre-fault regime looks for the test set's report that it applied it, ms.
constexpr int kPreFaultLookMs = 5;
/// The longest pre-fault regime counted, s, and the longest wait of its timer, ms.
constexpr double kLongestPreFault = 1e6;
constexpr int64_t kLongestWaitMs = 3600000;

}  // namespace

TOvercurrentRun::TOvercurrentRun(TObjOvercurrent& object, TOvercurrentRunView& view)
    : TRelayRun(object, object.Tripped, view),
      Object(object),
      View(view),
      faultTimer_(kPreFaultLookMs) {
    faultTimer_.OnTimer = [this] { PreFaultGoesOn(); };
}

// ---- starting --------------------------------------------------------------------------------

int TOvercurrentRun::NextRunnablePoint(int from) const {
    for (int k = std::max(from, 0); k < static_cast<int>(Object.Points.size()); ++k)
        if (Object.PointInRange(Object.Points[static_cast<size_t>(k)])) return k;
    return -1;
}

bool TOvercurrentRun::CanStart(bool single) {
    const double i = Object.TestCurrent;
    if (single ? !(i > 0 && i <= Object.MaxCurrent()) : NextRunnablePoint(0) < 0) return false;
    // The fault after a pre-fault regime goes as a change of the running output, which the
    // user's link switch holds back: no run starts while it is off.
    return LinkSwitchLetsRunStart();
}

void TOvercurrentRun::SetUpRun(bool single) {
    if (single) return;
    Object.ClearResults(0);
    Object.CurrentPoint = NextRunnablePoint(0);
}

unsigned TOvercurrentRun::PauseMs() const {
    const double pause = std::isfinite(Object.PauseTime) ? Object.PauseTime * 1000 : 0.0;
    return static_cast<unsigned>(std::lround(std::clamp(pause, 0.0, kMaxPauseMs)));
}

void TOvercurrentRun::PreparePoint() {
    TObjOvercurrent& o = Object;
    if (EndedBySwitch()) return;
    if (!TestSetAnswers(DataModuleCom)) {
        LinkCut(o.CurrentPoint);
        return;
    }
    if (SingleMode == 0) o.TestCurrent = o.Points[static_cast<size_t>(o.CurrentPoint)].Current;
    o.BuildFaultRegime();
    ClearPoint();
    MeasuredTime = 0;
    TrippedBeforeFault = false;
    faultSent_ = false;
    faultSentTime_ = 0;
    PreFaultPhase = true;
    StartPointClock();
    SendFirstRegime();
    // The window draws the point once its current is on its way: the pause before it stays the
    // pause the user set.
    if (SingleMode == 0) View.ShowPointStarted(o.CurrentPoint);
}

void TOvercurrentRun::SendFirstRegime() {
    TObjOvercurrent& o = Object;
    MarkRegimeActive();
    if (o.PreFaultTime > 0) {
        o.BuildPreFaultRegime();
        o.PreFaultRegime.SendOutputs(false);
        faultTimer_.SetInterval(kPreFaultLookMs);
        faultTimer_.SetEnabled(true);
    } else {
        o.FaultRegime.SendOutputs(false);
        faultSent_ = true;
    }
}

// ---- one point -------------------------------------------------------------------------------

int64_t TOvercurrentRun::FaultDueMs() const {
    const int64_t preFault = std::llround(std::min(Object.PreFaultTime, kLongestPreFault) * 1000);
    const TDataModuleCom* link = DataModuleCom;
    if (!link) return PointStartMs() + preFault;
    // The test set's clock stood at least at its time of the pre-fault regime's start when
    // its report came: counted from that report, the pre-fault regime runs on the test set
    // for at least its time, and longer only by the way of the report and of the fault.
    const int64_t reported = link->CreditStartArrivedMs();
    return reported < 0 ? -1 : reported + preFault;
}

bool TOvercurrentRun::PreFaultGoesOn() {
    faultTimer_.SetEnabled(false);
    // Between points, and while the run asks the test set, the point stands still.
    if (!Running || !PreFaultPhase || faultSent_ || !tmTimePn.Enabled()) return true;
    if (const TDataModuleCom* link = DataModuleCom;
        link && link->CreditStartTime() == kStepStartLost) {
        // The pre-fault regime's start will never be reported: its time cannot be counted.
        PointOutputLost();
        return false;
    }
    const int64_t due = FaultDueMs();
    const int64_t left = due < 0 ? kPreFaultLookMs : due - AppLoop().NowMs();
    if (left > 0) {
        faultTimer_.SetInterval(static_cast<int>(std::min<int64_t>(left, kLongestWaitMs)));
        faultTimer_.SetEnabled(true);
        return true;
    }
    return !EndedBySwitch() && SendFault();
}

bool TOvercurrentRun::SendFault() {
    TObjOvercurrent& o = Object;
    // The fault goes on from the phases the pre-fault regime runs at.
    o.FaultRegime.OutputAngles = o.PreFaultRegime.OutputAngles;
    if (o.FaultRegime.SendOutputs(true)) {
        PreFaultPhase = false;
        faultSent_ = true;
        faultSentTime_ = static_cast<double>(AppLoop().NowMs() - PointStartMs()) / 1000.0;
        return true;
    }
    // The fault never left the program though the test set reported the pre-fault regime
    // applied (it runs no output now, or the link went): no trip can be told from the point.
    PointOutputLost();
    return false;
}

bool TOvercurrentRun::PointEnds() {
    TObjOvercurrent& o = Object;
    if (EndedBySwitch() || !PreFaultGoesOn()) return false;
    CheckTrip();
    if (o.Tripped) return true;
    // The fault's time counts from the fault: a pre-fault regime that a slow line made longer
    // takes nothing of it.
    if (!faultSent_) return false;
    const double limit = std::isfinite(o.MaxTime) ? o.MaxTime : 0;
    return ElapsedTime >= faultSentTime_ + limit;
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
    const TTrip* closing = FirstClosing();
    if (!closing) return;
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

void TOvercurrentRun::StoreResult(bool tripped) {
    if (!tripped) {
        MeasuredTime = 0;
        TrippedBeforeFault = false;
    }
    StorePointResult();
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

// ---- the end ----------------------------------------------------------------------------------

void TOvercurrentRun::RunEnded() {
    PreFaultPhase = false;
    faultTimer_.SetEnabled(false);
    View.ShowRunEnded();
}
