#pragma once
// The run of the overcurrent test: point by point, the fault regime of the chosen fault type
// at each test current (after the pre-fault regime when it has a duration) goes to the test
// set, the protection's trip contact on one binary input ends the point, and the operate time
// is judged against the band of the active characteristic. A 55 ms step timer paces it
// (RelayRun.h).
//
// Two modes: a series over the test points (in list order, the list sorted by current) and a
// single test at the object's test current, whose result becomes a new point. Points whose
// current the test set cannot give are skipped.
//
// The run tells its window what to show through TOvercurrentRunView; the window derives
// nothing from it but the controls.

#include <limits>
#include <memory>
#include <string>

#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/modules/relays/RelayRun.h"

/// What a run changes in its window.
class TOvercurrentRunView : public TRelayRunView {
public:
    /// The run ended: the selected-point line is hidden and the preview repaints.
    virtual void ShowRunEnded() = 0;
};

class TOvercurrentRun : public TRelayRun {
public:
    TOvercurrentRun(TObjOvercurrent& object, TOvercurrentRunView& view);

    TObjOvercurrent& Object;
    TOvercurrentRunView& View;

    // ---- run state ----
    bool PreFaultPhase = false;  // the pre-fault regime is being output
    double MeasuredTime = 0;     // [s] operate time of the point; 0 no trip
    /// The trip contact closed during the pre-fault regime (MeasuredTime then counts back from
    /// the fault, below 0).
    bool TrippedBeforeFault = false;

    // The series' Start button starts a series over the points (nothing without a point the
    // test set can give); the single test's tests the test current (nothing when it is not
    // above 0 or above the maximum current).

    /// Ends a run and gives the controls back (StopRun). Completed: the normal end of a series
    /// or of a single test; false: a stop, the link's abort or a failed stop command.
    void StopTest(bool /*completed*/) { StopRun(); }

    /// The first closing of the contact input becomes MeasuredTime (from the start of the
    /// fault; a closing during the pre-fault regime sets TrippedBeforeFault and counts back)
    /// and sets Tripped.
    void CheckTrip();
    /// Stores MeasuredTime (and TrippedBeforeFault) as the result of the point (a series) or
    /// as a new point (single mode) and judges it; false when the verdict is -1. The MRZS run
    /// calls it for its own points after setting MeasuredTime.
    bool StorePointResult();

    /// [s] link time at which the fault regime started (0 without a pre-fault regime; infinite
    /// while the pre-fault regime still runs, as far as the test set has reported).
    double FaultStartTime() const;
    /// The index of the first point from `from` on whose current the test set can give; -1.
    int NextRunnablePoint(int from) const;

protected:
    bool CanStart(bool single) override;
    void SetUpRun(bool single) override;
    /// A point: test current, markers, trips cleared, timers on, output sent.
    void PreparePoint() override;
    /// The trip; the time limit, which counts from the fault.
    bool PointEnds() override;
    void TakeInTrip() override { CheckTrip(); }
    void StoreResult(bool tripped) override;
    int PointUnderTest() const override { return Object.CurrentPoint; }
    int FollowingPoint() const override { return NextRunnablePoint(Object.CurrentPoint + 1); }
    void SetPointUnderTest(int index) override { Object.CurrentPoint = index; }
    int PointCount() const override { return static_cast<int>(Object.Points.size()); }
    int ContactInput() const override { return Object.ContactNumber; }
    unsigned PauseMs() const override;
    void RunEnded() override;

private:
    /// Sends the point's first regime and tells the link that a regime runs.
    void SendFirstRegime();
    /// The pre-fault regime's step (its timer's and the point's): once the test set reported
    /// it applied the pre-fault regime, the fault goes when the pre-fault regime's time has
    /// passed since that report. False when the point did not go on (the run ended, or the
    /// point starts anew).
    bool PreFaultGoesOn();
    /// Loop time at which the fault is due (ms); -1 while the test set has not reported the
    /// pre-fault regime applied.
    int64_t FaultDueMs() const;
    /// The fault as a change of the running pre-fault regime; a fault that cannot go makes
    /// the point go again (false).
    bool SendFault();

    Timer faultTimer_;
    bool faultSent_ = false;
    double faultSentTime_ = 0;  // [s] elapsed time at which the fault went out
};
