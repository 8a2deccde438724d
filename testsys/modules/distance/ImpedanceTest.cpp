/*
 * Carries a test point from its expected zones to its printed line. FindExpectedZones has to run
 * first, since it gives each point the fault type and expected zones that EvaluatePoint judges
 * against. The contact functions turn a list of contact changes into a trip time, with -1 standing
 * for no trip, and EvaluatePoint turns that time into a real zone and a result.
 * RefreshPlanePoints, PointGridRow and PointReportLine then only read the point to show it on the
 * plane, in the grid and in the protocol.
 */
#include "testsys/modules/distance/ImpedanceTest.h"

#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "platform/CodePage.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kRow = 5.5;
constexpr double kTableLeft = 4;
constexpr double kTableWidth = 186;
// Value labels stand 7 pixels of the form to the right of their captions.
constexpr double kValueGap = 7 * 25.4 / 96;
constexpr double kPictureMm = kImpedancePictureSize * 25.4 / 96;

// Zero, negative, infinite and NaN ratios count as 1, so ZoneScale can take the reciprocal without
// dividing by zero.
double UsableRatio(double k) {
    return std::isfinite(k) && k > 0 ? k : 1.0;
}

// Identity is kind plus index; names and trip times play no part.
bool SameZone(const TNZona& a, const TNZona& b) {
    return a.Kind == b.Kind && a.Index == b.Index;
}

std::string Blanks(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

TReportFont PointTableFont() {
    return {"Courier New", 8, false, false};
}

/// A caption centred in its width.
std::string Centred(const std::string& text, int width) {
    // Counts characters rather than bytes, because Cyrillic letters take two bytes in UTF-8. A
    // 4-character caption in a width of 8 gets (8 - 4) / 2 = 2 blanks in front; FitToWidth settles
    // the rest.
    const int n = static_cast<int>(Utf8Length(text));
    return FitToWidth(Blanks(n < width ? (width - n) / 2 : 0) + text, width);
}

}  // namespace

// With a KZ of 20, secondary zones on a primary plane grow by 20 and primary zones on a secondary
// plane shrink to 0.05.
double ZoneScale(const TConfigGeneral& config, bool zonesPrimary) {
    const double kz = UsableRatio(config.KZ);
    if (config.Primary && !zonesPrimary) return kz;
    if (!config.Primary && zonesPrimary) return 1 / kz;
    return 1;
}

// The range test relies on the phase-to-phase types having consecutive values. An EA of 100 allows
// about 173.2 for them.
double VoltageLimit(double ea, TFaultType faultType) {
    return faultType >= kFaultAB && faultType <= kFaultCA ? ea * kSqrt3 : ea;
}

void FindExpectedZones(TZonaData& zones, TPointKZList& list, TFaultType faultType, double lineAngle,
                       double scale) {
    // The outlines depend only on the fault type, scale and angle that all points share, so they
    // are built once, before the first lookup.
    zones.BuildSearchOutlines(faultType, scale, lineAngle);
    for (auto& p : list) {
        p->FaultType = faultType;
        zones.FindZoneOnOutlines(faultType, p->R, p->X, p->ExpectedZone1, p->ExpectedZone2);
    }
}

void RefreshPlanePoints(TImpendansZona& data, const TPointKZList* list, bool forPrint) {
    TZonaData& zones = data.Zones;
    // Clearing comes before the null test, so a missing list empties the plane instead of leaving
    // old points on it. The new points keep the list's order, which SortByFaultType relies on to
    // move both together.
    zones.ClearPoints();
    if (!list) return;
    for (const auto& p : *list) {
        TZonaPointKZ shown;
        shown.R = p->R;
        shown.X = p->X;
        switch (p->Result) {
            case kPointPassed:
                shown.Colour = forPrint ? data.ColorPassedPrint : data.ColorPassed;
                break;
            case kPointFailed:
                shown.Colour = forPrint ? data.ColorFailedPrint : data.ColorFailed;
                break;
            case kPointUndecided:
                shown.Colour = forPrint ? data.ColorUndecidedPrint : data.ColorUndecided;
                break;
            default:
                shown.Colour = forPrint ? data.ColorUntestedPrint : data.ColorUntested;
                break;
        }
        shown.Cross = p->Result != kPointNotTested && !p->Tripped;
        zones.Points.push_back(shown);
    }
}

