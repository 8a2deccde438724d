#include "testsys/modules/distance/ModelScheme.h"

#include <string>

namespace {

constexpr int kStarX = 14;    // the sources' common (star) node
constexpr int kSourceX = 40;  // centre of the EMF circles
constexpr int kZsLeft = 62;   // source impedance boxes
constexpr int kZsRight = 102;
constexpr int kZlLeft = 200;  // line impedance boxes
constexpr int kZlRight = 256;
constexpr int kFaultX = 318;   // the fault point
constexpr int kReturnY = 214;  // the return path
constexpr int kPhaseY[3] = {36, 84, 132};
constexpr int kMeterX[3] = {118, 140, 162};  // where each phase voltage is measured

void Text(Canvas& c, int x, int y, const std::string& s) {
    c.brush.style = BrushStyle::Clear;
    c.TextOut(x, y, s);
}

void Box(Canvas& c, int left, int y, int right) {
    c.brush = {clWhite, BrushStyle::Solid};
    c.Rectangle({left, y - 6, right, y + 7});
}

void Dot(Canvas& c, int x, int y) {
    c.brush = {clBlack, BrushStyle::Solid};
    c.Ellipse({x - 2, y - 2, x + 3, y + 3});
}

// A small arrow head at (x, y) pointing right (dx = 1) or down (dy = 1).
void ArrowHead(Canvas& c, int x, int y, int dx, int dy) {
    c.brush = {clBlack, BrushStyle::Solid};
    if (dx != 0)
        c.Polygon({{x, y}, {x - 6 * dx, y - 3}, {x - 6 * dx, y + 3}});
    else
        c.Polygon({{x, y}, {x - 3, y - 6 * dy}, {x + 3, y - 6 * dy}});
}

void Source(Canvas& c, int y, const char* name) {
    c.MoveTo(kStarX, y);
    c.LineTo(kSourceX - 10, y);
    c.brush = {clWhite, BrushStyle::Solid};
    c.Ellipse({kSourceX - 10, y - 10, kSourceX + 11, y + 11});
    // The sine inside the circle.
    c.Arc({kSourceX - 7, y - 4, kSourceX + 1, y + 5}, {kSourceX + 1, y}, {kSourceX - 7, y});
    c.Arc({kSourceX - 1, y - 4, kSourceX + 7, y + 5}, {kSourceX - 1, y}, {kSourceX + 7, y});
    Text(c, kSourceX - 8, y - 24, name);
    c.MoveTo(kSourceX + 10, y);
    c.LineTo(kZsLeft, y);
    Box(c, kZsLeft, y, kZsRight);
    Text(c, kZsLeft + 12, y - 20, "ZS");
}

void Phase(Canvas& c, int i) {
    static const char* const kEmf[3] = {"EA", "EB", "EC"};
    static const char* const kCurrent[3] = {"IA", "IB", "IC"};
    static const char* const kVoltage[3] = {"UA", "UB", "UC"};
    const int y = kPhaseY[i];
    Source(c, y, kEmf[i]);
    c.MoveTo(kZsRight, y);
    c.LineTo(kZlLeft, y);
    // The current arrow on the line and the measured voltage down to the return node.
    ArrowHead(c, 186, y, 1, 0);
    Text(c, 172, y - 18, kCurrent[i]);
    Dot(c, kMeterX[i], y);
    c.pen.style = PenStyle::Dash;
    c.MoveTo(kMeterX[i], y);
    c.LineTo(kMeterX[i], kReturnY);
    c.pen.style = PenStyle::Solid;
    ArrowHead(c, kMeterX[i], kReturnY - 2, 0, 1);
    Text(c, kMeterX[i] + 2, kReturnY - 34 - 12 * (2 - i), kVoltage[i]);
    Box(c, kZlLeft, y, kZlRight);
    c.MoveTo(kZlRight, y);
    c.LineTo(kFaultX, y);
    Dot(c, kFaultX, y);
}

}  // namespace

void DrawModelScheme(Canvas& c) {
    c.brush = {clWhite, BrushStyle::Solid};
    c.FillRect({0, 0, kModelSchemeWidth, kModelSchemeHeight});
    c.pen = Pen{};
    c.font = Font{};
    c.font.size = 8;

    // The star node of the sources down to the return path.
    c.MoveTo(kStarX, kPhaseY[0]);
    c.LineTo(kStarX, kReturnY);
    for (int i = 0; i < 3; ++i) Phase(c, i);
    Text(c, kZlLeft - 6, 6, "ZL = RL + j·XL");

    // The fault: the three phases joined at the far end and a flash to the return path.
    c.MoveTo(kFaultX, kPhaseY[0]);
    c.LineTo(kFaultX, kPhaseY[2]);
    c.Polyline({{kFaultX, kPhaseY[2]},
                {kFaultX + 12, kPhaseY[2] + 22},
                {kFaultX - 4, kPhaseY[2] + 30},
                {kFaultX + 10, kReturnY - 22}});
    ArrowHead(c, kFaultX + 10, kReturnY - 16, 0, 1);
    c.MoveTo(kFaultX + 10, kReturnY - 16);
    c.LineTo(kFaultX + 10, kReturnY);
    Text(c, kFaultX + 14, kPhaseY[2] + 8, "K");

    // The return path: kS·ZS at the source, ZN at the line.
    c.MoveTo(kStarX, kReturnY);
    c.LineTo(kZsLeft, kReturnY);
    Box(c, kZsLeft, kReturnY, kZsRight);
    Text(c, kZsLeft + 6, kReturnY + 10, "kS·ZS");
    c.MoveTo(kZsRight, kReturnY);
    c.LineTo(kZlLeft, kReturnY);
    Box(c, kZlLeft, kReturnY, kZlRight);
    c.MoveTo(kZlRight, kReturnY);
    c.LineTo(kFaultX + 11, kReturnY);
    for (int x : kMeterX) Dot(c, x, kReturnY);
    Text(c, kZlLeft - 8, kReturnY + 10, "ZN = kL·ZL");
    Text(c, kZlLeft - 40, kReturnY + 28, "ZN = fR·RL + j·fX·XL");
}
