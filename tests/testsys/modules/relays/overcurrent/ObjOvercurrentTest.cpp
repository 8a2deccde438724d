// The overcurrent test object: defaults, results, points, fault regimes, characteristic
// assignments, point times and verdicts, point arrays and the colour block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"

namespace {

TPointITRange Point(double current, double measured = 0) {
    TPointITRange p;
    p.Current = current;
    p.TimeMeasured = measured;
    return p;
}

}  // namespace

TEST(ObjOvercurrent, DefaultsAndColourBlock) {
    TObjOvercurrent o;
    EXPECT_EQ(o.Tolerance.CurrentPercent, 10);
    EXPECT_EQ(o.Tolerance.CurrentAbs, 0.1);
    EXPECT_EQ(o.Tolerance.TimePercent, 3);
    EXPECT_EQ(o.Tolerance.TimeAbs, 0.1);
    EXPECT_EQ(o.VTDirection, 1);
    EXPECT_NEAR(o.PhaseVoltage, 57.735, 1e-3);
    EXPECT_EQ(o.CurrentAngle, -30);
    EXPECT_EQ(o.MaxTime, 200);
    EXPECT_EQ(o.PauseTime, 0.5);
    EXPECT_EQ(o.PreFaultCurrent, 1.0);
    EXPECT_EQ(o.PreFaultAngle, -30);
    // The raw block: item 3 holds the byte 2, item 5 the point-time switch, items 11-12 the
    // eight column flags; the report set follows.
    EXPECT_EQ(o.Colors.Raw[12], 2);
    EXPECT_EQ(o.Colors.Raw[20], 1);
    for (size_t k = 44; k < 52; ++k) EXPECT_EQ(o.Colors.Raw[k], 1) << k;
    EXPECT_EQ(o.Colors.Item(occTestCurrent), 0x000000FF);
    EXPECT_EQ(o.Colors.Item(occSelectedPoint), 0x00FFFF00);
    EXPECT_EQ(o.Colors.Item(occReportCurve), 0x00008000);
    EXPECT_EQ(o.Colors.Item(occReportPoints), 0);
    EXPECT_EQ(o.Colors.ResultColor(ocFail, true), 0x000000FF);
    EXPECT_EQ(o.Colors.ResultColor(ocNotTested, false), o.Colors.Item(occPoints));
}

TEST(ObjOvercurrent, SetDefaultsDropsListsAndReferences) {
    TObjOvercurrent o;
    o.HitLN = o.ActiveHIT = o.ShownHIT = AddToLibrary(o, Definite(1, 1));
    o.Points.push_back(Point(2));
    o.ContactNumber = 3;
    o.ShownGroup = 2;
    o.MaxTime = 5;
    o.SetDefaults();
    EXPECT_TRUE(o.Library.empty());
    EXPECT_TRUE(o.Points.empty());
    EXPECT_EQ(o.HitLN, nullptr);
    EXPECT_EQ(o.ActiveHIT, nullptr);
    EXPECT_EQ(o.ShownHIT, nullptr);
    EXPECT_EQ(o.MaxTime, 200);
    EXPECT_EQ(o.ContactNumber, 3);  // not a stored default
    EXPECT_EQ(o.ShownGroup, 2);
}

TEST(ObjOvercurrent, ClearResultsFromAnIndex) {
    TObjOvercurrent o;
    o.HasResults = true;
    o.ClearResults(0);  // an empty list: only the flag
    EXPECT_FALSE(o.HasResults);
    for (double i : {1.0, 2.0, 3.0}) {
        TPointITRange p = Point(i, 0.5);
        p.Result = ocPass;
        o.Points.push_back(p);
    }
    o.HasResults = true;
    o.ClearResults(1);
    EXPECT_FALSE(o.HasResults);
    EXPECT_EQ(o.Points[0].Result, ocPass);
    EXPECT_EQ(o.Points[0].TimeMeasured, 0.5);
    EXPECT_EQ(o.Points[1].Result, ocNotTested);
    EXPECT_EQ(o.Points[2].TimeMeasured, 0);
    o.ClearResults(7);  // past the end: nothing happens to the points
    EXPECT_EQ(o.Points[0].Result, ocPass);
}

