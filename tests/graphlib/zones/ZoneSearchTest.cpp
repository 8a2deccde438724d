// Which zone a test point falls into, which zone explains a trip time, and which instant of a
// trajectory lies under a pixel.

#include <gtest/gtest.h>

#include "graphlib/zones/ZonaData.h"

namespace {

// A square polyline zone from (lo, lo) to (hi, hi).
std::unique_ptr<TZonaPolyLine> Square(const std::string& name, double lo, double hi, double time) {
    auto z = std::make_unique<TZonaPolyLine>();
    z->Name = name;
    z->TripTime = time;
    z->Elements = {TLinePoint{lo, lo}, TLinePoint{hi, lo}, TLinePoint{hi, hi}, TLinePoint{lo, hi}};
    return z;
}

// A circle of radius r about the origin.
std::unique_ptr<TZonaEllipse> Circle(const std::string& name, double r, double time) {
    auto z = std::make_unique<TZonaEllipse>();
    z->Name = name;
    z->Reach = r;
    z->Offset = 100;
    z->TripTime = time;
    return z;
}

/// Circle "E0" radius 5 (0.5 s); squares "P0" -2..2 (0.1 s) and "P1" -10..10 (1.0 s).
void ThreeZones(TZonaData& set) {
    set.Ellipses.push_back(Circle("E0", 5, 0.5));
    set.PolyLines.push_back(Square("P0", -2, 2, 0.1));
    set.PolyLines.push_back(Square("P1", -10, 10, 1.0));
}

}  // namespace

TEST(FindZoneForPoint, FastestContainingZone) {
    const struct {
        const char* what;
        double r, x;
        int faultType;
        const char* name;
        int kind, index;
        double time;
    } rows[] = {
        {"inside all three", 1, 1, -1, "P0", 1, 0, 0.1},
        {"on the edge of P0 counts as inside", 2, 0, -1, "P0", 1, 0, 0.1},
        {"inside the circle only", 4, 0, -1, "E0", 0, 0, 0.5},
        {"on the edge of P1 only", 10, 10, 3, "P1", 1, 1, 1.0},
        {"outside every zone", 11, 0, -1, "", -1, -1, -1},
    };
    TZonaData set;
    ThreeZones(set);
    for (const auto& row : rows) {
        TNZona z1, z2;
        z1.Name = "stale";
        set.FindZoneForPoint(row.faultType, 1, 0, row.r, row.x, z1, z2);
        EXPECT_EQ(z1.Name, row.name) << row.what;
        EXPECT_EQ(z1.Kind, row.kind) << row.what;
        EXPECT_EQ(z1.Index, row.index) << row.what;
        EXPECT_EQ(z1.TripTime, row.time) << row.what;
        EXPECT_EQ(z2.Index, -1) << row.what;
        EXPECT_EQ(z2.TripTime, -1) << row.what;
    }
}

TEST(FindZoneForPoint, TiesKeepTheEllipseThenTheLowerIndex) {
    TZonaData set;
    set.PolyLines.push_back(Square("P0", -3, 3, 0.5));
    set.PolyLines.push_back(Square("P1", -3, 3, 0.5));
    TNZona z1, z2;
    set.FindZoneForPoint(-1, 1, 0, 0.5, 0.5, z1, z2);
    EXPECT_EQ(z1.Name, "P0");
    set.Ellipses.push_back(Circle("E0", 4, 0.5));
    set.FindZoneForPoint(-1, 1, 0, 0.5, 0.5, z1, z2);
    EXPECT_EQ(z1.Name, "E0");
    EXPECT_EQ(z1.Kind, 0);
}

TEST(FindZoneForPoint, InactiveZonesAndOtherFaultLoopsAreNotSearched) {
    TZonaData set;
    ThreeZones(set);
    set.PolyLines[0]->Active = false;
    set.Ellipses[0]->FaultLoop = 0;  // single-phase only
    TNZona z1, z2;
    set.FindZoneForPoint(0, 1, 0, 1, 1, z1, z2);  // three-phase fault
    EXPECT_EQ(z1.Name, "P1");
    set.FindZoneForPoint(4, 1, 0, 1, 1, z1, z2);  // AN fault
    EXPECT_EQ(z1.Name, "E0");
    set.FindZoneForPoint(-1, 1, 0, 1, 1, z1, z2);  // any fault
    EXPECT_EQ(z1.Name, "E0");
}

