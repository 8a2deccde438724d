#pragma once
// The automatic test of an MRZS relay: step by step through the object's test plan, it first
// rewrites the relay's own protection switches over the relay line so that only the
// protection under test can act (MrzsStepRules.h), then lets the test set put out the step's
// fault quantity (a current, a voltage or an angle, ramped or fixed) through the object's
// fault regime, drives the relay's binary inputs through the test set's binary outputs where
// the step needs it, watches the relay's outputs on the test set's binary inputs, measures
// the value or the time at which the watched output changed, stores and judges it
// (MrzsStepStore.h, MrzsPlanGrids.h) and pauses before the next step. At the end it stops the
// test set and writes the relay's noted switches back; a restore that does not reach the relay
// is reported loudly, with the functions the relay may still have switched off.
//
// A run starts by clearing the results of every step it is about to measure, so that a step it
// does not reach reads as not tested, on screen and in the protocol. A run cut by the test set's
// link or by the relay line (its port lost, a request unanswered) says so in one box, once the
// relay's restore has settled: what failed, the step it cut and, when the restore did not reach
// the relay, why (the relay line lost too, when the test set's link cut the run) and the
// functions it may still have switched off. The next run opens a relay port that was lost
// again.
//
// A step the test set began without the stop before it (the stop lost on the line), or whose
// watched contact, open at rest, was closed at its start and never changed, is not judged: it
// goes again from a stop once, then the run ends saying the relay did not rest. A contact closed
// at rest too is a relay that did not operate. A step with an output the test
// set never took goes again from a stop once; a return step, which goes on from its pick-up's
// level, goes again together with its pick-up step.
//
// A 30 ms step timer paces it; pauses are waited inside the run while events go on, and a
// busy flag makes the timer ticks and the binary-input recorder return meanwhile. A scenario
// runs it over a list of object files, one after the other, each ending with its protocol.
//
// Times: the test set's times (s from its launch) for trips; the loop's clock for the step
// and run clocks. The pause for which the direction organ holds its first angle before the
// sweep counts from the test set's report that it applied that output. A ramp goes by a clock of
// its own, which a tick moves on by its length and by one tick's at most: a tick that comes late,
// the program busy, steps the ramp no further than one step, and a value is never taken at a
// coarser one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "testsys/modules/mrzs/MrzsPlanGrids.h"
#include "testsys/modules/mrzs/MrzsStepRules.h"
#include "testsys/modules/mrzs/MrzsStepStore.h"
#include "testsys/shell/link/DataModuleCom.h"

class TMrzsExchange;
class TObjMRZC;
class TOvercurrentRun;

/// Texts of the run.
inline constexpr const char* kMrzsChangingSettingsText = "Изменение уставок устройства";
inline constexpr const char* kMrzsRestoringSettingsText = "Обновление уставок устройства";
inline constexpr const char* kMrzsPauseText = "Пауза";
/// The message of a restore that did not reach the relay, with the functions it names.
std::string MrzsRestoreFailedText(const std::vector<std::string>& stillOff);

/// What a run changes in its window.
class TMrzsRunView {
public:
    virtual ~TMrzsRunView() = default;
    /// A run starts (false) or ends (true): the main window, the page changes, the groups of
    /// the test page and the device menu.
    virtual void EnableRunControls(bool enabled) = 0;
    /// The Start button's caption, drawn red while a run goes.
    virtual void ShowStartCaption(const std::string& caption, bool red) = 0;
    /// The elapsed-time panel.
    virtual void ShowElapsed(const std::string& text) = 0;
    /// The step's value read-out: prefix ("I="), value, unit; hidden when visible is false.
    virtual void ShowStepValue(const std::string& prefix, const std::string& value,
                               const std::string& unit, bool visible) = 0;
    /// The test sub-page of a step kind.
    virtual void ShowStepKindPage(TMRZCStepKind kind) = 0;
    /// The scenario's object number ("" outside a scenario).
    virtual void ShowObjectNumber(const std::string& text) = 0;
    /// A test point of the time characteristic starts (grid row, test current, markers).
    virtual void ShowPointStarted(int index) = 0;
    /// The selected-point marker of the preview goes.
    virtual void HidePointMarker() = 0;
    /// The result grids were refreshed.
    virtual void ShowResults() = 0;
    /// The object's switches were put back: the check boxes follow.
    virtual void ShowSwitches() = 0;
};

