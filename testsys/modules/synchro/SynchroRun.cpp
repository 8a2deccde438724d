#include "testsys/modules/synchro/SynchroRun.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "testsys/modules/synchro/SynchroEvaluation.h"
#include "testsys/modules/synchro/SynchroTrajectory.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"

namespace {

constexpr int kTickMs = 55;
constexpr int kBlinkOnMs = 400;
constexpr int kBlinkOffMs = 100;
constexpr double kStateRequestWaitMs = 110;
/// An output whose applied report has not come for this long makes the run ask the test set.
constexpr int kOutputReportMs = 1500;
constexpr const char* kStop = "Стоп";
constexpr const char* kModelFailedText =
    "Ошибка вычисления модели генератора! Испытание остановлено.";
constexpr const char* kStart = "Старт";

}  // namespace

TSynchroRun::TSynchroRun(TObjSynchro& object, TSynchroPlane* plane, TSynchroRunView& view,
                         EventLoop* loop)
    : Object(object),
      Plane(plane),
      View(view),
      tmTimePn(kTickMs, {}, loop),
      tmBlincBt(kBlinkOnMs, {}, loop),
      loop_(loop) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
}

TSynchroRun::~TSynchroRun() {
    *alive_ = false;
    if (Plane && Plane->ExtraPoint == SinglePoint.get()) Plane->ExtraPoint = nullptr;
}

TPointControl* TSynchroRun::CurrentPoint() const {
    const int i = Object.PointIndex;
    return i >= 0 && static_cast<size_t>(i) < runPoints_.size() ? runPoints_[static_cast<size_t>(i)]
                                                                : nullptr;
}

std::array<int32_t, 5> TSynchroRun::Inputs() const {
    const TObjSynchro& o = Object;
    return {o.InUUp, o.InUDown, o.InFUp, o.InFDown, o.InCBClose};
}

bool TSynchroRun::InputActive(int32_t input) const {
    return input >= 0 && input < 8 &&
           Object.Config.BinaryIn[static_cast<size_t>(input)].Present == 1;
}

bool TSynchroRun::Wait(double ms) {
    const auto alive = alive_;
    Loop().Delay(static_cast<unsigned>(std::lround(std::clamp(ms, 0.0, 4e9))));
    return *alive;
}

void TSynchroRun::StopLink() {
    if (TDataModuleCom* link = DataModuleCom) {
        link->RegimeActive = false;
        link->Downloading = false;
        link->SetOutputKind(0);
        link->ComTimer.SetEnabled(true);
        link->TimerControlConnectInActiveRegim.SetEnabled(false);
    }
}

// ---- start and stop ----------------------------------------------------------------------------

void TSynchroRun::StartClick(TSynchroStart button) {
    if (!RunIdle) {
        if (button != ActiveStartButton) return;
        // A test set that does not answer the stop is said, with the point it cut (in the pause
        // between two points, the next one).
        const std::string what = CutText(pauseBefore_ >= 0 ? pauseBefore_ : Object.PointIndex);
        StopRun();
        if (DataModuleCom) DataModuleCom->SayIfSilent(what);
        return;
    }
    TObjSynchro& o = Object;
    const bool single = button != TSynchroStart::PointSet;
    std::vector<TPointControl*> points;
    std::unique_ptr<TPointControl> singlePoint;
    if (single) {
        // The values the system-2 group shows make the point.
        if (o.Mode == smTrajectory) {
            auto m = std::make_unique<TPointControlManual>(o.U2Begin, o.Phi2Begin, o.F2Begin);
            m->UEnd = o.U2End;
            m->PhiEnd = o.Phi2End;
            m->FEnd = o.F2End;
            m->dUdt = o.dUdt;
            m->dfdt = o.dfdt;
            singlePoint = std::move(m);
        } else {
            singlePoint = std::make_unique<TPointControl>(o.U2Begin, o.Phi2Begin, o.F2Begin);
            if (o.Mode == smWindow) singlePoint->Expected = ExpectedOutcome(o, *singlePoint);
        }
        points.push_back(singlePoint.get());
    } else {
        if (!o.ActivePoints || o.ActivePoints->empty()) return;
        for (auto& p : *o.ActivePoints) points.push_back(p.get());
    }
    if (Plane) Plane->ExtraPoint = singlePoint.get();
    SinglePoint = std::move(singlePoint);
    runPoints_ = std::move(points);
    ActiveStartButton = button;
    SinglePointRun = single;
    RunIdle = false;
    StopRequested = false;
    restClosed_ = InputsClosedAtRest(DataModuleCom);
    View.EnableRunControls(false, single);
    if (!single) o.ResetResults(0);
    View.RefreshPoints();
    SaveSystem2();
    o.PointIndex = -1;
    NextPoint();
    if (!RunIdle) tmTimePn.SetEnabled(true);
}

