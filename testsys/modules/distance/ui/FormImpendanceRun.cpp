// The runs of the impedance page: a single point or the set of points of the fault type, each
// as a steady output of the point's six vectors ("Старт", run kind 9) or as the window's
// composite regime downloaded and launched ("Режим", kind 10). The set engine walks the list on
// the window's 55 ms tick: it waits for the trip of the test contact (or Tmax, or the end of
// the regime), evaluates the point against the zones, stops the outputs, pauses Tpause and
// puts the next point on the test set. A point whose output (or launch) the line lost is sent
// once more; lost again, the run ends with one box naming it: no point is judged on a relay
// that got no output. Nor on one that did not rest: a steady point the test set began straight
// from the point before (the stop between them lost) goes again from a stop once, then the run
// ends with one box. A "Режим" point needs no such look: the test set plays each point's regime
// to its end and ends it itself, outputs off, and the next point is loaded and launched only
// after that end, so a stop lost between them leaves nothing on. A test contact closed when the
// run starts rests so: a point that begins with it closed is judged as any point without a
// trip. No run of the page starts without its test contact chosen.
//
// The trip of a point is a closing of the test contact. The contact of a point that tripped
// opens when the outputs go off, and may bounce: the next point goes only after the test set
// has ended the output and the contact has reset and settled, so that with any pause (0
// included) the reset and its bounces are the point's before, and the relay times anew.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "graphlib/core/TextUtils.h"
#include "platform/BusyCursor.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/modules/distance/ui/FormBeat.h"
#include "testsys/modules/distance/ui/FormImpendance.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormMessage.h"

namespace {

constexpr unsigned kLinkWaitMs = 10000;
constexpr unsigned kLinkPollMs = 55;
constexpr int kCompositeLoaded = 7;
/// An output or a launch whose applied report has not come for this long makes the run ask the
/// test set.
constexpr int kOutputReportMs = 1500;
/// After a point's stop the next point waits for the test contact's reset at most this long
/// (and the line's loop time), and looks this often.
constexpr int64_t kResetWaitMs = 2000;
constexpr unsigned kResetPollMs = 5;

void SetButtonText(QPushButton* b, const char* text, bool red) {
    b->setText(text);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, red ? QColor(Qt::red) : QColor(Qt::black));
    b->setPalette(p);
}

bool LinkUp() {
    return DataModuleCom && DataModuleCom->LinkUp();
}

}  // namespace

// ---- the buttons -----------------------------------------------------------------------------

void TFormImpendance::EnablePageBoxes(bool enabled, bool setMode) {
    for (QWidget* w : {static_cast<QWidget*>(gbFixed), static_cast<QWidget*>(gbTypKZ),
                       static_cast<QWidget*>(gbSelectZona), static_cast<QWidget*>(gbZonaTrip),
                       static_cast<QWidget*>(gbParam), static_cast<QWidget*>(gbTypControl),
                       static_cast<QWidget*>(gbContact)})
        w->setEnabled(enabled);
    if (setMode) {
        for (QWidget* w : {static_cast<QWidget*>(gbZ), static_cast<QWidget*>(gbZona),
                           static_cast<QWidget*>(edTmax), static_cast<QWidget*>(edTpause)})
            w->setEnabled(enabled);
    }
}

namespace {

/// The set of points a set run walks from the grid's current row; false (after the message)
/// without points.
bool PrepareSetRun(TFormImpendance& w) {
    TImpendansZona& d = *w.ImpedanceData;
    d.CurrentList = d.GetPointList(w.Model->FaultType);
    if (!d.CurrentList || d.CurrentList->empty()) {
        ShowError(kNoTestPointsText);
        return false;
    }
    const int row = w.sgParam->currentRow();
    d.CurrentIndex = row >= 0 && row < static_cast<int>(d.CurrentList->size()) ? row : 0;
    TImpendansZona::ResetResults(d.CurrentList, d.CurrentIndex);
    w.FillPointGrid();
    w.RefreshPlanePoints(false);
    d.TripEnded = false;
    w.TripBaseline = -1.0;
    const TPointKZ& p = *(*d.CurrentList)[static_cast<size_t>(d.CurrentIndex)];
    w.Model->ZTest = {p.R, p.X};
    w.ShowTestPoint();
    if (TVectDiagramDyst* diagram = w.DystDiagram()) diagram->CalcVectors();
    w.PaintPlane();
    return true;
}

}  // namespace

