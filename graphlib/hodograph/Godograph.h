#pragma once
// A hodograph curve: one quantity plotted against another instead of against time.
//
// The curve keeps the two arrays of a curve over time but reads them as coordinates: Times
// holds the X coordinate of each point and Values its Y coordinate. The time of each point
// is kept in PointTimes [s], one entry per point. FirstVisible and LastVisible index all three
// arrays; a hodograph window sets them from PointTimes.
//
// Whoever changes the arrays keeps them equally long (Count entries each) and calls
// DataChanged() afterwards.

#include <vector>

#include "graphlib/record/Graph.h"

class TWindowGodograph;

/// A locus curve of a hodograph window.
class TGodograph : public TGraph {
public:
    explicit TGodograph(TWindowGraph* window);

    MasReal PointTimes;  // [s] time of each point, ascending

    /// Points usable for reading: SampleCount bounded by PointTimes.
    int PointCount() const;
    /// Replaces the three arrays (Count follows the X coordinates; the shortest array bounds
    /// what is read).
    void SetPoints(MasReal x, MasReal y, MasReal times);

    /// PointTimes at the first (last) visible point; 0 when none is visible.
    double GetFirstVisibleX() const override;
    double GetLastVisibleX() const override;
    const MasReal& SampleTimes() const override { return PointTimes; }
    /// Marks the points whose times fall into TStart..TEnd by the rule of the curves over time
    /// (the point at or before TStart and the one at or after TEnd included), without a shift.
    void FindVisiblePoints(double TStart, double TEnd);

    /// Screen points of the visible points, X and Y straight from the two coordinate arrays
    /// (nothing is cut at the window's edges).
    bool CalcOwnPoints(int OriginX, int OriginY) override;

    /// The polyline through the screen points, then the time marks (see DrawMark): the first,
    /// the last, then those between; a label that would cover an earlier time's is left out.
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;

    // Processing works on both coordinates over the points' own times.
    bool ApplySpline(int division) override;
    bool ApplyFilter(const TFilterGrid& grid, int order, int level) override;
    void SubtractMean() override;

    /// The curve record, then Count Doubles of PointTimes.
    void Write(ByteWriter& w) const override;
    /// Reads the curve record, then PointTimes sized to the count just read.
    void Read(ByteReader& r) override;

    /// The intermediate-mark step for v visible points: c = the display's number of time points
    /// (at most v); s = v div (c - 1) when c > 2; 0 when the marks are off or no step fits.
    int TimeMarkStep(int visible) const;

protected:
    /// Colours, font and size of the time marks on the current target.
    struct MarkStyle {
        TColor fill = clBlack;
        TColor text = clBlack;
        int half = 3;  // [px] half-size of the filled circle
        int dx = 0;    // screen-point offsets of the target
        int dy = 0;
    };
    MarkStyle PrepareMarks(Canvas& canvas, const TDrawTransform& transform) const;
    /// Whether screen point i gets its time label: not where the label would cover one placed
    /// before it (`placed`, the labels of earlier times), as on a locus that stands still;
    /// placed then. False for a point with no mark or no time.
    bool PlaceLabel(Canvas& canvas, const MarkStyle& style, int i,
                    std::vector<TRect>& placed) const;
    /// A filled circle on screen point i, with the time of its locus point beside it when
    /// `label`.
    void DrawMark(Canvas& canvas, const MarkStyle& style, int i, bool label) const;
    TPoint ScreenPoint(const MarkStyle& style, int i) const;
    /// The hodograph window holding the curve, or null.
    const TWindowGodograph* HodographWindow() const;
};

/// Visible index range of sampled times t[0..n) for TStart..TEnd: first := 0 when
/// TStart < t(0) < TEnd else -1, then the first i with t(i) <= TStart < t(i + 1); last :=
/// n - 1 when TStart < t(n - 1) < TEnd else -2, then the last i with t(i - 1) < TEnd <= t(i).
void FindVisibleIndices(const MasReal& t, int n, double TStart, double TEnd, int32_t& first,
                        int32_t& last);
