#pragma once
// The common part of the protection zones on the impedance (R-X) plane.
//
// R is the horizontal coordinate (X of a TDrawPoint), the reactance X the vertical one (its
// Y). Resistances and reactances are in ohms, angles in degrees counter-clockwise from the +R
// axis, times in seconds. The polygon of a zone and its tolerance outlines are derived data:
// every operation that needs them rebuilds them from the fields, the scale and the line angle.

#include <cstdint>
#include <string>

#include "graphlib/drawing/PolygonW.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

/// Zone kinds (ZoneType).
enum : int32_t { kZoneTripping = 0, kZoneExtended = 1, kZoneStarting = 2, kZoneNonTripping = 3 };

/// Fault-loop sets (FaultLoop); kFaultLoopAll is the default.
enum : int32_t {
    kFaultLoopSinglePhase = 0,
    kFaultLoopPhaseToPhase = 1,
    kFaultLoopAll = 2,
    kFaultLoopAN = 3,
    kFaultLoopBN = 4,
    kFaultLoopCN = 5,
    kFaultLoopAB = 6,
    kFaultLoopBC = 7,
    kFaultLoopCA = 8,
    kFaultLoopThreePhase = 9,
};

/// The name of zone kind 0..3 ("Отключающая" ...); Text is left unchanged for any other value.
void GetZoneTypeName(int32_t Kind, std::string& Text);
/// The name of fault-loop set 0..9 ("Однофазные" ...); Text is left unchanged for any other
/// value.
void GetFaultLoopName(int32_t Loop, std::string& Text);
/// True when a zone of fault-loop set Loop sees fault type FaultType (0 three-phase, 1 AB,
/// 2 BC, 3 CA, 4 AN, 5 BN, 6 CN); fault type -1 (any fault) matches every set. False for any
/// pair not in the table.
bool IsFaultLoopForType(int32_t FaultType, int32_t Loop);

/// The common part of a zone: its name, kind, fault loops, trip time and tolerances, drawn as
/// a polygon with tolerance outlines outside and inside it.
class TZonaGeneral : public TPolygonW {
public:
    std::string Name;
    bool Active = true;  // inactive zones are never drawn, searched or counted in bounds
    TColor Colour = clLime;
    ::PenStyle PenStyle = ::PenStyle::Solid;  // pen style of the outline
    double TripTime = 0;                      // [s]
    int32_t FaultLoop = kFaultLoopAll;
    double ZTolRel = 0;    // [%] of the reach along the line angle
    double ZTolAbs = 0;    // [ohm]
    double TTolPlus = 0;   // [s] added to the trip time for the upper time limit
    double TTolMinus = 0;  // [s]
    double TTolRel = 0;    // [%] of the trip time
    int32_t ZoneType = kZoneTripping;
    /// The zone number a TESTOBJECT RIO file gives; not copied by Assign, not stored in files.
    int32_t Index = 0;

    using TPolygonW::BuildOutline;
    /// Rebuilds the polygon (coordinates multiplied by Scale about the origin) and, unless
    /// BareShape, the tolerance width at LineAngle [degrees] and both tolerance outlines.
    virtual void BuildOutline(double Scale, double LineAngle) = 0;
    /// False when the zone has no shape to draw (an ellipse of reach 0, a polyline without
    /// elements).
    virtual bool HasShape() const = 0;

    /// The polygon's bounds (with the outer outline when shown), widened to hold the origin.
    void GetBounds(TDrawBounds& bounds) const override;

    /// The larger of the reach of the current polygon along LineAngle times ZTolRel/100 (0
    /// when the line misses the polygon) and ZTolAbs.
    double CalcToleranceWidth(double LineAngle) const;

    /// Rebuilds the outline, then: (R, X) inside or on the outer tolerance outline when this
    /// zone shows its tolerances and has one, else inside or on the shape.
    bool ContainsPoint(double Scale, double LineAngle, double R, double X);
    /// The same on the outline built last (a search of many points builds it once).
    bool ContainsBuilt(double R, double X) const;
    /// On the outline built last: (R, X) is not inside the inner tolerance outline (or, when
    /// there is none, not inside the shape): the point lies in the zone's tolerance band.
    bool IsInBand(double R, double X) const;

    /// The zone alone, filling a Width x Height box: background, axes through the origin and
    /// the bare shape (no tolerance outlines). Nothing at all without a shape.
    void PaintPreview(Canvas& canvas, int Width, int Height, TColor BackgroundColour,
                      TColor AxisColour, double Scale, double LineAngle);

    /// The pen the zone is drawn with: Colour, width 1, its pen style.
    TDrawPen ZonePen() const { return MakeDrawPen(Colour, 1, PenStyle); }

protected:
    /// Copies the common fields (not Index) and ShowTolerance.
    void AssignGeneral(const TZonaGeneral& Source);
    /// Unless BareShape: the tolerance width at LineAngle becomes both widths and the outer and
    /// inner outlines are rebuilt. With BareShape both outlines are emptied.
    void BuildToleranceOutlines(double LineAngle);
};