class TMrzsRun {
public:
    /// Everything is the window's: the object, its exchange with the relay, the plan grids, the
    /// overcurrent run of the test points and the view.
    TMrzsRun(TObjMRZC& object, TMrzsExchange& exchange, TMrzsPlanGrids& grids,
             TOvercurrentRun& points, TMrzsRunView& view);
    ~TMrzsRun();
    TMrzsRun(const TMrzsRun&) = delete;
    TMrzsRun& operator=(const TMrzsRun&) = delete;

    // ---- state ----
    bool Running = false;
    bool Stopped = false;                   ///< EndRun was called; tested after every pause
    bool StepBusy = false;                  ///< a step is being evaluated or paused
    bool PagesUnlocked = true;              ///< the page controls may change page
    double TripTime = 0;                    ///< [s] of the captured trip; 0 none
    int TripState = 0;                      ///< state of that trip (the direction organ)
    double StepTimeLimit = 0;               ///< [s]
    double Phase1Time = 0, Phase2Time = 0;  ///< [s] of a two-phase step
    int BlockingOutput = -1;                ///< tester output of a blocking step; -1 none
    int StartOutput = -1;  ///< tester output of the АЧР and breaker-failure steps; -1 none
    TMRZCStepKind PreviousKind = -1;
    TMrzsRunSwitches Switches;
    /// The last run ended with every step done (EndRun with 1).
    bool Completed = false;
    /// A restore of the relay's switches is waiting for the line or running.
    bool Restoring() const { return restorePending_ || restoring_; }

    Timer tmTimePn;   ///< 30 ms step timer
    Timer tmBlincBt;  ///< 400 ms: blinks the Start button; on while a run goes

    // ---- scenario ----
    bool ScenarioMode = false;
    int ObjectIndex = 0;
    int ObjectCount = 0;
    /// Loads the list's object at the index into the window; false when it cannot be tested.
    std::function<bool(int index)> LoadScenarioObject;
    /// Adds the protocol pages of the object at the index.
    std::function<void(int index)> AddObjectProtocol;
    /// The scenario ended (completed: every object ran to its end).
    std::function<void(bool completed)> OnScenarioEnd;

    // ---- commands ----
    /// The Start button: ends a running run; otherwise starts one on the open object (or the
    /// scenario's next object). True when a run started.
    bool Start();
    /// Starts the scenario over `count` list objects from the first.
    bool StartScenario(int count);
    /// Ends the run: the test set stopped, tester outputs off, the switches written back.
    /// Code 1: the last step was done; 0: a stop, a failure or an abort.
    void EndRun(int code);
    /// The user's Stop: EndRun, and a test set that does not answer that stop is said with the
    /// step it cut.
    void StopByUser();
    /// The link's regime abort: the test set's link lost it (LinkCut).
    void AbortRun();
    /// The test set's link cut the run: it ends, the steps done so far keep their results, and
    /// one box names the cut step.
    void LinkCut();
    /// The run ends cut by `cause` (the first line or lines of its one box), naming the step.
    /// `stopNotTaken`: the cause says a stop the test set never took, as the link knew it.
    void CutRun(const std::string& cause, bool warning = false, bool stopNotTaken = false);
    /// The test set reset its run: a run going ends; otherwise the Start button comes back.
    void ResetStartButton();

    // ---- the steps (public for the window's tests) ----
    void PrepareDeviceForStep(bool first);
    void BeginStep(bool first);
    void tmTimePnTimer();
    void CaptureTrip();
    void EndStep();
    /// The link's binary-input events become trips of the object while a step watches.
    void RecordBinaryInputEvents();
    /// A tester binary output 0..7 switched on (1) or off (0) at once.
    void SetTesterOutput(int output, int state);
    /// Stores and judges the step; false when a judged result failed.
    bool StoreStepResult();