void TFormImpendance::btStartImpClick() {
    if (!ImpedanceData || !Model) return;
    if (btStartImp->text() != kStartCaption) {
        StopByUserPress(true);
        return;
    }
    if (!LinkSwitchLetsRunStart()) return;  // says why nothing starts
    if (!TestContactChosen()) {
        ShowError(kNoTripContactText);
        return;
    }
    if (!LinkUp()) {
        ShowWarning(NoLinkPortText());
        return;
    }
    if (ImpedanceData->CheckMode == kCheckPointSet && !PrepareSetRun(*this)) return;
    UserStop = false;
    Evaluating = false;
    launched_ = false;
    // A contact closed before the run gave the relay anything rests so: a point that begins
    // with it closed tells of no relay that did not return.
    closedAtRest_ = TestContactClosed();
    closedAtStart_ = false;
    RunStartEvent = [this] { StartImpedanceRun(); };
    RunEndEvent = [this](bool keep) { FinishImpedanceRun(keep); };
    StartRun(kRunImpedanceSteady);
}

void TFormImpendance::btRegimsImpClick() {
    if (!ImpedanceData || !Model) return;
    const QString caption = btRegimsImp->text();
    if (caption == kLaunchCaption) {
        if (EndIfRegimeGone()) return;
        SetButtonText(btRegimsImp, kStopCaption, true);
        launched_ = true;
        LaunchPoint(CmdLaunch, &ImpedanceData->Trips);
        return;
    }
    if (caption != kRegimeCaption) {
        StopByUserPress(false);
        return;
    }
    if (!LinkSwitchLetsRunStart()) return;  // says why nothing starts
    if (!TestContactChosen()) {
        ShowError(kNoTripContactText);
        return;
    }
    if (!LinkUp()) {
        ShowWarning(NoLinkPortText());
        return;
    }
    if (ImpedanceData->CheckMode == kCheckPointSet) {
        // The set engine, not the blink timer, decides when each point's regime has ended.
        BlinkHold = 1;
        if (!PrepareSetRun(*this)) {
            BlinkHold = 0;
            return;
        }
    }
    UserStop = false;
    Evaluating = false;
    launched_ = false;
    // A contact closed before the run gave the relay anything rests so: a point that begins
    // with it closed tells of no relay that did not return.
    closedAtRest_ = TestContactClosed();
    closedAtStart_ = false;
    RunStartEvent = [this] { StartImpedanceRun(); };
    RunEndEvent = [this](bool keep) { FinishImpedanceRun(keep); };
    StartRun(kRunImpedanceRegime);
}

void TFormImpendance::StopByUserPress(bool keep) {
    UserStop = true;
    // A point set runs on its own for long: a silent test set is said at once, as the steady
    // outputs of the test windows say it, in a point or in the pause between two.
    if (ImpedanceData && ImpedanceData->CheckMode == kCheckPointSet)
        StopByUser(keep, true);
    else
        StopRunByUser(keep);
}

bool TFormImpendance::TestContactChosen() const {
    const int n = Config ? Config->TripInput : 0;
    return n >= 1 && n <= TTripContact::kContactCount &&
           Config->BinaryIn[static_cast<size_t>(n - 1)].Enabled;
}

void TFormImpendance::btStopVDIClick() {
    bool finished = false;
    if (ConfirmStop(finished)) StopRunByUser(finished);
}

// ---- start and end ---------------------------------------------------------------------------

