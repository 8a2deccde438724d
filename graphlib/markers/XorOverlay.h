#pragma once
// The rubber bands of the mouse tools: lines and rectangles drawn with the inverting (XOR) pen
// over a sub-window and removed by drawing them again.
//
// The shapes drawn and not yet removed are kept here and painted over the finished picture of
// the display, so that the picture looks exactly as if they had been drawn on it one after
// another, also after the window was covered and painted again. Drawing a shape that is
// already there removes it.

#include <vector>

#include "platform/Canvas.h"

class TXorOverlay {
public:
    enum class Kind { Line, Rect };

    /// One shape, in the pixels of its sub-window's box.
    struct Shape {
        int Window = 0;  // index of the sub-window
        Kind ShapeKind = Kind::Line;
        TPoint A, B;  // line end points (the last pixel is not drawn), or rectangle corners
        PenStyle Style = PenStyle::Solid;
        TColor Colour = clBlack;  // combined with the picture by exclusive or
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    /// Draws the shape: removes it when it is there, adds it otherwise.
    void Toggle(const Shape& s);
    void Clear() { shapes_.clear(); }
    bool Empty() const { return shapes_.empty(); }
    const std::vector<Shape>& Shapes() const { return shapes_; }
    /// True when the shape is drawn now.
    bool Contains(const Shape& s) const;

    /// Paints the shapes; boxOf gives a sub-window's box (left, top, right, bottom) or an empty
    /// rectangle for a window that no longer exists.
    template <class BoxOf>
    void Paint(Canvas& canvas, BoxOf boxOf) const {
        for (const Shape& s : shapes_) {
            const TRect box = boxOf(s.Window);
            if (box.Width() <= 0 || box.Height() <= 0) continue;
            PaintShape(canvas, s, box);
        }
        canvas.pen.mode = PenMode::Copy;
        canvas.SetClip(std::nullopt);
    }

private:
    static void PaintShape(Canvas& canvas, const Shape& s, const TRect& box);
    std::vector<Shape> shapes_;
};
