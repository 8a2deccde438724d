/*
 * Models an overcurrent protection test: it turns the chosen fault type, current and angles into
 * vector diagrams for the pre-fault and fault regimes, and works out and judges the operate time
 * of each test point. The fault type drives both halves, since it selects the phases that carry
 * current and, through its group, the characteristic that becomes ActiveHIT. For a point the order
 * is SelectActiveCharacteristic, CalcPointTimes, the measurement, then EvaluatePoint, which
 * compares the measured time with the limits stored in the point. The characteristic references
 * name entries of Library, so code that empties or edits the library must also reset them.
 */
#include "testsys/modules/relays/ObjOvercurrent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kSamePointTolerance = 1e-6;  // [A]
// An end this close to a point of the grid (as a part of the step) is that point: the dialog's
// decimal values are not exact in binary, and 1.2 + 17 x 0.4 is not quite 8.
constexpr double kOnGridTolerance = 1e-6;

}  // namespace

// Indexed by FaultType, in the same order as the current table and the angle switch of
// BuildFaultRegime; a reordering has to be made in all three and in FaultTypeGroup.
const std::array<const char*, kOcFaultTypeCount> kOcFaultTypeNames = {
    "A - B - C", "A - B", "B - C", "C - A", "A - N", "B - N", "C - N", "Обратная", "Нулевая"};

// The three-phase fault (0) shares the group of the phase-to-phase faults. The -1 for an unknown
// code makes GroupAssignment return null, so the selection stays unchanged.
int32_t FaultTypeGroup(int32_t faultType) {
    if (faultType >= 0 && faultType <= 3) return ocGroupLL;
    if (faultType >= 4 && faultType <= 6) return ocGroupLN;
    if (faultType == 7) return ocGroupI2;
    if (faultType == 8) return ocGroupI0;
    return -1;
}

// Start 1.2, end 8 and step 0.4 give 18 points, the last exactly 8. With 0, 1 and 0.3 the list
// ends at 0.9, because an end off the grid is not added. A refused input leaves the list empty.
bool OvercurrentPointArray(double start, double end, double step, std::vector<double>& currents) {
    currents.clear();
    // The negated comparisons also refuse a NaN, for which a plain "start < 0" would be false and
    // let it through.
    if (!(start >= 0) || !(start <= end) || !(step > 0) || !std::isfinite(end)) return false;
    const double steps = (end - start) / step;
    // Tested while still a double: a tiny step can give a quotient too large to convert to size_t.
    if (steps >= static_cast<double>(kMaxPointArray)) return false;
    // Each point is counted from the start, not added up: repeated addition drifts past the end.
    const auto count = static_cast<size_t>(std::floor(steps + kOnGridTolerance)) + 1;
    currents.reserve(count);
    for (size_t k = 0; k < count; ++k) currents.push_back(start + static_cast<double>(k) * step);
    if (std::fabs(currents.back() - end) <= kOnGridTolerance * step) currents.back() = end;
    return true;
}

// ---- colours ---------------------------------------------------------------------------------

TColorsOC TColorsOC::Defaults() {
    TColorsOC c;
    c.SetItem(occCurve, 0x0000FF00);
    c.SetItem(1, 0);
    c.SetItem(occBand, 0x0000FF00);
    c.SetItem(3, 2);
    c.SetItem(occPoints, 0x0000FFFF);
    c.SetShowPointTimes(true);
    c.SetItem(occTestCurrent, 0x000000FF);
    c.SetItem(occSelectedPoint, 0x00FFFF00);
    c.SetItem(occPass, 0x0000FF00);
    c.SetItem(occFail, 0x000000FF);
    c.SetItem(occUndetermined, 0x0000FFFF);
    for (int k = 0; k < 8; ++k) c.SetColumnVisible(k, true);
    c.SetItem(occReportCurve, 0x00008000);
    c.SetItem(occReportBand, 0x00008000);
    c.SetItem(occReportPoints, 0x00000000);
    c.SetItem(occReportPass, 0x00008000);
    c.SetItem(occReportFail, 0x000000FF);
    c.SetItem(occReportUndetermined, 0x0000FFFF);
    return c;
}

