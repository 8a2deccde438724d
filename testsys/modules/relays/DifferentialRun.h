#pragma once
// The run of the differential test: test points go to the test set one after another (the
// two arm currents as an AC output in the bias test; a waveform of the fundamental and the
// restraint harmonic in the harmonic-restraint test), the relay's trip on one binary input ends
// a point, and each point is judged against what the operate curve expects
// (DifferentialCurves.h). A 55 ms step timer measures the time of each point and ends it at the
// trip, at the time limit TMax, or at once when the test set cannot give its arm currents
// (RelayRun.h).
//
// Two forms: the list run goes through the points of the active list; the single-point run
// tests the current point once and appends it, with its verdict, to the list.
//
// The run tells its window what to show through TDifferentialRunView.

#include <memory>
#include <string>

#include "testsys/modules/relays/DifferentialCurves.h"
#include "testsys/modules/relays/RelayRun.h"

/// What a run changes in its window.
class TDifferentialRunView : public TRelayRunView {
public:
    /// The arm currents of the point put on the test set (and the harmonics page in the
    /// harmonic test).
    virtual void ShowArmCurrents(const TArmCurrents& arms) = 0;
    /// A waveform download begins (the window disabled, the progress window open) and ends.
    virtual void BeginDownload() = 0;
    virtual void EndDownload() = 0;
};

class TDifferentialRun : public TRelayRun {
public:
    TDifferentialRun(TObjDifferential& object, TDifferentialRunView& view);

    TObjDifferential& Object;
    TDifferentialRunView& View;

    // ---- run state ----
    TPointTestDiff TestPoint;  // the point of a single-point run
    double TripTime = 0;       // [s] operate time of the point under test; 0 none
    /// The curves the run judges by (built when it starts).
    TDiffCurves Curves;

    // The list's Start button runs the active list (nothing when it is empty); both Start
    // buttons say "Нет связи с устройством!" when the test set's port is not usable.

    /// The first closing of the trip input becomes TripTime and sets Tripped.
    void CaptureTrip();
    /// Whether the test set can give the arm currents of the point under test.
    bool IsPointRunnable() const;
    /// Stores TripTime as the result of the point (a list run) or as a new point of the list
    /// (a single-point run) and judges it; nothing for a point that is not runnable.
    void StorePointResult();

protected:
    bool CanStart(bool single) override;
    void SetUpRun(bool single) override;
    void PreparePoint() override;
    bool PointEnds() override;
    void TakeInTrip() override { CaptureTrip(); }
    bool PointRunnable() const override { return IsPointRunnable(); }
    void StoreResult(bool tripped) override;
    int PointUnderTest() const override { return Object.IndexTest; }
    int FollowingPoint() const override;
    void SetPointUnderTest(int index) override { Object.IndexTest = index; }
    int PointCount() const override { return static_cast<int>(Object.ActivePoints().size()); }
    int ContactInput() const override { return Object.NumContact; }
    unsigned PauseMs() const override;

private:
    /// The harmonic point's waveform: false when the download failed or the run was stopped.
    bool DownloadHarmonicPoint();
};
