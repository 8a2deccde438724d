/*
 * Draws the synchronizer's settings, test points and recorded paths as series of a graph preview,
 * with frequency and voltage taken as differences to system 1. BuildWindowGraphs computes the
 * geometry that depends on the settings, while ApplyColors paints it and then rebuilds the point
 * marks and trajectories. The preview owns the series and this class keeps raw pointers to them.
 * Trajectory series are thrown away and recreated at each rebuild, so a pointer obtained from
 * SeriesOf holds only until the next one.
 */
#include "testsys/modules/synchro/SynchroPlane.h"

#include <algorithm>

#include "platform/ColorContrast.h"
#include "testsys/modules/synchro/SynchroEvaluation.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Each point copies the colour its series has at this moment, so the colour must be set before
// points are added or be spread over them afterwards, as ApplyColors does.
void Add(TDataGraph& s, double x, double y) {
    TPreviewPoint p;
    p.X = x;
    p.Y = y;
    p.Color = s.Color;
    s.Points.push_back(p);
}

/// A closed rectangle: five points, the first repeated, in the window's corner order.
void Rectangle(TDataGraph& s, double x1, double y1, double x2, double y2) {
    s.ClearPoints();
    Add(s, x1, y1);
    Add(s, x1, y2);
    Add(s, x2, y2);
    Add(s, x2, y1);
    Add(s, x1, y1);
}

void Segment(TDataGraph& s, double x1, double y1, double x2, double y2) {
    s.ClearPoints();
    Add(s, x1, y1);
    Add(s, x2, y2);
}

}  // namespace

// Both arguments are kept by reference and must outlive the plane.
TSynchroPlane::TSynchroPlane(TGraphPreview& preview, TObjSynchro& object)
    : Preview(preview), Object(object) {
    Preview.XMinCaption = "dfmin";
    Preview.XMaxCaption = "dfmax";
    Preview.YMinCaption = "dUmin";
    Preview.YMaxCaption = "dUmax";
    Preview.XUnit = "Гц";
    Preview.YUnit = "В";
    Preview.XReadoutDigits = 3;
    Preview.MouseMode = pmmPoint;
    Preview.ShowTestPoint = true;
    Preview.TestPointKind = 6;
    WindowGraph = AddSeries(::PenStyle::Solid, 0);
    RangeGraph = AddSeries(::PenStyle::Solid, 0);
    RangeGraph->NoAutoScale = true;
    DeadZoneInnerPos = AddSeries(::PenStyle::Dot, 0);
    DeadZoneInnerNeg = AddSeries(::PenStyle::Dot, 0);
    DeadZoneOuterPos = AddSeries(::PenStyle::Dot, 0);
    DeadZoneOuterNeg = AddSeries(::PenStyle::Dot, 0);
    OuterBandGraph = AddSeries(::PenStyle::Dot, 0);
    InnerBandGraph = AddSeries(::PenStyle::Dot, 0);
    PointsGraph = AddSeries(::PenStyle::Dot, 9);
}

// The returned pointer stays valid while the preview's list grows or is compacted, because the
// list moves the owning pointers and not the series objects.
TDataGraph* TSynchroPlane::AddSeries(::PenStyle style, int32_t kind) {
    auto s = std::make_unique<TDataGraph>();
    s->PenStyle = style;
    s->Kind = kind;
    TDataGraph* raw = s.get();
    Preview.Series.push_back(std::move(s));
    return raw;
}

