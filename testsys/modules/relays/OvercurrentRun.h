#pragma once
// The run of the overcurrent test: point by point, the fault regime of the chosen fault type
// at each test current (after the pre-fault regime when it has a duration) goes to the test
// set, the protection's trip contact on one binary input ends the point, and the operate time
// is judged against the band of the active characteristic. A 55 ms step timer paces it; the
// pause between points is waited inside the run while events go on, so that a stop click and
// the link's reports arrive during it.
//
// Two modes: a series over the test points (in list order, the list sorted by current) and a
// single test at the object's test current, whose result becomes a new point. Points whose
// current the test set cannot give are skipped.
//
// The run tells its window what to show through TOvercurrentRunView; the window derives
// nothing from it but the controls.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "testsys/modules/relays/ObjOvercurrent.h"

/// What a run changes in its window.
class TOvercurrentRunView {
public:
    virtual ~TOvercurrentRunView() = default;
    /// A run starts (false) or ends (true): the main window, the window's menu and page change,
    /// the fault-type, test-point and preview groups, and in a series the single-test group,
    /// in single mode the test-current edit and the series Start button.
    virtual void EnableRunControls(bool enabled, bool single) = 0;
    /// The Start button of the mode: its caption and whether it is drawn red (a run goes).
    virtual void ShowStartCaption(bool single, const std::string& caption, bool red) = 0;
    /// The trip lamp.
    virtual void ShowLamp(bool red) = 0;
    /// The elapsed-time panel.
    virtual void ShowElapsed(const std::string& text) = 0;
    /// A point of the series starts: the grid's current row, the test-current edit and both
    /// markers follow point `index`, and the preview repaints.
    virtual void ShowPointStarted(int index) = 0;
    /// A result was stored: in a series the measured column and the result graph; in single
    /// mode the refilled grid with the new point's row and the characteristic graphs.
    virtual void ShowPointStored(bool single, int index) = 0;
    /// The run ended: the selected-point line is hidden and the preview repaints.
    virtual void ShowRunEnded() = 0;
};

class TOvercurrentRun {
public:
    TOvercurrentRun(TObjOvercurrent& object, TOvercurrentRunView& view);
    ~TOvercurrentRun();
    TOvercurrentRun(const TOvercurrentRun&) = delete;
    TOvercurrentRun& operator=(const TOvercurrentRun&) = delete;

    TObjOvercurrent& Object;
    TOvercurrentRunView& View;

    // ---- run state ----
    bool Running = false;        // a run goes: Start stops it, the window cannot close
    bool PagesUnlocked = true;   // page changes allowed
    int32_t SingleMode = 0;      // 0 series of points, 1 single test current
    bool StopRequested = false;  // keeps the next point of a series from starting
    bool PreFaultPhase = false;  // the pre-fault regime is being output
    double ElapsedTime = 0;      // [s] since the point's output was sent
    double MeasuredTime = 0;     // [s] operate time of the point; 0 no trip
    /// The trip contact closed during the pre-fault regime (MeasuredTime then counts back from
    /// the fault, below 0).
    bool TrippedBeforeFault = false;

    Timer tmTimePn;   // 55 ms step timer
    Timer tmBlincBt;  // blinks the Start button of the mode

    // ---- starting and stopping ----

    /// The series' Start button: stops a running run; otherwise starts a series over the
    /// points (nothing without a point the test set can give).
    void btStartClick();
    /// The single test's Start button: stops a running run; otherwise tests the test current
    /// (nothing when it is not above 0 or above the maximum current).
    void btStartITestClick();
    /// Ends a run and gives the controls back. Completed: the normal end of a series or of a
    /// single test; false: a stop, the link's abort or a failed stop command.
    void StopTest(bool completed);

    // ---- one point ----

    /// One step of the point under test.
    void tmTimePnTimer();
    /// The first closing of the contact input becomes MeasuredTime (from the start of the
    /// fault; a closing during the pre-fault regime sets TrippedBeforeFault and counts back)
    /// and sets Tripped.
    void CheckTrip();
    /// Ends the point and, after the pause, starts the next one of the series.
    void NextPoint();
    /// Stores MeasuredTime (and TrippedBeforeFault) as the result of the point (a series) or
    /// as a new point (single mode) and judges it; false when the verdict is -1. The MRZS run
    /// calls it for its own points after setting MeasuredTime.
    bool StorePointResult();
    void tmBlincBtTimer();

    // ---- the link's hooks ----

    /// Every event of the contact input in the link's last report becomes a trip, while the
    /// link has a regime running; the lamp follows.
    void RecordInputEvents();
    void ShowInputState(uint8_t states);
    /// The link lost the test set during a point (OnRegimeAbort): LinkCut of that point.
    void RegimeAborted() { LinkCut(Object.CurrentPoint); }
    /// The link cut the run before point `index` was measured: the run ends, the points
    /// measured so far stay, and one box names the cut point.
    void LinkCut(int index);
    /// The test set reset its run: timers off, panel empty, the Start button back; a run that
    /// was going ends.
    void RunReset();
    /// Installs the four hooks above in the link and clears the regime-start, regime-end and
    /// run-time hooks.
    void InstallLinkHandlers();
    /// Clears the hooks that InstallLinkHandlers set, and the binary-output state hook.
    void RemoveLinkHandlers();

    /// [s] link time at which the fault regime started (0 without a pre-fault regime; infinite
    /// while the pre-fault regime still runs, as far as the test set has reported).
    double FaultStartTime() const;
    /// The index of the first point from `from` on whose current the test set can give; -1.
    int NextRunnablePoint(int from) const;

private:
    void StartRun(bool single);
    /// Steps 6 to 8 of a point: test current, markers, trips cleared, timers on, output sent.
    void PreparePoint();
    /// Sends the point's first regime and tells the link that a regime runs.
    void SendFirstRegime();
    /// The link's regime ends (after the stop byte).
    void EndLinkRegime();
    /// Sends the stop byte while the port is usable; false when sending failed.
    bool SendStop();
    void SetLamp(bool red);

    int64_t startMs_ = 0;
    bool faultSent_ = false;
    double faultSentTime_ = 0;  // [s] elapsed time at which the fault went out
    bool handlersInstalled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
