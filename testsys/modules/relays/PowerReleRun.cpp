#include "testsys/modules/relays/PowerReleRun.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "testsys/modules/relays/RunLinkHooks.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"

namespace {

constexpr int kStepTimerMs = 55;
constexpr int kBlinkShownMs = 400;
constexpr int kBlinkBlankMs = 100;
constexpr double kPauseBeforeTest = 2;  // s
/// An output whose applied report has not come for this long makes the run ask the test set.
constexpr int kOutputReportMs = 1500;

int RoundSafe(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 2e9) return 2000000000;
    if (v < -2e9) return -2000000000;
    return static_cast<int>(std::lround(v));
}

bool IsManualKind(int32_t kind) {
    return kind >= ptkManualUforI && kind <= ptkManualIforFi;
}

/// A step too small to move a point sweep (a damaged file) still moves it.
double PointStep(double s) {
    return s >= 0.001 ? s : 0.001;
}

}  // namespace

TPowerReleRun::TPowerReleRun(TDataPowerRele* data)
    : Data(data), tmTimePn(kStepTimerMs), tmBlincBt(kBlinkShownMs) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
}

TPowerReleRun::~TPowerReleRun() {
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    if (handlersInstalled_) RemoveLinkHandlers();
}

// ---- link hooks ------------------------------------------------------------------------------

void TPowerReleRun::InstallLinkHandlers() {
    if (!DataModuleCom) return;
    SetRunLinkHooks(*DataModuleCom, {[this] { RecordBinaryInputEvents(); }, [this] { AbortRun(); },
                                     [this](uint8_t s) { ShowBinaryInputState(s); },
                                     [this] { ResetStartButton(); }});
    handlersInstalled_ = true;
}

void TPowerReleRun::RemoveLinkHandlers() {
    handlersInstalled_ = false;
    if (DataModuleCom) ClearRunLinkHooks(*DataModuleCom);
}

void TPowerReleRun::SetLamp(bool red) {
    LampRed[static_cast<size_t>(ActiveButton)] = red;
    Changed(TPrPart::Lamp);
}

void TPowerReleRun::RecordBinaryInputEvents() {
    if (!DataModuleCom) return;
    const TDataModuleCom& link = *DataModuleCom;
    const int contact = Data->NumContact;
    if (link.RegimeActive) {
        // Every event of the contact in this report, in order.
        for (const TBinaryInputEvent& e : link.BinaryInputEvents) {
            if (e.Input != contact) continue;
            TTrip t;
            t.State = e.State >= 1 ? 1 : 0;
            t.Time = t.RelTime = link.BinaryInputEventTime;
            if (link.Credited(t.Time))
                Data->Trips.TripsIn[static_cast<size_t>(contact)].push_back(t);
            SetLamp(t.State == 1);
        }
    } else if (ControlPageShown()) {
        for (const TBinaryInputEvent& e : link.BinaryInputEvents)
            if (e.Input == contact) SetLamp(e.State > 0);
    }
}

void TPowerReleRun::ShowBinaryInputState(uint8_t states) {
    SetLamp((states >> Data->NumContact & 1) != 0);
}

void TPowerReleRun::AbortRun() {
    LinkCut();
}

std::string TPowerReleRun::TestText() const {
    // Between two tests the next one is the cut one.
    TDataPowerRele& d = *Data;
    const int32_t index = d.TestIndex, kind = d.TestKind;
    if (testEnded_ && index + 1 < d.TestCount) {
        ++d.TestIndex;
        d.SelectTestKind();
    }
    const std::string what = "Прервана проверка \"" + TDataPowerRele::GetTestKindName(d.TestKind) +
                             "\" (" + std::to_string(d.TestIndex + 1) + " из " +
                             std::to_string(d.TestCount) + ").";
    d.TestIndex = index;
    d.TestKind = kind;
    return what;
}

void TPowerReleRun::LinkCut() {
    if (!Active) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    const std::string what = TestText();
    StopRun();
    ShowLinkCut(what);
}

bool TPowerReleRun::TestSetConfirms(bool inItsTime) {
    const bool paused = Paused;
    Paused = true;  // the steps wait meanwhile
    asking_ = true;
    const bool answers =
        inItsTime ? TestSetConfirmsNoTripInItsTime(DataModuleCom, [this] { return !Stopped; })
                  : TestSetConfirmsNoTrip(DataModuleCom);
    asking_ = false;
    if (Stopped) return false;
    Paused = paused;
    if (!answers) {
        LinkCut();
        return false;
    }
    return true;
}

