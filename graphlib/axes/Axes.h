#pragma once
// Value axes of the record displays and hodograph windows: tick positions and labels chosen so
// that labels never collide, and their drawing.

#include <string>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/GraphObject.h"
#include "platform/Canvas.h"

/// One axis placed in pixels. A horizontal axis runs from (Left, Top) to the right, a vertical
/// one from (Left, Top) down; values grow to the right and upwards.
class TAxes {
public:
    /// Computes TickCount, TickPositions and TickLabels for the value range Min..Max shown at
    /// UnitsPerPixel (value units per pixel), laid out with the axis font.
    ///
    /// Placeholder mode (a display without a value range) sets placeholderCount ticks labelled
    /// "0" evenly between two unlabelled end ticks and does nothing else. Otherwise, with
    /// scaleByUnit and a UnitFactor other than 0 and 1, the values are shown multiplied by it.
    /// Candidates are Min and the inner values of the settings' TickMode (0 decade step, 1 a
    /// number of divisions or, on a horizontal axis with TicksAtSamples, the sample values
    /// `values` from index firstValue on, 2 a fixed step); a candidate becomes a tick when its
    /// label keeps clear of the previous one and of the label of Max at the axis end, which is
    /// added last when any tick was stored. No tick at all clears Visible.
    ///
    /// Settings read from files are not trusted: a TickCount outside 2..100 is held in that
    /// range, a step below one pixel is widened to whole multiples of itself that are at least a
    /// pixel apart, and no more candidates are tried than the axis has pixels.
    /// valueShift is added to every sample value (a curve's time shift), so that a shifted
    /// curve's times need no shifted copy.
    void CalcTicks(Canvas& canvas, bool scaleByUnit, int placeholderCount, bool placeholder,
                   int valueCount, int firstValue, const MasReal& values,
                   const TConfigAxis& settings, double unitsPerPixel, double max, double min,
                   double valueShift = 0);

    /// The widest label in the axis font plus TickLength plus TickLength div 2: the room a
    /// vertical axis needs to its left. The axis font is left on the canvas.
    int GetLabelSpace(Canvas& canvas) const;

    void SetPosition(int left, int top, int length);

    bool Visible = false;
    bool UseColours = true;  // else both colours are the system's button-face colour
    TColor AxisColour = clBlack;
    std::string FontName;  // SystemValue.FontName at creation
    TColor TextColour = clBlack;
    TFontStyles FontStyle = 0;
    int FontSize = 8;    // points; SystemValue.FontSize at creation
    int Left = 0;        // pixels
    int Top = 0;         // pixels
    int Length = 0;      // pixels
    int TickLength = 5;  // pixels
    int TickCount = 0;
    MasInt TickPositions;  // pixel along the axis: x for a horizontal axis, y for a vertical one
    MasStr TickLabels;
    int LabelMode = 0;  // 1: a horizontal axis leaves out the labels of its first and last tick

    bool Horizontal() const { return horizontal_; }

protected:
    explicit TAxes(bool horizontal);
    void ClearTicks();
    /// Pen, brush and font of the drawing; colours by UseColours.
    void PrepareCanvas(Canvas& canvas) const;

private:
    struct Layout;
    void LayOut(Canvas& canvas, const Layout& in);

    bool horizontal_;
};

/// The horizontal axis under a sub-window (time, or the X quantity of a hodograph).
class TAxesX : public TAxes {
public:
    TAxesX() : TAxes(true) {}
    /// The axis line, a mark down from it at each tick and the labels centred under the marks.
    void Draw(Canvas& canvas) const;
};

/// The vertical axis beside a sub-window.
class TAxesY : public TAxes {
public:
    TAxesY() : TAxes(false) {}
    /// The axis line, a mark to its left at each tick and the labels left of the marks.
    void Draw(Canvas& canvas) const;
};

// The grid follows the ticks of a pair of axes.
#include "graphlib/axes/Grid.h"
