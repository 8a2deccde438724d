#pragma once
// The parameters of a zone-determination test of the distance object: a search line on the
// impedance plane (abs(Z0) at the angle φ0, stepped by Δφ), a fixed test current, the contact
// to watch and the zones to determine. The object file stores them after the impedance-plane
// data; no run reads them.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ByteStream.h"
#include "testsys/shell/config/DataObject.h"

class TConfigGeneral;
class TVectDiagramDyst;

/// One zone to determine.
class TParamZone {
public:
    static constexpr size_t kStreamSize = 29;

    bool Active = true;   // the zone takes part (mark in the grid)
    int32_t LoopSet = 0;  // fault-loop set 0..9 (GetFaultLoopName)
    double TripTime = 0;  // [s]
    double TolZ = 0;      // [ohm] impedance tolerance
    double TolT = 0;      // [%] time tolerance

    /// Copies the five fields.
    void Assign(const TParamZone& source) { *this = source; }
};

/// Zone-determination parameters.
class TDataAutoZones : public TGeneral {
public:
    double ZoneReachMax = 0;     // [ohm] abs(Z0), never above Unom / FixedCurrent
    double SearchAngle = 0;      // [deg] φ0, -360..360
    double SearchAngleStep = 0;  // [deg] Δφ, -360..360
    double FixedCurrent = 0;     // [A] 0 .. the test set's AC current maximum
    int32_t ContactNumber = 0;   // binary input 1..8 to watch, 0 none
    std::vector<std::unique_ptr<TParamZone>> Zones;
    /// The object's distance diagram (not owned); set by the object that holds both.
    TVectDiagramDyst* Diagram = nullptr;

    /// Four doubles, the contact, the zone count, then 29 bytes per zone (Active, LoopSet,
    /// TripTime, TolZ, TolT).
    void Write(ByteWriter& w) const;
    /// Reads what Write wrote; the zones are appended. A stream that ends early or holds a
    /// count it cannot hold is a ReadError that leaves the object as it was; a number that is
    /// not finite reads as 0.
    void Read(ByteReader& r);

    /// The reach limit Unom / FixedCurrent (Unom the configuration's default AC voltage);
    /// false when that division fails (FixedCurrent 0).
    bool ReachLimit(const TConfigGeneral& config, double& limit) const;
    /// What the dialog does on opening and after a current edit: FixedCurrent lowered to the
    /// configuration's AC current maximum (after a current edit it is already within), then
    /// ZoneReachMax lowered to Unom / FixedCurrent, or 0 when that division fails.
    void ApplyLimits(const TConfigGeneral& config);
};