bool TPowerReleRun::NoTripConfirmed() {
    // Once the test set has run the test for its time by its own clock.
    if (!TestSetConfirms(true)) return false;
    // No operation is no result for a test whose output never reached the test set.
    if (DataModuleCom && DataModuleCom->DropUntakenOutputs()) {
        TestOutputLost();
        return false;
    }
    // The answer came behind whatever the test set reported before: the start of the test, and
    // a trip that a slow line held back, are in now (the next tick takes the trip).
    if (BeganWithoutStop()) {
        TestNotFromRest();
        return false;
    }
    CheckContactTrip();
    // Nor for a relay that must rest at the start and whose contact was closed then and never
    // changed: no operation could show.
    if (!TripSeen && closedAtStart_ && MustRestAtStart()) {
        TestNotFromRest();
        return false;
    }
    return !TripSeen;
}

void TPowerReleRun::CreditNextOutput() {
    startLooked_ = closedAtStart_ = false;
    if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
}

bool TPowerReleRun::BeganWithoutStop() {
    const TDataModuleCom* link = DataModuleCom;
    if (startLooked_ || !link) return false;
    const int inputs = link->CreditStartInputs();
    if (inputs < 0) return false;  // the start is not reported yet
    startLooked_ = true;
    const int contact = 1 << (Data->NumContact & 7);
    closedAtStart_ = (inputs & contact) != 0 && (restClosed_ & contact) == 0;
    // The stop before the test never reached the test set: it went on from the output before,
    // its angles turned from those, not from nothing.
    return link->PointBeganWithoutStop();
}

bool TPowerReleRun::MustRestAtStart() const {
    switch (Data->TestKind) {
        case ptkZona:        // the sweep may begin in the zone
        case ptkTimeReturn:  // the relay operated before the outputs go off
            return false;
        case ptkKReturn:  // the return phase begins operated
            return Data->KReturnPhase == 1;
        default:
            return true;
    }
}

void TPowerReleRun::TestNotFromRest() {
    // Neither a value nor "no operation" can be told of a relay that did not rest when the
    // test set began the test: it goes again from a stop once, else the run ends saying so.
    if (!restAgain_) {
        restAgain_ = true;
        RedoTest();
        return;
    }
    const std::string what = TestText();
    StopRun();
    ShowRelayNotReset(what);
}

bool TPowerReleRun::StopBeforeQuestion() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return true;
    // The switch-off is a change of the running output, which the line may lose: the stop
    // takes every output off, and the question waits for the test set's word on it.
    if (!link->SendStopCommand()) {
        LinkCut();  // the port failed
        return false;
    }
    link->SetOutputKind(0);
    Data->RunningAngles.fill(0);  // the test set runs no output after the stop
    const TStopWord word = PauseAfterStop(
        link, 0, [](unsigned) { return true; }, [this] { return !Stopped; });
    if (word == TStopWord::Ended) return false;
    if (word == TStopWord::NotStopped) {
        // The line lost every send of the stop: no question stands over the outputs it left on.
        EndStopNotTaken(TestText(), [this] { StopRun(); });
        return false;
    }
    // The link's polls go on while the question stands, as under the link's own boxes.
    link->ComTimer.SetEnabled(true);
    return true;
}

bool TPowerReleRun::OutputMissing() {
    TDataModuleCom* link = DataModuleCom;
    if (asking_ || !link || !link->OutputReportOverdue(kOutputReportMs)) return false;
    // The answer comes behind the report of every output the test set took before it.
    if (!TestSetConfirms(false)) return true;
    if (!link->DropUntakenOutputs()) return false;
    TestOutputLost();
    return true;
}

void TPowerReleRun::TestOutputLost() {
    if (!DataModuleCom) {
        LinkCut();
        return;
    }
    if (testEnded_) {
        // The values after a test go again as they were.
        if (resent_) {
            OutputLostTwice();
            return;
        }
        resent_ = true;
        DataModuleCom->ResendLastOutput();
        return;
    }
    // A test goes again from a stop: a step the test set never took makes another ramp, and
    // a time counts from an output it took.
    if (redone_) {
        OutputLostTwice();
        return;
    }
    redone_ = true;
    RedoTest();
}