TEST(FindZoneForPoint, ScaleMultipliesTheZones) {
    TZonaData set;
    set.PolyLines.push_back(Square("P0", -2, 2, 0.1));
    TNZona z1, z2;
    set.FindZoneForPoint(-1, 2, 0, 3.5, 0, z1, z2);
    EXPECT_EQ(z1.Name, "P0");
    set.FindZoneForPoint(-1, 0.5, 0, 1.5, 0, z1, z2);
    EXPECT_EQ(z1.Index, -1);
}

TEST(FindZoneForPoint, SecondZoneForAPointInTheToleranceBand) {
    // E0 (radius 5, 0.5 s) and P0 (-2..2, 0.1 s), each with a 0.5-ohm band.
    TZonaData set;
    set.Ellipses.push_back(Circle("E0", 5, 0.5));
    set.PolyLines.push_back(Square("P0", -2, 2, 0.1));
    for (TZonaGeneral* z : {static_cast<TZonaGeneral*>(set.Ellipses[0].get()),
                            static_cast<TZonaGeneral*>(set.PolyLines[0].get())})
        z->ZTolAbs = 0.5;

    const struct {
        const char* what;
        bool show;
        double r;
        const char* zone1;
        bool inBand;
        const char* zone2;
    } rows[] = {
        {"deep inside P0", true, 0, "P0", false, ""},
        {"in P0's inner band", true, 1.8, "P0", true, "E0"},
        {"in P0's outer band, shown", true, 2.3, "P0", true, "E0"},
        {"in P0's outer band, not shown: outside P0", false, 2.3, "E0", false, ""},
        {"in P0's inner band, not shown: no second zone", false, 1.8, "P0", true, ""},
        {"in E0's inner band only", true, 4.8, "E0", true, ""},
    };
    for (const auto& row : rows) {
        set.ShowTolerance = row.show;
        set.ApplyShowTolerance();
        TNZona z1, z2;
        set.FindZoneForPoint(-1, 1, 0, row.r, 0, z1, z2);
        EXPECT_EQ(z1.Name, row.zone1) << row.what;
        EXPECT_EQ(z1.InBand, row.inBand) << row.what;
        EXPECT_EQ(z2.Name, row.zone2) << row.what;
        EXPECT_EQ(z2.Kind, *row.zone2 ? 0 : -1) << row.what;
    }
}

TEST(FindZoneForPoint, AListSearchedOnOutlinesBuiltOnceFindsTheSameZones) {
    // The distance test builds the outlines once for its list of points.
    TZonaData set;
    ThreeZones(set);
    set.Ellipses[0]->FaultLoop = kFaultLoopSinglePhase;
    set.ShowTolerance = true;
    set.ApplyShowTolerance();
    for (TZonaGeneral* z : {static_cast<TZonaGeneral*>(set.Ellipses[0].get()),
                            static_cast<TZonaGeneral*>(set.PolyLines[0].get()),
                            static_cast<TZonaGeneral*>(set.PolyLines[1].get())})
        z->ZTolAbs = 0.5;
    int second = 0;
    for (const int faultType : {-1, 1, 4}) {
        set.BuildSearchOutlines(faultType, 2, 30);
        for (double r = -22; r <= 22; r += 0.7)
            for (double x = -6; x <= 6; x += 1.3) {
                TNZona a1, a2, b1, b2;
                set.FindZoneOnOutlines(faultType, r, x, a1, a2);
                TZonaData single;
                single.Assign(set);
                single.FindZoneForPoint(faultType, 2, 30, r, x, b1, b2);
                ASSERT_EQ(a1.Name, b1.Name) << r << " " << x << " " << faultType;
                ASSERT_EQ(a1.InBand, b1.InBand) << r << " " << x;
                ASSERT_EQ(a2.Name, b2.Name) << r << " " << x;
                second += !a2.Name.empty();
            }
    }
    EXPECT_GT(second, 0);  // the band was met
}

