#pragma once
// The grid of a sub-window: lines at the inner ticks of its two axes.

#include "platform/Canvas.h"
#include "platform/Color.h"

class TAxes;

class TGrid {
public:
    /// Stores the origin (subtracted from every line) and the size (not used in drawing).
    void SetRect(int left, int top, int width, int height);

    /// Nothing unless Visible. A vertical line at every inner tick of AxisX from the first to the
    /// last tick of AxisY, and a horizontal one at every inner tick of AxisY from the first to the
    /// last tick of AxisX, all moved by (DX - GridLeft, DY - GridTop). The end ticks get no line.
    void Draw(Canvas& canvas, int dx, int dy) const;

    bool Visible = true;
    TColor Colour = RGB(192, 192, 192);
    ::PenStyle PenStyle = ::PenStyle::Solid;
    int GridLeft = 0;              // pixels
    int GridTop = 0;               // pixels
    int Width = 0;                 // pixels
    int Height = 0;                // pixels
    const TAxes* AxisX = nullptr;  // not owned
    const TAxes* AxisY = nullptr;  // not owned
};