void TSynchroRun::NextPoint() {
    TObjSynchro& o = Object;
    if (!StopAndPause(o.PointIndex + 1)) return;
    ++o.PointIndex;
    if (!CurrentPoint()) {
        StopRun();
        return;
    }
    if (!SinglePointRun) View.SelectRow(o.PointIndex + 1);
    resent_ = false;
    StartPoint(true);
}

bool TSynchroRun::StopAndPause(int next) {
    Busy = true;
    tmBlincBt.SetEnabled(false);
    Caption(kStop);
    if (TDataModuleCom* link = DataModuleCom; link && !link->PortUnusable) {
        link->StopSent = true;
        try {
            link->SendByte(CmdStop);
        } catch (const SerialPortError&) {
            LinkCut(next);  // the port failed before the point
            return false;
        }
    }
    StopLink();
    const double pauseMs = std::isfinite(Object.PauseTime) ? Object.PauseTime * 1000 : 0;
    const auto alive = alive_;
    pauseBefore_ = next;
    const bool taken =
        StopTaken(next, static_cast<unsigned>(std::lround(std::clamp(pauseMs, 0.0, 4e9))));
    if (!*alive) return false;
    pauseBefore_ = -1;
    if (!taken) return false;
    if (next < static_cast<int>(runPoints_.size()) && !TestSetAnswers(DataModuleCom)) {
        LinkCut(next);
        return false;
    }
    return true;
}

bool TSynchroRun::StopTaken(int next, unsigned pauseMs) {
    const auto alive = alive_;
    const auto goesOn = [&] { return *alive && !StopRequested; };
    const TStopWord word = PauseAfterStop(
        DataModuleCom, pauseMs,
        [&](unsigned ms) {
            PauseBetweenPoints(ms / 1000.0);
            return goesOn();
        },
        goesOn);
    if (word == TStopWord::Ended) return false;
    // After the last point the run ends as it is, and the link says what it found.
    if (word == TStopWord::NotStopped && next < static_cast<int>(runPoints_.size())) {
        // Nothing begins over a point the test set runs on: the line lost every send of the
        // stop.
        EndStopNotTaken(CutText(next), [this] { StopRun(); });
        return false;
    }
    return true;
}

void TSynchroRun::StartPoint(bool askState) {
    TObjSynchro& o = Object;
    TPointControl* p = CurrentPoint();
    if (!p) return;
    Busy = true;
    o.U2Run = p->U;
    o.Phi2Run = p->Phi;
    o.F2Run = p->F;
    o.F2Begin = o.F2Run;
    o.U2Begin = o.U2Run;
    if (o.Mode == smTrajectory) {
        const TPointControlManual* m = AsManual(p);
        const TPointControlManual none;
        if (!m) m = &none;
        o.U2Target = o.U2End = m->UEnd;
        o.F2Target = o.F2End = m->FEnd;
        o.dUdtRun = m->dUdt;
        o.dfdtRun = m->dfdt;
    }
    if (!p->Trajectory.empty()) {
        // The path of an attempt whose output the test set never took is no path of the point.
        p->Trajectory.clear();
        View.RefreshPoints();
    }
    SaveSystem2();
    View.ShowRunSystem2();
    if (Plane) {
        Plane->Preview.TestPointKind = 6;
        Plane->PlaceCrosses();
    }
    o.SlipAngleBase = o.Phi2Run - o.Phi1;
    o.SlipAngleTime = 0;
    o.UpdateSlipAngle(0);
    View.RepaintPlane();
    CalcRunTime();
    if (o.Mode == smTrajectory) View.ShowRunTime(FormatFixed(RunTimeLimit, 2));
    o.PointerLive = true;
    View.DrawSynchronoscope();
    StopRequested = false;
    o.CommandCaught = false;
    o.LimitReached = TSynchroLimit::None;
    cmdTime_ = -1;
    if (o.InCBClose >= 0 && o.InCBClose < 8)
        o.Trips.TripsIn[static_cast<size_t>(o.InCBClose)].clear();
    View.ShowElapsed("");
    RunStart = Loop().NowMs();
    Elapsed = 0;

    if (askState) {
        if (DataModuleCom) DataModuleCom->SendStateRequest();
        if (!Wait(kStateRequestWaitMs) || StopRequested) return;
    }
    sent_.clear();
    startSlip_ = o.SlipAngleBase;
    // The point's commands are those the test set sees once it has applied its output.
    if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
    closeStateCredited_ = false;
    startLooked_ = closedAtStart_ = closeChanged_ = false;
    SendSystem2(false);
    // The test set runs the point's output from now on: its event times and the slip angle
    // count from here, and the close command is recorded as a trip.
    RunStart = Loop().NowMs();
    Elapsed = 0;
    if (TDataModuleCom* link = DataModuleCom; link && !link->PortUnusable) {
        link->RegimeActive = true;
        link->ArmWatchdog();
    }
    tmBlincBt.SetInterval(kBlinkOnMs);
    tmBlincBt.SetEnabled(true);
    Busy = false;
}

