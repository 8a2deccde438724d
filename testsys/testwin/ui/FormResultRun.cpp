// The run control of the module window: a page's buttons start, arm, launch and stop a run of
// the page's regime on the test set, the timers count and step it, the link's reports record
// its trips and end it, and a run that ends keeping its result builds the results page.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormMessage.h"
#include "testsys/testwin/ui/FormResult.h"

namespace {

/// The wait between the state request and a launch, and after a stop, ms.
constexpr uint16_t kLaunchWaitMs = 110;
/// The wait after a download, before the loaded regime is checked, and the slices it is
/// waited in, ms.
constexpr int64_t kAfterDownloadMs = 1100;
constexpr uint16_t kAfterDownloadSliceMs = 10;
/// An output whose applied (or started) report has not come for this long makes the run ask
/// the test set.
constexpr int kOutputReportMs = 1500;
/// The kind a download leaves the test set in when it was loaded.
constexpr int kLoadedWaveform = 4;
constexpr int kLoadedComposite = 7;

inline constexpr const char* kNotLoadedText = "Режим не загружен в устройство!";
inline constexpr const char* kNotInCompositeText = "Диаграмма не используется в составном режиме!";

bool IsDownloadKind(int32_t kind) {
    return kind == prkDigram || kind == prkComposite || kind == prkVectorACRegime;
}

/// The runs of this level whose output the tick watches (the distance windows' own kinds keep
/// their own checks).
bool WatchesOutput(int32_t kind) {
    return IsDownloadKind(kind) || kind == prkVectorAC || kind == prkVectorDC ||
           kind == prkRampAC || kind == prkRampDC;
}

void SetButtonTextColor(QPushButton* b, bool red) {
    if (!b) return;
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, red ? QColor(Qt::red) : QColor(Qt::black));
    b->setPalette(p);
}

void ClearMeasuringWindows() {
    if (!DataModuleCom) return;
    DataModuleCom->ShowMultimeterText("");
    DataModuleCom->ShowAnalogInputText(0, 0, "");
    DataModuleCom->ShowAngleText(0, 0, "");
}

}  // namespace

// ---- the pages' buttons ----------------------------------------------------------------------

void TFormResult::PressStart(QPushButton* button, int32_t kind) {
    if (button->text() == kStartCaption) {
        RunEndEvent = [this](bool keep) { FinishRun(keep); };
        RunStartEvent = [this] { PrepareGeneralRun(); };
        StartRun(kind);
    } else {
        StopByUser(true, false);
    }
}

void TFormResult::PressLaunchable(QPushButton* button, int32_t kind) {
    const QString caption = button->text();
    const char* idle = kind == prkDigram ? kStartCaption : kRegimeCaption;
    if (caption == kLaunchCaption) {
        LaunchPressed(kind);
    } else if (caption == idle) {
        RunEndEvent = [this](bool keep) { FinishRun(keep); };
        RunStartEvent = [this] { PrepareGeneralRun(); };
        StartRun(kind);
    } else {
        StopRunByUser(false);
    }
}

void TFormResult::PressCancel() {
    bool finished = false;
    if (ConfirmStop(finished)) StopRunByUser(finished);
}

void TFormResult::btStartVDClick() {
    PressStart(btStartVD, prkVectorAC);
}
void TFormResult::btRegimsVDClick() {
    PressLaunchable(btRegimsVD, prkVectorACRegime);
}
void TFormResult::btStopVDClick() {
    PressCancel();
}
void TFormResult::btStartDCClick() {
    PressStart(btStartDC, prkVectorDC);
}
void TFormResult::btStartHClick() {
    PressStart(btStartH, prkHarmonic);
}
void TFormResult::btStartDGClick() {
    PressLaunchable(btStartDG, prkDigram);
}
void TFormResult::btStopDGClick() {
    PressCancel();
}
void TFormResult::btStartGenClick() {
    PressStart(btStartGenAC, prkRampAC);
}
void TFormResult::btStartG_dClick() {
    PressStart(btStartGenDC, prkRampDC);
}
void TFormResult::btStartRegimsClick() {
    PressLaunchable(btStartRegims, prkComposite);
}
void TFormResult::btStopRegimsClick() {
    PressCancel();
}

void TFormResult::LaunchPressed(int32_t kind) {
    if (EndIfRegimeGone()) return;
    ShowRunButton(kStopCaption, true);
    if (kind == prkDigram) {
        LaunchRun(CmdLaunchPlayback, Digram ? &Digram->Trips : nullptr);
        return;
    }
    if (DataModuleCom) DataModuleCom->SendStateRequest();
    Delay(kLaunchWaitMs);
    TGeneral* regime = kind == prkComposite ? static_cast<TGeneral*>(ListRegimsGeneral)
                                            : static_cast<TGeneral*>(VectDiagram);
    LaunchRun(CmdLaunch, regime ? &regime->Trips : nullptr);
}

// ---- start -----------------------------------------------------------------------------------

void TFormResult::EnableMainForm(bool enabled) {
    if (ModuleHost.EnableMainForm) ModuleHost.EnableMainForm(enabled);
}

void TFormResult::StartRun(int32_t kind) {
    if (!LinkSwitchLetsRunStart()) return;
    TDataModuleCom* link = DataModuleCom;
    if (!link || !link->LinkUp()) {
        ShowWarning(NoLinkPortText());
        return;
    }
    RunKind = kind;
    PageChangeAllowed = false;
    miRegim->setEnabled(false);
    EnableMainForm(false);
    link->ComTimer.SetEnabled(false);
    if (RunStartEvent) RunStartEvent();
}

