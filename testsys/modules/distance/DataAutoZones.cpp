/*
 * Stores the zone-determination parameters in a byte stream, reads them back and keeps the reach
 * within what voltage and current allow. Write and Read must keep the same field order, since the
 * stream carries no field names.
 */
#include "testsys/modules/distance/DataAutoZones.h"

#include <cmath>

#include "testsys/shell/config/ConfigGeneral.h"

namespace {

double Finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

}  // namespace

void TDataAutoZones::Write(ByteWriter& w) const {
    w.F64(ZoneReachMax);
    w.F64(SearchAngle);
    w.F64(SearchAngleStep);
    w.F64(FixedCurrent);
    w.I32(ContactNumber);
    w.I32(static_cast<int32_t>(Zones.size()));
    for (const auto& z : Zones) {
        w.Bool(z->Active);
        w.I32(z->LoopSet);
        w.F64(z->TripTime);
        w.F64(z->TolZ);
        w.F64(z->TolT);
    }
}

void TDataAutoZones::Read(ByteReader& r) {
    // Everything goes into locals first, and members change only after the last read, so a
    // ReadError midway leaves the object untouched.
    const double reach = Finite(r.F64());
    const double angle = Finite(r.F64());
    const double step = Finite(r.F64());
    const double current = Finite(r.F64());
    const int32_t contact = r.I32();
    // The count is checked against the size of one zone: 1 + 4 + 3 * 8 = 29 bytes.
    const int32_t n = r.Count(TParamZone::kStreamSize);
    std::vector<std::unique_ptr<TParamZone>> zones;
    zones.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        auto z = std::make_unique<TParamZone>();
        z->Active = r.Bool();
        z->LoopSet = r.I32();
        z->TripTime = Finite(r.F64());
        z->TolZ = Finite(r.F64());
        z->TolT = Finite(r.F64());
        zones.push_back(std::move(z));
    }
    ZoneReachMax = reach;
    SearchAngle = angle;
    SearchAngleStep = step;
    FixedCurrent = current;
    ContactNumber = contact;
    for (auto& z : zones) Zones.push_back(std::move(z));
}

// For example, 100 V and 5 A give a limit of 20 ohm.
bool TDataAutoZones::ReachLimit(const TConfigGeneral& config, double& limit) const {
    if (FixedCurrent == 0) return false;
    limit = config.RangeAC.URange.Default / FixedCurrent;
    return std::isfinite(limit);
}

void TDataAutoZones::ApplyLimits(const TConfigGeneral& config) {
    const double currentMax = config.RangeAC.IRange.Max;
    // The current is lowered first because the limit depends on it: at 100 V, cutting 20 A to 10 A
    // raises the limit from 5 to 10 ohm.
    if (FixedCurrent > currentMax) FixedCurrent = currentMax;
    double limit = 0;
    if (!ReachLimit(config, limit))
        ZoneReachMax = 0;
    else if (ZoneReachMax > limit)
        ZoneReachMax = limit;
}