void TFormImpendance::StartImpedanceRun() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !Config || !ImpedanceData) {
        StopRun(false);
        return;
    }
    ClearResult();
    const bool set = ImpedanceData->CheckMode == kCheckPointSet;
    edRealZonaTrip->clear();
    edTimeTripReal->clear();
    RunButton = RunKind == kRunImpedanceSteady ? btStartImp : btRegimsImp;
    RunTimePanel = pnTimeImp;
    RunRegime = ImpedanceData;
    outputLost_ = false;
    link->StopSent = false;
    if (RunKind == kRunImpedanceSteady) {
        SetButtonText(btStartImp, kStopCaption, true);
        EnablePageBoxes(false, set);
        btRegimsImp->setEnabled(false);
        ImpedanceData->Trips.ClearTrips();
        ShowInputTripTimes(&ImpedanceData->Trips, false);
        if (VectDiagram) VectDiagram->ClearObjectList();
        StartRunTimers();
        SendSteadyPoint();
        return;
    }
    if (!ListRegimsGeneral || ListRegimsGeneral->StepsAC.empty()) {
        RunKind = -1;
        BlinkHold = 0;
        ShowError(kNoSignalSetText);
        PageChangeAllowed = true;
        miRegim->setEnabled(true);
        EnableMainForm(true);
        link->ComTimer.SetEnabled(true);
        return;
    }
    UpdateVectDiagramInLibrary();
    EnablePageBoxes(false, true);
    btStartImp->setEnabled(false);
    ImpedanceData->Trips.ClearTrips();
    ShowInputTripTimes(&ImpedanceData->Trips, false);
    setEnabled(false);
    ShowDownloadProgress();
    link->DownloadAborted = false;
    regimeAgain_ = false;
    const bool sent = ListRegimsGeneral->SendWaveform(WorkDir(), *Config);
    setEnabled(true);
    activateWindow();
    CloseDownloadProgress();
    if (!RegimeChecked(sent, set)) return;
    if (set) {
        SetButtonText(btRegimsImp, kStopCaption, true);
        launched_ = true;
        LaunchPoint(CmdLaunch, &ImpedanceData->Trips);
        return;
    }
    btStopVDI->setEnabled(true);
    SetButtonText(btRegimsImp, link->GpsStartPending ? kGpsCaption : kLaunchCaption, false);
    ListRegimsGeneral->SendAnalogInputSteps();
}

void TFormImpendance::FinishImpedanceRun(bool keep) {
    const int32_t kind = RunKind;
    if (!ImpedanceData || !Model || (kind != kRunImpedanceSteady && kind != kRunImpedanceRegime))
        return;
    TImpendansZona& d = *ImpedanceData;
    const bool set = d.CheckMode == kCheckPointSet;
    EnablePageBoxes(true, true);
    edTmax->setEnabled(set);
    edTpause->setEnabled(set);
    BlinkHold = 0;

    // A point whose output the test set never took has no result.
    if (!set && !outputLost_ && (kind == kRunImpedanceSteady || launched_)) {
        auto p = std::make_unique<TPointKZ>();
        p->R = Model->ZTest.Re;
        p->X = Model->ZTest.Im;
        p->FaultType = Model->FaultType;
        p->ExpectedZone1 = ExpectedZone1;
        p->ExpectedZone2 = ExpectedZone2;
        double t = -1;
        const int input = Config ? Config->TripInput : 0;
        if (kind == kRunImpedanceRegime) {
            t = RegimeTripTime();
        } else if (input >= 1 && input <= 8) {
            if (const TTrip* trip =
                    FirstContactTrip(d.Trips.TripsIn[static_cast<size_t>(input - 1)]))
                t = trip->Time -
                    (DataModuleCom ? DataModuleCom->GetStepStartBefore(trip->Time) : 0);
        }
        ::EvaluatePoint(*p, *Model, d.Zones, t, t != -1);
        edRealZonaTrip->setText(QString::fromStdString(p->RealZone.Name));
        if (t != -1 && DataModuleCom && DataModuleCom->StoppedStep != 0) {
            p->Result = kPointUndecided;
            edTimeTripReal->clear();
        } else if (t != -1) {
            edTimeTripReal->setText(QString::fromStdString(FormatFixed(t, 3)));
        }
        d.SinglePoints.push_back(std::move(p));
        RefreshPlanePoints(false);
        PaintPlane();
    }
    if (kind == kRunImpedanceSteady) {
        SetButtonText(btStartImp, kStartCaption, false);
        btRegimsImp->setEnabled(true);
        if (keep && Settings.AddResult && !set && DataResult && VectDiagram) {
            BusyCursor busy;
            VectDiagram->FillResult(*DataResult, &d.Trips);
        }
    } else {
        btStopVDI->setEnabled(false);
        SetButtonText(btRegimsImp, kRegimeCaption, false);
        btStartImp->setEnabled(true);
        ShowStepTripTimes(&d.Trips, false);
        if (keep && Settings.AddResult && DataResult && Config && ListRegimsGeneral) {
            BusyCursor busy;
            ListRegimsGeneral->FillResult(*Config, *DataResult, d.Trips, WorkDir());
        }
        ShowStepTripTimes(&d.Trips, true);
    }
    launched_ = false;
}

// ---- the set engine --------------------------------------------------------------------------

