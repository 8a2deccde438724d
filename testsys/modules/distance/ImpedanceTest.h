#pragma once
// The rules of the impedance-plane test that the page and its runs share: the scale of the
// zones on the plane, the voltage a fault type allows, the expected zones of the test points,
// the points shown on the plane, the evaluation of a trip (or of no trip) against the zones,
// the texts of the point grid, and the protocol page of the test (TFormReportImpendance).

#include <array>
#include <string>
#include <vector>

#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;

/// The no-point marker of the test point: a magnitude of it shows "H" in the edits.
inline constexpr double kNoTestPoint = 1.7e308;

/// The factor applied to the zones on the plane: the impedance ratio when the configuration
/// works in primary values and the zones are secondary, its reciprocal when the configuration
/// is secondary and the zones primary, 1 otherwise.
double ZoneScale(const TConfigGeneral& config, bool zonesPrimary);

/// The largest test voltage of a fault type: EA x sqrt(3) for the phase-to-phase types 1..3,
/// EA for the others.
double VoltageLimit(double ea, TFaultType faultType);

/// The expected zones of every point of the list for the fault type (point coordinates against
/// the zones at `scale`); each point takes the fault type.
void FindExpectedZones(TZonaData& zones, TPointKZList& list, TFaultType faultType, double lineAngle,
                       double scale);

/// The zone set's shown points from the list: R, X, the colour of the result from the screen
/// or the print set, a cross for a tested point that did not trip.
void RefreshPlanePoints(TImpendansZona& data, const TPointKZList* list, bool forPrint);

/// The result of a point after a trip: passed when the zone that matches the trip time is one
/// of its expected zones, failed otherwise.
TPointResult ZoneRuleResult(const TPointKZ& point);
/// The result of a point without a trip: passed when no zone is expected, or when the point
/// lies in the tolerance band of its only expected zone; failed otherwise.
TPointResult NoTripResult(const TPointKZ& point);

/// How long a contact bounces after it changed, s: a change within this time of the contact's
/// opening (its reset when the outputs went off) belongs to that opening.
inline constexpr double kContactBounceTime = 0.15;

/// The trip in a contact's list of changes: its first closing. An opening (the reset of a
/// contact closed before) is none, and neither is a closing within kContactBounceTime of an
/// opening before it (that opening's bounce). Null without a trip.
const TTrip* FirstContactTrip(const TTripList& list);

/// The trip time of a point's composite regime: from the start of the step in which the test
/// contact (its changes `list`) last tripped, the trip being the first in that step by the
/// rule of FirstContactTrip; -1 when it tripped in no step. `spans` are the steps as they ran.
double RegimeContactTripTime(const std::vector<TStepSpan>& spans, const TTripList& list);

/// The trip of the test contact (configuration TripInput, 1..8; FirstContactTrip): its time from
/// the run start into `baseline` (-1 without a trip). Returns whether the trip ends the wait at
/// the point: a trip does, unless the contact's own action stops the device (then the test set
/// ends the regime itself).
bool TakeContactTrip(const TTripContact& trips, const TConfigGeneral& config, double& baseline);

/// Evaluates a point with its trip time (-1: none): the model's fixed block (FixedZS = |ZS|),
/// Tripped, the real zone found by the trip time and the result by the zone or no-trip rule.
void EvaluatePoint(TPointKZ& point, const TParamDyst& model, TZonaData& zones, double tripTime,
                   bool tripped);

/// The texts of one grid row (11 columns, in the order of TImpendansZona::GridColumns; the
/// result column holds the mark): number, result, R, X, |Z|, angle, expected zone, real zone,
/// set time, trip time, fixed parameter (empty for an untested point).
std::array<std::string, kPointGridColumns> PointGridRow(const TPointKZ& point, int number,
                                                        const TParamDyst& model, bool primary);
/// Headers and widths of the grid's columns.
inline constexpr const char* kPointGridHeaders[kPointGridColumns] = {
    "№",         "",         "R, Ом",   "X, Ом",   "Z, Ом",    "Phi Z, °",
    "Ожидаемая", "Реальная", "Tуст, с", "Tс.р, с", "I / U / Z"};
inline constexpr int kPointGridWidths[kPointGridColumns] = {23, 17, 48, 48, 48, 48,
                                                            65, 65, 48, 48, 55};

/// One protocol line of a point, fields joined by "|".
std::string PointReportLine(const TPointKZ& point, int number);
/// The protocol lines of a list: per fault type a heading (after a line of 84 dashes between
/// groups), then its points.
std::vector<std::string> PointReportLines(const TPointKZList& list);

/// The picture of the protocol page, pixels.
inline constexpr int kImpedancePictureSize = 400;

/// The impedance test's protocol page: the plane picture, the point table and the tester.
class TFormReportImpendance : public TFormReport {
public:
    TFormReportImpendance();

    TReportItem* rimZona;         // the plane, 400 x 400
    TReportItem* rmPointsHead;    // the table header
    TReportItem* rmPoints;        // one line per point
    TReportItem* rlbNameControl;  // the tester
};

/// The header lines of the point table.
std::vector<std::string> PointReportHeader();
