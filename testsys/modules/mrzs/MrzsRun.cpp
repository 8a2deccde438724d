#include "testsys/modules/mrzs/MrzsRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsTables.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/modules/relays/OvercurrentRun.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/modbus/ModbusChain.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr int kStepTimerMs = 30;
/// The ramp's clock goes on by a tick's length, and by one tick's at most.
constexpr double kRampTickSeconds = kStepTimerMs / 1000.0;
constexpr int kBlinkShownMs = 400;
constexpr int kBlinkBlankMs = 100;
constexpr int kRestorePollMs = 10;
/// The slices a pause is waited in.
constexpr int64_t kPauseSliceMs = 20;
/// An output whose applied report has not come for this long makes the run ask the test set.
constexpr int kOutputReportMs = 1500;
constexpr const char* kStart = "Старт";
constexpr const char* kStop = "Стоп";
/// The longest pause waited between steps, s.
constexpr double kMaxPause = 1000;

bool IsReturnKind(TMRZCStepKind k) {
    return k == 1 || k == 3 || k == 5 || k == 13 || k == 15;
}
/// The kinds whose operation is a watched contact closing from rest: a contact closed when the
/// test set began the step, and never changing, shows nothing. Not the returns (their contact
/// rests closed), the angle sweep (it may begin inside the zone) nor the reclose after the
/// under-frequency signal (the step itself closes that contact before its clock starts).
/// The time of an operation the relay signalled as the test set began the step: the first
/// moment of the step's time that counts as one.
constexpr double kSignalledAtStartS = 1e-5;

bool BeginsAtRest(TMRZCStepKind k) {
    return !IsReturnKind(k) && k != 16 && k != 24;
}
bool IsTwoPhaseKind(TMRZCStepKind k) {
    return (k >= 21 && k <= 24) || (k >= 29 && k <= 36);
}
bool IsZOPKind(TMRZCStepKind k) {
    return k >= 25 && k <= 27;
}
/// The kinds that hold their output fixed (no ramp tick).
bool IsFixedKind(TMRZCStepKind k) {
    return k == 6 || k == 9 || k == 10 || (k >= 17 && k <= 24) || k == 26 || k == 27 ||
           (k >= 29 && k <= 38);
}
/// The kinds whose value ramps by the time of its ticks (the angle sweep steps by its own).
bool IsRampKind(TMRZCStepKind k) {
    return k != 16 && !IsFixedKind(k);
}
double R5(double x) {
    return RoundToDigits(x, 5);
}

}  // namespace

std::string MrzsRestoreFailedText(const std::vector<std::string>& stillOff) {
    std::string text =
        "Уставки устройства не восстановлены после проверки! Устройство может остаться с "
        "отключёнными функциями";
    if (!stillOff.empty()) {
        text += ": ";
        for (size_t k = 0; k < stillOff.size(); ++k) text += (k ? ", " : "") + stillOff[k];
    }
    return text + ". Запишите уставки в устройство командой \"Записать\".";
}

TMrzsRun::TMrzsRun(TObjMRZC& object, TMrzsExchange& exchange, TMrzsPlanGrids& grids,
                   TOvercurrentRun& points, TMrzsRunView& view)
    : tmTimePn(kStepTimerMs),
      tmBlincBt(kBlinkShownMs),
      o_(object),
      exchange_(exchange),
      grids_(grids),
      points_(points),
      view_(view),
      restoreTimer_(kRestorePollMs) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] {
        const bool shown = tmBlincBt.Interval() == kBlinkShownMs;
        view_.ShowStartCaption(shown ? "" : kStop, true);
        tmBlincBt.SetInterval(shown ? kBlinkBlankMs : kBlinkShownMs);
    };
    restoreTimer_.OnTimer = [this] { RestoreTick(); };
    exchange_.SetRunTimer(&tmBlincBt);
    exchange_.OnRunWritten = [this](uint8_t first) { BeginStep(first != 0); };
    // A request of the run that failed cuts it; the link's message becomes the cause.
    exchange_.OnRunFailed = [this](int) { CutRun(""); };
    exchange_.TakeFailureText = [this](const std::string& text) {
        if (report_.Step.empty() && !Restoring()) return false;
        if (report_.Cause.empty())
            report_.Cause = text;
        else if (Restoring())
            report_.Restore = text;  // the run ended otherwise; the relay line failed since
        return true;
    };
    exchange_.OnSequenceEnd = [this](bool failed) {
        if (restoring_) RestoreEnded(failed);
    };
}

TMrzsRun::~TMrzsRun() {
    *alive_ = false;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    restoreTimer_.SetEnabled(false);
    exchange_.SetRunTimer(nullptr);
    exchange_.OnRunWritten = nullptr;
    exchange_.OnRunFailed = nullptr;
    exchange_.TakeFailureText = nullptr;
    exchange_.OnSequenceEnd = nullptr;
    if (handlersInstalled_) RemoveLinkHandlers();
}

double TMrzsRun::Now() const {
    return static_cast<double>(AppLoop().NowMs()) / 1000.0;
}

// ---- the link -----------------------------------------------------------------------------------

void TMrzsRun::InstallLinkHandlers() {
    if (!DataModuleCom) return;
    TDataModuleCom& link = *DataModuleCom;
    link.OnBinaryInputEvents = [this] { RecordBinaryInputEvents(); };
    link.OnRegimeAbort = [this] { AbortRun(); };
    link.OnRunReset = [this] { ResetStartButton(); };
    link.OnBinaryInputState = nullptr;
    link.OnRegimeEnd = nullptr;
    link.OnRunTime = nullptr;
    link.OnRegimeStart = nullptr;
    handlersInstalled_ = true;
}

void TMrzsRun::RemoveLinkHandlers() {
    handlersInstalled_ = false;
    if (!DataModuleCom) return;
    TDataModuleCom& link = *DataModuleCom;
    link.OnBinaryInputEvents = nullptr;
    link.OnRegimeAbort = nullptr;
    link.OnRunReset = nullptr;
    link.OnBinaryOutputState = nullptr;
}

double TMrzsRun::StepStartBefore(double time) {
    const TDataModuleCom* link = DataModuleCom;
    if (!link || link->OutputStepsAC.empty()) return 0;
    const auto& steps = link->OutputStepsAC;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->StartTime >= 0 && it->StartTime <= time) return it->StartTime;
    return std::max(steps.front().StartTime, 0.0);
}