void TFormImpendance::TakeContactTrip() {
    if (!ImpedanceData || !Config) return;
    ImpedanceData->TripEnded = ::TakeContactTrip(ImpedanceData->Trips, *Config, TripBaseline);
}

double TFormImpendance::RegimeTripTime() const {
    const int n = Config ? Config->TripInput : 0;
    if (!ImpedanceData || !ListRegimsGeneral || n < 1 || n > TTripContact::kContactCount) return -1;
    const TTripContact& trips = ImpedanceData->Trips;
    return RegimeContactTripTime(ListRegimsGeneral->StepTimeline(trips, *Config),
                                 trips.TripsIn[static_cast<size_t>(n - 1)]);
}

void TFormImpendance::RecordBinaryInputEvents() {
    TFormModel::RecordBinaryInputEvents();
    const TDataModuleCom* link = DataModuleCom;
    if (!link || !Config) return;
    for (const TBinaryInputEvent& e : link->BinaryInputEvents)
        if (e.Input == Config->TripInput - 1) contactChangedMs_ = AppLoop().NowMs();
}

bool TFormImpendance::TestContactClosed() const {
    const int n = Config ? Config->TripInput : 0;
    return n >= 1 && n <= TTripContact::kContactCount &&
           Config->BinaryIn[static_cast<size_t>(n - 1)].Present != 0;
}

bool TFormImpendance::AwaitContactReset(int64_t stopMs, int32_t kind) {
    const TDataModuleCom* link = DataModuleCom;
    if (!link) return true;
    const int64_t quietMs = std::lround(kContactBounceTime * 1000);
    // A slow line brings the reports of the stop and of the reset as late as the point's own.
    const int64_t limitMs = kResetWaitMs + link->CreditLagMs();
    for (;;) {
        if (UserStop || RunKind != kind) return false;
        const int64_t now = AppLoop().NowMs();
        if (now - stopMs >= limitMs) return true;
        // The next output reaches the test set as long after the stop as it goes after it: the
        // relay is at least that long without its quantities.
        if (!link->DeviceRunning && !TestContactClosed() && now - stopMs >= quietMs &&
            (contactChangedMs_ < 0 || now - contactChangedMs_ >= quietMs))
            return true;
        AppLoop().Delay(kResetPollMs);
    }
}

void TFormImpendance::tmTimePnTimer() {
    TFormModel::tmTimePnTimer();
    if (checkingOutput_ || OutputMissing()) return;
    const TDataModuleCom* link = DataModuleCom;
    if (!ImpedanceData || !link || ImpedanceData->CheckMode != kCheckPointSet) return;
    TImpendansZona& d = *ImpedanceData;
    if (!d.CurrentList) return;
    if (RunKind == kRunImpedanceSteady) {
        if (!link->RegimeActive || UserStop || Evaluating) return;
        if (link->PointBeganWithoutStop()) {
            PointNotFromRest();
            return;
        }
        TakeContactTrip();
        if (!d.TripEnded && RunTimeSeconds() < d.Tmax) return;
        if (!d.TripEnded && !NoTripConfirmed()) return;
    } else if (RunKind == kRunImpedanceRegime) {
        if (UserStop || Evaluating || link->RegimeActive) return;
        TakeContactTrip();
    } else {
        return;
    }
    Evaluating = true;
    EvaluatePoint(d.TripEnded);
    if (d.CurrentIndex + 1 < static_cast<int>(d.CurrentList->size())) {
        NextPoint();
        return;
    }
    StopRun(true);
    // The set is done: a test set that does not answer its last stop is said.
    if (DataModuleCom) DataModuleCom->SayIfSilent({});
}

bool TFormImpendance::NoTripConfirmed() {
    TDataModuleCom* link = DataModuleCom;
    // The run's clock restarts with the test set's report that it started the output
    // (RunStarted): until that report has come, the test set's Tmax has not run out.
    if (!link || link->OutputAwaitingStart()) return false;
    Evaluating = true;
    bool over = false;
    const bool answers = AskTestSet([link] { return TestSetConfirmsNoTrip(link); }, over);
    if (over) return false;
    if (!answers) {
        AbortRun();
        return false;
    }
    if (UserStop) return false;
    if (link->DropUntakenOutputs()) {
        PointOutputLost();
        return false;
    }
    // The answer came behind the test set's earlier reports: a trip within Tmax that a slow
    // line held back is in now.
    TakeTripWithinTmax();
    return true;
}

