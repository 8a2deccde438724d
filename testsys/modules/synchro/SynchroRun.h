#pragma once
// The closed-loop run of the synchronizer test.
//
// The run takes the test points one after the other (or one point made from system 2's present
// values), puts both systems on the test set's voltage outputs, moves system 2 every 55 ms as
// the test mode says (fixed, linearly on the synchronizer's raise/lower commands, through the
// turbine-generator model, or along a set trajectory), follows the slip angle, catches the
// close command Q, records the values at the command and at the breaker closing, and evaluates
// each point against the synchronization window and its tolerances. A point the test set began
// straight from the one before (the stop between them lost on the line), or whose close contact,
// open at rest, was closed from its start on and never changed, is not judged: it goes again
// from a stop once, then the run ends with one box. A close contact closed at rest too gives no
// command.
//
// Everything runs on the event loop's thread. The pause between points and the short waits
// after a state request are waited with the loop's Delay, during which ticks, Stop presses and
// link reports arrive: Busy makes a tick keep only the time display, StopRequested makes a point
// start give up after its waits, so no output follows a stop.
//
// Time base: the slip angle and the run time of a point count from the moment its first output
// command went to the test set, which is also where the test set's own event times start; the
// angles at the command are taken at the time the test set reported the close command.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/modules/synchro/SynchroPlane.h"

/// The Start buttons of the window.
enum class TSynchroStart { PointSet, Single, SingleTrajectory };

/// What the run needs of its window.
class TSynchroRunView {
public:
    virtual ~TSynchroRunView() = default;
    /// The caption of the running Start button ("Стоп", "" while blinking, "Старт").
    virtual void SetStartCaption(TSynchroStart button, const std::string& caption) = 0;
    /// The controls a run locks (false) and a stop unlocks (true); `single` tells which start.
    virtual void EnableRunControls(bool enabled, bool single) = 0;
    /// The point table's current row (row 0 is the header) with its selection handler.
    virtual void SelectRow(int row) = 0;
    /// System 2's edits from the object's U2Begin, F2Begin (and in smTrajectory the end and
    /// the run's rates) while a point runs.
    virtual void ShowRunSystem2() = 0;
    /// System 2's edits after a stop (all of them, from the settings).
    virtual void ShowSystem2() = 0;
    /// The run length of a trajectory point in its edit (2 decimals); empty text clears it.
    virtual void ShowRunTime(const std::string& text) = 0;
    /// The elapsed-time panel.
    virtual void ShowElapsed(const std::string& text) = 0;
    virtual void RefreshPoints() = 0;
    virtual void RepaintPlane() = 0;
    virtual void DrawSynchronoscope() = 0;
    /// The lamp of binary input `input` (0..7): on or off.
    virtual void SetLamp(int input, bool on) = 0;
};

class TSynchroRun {
public:
    /// `plane` may be null (no plane: nothing is drawn).
    TSynchroRun(TObjSynchro& object, TSynchroPlane* plane, TSynchroRunView& view,
                EventLoop* loop = nullptr);
    ~TSynchroRun();
    TSynchroRun(const TSynchroRun&) = delete;
    TSynchroRun& operator=(const TSynchroRun&) = delete;

    TObjSynchro& Object;
    TSynchroPlane* Plane;
    TSynchroRunView& View;

    // ---- run state ----
    TSynchroStart ActiveStartButton = TSynchroStart::PointSet;
    bool SinglePointRun = false;
    bool RunIdle = true;
    bool Busy = false;
    bool StopRequested = false;
    int64_t RunStart = 0;     // ms of the loop when the present point's output went out
    int64_t Elapsed = 0;      // ms from RunStart to the last tick
    double RunTimeLimit = 0;  // s
    /// The point of a single-point run (not in a list); null otherwise.
    std::unique_ptr<TPointControl> SinglePoint;

    Timer tmTimePn;   // 55 ms: one step of the closed loop
    Timer tmBlincBt;  // 400 / 100 ms: "Стоп" blinking on the running Start button

    /// A Start button was pressed: starts a run, or stops the one it started. The point set
    /// needs at least one point; a single-point run takes system 2's present values (and in
    /// smTrajectory its end and rates) as its point.
    void StartClick(TSynchroStart button);
    /// Stops the output, pauses, loads the next point and starts it.
    void NextPoint();
    /// One step of the closed loop (the 55 ms timer).
    void tmTimePnTimer();
    void tmBlincBtTimer();
    /// Sets CommandCaught from the close input's recorded trips, or from its present state.
    void ReadCloseCommand();
    /// Records the outcome of the point under test.
    void EvaluatePoint();
    /// The run length of the point under test.
    void CalcRunTime();
    void PauseBetweenPoints(double Seconds);
    /// Ends the run: stops the output, unlocks the window, puts system 2 back.
    void StopRun();
    void SaveSystem2();
    void RestoreSystem2();

