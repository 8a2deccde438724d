/*
 * Fills the graph previews of the overcurrent test from the test object. CreateOvercurrentSeries
 * lays down a fixed set of series, and the other functions find their series by its TOcSeries
 * index, so it has to run before them. The builders refill points from the characteristic and the
 * test points, while the marker functions only move the cross, the circle and the vertical line.
 * BuildSampleGraph stands apart: it replaces all series by a single curve. The test object is read
 * and never changed here.
 */
#include "testsys/modules/relays/OvercurrentGraphs.h"

#include <cmath>
#include <memory>

#include "testsys/shell/settings/Settings.h"

namespace {

constexpr int32_t kPointTimesKind = 9;  // small filled squares
constexpr int32_t kResultKind = 1;      // dots in the colour of each point
constexpr int32_t kTestCurrentMarkerKind = 6;
constexpr int32_t kSelectedMarkKind = 10;

// Gives null when the preview has fewer series, as after ClearSeries or BuildSampleGraph, so
// callers can skip the work. Only the upper bound is tested; the index must not be negative.
TDataGraph* SeriesAt(TGraphPreview& preview, int index) {
    return index < static_cast<int>(preview.Series.size())
               ? preview.Series[static_cast<size_t>(index)].get()
               : nullptr;
}

}  // namespace

void CreateOvercurrentSeries(TGraphPreview& preview, const TColorsOC& colors) {
    preview.ClearSeries();
    // One series per TOcSeries value, pushed in order, because the enum values serve as indices
    // into Series from here on.
    for (int k = 0; k < kOcSeriesCount; ++k)
        preview.Series.push_back(std::make_unique<TDataGraph>());
    TDataGraph& lower = *preview.Series[ocsLowerBand];
    TDataGraph& upper = *preview.Series[ocsUpperBand];
    lower.PenStyle = upper.PenStyle = ::PenStyle::Dot;
    preview.Series[ocsPointTimes]->Kind = kPointTimesKind;
    preview.Series[ocsResults]->Kind = kResultKind;
    TDataGraph& line = *preview.Series[ocsSelectedLine];
    line.PenStyle = ::PenStyle::Dot;
    // Stays hidden until UpdateSelectedPointMarker gives it its two points.
    line.Visible = false;
    line.NoAutoScale = true;  // it reaches to the top of whatever range the data give
    ApplyOvercurrentSeriesColors(preview, colors, false);
}

void SetupOvercurrentPreview(TGraphPreview& preview, const TObjOvercurrent& o) {
    preview.XMinCaption = "Imin";
    preview.XMaxCaption = "Imax";
    preview.YMinCaption = "tmin";
    preview.YMaxCaption = "tmax";
    preview.YUnit = "сек";
    preview.XUnit = o.Units == 1 ? "А" : "о.е";
    preview.AxisKind = o.ScaleType;
    preview.TestPointKind = kTestCurrentMarkerKind;
    preview.MarkKind = kSelectedMarkKind;
    preview.XReadoutDigits = 3;
    preview.YReadoutDigits = 3;
    preview.XLabelDigits = 3;
    preview.YLabelDigits = 4;
    preview.MouseMode = pmmPoint;
}

// Can be called before or after the points are built. The result series is left alone, since its
// colours depend on each verdict and on forReport; after a switch between screen and report,
// BuildResultGraph has to run again.
void ApplyOvercurrentSeriesColors(TGraphPreview& preview, const TColorsOC& c, bool forReport) {
    preview.UseColorSet(forReport);
    if (!forReport) {
        preview.TestPointColor = c.Item(occTestCurrent);
        preview.MarkColor = c.Item(occSelectedPoint);
    }
    const auto colour = [&](int index, int item) {
        if (TDataGraph* s = SeriesAt(preview, index)) {
            s->Color = c.Item(item);
            // Points carry their own copy of the colour, so those already built must be repainted
            // along with the series.
            for (TPreviewPoint& p : s->Points) p.Color = s->Color;
        }
    };
    colour(ocsNominal, forReport ? occReportCurve : occCurve);
    colour(ocsLowerBand, forReport ? occReportBand : occBand);
    colour(ocsUpperBand, forReport ? occReportBand : occBand);
    colour(ocsPointTimes, forReport ? occReportPoints : occPoints);
    if (!forReport) colour(ocsSelectedLine, occSelectedPoint);
}