void TPowerReleRun::OutputLostTwice() {
    // The test set answered: the line spoils what goes to it.
    const std::string what = TestText();
    StopRun();
    ShowOutputLost(what);
}

void TPowerReleRun::RedoTest() {
    Paused = true;
    if (DataModuleCom) DataModuleCom->SendStopCommand();
    Data->RunningAngles.fill(0);  // the test set runs no output after the stop
    // What the test stored so far goes with it.
    auto& results = Data->Results;
    if (results.size() > testResults_)
        results.erase(results.begin() + static_cast<long>(testResults_), results.end());
    Changed(TPrPart::Results);
    StartNextTest(false);
}

void TPowerReleRun::ResetStartButton() {
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    StartText[static_cast<size_t>(ActiveButton)] = "Старт";
    StartRed = false;
    Changed(TPrPart::StartButton);
    TimeText[static_cast<size_t>(ActiveButton)].clear();
    Changed(TPrPart::Elapsed);
}

double TPowerReleRun::StepStartBefore(double time) {
    if (!DataModuleCom) return 0;
    if (const TOutputStepAC* step = DataModuleCom->OutputStepACAt(time + 1e-9))
        return step->StartTime;
    return DataModuleCom->GetStepStartBefore(time);
}

double TPowerReleRun::RampedValue() const {
    const TDataPowerRele& d = *Data;
    switch (d.TestKind) {
        case ptkZona:
            return d.IAngle;
        case ptkSIforFi:
        case ptkManualIforFi:
            return d.IOut;
        case ptkKReturn:
        case ptkSUforFi:
        case ptkUforI:
        case ptkManualUforI:
        case ptkManualUforFi:
            return d.UOut;
        default:
            return d.ViewValue;
    }
}

double TPowerReleRun::ValueAtTrip() const {
    // The step the test set had out when the contact changed: the ramp may have gone on by the
    // time a slow line brings the report.
    if (DataModuleCom)
        if (const TOutputStepAC* step = DataModuleCom->OutputStepACAt(TripTime + 1e-9);
            step && std::isfinite(step->RunValue))
            return step->RunValue;
    return RampedValue();
}

void TPowerReleRun::SendOutputs() {
    if (DataModuleCom) DataModuleCom->NextStepValue = RampedValue();
    Data->SendOutputs(true);
}

// ---- start and stop --------------------------------------------------------------------------

void TPowerReleRun::btStartClick(int tag) {
    if (Active) {
        // A test set that does not answer the stop is said, with the test it cut.
        const std::string what = TestText();
        StopRun();
        if (DataModuleCom) DataModuleCom->SayIfSilent(what);
        return;
    }
    const bool manual = tag == prManual;
    // Kinds 10 and 11 have no steps: a run would stay on them until stopped.
    const int32_t count = manual ? 1 : Data->CountRunnableTests();
    if (count == 0) return;

    Data->ClearResults();
    Changed(TPrPart::Results);
    Stopped = false;
    Active = true;
    restClosed_ = InputsClosedAtRest(DataModuleCom);
    ActiveButton = manual ? prManual : prAutomatic;
    Data->ManualRun = manual;
    StartText[static_cast<size_t>(ActiveButton)] = "Стоп";
    StartRed = true;
    QuantityVisible = true;
    Changed(TPrPart::Controls);
    Changed(TPrPart::StartButton);

    if (DataModuleCom) {
        TDataModuleCom& link = *DataModuleCom;
        link.StopSent = false;
        link.ClearBinaryInputConfig();
        link.ClearBinaryOutputConfig();
        link.RegimeActive = true;
        link.ComTimer.SetEnabled(false);
        link.ArmWatchdog();
    }
    Data->RunningAngles.fill(0);  // the test set runs no output yet

    if (manual) {
        Data->TestKind = ptkManualUforI + Data->MTKind;
        Data->MTPoint = 0;
        Data->TestCount = 1;
        Data->TestIndex = 0;
    } else {
        Data->TestCount = count;
        Data->TestIndex = -1;
    }
    testEnded_ = !manual;  // the automatic run's first test is the next one
    StartNextTest();
}

void TPowerReleRun::Next() {
    testEnded_ = true;
    if (Data->TestIndex < Data->TestCount - 1) {
        StartNextTest();
        return;
    }
    StopRun();
    if (DataModuleCom) DataModuleCom->SayIfSilent({});
}

