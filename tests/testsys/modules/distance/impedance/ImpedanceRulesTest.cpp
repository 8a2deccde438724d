// The rules of the impedance-plane test: the judgement of a point with and without a trip,
// the trip of the test contact (a closing, neither a reset nor its bounce; in a composite
// regime, in its step), the voltage a fault type allows, the scale of the zones, the points on the
// plane and the protocol lines of a set of points.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "graphlib/core/SystemValue.h"
#include "platform/CodePage.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"

namespace {

// Checks the rules that judge a test point on the impedance plane, from the contact changes to the
// protocol line. A trip time is taken from the list of contact changes, matched to a zone and
// compared with the zones expected for the point; the result then decides its colour on the plane
// and its mark in the protocol. Zone() and TwoZones() build the small inputs for this. Where
// evaluation is tested, the expected zones are found first, because the judgement compares against
// them.
TNZona Zone(int32_t kind, int32_t index, double time = 0.1, bool inBand = false) {
    TNZona z;
    z.Name = "Z" + std::to_string(index + 1);
    z.Kind = kind;
    z.Index = index;
    z.TripTime = time;
    z.InBand = inBand;
    return z;
}

/// Z1: a square 0..4 x 0..4 ohm, instantaneous; Z2: 0..8 x 0..8, 0.4 s; both phase-to-phase.
void TwoZones(TZonaData& z) {
    auto square = [&](const char* name, double side, double t) {
        auto p = std::make_unique<TZonaPolyLine>();
        p->Name = name;
        p->TripTime = t;
        p->FaultLoop = kFaultLoopPhaseToPhase;
        // Added to the 0.4 s of Z2, this gives the upper limit of 0.45 s that the evaluation test
        // works with.
        p->TTolPlus = 0.05;
        p->TTolRel = 5;
        p->Elements = {TLinePoint{0, 0}, TLinePoint{side, 0}, TLinePoint{side, side},
                       TLinePoint{0, side}};
        z.PolyLines.push_back(std::move(p));
    };
    // Z1 lies wholly inside Z2, so the point 2 + j1 belongs to both, and the evaluation test
    // expects Z1 for it.
    square("Z1", 4, 0);
    square("Z2", 8, 0.4);
}

}  // namespace

TEST(ImpedanceRules, AnswerOfAPointByTheZones) {
    struct Case {
        const char* what;
        TNZona expected1, expected2, real;
        bool tripped;
        TPointResult result;
    };
    // A default zone stands for "no zone" in the rows below.
    const TNZona none;
    // A trip passes when its zone equals either expected zone in both kind and index. Without a
    // trip, a point passes if no zone was expected, or if it lies in the band of its only expected
    // zone; a second expected zone should have tripped in its place, so that fails.
    const Case cases[] = {
        {"no zone expected, no trip", none, none, none, false, kPointPassed},
        {"no zone expected, a trip", none, none, Zone(1, 0), true, kPointFailed},
        {"the expected zone tripped", Zone(1, 0), none, Zone(1, 0), true, kPointPassed},
        {"another zone tripped", Zone(1, 0), none, Zone(1, 1), true, kPointFailed},
        {"a zone of the other list with the same index", Zone(1, 0), none, Zone(0, 0), true,
         kPointFailed},
        {"the second expected zone tripped", Zone(1, 0, 0, true), Zone(1, 1), Zone(1, 1), true,
         kPointPassed},
        {"no trip in the band of the only zone", Zone(1, 0, 0, true), none, none, false,
         kPointPassed},
        {"no trip in the band with a second zone", Zone(1, 0, 0, true), Zone(1, 1), none, false,
         kPointFailed},
        {"no trip inside the zone", Zone(1, 0), none, none, false, kPointFailed},
    };
    for (const Case& c : cases) {
        TPointKZ p;
        p.ExpectedZone1 = c.expected1;
        p.ExpectedZone2 = c.expected2;
        p.RealZone = c.real;
        // The two rules are separate functions, and the caller picks one by whether there was a
        // trip.
        EXPECT_EQ(c.tripped ? ZoneRuleResult(p) : NoTripResult(p), c.result) << c.what;
    }
}

