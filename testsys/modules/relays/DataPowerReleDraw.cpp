// Pictures of the power-relay results: the zone-of-action diagram, the plot of a measured
// characteristic and the message lines of the zone search, on the window's paint box or on a
// protocol picture.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "platform/Canvas.h"
#include "testsys/modules/relays/DataPowerRele.h"

namespace {

/// Pixels of a value, kept within what any canvas takes (a damaged value draws off the area).
int Px(double v) {
    // Clamping comes before the conversion, because rounding a double beyond the integer range has
    // no defined result: 2.5e9 becomes 1000000. NaN and infinities, which clamping would not
    // settle, become 0.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

/// The colours of one picture: background, text, axes and the module's four.
struct TPictureColors {
    TColor Background, Text, Axes;
    TColor ZoneLines, MaxTorque, Voltage, Curve;
};

TPictureColors PictureColors(const TPowerColors& colors, bool report) {
    // The offset moves each index into the protocol set: the curve colour is entry 3 on screen and
    // entry 7 in a report. The axes share one colour in both.
    const size_t set = report ? kPowerColorSet : 0;
    return {report ? clWhite : ConfigGraph.BackgroundColor,
            report ? clBlack : ConfigGraph.TextColor,
            ConfigGraph.AxesColor,
            colors[set + pcZoneLines],
            colors[set + pcMaxTorque],
            colors[set + pcVoltage],
            colors[set + pcCurve]};
}

void FillBackground(Canvas& c, int w, int h, TColor color) {
    c.brush = {color, BrushStyle::Solid};
    c.FillRect({0, 0, w, h});
}

void Line(Canvas& c, TPoint a, TPoint b, TColor color, int width = 1,
          PenStyle style = PenStyle::Solid) {
    c.pen = {color, width, style, PenMode::Copy};
    c.DrawLine(a, b);
}

void Text(Canvas& c, int x, int y, const std::string& s, TColor color) {
    // A clear brush keeps the text from painting a box over lines already drawn. It stays set
    // afterwards, so a later fill must set its own brush, as FillBackground does.
    c.brush.style = BrushStyle::Clear;
    c.font.color = color;
    c.TextOut(x, y, s);
}

}  // namespace

void TDataPowerRele::DrawZone(Canvas& c, int w, int h, bool report) const {
    TResZona* z = ZoneResult();
    // Without a valid zone result the canvas is left untouched, background included.
    if (!z || z->Error != PowerErrorNone) return;
    // Brings the boundary and maximum-torque angles up to date before they are drawn.
    z->CalcZone();
    const TPictureColors col = PictureColors(Colors, report);
    const int cx = w / 2, cy = h / 2;

    FillBackground(c, w, h, col.Background);
    Line(c, {0, cy}, {w, cy}, col.Axes);
    Line(c, {cx, 0}, {cx, h}, col.Axes);

    // The voltage vector, straight up.
    Line(c, {cx, cy}, {cx, 20}, col.Voltage, 2);
    c.pen = {col.Voltage, 1, PenStyle::Solid, PenMode::Copy};
    c.brush = {col.Voltage, BrushStyle::Solid};
    c.Polygon({{cx, 20}, {cx - 3, 28}, {cx + 3, 28}});

    // Angles clockwise from the voltage vector, to the rim of the area.
    const double r = std::round(std::sqrt(double(cx) * cx + double(cy) * cy));
    auto end = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        // Sine goes to x and cosine is subtracted from y, since y grows downwards: 0 degrees
        // points up and 90 right. In the 400 x 300 area 90 degrees ends at (450, 150), beyond the
        // edge.
        return TPoint{cx + Px(std::sin(a) * r), cy - Px(std::cos(a) * r)};
    };
    Line(c, {cx, cy}, end(z->OperateUp), col.ZoneLines);
    Line(c, {cx, cy}, end(z->OperateDown), col.ZoneLines);
    Line(c, {cx, cy}, end(z->ReturnUp), col.ZoneLines, 1, PenStyle::Dot);
    Line(c, {cx, cy}, end(z->ReturnDown), col.ZoneLines, 1, PenStyle::Dot);

    TPoint m = end(z->MaxTorqueAngle);
    Line(c, {cx, cy}, m, col.MaxTorque);

    // The four edge captions, in the text colour.
    const int th = c.TextHeight("0");
    const std::string top = "(-) 0° (+)";
    const std::array<std::pair<std::string, TPoint>, 4> captions = {{
        {top, {cx - c.TextWidth(top) / 2, 0}},
        {"90°", {w - c.TextWidth("90°"), cy - th / 2}},
        {"180°", {cx - c.TextWidth("180°") / 2, h - th}},
        {"270°", {0, cy - th / 2}},
    }};