void TPowerReleRun::SetGraphKind(int32_t kind) {
    Data->GraphKind = kind;
    Changed(TPrPart::GraphKind);
}

void TPowerReleRun::ClearContactTrips() {
    Data->Trips.TripsIn[static_cast<size_t>(Data->NumContact)].clear();
    resent_ = false;
    // What the test set saw before it applied the next output belongs to what went before,
    // however late its report comes.
    CreditNextOutput();
}

void TPowerReleRun::StartNextTest(bool advance) {
    // A test that goes again from a stop begins once the test set took that stop.
    const TStopWord word = PauseAfterStop(
        DataModuleCom, static_cast<unsigned>(kPauseBeforeTest * 1000),
        [this](unsigned ms) {
            PauseRun(ms / 1000.0);
            return !Stopped;
        },
        [this] { return !Stopped; });
    if (word == TStopWord::Ended) return;
    if (word == TStopWord::NotStopped) {
        // Nothing begins over a test the test set runs on: the line lost every send of the
        // stop.
        EndStopNotTaken(TestText(), [this] { StopRun(); });
        return;
    }
    TDataPowerRele& d = *Data;
    if (advance) {
        if (d.TestIndex < d.TestCount - 1) {
            ++d.TestIndex;
            d.SelectTestKind();
            TestName = TDataPowerRele::GetTestKindName(d.TestKind);
            Changed(TPrPart::TestName);
        }
        redone_ = restAgain_ = false;
        testResults_ = d.Results.size();
    }
    testEnded_ = false;
    if (!TestSetAnswers(DataModuleCom)) {
        LinkCut();
        return;
    }
    // A test set brought back from noise runs no output: the test's first output starts one.
    if (DataModuleCom && DataModuleCom->StoppedSinceLastOutput()) Data->RunningAngles.fill(0);
    const int32_t kind = d.TestKind;
    if ((kind < ptkMoveU || kind >= kPowerTestKindsWithSteps) && !IsManualKind(kind)) {
        StopRun();  // nothing to run
        return;
    }
    d.Trips.ClearTrips();
    CreditNextOutput();
    resent_ = false;
    TripTime = 0;
    TripSeen = false;

    switch (kind) {
        case ptkZona:
            d.ParamZona.Direction = 1;
            d.ParamZona.EventPending = false;
            d.ParamZona.Messages.clear();
            SetGraphKind(1);
            d.ParamZona.Messages.push_back("1--я проверка [0..360°]:");
            Changed(TPrPart::Graph);
            Paused = true;
            break;
        case ptkKReturn:
            d.KReturnPhase = 1;
            break;
        case ptkTimeReturn:
        case ptkDownS2:
            Paused = true;
            break;
        case ptkSUforFi:
            d.GetZoneRange(d.SUforFiStart, d.SUforFiEnd);
            d.SUforFiPoint = 0;
            break;
        case ptkSIforFi:
            d.GetZoneRange(d.SIforFiStart, d.SIforFiEnd);
            d.SIforFiPoint = 0;
            break;
        case ptkUforI:
            d.UforIPoint = 0;
            break;
        default:
            break;
    }

    SetupProgress();
    SetQuantityLabel();
    startMs_ = lastTickMs_ = AppLoop().NowMs();
    ElapsedSec = 0;
    tmBlincBt.SetEnabled(true);
    tmTimePn.SetEnabled(true);
    d.CalcStep(true, 1, 0);
    SendOutputs();
    UpdateProgress();
    Paused = false;

    if (kind == ptkZona) {
        PauseRun(1);
        if (Stopped) return;
        ClearContactTrips();
        Paused = false;
    } else if (kind == ptkTimeReturn || kind == ptkDownS2) {
        // The relay works under the initial values first; the test starts as they drop.
        PauseRun(2);
        if (Stopped) return;
        ClearContactTrips();
        SwitchOffOutputs();
        Paused = false;
    }
}