TEST(ImpedanceRules, EvaluationFindsTheZoneOfTheTripTime) {
    TZonaData zones;
    TwoZones(zones);
    TParamDyst model;
    model.ZS = {3, 4};
    model.FixedKind = kFixedCurrent;
    model.RealCurrent = 1.5;
    TPointKZList list;
    // With X = 1, the three points lie in Z1, in Z2 only, and outside both squares.
    for (double r : {2.0, 6.0, 12.0}) {
        auto p = std::make_unique<TPointKZ>();
        p->R = r;
        p->X = 1;
        list.push_back(std::move(p));
    }
    // This also stores the fault type in the points, and it has to run before EvaluatePoint, which
    // judges against the zones found here.
    FindExpectedZones(zones, list, kFaultAB, 75, 1);
    EXPECT_EQ(list[0]->ExpectedZone1.Name, "Z1");
    EXPECT_EQ(list[1]->ExpectedZone1.Name, "Z2");
    EXPECT_EQ(list[2]->ExpectedZone1.Index, -1);
    EXPECT_EQ(list[1]->FaultType, kFaultAB);

    EvaluatePoint(*list[0], model, zones, 0.012, true);
    EXPECT_EQ(list[0]->RealZone.Name, "Z1");
    // The real zone carries the measured time, not the 0 s set for Z1.
    EXPECT_EQ(list[0]->RealZone.TripTime, 0.012);
    EXPECT_EQ(list[0]->Result, kPointPassed);
    EXPECT_EQ(list[0]->FixedBlock.RealCurrent, 1.5);
    EXPECT_EQ(list[0]->FixedBlock.FixedZS, 5);  // |ZS|
    // Z2 trips 0.4 s late (upper limit 0.45 s): a trip at 0.44 s is Z2, one at 0.9 s none.
    EvaluatePoint(*list[1], model, zones, 0.44, true);
    EXPECT_EQ(list[1]->Result, kPointPassed);
    // The same point is judged again, and the zone found before must not remain: a trip that fits
    // no zone leaves index -1 and fails.
    EvaluatePoint(*list[1], model, zones, 0.9, true);
    EXPECT_EQ(list[1]->RealZone.Index, -1);
    EXPECT_EQ(list[1]->Result, kPointFailed);
    EvaluatePoint(*list[2], model, zones, -1, false);
    EXPECT_EQ(list[2]->Result, kPointPassed);
    EXPECT_FALSE(list[2]->Tripped);
}

TEST(ImpedanceRules, TheTestContactEndsTheWaitUnlessItStopsTheDevice) {
    TConfigGeneral config;
    TTripContact trips;
    double t = 0;
    // Input 0 means that no contact is chosen; the time is then set to -1.
    config.TripInput = 0;
    EXPECT_FALSE(TakeContactTrip(trips, config, t));
    EXPECT_EQ(t, -1);
    config.TripInput = 3;
    EXPECT_FALSE(TakeContactTrip(trips, config, t));
    // Input numbers start at 1 while the lists start at 0, so input 3 reads TripsIn[2].
    trips.TripsIn[2].push_back({1, 0.25, 0.25});
    EXPECT_TRUE(TakeContactTrip(trips, config, t));
    EXPECT_EQ(t, 0.25);
    config.BinaryIn[2].Action = InputActionStopDevice;
    EXPECT_FALSE(TakeContactTrip(trips, config, t));
    // The time still reads 0.25 although the call returned false, so a caller must go by the
    // return value and not by the time.
    EXPECT_EQ(t, 0.25);
}