void BuildCharacteristicGraphs(TGraphPreview& preview, const TObjOvercurrent& o, bool forReport) {
    if (preview.Series.size() < kOcSeriesCount) return;
    // Clears the nominal curve, both bands and the point times even if they are not rebuilt below.
    // This is what empties the bands when ShowBand is off, and all four when no characteristic is
    // active.
    for (int k = ocsNominal; k <= ocsPointTimes; ++k)
        preview.Series[static_cast<size_t>(k)]->ClearPoints();
    const TDataComplexHIT* hit = o.ActiveHIT;
    if (!hit) {
        preview.Title.clear();
    } else {
        preview.Title = hit->Name;
        const bool absolute = o.Units == 1;
        const double iNom = o.NominalCurrent();
        hit->BuildGraph(hmNominal, preview.Series[ocsNominal].get(), o.Tolerance, iNom, o.MaxTime,
                        absolute);
        if (o.Tolerance.ShowBand) {
            hit->BuildGraph(hmUpperBand, preview.Series[ocsUpperBand].get(), o.Tolerance, iNom,
                            o.MaxTime, absolute);
            hit->BuildGraph(hmLowerBand, preview.Series[ocsLowerBand].get(), o.Tolerance, iNom,
                            o.MaxTime, absolute);
        }
        if (o.Colors.ShowPointTimes()) {
            TDataGraph& s = *preview.Series[ocsPointTimes];
            for (const TPointITRange& p : o.Points) {
                // The -1 start values mean "no time": if the call leaves nom untouched, the test
                // below rejects it.
                double nom = -1, unused = -1;
                hit->CalcTimeForCurrent(hmNominal, o.Tolerance, p.Current, iNom, o.MaxTime, true,
                                        nom, unused, unused);
                // Written as a negated comparison so that NaN is skipped as well as a negative
                // time; infinity needs the separate check.
                if (!(nom >= 0) || !std::isfinite(nom)) continue;
                TPreviewPoint point;
                point.X = o.ToDisplayCurrent(p.Current);
                point.Y = nom;
                point.Color = s.Color;
                point.Code = s.Kind;
                point.Size = s.PenWidth;
                s.Points.push_back(point);
            }
        }
    }
    // Runs without an active characteristic too, so measured times stay visible when the curves
    // are gone.
    BuildResultGraph(preview, o, forReport);
}

void BuildResultGraph(TGraphPreview& preview, const TObjOvercurrent& o, bool forReport) {
    TDataGraph* s = SeriesAt(preview, ocsResults);
    if (!s) return;
    s->ClearPoints();
    for (const TPointITRange& p : o.Points) {
        // Zero, negative and NaN times all fail this test and leave no dot.
        if (!(p.TimeMeasured > 0)) continue;
        TPreviewPoint point;
        point.X = o.ToDisplayCurrent(p.Current);
        point.Y = p.TimeMeasured;
        point.Color = o.Colors.ResultColor(p.Result, forReport);
        point.Code = s->Kind;
        s->Points.push_back(point);
    }
}

void UpdateTestCurrentMarker(TGraphPreview& preview, const TObjOvercurrent& o) {
    // Hidden first, so every early return below leaves the cross off instead of at its previous
    // place.
    preview.ShowTestPoint = false;
    if (!o.ActiveHIT || !(o.TestCurrent > 0)) return;
    double nom = -1, unused = -1;
    o.ActiveHIT->CalcTimeForCurrent(hmNominal, o.Tolerance, o.TestCurrent, o.NominalCurrent(),
                                    o.MaxTime, true, nom, unused, unused);
    if (!(nom >= 0) || !std::isfinite(nom)) return;
    preview.TestPointX = o.ToDisplayCurrent(o.TestCurrent);
    preview.TestPointY = nom;
    preview.ShowTestPoint = std::isfinite(preview.TestPointX);
}

// Reads preview.Range, so the range must already reflect the current data; when it changes, the
// line has to be set again to span the full height.
void UpdateSelectedPointMarker(TGraphPreview& preview, const TObjOvercurrent& o, int index) {
    TDataGraph* line = SeriesAt(preview, ocsSelectedLine);
    if (!line) return;
    line->ClearPoints();
    line->Visible = false;
    if (index < 0 || index >= static_cast<int>(o.Points.size())) return;
    const double x = o.ToDisplayCurrent(o.Points[static_cast<size_t>(index)].Current);
    if (!std::isfinite(x)) return;
    // From time 0 (the bottom of a logarithmic axis) to the top of the range.
    const double bottom = PreviewLogY(preview.AxisKind) ? preview.Range.MinY : 0.0;
    for (double y : {bottom, preview.Range.MaxY}) {
        TPreviewPoint p;
        p.X = x;
        p.Y = y;
        p.Color = line->Color;
        line->Points.push_back(p);
    }
    line->Visible = true;
}

void PlaceSelectedPointCircle(TGraphPreview& preview, const TObjOvercurrent& o, int index) {
    preview.ShowMark = false;
    if (!o.ActiveHIT || index < 0 || index >= static_cast<int>(o.Points.size())) return;
    const TPointITRange& p = o.Points[static_cast<size_t>(index)];
    // A nominal time of 0 is accepted; negative values and NaN keep the circle hidden. The stored
    // TimeNom is used, not a fresh calculation, so it must be up to date.
    if (!(p.Current >= 0) || !(p.TimeNom >= 0)) return;
    preview.MarkX = o.ToDisplayCurrent(p.Current);
    preview.MarkY = p.TimeNom;
    preview.ShowMark = std::isfinite(preview.MarkX);
}

// Draws ShownHIT, which is chosen independently of ActiveHIT. With none shown, the preview is left
// without series or title.
void BuildSampleGraph(TGraphPreview& preview, const TObjOvercurrent& o) {
    preview.ClearSeries();
    preview.Title.clear();
    const TDataComplexHIT* hit = o.ShownHIT;
    if (!hit) return;
    preview.Title = hit->Name;
    auto s = std::make_unique<TDataGraph>();
    s->Color = o.Colors.Item(occCurve);
    hit->BuildGraph(hmNominal, s.get(), o.Tolerance, o.NominalCurrent(), o.MaxTime, o.Units == 1);
    preview.Series.push_back(std::move(s));
}
