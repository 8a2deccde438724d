#pragma once
// The characteristic preview: series of points (time-current curves, operating regions, test
// points and their results) plotted on a paint box with linear or logarithmic axes, a grid,
// axes through zero, tick labels, a title, a marked test point and a second marker (a circle).
// It fits its range to the data (autoscale) or keeps a range the user zooms and moves with the
// mouse, and draws the same picture into a metafile for the protocol pages. The relay,
// overcurrent, differential, synchronizer and MRZS windows create, fill and free their previews;
// the preview knows nothing of relays.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/drawing/DrawTransform.h"
#include "testsys/testwin/DataGraph.h"
#include "testsys/testwin/PreviewBox.h"
#include "testsys/testwin/PreviewScale.h"

class TReportMetafile;

/// Mouse mode of a preview (int32): 0 test-point choice (the owner handles the clicks; the
/// preview only updates its read-outs), 1 zoom by frame, 2 dynamic zoom, 3 move; -1 none.
using TPreviewMouseMode = int32_t;
inline constexpr TPreviewMouseMode pmmNone = -1;
inline constexpr TPreviewMouseMode pmmPoint = 0;
inline constexpr TPreviewMouseMode pmmZoomRect = 1;
inline constexpr TPreviewMouseMode pmmZoomStep = 2;
inline constexpr TPreviewMouseMode pmmMove = 3;

/// A read-out edit showing one world coordinate under the mouse; empty: none.
using TPreviewReadout = std::function<void(const std::string&)>;

class TGraphPreview {
public:
    /// Binds the preview to `paintBox` (which may be null: then it draws only into metafiles):
    /// the box's paint and mouse events call Paint, MouseDown, MouseMove and MouseUp, and its
    /// cursor becomes the cross. Colours and grid come once from the test system's display
    /// settings; `initialRange` is where the autoscale starts from.
    TGraphPreview(TPreviewBox* paintBox, TPreviewReadout xReadout, TPreviewReadout yReadout,
                  const TDrawBounds& initialRange);
    /// Frees the series and unbinds the paint box (its events then do nothing).
    ~TGraphPreview();
    TGraphPreview(const TGraphPreview&) = delete;
    TGraphPreview& operator=(const TGraphPreview&) = delete;

    TPreviewBox* PaintBox = nullptr;
    TDrawBounds PrevRange;  // "Предыдущий масштаб" returns to it
    TDrawBounds Range;      // the visible range
    double ScaleX = 0;      // [pixels per transformed unit] computed at every paint
    double ScaleY = 0;
    TColor BackColor = 0;
    TColor AxisColor = 0;
    TColor TextColor = 0;
    bool AutoScale = true;    // the range follows the data at every paint
    bool EqualScale = false;  // one scale on both axes (and square zoom frames)
    bool ShowGrid = false;
    TColor GridColor = 0;
    ::PenStyle GridStyle = ::PenStyle::Solid;
    TPreviewAxisKind AxisKind = pakLinLin;
    std::string Title;  // centred at the top
    // Texts of the zoom-by-coordinates dialog.
    std::string XMinCaption, XMaxCaption, YMinCaption, YMaxCaption, XUnit, YUnit;
    int32_t Margin = 35;                              // [pixels] left free on every side
    std::vector<std::unique_ptr<TDataGraph>> Series;  // drawn in this order; owned
    bool ShowTestPoint = false;
    TColor TestPointColor = RGB(0, 255, 255);
    int32_t TestPointKind = 0;  // 14: two crosses joined by a dotted line; else one cross
    double TestPointX = 0, TestPointY = 0, TestPoint2X = 0, TestPoint2Y = 0;
    bool ShowMark = false;  // the circle
    TColor MarkColor = RGB(255, 255, 0);
    int32_t MarkKind = 0;  // the owners' own; not used in drawing
    double MarkX = 0, MarkY = 0;
    int32_t XLabelDigits = 2, YLabelDigits = 2;      // decimals of the linear tick labels
    int32_t XReadoutDigits = 2, YReadoutDigits = 2;  // decimals of the read-outs
    TDrawBounds InitialRange;
    TPreviewReadout XReadout, YReadout;
    TPreviewMouseMode MouseMode = pmmPoint;
    int32_t DragStartX = 0, DragStartY = 0, DragLastX = 0, DragLastY = 0;  // pixels
    double DragStartValueX = 0, DragStartValueY = 0;  // world start of a zoom frame
    bool Dragging = false;
    bool PaintLocked = false;  // while set, painting on the screen does nothing
    /// While set, Paint draws into this picture (of its width and height) instead of the box;
    /// the test point and the circle are left out there.
    TReportMetafile* TargetMetafile = nullptr;

    /// Draws everything on the box, or into TargetMetafile while it is set.
    void Paint();
    /// Range := InitialRange widened by the points of the visible series not excluded from
    /// the autoscale and by the test point(s); PrevRange := Range.
    void AutoScaleRange();
    /// The scales of a box of width x height pixels; 0 for an axis whose range is empty.
    void CalcScale(int width, int height);
    /// Frees every series.
    void ClearSeries() { Series.clear(); }
    /// Background, axes, text and grid from the test system's display settings: the screen set
    /// of the graph configuration, or the protocol set for the pictures of protocol pages.
    void UseColorSet(bool forReport);

    // World to box pixels and back on the current Range, scales, Margin and AxisKind. A
    // failed computation (a scale of 0, a logarithm of a value not above 0) gives 0.
    int ValueToPixelX(double x) const;
    int ValueToPixelY(int height, double y) const;
    double PixelToValueX(int px) const;
    double PixelToValueY(int py, int height) const;
    /// A distance in pixels as a distance in world units from the lower bound.
    double PixelsToDeltaX(int d) const;
    double PixelsToDeltaY(int d) const;

    // The box's mouse (left button; a press carrying ssDouble is the double click).
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    /// A handle that answers null once the preview is freed.
    std::weak_ptr<TGraphPreview* const> Life() const { return life_; }

private:
    void Draw(Canvas& canvas, int width, int height, bool metafile);
    void DrawGrid(Canvas& canvas, int width, int height);
    void DrawAxes(Canvas& canvas, int width, int height);
    void DrawMarkers(Canvas& canvas, int height);
    void DrawSeries(Canvas& canvas, TDataGraph& series, int width, int height, bool metafile);
    void DrawNumbers(Canvas& canvas, const TDataGraph& series, int height);
    void DrawTickLabels(Canvas& canvas, int width, int height);
    void DrawTitle(Canvas& canvas, int width);
    TSize BoxSize() const;
    int BoxHeight() const { return BoxSize().cy; }
    TPoint FrameCorner(int x, int y) const;
    void ToggleFrame(TPoint corner);
    void ZoomToFrame(int x, int y);

    std::shared_ptr<TGraphPreview* const> life_;
};

/// The preview a shared popup acts on: set from a preview pointer, it answers null once that
/// preview has been freed.
class TPreviewRef {
public:
    TPreviewRef& operator=(TGraphPreview* preview);
    TGraphPreview* get() const;
    TGraphPreview* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<TGraphPreview* const> ref_;
};