void TFormResult::ShowRunButton(const char* caption, bool red) {
    if (!RunButton) return;
    RunButton->setText(caption);
    SetButtonTextColor(RunButton, red);
}

void TFormResult::ResetRunClock() {
    startMs_ = AppLoop().NowMs();
    elapsedMs_ = prevElapsedMs_ = 0;
    runTime_ = 0;
}

void TFormResult::StartRunTimers() {
    ResetRunClock();
    tmBlincBt.SetEnabled(true);
    tmTimePn.SetEnabled(true);
}

void TFormResult::SetRunControls(int32_t kind) {
    RunButton = nullptr;
    RunTimePanel = nullptr;
    RunRegime = nullptr;
    switch (kind) {
        case prkVectorAC:
            RunButton = btStartVD, RunTimePanel = pnTimeVD, RunRegime = VectDiagram;
            break;
        case prkVectorACRegime:
            RunButton = btRegimsVD, RunTimePanel = pnTimeVD, RunRegime = VectDiagram;
            break;
        case prkVectorDC:
            RunButton = btStartDC, RunTimePanel = pnTimeDC, RunRegime = DiagramDirect;
            break;
        case prkHarmonic:
            RunButton = btStartH, RunTimePanel = pnTimeH, RunRegime = VectHarmonic;
            break;
        case prkDigram:
            RunButton = btStartDG, RunTimePanel = pnTimeDG, RunRegime = Digram;
            break;
        case prkRampAC:
            RunButton = btStartGenAC, RunTimePanel = pnTimeGenAC, RunRegime = RegimGeneratorAC;
            break;
        case prkRampDC:
            RunButton = btStartGenDC, RunTimePanel = pnTimeGenDC, RunRegime = RegimGeneratorDC;
            break;
        case prkComposite:
            RunButton = btStartRegims, RunTimePanel = pnTimeRegims, RunRegime = ListRegimsGeneral;
            break;
        default:
            break;
    }
}

void TFormResult::EnableKindControls(int32_t kind, bool enabled) {
    auto enable = [enabled](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            if (w) w->setEnabled(enabled);
    };
    switch (kind) {
        case prkVectorAC:
        case prkVectorDC:
            if (TypCurrentADTag == 0) enable({gbTypCurrentAD});
            break;
        case prkHarmonic:
            enable({gbHarU, gbHarI, gbHarF});
            break;
        case prkDigram:
            for (QPushButton* b : btSignal) enable({b});
            enable({pnPreviewDigram});
            break;
        case prkComposite:
            enable({gbRegims, pnPreviewRegims});
            for (QComboBox* c : ContactCombos) c->setEnabled(enabled);
            break;
        case prkRampAC:
            enable({StartSet.gbU, StartSet.gbI, EndSet.gbU, EndSet.gbI, StartSet.gbF, EndSet.gbF,
                    gbSpeedGen, gbRegimAC, gbTypCurrentG});
            break;
        case prkRampDC:
            enable({StartSetDC.gbU, StartSetDC.gbI, EndSetDC.gbU, EndSetDC.gbI, gbSpeed_d,
                    gbRegim_d, gbTypCurrentG});
            break;
        case prkVectorACRegime:
            enable({gbU, gbI, gbF, gbVectDiagram, gbFVD, btStartVD});
            if (TypCurrentADTag == 0) enable({gbTypCurrentAD});
            break;
        default:
            break;
    }
}

void TFormResult::PrepareGeneralRun() {
    const int32_t kind = RunKind;
    TDataModuleCom* link = DataModuleCom;
    SetRunControls(kind);
    EnableKindControls(kind, false);
    // What the run measures starts empty: a run that ends before its first trip shows no trip
    // time of the run before it.
    if (RunRegime) {
        RunRegime->Trips.ClearTrips();
        ShowInputTripTimes(&RunRegime->Trips, false);
    }
    if ((kind == prkVectorAC || kind == prkVectorACRegime) && OnLockVectPage)
        OnLockVectPage(true, kind == prkVectorACRegime);
    if (!link || !Config) {
        StopRun(false);
        return;
    }
    link->StopSent = false;
    resent_ = false;
    rampRestarted_ = false;
    launchCommand_ = 0;
    loadedAtRestarts_ = -1;
    // The run's trips are the changes the test set sees once it has applied its first output
    // (or started the regime it plays).
    link->CreditFromNextOutput();
    switch (kind) {
        case prkVectorAC:
        case prkVectorDC:
            ShowRunButton(kStopCaption, true);
            StartRunTimers();
            // The trips of a steady output count from its start.
            link->RegimeActive = true;
            if (kind == prkVectorAC && VectDiagram) VectDiagram->SendOutputs(false);
            if (kind == prkVectorDC && DiagramDirect) DiagramDirect->SendOutputs(false);
            return;
        case prkRampAC:
        case prkRampDC:
            // The picture shows the coordinates the run reaches.
            if (kind == prkRampAC && RegimGeneratorAC) {
                RegimGeneratorAC->PrepareLiveRun();
                TFormGenAC::BindRampDiagrams();
                DisableRampEditing();
                CurrentSet.Frequency->setText(QString::fromStdString(
                    FormatFixed(RegimGeneratorAC->CurrentDiagram->Frequency, 2)));
                RegimGeneratorAC->CurrentDiagram->Paint();
            }
            if (kind == prkRampDC && RegimGeneratorDC) {
                RegimGeneratorDC->PrepareRun();
                TFormGenDC::BindRampDiagrams();
                DisableRampEditingDC();
                RegimGeneratorDC->CurrentDiagram->Paint();
            }
            ShowRunButton(kStopCaption, true);
            StartRunTimers();
            link->RegimeActive = true;
            rampSent_.clear();
            if (kind == prkRampAC && RegimGeneratorAC)
                SendRampStep([this] { RegimGeneratorAC->CurrentDiagram->SendOutputs(false); });
            if (kind == prkRampDC && RegimGeneratorDC)
                SendRampStep([this] { RegimGeneratorDC->CurrentDiagram->SendOutputs(false); });
            return;
        case prkHarmonic: {
            if (!DownloadRegime(kind)) return;
            NoteRegimeLoaded();
            ShowRunButton(kStopCaption, true);
            link->RegimeActive = true;
            StartRunTimers();
            return;
        }
        case prkDigram:
        case prkComposite:
        case prkVectorACRegime:
            if (!DownloadRegime(kind)) return;
            NoteRegimeLoaded();
            ArmAfterDownload(kind);
            return;
        default:
            StopRun(false);
            return;
    }
}