void TMrzsRun::RecordBinaryInputEvents() {
    const TDataModuleCom* link = DataModuleCom;
    if (!link || !link->DeviceRunning || (StepBusy && !confirming_) || !Running) return;
    // What the test set saw before the step's output was out (the contacts of the run or step
    // before, settling) is not the step's operation, however late its report came. The second
    // phase of a step that keeps its output takes its own contacts from phase 1's trip on.
    const bool awaiting = link->OutputAwaitingStart();
    if (awaiting && phase2From_ < 0) return;
    for (const TBinaryInputEvent& e : link->BinaryInputEvents) {
        if (e.Input < 0 || e.Input >= TTripContact::kContactCount) continue;
        if (awaiting && (link->BinaryInputEventTime < phase2From_ ||
                         std::count(phase1Inputs_.begin(), phase1Inputs_.end(), e.Input) > 0))
            continue;
        TTrip t;
        t.State = e.State >= 1 ? 1 : 0;
        t.Time = t.RelTime = link->BinaryInputEventTime;
        o_.Trips.TripsIn[size_t(e.Input)].push_back(t);
    }
}

void TMrzsRun::SetTesterOutput(int output, int state) {
    if (output < 0 || output >= 8) return;
    TContact& c = o_.Config.BinaryOut[size_t(output)];
    c.Enabled = true;
    c.State = c.Present = state ? 1 : 0;
    o_.Config.UpdateBinaryOutputConfig();
}

// ---- starting -----------------------------------------------------------------------------------

bool TMrzsRun::StartScenario(int count) {
    if (Running || count <= 0) return false;
    ScenarioMode = true;
    ObjectIndex = 0;
    ObjectCount = count;
    if (Start()) return true;
    ScenarioMode = false;
    return false;
}

bool TMrzsRun::Start() {
    if (Running) {
        EndRun(0);
        return false;
    }
    if (exchange_.Busy() || !exchange_.StatusText().empty() || Restoring()) {
        ShowError(kMrzsUpdatingText);
        return false;
    }
    if (!exchange_.EnsurePort()) {  // a port that was lost is opened again
        ShowError(exchange_.NoPortText());
        return false;
    }
    // No output of the run goes to the test set while the user's link switch is off.
    if (!LinkSwitchLetsRunStart()) return false;
    TDataModuleCom* link = DataModuleCom;
    if (!link || !link->LinkUp()) {
        ShowWarning(NoLinkPortText());
        return false;
    }
    if (ScenarioMode) {
        if (!LoadScenarioObject || !LoadScenarioObject(ObjectIndex)) return false;
        view_.ShowObjectNumber(std::to_string(ObjectIndex + 1));
    } else {
        view_.ShowObjectNumber("");
    }

    Switches.Start(o_);
    Stopped = false;
    StepBusy = false;
    Completed = false;
    relayTouched_ = false;
    pairAgain_ = false;
    restClosed_ = InputsClosedAtRest(link);
    BlockingOutput = StartOutput = -1;
    PreviousKind = -1;
    o_.StepNumber = 0;
    o_.StepCount = o_.CountPlannedSteps();
    SelectStepWithFaultType(false);
    if (!SkipEmptyTimeCharacteristic() || o_.StepKind < 0) {
        if (o_.FaultType == 7) o_.FaultType = o_.SavedTypKZ;
        return false;  // nothing the plan gives can run
    }
    report_ = {};
    endBoxHold_.reset();
    ClearPlannedResults();
    view_.ShowStepKindPage(o_.StepKind);
    o_.Trips.ClearTrips();
    TripTime = 0;
    o_.Tripped = false;
    StepTimeLimit = o_.GetStepTime();
    stepStart_ = Now();

    Running = true;
    PagesUnlocked = false;
    view_.EnableRunControls(false);
    view_.ShowStartCaption(kStop, true);
    link->StopSent = false;
    link->RegimeActive = true;
    link->DeviceRunning = true;
    link->ComTimer.SetEnabled(false);
    link->ArmWatchdog();
    tmBlincBt.SetInterval(kBlinkShownMs);
    tmBlincBt.SetEnabled(true);
    PrepareDeviceForStep(true);
    return true;
}

void TMrzsRun::ClearPlannedResults() {
    bool points = false;
    for (TMRZCStepKind k : o_.PlannedStepKinds()) {
        ClearMrzsStepResult(o_, k);
        points = points || k == 6;
    }
    if (points) o_.ClearResults(0);
    EvaluateMrzsResults(grids_, o_, DeviceRangeTable.UMaxAC);
    view_.ShowResults();
}

void TMrzsRun::SelectStepWithFaultType(bool restoreAfter) {
    if (restoreAfter && IsZOPKind(PreviousKind)) o_.FaultType = o_.SavedTypKZ;
    o_.SelectStep();
    if (IsZOPKind(o_.StepKind)) {
        o_.SavedTypKZ = o_.FaultType;
        o_.FaultType = 7;  // negative sequence
    }
}

bool TMrzsRun::SkipEmptyTimeCharacteristic() {
    while (o_.StepKind == 6 && o_.Points.empty()) {
        if (o_.StepNumber >= o_.StepCount - 1) return false;
        ++o_.StepNumber;
        const TMRZCStepKind was = PreviousKind;
        PreviousKind = 6;
        SelectStepWithFaultType(true);
        PreviousKind = was;
    }
    return true;
}

// ---- preparing and beginning a step -------------------------------------------------------------

void TMrzsRun::PrepareDeviceForStep(bool first) {
    if (Stopped) return;
    const bool firmware51 = IsRelayVersion51(o_.FirmwareText());
    std::vector<uint16_t> queue;
    if (MrzsStepRewritesRelay(o_.Variant, o_.StepKind)) {
        exchange_.SetStatusText(kMrzsChangingSettingsText);
        queue = MrzsPrepareStep(o_, Switches, o_.StepKind, firmware51);
    }
    if (queue.empty()) {
        exchange_.SetStatusText("");
        BeginStep(first);
        return;
    }
    if (exchange_.StartQueuedWrite(queue, first ? 1 : 0)) {
        relayTouched_ = true;
        return;
    }
    // Nothing went out: the relay line is not usable (it cuts the run) or a value does not
    // fit (its message was shown).
    exchange_.SetStatusText("");
    if (exchange_.PortFailed())
        CutRun(exchange_.NoPortText());
    else
        EndRun(0);
}

