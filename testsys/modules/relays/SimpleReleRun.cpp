#include "testsys/modules/relays/SimpleReleRun.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr int kStepMs = 55;
constexpr int kBlinkOnMs = 400, kBlinkOffMs = 100;
constexpr int64_t kLongestPauseMs = 1000000;  // 1000 s
constexpr int64_t kPauseSliceMs = 50;         // a stop ends a pause within this
/// An output whose applied report has not come for this long makes the run ask the test set.
constexpr int kOutputReportMs = 1500;

/// The link's hooks of one run, recognisable when they are removed.
struct RunHook {
    enum Kind { Events, Abort, Reset };
    TSimpleReleRun* Run;
    Kind Which;
    void operator()() const {
        switch (Which) {
            case Events:
                Run->ContactEvents();
                break;
            case Abort:
                Run->RegimeAbort();
                break;
            case Reset:
                Run->RunReset();
                break;
        }
    }
};

bool IsHookOf(const std::function<void()>& hook, const TSimpleReleRun* run) {
    const auto* h = hook.target<RunHook>();
    return h && h->Run == run;
}

int ClampToInt(double x) {
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(std::round(x), double(INT_MIN), double(INT_MAX)));
}

bool LinkUsable() {
    return DataModuleCom && !DataModuleCom->PortUnusable;
}

void SendStopByte() {
    if (!LinkUsable()) return;
    try {
        DataModuleCom->SendByte(CmdStop);
    } catch (const SerialPortError&) {
    }
}

}  // namespace

TProgressRange ProgressRangeFor(double valueBegin, double valueEnd) {
    TProgressRange r;
    const double lo = std::min(valueBegin, valueEnd), hi = std::max(valueBegin, valueEnd);
    if (hi > lo) {
        r.Scale = 1000 / (hi - lo);
        r.Min = ClampToInt(lo * r.Scale);
        r.Max = ClampToInt(hi * r.Scale);
    } else if (hi != 0) {
        r.Scale = 1000 / std::fabs(hi);
        r.Min = std::min(0, ClampToInt(hi * r.Scale));
        r.Max = std::max(0, ClampToInt(hi * r.Scale));
    }
    return r;
}

double PhaseTimeoutFor(const TDataSimpleRele& rele) {
    // A ramp passes its end (or comes within 1 % of it) in five time constants; a relay under
    // test may take its set times and some.
    const double times = std::max({0.0, rele.SetPickupTime, rele.SetDropoutTime});
    const double t = 5 * std::max(0.0, rele.RampTime) + 10 + 2 * times;
    return std::isfinite(t) ? std::min(t, 1e6) : 1e6;
}

TSimpleReleRun::TSimpleReleRun() : tmTimePn(kStepMs), tmBlincBt(kBlinkOnMs) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
}

TSimpleReleRun::~TSimpleReleRun() {
    RemoveLinkHooks();
}

int64_t TSimpleReleRun::Now() const {
    return AppLoop().NowMs();
}

TTripList& TSimpleReleRun::ContactTrips() {
    return Rele->Trips.TripsIn[static_cast<size_t>(std::clamp(Rele->Contact, 0, 7))];
}

bool TSimpleReleRun::LastPhase() const {
    return Rele->PhaseIndex >= Rele->PhaseCount - 1 &&
           Rele->ExperimentIndex >= Rele->ExperimentCount - 1;
}

bool TSimpleReleRun::Pause(double seconds) {
    const unsigned run = generation_;
    const double ms = std::isfinite(seconds) ? std::round(seconds * 1000) : 0;
    const int64_t end = Now() + static_cast<int64_t>(std::clamp(ms, 0.0, double(kLongestPauseMs)));
    do {
        const int64_t left = end - Now();
        AppLoop().Delay(static_cast<unsigned>(std::clamp<int64_t>(left, 0, kPauseSliceMs)));
        if (Stopped || run != generation_) return false;
    } while (Now() < end);
    return true;
}

// ---- start and stop -------------------------------------------------------------------------