TPointResult ZoneRuleResult(const TPointKZ& p) {
    // Index -1 means no expected zone. Without that guard an absent expected zone could match a
    // real zone that is absent too, and the point would pass.
    if (p.ExpectedZone1.Index != -1 && SameZone(p.ExpectedZone1, p.RealZone)) return kPointPassed;
    if (p.ExpectedZone2.Index != -1 && SameZone(p.ExpectedZone2, p.RealZone)) return kPointPassed;
    return kPointFailed;
}

TPointResult NoTripResult(const TPointKZ& p) {
    if (p.ExpectedZone1.Index == -1) return kPointPassed;
    // The tolerance band excuses a missing trip only while there is no second expected zone.
    if (p.ExpectedZone2.Index == -1 && p.ExpectedZone1.InBand) return kPointPassed;
    return kPointFailed;
}

namespace {

/// Whether the closing at `t` is a trip by the rule of FirstContactTrip, the last opening
/// before it at openedAt (below 0 none).
bool IsTrip(const TTrip& t, double openedAt) {
    // With an opening at 0.100 s, a closing at 0.180 s is bounce (0.080 s later), while one at
    // 0.300 s is a trip. A gap of exactly kContactBounceTime counts as a trip.
    return t.State == 1 && (openedAt < 0 || t.Time - openedAt >= kContactBounceTime);
}

}  // namespace

// Expects the changes in time order. Each opening restarts the bounce window, and a rejected
// closing leaves it as it was. The result points into the list, so it lasts only as long as the
// list stays unchanged.
const TTrip* FirstContactTrip(const TTripList& list) {
    double openedAt = -1;
    for (const TTrip& t : list) {
        if (IsTrip(t, openedAt)) return &t;
        if (t.State != 1) openedAt = t.Time;
    }
    return nullptr;
}

double RegimeContactTripTime(const std::vector<TStepSpan>& spans, const TTripList& list) {
    double result = -1;
    // Every step walks the list from its beginning, so an opening before the step still masks its
    // bounce inside the step. A later step with a trip overwrites an earlier one: with steps 0 to
    // 1 s and 1.5 to 3 s, closings at 0.4 s and 1.9 s that both count as trips give 1.9 - 1.5 =
    // 0.4 s from the second.
    for (const TStepSpan& span : spans) {
        double openedAt = -1;
        for (const TTrip& t : list) {
            if (IsTrip(t, openedAt) && t.Time >= span.Start && t.Time <= span.End) {
                result = t.Time - span.Start;
                break;
            }
            if (t.State != 1) openedAt = t.Time;
        }
    }
    return result;
}

bool TakeContactTrip(const TTripContact& trips, const TConfigGeneral& config, double& baseline) {
    // Set before any return, so an input out of range or a contact without a trip leaves -1. A
    // false result alone does not mean no trip, since a contact that stops the device also returns
    // false with its time in the baseline.
    baseline = -1.0;
    const int n = config.TripInput;
    if (n < 1 || n > TTripContact::kContactCount) return false;
    const TTrip* trip = FirstContactTrip(trips.TripsIn[static_cast<size_t>(n - 1)]);
    if (!trip) return false;
    baseline = trip->Time;
    return config.BinaryIn[static_cast<size_t>(n - 1)].Action != InputActionStopDevice;
}