TEST(ObjOvercurrent, FindAndSortPoints) {
    TObjOvercurrent o;
    o.Points = {Point(3), Point(2, 1), Point(2 + 5e-7, 2), Point(1), Point(NAN), Point(2, 3)};
    EXPECT_EQ(o.FindPoint(2 + 2e-7), 1);  // within 1e-6 of two points: the first
    EXPECT_EQ(o.FindPoint(1 + 2e-6), -1);
    o.SortPoints();
    // Equal currents keep their order; a current that is no number goes last.
    ASSERT_EQ(o.Points.size(), 6u);
    EXPECT_EQ(o.Points[0].Current, 1);
    EXPECT_EQ(o.Points[1].TimeMeasured, 1);
    EXPECT_EQ(o.Points[2].TimeMeasured, 3);
    EXPECT_EQ(o.Points[3].TimeMeasured, 2);
    EXPECT_EQ(o.Points[4].Current, 3);
    EXPECT_TRUE(std::isnan(o.Points[5].Current));
}

TEST(ObjOvercurrent, FaultRegimeOfEveryType) {
    struct Case {
        int type;
        std::array<double, 3> magnitude;  // of I = 2
        std::array<double, 3> angle;      // with phi = -30
        std::array<double, 3> uAngle;     // directional voltages
    };
    const Case cases[] = {
        {0, {2, 2, 2}, {-30, -150, 90}, {0, -120, 120}},
        {1, {2, 2, 0}, {0, -180, 0}, {0, -120, 120}},
        {2, {0, 2, 2}, {0, -120, -300}, {0, -120, 120}},
        {3, {2, 0, 2}, {0, 0, -180}, {0, -120, 120}},
        {4, {2, 0, 0}, {-30, 0, 0}, {0, -120, 120}},
        {5, {0, 2, 0}, {0, -150, 0}, {0, -120, 120}},
        {6, {0, 0, 2}, {0, 0, 90}, {0, -120, 120}},
        {7, {2, 2, 2}, {-30, 90, -150}, {0, 120, -120}},
        {8, {2, 2, 2}, {-30, -30, -30}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (bool directional : {false, true}) {
            TObjOvercurrent o;
            o.TestCurrent = 2;
            o.PhaseVoltage = 60;
            o.Directional = directional;
            o.FaultType = c.type;
            o.BuildFaultRegime();
            for (int k = 0; k < 3; ++k) {
                EXPECT_DOUBLE_EQ(o.FaultRegime.Phase(3 + k).Value, c.magnitude[k]) << c.type << k;
                EXPECT_DOUBLE_EQ(o.FaultRegime.Phase(3 + k).Angle, c.angle[k]) << c.type << k;
                EXPECT_DOUBLE_EQ(o.FaultRegime.Phase(k).Value, directional ? 60 : 0) << c.type;
                EXPECT_DOUBLE_EQ(o.FaultRegime.Phase(k).Angle, directional ? c.uAngle[k] : 0)
                    << c.type;
            }
        }
    }
    // A code beyond the table leaves the regime as it was.
    TObjOvercurrent o;
    o.TestCurrent = 2;
    o.BuildFaultRegime();
    o.FaultType = 9;
    o.TestCurrent = 4;
    o.BuildFaultRegime();
    EXPECT_EQ(o.FaultRegime.Ia.Value, 2);
}

TEST(ObjOvercurrent, PreFaultRegimeIsASymmetricalLoad) {
    TObjOvercurrent o;
    o.PreFaultCurrent = 0.8;
    o.PreFaultAngle = -20;
    o.BuildPreFaultRegime();
    EXPECT_EQ(o.PreFaultRegime.Ib.Value, 0.8);
    EXPECT_EQ(o.PreFaultRegime.Ic.Angle, 100);
    EXPECT_EQ(o.PreFaultRegime.Ua.Value, 0);
    o.Directional = true;
    o.BuildPreFaultRegime();
    EXPECT_NEAR(o.PreFaultRegime.Ub.Value, o.Config.RangeAC.URange.Default, 0.01);
    EXPECT_EQ(o.PreFaultRegime.Ub.Angle, -120);
}

TEST(ObjOvercurrent, AssignmentsFollowTheFaultTypeAndTheLibrary) {
    TObjOvercurrent o;
    TDataComplexHIT* ln = AddToLibrary(o, Definite(1, 1, "LN"));
    TDataComplexHIT* ll = AddToLibrary(o, Definite(2, 1, "LL"));
    TDataComplexHIT* i0 = AddToLibrary(o, Definite(3, 1, "I0"));
    o.HitLN = ln;
    o.HitLL = ll;
    o.HitI0 = i0;
    o.FaultType = 5;
    o.SelectActiveCharacteristic();
    EXPECT_EQ(o.ActiveHIT, ln);
    o.FaultType = 2;
    o.SelectActiveCharacteristic();
    EXPECT_EQ(o.ActiveHIT, ll);
    o.FaultType = 7;
    o.SelectActiveCharacteristic();
    EXPECT_EQ(o.ActiveHIT, nullptr);  // no negative-sequence characteristic
    o.FaultType = 12;
    o.SelectActiveCharacteristic();
    EXPECT_EQ(o.ActiveHIT, nullptr);
    o.ShownGroup = ocGroupI0;
    o.SelectShownCharacteristic();
    EXPECT_EQ(o.ShownHIT, i0);
    EXPECT_EQ(o.IndexOfCharacteristic(i0), 2);
    EXPECT_EQ(o.IndexOfCharacteristic(nullptr), -1);

    // One characteristic assigned to both single-phase and phase-to-phase faults goes.
    o.HitLL = ln;
    EXPECT_FALSE(o.DropMissingAssignments());
    auto removed = std::move(o.Library[0]);
    o.Library.erase(o.Library.begin());
    EXPECT_TRUE(o.DropMissingAssignments());
    EXPECT_EQ(o.HitLN, nullptr);
    EXPECT_EQ(o.HitLL, nullptr);
    EXPECT_EQ(o.HitI0, i0);
}

TEST(ObjOvercurrent, AssignmentsSurviveLibraryEditsAndFollowNoNewcomer) {
    TObjOvercurrent o;
    TDataComplexHIT* kept = AddToLibrary(o, Definite(1, 1, "kept"));
    TDataComplexHIT* gone = AddToLibrary(o, Definite(2, 1, "gone"));
    o.HitLN = kept;
    o.HitLL = gone;
    o.FaultType = 1;
    o.SelectActiveCharacteristic();
    o.ShownGroup = ocGroupLL;
    o.SelectShownCharacteristic();
    // Edited in place, copied, moved down the list: the assignments stay.
    kept->Name = "kept, edited";
    AddToLibrary(o, Definite(3, 1, "copy"))->Assign(*kept);
    std::swap(o.Library[0], o.Library[2]);
    EXPECT_FALSE(o.DropMissingAssignments());
    EXPECT_EQ(o.HitLN, kept);
    EXPECT_EQ(o.HitLL, gone);

    // "gone" is deleted and a characteristic added since is made in its memory, as an
    // allocator may do: no assignment and no reference follows it to the newcomer.
    const auto at = std::find_if(o.Library.begin(), o.Library.end(),
                                 [&](const auto& c) { return c.get() == gone; });
    ASSERT_NE(at, o.Library.end());
    TDataComplexHIT* place = at->release();
    o.Library.erase(at);
    place->~TDataComplexHIT();
    TDataComplexHIT* newcomer = new (place) TDataComplexHIT();
    newcomer->Name = "newcomer";
    o.Library.emplace_back(newcomer);
    ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(gone));
    EXPECT_TRUE(o.DropMissingAssignments());
    EXPECT_EQ(o.HitLL, nullptr);
    EXPECT_EQ(o.ActiveHIT, nullptr);
    EXPECT_EQ(o.ShownHIT, nullptr);
    EXPECT_EQ(o.HitLN, kept);
    // A reference given the newcomer names it.
    o.HitI2 = newcomer;
    EXPECT_FALSE(o.DropMissingAssignments());
    EXPECT_EQ(o.HitI2, newcomer);
}