bool TFormResult::DownloadRegime(int32_t kind) {
    TDataModuleCom& link = *DataModuleCom;
    if (kind == prkVectorACRegime) {
        // The diagram runs as a step of the composite regime: a composite that does not use
        // it would run something else.
        TGeneral* entry = UpdateVectDiagramInLibrary();
        if (!entry || !ListRegimsGeneral || ListRegimsGeneral->IndexOfRegime(entry) < 0) {
            StopRun(false);
            ShowWarning(kNotInCompositeText);
            return false;
        }
    }
    setEnabled(false);
    ShowDownloadProgress();
    link.DownloadAborted = false;
    bool sent = false;
    switch (kind) {
        case prkHarmonic: {
            MasReal times;
            MatrReal samples;
            if (VectHarmonic) {
                VectHarmonic->BuildDownloadSamples(*Config, times, samples);
                sent = VectHarmonic->SendWaveform(VectHarmonic->RunMode, samples);
            }
            break;
        }
        case prkDigram: {
            const Bytes frames = Digram ? Digram->PlayFrames(*Config) : Bytes{};
            sent = !frames.empty() &&
                   link.DownloadWaveform(frames, CmdWaveformTimed, DownloadProgressGauge);
            break;
        }
        default:
            sent = ListRegimsGeneral && ListRegimsGeneral->SendWaveform(WorkDir(), *Config);
            break;
    }
    // The user's Cancel closed the progress window; a download that the link cut left the
    // link lost: one box names the regime.
    const bool cancelled = FormMessage == nullptr;
    setEnabled(true);
    activateWindow();
    CloseDownloadProgress();
    if (!sent || link.DownloadAborted) {
        // The run stops first: its box stands over no run, with the link's polls going on.
        const std::string what = CutRunText();
        StopRun(false);
        if (!cancelled) ShowDownloadFailed(&link, what);
        return false;
    }
    return true;
}

void TFormResult::AwaitLoadCheck(int32_t kind) {
    const int64_t end = AppLoop().NowMs() + kAfterDownloadMs;
    while (RunKind == kind && !RegimeGone() && AppLoop().NowMs() < end)
        Delay(kAfterDownloadSliceMs);
}

void TFormResult::ArmAfterDownload(int32_t kind) {
    TDataModuleCom& link = *DataModuleCom;
    AwaitLoadCheck(kind);
    // Stopped meanwhile, or the test set switched off and on since it took the regime: it
    // holds nothing, and the restart is what the run's box says.
    if (RunKind != kind || EndIfRegimeGone()) return;
    const int loaded = kind == prkDigram ? kLoadedWaveform : kLoadedComposite;
    if (link.DownloadAborted || link.OutputKind != loaded) {
        // The test set did not take the regime: the run stops, then the user learns why
        // nothing runs, as the link knows it then.
        const std::string what = CutRunText();
        const bool aborted = link.DownloadAborted;
        StopRun(false);
        if (!aborted) {
            if (link.PortUnusable || !link.Connected)
                ShowLinkCut(what);
            else
                ShowError(kNotLoadedText);
        }
        return;
    }
    if (kind == prkDigram) btStopDG->setEnabled(true);
    if (kind == prkComposite) btStopRegims->setEnabled(true);
    if (kind == prkVectorACRegime) btStopVD->setEnabled(true);
    ShowRunButton(link.GpsStartPending ? kGpsCaption : kLaunchCaption, false);
}

// ---- launch ----------------------------------------------------------------------------------

void TFormResult::LaunchRun(uint8_t command, TTripContact* trips,
                            const std::function<void(TTripContact*, bool)>& showTrips) {
    TDataModuleCom* link = DataModuleCom;
    if (!link || link->PortUnusable) {
        // Nothing was sent: the regime stays armed.
        ShowWarning(kNoLinkText);
        ShowRunButton(link && link->GpsStartPending ? kGpsCaption : kLaunchCaption, false);
        return;
    }
    link->DeviceRunning = true;
    link->RegimeActive = true;
    // The trips are the changes the test set sees once it has started the regime.
    link->CreditFromNextOutput();
    if (trips) trips->ClearTrips();
    if (showTrips)
        showTrips(trips, false);
    else
        ShowInputTripTimes(trips, false);
    if (Config)
        for (TContact& out : Config->BinaryOut) out.RunState = 0;
    StartRunTimers();
    link->RunLaunched = true;
    launchCommand_ = command;
    launchSentMs_ = AppLoop().NowMs();
    resent_ = false;
    try {
        link->SendByte(command);
    } catch (const SerialPortError&) {
        link->Disconnect();
    }
}

