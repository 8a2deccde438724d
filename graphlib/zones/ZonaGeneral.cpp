/*
 * Holds what zones of every shape share: name and fault-loop tables, tolerance outlines, hit tests
 * and a stand-alone preview. A derived class fills Points in its BuildOutline and then calls
 * BuildToleranceOutlines, which measures the polygon and builds an outline on either side.
 * ContainsBuilt and IsInBand only read that result, so an outline must have been built since the
 * last change of the fields, scale or line angle.
 */
#include "graphlib/zones/ZonaGeneral.h"

#include <algorithm>
#include <array>

#include "graphlib/drawing/DrawGeometry.h"

namespace {

constexpr std::array<const char*, 4> kZoneTypeNames = {"Отключающая", "Расширенная", "Пусковая",
                                                       "Не отключающая"};

// Set 3 ends in the Cyrillic "А", sets 4 and 5 in the Latin "B" and "C".
constexpr std::array<const char*, 10> kFaultLoopNames = {
    "Однофазные",   "Междуфазные",    "Все виды",       "Однофазные А",   "Однофазные B",
    "Однофазные C", "Междуфазные AB", "Междуфазные BC", "Междуфазные CA", "Трехфазные"};

// Bit f set: the set sees fault type f (0 ABC, 1 AB, 2 BC, 3 CA, 4 AN, 5 BN, 6 CN).
constexpr std::array<uint8_t, 10> kFaultLoopTypes = {0b1110000, 0b0001111, 0b1111111, 0b0010000,
                                                     0b0100000, 0b1000000, 0b0000010, 0b0000100,
                                                     0b0001000, 0b0000001};

void Widen(TDrawBounds& b, double x, double y) {
    b.MinX = std::min(b.MinX, x);
    b.MinY = std::min(b.MinY, y);
    b.MaxX = std::max(b.MaxX, x);
    b.MaxY = std::max(b.MaxY, y);
}

}  // namespace

void GetZoneTypeName(int32_t Kind, std::string& Text) {
    if (Kind >= 0 && Kind < static_cast<int32_t>(kZoneTypeNames.size()))
        Text = kZoneTypeNames[Kind];
}

void GetFaultLoopName(int32_t Loop, std::string& Text) {
    if (Loop >= 0 && Loop < static_cast<int32_t>(kFaultLoopNames.size()))
        Text = kFaultLoopNames[Loop];
}

bool IsFaultLoopForType(int32_t FaultType, int32_t Loop) {
    // Checked before the -1 case, so an unknown set matches no fault type, not even "any fault".
    if (Loop < 0 || Loop >= static_cast<int32_t>(kFaultLoopTypes.size())) return false;
    if (FaultType == -1) return true;
    if (FaultType < 0 || FaultType > 6) return false;
    // Set 1 has the mask 0b0001111: shifted by 3 (CA) its lowest bit is 1, shifted by 4 (AN) it is
    // 0.
    return (kFaultLoopTypes[Loop] >> FaultType) & 1;
}

void TZonaGeneral::GetBounds(TDrawBounds& bounds) const {
    TPolygonW::GetBounds(bounds);
    Widen(bounds, 0, 0);
}

double TZonaGeneral::CalcToleranceWidth(double LineAngle) const {
    double reach = 0;
    // Needs Points to be built already. A reach of 20 with ZTolRel 5 gives 1 ohm, which wins over
    // a ZTolAbs of 0.5.
    const double relative = CalcPolygonReach(Points, LineAngle, reach) ? reach * ZTolRel / 100 : 0;
    return std::max(relative, ZTolAbs);
}

void TZonaGeneral::BuildToleranceOutlines(double LineAngle) {
    if (BareShape) {
        OuterOutline.clear();
        InnerOutline.clear();
        return;
    }
    const double width = CalcToleranceWidth(LineAngle);
    // Both widths must be set before the two calls below, which build the outlines from them.
    OuterWidth = width;
    InnerWidth = width;
    TPolygonW::BuildOutline(+1);
    TPolygonW::BuildOutline(-1);
}

bool TZonaGeneral::ContainsPoint(double Scale, double LineAngle, double R, double X) {
    BuildOutline(Scale, LineAngle);
    return ContainsBuilt(R, X);
}

bool TZonaGeneral::ContainsBuilt(double R, double X) const {
    if (ShowTolerance && OuterWidth > 0 && !OuterOutline.empty())
        return IsPointInPolygon(OuterOutline, R, X);
    return IsPointInPolygon(Points, R, X);
}

// A point far outside the zone also gives true, so the answer means "in the band" only for a point
// already found to be contained.
bool TZonaGeneral::IsInBand(double R, double X) const {
    if (InnerWidth > 0 && !InnerOutline.empty()) return !IsPointInPolygon(InnerOutline, R, X);
    return !IsPointInPolygon(Points, R, X);
}

void TZonaGeneral::PaintPreview(Canvas& canvas, int Width, int Height, TColor BackgroundColour,
                                TColor AxisColour, double Scale, double LineAngle) {
    if (!HasShape()) return;
    const bool savedBare = BareShape;
    // The flag makes BuildOutline empty the tolerance outlines. It is restored at the end, but the
    // outlines stay empty until the next BuildOutline.
    BareShape = true;
    BuildOutline(Scale, LineAngle);
    TDrawBounds b;
    GetBounds(b);
    const double spanR = b.MaxX - b.MinX, spanX = b.MaxY - b.MinY;
    // 20 pixels stay free on each side. A 240 x 140 box and spans of 10 by 10 give 20 and 10
    // pixels per ohm, and the smaller serves both axes to keep the shape undistorted. A zero span
    // leaves its own scale at 0 and does not limit the other.
    double sx = spanR > 0 ? std::max(0, Width - 40) / spanR : 0;
    double sy = spanX > 0 ? std::max(0, Height - 40) / spanX : 0;
    if (sx != 0 && sy != 0) sx = sy = std::min(sx, sy);

    canvas.brush = {BackgroundColour, BrushStyle::Solid};
    canvas.FillRect({0, 0, Width, Height});
    canvas.pen = ::Pen{AxisColour, 1, ::PenStyle::Solid, PenMode::Copy};
    const int x0 = RoundToPixel(-b.MinX * sx) + 20;
    const int y0 = Height - RoundToPixel(-b.MinY * sy) - 20;
    canvas.MoveTo(x0, 0);
    canvas.LineTo(x0, Height);
    canvas.MoveTo(0, y0);
    canvas.LineTo(Width, y0);

    // pixel x = (R - Rmin) * sx + 20, y = (Height - 20) - (X - Xmin) * sy
    const TDrawTransform t =
        MakeDrawTransform(20 - b.MinX * sx, Height - 20 + b.MinY * sy, sx, -sy);
    SetPen(ZonePen());
    SetBrush(MakeDrawBrush(clWhite, BrushStyle::Clear));
    Draw(canvas, t);
    BareShape = savedBare;
}

void TZonaGeneral::AssignGeneral(const TZonaGeneral& Source) {
    Name = Source.Name;
    Active = Source.Active;
    Colour = Source.Colour;
    PenStyle = Source.PenStyle;
    TripTime = Source.TripTime;
    FaultLoop = Source.FaultLoop;
    ZoneType = Source.ZoneType;
    ZTolRel = Source.ZTolRel;
    ZTolAbs = Source.ZTolAbs;
    TTolPlus = Source.TTolPlus;
    TTolMinus = Source.TTolMinus;
    TTolRel = Source.TTolRel;
    ShowTolerance = Source.ShowTolerance;
}
