#pragma once
// The run of the differential test: test points go to the test set one after another (the
// two arm currents as an AC output in the bias test; a waveform of the fundamental and the
// restraint harmonic in the harmonic-restraint test), the relay's trip on one binary input ends
// a point, and each point is judged against what the operate curve expects
// (DifferentialCurves.h). A 55 ms step timer measures the time of each point and ends it at the
// trip, at the time limit TMax, or at once when the test set cannot give its arm currents; the
// pause between points is waited inside the run while events go on, so that a stop click and the
// link's reports arrive during it.
//
// Two forms: the list run goes through the points of the active list; the single-point run
// tests the current point once and appends it, with its verdict, to the list.
//
// The run tells its window what to show through TDifferentialRunView.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "testsys/modules/relays/DifferentialCurves.h"

/// What a run changes in its window.
class TDifferentialRunView {
public:
    virtual ~TDifferentialRunView() = default;
    /// A run starts (false) or ends (true): the main window, the window's menu, the base-current,
    /// point-list and preview groups, and in a list run the single-point group, in a
    /// single-point run its edits, spin buttons and the list's Start button.
    virtual void EnableRunControls(bool enabled, bool single) = 0;
    /// The Start button of the form: its caption and whether it is drawn red (a run goes).
    virtual void ShowStartCaption(bool single, const std::string& caption, bool red) = 0;
    virtual void ShowLamp(bool red) = 0;
    /// The elapsed-time panel.
    virtual void ShowElapsed(const std::string& text) = 0;
    /// The arm currents of the point put on the test set (and the harmonics page in the
    /// harmonic test).
    virtual void ShowArmCurrents(const TArmCurrents& arms) = 0;
    /// A point of the list starts: its grid row, the current point's edits and the cross.
    virtual void ShowPointStarted(int index) = 0;
    /// A result was stored: in a list run the measured times, the point marks and the preview;
    /// in a single-point run the refilled graphs and grid with the new point.
    virtual void ShowPointStored(bool single, int index) = 0;
    /// A waveform download begins (the window disabled, the progress window open) and ends.
    virtual void BeginDownload() = 0;
    virtual void EndDownload() = 0;
};

class TDifferentialRun {
public:
    TDifferentialRun(TObjDifferential& object, TDifferentialRunView& view);
    ~TDifferentialRun();
    TDifferentialRun(const TDifferentialRun&) = delete;
    TDifferentialRun& operator=(const TDifferentialRun&) = delete;

    TObjDifferential& Object;
    TDifferentialRunView& View;

    // ---- run state ----
    bool Running = false;        // a run goes: Start stops it, the window cannot close
    int32_t SinglePointRun = 0;  // 0 the list run, else the single-point run
    TPointTestDiff TestPoint;    // the point of a single-point run
    bool Stopped = false;        // set by StopRun; a list run looks at it after each pause
    double TripTime = 0;         // [s] operate time of the point under test; 0 none
    double RunTime = 0;          // [s] since the point started
    /// The curves the run judges by (built when it starts).
    TDiffCurves Curves;

    Timer tmTimePn;   // 55 ms step timer
    Timer tmBlincBt;  // blinks the running Start button

    // ---- starting and stopping ----

    /// The list's Start button: stops a running run; otherwise runs the active list (nothing
    /// when it is empty; "Нет связи с устройством!" when the test set's port is not usable).
    void btStartClick();
    /// The single point's Start button: stops a running run; otherwise tests the current point
    /// ("Нет связи с устройством!" when the test set's port is not usable).
    void btStartITestClick();
    /// Ends the run: the stop byte, the link's run state, the controls back.
    void StopRun();

    // ---- one point ----

    void tmTimePnTimer();
    void tmBlincBtTimer();
    /// The first closing of the trip input becomes TripTime and sets Tripped.
    void CaptureTrip();
    /// Whether the test set can give the arm currents of the point under test.
    bool IsPointRunnable() const;
    /// Stores TripTime as the result of the point (a list run) or as a new point of the list
    /// (a single-point run) and judges it; nothing for a point that is not runnable.
    void StorePointResult();
    /// Ends the point, waits the pause, starts the next point of the list.
    void NextPoint();

    // ---- the link's hooks ----

    /// Every event of the trip input in the link's last report becomes a trip while the link
    /// has a regime running; the lamp follows.
    void RecordBinaryInputEvents();
    void ShowInputState(uint8_t states);
    /// The link lost the test set during a point (OnRegimeAbort): LinkCut of that point.
    void AbortRun() { LinkCut(Object.IndexTest); }
    /// The link cut the run before point `index` of the list was measured: the run ends, the
    /// points measured so far stay, and one box names the cut point.
    void LinkCut(int index);
    /// The test set reset its run: timers off, panel empty, the Start button back; a run that
    /// was going ends.
    void ResetStartButton();
    void InstallLinkHandlers();
    /// Clears the hooks InstallLinkHandlers set and the binary-output state hook.
    void RemoveLinkHandlers();

private:
    void StartRun(bool single);
    /// The point under test on the test set (trips cleared, timers on).
    void PreparePoint();
    /// The harmonic point's waveform: false when the download failed or the run was stopped.
    bool DownloadHarmonicPoint();
    /// The link knows a regime runs, so that the point's trips are recorded.
    void MarkRegimeActive();
    void SetLamp(bool red) { View.ShowLamp(red); }

    int64_t startMs_ = 0;
    bool handlersInstalled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