// ---- stop ------------------------------------------------------------------------------------

void TFormResult::NoteRegimeLoaded() {
    loadedAtRestarts_ = DataModuleCom ? static_cast<int64_t>(DataModuleCom->Restart().Count()) : -1;
    loadedAtLinksLost_ = DataModuleCom ? DataModuleCom->LinksLost() : 0;
    regimeWatch_.SetEnabled(loadedAtRestarts_ >= 0);
}

void TFormResult::RegimeWatchTimer() {
    const TDataModuleCom* link = DataModuleCom;
    if (loadedAtRestarts_ < 0 || RunKind == -1 || !link) {
        regimeWatch_.SetEnabled(false);
        return;
    }
    // Not under a wait of the program's (the run's own check says it there), nor while the run
    // asks the test set.
    if (confirming_ || AppLoop().WaitsUnderWay() > 0) return;
    if (EndIfRegimeGone()) return;
    // Waiting for its launch (a playing regime's run ends by the link's own rules): the link
    // stops the test set when it is back, and the regime goes with that stop.
    if (!link->RegimeActive && link->LinksLost() != loadedAtLinksLost_) EndCutRun(TRunCut::Link);
}

bool TFormResult::RegimeGone() const {
    const TDataModuleCom* link = DataModuleCom;
    return RunKind != -1 && loadedAtRestarts_ >= 0 && link &&
           static_cast<int64_t>(link->Restart().Count()) != loadedAtRestarts_;
}

bool TFormResult::EndIfRegimeGone() {
    if (!RegimeGone()) return false;
    EndCutRun(TRunCut::Restart);
    return true;
}

void TFormResult::StopRun(bool keep) {
    loadedAtRestarts_ = -1;
    regimeWatch_.SetEnabled(false);
    if (RunKind != -1) {
        tmBlincBt.SetEnabled(false);
        BlinkHold = 0;
        tmTimePn.SetEnabled(false);
        if (DataModuleCom) DataModuleCom->StopOutput(true);
        Delay(kLaunchWaitMs);
        PageChangeAllowed = true;
        miRegim->setEnabled(true);
        EnableMainForm(true);
        ClearMeasuringWindows();
        ShowInputTripTimes(RunRegime ? &RunRegime->Trips : nullptr, true);
        if (RunTimePanel) RunTimePanel->clear();
        if (!keep) ClearResult();
    }
    if (RunEndEvent) RunEndEvent(keep);
    RunKind = -1;
}

void TFormResult::StopRunByUser(bool keep) {
    const std::string what = RunKind != -1 ? UserStopText() : std::string();
    StopRun(keep);
    if (DataModuleCom) DataModuleCom->SayIfSilent(what);
}

void TFormResult::ClearResult() {
    if (!DataResult) return;
    if (DataResult->Display) DataResult->Display->ClearFixedMarkers();
    DataResult->Clear();
    DataResult->ShowResultGraph(true, false);
}

bool TFormResult::ConfirmStop(bool& finished) {
    finished = false;
    const TDataModuleCom* link = DataModuleCom;
    if (!link) return true;
    if (!link->RegimeActive && link->CompletedPasses >= 1) {
        finished = true;
        return true;
    }
    if (link->RunLaunched) return AskQuestion(kNotFinishedText, mbYesNo) == mrYes;
    return true;
}

void TFormResult::FinishRun(bool keep) {
    const int32_t kind = RunKind;
    const bool result = keep && Settings.AddResult && DataResult && Config;
    switch (kind) {
        case prkVectorAC:
            ShowRunButton(kStartCaption, false);
            if (OnLockVectPage) OnLockVectPage(false, false);
            break;
        case prkHarmonic:
            ShowRunButton(kStartCaption, false);
            break;
        case prkDigram:
            ShowRunButton(kStartCaption, false);
            btStopDG->setEnabled(false);
            if (Digram && Config) Digram->UpdateGraph(*Config, true);
            break;
        case prkVectorDC:
        case prkRampAC:
        case prkRampDC:
            ShowRunButton(kStartCaption, false);
            break;
        case prkComposite:
            ShowRunButton(kRegimeCaption, false);
            btStopRegims->setEnabled(false);
            break;
        case prkVectorACRegime:
            ShowRunButton(kRegimeCaption, false);
            btStopVD->setEnabled(false);
            if (OnLockVectPage) OnLockVectPage(false, true);
            break;
        default:
            return;
    }
    EnableKindControls(kind, true);
    if (kind == prkComposite) ShowStepTripTimes(&ListRegimsGeneral->Trips, false);
    if (kind == prkVectorACRegime && VectDiagram) ShowStepTripTimes(&VectDiagram->Trips, false);
    if (result) BuildResult(kind);
    if (kind == prkComposite) ShowStepTripTimes(&ListRegimsGeneral->Trips, true);
    if (kind == prkVectorACRegime && VectDiagram) ShowStepTripTimes(&VectDiagram->Trips, true);
}