void TSynchroRun::PauseBetweenPoints(double Seconds) {
    Busy = true;
    Wait(Seconds * 1000);
}

void TSynchroRun::CalcRunTime() {
    TObjSynchro& o = Object;
    switch (o.Mode) {
        case smWindow: {
            const double slip = std::fabs(o.F1 - o.F2Run);
            // Without a slip the angle stands still: the point runs as long as a model point.
            RunTimeLimit = slip > 0 ? o.SlipPeriods / slip : o.MaxTime;
            break;
        }
        case smLinearModel:
            RunTimeLimit = o.MaxTime;
            break;
        case smNonlinearModel:
            RunTimeLimit = o.MaxTime;
            o.InitGeneratorModel();
            break;
        default:
            RunTimeLimit =
                TrajectoryTime({o.U2Run, o.U2Target, o.F2Run, o.F2Target}, o.dUdtRun, o.dfdtRun);
            break;
    }
}

void TSynchroRun::StopRun() {
    TObjSynchro& o = Object;
    StopRequested = true;
    Busy = true;
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    if (TDataModuleCom* link = DataModuleCom; link && !link->PortUnusable) {
        link->StopSent = true;
        try {
            link->SendByte(CmdStop);
        } catch (const SerialPortError&) {
        }
    }
    StopLink();
    // No point is under way any more: the link's own boxes may open again.
    if (DataModuleCom) DataModuleCom->CreditEverything();
    o.PointerLive = false;
    View.DrawSynchronoscope();
    View.RefreshPoints();
    View.RepaintPlane();
    RunIdle = true;
    View.EnableRunControls(true, SinglePointRun);
    if (o.Mode == smTrajectory) {
        if (Plane) Plane->Preview.TestPointKind = 14;
        View.ShowRunTime("");
    }
    Caption(kStart);
    if (DataModuleCom) DataModuleCom->SendStateRequest();
    if (!Wait(kStateRequestWaitMs)) return;
    RestoreSystem2();
}

void TSynchroRun::SaveSystem2() {
    const TObjSynchro& o = Object;
    saved_ = {o.F2Begin, o.U2Begin, o.Phi2Begin, o.U2Target, o.F2Target, o.U2End, o.F2End};
}

void TSynchroRun::RestoreSystem2() {
    TObjSynchro& o = Object;
    o.F2Begin = saved_[0];
    o.U2Begin = saved_[1];
    o.Phi2Begin = saved_[2];
    o.U2Target = saved_[3];
    o.F2Target = saved_[4];
    o.U2End = saved_[5];
    o.F2End = saved_[6];
    View.ShowSystem2();
    if (Plane) Plane->BuildWindowGraphs();
    View.RepaintPlane();
}

// ---- the closed loop ---------------------------------------------------------------------------