    /// The link's hooks of the run (binary-input events, regime abort, run reset) and its
    /// other run events cleared.
    void InstallLinkHandlers();
    void RemoveLinkHandlers();

    /// [s] the start of the last test-set output step that began not later than `time`; the
    /// first step's start when none did; 0 without steps.
    static double StepStartBefore(double time);

private:
    void ShowValue();
    /// The step's value read-out at `value` (empty when not finite).
    void ShowValueOf(double value);
    /// Sends the fault regime of ValueNow, the value going with the step to the link; shows the
    /// value, and keeps it shown only when the output went out. False when it did not: the
    /// link switch off (the run ends), or the link dropped it (the step is not judged).
    bool SendFault(bool live);
    /// The user switched the link off while the run goes: it ends with one box, the step cut.
    /// True when it did.
    bool EndedBySwitch();
    /// Whether the test set runs the output the step last meant: it left the program and, where
    /// it carries a quantity, the test set runs an AC output whose last step it reported
    /// applied is that one. A step is judged "no operation" only on it.
    bool StepOutputOn() const;
    /// The stepped value as the test set had it out at `time` (s from its launch); ValueNow
    /// when the link knows no step then.
    double ValueAt(double time) const;
    /// Whether no trip of the step is still on its way: the test set has run the step as much
    /// longer as the report of its output came late, and is asked; what it reported before
    /// its answer is recorded meanwhile. False when the link cut the run (or it went) or when
    /// a trip came in, which Tripped then shows. A step whose output never reached the test
    /// set gets no result: the run is cut.
    bool NoLateTrip();
    /// Asks the test set whether it is there, the step held and what it reported meanwhile
    /// recorded; `inItsTime`: once it has run the step for its time by its own clock
    /// (TestSetConfirmsNoTripInItsTime). False when the run went or was cut (no answer).
    bool TestSetConfirms(bool inItsTime);
    /// The output last sent has long waited for the test set's report that it was applied (or
    /// one was passed over, or noise sent the test set off course): the test set is asked, and
    /// a step with an output it never took goes again. True when the tick must not go on.
    bool OutputMissing();
    /// A step with an output the test set never took goes again from a stop and the pause,
    /// once, a return step together with its pick-up step; the second time the run is cut.
    void StepOutputLost();
    /// Whether the test set began the step without the stop before it; looks once, when the
    /// step's start is reported, and notes the watched contacts closed then.
    bool BeganWithoutRest();
    /// Whether a contact closed at the step's start never changed in it.
    bool StuckClosed() const;
    /// A step begun without its stop, or with its contact closed throughout, goes again from a
    /// stop once; the second time the run ends saying the relay did not rest.
    void StepNotFromRest();
    /// The step goes again from a stop and the pause; a return step from its pick-up step.
    void GoAgainFromStop();
    void SelectStepWithFaultType(bool restoreAfter);
    bool SkipEmptyTimeCharacteristic();
    void DriveBlockingOutput();
    /// A step that holds a blocking input of the relay: the output rises to `valueEnd` while the
    /// tester drives the step's first output.
    void BlockingStep(double valueEnd);
    /// The first of a two-phase step's phases, their times cleared.
    void StartTwoPhases();
    /// The first tester output the step drives; -1 where it drives none.
    int FirstDrivenOutput() const;
    /// The pause between a step's two phases with the step's `name` shown again after it, the
    /// trips before it dropped; false where the run went meanwhile.
    bool PauseBetweenPhases(const std::string& name);
    /// Whether the relay has had the step's first output for the pause, counted from the test
    /// set's report that it applied it (the angle sweep's first angle): then the step's name
    /// is shown again and the trips of the pause dropped. False while the pause goes on, and
    /// where the output never reached the test set (the step goes again).
    bool HoldOver();
    /// Stores the step's result; false where the run ends on a failed result or went meanwhile.
    bool StoredAndGoingOn();
    void FinishStep();
    void RunToEnd();
    void StartRestore(std::vector<uint16_t> registers, std::vector<std::string> stillOff);
    void RestoreTick();
    void RestoreEnded(bool failed);
    /// The relay did not get its settings back: said loudly, a scenario stops there.
    void RestoreFailed();
    /// The one box of the run's end: its cause, the cut step and what the restore left
    /// (empty: the relay got its settings back); nothing when there is nothing to say. Said
    /// already (SayEndNow): what the restore left, in a box of its own.
    void ShowEndReport(const std::string& restoreFailed);
    /// Whether the run's end is to be said before the relay has its switches back: it says
    /// what the test set may still have on, or that it is silent.
    bool EndUrgent() const;
    /// The run's box opens as soon as the loop is free, the restore going on under it.
    void SayEndNow();
    /// Clears the results of the plan's steps and shows them cleared.
    void ClearPlannedResults();
    void ContinueScenario();
    bool Pause(double seconds);
    double Now() const;

