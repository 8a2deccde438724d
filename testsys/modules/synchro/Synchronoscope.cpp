// The synchronoscope: a round dial of the phase angle of system 2 against system 1, with the
// permitted closing sector at the top and the pointers of the live angle or of the last close
// command and breaker closing. 0 degrees points up and positive angles turn counter-clockwise
// (90 degrees to the left).

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/DrawTransform.h"
#include "testsys/modules/synchro/ObjSynchro.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;

struct Dial {
    int cx = 0, cy = 0, D = 0;
};

/// One pointer from the centre towards angle a with a 7-pixel arrow head, sides 15 degrees
/// either side of the pointer.
void DrawSynchronoscopePointer(Canvas& canvas, const Dial& d, TColor colour, double a) {
    canvas.pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
    const double R = (d.D - 2) / 2.0;
    const TPoint tip{d.cx - RoundToPixel(std::sin(a * kDegree) * R),
                     d.cy - RoundToPixel(std::cos(a * kDegree) * R)};
    canvas.DrawLine({d.cx, d.cy}, tip);
    canvas.brush = Brush{colour, BrushStyle::Solid};
    const auto side = [&](double b) {
        return TPoint{tip.x + RoundToPixel(std::sin(b * kDegree) * 7),
                      tip.y + RoundToPixel(std::cos(b * kDegree) * 7)};
    };
    canvas.Polygon({tip, side(a - 15), side(a + 15)});
}

/// The angle text at (1, 1) on a transparent background: "12.35°".
void DrawAngleText(Canvas& canvas, TColor colour, double angle) {
    canvas.brush.style = BrushStyle::Clear;
    canvas.font.color = colour;
    canvas.TextOut(1, 1, FormatFixed(angle, 2) + "°");
}

}  // namespace

void TObjSynchro::DrawSynchronoscope(Canvas& canvas, int W, int H,
                                     const TSynchroscopeDisplay& display) const {
    canvas.pen = Pen{display.Background, 1, PenStyle::Solid, PenMode::Copy};
    canvas.brush = Brush{display.Background, BrushStyle::Solid};
    canvas.Rectangle({0, 0, W, H});

    canvas.font.color = display.Text;
    const auto label = [&](const std::string& text, int x, int y) { canvas.TextOut(x, y, text); };
    const TSize top = canvas.TextExtent("0°"), left = canvas.TextExtent("90°"),
                right = canvas.TextExtent("-90°"), bottom = canvas.TextExtent("180°");
    // The dial leaves 15 pixels on each side, and more where the labels beside it need them
    // (a box about as wide as high): a label keeps 3 pixels off the circle.
    constexpr int kLabelGap = 3;
    const int besides = std::max(left.cx, right.cx) + 2 + kLabelGap;
    const int above = std::max(top.cy, bottom.cy) + 1 + kLabelGap;
    Dial d{W / 2, H / 2, std::min({std::min(W, H) - 30, W - 2 * besides, H - 2 * above})};
    label("0°", d.cx - top.cx / 2, 1);
    label("90°", 2, d.cy - left.cy / 2);
    label("-90°", W - right.cx - 2, d.cy - right.cy / 2);
    label("180°", d.cx - bottom.cx / 2, H - bottom.cy - 1);

    canvas.pen = Pen{display.Grid, 1, PenStyle::Solid, PenMode::Copy};
    canvas.DrawLine({d.cx, (H - d.D) / 2}, {d.cx, (H + d.D) / 2});
    canvas.DrawLine({(W - d.D) / 2, d.cy}, {(W + d.D) / 2, d.cy});

    double tolU = 0, tolF = 0, tolAngle = 0;
    GetTolerances(tolU, tolF, tolAngle);
    const double alpha = (CloseAngle + tolAngle) / 2;
    const int sx = RoundToPixel(std::sin(alpha * kDegree) * d.D / 2);
    const int sy = RoundToPixel(std::cos(alpha * kDegree) * d.D / 2);
    const TPoint right1{d.cx + sx, d.cy - sy}, left1{d.cx - sx, d.cy - sy};
    canvas.DrawLine({d.cx, d.cy}, right1);
    canvas.DrawLine({d.cx, d.cy}, left1);

    const TRect box{(W - d.D) / 2, (H - d.D) / 2, (W + d.D) / 2, (H + d.D) / 2};
    canvas.brush.style = BrushStyle::Clear;
    canvas.pen = Pen{clRed, 1, PenStyle::Solid, PenMode::Copy};
    canvas.Arc(box, right1, left1);
    canvas.pen.color = display.Axes;
    canvas.Arc(box, left1, right1);

    if (PointerLive) {
        const TColor live = SynchroColors.Get(sciArrowLive);
        DrawSynchronoscopePointer(canvas, d, live, SlipAngle);
        DrawAngleText(canvas, live, SlipAngle);
    } else if (LastCmdAngle != kNoAngle && LastCloseAngle != kNoAngle) {
        const TColor cmd = SynchroColors.Get(sciArrowCmd);
        DrawSynchronoscopePointer(canvas, d, cmd, LastCmdAngle);
        DrawSynchronoscopePointer(canvas, d, SynchroColors.Get(sciArrowClose), LastCloseAngle);
        DrawAngleText(canvas, cmd, LastCmdAngle);
    }
}
