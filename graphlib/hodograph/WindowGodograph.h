#pragma once
// A hodograph sub-window: one quantity against another (TGodograph curves). Its visible range
// is a range of the points' own times; its value ranges fit the visible points with a margin of
// 45 pixels on every side.
//
// In tool 0 a click on the locus picks a segment; the second pick narrows the visible range to
// the part of the locus between both picked segments. Tools 1, 12 and 13 pan the plane (the
// pan lasts until the visible range changes).
//
// Pixel mapping inside the window's box: column = (X - XMin) / XPerPixel,
// row = (YMax - Y) / YPerPixel.

#include <memory>
#include <optional>
#include <vector>

#include "graphlib/hodograph/Godograph.h"
#include "graphlib/record/WindowGraph.h"

class TWindowGodograph : public TWindowGraph {
public:
    TWindowGodograph(TPoleGraph* pole, int index);

    /// -1 a double click just reset the picking, 0 nothing picked, 1 first segment picked,
    /// 2 second segment picked.
    int32_t PickState = 0;
    double FirstPickNext = 0;   // [s] time of the point after the first picked segment's start
    double SecondPickNext = 0;  // [s] the same for the second pick
    double PanX = 0;            // X units the plane is panned by (kept until the range changes)
    double PanY = 0;            // Y units

    /// The first curve, when it is a hodograph curve.
    TGodograph* Locus() const;

    /// Smallest first (largest last) point time over the curves; 0 without points.
    double GetMinX() const override;
    double GetMaxX() const override;
    /// Visible points of every curve from its point times; the pan ends.
    void SetXRange(double TStart, double TEnd) override;
    /// X and Y ranges of the visible points (plus the pan).
    void CalcRanges() override;
    /// Units per pixel with a 45-pixel margin on every side; equal scales when set.
    void CalcScale() override;
    void SetToolCursor(int mode) override;
    void PaintScreen(Canvas& canvas) override;
    void PaintPrinter(Canvas& canvas) override;
    /// TGodograph curves (TGodographZ for an impedance display, subkind 102).
    std::unique_ptr<TGraph> NewCurve() override;
    bool TimeAbscissa() const override { return false; }

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

    /// Is a drawn segment of the locus under pixel (X, Y) of the box or one of its four
    /// neighbours? The first such segment (curves in order, segments in order) is picked: the
    /// first pick sets the visible start to its start time, a later one the visible end.
    virtual bool HitTest(int X, int Y);
    /// Whether segment j (screen points j, j + 1) of a curve takes part in the hit test.
    virtual bool SegmentPickable(const TGodograph& curve, int j) const;

    /// The target the window is painting on now.
    PaintTarget CurrentTarget() const { return target_; }
    /// The cross of a first pick is shown (box pixels).
    bool PickMarkShown() const { return pickMarkShown_; }

protected:
    /// The ranges of the visible points of every curve (non-finite coordinates left out);
    /// empty ranges (min above max) when no point is visible.
    void FitVisiblePoints();
    void WidenRanges(double x, double y);
    /// Empty ranges become -1..1, a single value one unit either side; then the pan and the
    /// units per pixel.
    void FinishRanges();
    /// Drawn after the curves on a screen or printer (the zones of the impedance window).
    virtual void PaintOverCurves(Canvas& canvas, PaintTarget target);
    void FinishPick();

    bool pickMarkShown_ = false;
    int pickMarkX_ = 0, pickMarkY_ = 0;
};

/// The window class a hodograph display holds for its subkind (101 TWindowGodograph, 102
/// TWindowGodographZ); null for any other display.
std::unique_ptr<TWindowGraph> NewHodographWindow(TPoleGraph* pole, int index);

/// The tool cursor of a hodograph sub-window for a tool mode.
int HodographToolCursor(int mode);

/// Does the segment a-b drawn with a pen `width` pixels wide cover pixel p, as the screen's
/// painter draws it? A thin pen covers one pixel per column (per row on a steep line) from the
/// end with the smaller coordinate, the other end left out; a wider pen with flat ends covers
/// the pixels whose centres lie within width / 2 of the segment, between its ends.
bool SegmentCoversPixel(TPoint a, TPoint b, int width, TPoint p);
