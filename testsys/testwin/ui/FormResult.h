#pragma once
// The top level of the module window chain: the results page, the window menu, the AC/DC kind
// boxes, what showing each page does (where the binary-input and binary-output boxes go, whose
// trips the window records, which kind box shows), the colours and graph settings of every
// page, the caption, and the run control.
//
// Run control (FormResultRun.cpp): a page's Start, Regime and Cancel buttons start, arm,
// launch and stop a run of the page's regime kind on the test set; the 55 ms tick counts the
// time and steps the ramps, the 400 ms tick blinks "Стоп" and notices the end of a launched
// regime; the link's reports arrive through the handlers InstallLinkHandlers sets; a run that
// ends keeping its result builds the results page. Saving and loading page regimes
// (FormResultRegimes.cpp) and the commands of the graphs (FormResultGraph.cpp) live here too.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "platform/Color.h"
#include "platform/EventLoop.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/FormRegims.h"

class QAction;
class QMenu;
class QMenuBar;
class TDataComtrade;
class TDataResult;
class TFileHeadGraph;
class TGeneral;
class TVectDiagram;

/// The run kinds of the regime pages (the regime-kind codes of the single-regime library).
enum TPageRunKind : int32_t {
    prkIdle = -1,
    prkVectorAC = 1,        ///< AC diagram, steady output
    prkHarmonic = 2,        ///< harmonic regime
    prkDigram = 3,          ///< recorded waveforms
    prkVectorDC = 4,        ///< DC diagram, steady output
    prkComposite = 5,       ///< composite regime
    prkRampAC = 6,          ///< AC ramp
    prkRampDC = 7,          ///< DC ramp
    prkVectorACRegime = 8,  ///< AC diagram run as a regime
};

/// Captions of the running buttons, compared exactly by the button handlers.
inline constexpr const char* kStartCaption = "Старт";
inline constexpr const char* kRegimeCaption = "Режим";
inline constexpr const char* kLaunchCaption = "Пуск";
/// Items of the two AC/DC kind combos.
inline constexpr const char* kCurrentKindItems[2] = {"Переменный", "Постоянный"};
/// The module name the caption refreshes of the kind boxes use.
inline constexpr const char* kGeneralModuleName = "Независимый источник";

/// Texts of the run control.
inline constexpr const char* kStopCaption = "Стоп";
inline constexpr const char* kGpsCaption = "GPS";
inline constexpr const char* kNotFinishedText = "Не отработан режим! Отменить?";

class TFormResult : public TFormRegims {
    Q_OBJECT
public:
    explicit TFormResult(QWidget* parent = nullptr);
    ~TFormResult() override;

    // ---- state ----

    /// The window's run result; none until the opener sets it. Not owned.
    TDataResult* DataResult = nullptr;
    /// A tag other than 0 keeps the diagram pages' AC/DC box hidden and untouched (the distance
    /// and independent-frequency windows).
    int TypCurrentADTag = 0;
    /// The module name of the window caption.
    std::string ModuleName = kGeneralModuleName;

    // ---- pages ----

    /// A page change is allowed exactly while PageChangeAllowed is set (not during a run).
    bool pageMainChanging() const { return PageChangeAllowed; }
    /// After a page change: the regime menu's items for the new page. A module window that
    /// redefines it runs it first.
    virtual void pageMainChange();
    /// The show handler of `page` (the current page after a change; the opener calls it for
    /// the first page it shows). A module window with pages of its own extends it.
    virtual void PageShow(QWidget* page);
    void pageVectorsACShow();
    void pageVectorsDCShow();
    void pageHarmonicShow();
    void pageDigramShow();
    void pageGenACShow();
    void pageGenDCShow();
    void pageRegimsShow();
    void pageResultShow();
    /// The Configuration page: the base's state request, then no trips and no kind box.
    void pageConfigShow() override;

    /// The vector-diagram tab of the configuration's AC/DC kind shown (and made current when
    /// asked), the other hidden; then the caption.
    void ShowCurrentKindAC(bool activate);
    /// The same for the ramp tabs; the shown ramp's start diagram takes the shared controls.
    void ShowCurrentKindRamp(bool activate);
    void cbTypADChange();
    void cbTypCurrentGChange();

    /// The window caption: the module, the page word and the page regime's name.
    void UpdateCaption(const std::string& module);

