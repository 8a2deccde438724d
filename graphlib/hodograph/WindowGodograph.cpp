#include "graphlib/hodograph/WindowGodograph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "graphlib/core/SystemValue.h"
#include "graphlib/hodograph/GodographZ.h"
#include "graphlib/hodograph/WindowGodographZ.h"
#include "graphlib/record/PoleGraph.h"

namespace {

constexpr double kRangeStart = 1.7e308;
constexpr int kMarginPixels = 45;    // room around the locus on every side
constexpr double kSameValue = 1e-9;  // a range narrower than this part of the values is one value
constexpr double kPickNudge = 5e-7;  // [s] keeps a picked point inside the new range

bool IsPanTool(int32_t tool) {
    using namespace GraphTool;
    return tool == MoveHorizontal || tool == MoveVertical || tool == Move;
}

}  // namespace

int HodographToolCursor(int mode) {
    switch (mode) {
        case 0:
            return kCursorCross;
        case 1:
            return 8;
        case 2:
            return 11;
        case 12:
            return 7;
        case 13:
            return 4;
        case 14:
            return 1;
        default:
            return kCursorDefault;
    }
}

std::unique_ptr<TWindowGraph> NewHodographWindow(TPoleGraph* pole, int index) {
    if (!pole) return nullptr;
    switch (pole->SubKind) {
        case 101:
            return std::make_unique<TWindowGodograph>(pole, index);
        case 102:
            return std::make_unique<TWindowGodographZ>(pole, index);
        default:
            return nullptr;
    }
}