void TPowerReleRun::StopRun() {
    Stopped = true;
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    if (DataModuleCom) DataModuleCom->StopOutput(true);
    Data->RunningAngles.fill(0);
    Active = false;
    Changed(TPrPart::Controls);

    TestName.clear();
    Changed(TPrPart::TestName);
    QuantityVisible = false;
    Changed(TPrPart::Quantity);
    StartText[static_cast<size_t>(ActiveButton)] = "Старт";
    StartRed = false;
    Changed(TPrPart::StartButton);
    ProgressPosition = ProgressMin;
    ViewMinText.clear();
    ViewMaxText.clear();
    ViewValueText.clear();
    Changed(TPrPart::Progress);
    TimeText[static_cast<size_t>(ActiveButton)].clear();
    Changed(TPrPart::Elapsed);
    LampRed[prManual] = false;
    ActiveButton = prAutomatic;
    Changed(TPrPart::Lamp);
}

void TPowerReleRun::SwitchOffOutputs() {
    Paused = true;
    Data->CalcStep(true, 2);
    SendOutputs();
    UpdateProgress();
}

void TPowerReleRun::PauseRun(double seconds) {
    Paused = true;
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000, 0.0, 1e6) : 0.0;
    AppLoop().Delay(static_cast<unsigned>(std::lround(ms)));
    // The pause is no ramp time.
    lastTickMs_ = AppLoop().NowMs();
}

// ---- progress and labels ---------------------------------------------------------------------

void TPowerReleRun::SetupProgress() {
    const TDataPowerRele& d = *Data;
    double lo = 0, hi = 0;
    switch (d.TestKind) {
        case ptkMoveU:
            hi = d.MoveUMax;
            break;
        case ptkMoveI:
            hi = d.MoveIMax;
            break;
        case ptkZona:
            hi = 360;
            break;
        case ptkKReturn:
            lo = d.KReturnUmin, hi = d.KReturnUmax;
            break;
        case ptkTimeTrip:
        case ptkTimeReturn:
            hi = d.TimeU * d.TimeI;
            break;
        case ptkDownS2:
            hi = d.DownS2U * d.DownS2I;
            break;
        case ptkSUforFi:
            lo = d.SUforFiStart, hi = d.SUforFiEnd;
            break;
        case ptkSIforFi:
            lo = d.SIforFiStart, hi = d.SIforFiEnd;
            break;
        case ptkUforI:
            lo = d.UforIImin, hi = d.UforIImax;
            break;
        case ptkManualUforI:
        case ptkManualUforFi:
        case ptkManualIforFi:
            lo = d.MTMin, hi = d.MTMax;
            break;
        default:
            break;
    }
    // An empty range (no zone result before an S(Phi) test, a zero limit) keeps the bar at 0.
    const double width = hi - lo;
    ProgressScale = std::isfinite(width) && width > 0 ? 500 / width : 0;
    ProgressMin = RoundSafe(lo * ProgressScale);
    ProgressMax = RoundSafe(hi * ProgressScale);
    ProgressPosition = ProgressMin;
    ViewMinText = FormatFixed(lo, 2);
    ViewMaxText = FormatFixed(hi, 2);
    Changed(TPrPart::Progress);
}

void TPowerReleRun::UpdateProgress() {
    ProgressPosition = RoundSafe(Data->ViewValue * ProgressScale);
    ViewValueText = FormatFixed(Data->ViewValue, 2);
    Changed(TPrPart::Progress);
}

void TPowerReleRun::SetQuantityLabel() {
    switch (Data->TestKind) {
        case ptkMoveU:
        case ptkKReturn:
            QuantityName = "U =", QuantityUnit = "В";
            break;
        case ptkMoveI:
        case ptkUforI:
        case ptkManualUforI:
            QuantityName = "I =", QuantityUnit = "А";
            break;
        case ptkZona:
        case ptkSUforFi:
        case ptkSIforFi:
        case ptkManualUforFi:
        case ptkManualIforFi:
            QuantityName = "Phi =", QuantityUnit = "°";
            break;
        case ptkTimeTrip:
        case ptkTimeReturn:
        case ptkDownS2:
            QuantityName = "S =", QuantityUnit = "ВА";
            break;
        default:
            QuantityName.clear(), QuantityUnit.clear();
            break;
    }
    Changed(TPrPart::Quantity);
}

// ---- timers ----------------------------------------------------------------------------------

void TPowerReleRun::tmBlincBtTimer() {
    std::string& text = StartText[static_cast<size_t>(ActiveButton)];
    if (text == "Стоп") {
        text.clear();
        tmBlincBt.SetInterval(kBlinkBlankMs);
    } else if (text.empty()) {
        text = "Стоп";
        tmBlincBt.SetInterval(kBlinkShownMs);
    }
    Changed(TPrPart::StartButton);
}