void TSynchroRun::tmTimePnTimer() {
    TObjSynchro& o = Object;
    const int64_t previous = Elapsed;
    Elapsed = Loop().NowMs() - RunStart;
    const double dt = (Elapsed - previous) / 1000.0;
    if (DataModuleCom) DataModuleCom->ElapsedTime = ElapsedSeconds();
    View.ShowElapsed(FormatFixed(ElapsedSeconds(), 3) + " c");
    if (Busy) return;
    if (OutputMissing()) return;
    if (BeganWithoutRest()) {
        PointNotFromRest();
        return;
    }

    ReadCloseCommand();
    if (!o.CommandCaught && o.Mode != smWindow && !MoveSystem2(dt)) {
        // What the model would give now is no state of a generator: no verdict is made of it.
        StopRun();
        ShowError(kModelFailedText);
        return;
    }
    if (o.F2Begin != o.F2Run || o.U2Begin != o.U2Run) FollowSystem2();
    o.UpdateSlipAngle(ElapsedSeconds());
    View.DrawSynchronoscope();
    // System 2 held at a limit of the test set goes no further however long the point runs: the
    // point ends there.
    const bool atLimit = !o.CommandCaught && o.LimitReached != TSynchroLimit::None;
    if (!o.CommandCaught && !atLimit && ElapsedSeconds() < RunTimeLimit) return;

    // The point ends.
    TPointControl* p = CurrentPoint();
    Busy = true;
    const auto alive = alive_;
    if (!o.CommandCaught) {
        // The point's clock ran from sending its output, the test set's from applying it: it
        // runs the point as much longer as its report of that came late, before the
        // synchronizer is said to have given no command within the point's time.
        if (const int64_t lag = DataModuleCom ? DataModuleCom->CreditLagMs() : 0; lag > 0) {
            if (!Wait(static_cast<double>(std::min<int64_t>(lag, 60000))) || RunIdle) return;
        }
        // No close command: a verdict only while the test set still answers (a silent one
        // reports no command either).
        if (!TestSetConfirmsNoTrip(DataModuleCom)) {
            if (*alive) LinkCut(o.PointIndex);
            return;
        }
        if (!*alive || RunIdle) return;
        // No command is no result for a point whose output never reached the test set.
        if (DataModuleCom && DataModuleCom->DropUntakenOutputs()) {
            PointOutputLost();
            return;
        }
        // The answer came behind the test set's earlier reports: a command within the point
        // that a slow line held back is in now.
        ReadCloseCommand();
        // Nor for a point whose close contact was closed throughout, and open at rest: no
        // command could show. One closed at rest too is a synchronizer that gave none.
        if (!o.CommandCaught && closedAtStart_ && !closeChanged_ &&
            (restClosed_ >> (o.InCBClose & 7) & 1) == 0) {
            PointNotFromRest();
            return;
        }
    }
    if (p && o.Mode == smTrajectory) p->Trajectory.push_back({o.F2Begin - o.F1, o.U2Begin - o.U1});
    EvaluatePoint();
    if (!*alive) return;
    if (static_cast<size_t>(o.PointIndex + 1) < runPoints_.size()) {
        NextPoint();
        return;
    }
    StopRun();
    if (DataModuleCom) DataModuleCom->SayIfSilent({});
}

bool TSynchroRun::MoveSystem2(double dt) {
    TObjSynchro& o = Object;
    if (o.Mode == smTrajectory) {
        // The sign against the present value: system 2 swings about its end once it is there.
        o.U2Run += (o.U2End > o.U2Begin ? 1 : -1) * o.dUdtRun * dt;
        o.F2Run += (o.F2End > o.F2Begin ? 1 : -1) * o.dfdtRun * dt;
        return true;
    }
    TSynchroCommands cmd;
    cmd.UUp = InputActive(o.InUUp);
    cmd.UDown = InputActive(o.InUDown);
    cmd.FUp = InputActive(o.InFUp);
    cmd.FDown = InputActive(o.InFDown);
    return o.ApplyModelCommands(cmd, dt);
}

void TSynchroRun::FollowSystem2() {
    TObjSynchro& o = Object;
    o.F2Begin = o.F2Run;
    o.U2Begin = o.U2Run;
    SendSystem2(true);
    View.ShowRunSystem2();
    if (!Plane) return;
    TGraphPreview& pv = Plane->Preview;
    const int height = pv.PaintBox ? pv.PaintBox->ClientSize().cy : 0;
    const int x0 = pv.ValueToPixelX(pv.TestPointX), y0 = pv.ValueToPixelY(height, pv.TestPointY);
    Plane->PlaceCrosses();
    const TDrawPoint here{o.F2Begin - o.F1, o.U2Begin - o.U1};
    if (o.Mode != smTrajectory) {
        if (TPointControl* p = CurrentPoint()) p->Trajectory.push_back(here);
        if (TDataGraph* s = Plane->SeriesOf(CurrentPoint())) {
            TPreviewPoint point;
            point.X = here.X;
            point.Y = here.Y;
            point.Color = s->Color;
            s->Points.push_back(point);
        }
    }
    if (pv.ValueToPixelX(pv.TestPointX) != x0 || pv.ValueToPixelY(height, pv.TestPointY) != y0)
        View.RepaintPlane();
}

