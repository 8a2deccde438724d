#pragma once
// A sub-window of a record display: one horizontal strip holding one or more curves that share
// the time axis, with its titles, legend, axes and grid.
//
// It keeps the visible time range (copied from the display), computes its value range by the
// scaling mode of its ordinate settings, converts between pixels and world units, paints
// itself on the screen, the printer or a vector picture, and writes and reads its block of the
// own graph file. The display creates, places and frees it.
//
// Pixel mapping inside the window's box: column = round((t - XMin) / XPerPixel),
// row = round((YMax - y) / YPerPixel).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphlib/axes/Axes.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/drawing/RectText.h"
#include "graphlib/drawing/RectTexts.h"
#include "graphlib/markers/MouseTools.h"
#include "graphlib/record/Graph.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"

class TPoleGraph;

using MasGraph = std::vector<std::unique_ptr<TGraph>>;

/// Where a window is painted: the look differs in colours, frames and markers.
enum class PaintTarget { Screen, Printer, Metafile };

/// Thrown out of the read of a window block when the display's Progress said stop.
struct TReadCancelled {};

class TWindowGraph {
public:
    TWindowGraph(TPoleGraph* pole, int index);
    virtual ~TWindowGraph();
    TWindowGraph(const TWindowGraph&) = delete;
    TWindowGraph& operator=(const TWindowGraph&) = delete;

    int32_t DiscreteOnly = 0;  // 1: every curve is discrete (a window of lanes)
    TPoleGraph* Pole;          // the owning display (not owned)

    // The window's box (its paint box): on the screen in paint-box pixels, after a printer
    // layout in printer pixels.
    int BoxLeft = 0;
    int BoxTop = 0;
    int BoxWidth = 0;
    int BoxHeight = 0;
    int Cursor = 0;  // cursor identifier of the current tool (0 arrow, -3 cross, 1..17 shapes)

    TRectText TitleX;   // X-axis title, bottom-right of the box
    TRectText TitleY;   // Y-axis title, top-left of the box
    TRectTexts Legend;  // one line (name, colour) per curve

    int32_t CurveCount = 0;
    MasGraph Curves;

    TAxesX AxisX;
    TAxesY AxisY;
    TGrid Grid;

    double XMin = 0, XMax = 0;  // [s] visible time range
    double XPerPixel = 0;       // [s] per pixel column
    double YMin = 0, YMax = 0;  // visible value range
    double YPerPixel = 0;       // value units per pixel row
    bool EqualScales = false;   // both axes the same units per pixel

    // State of the mouse tools.
    bool Dragging = false;
    int32_t HotUserMarker = -1;
    int32_t HotTwoPoint = -1;
    int32_t HotTwoPointLine = -1;
    int32_t HotTwoPointBar = -1;
    bool HotHarmonicPeriod = false;
    bool HotVectorPeriod = false;
    int32_t AnchorX = 0, AnchorY = 0;
    int32_t LastX = 0, LastY = 0;
    TPopupKind Popup = TPopupKind::Graph;  // the popup menu offered under the mouse

    int32_t Index;             // position in the display, 0 = top
    TConfigAxis AxisSettings;  // copy of the display's ordinate block
    int32_t Height = 0;        // base strip height [px]
    int32_t ExtraHeight = 0;   // added height [px]

    // Origin of the curves' screen points: (0, 0) when they are relative to the box, the box's
    // left and top when they are absolute (one canvas for all windows).
    int PointsOriginX = 0;
    int PointsOriginY = 0;

    /// Adds a curve of the given class to the window; returns it.
    TGraph* AddCurve(std::unique_ptr<TGraph> curve);
    TGraph* AddCurve() { return AddCurve(std::make_unique<TGraph>(this)); }

    virtual double GetMinX() const;
    virtual double GetMaxX() const;
    /// Marks each curve's visible samples for a time range.
    virtual void SetXRange(double TStart, double TEnd);
    /// Takes the display's time range and computes the value range and both scales.
    virtual void CalcRanges();
    /// Recomputes both scales from the ranges and the box size.
    virtual void CalcScale();
    virtual void SetToolCursor(int mode);
    /// Paints the window's content in its box (box coordinates offset by BoxLeft, BoxTop).
    virtual void PaintScreen(Canvas& canvas);
    virtual void PaintPrinter(Canvas& canvas);
    void DrawToMetafile(Canvas& canvas);
    /// The window block of the own graph file.
    virtual void Write(ByteWriter& w) const;
    /// Reads a window block; curves are created by NewCurve. The display's Progress is told
    /// the share of r read after each curve (TReadCancelled when it says stop).
    virtual void Read(ByteReader& r);
    /// A new curve of the class the display's subkind reads (1 TGraph, 2 TGraphGar); null for
    /// a subkind whose curves this window cannot hold. Hodograph windows override it.
    virtual std::unique_ptr<TGraph> NewCurve();
    /// False for a window whose abscissa is not time (a hodograph): its X axis shows plain
    /// values, without the time unit factor or ticks at the samples.
    virtual bool TimeAbscissa() const { return true; }

