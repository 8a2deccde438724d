#include "testsys/modules/relays/RelayRun.h"

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "testsys/modules/relays/RunLinkHooks.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/service/ServiceCommands.h"

namespace {

constexpr int kStepTimerMs = 55;
/// An output whose applied report has not come for this long makes the run ask the test set.
constexpr int kOutputReportMs = 1500;
constexpr int kBlinkShownMs = 400;
constexpr int kBlinkBlankMs = 100;
constexpr const char* kStart = "Старт";
constexpr const char* kStop = "Стоп";

}  // namespace

TRelayRun::TRelayRun(TGeneral& object, bool& tripped, TRelayRunView& view)
    : tmTimePn(kStepTimerMs),
      tmBlincBt(kBlinkShownMs),
      view_(view),
      trips_(object.Trips),
      tripped_(tripped) {
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
}

TRelayRun::~TRelayRun() {
    *alive_ = false;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    if (handlersInstalled_) RemoveLinkHandlers();
}

// ---- the link's hooks --------------------------------------------------------------------------

void TRelayRun::InstallLinkHandlers() {
    if (!DataModuleCom) return;
    SetRunLinkHooks(*DataModuleCom,
                    {[this] { RecordBinaryInputEvents(); }, [this] { AbortRun(); },
                     [this](uint8_t s) { ShowInputState(s); }, [this] { ResetStartButton(); }});
    handlersInstalled_ = true;
}

void TRelayRun::RemoveLinkHandlers() {
    handlersInstalled_ = false;
    if (DataModuleCom) ClearRunLinkHooks(*DataModuleCom);
}

void TRelayRun::RecordBinaryInputEvents() {
    const TDataModuleCom* link = DataModuleCom;
    const int contact = ContactInput();
    if (!link || contact < 0 || contact >= TTripContact::kContactCount) return;
    // Every event of the contact in this report, in order: a closing and an opening that come
    // together are both kept, and the lamp shows the contact as it is. A change the test set
    // saw before it applied the point's output belongs to what went before, however late its
    // report comes (the point before, bouncing or resetting).
    const bool credited = link->Credited(link->BinaryInputEventTime);
    for (const TBinaryInputEvent& e : link->BinaryInputEvents) {
        if (e.Input != contact) continue;
        if (link->RegimeActive && credited) {
            TTrip t;
            t.State = e.State > 0 ? 1 : 0;
            t.Time = t.RelTime = link->BinaryInputEventTime;
            trips_.TripsIn[static_cast<size_t>(contact)].push_back(t);
        }
        SetLamp(e.State > 0);
    }
}

void TRelayRun::ShowInputState(uint8_t states) {
    SetLamp((states >> (ContactInput() & 7) & 1) != 0);
}

void TRelayRun::ResetStartButton() {
    if (Running) {
        // The test set dropped the run: nothing more comes from it.
        StopRun();
        return;
    }
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    view_.ShowElapsed("");
    view_.ShowStartCaption(SingleMode != 0, kStart, false);
}

bool TRelayRun::EndedBySwitch() {
    if (LinkEnabled || !Running) return false;
    const std::string what = CutText(PointUnderTest());
    StopRun();
    ShowLinkSwitchedOff(what);
    return true;
}

void TRelayRun::LinkCut(int index) {
    if (!Running) return;
    if (DataModuleCom) DataModuleCom->MarkLinkLost();
    StopRun();
    ShowLinkCut(CutText(index));
}

void TRelayRun::DownloadFailed(int index) {
    TDataModuleCom* link = DataModuleCom;
    if (link && (link->PortUnusable || !link->Connected)) {
        LinkCut(index);
        return;
    }
    const std::string what = CutText(index);
    StopRun();
    if (link && link->LoadSpoiled()) ShowOutputLost(what);
}

std::string TRelayRun::CutText(int index) const {
    return SingleMode != 0 ? CutPointText(-1, 0) : CutPointText(index, PointCount());
}

// ---- starting and stopping -------------------------------------------------------------------

void TRelayRun::btStartClick() {
    if (Running) {
        StopByUser();
        return;
    }
    if (CanStart(false)) StartRun(false);
}

void TRelayRun::btStartITestClick() {
    if (Running) {
        StopByUser();
        return;
    }
    if (CanStart(true)) StartRun(true);
}

void TRelayRun::StopByUser() {
    // In the pause between two points the next one is the cut one.
    const std::string what = CutText(pauseBefore_ >= 0 ? pauseBefore_ : PointUnderTest());
    StopRun();
    SayIfSilent(what);
}