void TSynchroRun::ReadCloseCommand() {
    TObjSynchro& o = Object;
    cmdTime_ = -1;
    if (o.InCBClose < 0 || o.InCBClose >= 8) {
        o.CommandCaught = false;
        return;
    }
    TTripList& trips = o.Trips.TripsIn[static_cast<size_t>(o.InCBClose)];
    if (!trips.empty()) {
        const auto close =
            std::find_if(trips.begin(), trips.end(), [](const TTrip& t) { return t.State == 1; });
        o.CommandCaught = close != trips.end();
        if (o.CommandCaught) cmdTime_ = close->Time;
        trips.clear();
    } else {
        // The state only as the test set reported it within the point: a late report of the
        // point before (its command still closed, or bouncing as it opens) is no command, nor
        // is a contact closed when the point began that has not changed since.
        o.CommandCaught =
            closeStateCredited_ && (!closedAtStart_ || closeChanged_) && InputActive(o.InCBClose);
    }
}

void TSynchroRun::EvaluatePoint() {
    TObjSynchro& o = Object;
    TPointControl* p = CurrentPoint();
    if (!p) return;
    if (o.CommandCaught) {
        // The test set's time of the command when it reported one, else this tick's; system 2
        // as the test set had it out then, however far the loop has moved it since.
        const double t = cmdTime_ >= 0 ? cmdTime_ : ElapsedSeconds();
        if (cmdTime_ < 0 || !System2At(t)) o.UpdateSlipAngle(t);
        p->UAtCmd = p->UAtClose = o.U2Run;
        p->FAtCmd = p->FAtClose = o.F2Run;
        p->CmdCame = true;
        o.PointerLive = false;
        p->AngleAtCmd = MomentAngle(o.SlipAngle);
        o.UpdateSlipAngle(t + o.CBCloseTime);
        p->AngleAtClose = MomentAngle(o.SlipAngle);
        o.LastCmdAngle = p->AngleAtCmd;
        o.LastCloseAngle = p->AngleAtClose;
        View.DrawSynchronoscope();
    } else {
        p->CmdCame = false;
        p->Limit = o.LimitReached;
        const bool voltage =
            o.LimitReached == TSynchroLimit::UMax || o.LimitReached == TSynchroLimit::UMin;
        p->LimitValue = voltage ? o.U2Run : o.F2Run;
    }
    p->Result = PointResult(o, *p);
    View.RefreshPoints();
    View.RepaintPlane();
}

void TSynchroRun::SendSystem2(bool live) {
    TObjSynchro& o = Object;
    if (TDataModuleCom* link = DataModuleCom) link->NextStepValue = double(sent_.size());
    sent_.push_back({o.U2Run, o.F2Run});
    o.SendVoltageOutput(live);
}

bool TSynchroRun::System2At(double t) {
    const TDataModuleCom* link = DataModuleCom;
    if (!link) return false;
    TObjSynchro& o = Object;
    // The point's first output started the list; live changes keep the phases running, so
    // the angle turns by each output's slip for as long as the test set had it out.
    const auto& steps = link->OutputStepsAC;
    const SentSystem2* at = nullptr;
    double slip = startSlip_;
    for (size_t i = 0; i < steps.size(); ++i) {
        const TOutputStepAC& s = steps[i];
        if (s.StartTime < 0 || s.StartTime > t || !(s.RunValue >= 0) ||
            s.RunValue >= double(sent_.size()))
            break;
        double end = t;
        if (i + 1 < steps.size() && steps[i + 1].StartTime >= 0 && steps[i + 1].StartTime <= t)
            end = steps[i + 1].StartTime;
        at = &sent_[static_cast<size_t>(s.RunValue)];
        slip += 360 * (at->F - o.F1) * (end - s.StartTime);
    }
    if (!at) return false;
    o.U2Run = at->U;
    o.F2Run = at->F;
    o.SlipAngle = o.SlipAngleBase = NormalizeAngle360(slip);
    o.SlipAngleTime = t;
    return true;
}

bool TSynchroRun::OutputMissing() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !link->OutputReportOverdue(kOutputReportMs)) return false;
    Busy = true;
    const auto alive = alive_;
    // The answer comes behind the report of every output the test set took before it.
    const bool answers = link->ConfirmAnswering();
    if (!*alive || RunIdle) return true;
    if (!answers) {
        LinkCut(Object.PointIndex);
        return true;
    }
    if (link->DropUntakenOutputs()) {
        PointOutputLost();
        return true;
    }
    Busy = false;
    return false;
}