void TFormResult::BuildResult(int32_t kind) {
    BusyCursor busy;
    TDataResult& r = *DataResult;
    TConfigGeneral& c = *Config;
    switch (kind) {
        case prkVectorAC:
            if (VectDiagram) VectDiagram->FillResult(r, &VectDiagram->Trips);
            break;
        case prkHarmonic:
            if (VectHarmonic) VectHarmonic->FillResult(c, r, runTime_);
            break;
        case prkDigram:
            if (Digram) Digram->FillResult(c, r);
            break;
        case prkVectorDC:
            if (DiagramDirect) DiagramDirect->FillResult(c, r, &DiagramDirect->Trips);
            break;
        case prkComposite:
            if (ListRegimsGeneral)
                ListRegimsGeneral->FillResult(c, r, ListRegimsGeneral->Trips, WorkDir());
            break;
        case prkRampAC:
            if (RegimGeneratorAC) RegimGeneratorAC->FillResult(c, r, runTime_);
            break;
        case prkRampDC:
            if (RegimGeneratorDC) RegimGeneratorDC->FillResult(c, r, runTime_);
            break;
        case prkVectorACRegime:
            if (ListRegimsGeneral && VectDiagram)
                ListRegimsGeneral->FillResult(c, r, VectDiagram->Trips, WorkDir());
            break;
        default:
            break;
    }
}

// ---- timers ----------------------------------------------------------------------------------

void TFormResult::tmTimePnTimer() {
    if (!LinkEnabled && RunKind != -1 && !confirming_) {
        // The user switched the link off: the run ends, the test set stopped, with one box.
        const std::string what = CutRunText();
        StopRun(false);
        ClearMeasuringWindows();
        ShowLinkSwitchedOff(what);
        return;
    }
    prevElapsedMs_ = elapsedMs_;
    elapsedMs_ = AppLoop().NowMs() - startMs_;
    runTime_ = static_cast<double>(elapsedMs_) / 1000.0;
    if (DataModuleCom) DataModuleCom->ElapsedTime = runTime_;
    if (RunTimePanel)
        RunTimePanel->setText(QString::fromStdString(FormatFixed(runTime_, 3) + " c"));
    UpdateTimedOutputs(runTime_);
    if (!confirming_ && EndIfRegimeGone()) return;
    if (OutputMissing()) return;
    const double dt = static_cast<double>(elapsedMs_ - prevElapsedMs_) / 1000.0;
    if (RunKind == prkRampAC) StepRampAC(dt);
    if (RunKind == prkRampDC) StepRampDC(dt);
}

void TFormResult::tmBlincBtTimer() {
    const TDataModuleCom* link = DataModuleCom;
    const int32_t kind = RunKind;
    const bool watches = kind == prkDigram || kind == prkComposite || kind == prkVectorACRegime ||
                         kind == 10 || kind == 12 ||
                         (kind == prkHarmonic && VectHarmonic && VectHarmonic->RunMode == 1);
    if (watches && BlinkHold == 0 && link && !link->RegimeActive) {
        tmBlincBt.SetEnabled(false);
        tmTimePn.SetEnabled(false);
        SetButtonTextColor(RunButton, false);
        if (kind != prkHarmonic && RunButton)
            RunButton->setText(link->GpsStartPending ? kGpsCaption : kLaunchCaption);
        ShowInputTripTimes(RunRegime ? &RunRegime->Trips : nullptr, true);
        if ((kind == prkComposite || kind == prkVectorACRegime || kind == 10) && RunRegime)
            ShowStepTripTimes(&RunRegime->Trips, false);
        if (kind == prkHarmonic || kind == prkVectorACRegime || kind == 10) StopRun(true);
        return;
    }
    if (!RunButton) return;
    if (RunButton->text() == kStopCaption) {
        RunButton->setText("");
        tmBlincBt.SetInterval(100);
    } else if (RunButton->text().isEmpty()) {
        RunButton->setText(kStopCaption);
        tmBlincBt.SetInterval(400);
    }
}

void TFormResult::StepRampAC(double dt) {
    const TDataModuleCom* link = DataModuleCom;
    if (!link || !RegimGeneratorAC || confirming_) return;
    if (link->DeviceStopped) {
        CreditRampStop();
        StopRun(true);
        return;
    }
    if (link->RampStepBlocked) return;
    bool reached = false;
    SendRampStep([&] { reached = RegimGeneratorAC->AdvanceLive(dt, CurrentSet.Frequency); });
    if (DataModuleCom && DataModuleCom->DeviceStopped) {
        CreditRampStop();
        StopRun(true);
    } else if (reached) {
        EndReachedRamp();
    }
}

void TFormResult::StepRampDC(double dt) {
    const TDataModuleCom* link = DataModuleCom;
    if (!link || !RegimGeneratorDC || confirming_) return;
    if (link->DeviceStopped) {
        CreditRampStop();
        StopRun(true);
        return;
    }
    if (link->RampStepBlocked) return;
    bool reached = false;
    SendRampStep([&] { reached = RegimGeneratorDC->StepRun(dt); });
    if (DataModuleCom && DataModuleCom->DeviceStopped) {
        CreditRampStop();
        StopRun(true);
    } else if (reached) {
        EndReachedRamp();
    }
}

void TFormResult::SendRampStep(const std::function<void()>& send) {
    if (DataModuleCom) DataModuleCom->NextStepValue = static_cast<double>(rampSent_.size());
    send();
    std::array<double, 13> c{};
    if (RunKind == prkRampAC && RegimGeneratorAC) {
        const TVectDiagramGeneratorC& d = *RegimGeneratorAC->CurrentDiagram;
        for (int k = 0; k < 6; ++k) {
            c[static_cast<size_t>(2 * k)] = d.Phase(k).Value;
            c[static_cast<size_t>(2 * k + 1)] = d.Phase(k).Angle;
        }
        c[12] = d.Frequency;
    } else if (RunKind == prkRampDC && RegimGeneratorDC) {
        const auto v = RegimGeneratorDC->CurrentDiagram->Vectors();
        for (size_t k = 0; k < 6; ++k) {
            c[2 * k] = v[k]->Value;
            c[2 * k + 1] = v[k]->Sign;
        }
    }
    rampSent_.push_back(c);
}

