#include "graphlib/hodograph/GodographZ.h"

#include <vector>

#include "graphlib/hodograph/WindowGodographZ.h"
#include "graphlib/record/PoleGraph.h"

bool TGodographZ::PointValid(int k) const {
    const auto* w = dynamic_cast<const TWindowGodographZ*>(Window);
    return w && w->PointValid(k);
}

void TGodographZ::Draw(Canvas& canvas, const TDrawTransform& transform) {
    const int v = static_cast<int>(Points.size());
    if (v == 0 || FirstVisible < 0) return;
    const MarkStyle style = PrepareMarks(canvas, transform);
    const TDrawPen pen = Window ? Window->CurvePen(*this) : Pen;
    auto linePen = [&] {
        canvas.pen = ::Pen{pen.Colour, pen.Width, pen.Style, PenMode::Copy};
        canvas.brush = ::Brush{pen.Colour, BrushStyle::Solid};
    };
    auto valid = [&](int i) { return PointValid(FirstVisible + i); };
    auto moveTo = [&](int i) {
        const TPoint p = ScreenPoint(style, i);
        canvas.MoveTo(p.x, p.y);
    };
    int marked = -1;            // a point that ends its run where it starts it gets one mark
    std::vector<TRect> labels;  // the marks come in the order of time
    auto mark = [&](int i) {
        if (i == marked) return;
        DrawMark(canvas, style, i, PlaceLabel(canvas, style, i, labels));
        marked = i;
        linePen();
    };

    linePen();
    if (valid(0) && v > 1 && valid(1)) mark(0);
    moveTo(0);
    // Intermediate marks fall due every s points along the runs; only a mark drawn on a line
    // moves the next one on.
    const int s = TimeMarkStep(LastVisible - FirstVisible + 1);
    int due = s > 0 ? s : -1;
    for (int i = 1; i < v; ++i) {
        const bool now = valid(i), before = valid(i - 1);
        if (now && before) {
            const TPoint p = ScreenPoint(style, i);
            canvas.LineTo(p.x, p.y);
            if (i == due) {
                mark(i);
                due += s;
            }
            moveTo(i);
        } else if (now) {
            mark(i);  // a run starts
            moveTo(i);
        } else if (before) {
            mark(i - 1);  // a run ends
        }
    }
    if (v > 1 && valid(v - 1) && valid(v - 2)) mark(v - 1);
}