namespace {

/// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

bool SegmentCoversPixel(TPoint a, TPoint b, int width, TPoint p) {
    if (a == b) return false;
    if (width > 1) {
        // A wide pen with flat ends: the pixel's centre inside the band along the segment.
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double len2 = dx * dx + dy * dy;
        const double cx = p.x + 0.5 - a.x, cy = p.y + 0.5 - a.y;
        const double along = (cx * dx + cy * dy) / len2;
        if (along < 0 || along > 1) return false;
        const double across = cx * dy - cy * dx;
        return across * across <= width * width / 4.0 * len2;
    }
    // A thin pen: one pixel per column (per row on a steep line) from the end with the smaller
    // coordinate, the other end left out; the line's position at the column is rounded down,
    // a tie on a rising line to the pixel below.
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const bool steep = std::llabs(dy) > std::llabs(dx);
    int64_t u0 = steep ? a.y : a.x, v0 = steep ? a.x : a.y;  // along, across
    int64_t du = steep ? dy : dx, dv = steep ? dx : dy;
    const int64_t pu = steep ? p.y : p.x, pv = steep ? p.x : p.y;
    if (du < 0) {
        u0 += du;
        v0 += dv;
        du = -du;
        dv = -dv;
    }
    const int64_t k = pu - u0;
    if (k < 0 || k >= du) return false;
    const int64_t off =
        dv > 0 ? FloorDiv(2 * k * dv + dv - 1, 2 * du) : FloorDiv(2 * k * dv, 2 * du);
    return pv == v0 + off;
}

// --- TWindowGodograph ------------------------------------------------------------------------

TWindowGodograph::TWindowGodograph(TPoleGraph* pole, int index) : TWindowGraph(pole, index) {
    SetToolCursor(GraphToolMode);
}

TGodograph* TWindowGodograph::Locus() const {
    return Curves.empty() ? nullptr : dynamic_cast<TGodograph*>(Curves[0].get());
}

std::unique_ptr<TGraph> TWindowGodograph::NewCurve() {
    if (Pole->SubKind == 102) return std::make_unique<TGodographZ>(this);
    return std::make_unique<TGodograph>(this);
}

double TWindowGodograph::GetMinX() const {
    bool any = false;
    double m = 0;
    for (const auto& c : Curves) {
        const auto* g = dynamic_cast<const TGodograph*>(c.get());
        if (!g || g->PointCount() == 0) continue;
        m = any ? std::min(m, g->PointTimes[0]) : g->PointTimes[0];
        any = true;
    }
    return m;
}

double TWindowGodograph::GetMaxX() const {
    bool any = false;
    double m = 0;
    for (const auto& c : Curves) {
        const auto* g = dynamic_cast<const TGodograph*>(c.get());
        if (!g || g->PointCount() == 0) continue;
        const double t = g->PointTimes[g->PointCount() - 1];
        m = any ? std::max(m, t) : t;
        any = true;
    }
    return m;
}

void TWindowGodograph::SetXRange(double TStart, double TEnd) {
    for (auto& c : Curves)
        if (auto* g = dynamic_cast<TGodograph*>(c.get())) g->FindVisiblePoints(TStart, TEnd);
    PanX = PanY = 0;
}

void TWindowGodograph::FitVisiblePoints() {
    // The limits start empty, not at the smallest positive double: a locus entirely left of
    // or below zero must not be stretched to zero.
    XMin = YMin = kRangeStart;
    XMax = YMax = -kRangeStart;
    for (const auto& c : Curves) {
        const auto* g = dynamic_cast<const TGodograph*>(c.get());
        if (!g) continue;
        const int n = g->SampleCount();
        const int f = g->FirstVisible, l = std::min(g->LastVisible, n - 1);
        if (f < 0 || f >= n) continue;
        for (int i = f; i <= l; ++i) WidenRanges(g->Times[i], g->Values[i]);
    }
}

void TWindowGodograph::WidenRanges(double x, double y) {
    if (std::isfinite(x)) {
        XMin = std::min(XMin, x);
        XMax = std::max(XMax, x);
    }
    if (std::isfinite(y)) {
        YMin = std::min(YMin, y);
        YMax = std::max(YMax, y);
    }
}

void TWindowGodograph::FinishRanges() {
    // Nothing to show: a unit square about the origin; a single value: one unit either side.
    // A range within the rounding of the values shown (a steady load's impedance is one point
    // whose R and X scatter by 1e-13) is a single value too, not a picture of rounding errors.
    double size = 0;
    if (XMin <= XMax) size = std::max({size, std::fabs(XMin), std::fabs(XMax)});
    if (YMin <= YMax) size = std::max({size, std::fabs(YMin), std::fabs(YMax)});
    auto settle = [size](double& lo, double& hi) {
        if (lo > hi) {
            lo = -1;
            hi = 1;
        } else if (hi - lo <= kSameValue * size) {
            const double mid = lo + (hi - lo) / 2;
            lo = mid - 1;
            hi = mid + 1;
        }
    };
    settle(XMin, XMax);
    settle(YMin, YMax);
    XMin += PanX;
    XMax += PanX;
    YMin += PanY;
    YMax += PanY;
    XPerPixel = BoxWidth >= 1 ? (XMax - XMin) / BoxWidth : 0;
    YPerPixel = BoxHeight >= 1 ? (YMax - YMin) / BoxHeight : 0;
}

void TWindowGodograph::CalcRanges() {
    FitVisiblePoints();
    FinishRanges();
}

void TWindowGodograph::CalcScale() {
    auto perPixel = [](double lo, double hi, int size) { return size >= 1 ? (hi - lo) / size : 0; };
    XPerPixel = perPixel(XMin, XMax, BoxWidth);
    YPerPixel = perPixel(YMin, YMax, BoxHeight);
    XMin -= kMarginPixels * XPerPixel;
    XMax += kMarginPixels * XPerPixel;
    YMin -= kMarginPixels * YPerPixel;
    YMax += kMarginPixels * YPerPixel;
    XPerPixel = perPixel(XMin, XMax, BoxWidth);
    YPerPixel = perPixel(YMin, YMax, BoxHeight);
    if (EqualScales) MakeScalesEqual();
}

void TWindowGodograph::SetToolCursor(int mode) {
    Cursor = HodographToolCursor(mode);
}

// --- Painting --------------------------------------------------------------------------------

void TWindowGodograph::PaintScreen(Canvas& canvas) {
    TWindowGraph::PaintScreen(canvas);
    PaintOverCurves(canvas, PaintTarget::Screen);
    if (!pickMarkShown_) return;
    const int x = BoxLeft + pickMarkX_, y = BoxTop + pickMarkY_;
    canvas.SetClip(TRect{BoxLeft, BoxTop, BoxLeft + BoxWidth, BoxTop + BoxHeight});
    canvas.pen = Pen{Pole->Config.ContrastColor, 1, PenStyle::Solid, PenMode::Copy};
    canvas.DrawLine({x - 4, y}, {x + 4, y});
    canvas.DrawLine({x, y - 4}, {x, y + 4});
    canvas.SetClip(std::nullopt);
}

void TWindowGodograph::PaintPrinter(Canvas& canvas) {
    TWindowGraph::PaintPrinter(canvas);
    PaintOverCurves(canvas, PaintTarget::Printer);
}

void TWindowGodograph::PaintOverCurves(Canvas&, PaintTarget) {}

// --- Picking ---------------------------------------------------------------------------------

bool TWindowGodograph::SegmentPickable(const TGodograph&, int) const {
    return true;
}

bool TWindowGodograph::HitTest(int X, int Y) {
    // The pixel and its four neighbours; only pixels of the box can be drawn on.
    std::vector<TPoint> probe;
    for (const TPoint p :
         {TPoint{X, Y}, TPoint{X, Y - 1}, TPoint{X - 1, Y}, TPoint{X, Y + 1}, TPoint{X + 1, Y}})
        if (p.x >= 0 && p.x < BoxWidth && p.y >= 0 && p.y < BoxHeight) probe.push_back(p);
    if (probe.empty()) return false;
    const int width = std::max(OutputPenWidth, 1);
    const int reach = width / 2 + 1;
    for (const auto& c : Curves) {
        const auto* g = dynamic_cast<const TGodograph*>(c.get());
        if (!g || g->FirstVisible < 0) continue;
        const int segments = static_cast<int>(g->Points.size()) - 1;
        auto pixel = [&](int i) {
            const TDrawPoint& p = g->Points[static_cast<size_t>(i)];
            return TPoint{RoundToPixel(p.X) - PointsOriginX, RoundToPixel(p.Y) - PointsOriginY};
        };
        for (int j = 0; j < segments; ++j) {
            const int k = g->FirstVisible + j;
            if (k + 1 >= g->PointCount() || !SegmentPickable(*g, j)) continue;
            const TPoint a = pixel(j), b = pixel(j + 1);
            bool hit = false;
            for (const TPoint p : probe) {
                if (p.x < std::min(a.x, b.x) - reach || p.x > std::max(a.x, b.x) + reach ||
                    p.y < std::min(a.y, b.y) - reach || p.y > std::max(a.y, b.y) + reach)
                    continue;
                if (SegmentCoversPixel(a, b, width, p)) {
                    hit = true;
                    break;
                }
            }
            if (!hit) continue;
            const double start = g->PointTimes[k], next = g->PointTimes[k + 1];
            if (PickState != 0) {
                Pole->SetXEnd(start);
                SecondPickNext = next;
                PickState = 2;
            } else {
                Pole->SetXStart(start);
                FirstPickNext = next;
                PickState = 1;
            }
            return true;
        }
    }
    return false;
}

void TWindowGodograph::FinishPick() {
    TPoleGraph& p = *Pole;
    PickState = 0;
    pickMarkShown_ = false;
    double start = p.XStart, end = p.XEnd;
    if (start > end) {
        // The second pick lies earlier on the locus: the range runs back to the first.
        start = FirstPickNext;
        p.SetXStart(start - kPickNudge);
        p.SetXEnd(end + kPickNudge);
    } else {
        end = SecondPickNext;
        p.SetXStart(start + kPickNudge);
        p.SetXEnd(end - kPickNudge);
    }
    p.ApplyXRange();
    p.Rescale();
    p.Repaint();
}

// --- Mouse -----------------------------------------------------------------------------------

void TWindowGodograph::MouseDown(TMouseButton Button, TShiftState, int X, int Y) {
    if (!Pole->MouseArmed || Button != TMouseButton::Left) return;
    if (!IsPanTool(GraphToolMode)) return;
    LastX = ClampX(X);
    LastY = ClampY(Y);
    Dragging = true;
}

void TWindowGodograph::MouseMove(TShiftState, int X, int Y) {
    if (!Dragging) return;
    using namespace GraphTool;
    const int x = ClampX(X), y = ClampY(Y);
    const int32_t tool = GraphToolMode;
    // The plane follows the mouse.
    if (tool == MoveHorizontal || tool == Move) PanX -= (x - LastX) * XPerPixel;
    if (tool == MoveVertical || tool == Move) PanY += (y - LastY) * YPerPixel;
    LastX = x;
    LastY = y;
    Pole->Rescale();
    Pole->Repaint();
}

void TWindowGodograph::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
    TPoleGraph& p = *Pole;
    p.ActiveWindow = Index;
    const bool wasDragging = Dragging;
    Dragging = false;
    // The click that activates the record window only arms the display; in the tools other
    // than picking a release re-arms it and gives back the tool cursors.
    if (!p.MouseArmed || GraphToolMode != GraphTool::RangeHorizontal) {
        p.MouseArmed = 1;
        p.SetToolCursor(GraphToolMode);
        if (wasDragging) p.Repaint();
        return;
    }
    if (Button != TMouseButton::Left) return;
    if (PickState == -1) {
        PickState = 0;
        return;
    }
    if (!HitTest(X, Y)) return;
    if (PickState == 1) {
        pickMarkShown_ = true;
        pickMarkX_ = X;
        pickMarkY_ = Y;
        p.Repaint();
    } else if (PickState == 2) {
        FinishPick();
    }
}

void TWindowGodograph::DblClick() {
    if (!Pole->MouseArmed) return;
    PickState = -1;
    pickMarkShown_ = false;
    PanX = PanY = 0;
    TWindowGraph::DblClick();
}