    // ---- the link's reports ----
    void ShowInputStates(uint8_t States);
    void RecordInputEvents();
    /// The link lost the test set (OnRegimeAbort): LinkCut of the point under test.
    void AbortRun();
    /// The link cut the run before point `index` of the run was done: the run ends, the points
    /// done so far keep their results, and one box names the cut point.
    void LinkCut(int index);
    void ResetStartButton();

    /// The points of the present run in order (the active list, or the single point).
    const std::vector<TPointControl*>& RunPoints() const { return runPoints_; }
    /// The point under test, or null.
    TPointControl* CurrentPoint() const;
    /// The run time in s of the last tick.
    double ElapsedSeconds() const { return Elapsed / 1000.0; }

private:
    /// The five synchronizer inputs in lamp order: U>, U<, f>, f<, Q.
    std::array<int32_t, 5> Inputs() const;
    bool InputActive(int32_t input) const;
    void StopLink();
    /// Puts the point under test on the test set from its start values; `askState` asks the
    /// test set's state first (a new point), a point sent again does without.
    void StartPoint(bool askState);
    /// The tick's check of the point's output: one the test set has not reported applied for a
    /// while is found lost once the test set answered (PointOutputLost), or the link cut.
    bool OutputMissing();
    /// The point's output never reached the test set: sent once more, the second time the run
    /// ends with one box saying what the line did (ShowOutputLost).
    void PointOutputLost();
    /// The second line of a box that names point `index` of the run (or the single point).
    std::string CutText(int index) const;
    /// The stop of the point under test, the link's run state off, the pause; before a point
    /// of the run (`next`, from 0) the test set must answer. False when the run ended meanwhile
    /// (the port failed or the test set is silent: the box names point `next`; a stop).
    bool StopAndPause(int next);
    /// After the stop the run sent and a pause of `pauseMs`, whether point `next` (from 0) may
    /// begin: the test set took the stop. When it took none of its sends the run ends with one
    /// box naming that point; false then, and when the run ended meanwhile.
    bool StopTaken(int next, unsigned pauseMs);
    /// Once the test set reported the point begun (once a point): whether it began without the
    /// stop before it (lost on the line); notes whether the close contact was closed then.
    bool BeganWithoutRest();
    /// A point that began without its stop, or whose close contact was closed from its start
    /// on and never changed, is not judged: it goes again from a stop once; the second time
    /// the run ends with one box naming it.
    void PointNotFromRest();
    /// A wait that keeps the loop going; false when the run was freed meanwhile.
    bool Wait(double ms);
    /// System 2 after a tick of dt s; false when the generator model failed.
    bool MoveSystem2(double dt);
    void FollowSystem2();
    /// Puts both systems on the test set, noting system 2 as it goes out so that a close
    /// command is credited with the values the test set had out when it came.
    void SendSystem2(bool live);
    /// System 2 and the slip angle at the test set's time `t` of the point: the values of the
    /// output it had out then, the angle turned by the slip of each output over the times the
    /// test set reports; false when the link knows no output of the point then.
    bool System2At(double t);
    /// The running Start button's caption, kept for the blinking.
    void Caption(const std::string& text);

    /// The loop it was given, else the program's loop of the moment (never one kept from
    /// before: the window that owns the run may outlive it).
    EventLoop& Loop() const { return loop_ ? *loop_ : AppLoop(); }

    EventLoop* loop_;  // nullptr: the program's loop
    std::vector<TPointControl*> runPoints_;
    std::array<double, 7> saved_{};
    double cmdTime_ = -1;  // s: the test set's time of the caught command, -1 from the state
    bool resent_ = false;  // the point under test was sent again after its output was lost
    // The close input's present state was reported within the point under test (after the
    // test set applied its output), not left over from the point before.
    bool closeStateCredited_ = false;
    bool startLooked_ = false;    // the point's start was looked at
    bool closedAtStart_ = false;  // the close contact was closed when the point began
    bool closeChanged_ = false;   // and has changed within the point since
    int restClosed_ = 0;          // the inputs closed at rest (InputsClosedAtRest)
    int pauseBefore_ = -1;        // the point the pause under way comes before; -1 none
    /// System 2 as each output of the point carried it, and the slip angle at its start.
    struct SentSystem2 {
        double U = 0, F = 0;
    };
    std::vector<SentSystem2> sent_;
    double startSlip_ = 0;
    std::string caption_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