    // The line is already drawn to its full length; the end is pulled into the area for placing
    // the label, here from (450, 150) to (399, 150). The inner max keeps the clamp bounds in order
    // for an area of zero size.
    m.x = std::clamp(m.x, 0, std::max(w - 1, 0));
    m.y = std::clamp(m.y, 0, std::max(h - 1, 0));
    const std::string label = "л.м.м.";
    const TSize ext = c.TextExtent(label);
    // The label lies on the centre's side of the line end, which keeps it inside the area: an end
    // at x 399 and a label 40 wide give 357.
    const int lx = m.x < cx ? m.x + 2 : m.x - 2 - ext.cx;
    int ly = m.y < cy ? m.y + 2 : m.y - 2 - ext.cy;
    // A line near 0, 90, 180 or 270 degrees ends beside an edge caption: the label steps off it
    // (below the top one, above the others) so that both stay readable.
    for (const auto& [text, at] : captions) {
        const TRect box{at.x, at.y, at.x + c.TextWidth(text), at.y + th};
        const bool overlaps =
            lx < box.right && lx + ext.cx > box.left && ly < box.bottom && ly + ext.cy > box.top;
        // Moves vertically only. With text 16 high, the 90° caption spans y 142 to 158 and the
        // label for an end at y 150 starts at 132, reaching 148; where they also meet in x, it
        // moves up to 124.
        if (overlaps) ly = box.top == 0 ? box.bottom + 2 : box.top - 2 - ext.cy;
    }
    Text(c, lx, ly, label, col.MaxTorque);

    Text(c, cx + 4, 12, "Up", col.Voltage);
    for (const auto& [text, at] : captions) Text(c, at.x, at.y, text, col.Text);
}

void TDataPowerRele::DrawCharacteristic(Canvas& c, int w, int h, bool report, int32_t kind) const {
    // The cast yields null both for a missing result and for one that is not a function of points.
    const auto* res = dynamic_cast<const TResFunc*>(FirstResult(kind));
    if (!res || res->Error != PowerErrorNone || res->Points.empty()) return;

    double xl = 0, xu = 0;
    std::string xCaption = "Phi, °", yCaption;
    // The X range comes from the test's parameters, not from the points, so a run stopped early
    // still shows its full axis. The angle plots keep the preset X caption.
    switch (kind) {
        case ptkSUforFi:
            xl = SUforFiStart, xu = SUforFiEnd, yCaption = "S, ВА  U=var";
            break;
        case ptkSIforFi:
            xl = SIforFiStart, xu = SIforFiEnd, yCaption = "S, ВА  I=var";
            break;
        case ptkUforI:
            xl = UforIImin, xu = UforIImax, xCaption = "I, А", yCaption = "U, В";
            break;
        case ptkManualUforI:
            xl = MTMin, xu = MTMax, xCaption = "I, А", yCaption = "U, В";
            break;
        case ptkManualUforFi:
            xl = MTMin, xu = MTMax, yCaption = "S, ВА  U=var";
            break;
        case ptkManualIforFi:
            xl = MTMin, xu = MTMax, yCaption = "S, ВА  I=var";
            break;
        default:
            return;
    }
    const TMasCoord& pts = res->Points;
    // Starting at 0 keeps the zero line in the plot: values 20, 35, 30 give a range of 0 to 35,
    // matching the fixed "0" caption.
    double yl = 0, yu = pts.front().Y;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) yl = std::min(yl, pts[i].Y);
        yu = std::max(yu, pts[i].Y);
    }
    // An empty range (one point, equal ends, every S 0) is drawn over one unit.
    if (!(xu > xl)) xu = xl + 1;
    if (!(yu > yl)) yu = yl + 1;

    const TPictureColors col = PictureColors(Colors, report);
    FillBackground(c, w, h, col.Background);
    Line(c, {0, h - 20}, {w, h - 20}, col.Axes);
    Line(c, {30, 0}, {30, h}, col.Axes);
    Line(c, {w - 30, 0}, {w - 30, h}, col.Axes);

    const int th = c.TextHeight("0");
    const std::string upper = FormatFixed(xu, 2);
    Text(c, 32, h - 18, FormatFixed(xl, 2), col.Text);
    Text(c, w - 32 - c.TextWidth(upper), h - 18, upper, col.Text);
    Text(c, w - 25, h - th - 22, xCaption, col.Text);
    Text(c, 1, h - th - 22, "0", col.Text);
    Text(c, 1, 33 - th, FormatFixed(yu, 2), col.Text);
    Text(c, 32, 2, yCaption, col.Text);

    // The margins are 30 pixels on each side, 20 below and 35 above. In 400 x 300 with X 0 to 5
    // and Y 0 to 35, kx is 68 and ky is 7, so the point (2.5, 35) lands at (200, 35), just under
    // the upper Y caption.
    const double kx = (w - 60) / (xu - xl), ky = (h - 55) / (yu - yl);
    std::vector<TPoint> line;
    line.reserve(pts.size());
    for (const TCoord& p : pts)
        line.push_back({30 + Px((p.X - xl) * kx), h - Px((p.Y - yl) * ky) - 20});
    c.pen = {col.Curve, 1, PenStyle::Solid, PenMode::Copy};
    c.Polyline(line);
}

void TDataPowerRele::DrawZoneMessages(Canvas& c, int w, int h) const {
    FillBackground(c, w, h, ConfigGraph.BackgroundColor);
    const auto& lines = ParamZona.Messages;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are 15 pixels apart, with 10 more after the third to set the first three off as a
        // block: 5, 20, 35, then 60, 75.
        const int y = static_cast<int>(15 * i + (i <= 2 ? 5 : 15));
        Text(c, 5, y, lines[i], ConfigGraph.TextColor);
    }
}