void TPowerReleRun::CheckContactTrip() {
    TTripList& list = Data->Trips.TripsIn[static_cast<size_t>(Data->NumContact)];
    if (list.empty()) return;
    TripTime = list.front().Time;
    TripState = list.front().State;
    if (!Paused) TripSeen = true;
    // Every contact event of the zone search counts once.
    if (Data->TestKind == ptkZona) list.clear();
}

void TPowerReleRun::tmTimePnTimer() {
    const int64_t now = AppLoop().NowMs();
    ElapsedSec = (now - startMs_) / 1000.0;
    // A ramp moves by one tick at most: a tick that comes late (the program busy) steps it no
    // further than any other, the ramp waits for it; its time stretches by the lateness.
    const double dt = std::min(now - lastTickMs_, int64_t{kStepTimerMs}) / 1000.0;
    lastTickMs_ = now;
    TimeText[static_cast<size_t>(ActiveButton)] = FormatFixed(ElapsedSec, 3) + " c";
    Changed(TPrPart::Elapsed);
    if (DataModuleCom) DataModuleCom->ElapsedTime = ElapsedSec;
    if (Stopped || OutputMissing()) return;
    CheckContactTrip();
    if (Paused || Stopped) return;
    if (BeganWithoutStop()) {
        TestNotFromRest();
        return;
    }

    const int32_t kind = Data->TestKind;
    switch (kind) {
        case ptkMoveU:
        case ptkMoveI:
            TickMove(kind);
            break;
        case ptkZona:
            TickZona(dt);
            break;
        case ptkKReturn:
            TickKReturn(dt);
            break;
        case ptkTimeTrip:
        case ptkTimeReturn:
            TickTime(kind);
            break;
        case ptkDownS2:
            TickDownS2();
            break;
        case ptkSUforFi:
        case ptkSIforFi:
        case ptkUforI:
        case ptkManualUforI:
        case ptkManualUforFi:
        case ptkManualIforFi:
            TickCharacteristic(kind, dt);
            break;
        default:
            break;
    }
}

// ---- the tests -------------------------------------------------------------------------------

void TPowerReleRun::TickMove(int32_t kind) {
    if (TripSeen) {
        TripSeen = false;
        SwitchOffOutputs();
        Data->AddResult(kind)->Error = 1;
        Changed(TPrPart::Results);
        tmBlincBt.SetEnabled(false);
        tmTimePn.SetEnabled(false);
        StartText[static_cast<size_t>(ActiveButton)] = "Стоп";
        Changed(TPrPart::StartButton);
        const int64_t elapsedMs = AppLoop().NowMs() - startMs_;
        if (!StopBeforeQuestion()) return;
        const int answer =
            AskQuestion(kind == ptkMoveU ? "Реле имеет самоход по напряжению! Продолжать?"
                                         : "Реле имеет самоход по току! Продолжать?",
                        mbYesNo);
        if (Stopped) return;  // the link dropped while the question was open
        if (answer == mrYes && Data->TestIndex < Data->TestCount - 1) {
            if (DataModuleCom) DataModuleCom->ComTimer.SetEnabled(false);
            startMs_ = AppLoop().NowMs() - elapsedMs;
            tmBlincBt.SetEnabled(true);
            tmTimePn.SetEnabled(true);
            StartNextTest();
        } else {
            StopRun();
        }
        return;
    }
    if (ElapsedSec >= Data->TMax) {
        if (!NoTripConfirmed()) return;
        SwitchOffOutputs();
        Data->AddResult(kind)->Error = 0;
        Changed(TPrPart::Results);
        Next();
    }
}