void TRelayRun::SayIfSilent(const std::string& what) {
    if (DataModuleCom) DataModuleCom->SayIfSilent(what);
}

void TRelayRun::StartRun(bool single) {
    SingleMode = single ? 1 : 0;
    Stopped = false;
    Running = true;
    SetUpRun(single);
    if (!single) view_.ShowListResults();
    view_.EnableRunControls(false, single);
    view_.ShowStartCaption(single, kStop, true);
    tmBlincBt.SetInterval(kBlinkShownMs);
    resent_ = false;
    restClosed_ = InputsClosedAtRest(DataModuleCom);
    PreparePoint();
}

void TRelayRun::StopRun() {
    Stopped = true;
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    if (DataModuleCom) DataModuleCom->StopOutput(true);
    const bool wasRunning = Running;
    Running = false;
    RunEnded();
    if (wasRunning) view_.EnableRunControls(true, SingleMode != 0);
    view_.ShowStartCaption(SingleMode != 0, kStart, false);
    SetLamp(false);
}

// ---- one point -------------------------------------------------------------------------------

void TRelayRun::ClearPoint() {
    // The point's trips are the changes the test set sees once it has applied its output.
    if (DataModuleCom) DataModuleCom->CreditFromNextOutput();
    startLooked_ = false;
    closedAtStart_ = false;
    trips_.ClearTrips();
    tripped_ = false;
    SetLamp(false);
    view_.ShowElapsed("");
}

void TRelayRun::StartPointClock() {
    startMs_ = AppLoop().NowMs();
    ElapsedTime = 0;
    tmTimePn.SetEnabled(true);
    tmBlincBt.SetEnabled(true);
}

void TRelayRun::MarkRegimeActive() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || link->PortUnusable) return;
    // The point's trips are recorded while the link knows a regime runs; the test set's
    // reports keep its watchdog alive.
    link->StopSent = false;
    link->RegimeActive = true;
    link->ComTimer.SetEnabled(false);
    link->ArmWatchdog();
}

const TTrip* TRelayRun::FirstClosing() const {
    const int contact = ContactInput();
    if (contact < 0 || contact >= TTripContact::kContactCount) return nullptr;
    const TTripList& trips = trips_.TripsIn[static_cast<size_t>(contact)];
    // The first closing: an opening of a contact closed before is no operation.
    const auto closing =
        std::find_if(trips.begin(), trips.end(), [](const TTrip& t) { return t.State == 1; });
    return closing == trips.end() ? nullptr : &*closing;
}

void TRelayRun::tmTimePnTimer() {
    ElapsedTime = static_cast<double>(AppLoop().NowMs() - startMs_) / 1000.0;
    if (DataModuleCom) DataModuleCom->ElapsedTime = ElapsedTime;
    view_.ShowElapsed(FormatFixed(ElapsedTime, 3) + " c");
    if (OutputMissing()) return;
    if (BeganWithoutRest()) {
        PointNotFromRest();
        return;
    }
    if (PointEnds()) EndPoint();
}

bool TRelayRun::BeganWithoutRest() {
    const TDataModuleCom* link = DataModuleCom;
    if (startLooked_ || !link) return false;
    const int inputs = link->CreditStartInputs();
    if (inputs < 0) return false;  // the point's start is not reported yet
    startLooked_ = true;
    const int contact = 1 << (ContactInput() & 7);
    closedAtStart_ = (inputs & contact) != 0 && (restClosed_ & contact) == 0;
    // The stop before the point never reached the test set: the relay went from the point
    // before straight into this one.
    return link->PointBeganWithoutStop();
}

bool TRelayRun::StuckClosed() const {
    if (!closedAtStart_) return false;
    // A contact closed at the start that opens within the point (the point before's reset
    // still bouncing, a contact resting closed) may close again: that closing is a trip.
    const int contact = ContactInput();
    if (contact < 0 || contact >= TTripContact::kContactCount) return false;
    return trips_.TripsIn[static_cast<size_t>(contact)].empty();
}

void TRelayRun::PointNotFromRest() {
    // The relay did not rest when the test set began the point: the stop of the point before
    // never reached the test set, or the trip contact was closed then and stayed so. Neither
    // a time nor "no operation" can be told from it; the point goes again from a stop once,
    // else the run ends saying so.
    if (!resent_) {
        resent_ = true;
        RestartPoint();
        return;
    }
    const std::string what = CutText(PointUnderTest());
    StopRun();
    ShowRelayNotReset(what);
}