void TFormResult::CreditRampStop() {
    const TDataModuleCom* link = DataModuleCom;
    if (!link || !link->DeviceStopped) return;
    // The test set's reports come in order: the outputs it took after its stop (a ramp's
    // steps on their way when it stopped) have no start yet when its end report is heard.
    const double stop = link->RunEndTime;
    double key = -1;
    if (RunKind == prkRampAC) {
        if (const TOutputStepAC* step = link->OutputStepACAt(stop)) key = step->RunValue;
    } else if (RunKind == prkRampDC) {
        if (const TOutputStepDC* step = link->OutputStepDCAt(stop)) key = step->RunValue;
    }
    if (!(key >= 0) || key >= static_cast<double>(rampSent_.size())) return;
    const std::array<double, 13>& c = rampSent_[static_cast<size_t>(key)];
    if (RunKind == prkRampAC && RegimGeneratorAC) {
        TVectDiagramGeneratorC& d = *RegimGeneratorAC->CurrentDiagram;
        for (int k = 0; k < 6; ++k) {
            d.Phase(k).SetValue(c[static_cast<size_t>(2 * k)]);
            d.Phase(k).SetAngle(c[static_cast<size_t>(2 * k + 1)]);
        }
        d.Frequency = c[12];
        if (CurrentSet.Frequency)
            CurrentSet.Frequency->setText(QString::fromStdString(FormatFixed(d.Frequency, 2)));
        d.Paint();
    } else if (RunKind == prkRampDC && RegimGeneratorDC) {
        TDiagramDirectGeneratorC& d = *RegimGeneratorDC->CurrentDiagram;
        const auto v = d.Vectors();
        for (size_t k = 0; k < 6; ++k) {
            v[k]->SetValue(c[2 * k]);
            v[k]->SetSign(static_cast<int>(c[2 * k + 1]));
        }
        d.Paint();
    }
    runTime_ = stop;
}

void TFormResult::EndReachedRamp() {
    TDataModuleCom* link = DataModuleCom;
    if (link) {
        bool over = false;
        const bool answers = AskTestSet([link] { return link->ConfirmAnswering(); }, over);
        if (over) return;  // the device's stop came in, or the user's, and ended the run
        if (!answers) {
            AbortRun();
            return;
        }
        CreditRampStop();
    }
    StopRun(true);
}

bool TFormResult::OutputMissing() {
    if (confirming_) return true;
    TDataModuleCom* link = DataModuleCom;
    const int32_t kind = RunKind;
    if (!link || !WatchesOutput(kind)) return false;
    const bool launched = IsDownloadKind(kind);
    if (launched && launchCommand_ == 0) return false;
    // The output sent again was taken (the regime started): a later loss is a loss of its own.
    // Until then it is the same output, however long its report takes on a slow line.
    const bool startAwaited = launched && link->OutputAwaitingStart();
    if (resent_ && (launched ? !startAwaited : ResentOutputTaken())) resent_ = false;
    const bool overdue = launched
                             ? startAwaited && AppLoop().NowMs() - launchSentMs_ >= kOutputReportMs
                             : link->OutputReportOverdue(kOutputReportMs);
    if (!overdue) return false;
    // The answer comes behind the report of every output (and start) the test set took before.
    bool over = false;
    const bool answers = AskTestSet([link] { return link->ConfirmAnswering(); }, over);
    if (over) return true;
    if (!answers) {
        AbortRun();
        return true;
    }
    const bool lost = launched ? link->OutputAwaitingStart() : link->DropUntakenOutputs();
    if (!lost) return false;
    if (launched && link->PointReportLost()) {
        // A report of the regime the line lost (or the test set switched off and on): what it
        // ran is not known, and the test set, stopped, holds the regime no more to run it
        // again. The test set answers: the box says why, and the link is not lost.
        EndOutputLost();
        return true;
    }
    if (kind == prkRampAC || kind == prkRampDC) {
        // A ramp with a step the test set never took is another ramp: it goes again from its
        // start, once; the second time the run ends with one box.
        if (rampRestarted_) {
            EndOutputLost();
            return true;
        }
        RestartRamp();
        return true;
    }
    if (resent_) {
        EndOutputLost();  // lost twice, the test set answering: the line spoils what it carries
        return true;
    }
    resent_ = true;
    if (!launched) {
        link->ResendLastOutput();
        // The output just sent again is the last step of its list (none: a cut link).
        resentList_ = kind == prkVectorDC || kind == prkRampDC ? 1 : 0;
        const size_t steps =
            resentList_ == 0 ? link->OutputStepsAC.size() : link->OutputStepsDC.size();
        resentStep_ = steps > 0 ? steps - 1 : std::numeric_limits<size_t>::max();
        return true;
    }
    link->CreditFromNextOutput();
    launchSentMs_ = AppLoop().NowMs();
    try {
        link->SendByte(launchCommand_);
    } catch (const SerialPortError&) {
        link->Disconnect();
    }
    return true;
}

void TFormResult::RestartRamp() {
    TDataModuleCom* link = DataModuleCom;
    if (link) link->SendStopCommand();
    // The ramp's run from its beginning: its coordinates, its clock and its first output.
    PrepareGeneralRun();
    rampRestarted_ = true;
}

bool TFormResult::ResentOutputTaken() const {
    const TDataModuleCom* link = DataModuleCom;
    if (!link) return false;
    const auto taken = [this](const auto& steps) {
        return resentStep_ < steps.size() && steps[resentStep_].StartTime >= 0;
    };
    return resentList_ == 0 ? taken(link->OutputStepsAC) : taken(link->OutputStepsDC);
}