void TSimpleReleRun::btStartClick() {
    if (!Running) {
        StartRun();
        return;
    }
    // A test set that does not answer the stop is said, with the measurement it cut.
    const std::string what = Rele ? PhaseText() : std::string();
    StopRun(false);
    if (DataModuleCom) DataModuleCom->SayIfSilent(what);
}

bool TSimpleReleRun::StartRun() {
    if (!Rele || Running) return false;
    if (Rele->EnabledCharacteristics() == 0) {
        ShowWarning(kNoReleCharacteristicText);
        return false;
    }
    // A test set that has just come back is asked now, not after the next poll.
    if (!DataModuleCom || !DataModuleCom->LinkUp()) {
        ShowWarning(NoLinkPortText());
        return false;
    }
    TDataSimpleRele& r = *Rele;
    ++generation_;
    Running = true;
    resent_ = false;
    restClosed_ = InputsClosedAtRest(DataModuleCom);
    Stopped = false;
    PhaseDone = true;
    MaskMode = false;
    r.ExperimentCount = std::clamp(r.ExperimentCount, 1, kMaxExperimentCount);
    r.PhaseCount = r.EnabledCharacteristics();
    r.ExperimentIndex = 0;
    r.PhaseIndex = -1;  // NextPhase advances to the first characteristic
    r.ClearExperiments();
    ShowExperiments();

    PhaseTimeout = PhaseTimeoutFor(r);
    const TProgressRange range = ProgressRangeFor(r.ValueBegin, r.ValueEnd);
    ProgressScale = range.Scale;
    SetProgressRange(range.Min, range.Max);
    RunStart = PhaseStart = Now();
    PhaseElapsed = PhaseSeconds = RampSeconds = 0;

    PagesUnlocked = false;
    LockForRun(true);
    StartCaption = kReleStopCaption;
    ShowStartCaption(StartCaption, true);
    ShowExperimentNumber("1");

    TDataModuleCom& link = *DataModuleCom;
    link.StopSent = false;
    link.RegimeActive = true;
    link.SetOutputKind(r.IsAC == 1 ? 1 : 2);
    link.ComTimer.SetEnabled(false);
    link.ArmWatchdog();

    // The first output starts the test set's run: the initial value of the first measurement,
    // with the angles of a line connection (later changes keep them).
    r.PhaseIndex = 0;
    r.SelectCharacteristic();
    r.Value = 0;
    r.StepValue(TValueStep::vsInitial);
    r.SendOutput(false);
    r.PhaseIndex = -1;
    UpdateValueView();
    if (!Running) return false;  // the link dropped at the first output

    tmTimePn.SetEnabled(true);
    tmBlincBt.SetInterval(kBlinkOnMs);
    tmBlincBt.SetEnabled(true);
    NextPhase();
    return true;
}

void TSimpleReleRun::StopRun(bool Complete) {
    Stopped = true;
    Running = false;
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    if (DataModuleCom) DataModuleCom->StopOutput(true);
    PagesUnlocked = true;
    LockForRun(false);
    ShowExperimentNumber("");
    ShowCharacteristicName("");
    StartCaption = kReleStartCaption;
    ShowStartCaption(StartCaption, false);
    if (Rele) {
        Rele->Value = 0;
        UpdateValueView();
    }
    ShowValueText("");
    ShowElapsed("");
    if (Complete && Settings.AddResult) {
        BusyCursor busy;
        ShowRunResult();
    }
}

void TSimpleReleRun::RegimeAbort() {
    LinkCut();
}

std::string TSimpleReleRun::PhaseText() const {
    std::string name;
    if (Rele->PhaseIndex >= 0) Rele->GetCharacteristicName(name);
    return "Прерван опыт " + std::to_string(Rele->ExperimentIndex + 1) + " из " +
           std::to_string(Rele->ExperimentCount) + (name.empty() ? std::string() : ": " + name) +
           ".";
}

void TSimpleReleRun::LinkCut() {
    if (!Running || !Rele) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    const std::string what = PhaseText();
    StopRun(false);
    ShowLinkCut(what);
}

void TSimpleReleRun::RunReset() {
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    StartCaption = kReleStartCaption;
    ShowStartCaption(StartCaption, false);
    ShowElapsed("");
}

