#pragma once
// What the impedance-plane test of the distance object works on: the protection zones on the
// R-X plane, the test points of the set-of-points check (one list per fault type), the results
// of the single-point check, the run times Tmax and Tpause, and the display settings of the
// impedance page. The distance object file stores it after the fault model.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphlib/zones/ZonaData.h"
#include "platform/ByteStream.h"
#include "platform/Color.h"
#include "testsys/modules/distance/PointKZ.h"
#include "testsys/shell/config/DataObject.h"

class TConfigGeneral;

/// A list of owned test points.
using TPointKZList = std::vector<std::unique_ptr<TPointKZ>>;

/// Check mode of the impedance page.
enum : int32_t { kCheckSinglePoint = 0, kCheckPointSet = 1 };

/// Columns of the point grid (GridColumns): number, result, R, X, abs(Z), angle, expected zone,
/// real zone, set time, trip time, fixed parameter.
inline constexpr size_t kPointGridColumns = 11;

/// Zones, test points and page settings of the impedance-plane test. The trip lists of the
/// TGeneral part collect the trips of every impedance-plane run.
class TImpendansZona : public TGeneral {
public:
    /// Size of the stored display block: six screen colours, the 11 column flags, one padding
    /// byte, four print colours.
    static constexpr size_t kDisplayBlockSize = 52;
    static constexpr size_t kFaultTypeLists = 7;
    /// The longest Tmax and Tpause the page accepts [s].
    static constexpr double kTmaxLimit = 1000;
    static constexpr double kTpauseLimit = 100;

    TImpendansZona();
    TImpendansZona(const TImpendansZona&) = delete;
    TImpendansZona& operator=(const TImpendansZona&) = delete;

    TZonaData Zones;            // zones, plane bounds and scale, the points shown on the plane
    bool ZonesPrimary = false;  // the zone impedances are primary ohms
    bool AutoScale = false;     // the plane fits itself to the zones and points
    TDrawBounds Bounds;         // [ohm] Rmin, Xmin, Rmax, Xmax shown without AutoScale
    // ---- display block (stored as one 52-byte record) ----
    TColor ColorUntested = 0x00FFFF;                  // screen colour of result 0 (yellow)
    TColor ColorPassed = 0x00FF00;                    // result 1 (lime)
    TColor ColorFailed = 0x0000FF;                    // result -1 (red)
    TColor ColorUndecided = 0x00FFFF;                 // result 11 (yellow)
    TColor ColorTestPoint = 0x0000FF;                 // the current test point's cross (red)
    TColor ColorSelected = 0xFFFF00;                  // the point selected in the grid (aqua)
    std::array<bool, kPointGridColumns> GridColumns;  // visible columns of the point grid
    uint8_t DisplayPadding = 0;                       // the record's padding byte
    TColor ColorUntestedPrint = 0x000000;             // protocol colour of result 0 (black)
    TColor ColorPassedPrint = 0x008000;               // result 1 (green)
    TColor ColorFailedPrint = 0x0000FF;               // result -1 (red)
    TColor ColorUndecidedPrint = 0x00FFFF;            // result 11 (yellow)
    // ----
    int32_t CheckMode = kCheckSinglePoint;
    double Tmax = 5.0;    // [s] longest wait for a trip at one point of a set
    double Tpause = 2.0;  // [s] pause between two points of a set
    std::array<TPointKZList, kFaultTypeLists> PointLists;  // the set of points of fault type i
    TPointKZList SinglePoints;            // one entry per finished single-point run, in run order
    TPointKZList* CurrentList = nullptr;  // the list the page shows and runs (not owned)
    int32_t CoordDisplay = 0;  // values under the plane: 0 none, 1 phase, 2 line, 3 sequence
    bool ShowPower = false;    // P, Q, S under the plane as well
    bool TripEnded = false;    // run state: the test contact ended the wait at the point
    int32_t CurrentIndex = 0;  // run state: the point under test in CurrentList

    /// The zone set, Autoscale, Bounds, the display block, Tmax, Tpause, CheckMode, the seven
    /// set lists (count, then R and X of each point) and ZonesPrimary.
    void Write(ByteWriter& w) const;
    /// Reads what Write wrote; `mode` 1 (files before V5.1) has no trailing ZonesPrimary byte.
    /// Zones and points are appended. A stream that ends early or holds a count it cannot hold
    /// is a ReadError that leaves the object as it was. A Tmax or Tpause that is not finite
    /// reads as its default, one out of the page's range as the nearer limit; a coordinate
    /// that is not finite as 0.
    void Read(ByteReader& r, int32_t mode);

    /// The list in use: SinglePoints in single-point mode whatever the fault type, else the
    /// list of fault type 0..6; none for any other fault type.
    TPointKZList* GetPointList(TFaultType faultType);
    /// Frees every point of the list (nothing for none).
    static void FreePoints(TPointKZList* list);
    /// From fromIndex to the end: RealZone back to none (TripTime -1), Result 0, Tripped off.
    static void ResetResults(TPointKZList* list, int32_t fromIndex);
    /// Stable sort of the list by fault type, the zone set's shown points moved in step.
    void SortByFaultType(TPointKZList& list);

    /// After the configuration switched between primary and secondary values: R, X and the
    /// fixed block's FixedZS of every point by the impedance ratio, its currents by the CT
    /// ratio and its voltages by the VT ratio (multiplied in primary, divided in secondary).
    /// The zones stay: ZonesPrimary tells in which units they are.
    void SwitchPrimarySecondary(const TConfigGeneral* config);
};