void TFormImpendance::TakeTripWithinTmax() {
    TakeContactTrip();
    // A later trip is none of the point's, though its report came while the test set was asked.
    if (ImpedanceData && TripBaseline > ImpedanceData->Tmax) {
        TripBaseline = -1.0;
        ImpedanceData->TripEnded = false;
    }
}

void TFormImpendance::SendSteadyPoint() {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !ImpedanceData) return;
    ImpedanceData->Trips.ClearTrips();
    ShowInputTripTimes(&ImpedanceData->Trips, false);
    TripBaseline = -1.0;
    ImpedanceData->TripEnded = false;
    ResetRunClock();
    UserStop = false;
    Evaluating = false;
    resent_ = false;
    link->StopSent = false;
    link->RegimeActive = true;
    // The point's trips are the changes the test set sees once it has applied its output: the
    // reset of the point before, or its chatter, reported late, is not this point's trip.
    link->CreditFromNextOutput();
    if (VectDiagram) VectDiagram->SendOutputs(false);
}

void TFormImpendance::LaunchPoint(uint8_t command, TTripContact* trips) {
    launchCommand_ = command;
    launchTrips_ = trips;
    launchSentMs_ = AppLoop().NowMs();
    resent_ = false;
    outputLost_ = false;
    LaunchRun(command, trips);
}

bool TFormImpendance::OutputMissing() {
    TDataModuleCom* link = DataModuleCom;
    const int32_t kind = RunKind;
    if (!link || !link->RegimeActive) return false;
    bool overdue = false;
    if (kind == kRunImpedanceSteady) {
        overdue = !Evaluating && !UserStop && link->OutputReportOverdue(kOutputReportMs);
    } else if (kind == kRunImpedanceRegime || kind == kRunSwing) {
        // A launch is reported started; one armed for a GPS time waits for that time.
        overdue = launchSentMs_ >= 0 && !link->GpsStartPending && link->OutputAwaitingStart() &&
                  AppLoop().NowMs() - launchSentMs_ >= kOutputReportMs;
    }
    if (!overdue) return false;
    // The answer comes behind the report of whatever the test set took before it.
    checkingOutput_ = true;
    bool over = false;
    const bool answers = AskTestSet([link] { return link->ConfirmAnswering(); }, over);
    checkingOutput_ = false;
    if (over) return true;
    if (!answers) {
        AbortRun();
        return true;
    }
    const bool lost =
        kind == kRunImpedanceSteady ? link->DropUntakenOutputs() : link->OutputAwaitingStart();
    if (!lost) return false;
    PointOutputLost();
    return true;
}

void TFormImpendance::PointOutputLost() {
    if (resent_) {
        outputLost_ = true;
        EndOutputLost();
        return;
    }
    if (RunKind != kRunSwing && DataModuleCom && DataModuleCom->PointReportLost()) {
        // The relay ran the point, but a report of it never came: it goes again as every point
        // goes, from a stop, the pause and the contact's reset (a regime downloaded anew).
        Evaluating = true;  // the tick waits meanwhile
        if (!StopAndPause(RunKind, ImpedanceData->CurrentIndex)) return;
        StartSetPoint(RunKind);
    } else {
        // Sent again once the test set took a stop the link gave it meanwhile (a report of the
        // swing lost, the test set brought back from noise).
        const int32_t kind = RunKind;
        const TStopWord word = PauseAfterStop(
            DataModuleCom, 0, {}, [this, kind] { return !UserStop && RunKind == kind; });
        if (word == TStopWord::Ended) return;
        if (word == TStopWord::NotStopped) {
            EndStopNotTaken(CutRunText(), [this] { StopRun(false); });
            return;
        }
        if (RunKind == kRunImpedanceSteady)
            SendSteadyPoint();
        else
            LaunchPoint(launchCommand_, launchTrips_);
    }
    resent_ = true;
}

void TFormImpendance::PointNotFromRest() {
    if (!resent_) {
        Evaluating = true;  // the tick waits meanwhile
        if (!StopAndPause(RunKind, ImpedanceData->CurrentIndex)) return;
        StartSetPoint(RunKind);
        resent_ = true;
        return;
    }
    const std::string what = CutRunText();
    StopRun(false);
    ShowRelayNotReset(what);
}