void TPowerReleRun::TickZona(double dt) {
    TDataPowerRele& d = *Data;
    TParamZona& z = d.ParamZona;
    if (TripSeen) {
        TripSeen = false;
        const bool known = z.Angle1 >= 0 && z.Angle2 >= 0;
        // The angle the test set had out at the event. A bounce lies within the tolerance of
        // the last event of the sweep, however far the sweep has gone when its report comes.
        const double angle = ValueAtTrip();
        if (known || (z.EventPending && std::fabs(angle - z.LastEventAngle) <= z.TolVibro)) return;
        if (z.Angle1 < 0) {
            z.Angle1 = angle;
            z.State1 = TripState;
        } else {
            z.Angle2 = angle;
            z.State2 = TripState;
        }
        z.LastEventAngle = angle;
        z.EventPending = true;
        z.Messages.push_back(std::string(TripState == 1 ? "Угол срабатывания" : "Угол возврата") +
                             ": " + PrFixed(angle, 6, 2) + "°");
        Changed(TPrPart::Graph);
        return;
    }
    if (z.Direction == 1 && d.IAngle >= 360) {
        TickZonaEndOfSweep(true);
        return;
    }
    if (z.Direction == 2 && d.IAngle <= 0) {
        TickZonaEndOfSweep(false);
        return;
    }
    const double before = d.IAngle;
    d.CalcStep(true, 5, dt);
    if (d.IAngle != before) {
        SendOutputs();
        UpdateProgress();
    }
}

void TPowerReleRun::TickZonaEndOfSweep(bool rising) {
    TDataPowerRele& d = *Data;
    TParamZona& z = d.ParamZona;
    // The sweep's last events may still be on a slow line: they are taken in (at the next
    // tick) before the sweep is judged or the next one starts.
    if (!NoTripConfirmed()) return;
    TResZona* res = nullptr;
    if (rising) {
        z.Direction = 2;
        z.Messages.push_back("2--я проверка [360..0°]:");
        Changed(TPrPart::Graph);
        z.Accumulator = 0;
        z.EventPending = false;  // the events of the rising sweep are no bounces of this one
        res = static_cast<TResZona*>(d.AddResult(ptkZona));
    } else {
        SwitchOffOutputs();
        res = d.ZoneResult();
        if (!res) res = static_cast<TResZona*>(d.AddResult(ptkZona));
    }
    auto fail = [&](int32_t error) {
        StopRun();
        res->Error = error;
        Changed(TPrPart::Results);
    };
    if (z.Angle1 < 0 || z.Angle2 < 0) return fail(PowerErrorNoOperate);
    double& operate = rising ? res->OperateUp : res->OperateDown;
    double& ret = rising ? res->ReturnUp : res->ReturnDown;
    (z.State1 == 1 ? operate : ret) = z.Angle1;
    if (z.State1 == z.State2) return fail(PowerErrorNoReturn);
    (z.State2 == 1 ? operate : ret) = z.Angle2;
    if (rising) {
        d.CalcStep(true, 1);
        SendOutputs();
        return;
    }
    Changed(TPrPart::Results);
    SetGraphKind(0);
    Next();
}

void TPowerReleRun::TickKReturn(double dt) {
    TDataPowerRele& d = *Data;
    if (TripSeen && d.KReturnPhase == 1) {
        // Operated on the rising voltage: now the return on the falling one.
        TripSeen = false;
        d.KReturnPhase = 2;
        auto* res = static_cast<TResKReturn*>(d.AddResult(ptkKReturn));
        res->UOperate = ValueAtTrip();
        Changed(TPrPart::Results);
        d.CalcStep(true, 6);
        SendOutputs();
        PauseRun(d.TPause);
        if (Stopped) return;
        ClearContactTrips();
        d.CalcStep(true, 1);
        SendOutputs();
        Paused = false;
        return;
    }
    auto* res = static_cast<TResKReturn*>(d.FirstResult(ptkKReturn));
    if (TripSeen && d.KReturnPhase == 2) {
        TripSeen = false;
        if (res) {
            res->UReturn = ValueAtTrip();
            res->KReturn = res->UOperate != 0 ? res->UReturn / res->UOperate : 0;
        }
        SwitchOffOutputs();
        Changed(TPrPart::Results);
        Next();
        return;
    }
    if (d.KReturnPhase == 1 && d.UOut >= d.KReturnUmax) {
        if (!NoTripConfirmed()) return;
        SwitchOffOutputs();
        d.AddResult(ptkKReturn)->Error = PowerErrorNoOperate;
        Changed(TPrPart::Results);
        Next();
        return;
    }
    if (d.KReturnPhase == 2 && d.UOut <= d.KReturnUmin) {
        if (!NoTripConfirmed()) return;
        SwitchOffOutputs();
        if (res) res->Error = PowerErrorNoReturn;
        Changed(TPrPart::Results);
        Next();
        return;
    }
    d.CalcStep(true, 5, dt);
    SendOutputs();
    UpdateProgress();
}

