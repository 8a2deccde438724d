#pragma once
#include "graphlib/drawing/Text.h"

/// A text in a rectangle drawn with the pen and filled with the brush.
class TRectText : public TText {
public:
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;
};