void EvaluatePoint(TPointKZ& point, const TParamDyst& model, TZonaData& zones, double tripTime,
                   bool tripped) {
    point.FixedBlock = model.GetFixedBlock();
    // Has to follow the copy of the whole block, which would otherwise overwrite it.
    point.FixedBlock.FixedZS = CalcComplexMagnitude(model.ZS);
    point.Tripped = tripped;
    // The exact comparison works because -1 is passed as a marker, not computed.
    if (tripTime != -1) {
        zones.FindZoneForTripTime(point.FaultType, tripTime, point.RealZone);
        // Written after the lookup so that the zone carries the measured time.
        point.RealZone.TripTime = tripTime;
        point.Result = ZoneRuleResult(point);
    } else {
        point.RealZone = TNZona{};
        point.Result = NoTripResult(point);
    }
}

// Values are printed as stored; `primary` only picks the unit text. Times of -1 become empty
// cells.
std::array<std::string, kPointGridColumns> PointGridRow(const TPointKZ& p, int number,
                                                        const TParamDyst& model, bool primary) {
    std::array<std::string, kPointGridColumns> row;
    const TComplex z{p.R, p.X};
    row[0] = std::to_string(number);
    row[1] = p.Result == kPointNotTested ? "" : PointResultMark(p.Result);
    row[2] = FormatFixed(p.R, 3);
    row[3] = FormatFixed(p.X, 3);
    row[4] = FormatFixed(CalcComplexMagnitude(z), 3);
    row[5] = FormatFixed(CalcComplexAngle(z), 3);
    row[6] = p.ExpectedZone1.Name;
    row[7] = p.RealZone.Name;
    row[8] = p.ExpectedZone1.TripTime == -1 ? "" : FormatFixed(p.ExpectedZone1.TripTime, 3);
    row[9] = p.RealZone.TripTime == -1 ? "" : FormatFixed(p.RealZone.TripTime, 3);
    // The fixed quantity is known only after EvaluatePoint, so an untested row keeps its last cell
    // empty.
    if (p.Result != kPointNotTested) {
        const TFixedParamBlock& b = p.FixedBlock;
        switch (b.FixedKind) {
            case kFixedCurrent:
                row[10] = FormatFixed(b.RealCurrent, 3) + (primary ? " кА" : " А");
                break;
            case kFixedVoltage:
                row[10] = FormatFixed(b.RealVoltage, 2) + (primary ? " кВ" : " В");
                break;
            default:
                row[10] = FormatFixed(CalcComplexMagnitude(model.ZS), 3) + " Ом";
                break;
        }
    }
    return row;
}

// Field widths must match kWidths in PointReportHeader, or the columns drift from their captions.
// The fixed quantity takes 2 characters for its letter and sign plus 7 for the number, which makes
// 9.
std::string PointReportLine(const TPointKZ& p, int number) {
    const TComplex z{p.R, p.X};
    const bool tripped = p.RealZone.TripTime != -1;
    std::string fixed;
    switch (p.FixedBlock.FixedKind) {
        case kFixedCurrent:
            fixed = "I=" + FormatFloatWidth(p.FixedBlock.RealCurrent, 7, 3);
            break;
        case kFixedVoltage:
            fixed = "U=" + FormatFloatWidth(p.FixedBlock.RealVoltage, 7, 2);
            break;
        default:
            fixed = "Z=" + FormatFloatWidth(p.FixedBlock.FixedZS, 7, 2);
            break;
    }
    const std::vector<std::string> fields = {
        FormatFloatWidth(number, 3, 0),
        FormatFloatWidth(p.R, 8, 3),
        FormatFloatWidth(p.X, 8, 3),
        FormatFloatWidth(CalcComplexMagnitude(z), 8, 3),
        FormatFloatWidth(CalcComplexAngle(z), 8, 3),
        FitToWidth(p.ExpectedZone1.Name, 8),
        p.ExpectedZone1.TripTime == -1 ? Blanks(6)
                                       : FormatFloatWidth(p.ExpectedZone1.TripTime, 6, 3),
        tripped ? FitToWidth(p.RealZone.Name, 8) : Blanks(8),
        tripped && p.Result != kPointUndecided ? FormatFloatWidth(p.RealZone.TripTime, 6, 3)
                                               : Blanks(6),
        FitToWidth(fixed, 9),
        PointResultMark(p.Result),
    };
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k) line += (k ? "|" : "") + fields[k];
    return line;
}