void TSynchroPlane::BuildWindowGraphs() {
    const TObjSynchro& o = Object;
    double tolU = 0, tolF = 0, tolAngle = 0;
    o.GetTolerances(tolU, tolF, tolAngle);
    Rectangle(*WindowGraph, o.dfmin, o.dUmin, o.dfmax, o.dUmax);
    // The device limits are absolute values and have to be shifted by system 1, whereas dfmin,
    // dUmin and their partners already are differences. The lowest voltage is 0, hence -U1: with
    // U1 = 100 and UMaxAC = 130 the rectangle runs from -100 to 30.
    Rectangle(*RangeGraph, DeviceRangeTable.FreqMin - o.F1, -o.U1, DeviceRangeTable.FreqMax - o.F1,
              DeviceRangeTable.UMaxAC - o.U1);
    // The dead-zone lines reach as high and low as the outer band. With dUmin = -5, dUmax = 5 and
    // tolU = 0.5 they run from -5.5 to 5.5, while the inner band spans -4.5 to 4.5.
    const double low = o.dUmin - tolU, high = o.dUmax + tolU;
    // Only when both limits are zero is there no dead zone to draw; the old lines must then be
    // cleared, or they would stay from earlier settings.
    if (o.DeadZoneInner == 0 && o.DeadZoneOuter == 0) {
        for (TDataGraph* s :
             {DeadZoneInnerPos, DeadZoneInnerNeg, DeadZoneOuterPos, DeadZoneOuterNeg})
            s->ClearPoints();
    } else {
        Segment(*DeadZoneInnerPos, o.DeadZoneInner, low, o.DeadZoneInner, high);
        Segment(*DeadZoneInnerNeg, -o.DeadZoneInner, low, -o.DeadZoneInner, high);
        Segment(*DeadZoneOuterPos, o.DeadZoneOuter, high, o.DeadZoneOuter, low);
        Segment(*DeadZoneOuterNeg, -o.DeadZoneOuter, high, -o.DeadZoneOuter, low);
    }
    Rectangle(*OuterBandGraph, o.dfmin - tolF, o.dUmin - tolU, o.dfmax + tolF, o.dUmax + tolU);
    Rectangle(*InnerBandGraph, o.dfmin + tolF, o.dUmin + tolU, o.dfmax - tolF, o.dUmax - tolU);
    PlaceCrosses();
}

void TSynchroPlane::PlaceCrosses() {
    const TObjSynchro& o = Object;
    Preview.TestPointX = o.F2Begin - o.F1;
    Preview.TestPointY = o.U2Begin - o.U1;
    Preview.TestPoint2X = o.F2End - o.F1;
    Preview.TestPoint2Y = o.U2End - o.U1;
}

TColor TSynchroPlane::Shown(TSynchroColorItem item, bool ForReport) const {
    const TColor c = Object.SynchroColors.Get(item);
    // The protocol's colours as the paper shows them: the default yellow of an undetermined
    // result (every path of the trajectory mode) is no line on white.
    return ForReport ? LegibleOn(c, Settings.ReportBackgroundColor) : c;
}

// ForReport selects the item of the report set and also makes Shown adapt the colour to the report
// background.
TColor TSynchroPlane::PointColor(const TPointControl& p, bool ForReport) const {
    if (p.Result == prNotTested)
        return Shown(ForReport ? sciTestPointsReport : sciTestPoints, ForReport);
    if (p.Result == prPass) return Shown(ForReport ? sciPassReport : sciPass, ForReport);
    if (p.Result == prFail) return Shown(ForReport ? sciFailReport : sciFail, ForReport);
    return Shown(ForReport ? sciUndefinedReport : sciUndefined, ForReport);
}

void TSynchroPlane::BuildPointsGraph(bool ForReport) {
    TObjSynchro& o = Object;
    PointsGraph->ClearPoints();
    if (!o.ActivePoints) return;
    const bool trajectory = o.Mode == smTrajectory;
    for (auto& point : *o.ActivePoints) {
        TPointControl& p = *point;
        // Here drawing changes the object: the expectation of an untested point follows the
        // present settings at each rebuild. A tested point keeps its stored one, so later changes
        // of the window do not alter it here.
        if (o.Mode == smWindow && p.Result == prNotTested) p.Expected = ExpectedOutcome(o, p);
        TPreviewPoint mark;
        mark.X = p.F - o.F1;
        mark.Y = p.U - o.U1;
        if (const TPointControlManual* m = trajectory ? AsManual(&p) : nullptr) {
            mark.X2 = m->FEnd - o.F1;
            mark.Y2 = m->UEnd - o.U1;
        }
        // An untested point also has no command, so the result must be checked too, or it would be
        // marked like a point whose command did not come.
        const bool cross = p.Result != prNotTested && !p.CmdCame;
        mark.Code = trajectory ? (cross ? 16 : 13) : (cross ? 11 : 9);
        mark.Color = PointColor(p, ForReport);
        PointsGraph->Points.push_back(mark);
    }
}

