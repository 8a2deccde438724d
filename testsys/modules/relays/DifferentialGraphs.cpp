/*
 * Turns the differential object and its calculated curves into the series, captions and colours of
 * a graph preview. CreateDifferentialSeries has to run first, because the other functions find
 * their series by fixed index and pass over those that do not exist. Curves and stage lines take
 * their colour from the series, so colouring and filling work in either order; test points are
 * coloured by their result whenever they are filled. The caller supplies curves built from the
 * same object.
 */
#include "testsys/modules/relays/DifferentialGraphs.h"

#include <cmath>
#include <memory>

namespace {

constexpr int32_t kLineKind = 0;
constexpr int32_t kStageKind = 4;    // a horizontal line across the box
constexpr int32_t kPointsKind = 9;   // the points keep their own marks
constexpr int32_t kTrippedMark = 9;  // small filled square
constexpr int32_t kQuietMark = 11;   // bold diagonal cross
constexpr int32_t kCrossKind = 6;    // one cross at the current point
constexpr int32_t kCircleKind = 10;

// Gives nullptr past the end, which the helpers below accept, so a preview without series is left
// as it is. The index must not be negative.
TDataGraph* SeriesAt(TGraphPreview& preview, int index) {
    return index < static_cast<int>(preview.Series.size())
               ? preview.Series[static_cast<size_t>(index)].get()
               : nullptr;
}

void Recolour(TDataGraph* s, TColor color) {
    if (!s) return;
    s->Color = color;
    // Each point carries a colour of its own, so changing the series alone would leave points
    // already filled in the old one.
    for (TPreviewPoint& p : s->Points) p.Color = color;
}

void CopyCurve(TDataGraph* s, const TPointsGraph& points) {
    if (!s) return;
    s->Points = points;
    // The calculated curves come without display colours; the points take the one the series has
    // at this moment.
    for (TPreviewPoint& p : s->Points) p.Color = s->Color;
}

// One point is enough for a stage: its code makes it a line across the whole box, so x has no
// influence on the picture.
void StageLevel(TDataGraph* s, double level) {
    if (!s) return;
    TPreviewPoint p;
    p.X = 0;
    p.Y = level;
    p.Code = kStageKind;
    p.Color = s->Color;
    s->Points = {p};
}

}  // namespace

void CreateDifferentialSeries(TGraphPreview& preview) {
    preview.ClearSeries();
    // Creates every series up front, so that the ds constants are valid indexes in the unchecked
    // accesses below.
    for (int k = 0; k < kDiffSeriesCount; ++k)
        preview.Series.push_back(std::make_unique<TDataGraph>());
    for (int k : {dsTolLow, dsTolHigh, dsIdiffMin, dsIdiffMax})
        preview.Series[static_cast<size_t>(k)]->PenStyle = ::PenStyle::Dot;
    preview.Series[dsCurve]->Kind = kLineKind;
    preview.Series[dsIdiffMin]->Kind = kStageKind;
    preview.Series[dsIdiffMax]->Kind = kStageKind;
    preview.Series[dsPoints]->Kind = kPointsKind;
}

void SetupDifferentialPreview(TGraphPreview& preview, TDiffTestKind kind) {
    // The x axis is a harmonic share in the harmonic test and a bias current otherwise, so a
    // change of the test kind requires this setup again.
    const bool harmonic = kind == dtHarmonic;
    preview.XMinCaption = harmonic ? "Inf / Iдиф min" : "Iт min";
    preview.XMaxCaption = harmonic ? "Inf / Iдиф max" : "Iт max";
    preview.YMinCaption = "Iдиф min";
    preview.YMaxCaption = "Iдиф max";
    preview.XUnit = harmonic ? "%" : "о.е";
    preview.YUnit = "о.е";
    preview.XReadoutDigits = 3;
    preview.YReadoutDigits = 3;
    preview.XLabelDigits = 2;
    preview.YLabelDigits = 2;
    preview.MouseMode = pmmPoint;
    preview.TestPointKind = kCrossKind;
    preview.MarkKind = kCircleKind;
    preview.ShowTestPoint = true;
}