void TPowerReleRun::TickTime(int32_t kind) {
    TDataPowerRele& d = *Data;
    if (TripSeen) {
        TripSeen = false;
        auto* res = static_cast<TResTime*>(d.AddResult(kind));
        res->Time = TripTime - StepStartBefore(TripTime);
        Changed(TPrPart::Results);
        if (kind == ptkTimeTrip) {
            SendOutputs();
            PauseRun(d.TPause);
            if (Stopped) return;
            ClearContactTrips();
            SwitchOffOutputs();
        }
        Next();
        return;
    }
    if (ElapsedSec >= d.TMax) {
        if (!NoTripConfirmed()) return;
        if (kind == ptkTimeTrip) SwitchOffOutputs();
        d.AddResult(kind)->Error = kind == ptkTimeTrip ? PowerErrorNoOperate : PowerErrorNoReturn;
        Changed(TPrPart::Results);
        Next();
    }
}

void TPowerReleRun::TickDownS2() {
    if (TripSeen) {
        TripSeen = false;
        Data->AddResult(ptkDownS2)->Error = 1;
        Changed(TPrPart::Results);
        Next();
    } else if (ElapsedSec >= Data->TMax) {
        if (!NoTripConfirmed()) return;
        Data->AddResult(ptkDownS2)->Error = 0;
        Changed(TPrPart::Results);
        Next();
    }
}

void TPowerReleRun::TickCharacteristic(int32_t kind, double dt) {
    TDataPowerRele& d = *Data;
    const bool currentRamp = kind == ptkSIforFi || kind == ptkManualIforFi;
    const bool angleSweep = kind != ptkUforI && kind != ptkManualUforI;
    const double ramped = currentRamp ? d.IOut : d.UOut;
    const double limit = currentRamp ? d.IUst : d.UNom;
    if (!TripSeen && !(ramped >= limit)) {
        if (currentRamp && Stopped) return;
        d.CalcStep(true, 5, dt);
        SendOutputs();
        UpdateProgress();
        return;
    }

    int32_t* counter = &d.MTPoint;
    double step = d.MTDelta, end = d.MTMax;
    switch (kind) {
        case ptkSUforFi:
            counter = &d.SUforFiPoint, step = d.dFi, end = d.SUforFiEnd;
            break;
        case ptkSIforFi:
            counter = &d.SIforFiPoint, step = d.dFi, end = d.SIforFiEnd;
            break;
        case ptkUforI:
            counter = &d.UforIPoint, step = d.UforIdI, end = d.UforIImax;
            break;
        default:
            break;
    }
    double& point = angleSweep ? d.IAngle : d.IOut;

    if (!TripSeen && !NoTripConfirmed()) return;
    Paused = true;
    if (*counter == 0) {
        d.AddResult(kind);
        SetGraphKind(kind == ptkSUforFi ? 2 : kind == ptkSIforFi ? 3 : kind == ptkUforI ? 4 : 5);
    }
    if (TripSeen) {
        TripSeen = false;
        if (auto* res = dynamic_cast<TResFunc*>(d.FirstResult(kind))) {
            // The ramped quantity the test set had out when the contact closed.
            const double r = ValueAtTrip();
            double y = r;
            if (kind == ptkSUforFi) y = r * d.IFixSforFi;
            if (kind == ptkManualUforFi) y = r * d.MTValue;
            if (kind == ptkSIforFi) y = r * d.UFixSforFi;
            if (kind == ptkManualIforFi) y = r * d.MTValue;
            const double x = angleSweep ? d.IAngle : d.IOut;
            res->Points.push_back({x, y});
        }
        Changed(TPrPart::Graph);
        d.CalcStep(true, 6);
        SendOutputs();
        PauseRun(d.TPause);
        if (Stopped) return;
        ClearContactTrips();
    }
    SwitchOffOutputs();
    if (*counter == -1 || point >= end) {
        Changed(TPrPart::Results);
        if (IsManualKind(kind))
            StopRun();
        else
            Next();
        return;
    }
    PauseRun(d.TPause);
    if (Stopped) return;
    ClearContactTrips();
    *counter += 1;
    d.PrevAngle = d.IAngle;
    point += PointStep(step);
    if (point >= end) {
        point = end;  // the end point is still measured
        *counter = -1;
    }
    d.CalcStep(!angleSweep, 1);
    SendOutputs();
    UpdateProgress();
    Paused = false;
}