bool TRelayRun::OutputMissing() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !link->OutputReportOverdue(kOutputReportMs)) return false;
    tmTimePn.SetEnabled(false);
    const auto alive = alive_;
    // The answer comes behind the report of every output the test set took before it.
    const bool answers = link->ConfirmAnswering();
    if (!*alive || !Running) return true;
    if (!answers) {
        LinkCut(PointUnderTest());
        return true;
    }
    if (link->DropUntakenOutputs()) {
        PointOutputLost();
        return true;
    }
    tmTimePn.SetEnabled(true);
    return false;
}

void TRelayRun::PointOutputLost() {
    if (resent_) {
        // Lost again though the test set answered: the line spoils what goes to it.
        const std::string what = CutText(PointUnderTest());
        StopRun();
        ShowOutputLost(what);
        return;
    }
    resent_ = true;
    RestartPoint();
}

bool TRelayRun::StopAndPause(int next) {
    TDataModuleCom* link = DataModuleCom;
    if (link && !link->SendStopCommand()) {
        LinkCut(next);  // the port failed
        return false;
    }
    if (link) {
        link->RegimeActive = false;
        link->Downloading = false;
        link->SetOutputKind(0);
        link->ComTimer.SetEnabled(true);
        link->TimerControlConnectInActiveRegim.SetEnabled(false);
    }
    const auto alive = alive_;
    const auto goesOn = [&] { return *alive && !Stopped && Running; };
    pauseBefore_ = next;
    const TStopWord word = PauseAfterStop(
        link, PauseMs(),
        [&](unsigned ms) {
            AppLoop().Delay(ms);
            return goesOn();
        },
        goesOn);
    if (!*alive) return false;
    pauseBefore_ = -1;
    if (word == TStopWord::NotStopped) {
        // Nothing begins over a point the test set runs on: the line lost every send of the
        // stop.
        EndStopNotTaken(CutText(next), [this] { StopRun(); });
    }
    return word == TStopWord::Go;
}

void TRelayRun::RestartPoint() {
    // A point goes again as every point goes: from a stop, after the pause, so that its
    // relay starts from rest.
    tmTimePn.SetEnabled(false);
    if (!StopAndPause(PointUnderTest())) return;
    if (DataModuleCom) DataModuleCom->ComTimer.SetEnabled(false);
    PreparePoint();
}

void TRelayRun::EndPoint() {
    tmTimePn.SetEnabled(false);
    const auto alive = alive_;
    if (!tripped_ && PointRunnable()) {
        // No operation, once the test set has run the point its whole time by its own clock
        // and still answers (a silent one reports no trip either).
        const bool answers =
            TestSetConfirmsNoTripInItsTime(DataModuleCom, [&] { return *alive && Running; });
        if (!*alive || !Running) return;
        if (!answers) {
            LinkCut(PointUnderTest());
            return;
        }
        // No operation is no result for a point whose output never reached the test set.
        if (DataModuleCom && DataModuleCom->DropUntakenOutputs()) {
            PointOutputLost();
            return;
        }
        // The test set's answer came behind its earlier reports: a trip within the point that
        // a slow line held back is in now.
        TakeInTrip();
        // Nor for a point whose trip contact was closed throughout: no trip could show.
        if (!tripped_ && StuckClosed()) {
            PointNotFromRest();
            return;
        }
    }
    StoreResult(tripped_);
    if (!*alive || !Running) return;
    if (SingleMode != 0 || FollowingPoint() < 0) {
        StopRun();
        SayIfSilent({});
    } else {
        NextPoint();
    }
}

void TRelayRun::tmBlincBtTimer() {
    const bool single = SingleMode != 0;
    if (tmBlincBt.Interval() == kBlinkShownMs) {
        view_.ShowStartCaption(single, "", true);
        tmBlincBt.SetInterval(kBlinkBlankMs);
    } else {
        view_.ShowStartCaption(single, kStop, true);
        tmBlincBt.SetInterval(kBlinkShownMs);
    }
}

void TRelayRun::NextPoint() {
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    view_.ShowStartCaption(false, kStop, true);
    if (!StopAndPause(FollowingPoint())) return;
    const int next = FollowingPoint();
    if (next < 0) {
        StopRun();
        SayIfSilent({});
        return;
    }
    if (DataModuleCom) DataModuleCom->ComTimer.SetEnabled(false);
    SetPointUnderTest(next);
    tmBlincBt.SetInterval(kBlinkShownMs);
    resent_ = false;
    PreparePoint();
}
