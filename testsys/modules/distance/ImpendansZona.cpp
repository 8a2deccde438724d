/*
 * Keeps the test points and settings of the impedance plane and moves them to and from a byte
 * stream. Write fixes the field order and Read follows it exactly, gathering everything in local
 * variables before it touches the object. The other methods work on the point lists, whose points
 * are owned through unique pointers. Zones.Points holds separate copies for display, in the same
 * order as the list shown, so a change to a list reaches the plane only where the code mirrors it
 * or the copies are rebuilt.
 */
#include "testsys/modules/distance/ImpendansZona.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "testsys/shell/config/ConfigGeneral.h"

namespace {

constexpr size_t kStoredPointSize = 16;  // R, X

double Finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// A stored run time: the default when it is no number, else within 0..limit.
double RunTime(double x, double byDefault, double limit) {
    // Tested before the clamp, because NaN would pass through it. Infinity therefore gives the
    // default and not the limit.
    if (!std::isfinite(x)) return byDefault;
    return std::clamp(x, 0.0, limit);
}

double UsableRatio(double k) {
    return std::isfinite(k) && k > 0 ? k : 1.0;
}

// The zone-set block read into `from` goes over to `into` as TZonaData::Read would put it.
void TakeZoneBlock(TZonaData& into, TZonaData& from) {
    into.TakeZones(from);
    into.ZTolRel = from.ZTolRel;
    into.ZTolAbs = from.ZTolAbs;
    into.TTolPlus = from.TTolPlus;
    into.TTolMinus = from.TTolMinus;
    into.TTolRel = from.TTolRel;
    into.ShowTolerance = from.ShowTolerance;
    // Comes after the zones and the flag are in place, since it applies the one to the other.
    into.ApplyShowTolerance();
    into.AutoScale = from.AutoScale;
    into.Bounds = from.Bounds;
    into.PrevBounds = from.Bounds;
}

}  // namespace

TImpendansZona::TImpendansZona() {
    // An array of bool has no initial values of its own, so without this the column flags would be
    // indeterminate.
    GridColumns.fill(true);
}

void TImpendansZona::Write(ByteWriter& w) const {
    Zones.Write(w);
    w.Bool(AutoScale);
    w.F64(Bounds.MinX);
    w.F64(Bounds.MinY);
    w.F64(Bounds.MaxX);
    w.F64(Bounds.MaxY);
    // From here to the print colours the block takes 6 x 4 + 11 + 1 + 4 x 4 = 52 bytes, the
    // kDisplayBlockSize that Read asks for. A field added here changes that size.
    for (TColor c :
         {ColorUntested, ColorPassed, ColorFailed, ColorUndecided, ColorTestPoint, ColorSelected})
        w.I32(c);
    for (bool b : GridColumns) w.Bool(b);
    w.U8(DisplayPadding);
    for (TColor c : {ColorUntestedPrint, ColorPassedPrint, ColorFailedPrint, ColorUndecidedPrint})
        w.I32(c);
    w.F64(Tmax);
    w.F64(Tpause);
    w.I32(CheckMode);
    // Only coordinates are stored. Fault types, expected zones and results have to be worked out
    // again after reading, and SinglePoints is not written at all.
    for (const TPointKZList& list : PointLists) {
        w.I32(static_cast<int32_t>(list.size()));
        for (const auto& p : list) {
            w.F64(p->R);
            w.F64(p->X);
        }
    }
    w.Bool(ZonesPrimary);
}

