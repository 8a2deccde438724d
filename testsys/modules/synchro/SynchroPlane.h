#pragma once
// The df-dU plane of the synchronizer window: a characteristic preview with the synchronizer's
// window, its tolerance bands and frequency dead zone, the range the test set can produce, the
// operating point of system 2 (crosses), the test points marked by their results, and the path
// system 2 took during each tested point. df (system 2 minus system 1) is the horizontal axis,
// dU the vertical one.
//
// The series stand in the preview's list in this order: window rectangle, test-set range,
// dead zone +inner, -inner, +outer, -outer, outer band, inner band, points, then one
// trajectory series per point of the active list.

#include <vector>

#include "testsys/modules/synchro/ObjSynchro.h"
#include "testsys/testwin/GraphPreview.h"

class TSynchroPlane {
public:
    /// Adds the fixed series to `preview` (which owns them) and sets its captions, units,
    /// read-out decimals and the operating-point cross.
    TSynchroPlane(TGraphPreview& preview, TObjSynchro& object);
    TSynchroPlane(const TSynchroPlane&) = delete;
    TSynchroPlane& operator=(const TSynchroPlane&) = delete;

    TGraphPreview& Preview;
    TObjSynchro& Object;

    TDataGraph* WindowGraph;
    TDataGraph* RangeGraph;
    TDataGraph* DeadZoneInnerPos;
    TDataGraph* DeadZoneInnerNeg;
    TDataGraph* DeadZoneOuterPos;
    TDataGraph* DeadZoneOuterNeg;
    TDataGraph* OuterBandGraph;
    TDataGraph* InnerBandGraph;
    TDataGraph* PointsGraph;
    std::vector<TDataGraph*>
        TrajectoryGraphs;  // one per point of the active list, then ExtraPoint's
    /// A point outside the active list whose path is drawn too (a single-point run); not owned.
    const TPointControl* ExtraPoint = nullptr;

    /// The window, range, dead-zone and band series from the present settings, and the
    /// operating-point crosses at system 2's begin and end.
    void BuildWindowGraphs();
    /// The crosses at (F2Begin - F1, U2Begin - U1) and (F2End - F1, U2End - U1).
    void PlaceCrosses();
    /// One mark per point of the active list in its result's colour (display or report set); in
    /// smWindow every untested point first gets its expected outcome.
    void BuildPointsGraph(bool ForReport);
    /// The trajectory series anew: empty for an untested point, its recorded path otherwise.
    void BuildTrajectoryGraphs(bool ForReport);
    /// The colours of the display set (the screen) or the report set (protocol pictures),
    /// then the points and trajectories rebuilt in them.
    void ApplyColors(bool ForReport);
    /// The trajectory series of a point of the active list or of ExtraPoint; null otherwise.
    TDataGraph* SeriesOf(const TPointControl* p) const;
    /// The selected-point circle at a point of the active list, or off for an index outside it.
    void SelectPoint(int index);

    /// The colour of a point's mark and trajectory: untested the test points' colour, else by
    /// result (pass, fail, other undefined).
    TColor PointColor(const TPointControl& p, bool ForReport) const;
    /// A colour of the module as drawn: for the protocol made legible on its background.
    TColor Shown(TSynchroColorItem item, bool ForReport) const;

private:
    TDataGraph* AddSeries(::PenStyle style, int32_t kind);
};