TEST(ObjOvercurrent, FaultTypeNames) {
    TObjOvercurrent o;
    std::string name = "x";
    for (int t = 0; t < 9; ++t) {
        o.FaultType = t;
        o.GetFaultTypeName(name);
        EXPECT_EQ(name, kOcFaultTypeNames[static_cast<size_t>(t)]);
    }
    EXPECT_EQ(name, "Нулевая");
    o.FaultType = 9;
    o.GetFaultTypeName(name);
    EXPECT_EQ(name, "Нулевая");  // unchanged
}

TEST(ObjOvercurrent, PointTimesInAmperes) {
    TObjOvercurrent o;
    o.Config.RangeAC.IRange.Default = 5;
    o.ActiveHIT = AddToLibrary(o, Definite(2, 0.5));
    TPointITRange p = Point(12);
    o.CalcPointTimes(p);
    EXPECT_DOUBLE_EQ(p.TimeNom, 0.5);
    EXPECT_DOUBLE_EQ(p.TimeMax, 0.6);  // 0.5 + 0.1 s
    EXPECT_DOUBLE_EQ(p.TimeMin, 0.4);
    p = Point(9);  // below the 10 A pick-up
    o.CalcPointTimes(p);
    EXPECT_EQ(p.TimeNom, -1);
    o.ActiveHIT = nullptr;
    p = Point(12);
    o.CalcPointTimes(p);
    EXPECT_EQ(p.TimeNom, -1);
    EXPECT_EQ(p.TimeMin, -1);
    EXPECT_EQ(p.TimeMax, -1);
    // Relative units: multiples of the first active stage's pick-up.
    o.ActiveHIT = o.Library[0].get();
    o.Units = 0;
    EXPECT_DOUBLE_EQ(o.ToDisplayCurrent(15), 1.5);
    EXPECT_DOUBLE_EQ(o.FromDisplayCurrent(2), 20);
    o.Units = 1;
    EXPECT_DOUBLE_EQ(o.ToDisplayCurrent(15), 15);
}

