/*
 * Builds the pen, brush and font records and copies them onto a canvas, which is how drawing
 * objects set their look before they draw. Each Apply function overwrites the canvas settings and
 * restores nothing, so the last one applied stays in force.
 */
#include "graphlib/drawing/GraphObject.h"

TDrawPen MakeDrawPen(TColor colour, int width, PenStyle style) {
    return {colour, width, style};
}

TDrawBrush MakeDrawBrush(TColor colour, BrushStyle style) {
    return {colour, style};
}

TDrawFont MakeDrawFont(TColor colour, const std::string& name, TFontStyles style, int size) {
    return {colour, name, style, size};
}

int PenStyleToIndex(PenStyle style) {
    switch (style) {
        case PenStyle::Solid:
            return 0;
        case PenStyle::Dash:
            return 1;
        case PenStyle::Dot:
            return 2;
        case PenStyle::DashDot:
            return 3;
        case PenStyle::DashDotDot:
            return 4;
        default:
            return 0;
    }
}

// Styles that PenStyleToIndex folds into 0 come back as solid, so a round trip keeps only the five
// listed styles.
PenStyle IndexToPenStyle(int index) {
    switch (index) {
        case 1:
            return PenStyle::Dash;
        case 2:
            return PenStyle::Dot;
        case 3:
            return PenStyle::DashDot;
        case 4:
            return PenStyle::DashDotDot;
        default:
            return PenStyle::Solid;
    }
}

void ApplyPen(Canvas& canvas, const TDrawPen& pen) {
    canvas.pen.color = pen.Colour;
    canvas.pen.width = pen.Width;
    canvas.pen.style = pen.Style;
    // The record has no mode, so it is set here lest one left by an earlier drawing carry over.
    canvas.pen.mode = PenMode::Copy;
}

void ApplyBrush(Canvas& canvas, const TDrawBrush& brush) {
    canvas.brush.color = brush.Colour;
    canvas.brush.style = brush.Style;
}

void ApplyFont(Canvas& canvas, const TDrawFont& font) {
    canvas.font.name = font.Name;
    canvas.font.size = font.Size;
    // Height and orientation are not in the record either; both are reset so that an earlier
    // font's values do not linger.
    canvas.font.height = 0;
    canvas.font.color = font.Colour;
    // Style is a bit set: 5 means bold (1) and underline (4).
    canvas.font.bold = (font.Style & fsBold) != 0;
    canvas.font.italic = (font.Style & fsItalic) != 0;
    canvas.font.underline = (font.Style & fsUnderline) != 0;
    canvas.font.strikeOut = (font.Style & fsStrikeOut) != 0;
    canvas.font.orientation = 0;
}