    // ---- colours and graphs ----

    /// The screen colours of the display settings on every page.
    void ApplyColors();
    /// The display colours and the program's graph configuration on one graph, laid out anew.
    void ApplyGraphSettings(TPoleCreate* graph);
    /// ApplyGraphSettings on the recorded-waveform preview, the composite preview and the
    /// result graph, each when present.
    void ApplyAllGraphSettings();

    // ---- run control (FormResultRun.cpp) ----

    /// The button that shows the run's stage, the panel that counts its time and the regime
    /// whose trips it records.
    QPushButton* RunButton = nullptr;
    QLabel* RunTimePanel = nullptr;
    TGeneral* RunRegime = nullptr;
    /// Called when a run ends (Keep: its result is built) and when it starts.
    std::function<void(bool keep)> RunEndEvent;
    std::function<void()> RunStartEvent;
    /// The distance window locks its vector page during a run (locked, with a test point).
    std::function<void(bool locked, bool withTestPoint)> OnLockVectPage;
    /// The 55 ms tick and the 400 ms blink; the blink's hold flag suspends the end detection.
    Timer tmTimePn;
    Timer tmBlincBt;
    int BlinkHold = 0;

    /// Starts a run of the kind: with the link switch on and the test set answering, the run
    /// state is set (page locked, main window and the regime menu disabled, the link's poll
    /// stopped) and the run-start event runs; otherwise one box says the switch is off
    /// (LinkSwitchLetsRunStart) or "Нет связи с устройством!". A run going when the switch
    /// goes off ends at the next tick with one box naming what it cut.
    virtual void StartRun(int32_t kind);
    /// The run-start event of the regime pages: the page's regime goes to the test set.
    void PrepareGeneralRun();
    /// The run-end event of the regime pages: the page back to idle, and with Keep and the
    /// result-forming option the result of the run.
    void FinishRun(bool keep);
    /// Stops the run: CmdStop, the link's run state cleared, the window back to idle; without
    /// Keep the result is cleared. The run-end event follows in every case.
    virtual void StopRun(bool keep);
    /// StopRun at the user's word: a test set that does not answer that stop is said, naming
    /// UserStopText.
    void StopRunByUser(bool keep);
    /// What the user's Stop of the run under way cuts, named in the box of a test set that
    /// does not answer it: nothing for the regime pages' outputs, which the user ends.
    virtual std::string UserStopText() const { return {}; }
    /// "Пуск" on a loaded regime of the kind (3, 5 or 8).
    virtual void LaunchPressed(int32_t kind);
    /// Launches the regime loaded into the test set with `command`; the trips are emptied and
    /// their panels cleared with `showTrips` (ShowInputTripTimes when empty).
    void LaunchRun(uint8_t command, TTripContact* trips,
                   const std::function<void(TTripContact*, bool)>& showTrips = {});
    /// Before a Cancel: true to stop; finished tells whether the regime completed a pass.
    virtual bool ConfirmStop(bool& finished);
    /// The run's time in seconds as the 55 ms tick last counted it.
    double RunTimeSeconds() const { return runTime_; }
    /// The run's clock from now: start time now, elapsed 0.
    void ResetRunClock();
    /// ResetRunClock, then both timers on.
    void StartRunTimers();
    /// The result emptied and shown empty (its program markers go too).
    void ClearResult();
    /// Enables or disables the main window's commands (through the module host).
    void EnableMainForm(bool enabled);

    virtual void tmTimePnTimer();
    void tmBlincBtTimer();
    /// One step of the AC (DC) ramp over dt seconds.
    void StepRampAC(double dt);
    void StepRampDC(double dt);