void TMrzsRun::ShowValue() {
    ShowValueOf(o_.ValueNow);
}

void TMrzsRun::ShowValueOf(double value) {
    std::string prefix, unit;
    o_.GetStepValuePrefix(prefix);
    o_.GetStepValueUnit(unit);
    view_.ShowStepValue(prefix, std::isfinite(value) ? FormatFixed(value, 3) : "", unit, true);
}

bool TMrzsRun::SendFault(bool live) {
    if (EndedBySwitch()) return false;
    ShowValue();
    o_.BuildFaultDiagram();
    lastMeant_ = 0;
    for (int k = 0; k < 6; ++k)
        if (o_.FaultRegime.Phase(k).Value > 0) lastMeant_ |= 1 << k;
    // The step's value goes with it, to be read back at a trip.
    if (DataModuleCom) DataModuleCom->NextStepValue = o_.ValueNow;
    lastUnsent_ = !o_.FaultRegime.SendOutputs(live);
    if (!lastUnsent_) {
        sentValue_ = o_.ValueNow;
        return true;
    }
    // The window shows what the test set has: the value that went out last in the step.
    if (Running) ShowValueOf(sentValue_);
    return false;
}

bool TMrzsRun::EndedBySwitch() {
    if (LinkEnabled || !Running) return false;
    // The user switched the link off: the test set stops, and nothing of the step is judged.
    CutRun(LinkSwitchedOffText(), true);
    return true;
}

bool TMrzsRun::StepOutputOn() const {
    if (lastUnsent_) return false;
    const TDataModuleCom* link = DataModuleCom;
    if (lastMeant_ == 0 || !link) return true;  // the step puts out nothing
    // The test set runs an AC output, and the last it reported applied is the step's, with
    // every quantity the step asks for.
    if (link->OutputKind != 1 || link->OutputStepsAC.empty()) return false;
    const TOutputStepAC& last = link->OutputStepsAC.back();
    if (last.StartTime < 0) return false;
    for (int k = 0; k < 6; ++k)
        if ((lastMeant_ >> k & 1) != 0 && !(last.Outputs[size_t(k)].Magnitude > 0)) return false;
    return true;
}

double TMrzsRun::ValueAt(double time) const {
    // The step the test set had out when the contact changed: the ramp may have gone on by
    // the time a slow line brings the report.
    if (const TDataModuleCom* link = DataModuleCom)
        if (const TOutputStepAC* step = link->OutputStepACAt(time);
            step && std::isfinite(step->RunValue))
            return step->RunValue;
    return o_.ValueNow;
}

bool TMrzsRun::TestSetConfirms(bool inItsTime) {
    // The test set's answer comes behind whatever it reported before: the events it brings are
    // recorded meanwhile, the ticks wait.
    const auto alive = alive_;
    StepBusy = true;
    confirming_ = true;
    const bool answers = inItsTime
                             ? TestSetConfirmsNoTripInItsTime(
                                   DataModuleCom, [this, alive] { return *alive && !Stopped; })
                             : TestSetConfirmsNoTrip(DataModuleCom);
    if (!*alive) return false;
    confirming_ = false;
    if (Stopped) return false;
    if (!answers) {
        LinkCut();
        return false;
    }
    StepBusy = false;
    return true;
}

bool TMrzsRun::NoLateTrip() {
    // Once the test set has run the step for its time by its own clock.
    if (!TestSetConfirms(true)) return false;
    // "No operation" is no result for a relay that did not get the step's output: one the
    // test set never took, one that never left the program, or one the test set does not run
    // (it stopped or restarted meanwhile) or took as zero where the step asks for a quantity.
    if ((DataModuleCom && DataModuleCom->DropUntakenOutputs()) || !StepOutputOn()) {
        StepOutputLost();
        return false;
    }
    CaptureTrip();
    return !o_.Tripped;
}

bool TMrzsRun::OutputMissing() {
    if (!DataModuleCom || !DataModuleCom->OutputReportOverdue(kOutputReportMs)) return false;
    if (!TestSetConfirms(false)) return true;
    TDataModuleCom* link = DataModuleCom;
    if (!link || !link->DropUntakenOutputs()) return false;
    StepOutputLost();
    return true;
}

void TMrzsRun::StepOutputLost() {
    // A step with an output the test set never took (a ramp's step passed over included, or
    // the test set stopped to bring it back from noise) gives no value: it goes again from a
    // stop, once; a return step together with its pick-up step. The second time the run is cut:
    // the test set answered, so the line spoils what goes to it.
    if (resent_ || pairAgain_) {
        CutRun(OutputLostHeadline(), true);
        return;
    }
    (IsReturnKind(o_.StepKind) ? pairAgain_ : resent_) = true;
    GoAgainFromStop();
}

bool TMrzsRun::BeganWithoutRest() {
    const TDataModuleCom* link = DataModuleCom;
    if (startLooked_ || !link) return false;
    const int inputs = link->CreditStartInputs();
    if (inputs < 0) return false;  // the step's start is not reported yet
    startLooked_ = true;
    closedAtStart_.clear();
    signalledAtStart_ = false;
    if (BeginsAtRest(o_.StepKind)) {
        TOpenArrayInt watched;
        o_.GetWatchedInputs(watched);
        // A contact that carries the function the step drives closes with the step's own
        // binary output, which the test set holds (and the relay may signal) before it takes
        // the step's output: no contact left closed, and where the step watches that signal,
        // its operation.
        TOpenArrayInt driven;
        if (const TMrzsStepKindInfo* s = MrzsStepKind(o_.StepKind); s && s->Driven >= 0) {
            TOpenArrayInt outputs;
            o_.ListOutputsWithFunction(s->Driven, outputs);
            for (int i : outputs) driven.push_back(o_.BIOut[size_t(i)]);
        }
        for (int input : watched) {
            if (input < 0 || input >= 8 || (inputs >> input & 1) == 0 ||
                (restClosed_ >> input & 1) != 0)
                continue;
            if (std::find(driven.begin(), driven.end(), input) == driven.end())
                closedAtStart_.push_back(input);
            else
                signalledAtStart_ = true;
        }
    }
    // The stop before the step never reached the test set: the relay went from the output
    // before straight into this step.
    return link->PointBeganWithoutStop();
}