void TSimpleReleRun::InstallLinkHooks() {
    if (!DataModuleCom) return;
    DataModuleCom->OnBinaryInputEvents = RunHook{this, RunHook::Events};
    DataModuleCom->OnRegimeAbort = RunHook{this, RunHook::Abort};
    DataModuleCom->OnRunReset = RunHook{this, RunHook::Reset};
    DataModuleCom->OnRegimeEnd = nullptr;
    DataModuleCom->OnRunTime = nullptr;
    DataModuleCom->OnRegimeStart = nullptr;
}

void TSimpleReleRun::RemoveLinkHooks() {
    if (!DataModuleCom) return;
    for (auto* hook : {&DataModuleCom->OnBinaryInputEvents, &DataModuleCom->OnRegimeAbort,
                       &DataModuleCom->OnRunReset})
        if (IsHookOf(*hook, this)) *hook = nullptr;
}

// ---- the tick -------------------------------------------------------------------------------

void TSimpleReleRun::tmTimePnTimer() {
    if (!Running || !Rele || confirming_) return;
    TDataSimpleRele& r = *Rele;
    const double previous = PhaseElapsed;
    PhaseElapsed = (Now() - PhaseStart) / 1000.0;
    PhaseSeconds = PhaseElapsed;
    ShowElapsed(FormatFixed((Now() - RunStart) / 1000.0, 3) + " c");
    if (OutputMissing()) return;
    CheckContact();
    if (PhaseDone) return;

    // The measurement's clock moves by one tick at most: a tick that comes late (the program
    // busy) steps the ramp no further than any other, the ramp waits for it. A value is taken
    // at a step of the ramp's own size, and the ramp's time stretches by the ticks' lateness.
    const double step = std::clamp(PhaseElapsed - previous, 0.0, kStepMs / 1000.0);
    RampSeconds += step;
    const bool ramp = r.Characteristic == rcPickup || r.Characteristic == rcDropout;
    if (!EventSeen && (ramp ? RampSeconds : PhaseSeconds) < PhaseTimeout) {
        r.StepValue(TValueStep::vsRamp, step, RampSeconds);
        if (RoundToDigits(r.Value, 5) != RoundToDigits(r.PrevValue, 5)) {
            r.SendOutput(true);
            UpdateValueView();
        }
        return;
    }
    if (EventSeen) {
        FinishMeasurement();
        return;
    }
    if (!NoSwitchingConfirmed()) {
        if (Running && EventSeen) FinishMeasurement();
        return;
    }
    PhaseDone = true;
    const bool pickup = r.Characteristic == rcPickup || r.Characteristic == rcPickupTime;
    StopRun(false);
    ShowWarning(pickup ? kNotPickedUpText : kNotDroppedOutText);
}

bool TSimpleReleRun::NoSwitchingConfirmed() {
    const unsigned run = generation_;
    const auto goesOn = [this, run] { return Running && run == generation_; };
    confirming_ = true;
    // No switching, once the test set has run the phase for its time by its own clock, if it
    // still answers (a silent one reports no switching either). Its answer comes behind
    // whatever it reported before: a switching within the phase that a slow line held back
    // counts.
    const bool answers = TestSetConfirmsNoTripInItsTime(DataModuleCom, goesOn);
    confirming_ = false;
    if (!Running || run != generation_) return false;
    if (!answers) {
        PhaseDone = true;
        LinkCut();
        return false;
    }
    // No switching is no result for a phase whose output never reached the test set.
    if (DataModuleCom && DataModuleCom->DropUntakenOutputs()) {
        PhaseOutputLost(true);
        return false;
    }
    CheckContact();
    // The wait was longer than the tick a lone switching waits for a follower.
    if (!EventSeen) CheckContact();
    // Nor for a relay that must be at rest at the measurement's start and whose contact was
    // closed then and never switched: no pick-up could show.
    const TDataSimpleRele& r = *Rele;
    if (!EventSeen && (r.Characteristic == rcPickup || r.Characteristic == rcPickupTime) &&
        ClosedAtStart()) {
        PhaseNotFromRest();
        return false;
    }
    return !EventSeen;
}