TEST(ImpedanceRules, TheTripIsAClosingNeitherAResetNorItsBounce) {
    // Changes of the contact as (state, time): 1 closed, 0 open.
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> changes;
        double trip;  // -1 none
    };
    // A closing counts unless it follows an opening too closely: 0.07 comes 0.06 s after the
    // opening at 0.01 and is a bounce, 0.16 comes 0.15 s after it and is a trip. When a closing
    // comes first, as at 0.3, the later bounces do not move the trip time.
    const Case cases[] = {
        {"no change", {}, -1},
        {"a closing that bounces", {{1, 0.3}, {0, 0.36}, {1, 0.42}}, 0.3},
        {"the reset of the point before", {{0, 0.001}}, -1},
        {"the reset and its bounces", {{0, 0.01}, {1, 0.07}, {0, 0.13}}, -1},
        {"the reset, its bounces, then a trip", {{0, 0.01}, {1, 0.07}, {0, 0.13}, {1, 0.3}}, 0.3},
        {"a closing just past the bounce time", {{0, 0.01}, {1, 0.16}}, 0.16},
    };
    TConfigGeneral config;
    config.TripInput = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTripContact trips;
        for (const auto& [state, time] : c.changes) trips.TripsIn[0].push_back({state, time, time});
        const TTrip* trip = FirstContactTrip(trips.TripsIn[0]);
        // Starting from 0 shows that the -1 expected without a trip was really written by the
        // call.
        double t = 0;
        EXPECT_EQ(TakeContactTrip(trips, config, t), c.trip != -1);
        EXPECT_EQ(t, c.trip);
        if (c.trip == -1) {
            EXPECT_EQ(trip, nullptr);
        } else {
            ASSERT_NE(trip, nullptr);
            EXPECT_EQ(trip->Time, c.trip);
        }
    }
}