    // The mouse tools (WindowGraphMouse.cpp), in the pixels of the window's box; they act by
    // GraphToolMode. The hodograph windows override them.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    /// The zoom rectangle's rubber band between two corners.
    void DrawZoomRect(int X1, int Y1, int Y2, int X2);
    /// Forgets the markers under the mouse (their lists changed).
    void ResetHover();

    /// Time [s] of pixel column X, value of pixel row Y.
    double TimeAt(int X) const { return X * XPerPixel + XMin; }
    double ValueAt(int Y) const { return YMax - Y * YPerPixel; }
    /// Pixel column of time t, pixel row of value v (rounded).
    int ColumnOf(double t) const;
    int RowOf(double v) const;
    /// A harmonic-spectrum window (its first curve a spectrum): no tools but the double click.
    bool IsSpectrum() const;

    /// Smallest and largest shown value over every sample of every curve.
    double GetMinValue() const;
    double GetMaxValue() const;
    /// The smallest and the largest scaled value of all curves.
    std::pair<double, double> ValueSpan() const;
    void MakeScalesEqual();
    /// Entry i of Values := curve i's shown value at time X; curves that do not bracket X
    /// leave their entry alone. Values must have one entry per curve.
    void GetCurveValuesAt(double X, MasReal& Values) const;

    /// Bottom edge of the box in the frame of the curves' points.
    int PointsBottom() const { return PointsOriginY + BoxHeight; }
    /// Background of texts drawn on the window (the display's background, white on paper).
    TColor TextBackground() const;
    /// A curve or legend colour as drawn on a target: a colour equal to the background is
    /// drawn in the contrast colour; on paper white (or every colour without colour printing)
    /// becomes black.
    TColor ShownColour(TColor c, PaintTarget target) const;
    /// The pen a curve is drawn with on the current target: its colour as ShownColour gives
    /// it, the printer line width on paper and OutputPenWidth elsewhere.
    TDrawPen CurvePen(const TGraph& curve) const;

protected:
    /// The drawing shared by the three targets.
    void PaintContent(Canvas& canvas, PaintTarget target);
    void DrawMarkers(Canvas& canvas, PaintTarget target);
    TColor TargetColor(TColor c, PaintTarget target) const;
    PaintTarget target_ = PaintTarget::Screen;

    // Mouse tools.
    void Hover(int X);
    void HoverBar(int X, int Y);
    void SwitchTool(int32_t tool);
    void PressTool(TShiftState Shift, int X, int Y);
    void PressPeriod(bool harmonic, int X, int Y);
    void PressMarker(int X, int Y);
    void DragTool(int X, int Y);
    void DragPeriod(bool harmonic, int X, int Y);
    void DragMarker(int X, int Y);
    void DragTime(int X);
    void DragValues(int Y);
    void ReleaseTool(int X, int Y);
    void ReleaseMarker(int X);
    void ReleaseMarker2(int X, int Y);
    void ReleasePeriod(bool harmonic, int X);
    void ReleaseInterval(bool power, int X);
    void ReleaseFrequency(int X);
    /// The bar of a two-point marker as a rubber band in its own window.
    void ToggleMarkerBar(int marker, int row);
    double PeriodFrequency(bool harmonic) const;
    int ClampX(int X) const;
    int ClampY(int Y) const;
    bool toolSwitched_ = false;  // the press switched the tool for one drag
    bool eventFired_ = false;    // an analysis took the range: its lines stay
    MasReal readout_;            // values of the instantaneous read-out
};

/// The value of a sampled signal at time t (times plus shift, ascending): the sample itself where
/// t lies at one (SampleAtTime, with the grain of the record's times), else the straight line
/// between the samples that bracket it; false when t lies outside the samples, at a gap of the
/// record or between a gap and its neighbour.
bool SampleValueAt(const MasReal& times, const TCurveValues& values, int count, double shift,
                   const TTimeGrain& grain, double t, double& value);

/// The tool cursor of a time-graph sub-window for a tool mode.
int TimeGraphToolCursor(int mode);

/// The dimension line of a two-point marker between columns X1 and X2 at row Y, labelled with
/// |TA - TB| in milliseconds.
void DrawTimeDimension(Canvas& canvas, TColor background, int X1, double TA, double TB, int Y,
                       int X2);
/// The text of a time dimension: "7.5 мс", "12 мс".
std::string TimeDimensionText(double TA, double TB);
