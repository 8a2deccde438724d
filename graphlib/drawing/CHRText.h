#pragma once
#include <string>

#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/Text.h"

/// A text drawn with the stroke font: scalable and rotatable with the drawing, '~' breaking
/// lines. The anchor (the first point) is on the baseline of the last line, at its left end;
/// earlier lines lie above it. Only the pen is used.
class TCHRText : public TText {
public:
    /// Angle 0, scales 1, line gap 2, empty text; the font is not owned.
    explicit TCHRText(const TCHRFont* font);

    /// The text (UTF-8); it is drawn in code page 866, and characters that code page lacks
    /// become '?'.
    void SetText(const std::string& s) { Text = s; }
    void SetAngleScale(int angle, double scaleX, double scaleY);

    /// World units; 0 when the font is not loaded.
    double GetTextHeight() const;
    double GetTextWidth() const;

    /// Draws the strokes through the transform: each point of a character is placed at the
    /// anchor plus the advance so far, scaled, turned about the anchor by minus Angle degrees.
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;

    const TCHRFont* ChrFont = nullptr;
    int Angle = 0;      // degrees
    double ScaleX = 1;  // world units per font unit
    double ScaleY = 1;  // world units per font unit
    int LineGap = 2;    // font units between lines

private:
    bool FontLoaded() const { return ChrFont && ChrFont->Loaded; }
};