void ApplyDifferentialColors(TGraphPreview& preview, const TDiffColors& c, bool forReport) {
    preview.UseColorSet(forReport);
    // The selection circle and the test point get their colours only for the window; the report
    // leaves them as they are.
    if (!forReport) {
        preview.MarkColor = c.Cell(dcSelectedPoint);
        preview.TestPointColor = c.Cell(dcTestPoint);
    }
    const TColor curve = c.Cell(forReport ? dcReportCurve : dcCurve);
    const TColor band = c.Cell(forReport ? dcReportTolerance : dcTolerance);
    Recolour(SeriesAt(preview, dsCurve), curve);
    Recolour(SeriesAt(preview, dsIdiffMin), curve);
    Recolour(SeriesAt(preview, dsIdiffMax), curve);
    Recolour(SeriesAt(preview, dsTolLow), band);
    Recolour(SeriesAt(preview, dsTolHigh), band);
    // Only the series colour is set. The points keep their result colours, so switching between
    // window and report also needs FillPointsSeries.
    if (TDataGraph* s = SeriesAt(preview, dsPoints))
        s->Color = c.Cell(forReport ? dcReportPoints : dcPoints);
}

TDrawBounds DefaultDifferentialRange(const TObjDifferential& o) {
    double span = 100;  // [%] the whole range of harmonic shares
    if (o.TestKind != dtHarmonic) {
        // [p.u.] bias currents up to twice the high-set stage, where the usual operate curves
        // have long reached it
        span = 2 * o.IdiffMax;
        // Written as a negated comparison so that NaN is caught along with zero and negative
        // values; infinity needs the second check. An IdiffMax of 8 gives 16, one of 0 gives 1.
        if (!(span > 0) || !std::isfinite(span)) span = 1;
    }
    return {0, 0, span, 0};
}

void FillDifferentialGraphs(TGraphPreview& preview, const TObjDifferential& o,
                            const TDiffCurves& curves, bool forReport) {
    // Without an operate curve nothing else spans the bias axis: it keeps a scale of its own,
    // so that the axis is drawn and a click on the plane gives the bias where it was made.
    preview.InitialRange = curves.Curve.empty() ? DefaultDifferentialRange(o) : TDrawBounds{};
    CopyCurve(SeriesAt(preview, dsCurve), curves.Curve);
    CopyCurve(SeriesAt(preview, dsTolLow), curves.TolLow);
    CopyCurve(SeriesAt(preview, dsTolHigh), curves.TolHigh);
    StageLevel(SeriesAt(preview, dsIdiffMin), o.IdiffMin);
    StageLevel(SeriesAt(preview, dsIdiffMax), o.IdiffMax);
    // Bias is the horizontal axis and differential current the vertical one, for the test point as
    // for the curves.
    preview.TestPointX = o.CurrentPoint().IBias;
    preview.TestPointY = o.CurrentPoint().IDiff;
    FillPointsSeries(preview, o, forReport);
}

void FillPointsSeries(TGraphPreview& preview, const TObjDifferential& o, bool forReport) {
    TDataGraph* s = SeriesAt(preview, dsPoints);
    if (!s) return;
    s->ClearPoints();
    // Points are added in list order without skipping any, so a point has the same index in the
    // series and in ActivePoints.
    for (const TPointTestDiff& p : o.ActivePoints()) {
        TPreviewPoint point;
        point.X = p.IBias;
        point.Y = p.IDiff;
        // The colour reflects the stored result, so points have to be evaluated before they are
        // filled.
        point.Color = o.Colors.ResultColor(p.Result, forReport);
        // The cross marks only a point that was tested and did not trip. One not yet tested gets
        // the square as well, and its colour tells it apart.
        point.Code = p.Result == ptNotTested || p.TimeTrip != 0 ? kTrippedMark : kQuietMark;
        point.Size = 2;
        s->Points.push_back(point);
    }
}

void PlaceSelectedCircle(TGraphPreview& preview, const TObjDifferential& o, int index) {
    const auto& points = o.ActivePoints();
    // An index of -1 or one past the end, such as after points were deleted, hides the circle
    // instead of reading outside the list.
    preview.ShowMark = index >= 0 && static_cast<size_t>(index) < points.size();
    if (!preview.ShowMark) return;
    preview.MarkX = points[static_cast<size_t>(index)].IBias;
    preview.MarkY = points[static_cast<size_t>(index)].IDiff;
}

void FillCharacteristicPreview(TGraphPreview& preview, const TLibDiffHaracter* c, TColor color) {
    // The series is created on first use and reused afterwards, so repeated calls do not pile up
    // series.
    if (preview.Series.empty()) preview.Series.push_back(std::make_unique<TDataGraph>());
    TDataGraph& s = *preview.Series.front();
    s.Color = color;
    s.ClearPoints();
    // Without a characteristic the series stays empty, which clears the curve shown before.
    if (c) c->FillGraph(s);
}
