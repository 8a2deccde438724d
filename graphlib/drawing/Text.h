#pragma once
#include <cstdint>
#include <string>

#include "graphlib/drawing/GraphObject.h"

/// A single line of text in the object's font. Placement 0 puts its top-left corner at the
/// first point, 1 at the world point (1, 1), 2 at the bottom-right corner of the canvas's clip
/// rectangle; any other placement draws nothing.
class TText : public TGraphObject {
public:
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;

    void SetPosition(const TDrawPoint& p) { Points = {p}; }
    void SetText(const std::string& text) { Text = text; }

    std::string Text;  // UTF-8
    uint8_t Placement = 0;

protected:
    /// Pen, brush and font onto the canvas; a clear brush leaves the background.
    void ApplyAll(Canvas& canvas) const;
    /// The world position of the text's top-left corner by Placement, for a text of the given
    /// pixel size; false for an unknown placement.
    bool Position(Canvas& canvas, TSize textSize, TDrawPoint& p) const;
};