bool TSimpleReleRun::ClosedAtStart() const {
    const int inputs = DataModuleCom ? DataModuleCom->CreditStartInputs() : -1;
    const int contact = 1 << std::clamp(Rele->Contact, 0, 7);
    return inputs >= 0 && (inputs & contact) != 0 && (restClosed_ & contact) == 0;
}

void TSimpleReleRun::PhaseNotFromRest() {
    // The relay did not rest when the test set began the phase: the stop before it never
    // reached the test set, or the contact was closed from the measurement's start on. Nothing
    // of the relay can be told from it; the phase goes again from a stop once, else the run
    // ends saying so.
    if (!restAgain_) {
        restAgain_ = true;
        BeginPhase(false);
        return;
    }
    PhaseDone = true;
    const std::string what = PhaseText();
    StopRun(false);
    ShowRelayNotReset(what);
}

bool TSimpleReleRun::BegunFromStop() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return true;
    // The answer comes behind the test set's reports of the preparation's outputs: whether the
    // run it began with the zero output ended the one before is known then.
    if (!TestSetAsked()) return false;
    if (link->DropUntakenOutputs()) {
        PhaseOutputLost(true);
        return false;
    }
    if (link->PointBeganWithoutStop()) {
        PhaseNotFromRest();
        return false;
    }
    return true;
}

bool TSimpleReleRun::OutputMissing() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !link->OutputReportOverdue(kOutputReportMs)) return false;
    if (!TestSetAsked()) return true;
    if (!link->DropUntakenOutputs()) return false;
    PhaseOutputLost(!PhaseDone);
    return true;
}

bool TSimpleReleRun::TestSetAsked() {
    const unsigned run = generation_;
    confirming_ = true;
    // The answer comes behind the report of every output the test set took before it.
    const bool answers = DataModuleCom->ConfirmAnswering();
    confirming_ = false;
    if (!Running || run != generation_) return false;
    if (!answers) {
        PhaseDone = true;
        LinkCut();
        return false;
    }
    return true;
}

void TSimpleReleRun::PhaseOutputLost(bool again) {
    if (!DataModuleCom) {
        PhaseDone = true;
        LinkCut();
        return;
    }
    if (resent_) {
        // Lost again though the test set answered: the line spoils what goes to it.
        PhaseDone = true;
        const std::string what = PhaseText();
        StopRun(false);
        ShowOutputLost(what);
        return;
    }
    resent_ = true;
    // The value after a measurement goes again as it was. A measurement is taken again from
    // its beginning: a ramp whose step the test set never took is another ramp, and its value
    // no measurement of the relay.
    if (!again) {
        DataModuleCom->ResendLastOutput();
        return;
    }
    BeginPhase(false);
}

void TSimpleReleRun::FinishMeasurement() {
    TDataSimpleRele& r = *Rele;
    // A step of the measurement the test set never took (the report of a later one passed it
    // over): no value comes of it.
    if (DataModuleCom && DataModuleCom->PointUntaken() > 0) {
        DataModuleCom->DropUntakenOutputs();
        PhaseOutputLost(true);
        return;
    }
    StorePhaseResult();
    const bool frequency = r.Kind == skFrequency;
    const bool falling = r.ValueBegin > r.ValueEnd;
    if (r.Characteristic == rcPickup) {
        r.StepValue(falling && !frequency ? TValueStep::vsZero : TValueStep::vsEnd);
        r.SendOutput(true);
        UpdateValueView();
    } else if (r.Characteristic == rcDropout) {
        r.StepValue(falling || frequency ? TValueStep::vsBegin : TValueStep::vsZero);
        r.SendOutput(true);
        UpdateValueView();
    }
    PhaseDone = true;
    if (!Pause(r.PauseTime)) return;
    if (!LastPhase()) {
        NextPhase();
        return;
    }
    StopRun(true);
    if (DataModuleCom) DataModuleCom->SayIfSilent({});
}

void TSimpleReleRun::tmBlincBtTimer() {
    if (StartCaption == kReleStopCaption) {
        StartCaption.clear();
        tmBlincBt.SetInterval(kBlinkOffMs);
    } else {
        StartCaption = kReleStopCaption;
        tmBlincBt.SetInterval(kBlinkOnMs);
    }
    ShowStartCaption(StartCaption, true);
}