bool TFormImpendance::RegimeChecked(bool sent, bool set) {
    const TDataModuleCom* link = DataModuleCom;
    if (sent && link && !link->DownloadAborted) NoteRegimeLoaded();
    AwaitLoadCheck(kRunImpedanceRegime);
    if (RunKind != kRunImpedanceRegime) return false;  // stopped meanwhile
    if (set && RegimeGone()) {
        // The test set switched off and on since it took the point's regime: the point goes
        // again as a point the restart cut, its regime downloaded anew, once.
        if (regimeAgain_) {
            EndIfRegimeGone();
            return false;
        }
        regimeAgain_ = true;
        Evaluating = true;  // the tick waits meanwhile
        if (StopAndPause(kRunImpedanceRegime, ImpedanceData->CurrentIndex))
            StartSetPoint(kRunImpedanceRegime);
        return false;
    }
    if (EndIfRegimeGone()) return false;
    if (!sent || !link || link->DownloadAborted || link->OutputKind != kCompositeLoaded) {
        EndUnloadedRun();
        return false;
    }
    // A set's point that the test set loses from now on goes again as any point it cut, its
    // regime downloaded anew (PointOutputLost).
    if (set) ForgetRegimeLoaded();
    return true;
}

void TFormImpendance::EndUnloadedRun() {
    // A download that the link cut left the link lost, one the line spoiled twice did not (nor
    // the user's Cancel): one box.
    const TDataModuleCom* link = DataModuleCom;
    const std::string what = CutRunText();
    StopRun(false);
    ShowDownloadFailed(link, what);
}

std::string TFormImpendance::UserStopText() const {
    // In the pause between two points the next one is the cut one.
    if (pauseBefore_ >= 0 && ImpedanceData && ImpedanceData->CurrentList &&
        (RunKind == kRunImpedanceSteady || RunKind == kRunImpedanceRegime))
        return CutPointText(pauseBefore_, static_cast<int>(ImpedanceData->CurrentList->size()));
    return RunKind == kRunImpedanceSteady || RunKind == kRunImpedanceRegime || RunKind == kRunSwing
               ? CutRunText()
               : std::string();
}

std::string TFormImpendance::CutRunText() const {
    if (RunKind == kRunSwing) return "Прерван режим качаний.";
    if (RunKind != kRunImpedanceSteady && RunKind != kRunImpedanceRegime)
        return TFormModel::CutRunText();
    const TImpendansZona* d = ImpedanceData;
    if (!d || d->CheckMode != kCheckPointSet || !d->CurrentList) return CutPointText(-1, 0);
    return CutPointText(d->CurrentIndex, static_cast<int>(d->CurrentList->size()));
}

void TFormImpendance::EvaluatePoint(bool tripEnded) {
    if (!ImpedanceData || !Model || !Config) return;
    TImpendansZona& d = *ImpedanceData;
    if (!(RunKind == kRunImpedanceSteady || (RunKind == kRunImpedanceRegime && launched_))) return;
    if (!d.CurrentList || d.CurrentIndex < 0 ||
        d.CurrentIndex >= static_cast<int>(d.CurrentList->size()))
        return;
    TPointKZ& p = *(*d.CurrentList)[static_cast<size_t>(d.CurrentIndex)];
    const double t = RunKind == kRunImpedanceRegime ? RegimeTripTime() : TripBaseline;
    ::EvaluatePoint(p, *Model, d.Zones, t, tripEnded);
    // A contact that had not reset when the point began tells nothing of it without a trip.
    if (t == -1 && closedAtStart_) p.Result = kPointUndecided;
    FillPointGrid();
    RefreshPlanePoints(false);
    PaintPlane();
}

void TFormImpendance::NextPoint() {
    if (!DataModuleCom || !ImpedanceData || !Model || !Config) return;
    TImpendansZona& d = *ImpedanceData;
    const int32_t kind = RunKind;
    if (!StopAndPause(kind, d.CurrentIndex + 1)) return;
    ++d.CurrentIndex;
    regimeAgain_ = false;
    const TPointKZ& p = *(*d.CurrentList)[static_cast<size_t>(d.CurrentIndex)];
    Model->ZTest = {p.R, p.X};
    ShowTestPoint();
    ShowExpectedZone();
    if (TVectDiagramDyst* diagram = DystDiagram()) diagram->CalcVectors();
    ShowFixedParam();
    PaintPlane();
    {
        const QSignalBlocker block(sgParam);
        sgParam->setCurrentCell(d.CurrentIndex, 0);
    }
    UpdateVectDiagramInLibrary();
    StartSetPoint(kind);
}