    TObjMRZC& o_;
    TMrzsExchange& exchange_;
    TMrzsPlanGrids& grids_;
    TOvercurrentRun& points_;
    TMrzsRunView& view_;

    double runStart_ = 0, stepStart_ = 0;  // [s] of the loop's clock
    double stepElapsed_ = 0;               // [s]
    double rampElapsed_ = 0;               // [s] the ramp's clock: a tick's length, one at most
    bool relayTouched_ = false;            // a step wrote to the relay in this run
    bool confirming_ = false;              // the test set is asked for late trips: they count
    bool resent_ = false;                  // the step went again: an output lost
    bool restedAgain_ = false;             // the step went again: it began without rest
    bool pairAgain_ = false;               // a return step sent its pick-up step again
    bool startLooked_ = false;             // the step's start was looked at
    bool holding_ = false;                 // the relay has the step's first output for the pause
    bool signalledAtStart_ = false;        // the relay signalled the step's drive as it began
    std::vector<int> closedAtStart_;       // watched contacts closed at the step's start, open
                                           // at rest
    int restClosed_ = 0;                   // the inputs closed at rest (InputsClosedAtRest)
    bool redoing_ = false;                 // BeginStep of a step going again
    bool lastUnsent_ = false;              // the step's last output never left the program
    int lastMeant_ = 0;                    // bit k: it carries output k (above 0)
    double sentValue_ = 0;                 // the step's value that went out last; NaN none
    unsigned stepRuns_ = 0;                // counts BeginStep: a step that went again is new
    // The second phase of a two-phase step that keeps its output: the test set's time of phase
    // 1's trip, from which the phase's own contacts count (below 0: not such a phase), and the
    // inputs phase 1 watched, which count once the test set has taken the output sent again.
    double phase2From_ = -1;
    std::vector<int> phase1Inputs_;
    bool handlersInstalled_ = false;

    // the restore of the relay's switches
    Timer restoreTimer_;
    std::vector<uint16_t> restoreQueue_;
    std::vector<std::string> restoreNames_;
    bool restorePending_ = false;
    bool restoring_ = false;
    bool continueScenario_ = false;

    // what ended the run, said once the restore has settled
    struct TEndReport {
        std::string Cause;  // the test set's link, the relay line, the relay's failed request
        std::string Step;   // "Прерван шаг 2 из 8."
        bool Warning = false;
        std::string Restore;        // the relay line's failure in the restore after another cause
        bool StopNotTaken = false;  // the cause says a stop the test set never took
        bool Said = false;          // its box opened before the restore ended (SayEndNow)
    } report_;
    /// The box's text: the cause as the link knows it now, the cut step, what the restore left.
    static std::string EndReportText(const TEndReport& r, const std::string& restoreFailed);
    /// The link's box about that stop waits for the run's, which opens once the relay got its
    /// switches back: the run's box says what the test set did meanwhile.
    std::optional<TDataModuleCom::StopBoxHold> endBoxHold_;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