bool TMrzsRun::StuckClosed() const {
    // A contact closed at the start that opened within the step may close again: that closing
    // is the operation.
    return std::any_of(closedAtStart_.begin(), closedAtStart_.end(),
                       [this](int input) { return o_.Trips.TripsIn[size_t(input)].empty(); });
}

void TMrzsRun::StepNotFromRest() {
    // The relay did not rest when the test set began the step: the stop before it never
    // reached the test set, or a contact the step watches was closed then and stayed so.
    // Neither a value nor "no operation" can be told from it: the step goes again from a stop
    // once, else the run ends saying so.
    if (restedAgain_) {
        CutRun(kRelayNotResetText, true);
        return;
    }
    restedAgain_ = true;
    GoAgainFromStop();
}

void TMrzsRun::GoAgainFromStop() {
    StepBusy = true;
    if (DataModuleCom) DataModuleCom->SendStopCommand();
    exchange_.SetStatusText(kMrzsPauseText);
    // The step begins once the test set took the stop.
    const auto alive = alive_;
    const double pauseS =
        std::isfinite(o_.TPauseStep) ? std::clamp(o_.TPauseStep, 0.0, kMaxPause) : 0;
    const TStopWord word = PauseAfterStop(
        DataModuleCom, static_cast<unsigned>(std::lround(pauseS * 1000)),
        [this](unsigned ms) { return Pause(ms / 1000.0); },
        [this, alive] { return *alive && !Stopped; });
    if (word == TStopWord::Ended) return;
    if (word == TStopWord::NotStopped) {
        // Nothing begins over a step the test set runs on: the line lost every send of the
        // stop. The run ends at once with the link's box as its own, which says what the test
        // set answered to the stop of the run's end: one that took it is stopped.
        if (!Running) return;
        if (TDataModuleCom* link = DataModuleCom) endBoxHold_.emplace(*link);
        CutRun(kLineNoiseText, true, true);
        return;
    }
    if (!TestSetAnswers(DataModuleCom)) {
        LinkCut();
        return;
    }
    if (IsReturnKind(o_.StepKind)) {
        // The return goes on from the level its pick-up step reaches, which no stop keeps: the
        // pick-up step, the one before it in the plan, goes first.
        --o_.StepNumber;
        SelectStepWithFaultType(false);
        view_.ShowStepKindPage(o_.StepKind);
        StepTimeLimit = o_.GetStepTime();
    }
    redoing_ = true;
    BeginStep(false);
    redoing_ = false;
}

int TMrzsRun::FirstDrivenOutput() const {
    TOpenArrayInt outputs;
    o_.GetDrivenOutputs(outputs);
    return outputs.empty() ? -1 : outputs.front();
}

void TMrzsRun::DriveBlockingOutput() {
    BlockingOutput = FirstDrivenOutput();
    if (BlockingOutput >= 0) SetTesterOutput(BlockingOutput, 1);
    StepBusy = false;
}

void TMrzsRun::BlockingStep(double valueEnd) {
    StepBusy = true;
    o_.ValueEnd = valueEnd;
    DriveBlockingOutput();
}

void TMrzsRun::StartTwoPhases() {
    o_.StepPhase = 1;
    Phase1Time = Phase2Time = 0;
}

bool TMrzsRun::Pause(double seconds) {
    const auto alive = alive_;
    const double ms = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxPause) * 1000 : 0;
    // In slices: a run that ends meanwhile (the link lost, the user's Stop) waits no further,
    // and the box of its end opens at once.
    EventLoop& loop = AppLoop();
    for (const int64_t end = loop.NowMs() + std::llround(ms); loop.NowMs() < end;) {
        loop.Delay(static_cast<unsigned>(std::min<int64_t>(end - loop.NowMs(), kPauseSliceMs)));
        if (!*alive || Stopped) return false;
    }
    return *alive && !Stopped;
}