    // ---- the link's reports ----
    /// Points the link's events at this window (OnRegimeStart only when asked) and removes
    /// them again.
    void InstallLinkHandlers(bool regimeStart = true);
    void RemoveLinkHandlers();
    virtual void RecordBinaryInputEvents();
    void RunStarted();
    virtual void EndRunByDevice();
    /// The link lost the test set during a run (OnRegimeAbort): the run stops without its
    /// result (the trips measured so far stay shown) and one box "Нет связи с устройством!"
    /// names what was cut (CutRunText).
    void AbortRun();
    /// An output (or launch) of the run never reached the test set twice, though the test set
    /// answered: the run stops as AbortRun stops it, the link stays up, and one box says what
    /// the line did (ShowOutputLost).
    void EndOutputLost();
    /// The run's regime is loaded into the test set (its download reported loaded): from now
    /// on a test set switched off and on has taken it.
    void NoteRegimeLoaded();
    /// The run's regime is no more one that a restart ends the run for: a point's own regime,
    /// which goes again with its download.
    void ForgetRegimeLoaded() { loadedAtRestarts_ = -1; }
    /// Whether the run's regime loaded into the test set is gone: the test set was switched
    /// off and on since it reported the load.
    bool RegimeGone() const;
    /// A regime of the run loaded into the test set (being checked after its download, playing,
    /// or waiting for its launch) that the test set, switched off and on since, holds no more:
    /// it cannot go again without its download, and the run ends at once with one box that
    /// says the restart. True when it ended so.
    bool EndIfRegimeGone();
    /// The wait after a download before the test set's statuses are looked at for the regime
    /// loaded: it ends early when the run ends or the regime is gone (RegimeGone).
    void AwaitLoadCheck(int32_t kind);
    /// What a run that the link cut was running: the page's regime, and the step of a launched
    /// composite regime that the test set was at; empty when idle.
    virtual std::string CutRunText() const;
    void ResetStartButton();

    // ---- library hooks of a run ----
    /// After a library entry was overwritten: the composite regime refreshed when a step of it
    /// uses the entry.
    void RefreshCompositeRegime(TGeneral* regime);
    /// The AC diagram written over its library entry of the same name (in secondary values),
    /// when there is one; returns that entry.
    TGeneral* UpdateVectDiagramInLibrary();

    void btStartVDClick() override;
    void btRegimsVDClick() override;
    void btStopVDClick() override;
    void btStartDCClick() override;
    void btStartHClick() override;
    void btStartDGClick() override;
    void btStopDGClick() override;
    void btStartGenClick() override;
    void btStartG_dClick() override;
    void btStartRegimsClick() override;
    void btStopRegimsClick() override;

    // ---- the regime menu (FormResultRegimes.cpp) ----
    /// The name prompt: modal result (1 OK) and the name typed; ExecuteNameDialog unless
    /// replaced (tests).
    std::function<int(const std::string& prompt, std::string& name)> AskName;
    /// The composite chooser: modal result and the chosen composite; ExecuteProcessChooser
    /// unless replaced (tests).
    std::function<int(int& index)> ProcessChooser;
    /// Opening the menu: its items for the shown page; a pending edit is committed first.
    void miRegimClick();
    virtual void miSaveRegimClick();
    virtual void miSaveRegimAsClick();
    virtual void miLoadRegimClick();
    virtual void miCloseClick();
    void SaveVectDiagramRegime();
    void SaveVectDiagramRegimeAs();
    /// A page regime into the single-regime library under its name, as "Сохранить" and
    /// "Сохранить как..." do it for the pages of this level: `make` gives a new entry of its
    /// class, `fill` copies it over an existing one (each with its conversion to secondary).
    void SaveLibraryRegime(TGeneral& regime, int32_t kind, const char* prompt,
                           std::function<std::unique_ptr<TGeneral>()> make,
                           std::function<void(TGeneral& entry)> fill, bool saveAs);
    /// The regime chooser on `kind`; composites that lost steps to deletions are refreshed.
    /// The chosen library entry, or none.
    TGeneral* ChooseLibraryRegime(int32_t kind, bool includeIndependent);
    void LoadVectDiagramRegime(bool includeIndependent);
    /// A new library entry of the window's AC diagram class (the independent source's diagram;
    /// the distance window gives its own).
    virtual std::unique_ptr<TVectDiagram> NewVectDiagramEntry() const;
    /// After the page's AC diagram was copied into a library entry (toLibrary, the entry then
    /// in secondary values) or an entry into the page's diagram: what the module's diagrams
    /// carry besides their phasors follows them (the distance window copies the fault model).
    virtual void DiagramEntryCopied(TVectDiagram& /*to*/, const TVectDiagram& /*from*/,
                                    bool /*toLibrary*/) {}

