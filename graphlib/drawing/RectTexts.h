#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/drawing/Text.h"

/// One legend line.
struct TTexts {
    std::string Text;  // UTF-8
    TColor Colour = clBlack;
};
using MasTexts = std::vector<TTexts>;
using MasColor = std::vector<TColor>;

/// A framed multi-line legend at the first point, each line in its own colour. A legend taller
/// than HeightLimit is cut to the lines that fit and marked with a small triangle.
class TRectTexts : public TText {
public:
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;

    /// The pixel column of the widest line's width in the legend's font (the font is left on
    /// the canvas).
    int GetWidth(Canvas& canvas, const TDrawTransform& transform) const;

    MasTexts Lines;
    int HeightLimit = 0;     // pixels, 0 = none
    uint8_t FrameStyle = 0;  // 1 = sunken three-dimensional frame
};
