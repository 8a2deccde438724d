#pragma once
// The base of the drawing objects: geometry in world units, drawn through a TDrawTransform.

#include <string>

#include "graphlib/drawing/DrawTransform.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

/// Font style flags, combined with | (one byte in memory).
enum FontStyleFlag : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

struct TDrawPen {
    TColor Colour = clBlack;
    int Width = 1;  // pixels
    PenStyle Style = PenStyle::Solid;
    friend bool operator==(const TDrawPen&, const TDrawPen&) = default;
};

struct TDrawBrush {
    TColor Colour = clWhite;
    BrushStyle Style = BrushStyle::Solid;
    friend bool operator==(const TDrawBrush&, const TDrawBrush&) = default;
};

struct TDrawFont {
    TColor Colour = clBlack;
    std::string Name = "MS Sans Serif";
    TFontStyles Style = 0;
    int Size = 8;  // points
    friend bool operator==(const TDrawFont&, const TDrawFont&) = default;
};

TDrawPen MakeDrawPen(TColor colour, int width, PenStyle style);
TDrawBrush MakeDrawBrush(TColor colour, BrushStyle style);
TDrawFont MakeDrawFont(TColor colour, const std::string& name, TFontStyles style, int size);

/// The index of a pen style in the style choices of the settings dialogs: 0..4 for solid,
/// dash, dot, dash-dot and dash-dot-dot; clear and inside-frame give 0.
int PenStyleToIndex(PenStyle style);
/// The inverse of PenStyleToIndex; any other index gives solid.
PenStyle IndexToPenStyle(int index);

/// Copies the records onto the canvas.
void ApplyPen(Canvas& canvas, const TDrawPen& pen);
void ApplyBrush(Canvas& canvas, const TDrawBrush& brush);
void ApplyFont(Canvas& canvas, const TDrawFont& font);

/// A drawing object: pen, brush, font and points in world units. The base draws nothing and
/// leaves bounds as they are.
class TGraphObject {
public:
    TGraphObject() = default;
    virtual ~TGraphObject() = default;

    virtual void Draw(Canvas& canvas, const TDrawTransform& transform) {}
    virtual void GetBounds(TDrawBounds& bounds) const {}

    void SetPen(const TDrawPen& pen) { Pen = pen; }
    void SetBrush(const TDrawBrush& brush) { Brush = brush; }
    void SetFont(const TDrawFont& font) { Font = font; }

    TDrawPen Pen;      // black, 1 pixel, solid
    TDrawBrush Brush;  // white, solid
    TDrawFont Font;    // black "MS Sans Serif" 8
    TDrawPoints Points;
    bool Visible = true;
};