void TImpendansZona::Read(ByteReader& r, int32_t mode) {
    // Everything is read aside first; the object changes only when the whole stream was read.
    TZonaData zones;
    zones.Read(r);
    const bool autoScale = r.Bool();
    TDrawBounds bounds;
    bounds.MinX = Finite(r.F64());
    bounds.MinY = Finite(r.F64());
    bounds.MaxX = Finite(r.F64());
    bounds.MaxY = Finite(r.F64());
    // Checks for the whole display block at once, before its first field is read.
    r.Need(kDisplayBlockSize);
    std::array<TColor, 6> screen{};
    for (TColor& c : screen) c = r.I32();
    std::array<bool, kPointGridColumns> columns{};
    for (bool& b : columns) b = r.Bool();
    const uint8_t padding = r.U8();
    std::array<TColor, 4> print{};
    for (TColor& c : print) c = r.I32();
    const double tmax = RunTime(r.F64(), 5.0, kTmaxLimit);
    const double tpause = RunTime(r.F64(), 2.0, kTpauseLimit);
    const int32_t checkMode = r.I32();
    std::array<TPointKZList, kFaultTypeLists> lists;
    for (TPointKZList& list : lists) {
        // The count is held against the bytes left at 16 per point, so a damaged count fails here
        // and not in a huge reserve.
        const int32_t n = r.Count(kStoredPointSize);
        list.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            auto p = std::make_unique<TPointKZ>();
            p->R = Finite(r.F64());
            p->X = Finite(r.F64());
            list.push_back(std::move(p));
        }
    }
    // The older layout lacks this flag, so the object's present value is kept.
    const bool zonesPrimary = mode >= 2 ? r.Bool() : ZonesPrimary;

    // No stream access follows, so a read error can no longer leave the object half changed.
    TakeZoneBlock(Zones, zones);
    AutoScale = autoScale;
    Bounds = bounds;
    ColorUntested = screen[0];
    ColorPassed = screen[1];
    ColorFailed = screen[2];
    ColorUndecided = screen[3];
    ColorTestPoint = screen[4];
    ColorSelected = screen[5];
    GridColumns = columns;
    DisplayPadding = padding;
    ColorUntestedPrint = print[0];
    ColorPassedPrint = print[1];
    ColorFailedPrint = print[2];
    ColorUndecidedPrint = print[3];
    Tmax = tmax;
    Tpause = tpause;
    CheckMode = checkMode;
    // Points are added behind existing ones; a caller that wants a replacement has to empty the
    // lists first.
    for (size_t i = 0; i < kFaultTypeLists; ++i)
        for (auto& p : lists[i]) PointLists[i].push_back(std::move(p));
    ZonesPrimary = zonesPrimary;
}

TPointKZList* TImpendansZona::GetPointList(TFaultType faultType) {
    if (CheckMode == kCheckSinglePoint) return &SinglePoints;
    // Negative types are refused before the cast to size_t, which would turn them into huge
    // indices.
    if (faultType < 0 || faultType >= static_cast<TFaultType>(kFaultTypeLists)) return nullptr;
    return &PointLists[static_cast<size_t>(faultType)];
}

void TImpendansZona::FreePoints(TPointKZList* list) {
    if (list) list->clear();
}

void TImpendansZona::ResetResults(TPointKZList* list, int32_t fromIndex) {
    // A start beyond the end changes nothing. Coordinates, fault type and expected zones stay, so
    // the points can be run again.
    if (!list || fromIndex < 0) return;
    for (size_t i = static_cast<size_t>(fromIndex); i < list->size(); ++i) {
        TPointKZ& p = *(*list)[i];
        p.RealZone = TNZona{};
        p.Result = kPointNotTested;
        p.Tripped = false;
    }
}

void TImpendansZona::SortByFaultType(TPointKZList& list) {
    std::vector<TZonaPointKZ>& shown = Zones.Points;
    // Insertion sort: stable, and every exchange is mirrored on the plane's points.
    for (size_t i = 1; i < list.size(); ++i) {
        // The strict comparison keeps equal types in order: 2, 1, 1 becomes 1, 2, 1 and then 1, 1,
        // 2, with the two 1s never exchanged.
        for (size_t j = i; j > 0 && list[j - 1]->FaultType > list[j]->FaultType; --j) {
            std::swap(list[j - 1], list[j]);
            // The plane may hold fewer points than the list; exchanges beyond its end are skipped.
            if (j < shown.size()) std::swap(shown[j - 1], shown[j]);
        }
    }
}

// Call it once per switch, after the configuration has changed, because a second call scales
// again. With a KZ of 20 an R of 2 becomes 40 in primary, and switching back gives 2.
void TImpendansZona::SwitchPrimarySecondary(const TConfigGeneral* config) {
    if (!config) return;
    const bool primary = config->Primary;
    const double kz = UsableRatio(config->KZ);
    const double ku = UsableRatio(config->KU);
    const double ki = UsableRatio(config->KI);
    // A value too large to scale stays as it is rather than becoming infinite.
    auto scale = [primary](double& x, double k) {
        const double y = primary ? x * k : x / k;
        if (std::isfinite(y)) x = y;
    };
    auto convert = [&](TPointKZList& list) {
        for (auto& p : list) {
            scale(p->R, kz);
            scale(p->X, kz);
            TFixedParamBlock& b = p->FixedBlock;
            scale(b.FixedZS, kz);
            scale(b.SetCurrent, ki);
            scale(b.RealCurrent, ki);
            scale(b.SetVoltage, ku);
            scale(b.RealVoltage, ku);
        }
    };
    // Both kinds of list are converted whatever the check mode, so changing the mode later does
    // not mix units. The plane's copies keep their old values until RefreshPlanePoints runs.
    convert(SinglePoints);
    for (TPointKZList& list : PointLists) convert(list);
}