TEST(FindZoneForTripTime, FastestZoneWhoseUpperLimitIsNotExceeded) {
    // Upper limits: E0 0.5 s + 0.25 s (5 % is less); P0 0.1 s + 100 % (0.02 s is less);
    // P1 1.0 s + 0.125 s.
    TZonaData set;
    ThreeZones(set);
    set.Ellipses[0]->TTolPlus = 0.25;
    set.Ellipses[0]->TTolRel = 5;
    set.PolyLines[0]->TTolPlus = 0.02;
    set.PolyLines[0]->TTolRel = 100;
    set.PolyLines[1]->TTolPlus = 0.125;
    set.PolyLines[0]->TTolMinus = 1;  // not used here
    const struct {
        double time;
        int faultType;
        const char* name;
        int kind, index;
    } rows[] = {
        {0.0, -1, "P0", 1, 0},  // shorter than every zone: the fastest
        {0.2, -1, "P0", 1, 0},  // equal to the limit counts
        {0.201, -1, "E0", 0, 0}, {0.75, -1, "E0", 0, 0}, {0.76, -1, "P1", 1, 1},
        {1.125, -1, "P1", 1, 1}, {1.2, -1, "", -1, -1},  // above every upper limit
    };
    for (const auto& row : rows) {
        TNZona z;
        z.TripTime = 7;
        z.InBand = true;
        set.FindZoneForTripTime(row.faultType, row.time, z);
        EXPECT_EQ(z.Name, row.name) << row.time;
        EXPECT_EQ(z.Kind, row.kind) << row.time;
        EXPECT_EQ(z.Index, row.index) << row.time;
        EXPECT_EQ(z.TripTime, 7) << "left for the caller";
        EXPECT_TRUE(z.InBand);
    }
    set.PolyLines[0]->FaultLoop = 0;
    TNZona z;
    set.FindZoneForTripTime(1, 0.1, z);  // AB fault: P0 is single-phase only
    EXPECT_EQ(z.Name, "E0");
}

TEST(FindTrajectoryTime, ExactHitsOnDrawnSegments) {
    TZonaData set;
    set.Bounds = {0, 0, 10, 10};
    set.ScaleR = set.ScaleX = 10;  // (R, X) -> (20 + 10 R, H - 20 - 10 X)
    const int h = 140;
    set.TimeFrom = 0;
    set.TimeTo = 10;
    EXPECT_FALSE([&] {
        double t = 0;
        return set.FindTrajectoryTime(20, 120, h, t);
    }());
    // Segments: slanted (0,0)-(3,1), horizontal (3,1)-(6,1), vertical (6,1)-(6,4), a gap, then
    // (8,0)-(9,9) whose end lies after TimeTo.
    set.Trajectory = {{0, 0, 1, true},  {3, 1, 2, true}, {6, 1, 3, true}, {6, 4, 4, true},
                      {7, 7, 5, false}, {8, 0, 6, true}, {9, 9, 11, true}};
    const struct {
        int x, y;
        bool hit;
        double time;
    } rows[] = {
        {20, 120, true, 1},   // the first point
        {35, 115, true, 1},   // the middle of the slanted segment: 15/30 = 5/10
        {35, 116, false, 0},  // one pixel off the ideal line
        {50, 110, true, 1},   // the shared end: the first segment wins
        {65, 110, true, 2},   // horizontal
        {80, 95, true, 3},    // vertical
        {81, 95, false, 0},  {100, 120, false, 0},  // on the segment that ends after TimeTo
        {85, 65, false, 0},                         // on the way to the invalid point
    };
    for (const auto& row : rows) {
        double t = 0;
        EXPECT_EQ(set.FindTrajectoryTime(row.x, row.y, h, t), row.hit) << row.x << "," << row.y;
        EXPECT_EQ(t, row.time) << row.x << "," << row.y;
    }
    set.TimeFrom = 1.5;  // the first segment starts before the window
    double t = 0;
    EXPECT_FALSE(set.FindTrajectoryTime(35, 115, h, t));
}
