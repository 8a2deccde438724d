#pragma once
#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/Polygon.h"

/// An unfilled polygon with optional tolerance outlines outside and inside it, and optional
/// pen widths per edge; the base of the protection zones.
class TPolygonW : public TPolygon {
public:
    /// The shape (never filled), then, unless BareShape and when ShowTolerance is set, the outer
    /// and inner outlines of a positive width, each as a closed polygon in its own pen style.
    void Draw(Canvas& canvas, const TDrawTransform& transform) override;
    /// The polygon's bounds, widened to the outer outline when it is shown.
    void GetBounds(TDrawBounds& bounds) const override;

    void SetOuterWidth(double w) { OuterWidth = w; }
    void SetInnerWidth(double w) { InnerWidth = w; }
    void SetShowTolerance(bool on) { ShowTolerance = on; }

    /// Rebuilds the outline of one side (+1 outer, -1 inner): every vertex moved to the mitre
    /// point that lies the side's width away from both of its edges. Cleared, and left empty,
    /// for fewer than 3 points or a width that is not positive.
    void BuildOutline(int side);

    bool ShowTolerance = false;
    double OuterWidth = 0;  // world units; 0 = no outline
    double InnerWidth = 0;  // world units; 0 = no outline
    PenStyle OuterPenStyle = PenStyle::Dot;
    PenStyle InnerPenStyle = PenStyle::Dot;
    TDrawPoints OuterOutline;
    TDrawPoints InnerOutline;
    bool BareShape = false;
    MasInt VertexWidths;  // pen width of the edge that ends at each vertex; empty = one width
};
