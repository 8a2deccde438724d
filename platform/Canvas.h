#pragma once
// The drawing surface every picture of both programs is painted on.
//
// Coordinates are device pixels (integers, y downwards). The pen, brush and font are plain
// state that each operation reads, as on the original drawing surface. One implementation
// paints through Qt (screen, bitmap, printer, vector picture), another records the operations
// for tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(TPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Ordinals as the own files store them.
enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class BrushStyle : uint8_t {
    Solid,
    Clear,
    Horizontal,
    Vertical,
    FDiagonal,
    BDiagonal,
    Cross,
    DiagCross
};

/// How the pen combines with what is already there. `Not` inverts the pixels it covers (the
/// rubber-band pen: drawing the same line twice restores the picture); `Xor` combines the pen
/// colour with them by exclusive or.
enum class PenMode : uint8_t { Copy, Not, Xor, NotXor };

struct Pen {
    TColor color = clBlack;
    int width = 1;  // pixels; 0 draws as 1
    PenStyle style = PenStyle::Solid;
    PenMode mode = PenMode::Copy;
};

struct Brush {
    TColor color = clWhite;
    BrushStyle style = BrushStyle::Solid;
};

struct Font {
    std::string name = "DejaVu Sans";
    int size = 8;    // points, at the canvas's logical 96 pixels per inch
    int height = 0;  // pixels; when non-zero it wins over size
    TColor color = clBlack;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int orientation = 0;  // tenths of a degree, counter-clockwise, about the text's top-left

    /// The character height in pixels.
    int PixelHeight() const { return height > 0 ? height : (size * 96 + 36) / 72; }
};

/// Abstract drawing surface.
class Canvas {
public:
    virtual ~Canvas() = default;

    Pen pen;
    Brush brush;
    Font font;

    // Lines: the last pixel of a line is not drawn, as on the original surface.
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y) {
        DrawLine(penPos_, {x, y});
        penPos_ = {x, y};
    }
    TPoint PenPos() const { return penPos_; }

    virtual void DrawLine(TPoint from, TPoint to) = 0;
    virtual void Polyline(const std::vector<TPoint>& points) = 0;
    /// Outline with the pen, filled with the brush.
    virtual void Polygon(const std::vector<TPoint>& points) = 0;
    /// Outline with the pen, filled with the brush; right and bottom are exclusive.
    virtual void Rectangle(const TRect& r) = 0;
    /// Fills with the brush only.
    virtual void FillRect(const TRect& r) = 0;
    /// The ellipse inscribed in the rectangle: outline with the pen, filled with the brush.
    virtual void Ellipse(const TRect& r) = 0;
    /// The arc of the ellipse inscribed in r, counter-clockwise from the ray towards `start`
    /// to the ray towards `end`.
    virtual void Arc(const TRect& r, TPoint start, TPoint end) = 0;
    /// Draws text with its top-left corner at (x, y), rotated by font.orientation; the
    /// background is filled with the brush unless the brush is clear.
    virtual void TextOut(int x, int y, const std::string& utf8) = 0;
    /// The width and height of a text in the current font (unrotated).
    virtual TSize TextExtent(const std::string& utf8) = 0;
    int TextWidth(const std::string& s) { return TextExtent(s).cx; }
    int TextHeight(const std::string& s) { return TextExtent(s).cy; }

    virtual void SetPixel(int x, int y, TColor c) = 0;
    /// The colour of a pixel, or clNone where the surface cannot be read back.
    virtual TColor GetPixel(int x, int y) = 0;

    /// Restricts drawing to a rectangle; nullopt removes the restriction.
    virtual void SetClip(const std::optional<TRect>& r) = 0;
    /// The rectangle drawing is restricted to: the clip rectangle, or the whole surface when
    /// there is none (an empty rectangle where the size is unknown).
    virtual TRect ClipRect() { return {}; }

private:
    TPoint penPos_;
};