void TMrzsRun::BeginStep(bool first) {
    if (Stopped || !Running) return;
    StepBusy = false;
    ++stepRuns_;
    if (!redoing_) resent_ = restedAgain_ = false;
    if (!IsReturnKind(o_.StepKind)) sentValue_ = std::numeric_limits<double>::quiet_NaN();
    startLooked_ = false;
    holding_ = false;
    closedAtStart_.clear();
    signalledAtStart_ = false;
    phase2From_ = -1;
    phase1Inputs_.clear();
    // The step's clock starts now, after the relay was prepared. What the test set reported
    // meanwhile (a contact of the step or the run before still settling) is not this step's.
    stepStart_ = Now();
    stepElapsed_ = rampElapsed_ = 0;
    // A return step goes on from its pick-up step's level: a test set stopped meanwhile
    // (brought back from noise between the steps) holds none. The box says what the line did,
    // so this comes before the step's crediting forgets it.
    if (IsReturnKind(o_.StepKind) && DataModuleCom && DataModuleCom->StoppedSinceLastOutput()) {
        StepOutputLost();
        return;
    }
    // The step's contact changes are those the test set sees once it has applied the step's
    // first output, the return steps' first ramp tick included.
    if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
    o_.Trips.ClearTrips();
    o_.Tripped = false;
    TripTime = 0;
    if (first) {
        runStart_ = stepStart_;
        tmTimePn.SetEnabled(true);
    }
    exchange_.SetStatusText("");
    std::string name;
    o_.GetStepName(name);
    exchange_.SetStatusText(name);
    o_.ValueBegin = 0;
    const auto orElse = [](double x, double y) { return x > 0 ? x : y; };
    const TMRZCStepKind k = o_.StepKind;
    switch (k) {
        case 0:
            o_.ValueEnd = 1.2 * o_.Iust1;
            break;
        case 2:
            o_.ValueEnd = 1.2 * o_.Iust2;
            break;
        case 4:
            o_.ValueEnd = 1.2 * o_.Iust3;
            break;
        case 6: {
            if (!redoing_) o_.CurrentPoint = first || PreviousKind != 6 ? 0 : o_.CurrentPoint + 1;
            const double i = RoundToDigits(o_.Points[size_t(o_.CurrentPoint)].Current, 3);
            o_.TestCurrent = i;
            o_.ValueEnd = i;
            view_.ShowPointStarted(o_.CurrentPoint);
            break;
        }
        case 7:
        case 37:
            BlockingStep(1.2 * orElse(o_.ITrip2, o_.Iust2));
            break;
        case 8:
            o_.ValueEnd = 1.2 * orElse(o_.ITrip2, o_.Iust2);
            break;
        case 9:
            BlockingStep(1.2 * orElse(o_.ITrip1, o_.Iust1));
            break;
        case 10:
            BlockingStep(1.2 * orElse(o_.ITrip2, o_.Iust2));
            break;
        case 12:
            o_.ValueEnd = 1.2 * o_.Iust3I0;
            break;
        case 14:
            o_.ValueEnd = 1.2 * o_.Ust3U0;
            break;
        case 16:
            StepBusy = true;
            o_.SweepDir = 1;
            break;
        case 17:
            o_.ValueEnd = 1.2 * orElse(o_.I0Trip, o_.Iust3I0);
            break;
        case 18:
            o_.ValueEnd = 1.2 * orElse(o_.U0Trip, o_.Ust3U0);
            break;
        case 20:
            StepBusy = true;
            DriveBlockingOutput();
            break;
        case 21:
        case 22:
        case 23:
        case 29:
        case 30:
        case 31:
        case 33:
        case 34:
        case 35: {
            StartTwoPhases();
            const int stage = k <= 23 ? k - 21 : (k - 29) % 4;
            const double trips[3] = {o_.ITrip1, o_.ITrip2, o_.ITrip3};
            const double sets[3] = {o_.Iust1, o_.Iust2, o_.Iust3};
            o_.ValueEnd = 1.2 * orElse(trips[stage], sets[stage]);
            break;
        }
        case 24: {
            StepBusy = true;
            StartTwoPhases();
            o_.ValueEnd = 0;
            StartOutput = FirstDrivenOutput();
            break;
        }
        case 25:
            o_.ValueEnd = 1.2 * o_.KustZOP;
            break;
        case 26:
            o_.ValueEnd = 1.2 * orElse(o_.KTripZOP, o_.KustZOP);
            break;
        case 27:
            BlockingStep(1.2 * orElse(o_.KTripZOP, o_.KustZOP));
            break;
        case 28:
            BlockingStep(1.2 * o_.IustPRVV);
            break;
        case 32:
        case 36: {
            StepBusy = true;
            StartTwoPhases();
            o_.ValueEnd = 1.2 * o_.IustPRVV;
            StartOutput = FirstDrivenOutput();
            if (StartOutput >= 0) SetTesterOutput(StartOutput, 1);
            StepBusy = false;
            break;
        }
        case 38:
            BlockingStep(0);
            break;
        default:  // 1, 3, 5, 11, 13, 15, 19
            break;
    }
    // The return steps go on from the level their pick-up step reached.
    if (!IsReturnKind(k)) {
        o_.SetStepOutput(false, 1, 0, 0);
        // Going again the step starts from the stop, as it does after a test set brought back
        // from noise between steps: its output is a new one.
        const bool stopped = DataModuleCom && DataModuleCom->StoppedSinceLastOutput();
        SendFault(!first && !redoing_ && !stopped);
        if (!Running) return;  // the link switch or the link ended the run
    } else {
        ShowValue();
    }

    if (k == 16) {
        // The sweep begins once the relay has had its first angle for the pause (the ticks).
        holding_ = true;
        exchange_.SetStatusText(kMrzsPauseText);
        StepBusy = false;
    } else if (k == 24) {
        if (StartOutput < 0) {
            StepBusy = false;
            return;
        }
        SetTesterOutput(StartOutput, 1);
        if (!PauseBetweenPhases(name)) return;
        SetTesterOutput(StartOutput, 0);
        StepBusy = false;
    }
}

bool TMrzsRun::HoldOver() {
    const TDataModuleCom* link = DataModuleCom;
    if (lastUnsent_ || (link && link->CreditStartTime() == kStepStartLost)) {
        // The output the relay is to hold never left the program, or its start will never be
        // reported: the pause cannot be counted.
        StepOutputLost();
        return false;
    }
    // The test set's clock stood at least at its time of the output's start when its report
    // came: counted from that report, the relay has the output for at least the pause.
    const int64_t from = link ? link->CreditStartArrivedMs() : std::llround(stepStart_ * 1000);
    const double pause =
        std::isfinite(o_.TPauseStep) ? std::clamp(o_.TPauseStep, 0.0, kMaxPause) : 0;
    if (from < 0 || AppLoop().NowMs() < from + std::llround(pause * 1000)) return false;
    holding_ = false;
    std::string name;
    o_.GetStepName(name);
    exchange_.SetStatusText(name);
    o_.Trips.ClearTrips();
    o_.Tripped = false;
    return true;
}

bool TMrzsRun::PauseBetweenPhases(const std::string& name) {
    exchange_.SetStatusText(kMrzsPauseText);
    if (!Pause(o_.TPauseStep)) return false;
    exchange_.SetStatusText(name);
    o_.Trips.ClearTrips();
    o_.Tripped = false;
    return true;
}

// ---- the step timer -----------------------------------------------------------------------------

