#pragma once
// The impedance locus of an impedance hodograph window.

#include "graphlib/hodograph/Godograph.h"

/// The impedance locus: X coordinate R, Y coordinate X [ohm]. Its points are drawn in runs of
/// valid points (the window's ValidFlags); the current was too small between runs.
class TGodographZ : public TGodograph {
public:
    using TGodograph::TGodograph;

    /// Lines between consecutive valid points only; marks at the start and end of every run
    /// and, when time marks are on, every step-th point along a run; a label that would cover
    /// an earlier time's is left out.
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;
    /// Locus point k is valid (by the window's flags; a point without a flag is not).
    bool PointValid(int k) const;
};