void TSynchroPlane::BuildTrajectoryGraphs(bool ForReport) {
    auto& series = Preview.Series;
    // The old series are found by address, so the fixed ones stay in place. This must happen
    // before TrajectoryGraphs is cleared, since that list is what identifies them.
    series.erase(std::remove_if(series.begin(), series.end(),
                                [&](const std::unique_ptr<TDataGraph>& s) {
                                    return std::find(TrajectoryGraphs.begin(),
                                                     TrajectoryGraphs.end(),
                                                     s.get()) != TrajectoryGraphs.end();
                                }),
                 series.end());
    TrajectoryGraphs.clear();
    const TObjSynchro& o = Object;
    std::vector<const TPointControl*> points;
    if (o.ActivePoints)
        for (const auto& p : *o.ActivePoints) points.push_back(p.get());
    // Appended last, so that series i still belongs to point i of the active list; SeriesOf relies
    // on this. The pointer is dereferenced below, so it must be reset before its point is
    // destroyed.
    if (ExtraPoint) points.push_back(ExtraPoint);
    for (const TPointControl* point : points) {
        const TPointControl& p = *point;
        // An untested point gets a series as well, though an empty one, to keep the numbering
        // aligned.
        TDataGraph* s = AddSeries(::PenStyle::Dot, 0);
        if (p.Result == prNotTested) {
            s->Color = o.SynchroColors.Get(sciActivePoint);
        } else {
            s->Kind = p.CmdCame ? 8 : 15;
            s->Color = PointColor(p, ForReport);
            s->Points.reserve(p.Trajectory.size());
            // Recorded path points are taken as they stand, without subtracting F1 and U1 as is
            // done for the marks.
            for (const TDrawPoint& d : p.Trajectory) Add(*s, d.X, d.Y);
        }
        TrajectoryGraphs.push_back(s);
    }
}

// A call for the report leaves the series in report colours; the screen needs another call with
// false afterwards.
void TSynchroPlane::ApplyColors(bool ForReport) {
    const TSynchroColors& c = Object.SynchroColors;
    Preview.UseColorSet(ForReport);
    if (!ForReport) {
        Preview.MarkColor = c.Get(sciSelected);
        Preview.TestPointColor = c.Get(sciActivePoint);
    }
    const auto colour = [&](TDataGraph* s, TSynchroColorItem item) {
        s->Color = Shown(item, ForReport);
        for (TPreviewPoint& p : s->Points) p.Color = s->Color;
    };
    colour(WindowGraph, ForReport ? sciWindowReport : sciWindow);
    colour(RangeGraph, ForReport ? sciTestPointsReport : sciTestPoints);
    // Only the series colour is set, because BuildPointsGraph gives each mark a colour by its
    // result.
    PointsGraph->Color = Shown(ForReport ? sciTestPointsReport : sciTestPoints, ForReport);
    for (TDataGraph* s : {DeadZoneInnerPos, DeadZoneInnerNeg, DeadZoneOuterPos, DeadZoneOuterNeg,
                          OuterBandGraph, InnerBandGraph})
        colour(s, ForReport ? sciToleranceReport : sciTolerance);
    BuildPointsGraph(ForReport);
    BuildTrajectoryGraphs(ForReport);
}

TDataGraph* TSynchroPlane::SeriesOf(const TPointControl* p) const {
    if (!p) return nullptr;
    // The last series belongs to ExtraPoint only if BuildTrajectoryGraphs has run since it was
    // set.
    if (p == ExtraPoint) return TrajectoryGraphs.empty() ? nullptr : TrajectoryGraphs.back();
    const TObjSynchro& o = Object;
    if (!o.ActivePoints) return nullptr;
    // Both sizes bound the search: a point appended since the last rebuild has no series yet and
    // yields null.
    for (size_t i = 0; i < o.ActivePoints->size() && i < TrajectoryGraphs.size(); ++i)
        if ((*o.ActivePoints)[i].get() == p) return TrajectoryGraphs[i];
    return nullptr;
}

void TSynchroPlane::SelectPoint(int index) {
    const TObjSynchro& o = Object;
    if (!o.ActivePoints || index < 0 || static_cast<size_t>(index) >= o.ActivePoints->size()) {
        Preview.ShowMark = false;
        return;
    }
    const TPointControl& p = *(*o.ActivePoints)[static_cast<size_t>(index)];
    // The position is computed once, so the call has to be repeated after the point, F1 or U1
    // changes.
    Preview.MarkX = p.F - o.F1;
    Preview.MarkY = p.U - o.U1;
    Preview.ShowMark = true;
}