void TMrzsRun::CaptureTrip() {
    if (StepBusy) return;
    if (signalledAtStart_ && !o_.Tripped) {
        // The relay signalled the step's own drive as the test set began the step.
        TripTime = kSignalledAtStartS;
        TripState = 1;
        o_.Tripped = true;
        return;
    }
    TOpenArrayInt watched;
    o_.GetWatchedInputs(watched);
    // A step that raises its value from zero finds the relay at rest: a contact opening ends
    // an operation from before it (the relay still held by the run or step before), and the
    // pick-up is the closing that follows.
    const TMrzsStepKindInfo* info = MrzsStepKind(o_.StepKind);
    const bool rising =
        info && (info->Start == TMrzsStart::IBegin || info->Start == TMrzsStart::UBegin);
    const auto operation = [rising](const TTrip& t) { return !rising || t.State == 1; };
    const TTripList* trips = nullptr;
    for (int input : watched)
        if (input >= 0 && input < TTripContact::kContactCount &&
            std::any_of(o_.Trips.TripsIn[size_t(input)].begin(),
                        o_.Trips.TripsIn[size_t(input)].end(), operation)) {
            trips = &o_.Trips.TripsIn[size_t(input)];
            break;
        }
    if (!trips) return;
    if (o_.StepKind == 6) {
        // The operate time counts from the test-set step that applied the point's current.
        double start = 0;
        if (const TDataModuleCom* link = DataModuleCom; link && !link->OutputStepsAC.empty()) {
            start = link->OutputStepsAC.back().StartTime;
            if (start < 0) return;  // not reported yet: wait
        }
        for (const TTrip& t : *trips)
            if (t.Time > start) {
                TripTime = t.Time - start;
                o_.Tripped = true;
                return;
            }
        return;
    }
    const TTrip& first = *std::find_if(trips->begin(), trips->end(), operation);
    TripTime = first.Time;
    TripState = first.State;
    o_.Tripped = true;
}

void TMrzsRun::tmTimePnTimer() {
    if (!Running || EndedBySwitch()) return;
    const double previous = stepElapsed_;
    stepElapsed_ = Now() - stepStart_;
    const double dt = stepElapsed_ - previous;
    view_.ShowElapsed(FormatFixed(Now() - runStart_, 3) + " c");
    if (StepBusy) return;
    if (OutputMissing()) return;
    if (BeganWithoutRest()) {
        StepNotFromRest();
        return;
    }
    if (holding_ && !HoldOver()) return;
    CaptureTrip();
    const TMRZCStepKind k = o_.StepKind;
    const auto alive = alive_;

    if (k == 16) {
        if (o_.Tripped) {
            StepBusy = true;
            o_.Tripped = false;
            const double angle = NormalizeAngle360(ValueAt(TripTime));
            if (o_.PhiEvent1 == -1) {
                o_.PhiEvent1 = angle;
                o_.PhiEvent1Input = TripState;
            } else if (o_.PhiEvent2 == -1) {
                o_.PhiEvent2 = angle;
                o_.PhiEvent2Input = TripState;
            }
            if (!Pause(1.0)) return;
            o_.Trips.ClearTrips();
            StepBusy = false;
        } else if (o_.SweepDir == 1 && R5(o_.ValueNow) >= 360) {
            // The sweep's last events may still be on a slow line: the next tick takes them.
            if (!NoLateTrip() || !StoredAndGoingOn()) return;
            o_.SweepDir = 2;
            o_.PhiAccum = 0;
            o_.SetStepOutput(true, 1, dt, stepElapsed_);
            SendFault(true);
            StepBusy = false;
        } else if (o_.SweepDir != 2 || R5(o_.ValueNow) > 0) {
            o_.SetStepOutput(true, 5, dt, stepElapsed_);
            if (R5(o_.ValuePrev) != R5(o_.ValueNow)) SendFault(true);
        } else {
            if (!NoLateTrip() || !StoredAndGoingOn()) return;
            FinishStep();
        }
        return;
    }

    // A ramp waits for its clock: a tick that comes late (the program busy) moves it on by one
    // tick's worth, so that no value is ever taken at a step coarser than the ramp's own. The
    // ramp's time limit counts on that clock, so that it still reaches its end.
    const bool ramp = IsRampKind(k);
    const double rampDt = std::min(dt, kRampTickSeconds);
    if (ramp) rampElapsed_ += rampDt;
    if (o_.Tripped || (ramp ? rampElapsed_ : stepElapsed_) >= StepTimeLimit) {
        // No trip: a result only while the test set still answers (a silent one reports none),
        // and after a trip that a slow line held back has come in.
        const unsigned stepRun = stepRuns_;
        if (!o_.Tripped) NoLateTrip();
        if (!*alive || Stopped || stepRuns_ != stepRun) return;
        // Nor for a step whose contact was closed throughout: no operation could show.
        if (!o_.Tripped && StuckClosed()) {
            StepNotFromRest();
            return;
        }
        StepBusy = true;
        if (!o_.Tripped) TripTime = 0;
        if (o_.Tripped && IsTwoPhaseKind(k)) {
            if (o_.StepPhase == 1) {
                o_.Tripped = false;
                Phase1Time = TripTime;
                TripTime = 0;
                TOpenArrayInt phase1Inputs;
                o_.GetWatchedInputs(phase1Inputs);
                o_.Trips.ClearTrips();
                closedAtStart_.clear();  // the second phase's contacts are new
                o_.StepPhase = 2;
                StepBusy = false;
                // The second phase's changes are those after the test set applied its output.
                if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
                if (k >= 21 && k <= 23) {  // the breaker opened: the current goes
                    o_.SetStepOutput(false, 2, 0, 0);
                } else {
                    // The output stays; it goes once more to mark where the phase begins.
                    // Phase 1's contact still bouncing until then is phase 1's; the phase's
                    // own contacts count from phase 1's trip on, as its time does.
                    phase2From_ = Phase1Time;
                    phase1Inputs_ = std::move(phase1Inputs);
                }
                SendFault(true);
                return;
            }
            if (k >= 21 && k <= 23)
                Phase2Time = TripTime - StepStartBefore(TripTime);
            else
                Phase2Time = TripTime;
            if ((k == 24 || k == 32 || k == 36) && StartOutput >= 0) {
                SetTesterOutput(StartOutput, 0);
                StartOutput = -1;
            }
        }
        if ((k == 7 || k == 9 || k == 10 || k == 20 || k == 27 || k == 28 || k == 37 || k == 38) &&
            BlockingOutput >= 0) {
            SetTesterOutput(BlockingOutput, 0);
            BlockingOutput = -1;
        }
        bool passed = true;
        if (k == 6) {
            points_.SingleMode = 0;
            points_.MeasuredTime = o_.Tripped ? TripTime : 0;
            points_.TrippedBeforeFault = false;
            passed = points_.StorePointResult();
        } else {
            passed = StoreStepResult();
        }
        if (!*alive || Stopped) return;
        if (!passed && o_.StopOnMinusRes) {
            EndRun(0);
            return;
        }
        FinishStep();
        return;
    }

    // A ramp tick: the output moves by the tick's length.
    if (ramp) {
        o_.SetStepOutput(false, 5, rampDt, rampElapsed_);
        if (R5(o_.ValuePrev) != R5(o_.ValueNow)) SendFault(true);
    }
}