TEST(ObjOvercurrent, Verdicts) {
    struct Case {
        double min, max, measured;
        TPointResult result;
    };
    const Case cases[] = {
        {1.2, 1.5, 1.4, ocPass},
        {1.2, 1.5, 1.6, ocFail},
        {1.2, 1.5, 1.1, ocFail},
        {1.2, 1.5, 0, ocFail},  // should have operated
        {-1, -1, 0, ocUndetermined},
        {-1, -1, 0.3, ocFail},  // below pick-up
        {3, -1, 5, ocPass},
        {3, -1, 2, ocFail},
        {3, -1, 0, ocUndetermined},
        {-1, 2, 1, ocUndetermined},  // an odd band
        {1.2, 1.5, -0.2, ocFail},    // a negative time is no operation either
        {-1, -1, -0.2, ocUndetermined},
    };
    TObjOvercurrent o;
    o.ActiveHIT = AddToLibrary(o, Definite(1, 1));
    for (const Case& c : cases) {
        TPointITRange p = Point(3, c.measured);
        p.TimeMin = c.min;
        p.TimeMax = c.max;
        o.EvaluatePoint(p);
        EXPECT_EQ(p.Result, c.result) << c.min << " " << c.max << " " << c.measured;
    }
    // An operation during the pre-fault regime fails whatever the band.
    TPointITRange before = Point(3, -0.2);
    before.TimeMin = before.TimeMax = -1;
    before.OperatedBeforeFault = true;
    o.EvaluatePoint(before);
    EXPECT_EQ(before.Result, ocFail);
    o.ActiveHIT = nullptr;
    TPointITRange p = Point(3, 1.4);
    p.TimeMin = 1.2;
    p.TimeMax = 1.5;
    o.EvaluatePoint(p);
    EXPECT_EQ(p.Result, ocUndetermined);
}

TEST(ObjOvercurrent, PointsBeyondTheMaximumCurrentAreNotRunnable) {
    TObjOvercurrent o;
    o.Config.RangeAC.IRange.Max = 20;
    EXPECT_TRUE(o.PointInRange(Point(20)));
    EXPECT_FALSE(o.PointInRange(Point(30)));
    EXPECT_FALSE(o.PointInRange(Point(NAN)));
}

TEST(ObjOvercurrent, PointArrays) {
    std::vector<double> i;
    // Each array: its size, its last point, and a point inside it (index, current).
    const struct {
        double start, end, step;
        size_t size;
        double last;
        size_t at;
        double inside;
    } arrays[] = {
        {1, 1.25, 0.1, 3, 1.2, 1, 1.1},
        {2, 2, 0.5, 1, 2, 0, 2},
        {2, 8, 1, 7, 8, 3, 5},
        // The end on the grid is a point although adding the step up passes it.
        {1.2, 8, 0.4, 18, 8, 16, 7.6},
        {0.1, 0.3, 0.1, 3, 0.3, 1, 0.2},
        {0.7, 2.8, 0.07, 31, 2.8, 30, 2.8},
        // An end a hundredth off the grid is no point of it.
        {1.2, 7.99, 0.4, 17, 7.6, 1, 1.6},
        {1, 1.99, 0.5, 2, 1.5, 0, 1},
    };
    for (const auto& a : arrays) {
        SCOPED_TRACE(testing::Message() << a.start << ".." << a.end << " by " << a.step);
        ASSERT_TRUE(OvercurrentPointArray(a.start, a.end, a.step, i));
        ASSERT_EQ(i.size(), a.size);
        EXPECT_EQ(i.front(), a.start);
        EXPECT_NEAR(i.back(), a.last, 1e-12);
        EXPECT_LE(i.back(), a.end);  // never above a maximum it was limited to
        EXPECT_NEAR(i[a.at], a.inside, 1e-12);
    }
    EXPECT_FALSE(OvercurrentPointArray(5, 2, 0.1, i));
    EXPECT_TRUE(i.empty());
    EXPECT_FALSE(OvercurrentPointArray(-1, 2, 0.1, i));
    EXPECT_FALSE(OvercurrentPointArray(1, 2, 0, i));
    EXPECT_FALSE(OvercurrentPointArray(0, 1e9, 1e-3, i));  // far too many points
}