    // ---- the results page and the graphs (FormResultGraph.cpp) ----
    /// The graph of the shown page: the recorded-waveform preview, the composite preview or the
    /// result display.
    virtual TPoleCreate* GetActiveGraph();
    /// The graph dialogs: modal results (1 OK); the real dialogs unless replaced (tests).
    std::function<int(TFileHeadGraph* head, int32_t lock)> EditSignalsDialog;
    std::function<int(double& start, double& end, double min, double max)> TimeRangeDialog;
    std::function<int(TDataComtrade& data)> ComtradeDialog;
    std::function<std::optional<TColor>(TColor initial)> PickColor;
    void miSelectClick();
    void miRangeClick();
    void miConfigClick() {}
    /// The mouse tool of the three displays: 0 range choice, 2 instantaneous values, 17 time
    /// measurement.
    void SetGraphTool(int tool);
    void miExpComtradeClick();
    void miTimeMarker2Click();
    void miNameMarker2Click();
    void miColorMarker2Click();
    void miDelMarker2Click();
    void miDelMarker2AllClick();
    void miShowCoord2Click();
    /// The result display saved as an own graph file (.PRV); the result takes its name.
    void SaveResultGraph();

    // ---- controls ----
    QWidget* pageResult = nullptr;
    QWidget* pnPreviewRes = nullptr;
    QGroupBox* gbTypCurrentAD = nullptr;
    QComboBox* cbTypAD = nullptr;
    QGroupBox* gbTypCurrentG = nullptr;
    QComboBox* cbTypCurrentG = nullptr;
    QMenuBar* mmWindow = nullptr;
    QMenu* miRegim = nullptr;
    QAction* miSaveRegim = nullptr;
    QAction* miSaveRegimAs = nullptr;
    QAction* miLoadRegim = nullptr;
    QAction* miClose = nullptr;
    QMenu* pmenuGraphTest = nullptr;
    QAction *miSelect = nullptr, *miRange = nullptr, *miConfig = nullptr;
    QAction *miSelectRange = nullptr, *miCurrentValue = nullptr, *miMeasureTime = nullptr;
    QAction* miExpComtrade = nullptr;
    QMenu* pMenuMarker2_DUZU = nullptr;
    QAction *miTimeMarker2 = nullptr, *miNameMarker2 = nullptr, *miColorMarker2 = nullptr;
    QAction *miDelMarker2 = nullptr, *miDelMarker2All = nullptr, *miShowCoord2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The user's Stop of a run whose outputs the test set plays now, or plays between its
    /// pauses (`betweenOutputs`: a point set): the stop goes at once, whatever the test set
    /// reported up to its end of the regime is taken in, and the run stops (StopRun with
    /// `keep`). A silent test set: the result stays as it is, the link counts as lost, and one
    /// box says so (the link's, when the stop's check finds the silence: about 2 s after the
    /// stop). Pressed while the run asks the test set (AskTestSet), only the stop goes; the run
    /// ends so once the answer is in.
    void StopByUser(bool keep, bool betweenOutputs);
    /// A question of the run to the test set: `ask` (ConfirmAnswering and the like) with its
    /// answer returned. `over` is set when the run ended meanwhile (the device's stop, a cut
    /// link), or was ended now by the user's Stop pressed meanwhile.
    bool AskTestSet(const std::function<bool()>& ask, bool& over);

private:
    /// What cut a run: the link lost, the line (an output or a report it lost), or the test set
    /// switched off and on with the run's regime loaded.
    enum class TRunCut { Link, Line, Restart };
    /// AbortRun, EndOutputLost and EndIfRegimeGone: the run stops without its result, and one
    /// box names what was cut, saying what cut it (the link marked lost when it was the link).
    void EndCutRun(TRunCut by);
    void BuildResultLevel();
    void BuildGraphMenus();
    QGroupBox* KindBox(const QString& title, QComboBox*& combo);
    bool IsRegimePage(const QWidget* page) const;
    void ShowRegimePage(TRegimePage which, QWidget* page, TGeneral* regime, QLabel* timePanel);
    void ShowKindBox(QGroupBox* box, bool show, QWidget* page, int x, int y);
    void HideKindBoxes();
    void PressStart(QPushButton* button, int32_t kind);
    void PressLaunchable(QPushButton* button, int32_t kind);
    void PressCancel();