void TFormResult::StopByUser(bool keep, bool betweenOutputs) {
    if (stopping_) return;  // the stop is under way
    if (!SendUserStop(betweenOutputs)) {
        // Nothing to take off: the run stops now, or, asking the test set, as its answer says.
        if (!confirming_) StopRun(keep);
        return;
    }
    stopKeeps_ = keep;
    // A run asking the test set (an output overdue, a ramp at its end, no trip within a
    // point's time) stops as soon as the answer is in.
    if (!confirming_) FinishUserStop();
}

bool TFormResult::AskTestSet(const std::function<bool()>& ask, bool& over) {
    const int32_t kind = RunKind;
    confirming_ = true;
    const bool answers = ask();
    confirming_ = false;
    over = RunKind != kind;
    if (!over && stopping_) {
        FinishUserStop(!answers);  // the user pressed Stop meanwhile
        over = true;
    }
    return answers;
}

bool TFormResult::SendUserStop(bool betweenOutputs) {
    TDataModuleCom* link = DataModuleCom;
    if (RunKind == -1 || !link || link->PortUnusable || (!link->RegimeActive && !betweenOutputs))
        return false;
    stopAwaitsEnd_ = link->RegimeActive;
    // The outputs go off at once, and nothing steps a ramp or sends an output again.
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    ShowRunButton(kStopCaption, false);
    link->SendStopCommand();
    // A test set that does not answer it is said about 2 s after it, by the stop's check.
    link->SayIfSilent(UserStopText());
    // The test set reports in order: its end of the regime comes behind whatever it reported
    // before it took the stop (a trip that a slow line still holds back is the run's), and what
    // it reports after that (the relay's reset as its current went off) is not the run's.
    stopping_ = true;
    stopEndHeard_ = false;
    return true;
}

void TFormResult::FinishUserStop(bool silent) {
    TDataModuleCom* link = DataModuleCom;
    const int32_t kind = RunKind;
    confirming_ = true;
    const bool answers = !silent && link && link->ConfirmAnswering();
    // Its run time (05) comes first, then its end report (03).
    const auto ended = [&] { return stopEndHeard_ && link && !link->DeviceRunning; };
    if (answers && stopAwaitsEnd_) {
        // The answer comes behind the end the test set reported as it took the stop; a stop the
        // line lost has its end come once the stop's check sent it again: the end of the regime
        // is awaited a while for itself, unless the test set ran none (its output never reached
        // it).
        const int64_t start = AppLoop().NowMs();
        while (RunKind == kind && !ended() && !link->PortUnusable &&
               AppLoop().NowMs() - start < link->AnswerLimitMs)
            Delay(10);
    }
    confirming_ = false;
    // Without the test set's end the result ends where the run's own clock stopped, not at the
    // end of a regime before.
    if (stopAwaitsEnd_ && link && RunKind == kind && !ended()) link->RunEndTime = runTime_;
    // Unless the device's end or a cut link ended the run meanwhile. The stop goes once more
    // with the run's end: a stop the line lost leaves nothing on.
    // A silent test set: what was measured stays, and the stop's check says that the line is
    // gone (and the stop with it, maybe).
    if (RunKind == kind) StopRun(stopKeeps_);
    stopping_ = stopEndHeard_ = false;
    stopKeeps_ = true;
}

// ---- the link's reports ----------------------------------------------------------------------

void TFormResult::InstallLinkHandlers(bool regimeStart) {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    link->OnBinaryInputEvents = [this] { RecordBinaryInputEvents(); };
    link->OnBinaryInputState = [this](uint8_t states) { ShowInputStates(states); };
    link->OnRegimeAbort = [this] { AbortRun(); };
    link->OnRegimeEnd = [this] { EndRunByDevice(); };
    link->OnRunTime = [this](double time) {
        // Sent as the test set ends a regime, just before its end report: a regime of this
        // run once the test set had reported its output applied.
        if (stopping_ && DataModuleCom && DataModuleCom->CreditStartTime() >= 0)
            stopEndHeard_ = true;
        RunTimeReported(time);
    };
    link->OnRunReset = [this] { ResetStartButton(); };
    if (regimeStart)
        link->OnRegimeStart = [this] { RunStarted(); };
    else
        link->OnRegimeStart = nullptr;
}

void TFormResult::RemoveLinkHandlers() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    link->OnBinaryInputEvents = nullptr;
    link->OnBinaryInputState = nullptr;
    link->OnBinaryOutputState = nullptr;
    link->OnRegimeAbort = nullptr;
    link->OnRegimeEnd = nullptr;
    link->OnRunTime = nullptr;
    link->OnRunReset = nullptr;
    link->OnRegimeStart = nullptr;
}

void TFormResult::RecordBinaryInputEvents() {
    ShowInputContactStates();
    ShowInputLamps();
    if (!ActiveTrips) return;
    // After the end of the regime that the user's stop brought: the relay resetting.
    if (stopping_ && stopEndHeard_) return;
    RecordInputTrips();
    ShowInputTripTimes(ActiveTrips, true);
}

void TFormResult::RunStarted() {
    if (RunKind == -1 || !RunButton) return;
    tmBlincBt.SetEnabled(true);
    ShowRunButton(kStopCaption, true);
    if (RunRegime) {
        RunRegime->Trips.ClearTrips();
        ShowInputTripTimes(&RunRegime->Trips, false);
    }
    StartRunTimers();
    if (DataModuleCom) DataModuleCom->RunLaunched = true;
}