bool TFormImpendance::StopAndPause(int32_t kind, int next) {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !ImpedanceData) return false;
    TImpendansZona& d = *ImpedanceData;
    if (!link->PortUnusable) {
        link->StopSent = true;
        try {
            link->SendByte(CmdStop);
        } catch (const SerialPortError&) {
            StopRun(false);
            UserStop = true;
            return false;
        }
    }
    link->RegimeActive = false;
    link->Downloading = false;
    link->SetOutputKind(0);
    link->ComTimer.SetEnabled(true);
    link->TimerControlConnectInActiveRegim.SetEnabled(false);

    const int64_t stopMs = AppLoop().NowMs();
    struct Pause {
        int& before;
        Pause(int& b, int next) : before(b) { before = next; }
        ~Pause() { before = -1; }
    } pause(pauseBefore_, next);
    const auto goesOn = [this, kind] { return !UserStop && RunKind == kind; };
    const TStopWord word = PauseAfterStop(
        link, static_cast<unsigned>(std::lround(d.Tpause * 1000)),
        [&](unsigned ms) {
            AppLoop().Delay(ms);
            return goesOn();
        },
        goesOn);
    if (word == TStopWord::Ended) return false;
    if (word == TStopWord::NotStopped) {
        // Nothing begins over a point the test set runs on: the line lost every send of the
        // stop.
        EndStopNotTaken(CutPointText(next, static_cast<int>(d.CurrentList->size())),
                        [this] { StopRun(false); });
        return false;
    }
    if (!AwaitContactReset(stopMs, kind)) return false;
    for (unsigned waited = 0; !LinkUp() && waited < kLinkWaitMs; waited += kLinkPollMs)
        AppLoop().Delay(kLinkPollMs);
    if (RunKind != kind) return false;  // stopped while waiting
    if (!LinkUp()) {
        const std::string what = CutPointText(next, static_cast<int>(d.CurrentList->size()));
        StopRun(false);
        ShowError(LinkCutText(what));
        return false;
    }
    link->ComTimer.SetEnabled(false);
    return true;
}

void TFormImpendance::StartSetPoint(int32_t kind) {
    TDataModuleCom* link = DataModuleCom;
    if (!link || !ImpedanceData || !Config) return;
    TImpendansZona& d = *ImpedanceData;
    d.Trips.ClearTrips();
    ShowInputTripTimes(&d.Trips, false);
    pnTimeImp->clear();
    TripBaseline = -1.0;
    d.TripEnded = false;
    closedAtStart_ = TestContactClosed() && !closedAtRest_;
    ResetRunClock();

    if (kind == kRunImpedanceRegime) {
        setEnabled(false);
        ShowDownloadProgress();
        link->DownloadAborted = false;
        const bool sent = ListRegimsGeneral && ListRegimsGeneral->SendWaveform(WorkDir(), *Config);
        setEnabled(true);
        activateWindow();
        CloseDownloadProgress();
        if (!RegimeChecked(sent, true)) return;
        UserStop = false;
        Evaluating = false;
        tmBlincBt.SetEnabled(true);
        SetButtonText(btRegimsImp, kStopCaption, true);
        launched_ = true;
        LaunchPoint(CmdLaunch, &d.Trips);
        return;
    }
    SendSteadyPoint();
}

void TFormImpendance::StopByBinaryInput() {
    const TDataModuleCom* link = DataModuleCom;
    // A launched regime that played to its end is the run's business (the blink timer or the
    // set engine), not a stop by the device.
    if (link && !link->DeviceStopped && (RunKind == kRunImpedanceRegime || RunKind == kRunSwing))
        return;
    const bool set = ImpedanceData && ImpedanceData->CheckMode == kCheckPointSet &&
                     (RunKind == kRunImpedanceSteady || RunKind == kRunImpedanceRegime);
    EndRunByDevice();
    if (!set) return;
    // Said from the test set's report, in whatever wait read it: the box opens once the loop
    // is free.
    if (DataModuleCom)
        DataModuleCom->ShowWhenFree(MsgKind::Warning,
                                    [] { return std::string(kDeviceStoppedText); });
    else
        ShowWarning(kDeviceStoppedText);
}