    // run control
    void SetRunControls(int32_t kind);
    void EnableKindControls(int32_t kind, bool enabled);
    void ShowRunButton(const char* caption, bool red);
    /// Downloads the regime of `kind`; a download that failed stops the run, then says why.
    bool DownloadRegime(int32_t kind);
    /// The regime downloaded: armed for its launch once the test set reports it loaded; else
    /// the run stops, then says why.
    void ArmAfterDownload(int32_t kind);
    void BuildResult(int32_t kind);
    QWidget* PreviewView(TPoleCreate* graph) const;
    /// One output of a ramp run: `send` puts the ramp's present coordinates on the test set;
    /// they are kept with it, so that the run can come back to the ones the test set had out
    /// when the device stopped it.
    void SendRampStep(const std::function<void()>& send);
    /// The device stopped a ramp run: the coordinates reached and the run's time become those
    /// of the output the test set had out when it stopped, however late its report came.
    void CreditRampStop();
    /// A ramp that reached its end: whatever the test set reported before it answers is taken
    /// in first (a stop by the device that a slow line held back ends the run as such); then
    /// the run stops, keeping its result.
    void EndReachedRamp();
    /// The tick's check of the run's output (a steady output, a ramp's step, or the launch of
    /// a loaded regime): one the test set has not reported applied (started) for a while is
    /// found lost once the test set answered, and sent once more; lost again, or the test set
    /// silent, the run ends as a cut link ends it. True while the tick must do nothing else.
    bool OutputMissing();
    /// Whether the output sent again after the line lost it (resentList_, resentStep_) has been
    /// reported applied.
    bool ResentOutputTaken() const;
    /// A ramp that lost a step goes again from its start, after the stop.
    void RestartRamp();
    /// The stop command, the ticks off; false (nothing sent) without a run on a usable port,
    /// or without a regime running unless the run is `betweenOutputs`.
    bool SendUserStop(bool betweenOutputs = false);
    /// After SendUserStop: the test set asked, its end of the regime awaited when one ran, and
    /// the run stopped (as stopKeeps_ says). `silent`: the run's own question under way when
    /// Stop was pressed found no answer; it is not asked again.
    void FinishUserStop(bool silent = false);

    // regime menu
    TGeneral* PageRegime() const;
    void SavePageRegime(bool saveAs);
    void SaveVectDiagram(bool saveAs);
    /// After the chooser (which may delete entries): composites that lost steps refreshed.
    void DropMissingSteps();
    bool AcceptLimits(double u, double uMax, double i, double iMax);

    // The run clock reads the program's loop when it needs it, as the timers above run on it: a
    // window never keeps a loop of its own.
    int64_t startMs_ = 0;
    int64_t elapsedMs_ = 0;
    int64_t prevElapsedMs_ = 0;
    double runTime_ = 0;
    /// A ramp's coordinates as each of its outputs carried them (AC: magnitude and angle of
    /// Ua..Ic, then the frequency; DC: value and sign of Ua..Ic).
    std::vector<std::array<double, 13>> rampSent_;
    // The test set is asked (at a ramp's end, for an output it has not reported, before a
    // Stop): the ticks wait.
    bool confirming_ = false;
    // The test set's restarts the link had found when the run's regime was loaded into it;
    // -1 while the run holds none there. While it holds one (playing, or waiting for its
    // launch between plays) a restart that took it, or a link lost (whose stop on its return
    // takes it), is said at once, at the first turn of the loop under no wait.
    int64_t loadedAtRestarts_ = -1;
    uint64_t loadedAtLinksLost_ = 0;  // and the links lost (the stop on its return drops it)
    Timer regimeWatch_;
    void RegimeWatchTimer();
    // The launch of the loaded regime (its command, 0 none yet) and the loop time it went.
    uint8_t launchCommand_ = 0;
    int64_t launchSentMs_ = 0;
    // The run's output (or launch) went again after the line lost it; the output is step
    // resentStep_ of the AC (resentList_ 0) or DC (1) output steps.
    bool resent_ = false;
    int resentList_ = 0;
    size_t resentStep_ = 0;
    bool rampRestarted_ = false;  // the ramp went again from its start
    // The user's stop went (SendUserStop) and the run ends when the test set has reported the
    // end of its regime (stopEndHeard_, then its end report) or is found silent.
    bool stopping_ = false;
    bool stopEndHeard_ = false;
    bool stopKeeps_ = true;       // the user's stop keeps the result
    bool stopAwaitsEnd_ = false;  // a regime ran when the user's stop went
};
