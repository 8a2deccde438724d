#pragma once
// What the point-by-point relay runs (overcurrent, differential) share: a run goes through the
// points of its list one after another, or tests one point once. A 55 ms step timer measures
// the time of each point and ends it at the relay's trip on one binary input or at its time
// limit; the pause between points is waited inside the run while events go on, so that a stop
// click and the link's reports arrive during it. A run the link cut ends with one box naming
// the cut point; so does a run whose point's output twice never reached the test set (a command
// lost or garbled on the line is sent once more first): no relay is judged that got no output.
//
// The run of a module fills in the steps: whether a run may start and what it sets up, how a
// point is put on the test set, when a step ends it, and how its result is stored.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/link/LinkCut.h"  // ShowRelayNotReset

/// What a relay run changes in its window.
class TRelayRunView {
public:
    virtual ~TRelayRunView() = default;
    /// A run starts (false) or ends (true): the main window, the window's menu and the groups
    /// a run must not change.
    virtual void EnableRunControls(bool enabled, bool single) = 0;
    /// The Start button of the run (the list's or the single point's): its caption and whether
    /// it is drawn red (a run goes).
    virtual void ShowStartCaption(bool single, const std::string& caption, bool red) = 0;
    /// The trip lamp.
    virtual void ShowLamp(bool red) = 0;
    /// The elapsed-time panel.
    virtual void ShowElapsed(const std::string& text) = 0;
    /// A point of the list starts: the grid's current row and the point's edits and markers.
    virtual void ShowPointStarted(int index) = 0;
    /// A result was stored: in a list run the measured times, the point marks and the preview;
    /// in a single-point run the refilled graphs and grid with the new point.
    virtual void ShowPointStored(bool single, int index) = 0;
    /// The list's measured times, point marks and result graph as they stand: a list run
    /// starts, the points it measures emptied (a view without the list shows nothing).
    virtual void ShowListResults() {}
};

class TRelayRun {
public:
    /// A run of `object`, whose `tripped` says whether the relay operated during the point.
    TRelayRun(TGeneral& object, bool& tripped, TRelayRunView& view);
    virtual ~TRelayRun();
    TRelayRun(const TRelayRun&) = delete;
    TRelayRun& operator=(const TRelayRun&) = delete;

    // ---- run state ----
    bool Running = false;    // a run goes: Start stops it, the window cannot close
    int32_t SingleMode = 0;  // 0 the list run, 1 the single-point run
    bool Stopped = false;    // set by StopRun; keeps the next point from starting
    double ElapsedTime = 0;  // [s] since the point started

    Timer tmTimePn;   // 55 ms step timer
    Timer tmBlincBt;  // blinks the running Start button

    // ---- starting and stopping ----

    /// The list's Start button: stops a running run; otherwise runs the list when it may.
    void btStartClick();
    /// The single point's Start button: stops a running run; otherwise tests the single point
    /// when it may.
    void btStartITestClick();
    /// Ends the run: the stop byte, the link's run state, the controls back.
    void StopRun();
    /// The user's Stop: the run ends, and a test set that does not answer that stop is said
    /// with the point it cut.
    void StopByUser();

    void tmTimePnTimer();
    void tmBlincBtTimer();

    // ---- the link's hooks ----

    /// Every event of the trip input in the link's last report becomes a trip while the link
    /// has a regime running and credits it to the point (TDataModuleCom::Credited); the lamp
    /// follows the input.
    void RecordBinaryInputEvents();
    void ShowInputState(uint8_t states);
    /// The link lost the test set during a point (OnRegimeAbort): LinkCut of that point; in the
    /// pause between two points, of the next one.
    void AbortRun() { LinkCut(pauseBefore_ >= 0 ? pauseBefore_ : PointUnderTest()); }
    /// The link cut the run before point `index` of the list was measured: the run ends, the
    /// points measured so far stay, and one box names the cut point.
    void LinkCut(int index);
    /// The download of point `index` failed: the link cut it (LinkCut), or it did not fit
    /// twice, the test set answering (the run ends with one box saying the line's fault, the
    /// link not lost), or the user cancelled it (the run ends, nothing said).
    void DownloadFailed(int index);
    /// The test set reset its run: timers off, panel empty, the Start button back; a run that
    /// was going ends.
    void ResetStartButton();
    void InstallLinkHandlers();
    /// Clears the hooks InstallLinkHandlers set and the binary-output state hook.
    void RemoveLinkHandlers();

protected:
    // ---- the steps a module's run fills in ----