bool TSynchroRun::BeganWithoutRest() {
    const TDataModuleCom* link = DataModuleCom;
    if (startLooked_ || !link || link->CreditStartTime() < 0) return false;
    startLooked_ = true;
    const int inputs = link->CreditStartInputs();
    const int32_t q = Object.InCBClose;
    closedAtStart_ = inputs >= 0 && q >= 0 && q < 8 && (inputs >> q & 1) != 0;
    // The stop before the point never reached the test set: the synchronizer went from the
    // point before straight into this one, its command given there maybe still in force.
    return link->PointBeganWithoutStop();
}

void TSynchroRun::PointNotFromRest() {
    TObjSynchro& o = Object;
    if (resent_) {
        const std::string what = CutText(o.PointIndex);
        StopRun();
        ShowRelayNotReset(what);
        return;
    }
    resent_ = true;
    if (!StopAndPause(o.PointIndex)) return;
    StartPoint(true);
}

void TSynchroRun::PointOutputLost() {
    // Sent once more from its start; lost again though the test set answered, the line spoils
    // what goes to it.
    if (resent_) {
        const std::string what = CutText(Object.PointIndex);
        StopRun();
        ShowOutputLost(what);
        return;
    }
    resent_ = true;
    // A point the link stopped (a report of it lost on the line) goes again once the test set
    // took that stop.
    if (!StopTaken(Object.PointIndex, 0)) return;
    StartPoint(false);
}

void TSynchroRun::tmBlincBtTimer() {
    if (caption_ == kStop) {
        Caption("");
        tmBlincBt.SetInterval(kBlinkOffMs);
    } else if (caption_.empty()) {
        Caption(kStop);
        tmBlincBt.SetInterval(kBlinkOnMs);
    }
}

// ---- the link's reports ------------------------------------------------------------------------

void TSynchroRun::ShowInputStates(uint8_t States) {
    TConfigGeneral& c = Object.Config;
    // A state the test set reported after it applied the point's output is the point's.
    if (const TDataModuleCom* link = DataModuleCom; !link || link->CreditStartTime() >= 0)
        closeStateCredited_ = true;
    for (int32_t input : Inputs()) {
        if (input < 0 || input >= 8) continue;
        const int bit = (States >> input) & 1;
        TContact& in = c.BinaryIn[static_cast<size_t>(input)];
        if (bit != in.Present) {
            in.Present = bit;
            View.SetLamp(input, bit == 1);
        }
    }
}

void TSynchroRun::RecordInputEvents() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    // A copy: the lamps may let the link take new reports.
    const std::vector<TBinaryInputEvent> events = link->BinaryInputEvents;
    const double time = link->BinaryInputEventTime;
    const bool credited = link->Credited(time);
    const auto inputs = Inputs();
    for (const TBinaryInputEvent& e : events) {
        if (std::find(inputs.begin(), inputs.end(), e.Input) == inputs.end() || e.Input < 0 ||
            e.Input >= 8)
            continue;
        if (e.Input == Object.InCBClose) {
            closeStateCredited_ = credited;
            if (credited) closeChanged_ = true;
        }
        const int state = e.State > 0 ? 1 : 0;
        TContact& in = Object.Config.BinaryIn[static_cast<size_t>(e.Input)];
        if (state != in.Present) {
            in.Present = state;
            View.SetLamp(e.Input, state == 1);
        }
    }
    // A change the test set saw before it applied the point's output is the point before's.
    if (!link->RegimeActive || !credited) return;
    for (const TBinaryInputEvent& e : events) {
        if (std::find(inputs.begin(), inputs.end(), e.Input) == inputs.end() || e.Input < 0 ||
            e.Input >= 8)
            continue;
        Object.Trips.TripsIn[static_cast<size_t>(e.Input)].push_back(
            {e.State >= 1 ? 1 : 0, time, time});
    }
}

void TSynchroRun::AbortRun() {
    LinkCut(Object.PointIndex);
}

void TSynchroRun::LinkCut(int index) {
    if (RunIdle) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    const std::string what = CutText(index);
    StopRun();
    ShowLinkCut(what);
}

std::string TSynchroRun::CutText(int index) const {
    return SinglePointRun ? CutPointText(-1, 0)
                          : CutPointText(index, static_cast<int>(runPoints_.size()));
}

void TSynchroRun::ResetStartButton() {
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    Caption(kStart);
    View.ShowElapsed("");
}

void TSynchroRun::Caption(const std::string& text) {
    caption_ = text;
    View.SetStartCaption(ActiveStartButton, text);
}