void TSimpleReleRun::UpdateValueView() {
    if (!Rele) return;
    ShowProgress(ClampToInt(Rele->Value * ProgressScale));
    ShowValueText(FormatFixed(Rele->Value, Rele->ValueDecimals()));
}

// ---- switchings -----------------------------------------------------------------------------

void TSimpleReleRun::AcceptTrip(const TTrip& trip) {
    EventTime = trip.Time;
    EventSeen = true;
    PendingTicks = 0;
}

void TSimpleReleRun::CheckContact() {
    if (!Rele || PhaseDone) return;
    TTripList& L = ContactTrips();
    const size_t i = static_cast<size_t>(std::max(0, TripIndex));
    if (i >= L.size()) return;
    ++PendingTicks;
    if (!Rele->BounceFilter) {
        AcceptTrip(L[i]);
        return;
    }
    // A switching followed within the bounce time by another is a bounce: both go. What stands
    // alone at the end must wait one tick more for a follower.
    if (i + 1 < L.size()) {
        const double bounce = Rele->BounceTime / 1000;
        // The pairs that bounce are found first and dropped in one erase: a long chattering
        // burst costs one pass, not one shift of the list per pair.
        size_t j = i;
        while (j + 1 < L.size() && L[j + 1].Time - L[j].Time < bounce) j += 2;
        L.erase(L.begin() + static_cast<long>(i), L.begin() + static_cast<long>(j));
        if (i + 1 < L.size()) {
            AcceptTrip(L[i]);
            return;
        }
        if (i >= L.size()) PendingTicks = 0;
        return;
    }
    if (PendingTicks >= 2) AcceptTrip(L[i]);
}

void TSimpleReleRun::ContactEvents() {
    if (!DataModuleCom || !Rele) return;
    const int contact = std::clamp(Rele->Contact, 0, 7);
    const auto& events = DataModuleCom->BinaryInputEvents;
    if (DataModuleCom->RegimeActive) {
        // Every switching of the contact in the report, in order: a pick-up followed by a
        // bounce or a release in the same report loses neither.
        const double t = DataModuleCom->BinaryInputEventTime;
        // A switching the test set saw before it applied the measurement's first output is the
        // preparation's, however late its report comes.
        const bool credited = DataModuleCom->Credited(t);
        for (const TBinaryInputEvent& e : events) {
            if (e.Input != contact) continue;
            if (PhaseDone || !credited) ++TripIndex;  // a switching of the preparation
            const int32_t state = e.State >= 1 ? 1 : 0;
            ContactTrips().push_back({state, t, t});
            ShowLamp(state == 1);
        }
        return;
    }
    if (!TestPageActive()) return;
    for (const TBinaryInputEvent& e : events)
        if (e.Input == contact) ShowLamp(e.State > 0);
}

// ---- results and phases ---------------------------------------------------------------------

void TSimpleReleRun::StorePhaseResult() {
    TDataSimpleRele& r = *Rele;
    if (r.PhaseIndex == 0) r.Experiments.push_back(std::make_unique<TResultControl>());
    if (r.Experiments.empty()) return;
    TResultControl& e = *r.Experiments.back();
    switch (r.Characteristic) {
        case rcPickup:
            e.Pickup = r.GetValueAtTime(EventTime);
            break;
        case rcDropout:
            e.Dropout = r.GetValueAtTime(EventTime);
            if (e.Pickup != 0 && e.Dropout != 0) e.KReturn = e.Dropout / e.Pickup;
            break;
        case rcPickupTime:
            e.PickupTime = EventTime - r.GetStepStartAtTime(EventTime);
            break;
        case rcDropoutTime:
            e.DropoutTime = EventTime - r.GetStepStartAtTime(EventTime);
            break;
        default:
            break;
    }
    ShowExperiments();
}

void TSimpleReleRun::NextPhase() {
    BeginPhase(true);
}