    /// Whether a run may start (it may say why not).
    virtual bool CanStart(bool single) = 0;
    /// The run's own start: the curves it judges by, the first point; a list run empties the
    /// results of the points it is about to measure, so that none shows an earlier run's.
    virtual void SetUpRun(bool single) = 0;
    /// Puts the point under test on the test set (ClearPoint, then StartPointClock).
    virtual void PreparePoint() = 0;
    /// One step of the point under test after the clock moved on: whether the point is over
    /// (a trip, its time limit, nothing to output).
    virtual bool PointEnds() = 0;
    /// Whether the test set gave the point (a point it cannot give stores nothing).
    virtual bool PointRunnable() const { return true; }
    /// Reads the point's trip from the trips recorded so far, as a step of PointEnds does:
    /// after the test set confirmed the time-out, a closing a slow line held back is in.
    virtual void TakeInTrip() = 0;
    /// Stores the point's result and judges it (no trip: its time is 0).
    virtual void StoreResult(bool tripped) = 0;
    /// The point of the list under test; the one a list run tests next (-1 none); moves to it.
    virtual int PointUnderTest() const = 0;
    virtual int FollowingPoint() const = 0;
    virtual void SetPointUnderTest(int index) = 0;
    virtual int PointCount() const = 0;
    /// The binary input the relay's trip contact is on (0..7).
    virtual int ContactInput() const = 0;
    /// The pause between two points.
    virtual unsigned PauseMs() const = 0;
    /// After a run ended, before the controls come back.
    virtual void RunEnded() {}

    void StartRun(bool single);
    /// The trips, the trip flag, the lamp and the time panel of a new point, whose trips the
    /// link credits from its first output on.
    void ClearPoint();
    /// The point's clock from now, the step timer and the blinking on.
    void StartPointClock();
    /// Loop time at which the point's clock started (ms).
    int64_t PointStartMs() const { return startMs_; }
    /// The link knows a regime runs, so that the point's trips are recorded.
    void MarkRegimeActive();
    /// The first closing of the trip input since the point started; null none.
    const TTrip* FirstClosing() const;
    /// A run whose outputs the user's link switch gates: the switch went off while it goes, so
    /// it ends with one box naming the point under test. True when it did.
    bool EndedBySwitch();
    /// The point's output never reached the test set: the point starts anew once; the second
    /// time the run ends with one box saying what the line did (ShowOutputLost).
    void PointOutputLost();
    void SetLamp(bool red) { view_.ShowLamp(red); }

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    /// Ends the point under test: a time-out counts as no operation only while the test set
    /// answers; the result stored; the next point or the end of the run.
    void EndPoint();
    /// Ends the point, waits the pause, starts the next point of the list.
    void NextPoint();
    /// The point's output has long waited for the test set's report that it was applied: the
    /// test set is asked, and an output it never took is sent once more. True when the point
    /// does not go on as it was (started anew, or the run cut).
    bool OutputMissing();
    /// The second line of a box that names point `index` of the list (or the single point).
    std::string CutText(int index) const;
    /// The stop, the link's run state off, the pause between points and the test set's word
    /// that it took the stop, before point `next` of the list begins; false when the run ended
    /// meanwhile, or ends here (the port failed, the test set took none of the stop's sends).
    bool StopAndPause(int next);
    /// The stop that ended the run: a test set that does not answer it is said (`what` it cut).
    static void SayIfSilent(const std::string& what);
    /// The point under test goes again from a stop, after the pause.
    void RestartPoint();
    /// Once the test set reported the point begun (once a point): whether it began without the
    /// stop before it (lost on the line); notes whether the trip contact was closed then while
    /// open at rest (a contact that rests closed tells of no relay that did not return).
    bool BeganWithoutRest();
    /// The trip contact was closed when the point began and has not changed since.
    bool StuckClosed() const;
    /// A point that began without its stop, or whose trip contact was closed from its start
    /// on, is not judged: it goes again from a stop once; the second time the run ends with
    /// one box naming it.
    void PointNotFromRest();

    TRelayRunView& view_;
    TTripContact& trips_;
    bool& tripped_;
    int64_t startMs_ = 0;
    bool handlersInstalled_ = false;
    bool resent_ = false;         // the point under test was sent again
    bool startLooked_ = false;    // the point's start was looked at
    bool closedAtStart_ = false;  // the trip contact was closed then, and open at rest
    int restClosed_ = 0;          // the inputs closed at rest (InputsClosedAtRest)
    int pauseBefore_ = -1;        // the point the pause under way comes before; -1 none
};