bool TMrzsRun::StoredAndGoingOn() {
    const auto alive = alive_;
    StepBusy = true;
    if (!StoreStepResult() && o_.StopOnMinusRes) {
        EndRun(0);
        return false;
    }
    return *alive && !Stopped;
}

void TMrzsRun::FinishStep() {
    const bool lastPoint =
        o_.StepKind != 6 || o_.CurrentPoint + 1 >= static_cast<int>(o_.Points.size());
    if (o_.StepNumber + 1 >= o_.StepCount && lastPoint) {
        RunToEnd();
        return;
    }
    EndStep();
}

bool TMrzsRun::StoreStepResult() {
    // A value measured at a trip is the one the test set had out then.
    const double reached = o_.ValueNow;
    if (TripTime > 0 && o_.StepKind != 6) o_.ValueNow = ValueAt(TripTime);
    TMrzsStepMeasurement m;
    m.Tripped = TripTime > 0;
    m.OperateTime = TripTime - StepStartBefore(TripTime);
    m.Phase1Time = Phase1Time;
    m.Phase2Time = Phase2Time;
    TOpenArrayInt watched;
    o_.GetWatchedInputs(watched);
    m.Watched = !watched.empty();
    StoreMrzsStepResult(o_, m);
    o_.ValueNow = reached;  // the next step starts from where the ramp got to
    o_.HasResults = true;
    const bool passed = EvaluateMrzsResults(grids_, o_, DeviceRangeTable.UMaxAC);
    view_.ShowResults();
    return passed;
}

// ---- ending a step and the run ------------------------------------------------------------------

void TMrzsRun::EndStep() {
    const TMRZCStepKind k = o_.StepKind;
    PreviousKind = k;
    if (IsReturnKind(k)) pairAgain_ = false;
    if (k == 0 || k == 2 || k == 4 || k == 12 || k == 14)
        o_.SetStepOutput(false, 4, 0, 0);  // the return step starts from here
    else if (k != 11 && k != 24)
        o_.SetStepOutput(false, 2, 0, 0);
    SendFault(true);
    if (!Running) return;

    exchange_.SetStatusText(kMrzsPauseText);
    double pause = o_.TPauseStep;
    if (k == 6)
        pause = o_.PauseTime;
    else if (k >= 21 && k <= 24)
        pause = o_.TPauseStep + std::max(o_.TBlockAPV1, o_.TBlockAPV2);
    if (!Pause(pause)) return;
    if (!TestSetAnswers(DataModuleCom)) {
        LinkCut();
        return;
    }

    const bool pointsLeft = k == 6 && o_.CurrentPoint + 1 < static_cast<int>(o_.Points.size());
    if (!pointsLeft) {
        if (k == 6) view_.HidePointMarker();
        ++o_.StepNumber;
        SelectStepWithFaultType(true);
        if (o_.StepKind == 6 && o_.Points.empty()) {
            if (!SkipEmptyTimeCharacteristic()) {
                RunToEnd();
                return;
            }
        }
    }
    view_.ShowStepKindPage(o_.StepKind);
    o_.Trips.ClearTrips();
    StepTimeLimit = o_.GetStepTime();
    TripTime = 0;
    o_.Tripped = false;
    stepStart_ = Now();
    stepElapsed_ = rampElapsed_ = 0;
    PrepareDeviceForStep(false);
}

void TMrzsRun::RunToEnd() {
    EndRun(1);
    if (DataModuleCom) DataModuleCom->SayIfSilent({});
}

void TMrzsRun::StopByUser() {
    // A test set that does not answer the stop is said, with the step it cut.
    const std::string what = CutStepText(o_.StepNumber + 1, o_.StepCount);
    EndRun(0);
    if (DataModuleCom) DataModuleCom->SayIfSilent(what);
}

void TMrzsRun::AbortRun() {
    LinkCut();
}

void TMrzsRun::LinkCut() {
    if (!Running) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    // Its headline is decided when the box opens, after the relay got its switches back.
    CutRun(kNoLinkText, true);
}

void TMrzsRun::CutRun(const std::string& cause, bool warning, bool stopNotTaken) {
    if (!Running) return;
    report_ = {cause, CutStepText(o_.StepNumber + 1, o_.StepCount), warning, {}, stopNotTaken};
    EndRun(0);
}

bool TMrzsRun::EndUrgent() const {
    // What the test set may still have on, or its silence, is said at once; the relay line's
    // own failures come with the restore's.
    return DataModuleCom && !report_.Said &&
           (report_.Cause == kNoLinkText || report_.StopNotTaken ||
            report_.Cause == kRelayNotResetText);
}

void TMrzsRun::SayEndNow() {
    // The box opens at the first turn of the loop that holds no wait, the relay's restore going
    // on under it, and says what the run's end found then.
    report_.Said = true;
    if (report_.Cause == kNoLinkText) DataModuleCom->SilenceSaid();
    const TEndReport r = report_;
    const auto alive = alive_;
    DataModuleCom->ShowWhenFree(r.Warning ? MsgKind::Warning : MsgKind::Error, [this, alive, r] {
        if (!*alive) return std::string();
        endBoxHold_.reset();
        return EndReportText(r, {});
    });
}

std::string TMrzsRun::EndReportText(const TEndReport& r, const std::string& restoreFailed) {
    // Said as the link knows it now: a step begun without rest after stops the test set never
    // took, a test set silent still and what it may have on, a test set said not stopped that
    // took a stop since (the one of the run's end, once its check has ended), which this box
    // then says stopped.
    bool stoppedSince = false;
    std::string notTaken;
    if (TDataModuleCom* link = DataModuleCom; link && r.StopNotTaken) {
        // Decided on the test set's answer to the stop of the run's end, not once the check
        // has sent it again: outputs that may be on are said at once.
        if (link->StopUnconfirmed()) link->AwaitStopAnswer();
        stoppedSince = link->TakeStoppedAfterAll();
        if (!stoppedSince && r.Cause == kLineNoiseText) notTaken = StopNotTakenHeadline();
    }
    const std::string cause = stoppedSince                    ? std::string(kLineNoiseText)
                              : !notTaken.empty()             ? notTaken
                              : r.Cause == kRelayNotResetText ? RelayNotResetHeadline()
                              : r.Cause == kNoLinkText        ? LinkCutHeadline()
                                                              : r.Cause;
    std::string text;
    for (const std::string* line : {&cause, &r.Step, &restoreFailed})
        if (!line->empty()) text += (text.empty() ? "" : "\n") + *line;
    return text;
}