TEST(ImpedanceRules, ARegimesTripIsTheClosingInItsStepFromTheStepsStart) {
    // A pre-fault step of 0.5 s, then the fault for 1 s; changes as (state, time).
    const std::vector<TStepSpan> spans = {{0, 0, 0.5, -1}, {1, 0.5, 1.5, -1}};
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> changes;
        double trip;  // -1 none
    };
    // The closing at 0.8 s lies in the second step and is reported as 0.8 - 0.5 = 0.3 s. The one
    // at 0.1 s lies in the first step, which starts at 0, and stays 0.1 s. The closing at 0.61 s
    // follows an opening by 0.06 s and is a bounce.
    const Case cases[] = {
        {"no change", {}, -1},
        {"a trip in the fault", {{1, 0.8}, {0, 0.86}, {1, 0.92}}, 0.3},
        {"a trip in the pre-fault, reset as the regime ends", {{1, 0.1}, {0, 1.5}}, 0.1},
        {"a reset and its bounce", {{0, 0.55}, {1, 0.61}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTripList list;
        for (const auto& [state, time] : c.changes) list.push_back({state, time, time});
        // The subtraction of the step's start is not exact in binary, hence the small tolerance.
        EXPECT_NEAR(RegimeContactTripTime(spans, list), c.trip, 1e-12);
    }
}

TEST(ImpedanceRules, VoltageLimitAndZoneScale) {
    // Between phases the limit is sqrt3 times the EMF, 1.732 x 57.74 = 100.008 V; phase-to-earth
    // and three-phase faults get the EMF itself.
    EXPECT_NEAR(VoltageLimit(57.74, kFaultAB), 100.008, 1e-3);
    EXPECT_EQ(VoltageLimit(57.74, kFaultAN), 57.74);
    EXPECT_EQ(VoltageLimit(57.74, kFaultABC), 57.74);
    EXPECT_NEAR(VoltageLimit(50, kFaultCA), 86.6025, 1e-4);

    TConfigGeneral config;
    config.SetPrimaryMode(true);
    ASSERT_TRUE(config.Primary);
    // The scale is 1 when the flag agrees with the primary mode. Otherwise it is KZ in primary
    // mode and 1 / KZ in secondary mode, so the two conversions cancel each other.
    EXPECT_EQ(ZoneScale(config, false), config.KZ);
    EXPECT_EQ(ZoneScale(config, true), 1);
    config.SetPrimaryMode(false);
    EXPECT_DOUBLE_EQ(ZoneScale(config, true), 1 / config.KZ);
    EXPECT_EQ(ZoneScale(config, false), 1);
}

TEST(ImpedanceRules, PointsOnThePlaneTakeTheirResultColours) {
    TImpendansZona d;
    auto add = [&](TPointResult r, bool tripped) {
        auto p = std::make_unique<TPointKZ>();
        p->Result = r;
        p->Tripped = tripped;
        d.PointLists[0].push_back(std::move(p));
    };
    add(kPointNotTested, false);
    add(kPointPassed, true);
    add(kPointFailed, false);
    add(kPointUndecided, true);
    RefreshPlanePoints(d, &d.PointLists[0], false);
    ASSERT_EQ(d.Zones.Points.size(), 4u);
    EXPECT_EQ(d.Zones.Points[0].Colour, d.ColorUntested);
    // An untested point has no trip either, but the cross is kept for points that were tested.
    EXPECT_FALSE(d.Zones.Points[0].Cross);
    EXPECT_EQ(d.Zones.Points[1].Colour, d.ColorPassed);
    EXPECT_FALSE(d.Zones.Points[1].Cross);
    EXPECT_TRUE(d.Zones.Points[2].Cross);  // tested without a trip
    RefreshPlanePoints(d, &d.PointLists[0], true);
    // With the last argument true, fixed colours replace those set in d. The indexes still start
    // at 0, so a refresh has to rebuild the points and not append to them.
    EXPECT_EQ(d.Zones.Points[0].Colour, TColor(0));
    EXPECT_EQ(d.Zones.Points[1].Colour, TColor(0x008000));
    EXPECT_EQ(d.Zones.Points[2].Colour, TColor(0x0000FF));
    EXPECT_EQ(d.Zones.Points[3].Colour, TColor(0x00FFFF));
}

TEST(ImpedanceRules, ProtocolLinesGroupThePointsByFaultType) {
    TImpendansZona d;
    TPointKZList& list = d.SinglePoints;
    auto add = [&](TFaultType type, double r, TPointResult result, double trip) {
        auto p = std::make_unique<TPointKZ>();
        p->R = r;
        p->X = 2;
        p->FaultType = type;
        p->Result = result;
        p->ExpectedZone1.Name = "Z1";
        p->ExpectedZone1.TripTime = 0;
        p->RealZone.Name = trip == -1 ? "" : "Z1";
        p->RealZone.TripTime = trip;
        p->FixedBlock.RealCurrent = 2;
        list.push_back(std::move(p));
    };
    add(kFaultAN, 1, kPointPassed, 0.021);
    add(kFaultABC, 2, kPointFailed, -1);
    add(kFaultAN, 3, kPointUndecided, 0.5);
    // Sorting puts the three-phase point first, and the two phase-to-earth points keep the order
    // in which they were added.
    d.SortByFaultType(list);
    const std::vector<std::string> lines = PointReportLines(list);
    // Two headings, three points and one rule between the groups make six lines; no rule follows
    // the last group.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " " + GetFaultTypeName(kFaultABC));
    EXPECT_EQ(lines[2].size(), 84u * 3);  // 84 em dashes, three bytes each
    EXPECT_EQ(Utf8Length(lines[2]), 84u);
    EXPECT_EQ(lines[3], " " + GetFaultTypeName(kFaultAN));
    // The numbering runs on across the groups, so the first point here is 2. For 1 + j2 ohm the
    // magnitude is sqrt(5) = 2.236 and the angle 63.435°.
    EXPECT_EQ(
        lines[4],
        "  2|   1.000|   2.000|   2.236|  63.435|Z1      | 0.000|Z1      | 0.021|I=  2.000|+");
    // An undecided point shows no trip time.
    EXPECT_EQ(
        lines[5],
        "  3|   3.000|   2.000|   3.606|  33.690|Z1      | 0.000|Z1      |      |I=  2.000|±");
    // The last byte is enough for the plain minus sign of a failed point; the ± of an undecided
    // one takes two bytes.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 1), "-");
}