std::vector<std::string> PointReportLines(const TPointKZList& list) {
    std::vector<std::string> lines;
    std::string dashes;
    for (int k = 0; k < 84; ++k) dashes += "—";  // 0x97 of code page 1251
    for (size_t i = 0; i < list.size(); ++i) {
        const TPointKZ& p = *list[i];
        // Compares with the previous point only, so the list should be sorted by fault type;
        // otherwise a heading repeats whenever the type returns. Numbering runs on through the
        // groups.
        if (i == 0 || p.FaultType != list[i - 1]->FaultType) {
            if (i != 0) lines.push_back(dashes);
            lines.push_back(" " + GetFaultTypeName(p.FaultType));
        }
        lines.push_back(PointReportLine(p, static_cast<int>(i) + 1));
    }
    return lines;
}

std::vector<std::string> PointReportHeader() {
    static constexpr int kWidths[11] = {3, 8, 8, 8, 8, 8, 6, 8, 6, 9, 3};
    // The zone captions span their name and time columns.
    std::string first;
    for (size_t k = 0; k < 5; ++k) first += Blanks(kWidths[k]) + "|";
    // A width of 15 covers a name of 8, the separator and a time of 6.
    first += Centred("Ожидаемая зона", 15) + "|" + Centred("Реальная зона", 15) + "|" +
             Centred("Фиксация", 9) + "|" + Blanks(3);
    const char* const cells[11] = {"№",      "R, Ом",    "X, Ом",  "Z, Ом",     "Z, °", "Название",
                                   "T, сек", "Название", "T, сек", "параметра", "+/-"};
    std::string second;
    for (size_t k = 0; k < 11; ++k) second += (k ? "|" : "") + Centred(cells[k], kWidths[k]);
    return {first, second};
}

TFormReportImpendance::TFormReportImpendance() {
    rlbNameRegim->Text = "\"Импедансная плоскость\"";
    rbandBinarTrip->Enabled = false;
    const TReportFont head = BaseFont(10, true, true);
    const TReportFont table = PointTableFont();

    TReportBand& d = *rbandDetail;
    d.AddLabel("rlbZona", 1, 2, std::string("Импедансная плоскость") + ":", head);
    rimZona = &d.AddImage("rimZona", kTableLeft + 2, 8, kPictureMm, kPictureMm);
    double y = 10 + kPictureMm;
    rmPointsHead = &d.AddMemo("rmPointsHead", kTableLeft, y, kTableWidth, table);
    rmPointsHead->Lines = PointReportHeader();
    // Uses the number of header lines, so they must be set before the point memo is placed under
    // them.
    y += ReportLineHeight(table) * static_cast<double>(rmPointsHead->Lines.size()) + 0.5;
    rmPoints = &d.AddMemo("rmPoints", kTableLeft, y, kTableWidth, table);
    // Leaves one row of space under the start of the point memo.
    d.Height = y + kRow;

    TReportBand& n = AddBand("rbandNameControl", TBandKind::Child, 10);
    TReportItem& caption =
        n.AddLabel("rlbLNameControl", 1, 3, std::string("Проверяющий") + ":", head);
    rlbNameControl = &n.AddLabel("rlbNameControl", 0, 3, "", BaseFont(10));
    rlbNameControl->AnchorRightOf = caption.Name;
    rlbNameControl->AnchorGap = kValueGap;
    // The break sits on this child band, not on the detail band, so the tester's name stays ahead
    // of the new page.
    n.NewPageAfter = true;
}