void TMrzsRun::ShowEndReport(const std::string& restoreFailed) {
    const TEndReport r = std::exchange(report_, {});
    if (r.Said) {
        // The run's box is said, or about to be (it lets the link's boxes go then): only what
        // the restore left follows it.
        if (!restoreFailed.empty() && DataModuleCom)
            DataModuleCom->ShowWhenFree(MsgKind::Error, [restoreFailed] { return restoreFailed; });
        return;
    }
    endBoxHold_.reset();
    const std::string text = EndReportText(r, restoreFailed);
    if (text.empty()) return;
    if (r.Warning && restoreFailed.empty())
        ShowWarning(text);
    else
        ShowError(text);
}

void TMrzsRun::ResetStartButton() {
    if (Running) {
        // The test set dropped the run: nothing more comes from it.
        EndRun(0);
        return;
    }
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    view_.ShowStartCaption(kStart, false);
    view_.ShowElapsed("");
}

void TMrzsRun::EndRun(int code) {
    if (!Running) return;
    const bool scenario = ScenarioMode;
    Stopped = true;
    Running = false;
    Completed = code == 1;
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);

    if (TDataModuleCom* link = DataModuleCom) {
        if (!link->PortUnusable) {
            link->StopSent = true;
            try {
                link->SendByte(CmdStop);
            } catch (const SerialPortError&) {
            }
        }
        link->DeviceRunning = false;
        link->RegimeActive = false;
        // No step is under way any more: the link's own boxes may open again.
        link->CreditEverything();
        link->SetOutputKind(0);
        link->ComTimer.SetEnabled(true);
        link->TimerControlConnectInActiveRegim.SetEnabled(false);
    }
    // No tester output stays on.
    for (int* output : {&BlockingOutput, &StartOutput})
        if (*output >= 0) {
            SetTesterOutput(*output, 0);
            *output = -1;
        }
    if (o_.FaultType == 7) o_.FaultType = o_.SavedTypKZ;

    PagesUnlocked = true;
    StepBusy = false;
    exchange_.SetStatusText("");
    view_.EnableRunControls(true);
    view_.ShowObjectNumber("");
    view_.ShowStepValue("", "", "", false);
    view_.ShowStartCaption(kStart, false);
    if (o_.StepKind == 6) view_.HidePointMarker();
    view_.ShowElapsed("");

    // The relay gets its switches back.
    const bool firmware51 = IsRelayVersion51(o_.FirmwareText());
    std::vector<std::string> stillOff = Switches.StillOff();
    std::vector<uint16_t> registers = MrzsRestoreSwitches(o_, Switches, firmware51);
    view_.ShowSwitches();
    if (relayTouched_) StartRestore(std::move(registers), std::move(stillOff));

    if (scenario) {
        if (code == 1 && AddObjectProtocol) AddObjectProtocol(ObjectIndex);
        if (code == 1 && ObjectIndex + 1 < ObjectCount) {
            ++ObjectIndex;
            continueScenario_ = true;
            if (!Restoring()) restoreTimer_.SetEnabled(true);  // starts it once idle
        } else {
            ScenarioMode = false;
            if (OnScenarioEnd) OnScenarioEnd(code == 1);
        }
    }
    if (!Restoring())
        ShowEndReport({});
    else if (EndUrgent())
        SayEndNow();
}

// ---- the restore of the relay and the scenario's next object ------------------------------------

void TMrzsRun::StartRestore(std::vector<uint16_t> registers, std::vector<std::string> stillOff) {
    restoreQueue_ = std::move(registers);
    restoreNames_ = std::move(stillOff);
    restorePending_ = true;
    exchange_.SetStatusText(kMrzsRestoringSettingsText);
    restoreTimer_.SetEnabled(true);
    RestoreTick();
}

void TMrzsRun::RestoreTick() {
    if (exchange_.Busy()) return;  // a sequence of the run still ends
    if (restorePending_) {
        restorePending_ = false;
        exchange_.SetStatusText(kMrzsRestoringSettingsText);
        if (exchange_.StartQueuedWrite(restoreQueue_, 0)) {
            restoring_ = true;
            return;
        }
        RestoreFailed();
        return;
    }
    if (restoring_) return;
    restoreTimer_.SetEnabled(false);
    if (continueScenario_) ContinueScenario();
}

void TMrzsRun::RestoreFailed() {
    restoreTimer_.SetEnabled(false);
    exchange_.SetStatusText("");
    // Why the relay did not get its settings back, unless the box says it already: a run the
    // test set's link cut (the test set switched off) may have lost the relay line too.
    std::string why = std::exchange(report_.Restore, {});
    if (why.empty() && exchange_.PortFailed()) why = exchange_.NoPortText();
    const std::string failed = MrzsRestoreFailedText(restoreNames_);
    ShowEndReport(why.empty() || why == report_.Cause ? failed : why + "\n" + failed);
    if (continueScenario_) {
        continueScenario_ = false;
        ScenarioMode = false;
        if (OnScenarioEnd) OnScenarioEnd(false);
    }
}

void TMrzsRun::RestoreEnded(bool failed) {
    restoring_ = false;
    if (failed) {
        RestoreFailed();
        return;
    }
    if (!report_.Cause.empty() || !report_.Step.empty()) {
        exchange_.SetStatusText("");  // the restore is over: the box says how the run ended
        ShowEndReport({});
    }
    // The link clears the current action after this; the next object starts once it did.
    if (continueScenario_) restoreTimer_.SetEnabled(true);
}

void TMrzsRun::ContinueScenario() {
    continueScenario_ = false;
    exchange_.SetStatusText("");
    if (!Start()) {
        ScenarioMode = false;
        if (OnScenarioEnd) OnScenarioEnd(false);
    }
}