void TSimpleReleRun::BeginPhase(bool advance) {
    TDataSimpleRele& r = *Rele;
    PhaseDone = true;  // the ticks wait for the measurement
    if (!TestSetAnswers(DataModuleCom)) {
        LinkCut();
        return;
    }
    const bool stopped = DataModuleCom && DataModuleCom->StoppedSinceLastOutput();
    const bool fromStop = MaskMode || !advance || stopped;

    std::string name;
    if (!advance) {
        // The same characteristic of the same experiment.
    } else if (r.PhaseIndex < r.PhaseCount - 1) {
        ++r.PhaseIndex;
        r.SelectCharacteristic();
        r.GetCharacteristicName(name);
        ShowCharacteristicName(name);
    } else if (r.ExperimentIndex < r.ExperimentCount - 1) {
        ++r.ExperimentIndex;
        r.PhaseIndex = 0;
        r.SelectCharacteristic();
        ShowExperimentNumber(std::to_string(r.ExperimentIndex + 1));
        r.GetCharacteristicName(name);
        ShowCharacteristicName(name);
    }

    if (fromStop) {
        // The relay was switched off with the output mask, a measurement goes again, or the
        // test set was brought back from noise: the test set starts afresh from a stop, once
        // it took that.
        SendStopByte();
        MaskMode = false;
        const unsigned run = generation_;
        const double pauseMs = std::isfinite(r.PauseTime) ? std::round(r.PauseTime * 1000) : 0;
        const TStopWord word = PauseAfterStop(
            DataModuleCom, static_cast<unsigned>(std::clamp(pauseMs, 0.0, double(kLongestPauseMs))),
            [&](unsigned ms) { return Pause(ms / 1000.0); },
            [&] { return !Stopped && run == generation_; });
        if (word == TStopWord::Ended) return;
        if (word == TStopWord::NotStopped) {
            // Nothing begins over a phase the test set runs on: the line lost every send of
            // the stop.
            PhaseDone = true;
            EndStopNotTaken(PhaseText(), [this] { StopRun(false); });
            return;
        }
        r.StepValue(TValueStep::vsZero);
        // The phase begins with the run the test set begins with the zero output: begun
        // without the end of the one before, it never took the stop.
        if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
        r.SendOutput(false);
        if (!Pause(0.5)) return;
    }

    r.Trips.ClearTrips();
    if (advance) resent_ = restAgain_ = false;
    EventTime = 0;
    EventSeen = false;
    PendingTicks = 0;
    TripIndex = 0;
    r.Value = 0;
    PhaseStart = Now();
    PhaseElapsed = RampSeconds = 0;

    r.StepValue(TValueStep::vsInitial);
    r.SendOutput(true);
    UpdateValueView();
    if (!Pause(r.PauseTime)) return;
    if (fromStop && !BegunFromStop()) return;

    PhaseStart = Now();
    PhaseElapsed = RampSeconds = 0;
    PhaseDone = false;
    StartMeasurement();
}

void TSimpleReleRun::StartMeasurement() {
    TDataSimpleRele& r = *Rele;
    const bool frequency = r.Kind == skFrequency;
    const bool falling = r.ValueBegin > r.ValueEnd;
    r.PrevValue = r.Value;
    switch (r.Characteristic) {
        case rcPickup:
            r.Value = r.ValueBegin;
            break;
        case rcDropout:
            r.Value = r.ValueEnd;
            break;
        case rcPickupTime:
            r.Value = falling && !frequency ? 0 : r.ValueEnd;
            break;
        case rcDropoutTime:
            r.Value = falling || frequency ? r.ValueBegin : 0;
            break;
        default:
            return;
    }
    if (r.Characteristic == rcDropoutTime && r.Value == 0 && DataModuleCom &&
        DataModuleCom->DeviceConfig.OutputMaskAvailable) {
        // The measurement begins when the mask acts, as the test set reports it: a late report
        // of an earlier output is no start of it.
        DataModuleCom->CreditFromNextStepTime();
        OutputMask = OutputMaskFor(r.Kind, r.Connection);
        r.SendOutputMask(OutputMask);
        MaskMode = true;
    } else {
        // The measurement's switchings are those the test set sees once it applied what
        // follows.
        if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
        r.SendOutput(true);
    }
    UpdateValueView();
}