// Cells are four bytes, low byte first, whatever the byte order of the machine: 00 FF 00 00 reads
// as 0x0000FF00. An index outside the block gives 0, which a valid cell may hold too.
TColor TColorsOC::Item(int item) const {
    if (item < 0 || item >= kColorsOCItems) return 0;
    const size_t at = static_cast<size_t>(item) * 4;
    return static_cast<TColor>(uint32_t(Raw[at]) | uint32_t(Raw[at + 1]) << 8 |
                               uint32_t(Raw[at + 2]) << 16 | uint32_t(Raw[at + 3]) << 24);
}

void TColorsOC::SetItem(int item, TColor color) {
    if (item < 0 || item >= kColorsOCItems) return;
    const size_t at = static_cast<size_t>(item) * 4;
    const auto v = static_cast<uint32_t>(color);
    for (size_t k = 0; k < 4; ++k) Raw[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

bool TColorsOC::ColumnVisible(int kind) const {
    return kind >= 0 && kind < 8 && Raw[4 * occColumnFlags + static_cast<size_t>(kind)] != 0;
}

// The eight flags are single bytes that fill two colour cells from occColumnFlags on, so a SetItem
// on either of those cells would overwrite four flags at once.
void TColorsOC::SetColumnVisible(int kind, bool visible) {
    if (kind >= 0 && kind < 8)
        Raw[4 * occColumnFlags + static_cast<size_t>(kind)] = visible ? 1 : 0;
}

TColor TColorsOC::ResultColor(TPointResult result, bool forReport) const {
    switch (result) {
        case ocFail:
            return Item(forReport ? occReportFail : occFail);
        case ocPass:
            return Item(forReport ? occReportPass : occPass);
        case ocUndetermined:
            return Item(forReport ? occReportUndetermined : occUndetermined);
        // Untested points, and any code without a case above, take the colour of plain points.
        default:
            return Item(forReport ? occReportPoints : occPoints);
    }
}

// ---- the object ------------------------------------------------------------------------------

TObjOvercurrent::TObjOvercurrent() {
    // SetDefaults does not touch the diagrams, so their ranges are set here; the Build methods
    // fill in the vectors later.
    FaultRegime.SetRangeFromConfig(true);
    PreFaultRegime.SetRangeFromConfig(true);
    SetDefaults();
}

TObjOvercurrent::~TObjOvercurrent() = default;

// Discards the points and the whole library as well as the settings. Config, ShownGroup and both
// diagrams keep what they hold.
void TObjOvercurrent::SetDefaults() {
    Tolerance.CurrentPercent = 10;
    Tolerance.CurrentAbs = 0.1;
    Tolerance.TimePercent = 3;
    Tolerance.TimeAbs = 0.1;
    Tolerance.Reserved = {};
    Tolerance.TimeThreshold = 0;
    Tolerance.TimePercent2 = 0;
    Tolerance.TimeAbs2 = 0;
    Directional = false;
    CTDirection = 0;
    VTDirection = 1;
    FaultType = 0;
    // Phase voltage of a 100 V phase-to-phase system, about 57.7 V.
    PhaseVoltage = 100 / std::numbers::sqrt3;
    CurrentAngle = -30;
    MaxTime = 200;
    PauseTime = 0.5;
    ScaleType = 0;
    Units = 0;
    TestCurrent = 0;
    PreFaultCurrent = 1.0;
    PreFaultAngle = -30;
    PreFaultTime = 0;
    Colors = TColorsOC::Defaults();
    Points.clear();
    Library.clear();
    ShownHIT = ActiveHIT = HitLN = HitLL = HitI2 = HitI0 = nullptr;
}

// Clears from fromIndex to the end, a negative index meaning all points: with five points and
// index 2, points 0 and 1 keep their results. HasResults drops in either case, and the expected
// times stay.
void TObjOvercurrent::ClearResults(int fromIndex) {
    HasResults = false;
    for (size_t k = static_cast<size_t>(std::max(fromIndex, 0)); k < Points.size(); ++k) {
        Points[k].TimeMeasured = 0;
        Points[k].Result = ocNotTested;
        Points[k].OperatedBeforeFault = false;
    }
}

void TObjOvercurrent::ClearLibrary() {
    Library.clear();
    ShownHIT = ActiveHIT = HitLN = HitLL = HitI2 = HitI0 = nullptr;
}

// ---- regimes ---------------------------------------------------------------------------------

void TObjOvercurrent::BuildFaultRegime() {
    // An unknown fault type leaves the previous regime in place; the check also guards the table
    // index below.
    if (FaultType < 0 || FaultType >= kOcFaultTypeCount) return;
    TVectDiagramGeneral& r = FaultRegime;
    const double i = TestCurrent, phi = CurrentAngle, u = PhaseVoltage;

    // Voltages: healthy phase voltages for a directional protection, none otherwise.
    std::array<double, 3> uAngles{0, -120, 120};
    // Negative sequence: B and C change places, matching the rotation given to the currents in
    // case 7.
    if (FaultType == 7) uAngles = {0, 120, -120};
    // Zero sequence: the three voltages are in phase, as are the currents in case 8.
    if (FaultType == 8) uAngles = {0, 0, 0};
    for (int k = 0; k < 3; ++k) r.Phase(k).SetValue(Directional ? u : 0);
    for (int k = 0; k < 3; ++k)
        r.Phase(k).SetAngle(Directional ? uAngles[static_cast<size_t>(k)] : 0);

    TVector& ia = r.Ia;
    TVector& ib = r.Ib;
    TVector& ic = r.Ic;
    // One row per fault type, columns A, B, C: row 2 (B - C) feeds phases B and C and leaves A at
    // zero.
    static constexpr std::array<std::array<bool, 3>, kOcFaultTypeCount> kOn = {
        {{true, true, true},
         {true, true, false},
         {false, true, true},
         {true, false, true},
         {true, false, false},
         {false, true, false},
         {false, false, true},
         {true, true, true},
         {true, true, true}}};
    const auto& on = kOn[static_cast<size_t>(FaultType)];
    ia.SetValue(on[0] ? i : 0);
    ib.SetValue(on[1] ? i : 0);
    ic.SetValue(on[2] ? i : 0);
    // Angles in order Ia, Ib, Ic: a column that refers to Ia (or Ib) takes the angle that
    // phase holds after it was set.
    switch (FaultType) {
        case 0:
            ia.SetAngle(phi);
            ib.SetAngle(ia.Angle - 120);
            ic.SetAngle(ia.Angle + 120);
            break;
        case 1:
            // CurrentAngle counts from the voltage of the faulted loop, and Uab leads Ua by 30
            // degrees. With -30 the current Ia lies at 0, 30 degrees behind Uab, and Ib returns it
            // at -180.
            ia.SetAngle(phi + 30);
            ib.SetAngle(ia.Angle - 180);
            ic.SetAngle(0);
            break;
        case 2:
            ia.SetAngle(0);
            // Ubc lies at -90 degrees, so an angle of -30 puts Ib at -120.
            ib.SetAngle(phi + 30 - 120);
            ic.SetAngle(ib.Angle - 180);
            break;
        case 3:
            ia.SetAngle(phi + 30);
            ib.SetAngle(0);
            ic.SetAngle(ia.Angle - 180);
            break;
        case 4:
            ia.SetAngle(phi);
            ib.SetAngle(0);
            ic.SetAngle(0);
            break;
        case 5:
            ia.SetAngle(0);
            // The angle counts from the phase's own voltage, here Ub at -120 degrees.
            ib.SetAngle(phi - 120);
            ic.SetAngle(0);
            break;
        case 6:
            ia.SetAngle(0);
            ib.SetAngle(0);
            ic.SetAngle(phi + 120);
            break;
        case 7:
            ia.SetAngle(phi);
            ib.SetAngle(ia.Angle + 120);
            ic.SetAngle(ia.Angle - 120);
            break;
        case 8:
            // Equal currents in phase add up in the neutral: 1 A per phase gives a residual
            // current of 3 A.
            ia.SetAngle(phi);
            ib.SetAngle(phi);
            ic.SetAngle(phi);
            break;
        default:
            break;
    }
}

// A balanced three-phase load whatever the fault type. Its voltage is the configuration's default,
// not the PhaseVoltage used for the fault.
void TObjOvercurrent::BuildPreFaultRegime() {
    TVectDiagramGeneral& r = PreFaultRegime;
    const double u = Directional ? Config.RangeAC.URange.Default : 0;
    const std::array<double, 3> shift{0, -120, 120};
    for (int k = 0; k < 3; ++k) r.Phase(k).SetValue(u);
    for (int k = 0; k < 3; ++k)
        r.Phase(k).SetAngle(Directional ? shift[static_cast<size_t>(k)] : 0);
    // Phase(0) to Phase(2) took the voltages; the currents follow at 3 to 5.
    for (int k = 0; k < 3; ++k) r.Phase(3 + k).SetValue(PreFaultCurrent);
    r.Ia.SetAngle(PreFaultAngle);
    r.Ib.SetAngle(r.Ia.Angle - 120);
    r.Ic.SetAngle(r.Ia.Angle + 120);
}

// ---- characteristics -------------------------------------------------------------------------

THITRef* TObjOvercurrent::GroupAssignment(int32_t group) {
    // Returns the address of the reference itself, so a caller can assign the group's
    // characteristic as well as read it.
    switch (group) {
        case ocGroupLN:
            return &HitLN;
        case ocGroupLL:
            return &HitLL;
        case ocGroupI2:
            return &HitI2;
        case ocGroupI0:
            return &HitI0;
        default:
            return nullptr;
    }
}

// A known group without an assignment sets ActiveHIT to null, and points then become undetermined.
// Run it after a change of FaultType or of an assignment, before CalcPointTimes.
void TObjOvercurrent::SelectActiveCharacteristic() {
    if (THITRef* a = GroupAssignment(FaultTypeGroup(FaultType))) ActiveHIT = *a;
}

// Follows ShownGroup, not the fault type, so the characteristic on display can differ from the one
// under test.
void TObjOvercurrent::SelectShownCharacteristic() {
    if (THITRef* a = GroupAssignment(ShownGroup)) ShownHIT = *a;
}

// Compares addresses: an equal copy of a characteristic is not found.
int TObjOvercurrent::IndexOfCharacteristic(const TDataComplexHIT* hit) const {
    if (!hit) return -1;
    for (size_t k = 0; k < Library.size(); ++k)
        if (Library[k].get() == hit) return static_cast<int>(k);
    return -1;
}

// For use after entries leave Library. The result reports lost group assignments only; ShownHIT
// and ActiveHIT are emptied without affecting it.
bool TObjOvercurrent::DropMissingAssignments() {
    bool dropped = false;
    for (THITRef* a : {&HitLN, &HitLL, &HitI2, &HitI0})
        if (*a && a->IndexIn(Library) < 0) {
            *a = nullptr;
            dropped = true;
        }
    for (THITRef* a : {&ShownHIT, &ActiveHIT})
        if (a->IndexIn(Library) < 0) *a = nullptr;
    return dropped;
}

void TObjOvercurrent::GetFaultTypeName(std::string& name) const {
    if (FaultType >= 0 && FaultType < kOcFaultTypeCount)
        name = kOcFaultTypeNames[static_cast<size_t>(FaultType)];
}

// ---- points ----------------------------------------------------------------------------------

void TObjOvercurrent::SortPoints() {
    // A current that is no number orders after every number, so the order stays strict.
    std::stable_sort(Points.begin(), Points.end(),
                     [](const TPointITRange& a, const TPointITRange& b) {
                         // Currents 3, NaN, 1 become 1, 3, NaN; points of equal current keep their
                         // order.
                         if (std::isnan(a.Current)) return false;
                         return std::isnan(b.Current) || a.Current < b.Current;
                     });
}

// The first point less than 1e-6 A away: 2.0000005 finds a point at 2, 2.000002 does not.
int TObjOvercurrent::FindPoint(double value) const {
    for (size_t k = 0; k < Points.size(); ++k)
        if (std::fabs(Points[k].Current - value) < kSamePointTolerance) return static_cast<int>(k);
    return -1;
}

void TObjOvercurrent::CalcPointTimes(TPointITRange& p) const {
    // -1 means that no operation is expected; EvaluatePoint tests for exactly this value.
    p.TimeNom = p.TimeMin = p.TimeMax = -1;
    if (!ActiveHIT) return;
    const double iNom = NominalCurrent();
    double nom = -1, tMin = -1, tMax = -1, unused = -1;
    // Each call evaluates one curve and keeps one output: the nominal time here, the longest time
    // from the upper band, the shortest from the lower band. The other outputs go to a dummy.
    ActiveHIT->CalcTimeForCurrent(hmNominal, Tolerance, p.Current, iNom, MaxTime, true, nom, unused,
                                  unused);
    ActiveHIT->CalcTimeForCurrent(hmUpperBand, Tolerance, p.Current, iNom, MaxTime, true, unused,
                                  unused, tMax);
    ActiveHIT->CalcTimeForCurrent(hmLowerBand, Tolerance, p.Current, iNom, MaxTime, true, unused,
                                  tMin, unused);
    // An infinite or undefined time becomes -1 too, so that EvaluatePoint can compare the limits.
    const auto finite = [](double t) { return std::isfinite(t) ? t : -1.0; };
    p.TimeNom = finite(nom);
    p.TimeMax = finite(tMax);
    p.TimeMin = finite(tMin);
}

// Relies on the limits left by CalcPointTimes; after a change of characteristic or tolerance they
// must be computed again first.
void TObjOvercurrent::EvaluatePoint(TPointITRange& p) const {
    if (!ActiveHIT) {
        p.Result = ocUndetermined;
        return;
    }
    // Zero, as ClearResults leaves it, or less means that no operation was measured.
    const double t = p.TimeMeasured;
    const bool minSet = p.TimeMin >= 0, maxSet = p.TimeMax >= 0;
    const bool minNone = p.TimeMin == -1, maxNone = p.TimeMax == -1;
    // Tested first, so that a measured time inside the band cannot turn this case into a pass.
    if (p.OperatedBeforeFault) {
        // The protection operated on the pre-fault regime, before the fault was applied.
        p.Result = ocFail;
    } else if (t > 0) {
        // With limits 0.9 and 1.1 s, 1.0 s passes and 1.2 s fails. With no upper limit, any time
        // from 0.9 s on passes. An upper limit without a lower one stays undetermined.
        if (minNone && maxNone)
            p.Result = ocFail;  // no operation expected
        else if (minSet && maxNone)
            p.Result = t >= p.TimeMin ? ocPass : ocFail;
        else if (minSet && maxSet)
            p.Result = t >= p.TimeMin && t <= p.TimeMax ? ocPass : ocFail;
        else
            p.Result = ocUndetermined;
    } else {
        // No operation: expected when the slow edge of the band does not operate either.
        p.Result = maxNone ? ocUndetermined : ocFail;
    }
}

// Both ends count as in range, zero current included.
bool TObjOvercurrent::PointInRange(const TPointITRange& p) const {
    return std::isfinite(p.Current) && p.Current >= 0 && p.Current <= MaxCurrent();
}

// ---- units -----------------------------------------------------------------------------------

double TObjOvercurrent::RelativeUnit() const {
    // Nominal current 5 A and first stage 1.2 give a unit of 6 A, so 12 A is shown as 2. Without a
    // characteristic the unit is the nominal current.
    return NominalCurrent() * (ActiveHIT ? ActiveHIT->GetFirstStageCurrent() : 1.0);
}

double TObjOvercurrent::ToDisplayCurrent(double amperes) const {
    if (Units == 1) return amperes;
    const double unit = RelativeUnit();
    // A zero unit shows 0 instead of dividing by it.
    return unit != 0 ? amperes / unit : 0;
}

double TObjOvercurrent::FromDisplayCurrent(double value) const {
    // Inverts ToDisplayCurrent only while Units, the nominal current and ActiveHIT stay the same;
    // convert to amperes before changing any of them.
    return Units == 1 ? value : value * RelativeUnit();
}