void TFormResult::EndRunByDevice() {
    if (RunKind == -1) {
        if (RunEndEvent) RunEndEvent(true);
        return;
    }
    // A launched regime that ran to its end goes back to "Пуск" at the next blink (or stops
    // there, keeping its result): the device's end report is no stop of the run.
    const TDataModuleCom* link = DataModuleCom;
    const bool rearms = IsDownloadKind(RunKind) ||
                        (RunKind == prkHarmonic && VectHarmonic && VectHarmonic->RunMode == 1);
    if (rearms && tmBlincBt.Enabled() && link && !link->DeviceStopped) return;
    if (RunKind == prkRampAC || RunKind == prkRampDC) {
        CreditRampStop();
        // A ramp step sent after the test set stopped, before its report came, started the
        // output again: it goes off.
        if (DataModuleCom) DataModuleCom->StopOutput(true);
    }
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    PageChangeAllowed = true;
    miRegim->setEnabled(true);
    EnableMainForm(true);
    if (DataModuleCom) DataModuleCom->ShowMultimeterText("");
    ShowInputTripTimes(RunRegime ? &RunRegime->Trips : nullptr, true);
    if (RunTimePanel) RunTimePanel->clear();
    if (RunEndEvent) RunEndEvent(true);
    RunKind = -1;
}

void TFormResult::AbortRun() {
    EndCutRun(TRunCut::Link);
}

void TFormResult::EndOutputLost() {
    EndCutRun(TRunCut::Line);
}

void TFormResult::EndCutRun(TRunCut by) {
    const bool running = RunKind != -1;
    const std::string what = running ? CutRunText() : std::string();
    if (running && by == TRunCut::Link && DataModuleCom) DataModuleCom->MarkLinkLost();
    StopRun(false);
    ClearMeasuringWindows();
    if (!running) return;
    if (by == TRunCut::Link)
        ShowLinkCut(what);
    else
        ShowOutputLost(what, by == TRunCut::Restart);
}

std::string TFormResult::CutRunText() const {
    auto name = [](const TGeneral* g) { return g ? g->FileName : std::string(); };
    TCaptionPage page = TCaptionPage::VectorsAC;
    const TGeneral* regime = nullptr;
    switch (RunKind) {
        case prkVectorAC:
        case prkVectorACRegime:
            regime = VectDiagram;
            break;
        case prkVectorDC:
            page = TCaptionPage::VectorsDC, regime = DiagramDirect;
            break;
        case prkHarmonic:
            page = TCaptionPage::Harmonic, regime = VectHarmonic;
            break;
        case prkDigram:
            page = TCaptionPage::Digram, regime = Digram;
            break;
        case prkRampAC:
            page = TCaptionPage::GenAC, regime = RegimGeneratorAC;
            break;
        case prkRampDC:
            page = TCaptionPage::GenDC, regime = RegimGeneratorDC;
            break;
        case prkComposite:
            page = TCaptionPage::Regims, regime = ListRegimsGeneral;
            break;
        default:
            return {};
    }
    std::string text = std::string("Прерван режим: ") + CaptionPageWord(page);
    if (!name(regime).empty()) text += " [" + name(regime) + "]";
    // A launched composite regime: the step the test set last reported starting.
    const TDataModuleCom* link = DataModuleCom;
    // Before the test set reported the regime started, the step table is the pass before's:
    // the regime was cut at its first step.
    const bool started = link && link->CreditStartTime() >= 0;
    if ((RunKind == prkComposite || RunKind == prkVectorACRegime) && link && link->RunLaunched &&
        (link->StepTimeCount > 0 || !started) && ListRegimsGeneral) {
        const size_t count = ListRegimsGeneral->ActiveSteps().size();
        const int step = started ? link->StepTimes[link->StepTimeCount].Step : 1;
        text += ", шаг " + std::to_string(step) + " из " + std::to_string(count) + ".";
    } else {
        text += ".";
    }
    return text;
}

void TFormResult::ResetStartButton() {
    tmBlincBt.SetEnabled(false);
    tmTimePn.SetEnabled(false);
    ShowRunButton(kStartCaption, false);
    if (RunTimePanel) RunTimePanel->clear();
}

// ---- library hooks ---------------------------------------------------------------------------

void TFormResult::RefreshCompositeRegime(TGeneral* regime) {
    if (!ListRegimsGeneral || !regime || ListRegimsGeneral->IndexOfRegime(regime) < 0) return;
    if (dynamic_cast<TNameDigram*>(regime) || dynamic_cast<TRegimGeneratorAC*>(regime)) {
        ShowCompositeRegime(true);
        return;
    }
    if (Config) ListRegimsGeneral->BuildWaveform(WorkDir(), *Config, false);
}

TGeneral* TFormResult::UpdateVectDiagramInLibrary() {
    if (!VectDiagram || !LibRegimsGeneral) return nullptr;
    if (dynamic_cast<TVectDiagramGeneral*>(VectDiagram)) VectDiagram->GeneralUse = true;
    const TRegimKind kind = RegimKindOf(VectDiagram);
    const int index = LibRegimsGeneral->FindByName(VectDiagram->FileName, kind);
    if (index < 0) return nullptr;
    auto* entry =
        dynamic_cast<TVectDiagram*>(LibRegimsGeneral->Entries[static_cast<size_t>(index)].get());
    if (!entry) return nullptr;
    entry->Assign(*VectDiagram);
    // The library keeps secondary values, as a save of the page does.
    entry->ToSecondary();
    DiagramEntryCopied(*entry, *VectDiagram, true);
    RefreshCompositeRegime(entry);
    return entry;
}
