// Zone shapes, their outlines and tolerance widths, and the copying of zones and zone sets.

#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/zones/ZonaData.h"

namespace {

// Builds zones in memory and compares outlines, tolerance widths and copies with values worked out
// by hand. For a shape the order matters: set the fields, call BuildOutline with a scale and a
// line angle in degrees, then read the points, widths or bounds; a changed shape field takes
// effect at the next BuildOutline. Copying follows two rules that are easy to mix up: a polyline's
// Assign appends the source's elements to its own, while a set's Assign replaces its zones with
// new objects and keeps its view.
double Radius(const TDrawPoint& p, double cx = 0, double cy = 0) {
    return std::hypot(p.X - cx, p.Y - cy);
}

// The default ratio of 1 gives a circle, so tests that pass three values need not think about the
// minor axis.
TZonaEllipse Ellipse(double reach, double angle, double offset, double ratio = 1.0) {
    TZonaEllipse e;
    e.Reach = reach;
    e.Angle = angle;
    e.Offset = offset;
    e.WidthRatio = ratio;
    return e;
}

// A 4 x 2 ohm rectangle from (0, -1) to (4, 1) given by line elements.
TZonaPolyLine Rectangle() {
    // The corners run counter-clockwise, and vertex 1 is (4, -1). The tolerance test relies on
    // that index and on the reach of 4 along 0 degrees.
    TZonaPolyLine z;
    z.Elements = {TLinePoint{0, -1}, TLinePoint{4, -1}, TLinePoint{4, 1}, TLinePoint{0, 1}};
    return z;
}

}  // namespace

TEST(FaultLoop, SetsSeeTheirFaultTypes) {
    // Rows: loop set, then whether it sees fault types 0 (ABC), 1 AB, 2 BC, 3 CA, 4 AN, 5 BN, 6 CN.
    const struct {
        int loop;
        const char* sees;
    } rows[] = {{0, "0000111"}, {1, "1111000"}, {2, "1111111"},  {3, "0000100"},
                {4, "0000010"}, {5, "0000001"}, {6, "0100000"},  {7, "0010000"},
                {8, "0001000"}, {9, "1000000"}, {10, "0000000"}, {-1, "0000000"}};
    for (const auto& row : rows) {
        // The fault type is the index into the sees string. For loop 0, "0000111" means types 4, 5
        // and 6 match, the single-phase faults.
        for (int type = 0; type < 7; ++type)
            EXPECT_EQ(IsFaultLoopForType(type, row.loop), row.sees[type] == '1')
                << "loop " << row.loop << " type " << type;
        // Type -1 stands for a fault of any type and matches each known loop set from 0 to 9, but
        // not the unknown sets 10 and -1. Type 7 is past the last fault type and matches none.
        EXPECT_EQ(IsFaultLoopForType(-1, row.loop), row.loop >= 0 && row.loop <= 9) << row.loop;
        EXPECT_FALSE(IsFaultLoopForType(7, row.loop));
    }
}

TEST(FaultLoop, NamesAndZoneTypeNamesLeaveUnknownValuesAlone) {
    // Both functions write into the caller's string and leave it untouched for an unknown value.
    // The same string is reused so that the name from the previous call shows this: 10 after 9
    // keeps the text of 9.
    std::string text = "x";
    GetFaultLoopName(3, text);
    EXPECT_EQ(text, "Однофазные А");  // Cyrillic А
    GetFaultLoopName(4, text);
    EXPECT_EQ(text, "Однофазные B");  // Latin B
    GetFaultLoopName(9, text);
    EXPECT_EQ(text, "Трехфазные");
    GetFaultLoopName(10, text);
    EXPECT_EQ(text, "Трехфазные");
    GetZoneTypeName(3, text);
    EXPECT_EQ(text, "Не отключающая");
    GetZoneTypeName(-1, text);
    EXPECT_EQ(text, "Не отключающая");
    GetZoneTypeName(0, text);
    EXPECT_EQ(text, "Отключающая");
}

TEST(ZonaEllipse, NewZoneDefaults) {
    TZonaEllipse e;
    EXPECT_EQ(e.Colour, clLime);
    EXPECT_EQ(e.PenStyle, PenStyle::Solid);
    EXPECT_EQ(e.FaultLoop, 2);
    EXPECT_EQ(e.ZoneType, 0);
    EXPECT_EQ(e.WidthRatio, 1.0);
    // A new zone has zero tolerances, unlike a new TZonaData, whose own defaults are not zero and
    // reach the zones through ApplyDefaultTolerances.
    EXPECT_EQ(e.ZTolRel + e.ZTolAbs + e.TTolPlus + e.TTolMinus + e.TTolRel, 0);
    TZonaPolyLine p;
    EXPECT_TRUE(p.Elements.empty());
    EXPECT_EQ(p.HighlightedElement, 0);
}

TEST(ZonaEllipse, OutlineGeometry) {
    // Reach 10: Offset 0 passes through the origin, Offset 100 is centred on it; a width ratio
    // of 0 or 1 is a circle, 0.5 halves the minor semi-axis.
    const struct {
        double angle, offset, ratio;
        double cx, cy;        // expected centre
        double major, minor;  // expected semi-axes
    } rows[] = {
        {0, 0, 1.0, 5, 0, 5, 5},
        {90, 0, 0.0, 0, 5, 5, 5},
        {0, 100, 1.0, 0, 0, 10, 10},
        {0, 50, 0.5, 2.5, 0, 7.5, 3.75},
        {45, 0, 0.5, 5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 5, 2.5},
    };
    // The major axis runs from Reach on the far side to -Reach * Offset / 100 on the near side.
    // For Offset 50 that is 10 to -5, so the centre is at 2.5, the major semi-axis is 7.5 and, at
    // ratio 0.5, the minor one is 3.75.
    for (const auto& row : rows) {
        TZonaEllipse e = Ellipse(10, row.angle, row.offset, row.ratio);
        e.BuildOutline(1, 0);
        // Eighty points make steps of 4.5 degrees of the ellipse parameter, so indices 20 and 40
        // are a quarter and half of the way round. The first point is not repeated at the end.
        ASSERT_EQ(e.Points.size(), 80u);
        const double a = row.angle * M_PI / 180;
        // The first point is the far end of the major axis.
        EXPECT_NEAR(e.Points[0].X, row.cx + row.major * std::cos(a), 1e-9);
        EXPECT_NEAR(e.Points[0].Y, row.cy + row.major * std::sin(a), 1e-9);
        // A quarter round (20 points) is the end of the minor axis, counter-clockwise.
        EXPECT_NEAR(e.Points[20].X, row.cx - row.minor * std::sin(a), 1e-9);
        EXPECT_NEAR(e.Points[20].Y, row.cy + row.minor * std::cos(a), 1e-9);
        EXPECT_NEAR(e.Points[40].X, row.cx - row.major * std::cos(a), 1e-9);
    }
}

TEST(ZonaEllipse, ScaleMultipliesAboutTheOriginAndReachZeroCollapses) {
    TZonaEllipse e = Ellipse(10, 0, 0);
    // The far end at 10 moves to 25, while the near end lies on the origin for Offset 0 and so
    // stays there at any scale.
    e.BuildOutline(2.5, 0);
    EXPECT_NEAR(e.Points[0].X, 25, 1e-9);
    EXPECT_NEAR(e.Points[40].X, 0, 1e-9);
    TZonaEllipse zero;
    zero.BuildOutline(1, 0);
    ASSERT_EQ(zero.Points.size(), 80u);
    for (const auto& p : zero.Points) EXPECT_EQ(Radius(p), 0);
    // The outline still has 80 points, all at the origin, so the number of points does not tell
    // whether a zone has a shape; HasShape does.
    EXPECT_FALSE(zero.HasShape());
}

TEST(ZonaPolyLine, ArcsAreEightyStepsAndCollinearArcsAreStraight) {
    TZonaPolyLine z;
    // Start at (1, 0), a counter-clockwise half circle through (0, 1) to (-1, 0), then back.
    z.Elements = {TLinePoint{1, 0}, TArcPoint{0, 1, -1, 0}, TLinePoint{1, 0}};
    z.BuildOutline(1, 0);
    ASSERT_EQ(z.Points.size(),
              81u);  // the arc's first point repeats the start; the last is the start
    for (const auto& p : z.Points) EXPECT_NEAR(Radius(p), 1, 1e-12);
    // Point 40 is halfway along the 80 steps of the arc, next to (0, 1). This check, not the
    // radius, shows that the arc took the upper side.
    EXPECT_GT(z.Points[40].Y, 0.99);

    // Clockwise: through (0, -1).
    z.Elements = {TLinePoint{1, 0}, TArcPoint{0, -1, -1, 0}};
    z.BuildOutline(1, 0);
    // The middle point of the arc decides the direction of travel. With no closing line, the end
    // at (-1, 0) remains as the last point: the start plus 80 steps.
    ASSERT_EQ(z.Points.size(), 81u);
    EXPECT_LT(z.Points[40].Y, -0.99);
    EXPECT_NEAR(z.Points.back().X, -1, 1e-12);

    // Three points on a line: a straight segment to the end point.
    z.Elements = {TLinePoint{0, 0}, TArcPoint{1, 1, 2, 2}, TLinePoint{2, 0}};
    z.BuildOutline(1, 0);
    // No circle passes through three points on a line, so the arc adds just its end point, and the
    // middle point (1, 1) does not appear in the outline.
    EXPECT_EQ(z.Points, (TDrawPoints{{0, 0}, {2, 2}, {2, 0}}));
}

TEST(ZonaPolyLine, NearPointsCollapseAndTheStartIsNotRepeated) {
    const struct {
        // Of two near neighbours the earlier one stays: 1.00005 is dropped after 1. A last point
        // near the first is dropped too, which keeps a closed outline free of a doubled start. A
        // single point is kept.
        std::vector<TZoneElement> elements;
        double scale;
        TDrawPoints expected;
    } rows[] = {
        {{TLinePoint{0, 0}}, 1, {{0, 0}}},
        {{TLinePoint{0, 0}, TLinePoint{1, 0}, TLinePoint{1.00005, 0}, TLinePoint{1, 1}},
         1,
         {{0, 0}, {1, 0}, {1, 1}}},
        {{TLinePoint{0, 0}, TLinePoint{1, 0}, TLinePoint{1, 1}, TLinePoint{0.00005, 0}},
         1,
         {{0, 0}, {1, 0}, {1, 1}}},
        // Scaled first: 2e-4 apart before, 2e-5 after scaling by 0.1.
        {{TLinePoint{0, 0}, TLinePoint{1, 0}, TLinePoint{1.0002, 0}, TLinePoint{1, 1}},
         0.1,
         {{0, 0}, {0.1, 0}, {0.1, 0.1}}},
    };
    for (const auto& row : rows) {
        TZonaPolyLine z;
        z.Elements = row.elements;
        // The expected points are in scaled units, because both the scaling and the distance check
        // come before the comparison.
        z.BuildOutline(row.scale, 0);
        ASSERT_EQ(z.Points.size(), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i) {
            EXPECT_NEAR(z.Points[i].X, row.expected[i].X, 1e-12);
            EXPECT_NEAR(z.Points[i].Y, row.expected[i].Y, 1e-12);
        }
    }
    TZonaPolyLine empty;
    empty.BuildOutline(1, 0);
    // With no elements there is no start point to take, and the outline must come out empty.
    EXPECT_TRUE(empty.Points.empty());
    EXPECT_FALSE(empty.HasShape());
}

TEST(ZonaPolyLine, HighlightedElementGetsWidthThree) {
    TZonaPolyLine z = Rectangle();
    z.HighlightedElement = 2;
    z.BuildOutline(1, 0);
    // The value 2 widens the entry at vertex index 2, and the others keep width 1. There is one
    // width per vertex, so the list must be as long as Points.
    EXPECT_EQ(z.VertexWidths, (MasInt{1, 1, 3, 1}));
    z.HighlightedElement = 0;
    // Zero means that nothing is highlighted. The rebuild has to drop the widths left by the
    // previous one, or the old highlight would stay.
    z.BuildOutline(1, 0);
    EXPECT_TRUE(z.VertexWidths.empty());
}

TEST(ZonaGeneral, ToleranceWidthAtTheLineAngle) {
    TZonaPolyLine z = Rectangle();
    z.ZTolRel = 10;  // 10 % of the reach
    z.ZTolAbs = 0.1;
    z.BuildOutline(1, 0);  // reach along 0 degrees: 4
    // The larger of the two parts counts, not their sum: 10 % of the reach 4 is 0.4, which beats
    // the absolute 0.1.
    EXPECT_DOUBLE_EQ(z.OuterWidth, 0.4);
    EXPECT_DOUBLE_EQ(z.InnerWidth, 0.4);
    EXPECT_EQ(z.OuterOutline.size(), 4u);
    // The corner (4, -1) moves outwards by the width to X = 4.4 and inwards to X = 3.6. The
    // outlines keep one point per vertex here.
    EXPECT_NEAR(z.OuterOutline[1].X, 4.4, 1e-12);
    EXPECT_NEAR(z.InnerOutline[1].X, 3.6, 1e-12);

    z.BuildOutline(2, 0);  // the relative part follows the scale
    // At scale 2 the reach is 8, so 10 % of it gives 0.8.
    EXPECT_DOUBLE_EQ(z.OuterWidth, 0.8);

    // A line angle that misses the outline: the absolute width alone.
    TZonaPolyLine away;
    away.Elements = {TLinePoint{5, 5}, TLinePoint{6, 5}, TLinePoint{6, 6}};
    away.ZTolRel = 10;
    away.ZTolAbs = 0.1;
    away.BuildOutline(1, -45);
    // A ray at -45 degrees never meets a shape that lies at positive R and X, so there is no reach
    // to take 10 % of.
    EXPECT_DOUBLE_EQ(away.OuterWidth, 0.1);

    // No tolerance at all: no outlines.
    TZonaPolyLine none = Rectangle();
    none.BuildOutline(1, 0);
    EXPECT_EQ(none.OuterWidth, 0);
    EXPECT_TRUE(none.OuterOutline.empty());
    EXPECT_TRUE(none.InnerOutline.empty());

    // A bare shape builds no outlines.
    z.BareShape = true;
    // The previous call on this zone had filled the outlines, so this also checks that the rebuild
    // clears them.
    z.BuildOutline(1, 0);
    EXPECT_TRUE(z.OuterOutline.empty());
}

TEST(ZonaGeneral, BoundsAlwaysHoldTheOriginAndTheShownOuterOutline) {
    TZonaPolyLine z;
    z.Elements = {TLinePoint{2, 3}, TLinePoint{5, 3}, TLinePoint{5, 6}};
    z.ZTolAbs = 1;
    z.BuildOutline(1, 0);
    // Starts wider than the zone, so the result shows that GetBounds overwrites its argument
    // instead of extending it.
    TDrawBounds b{-99, -99, 99, 99};
    z.GetBounds(b);
    // The zone starts at (2, 3), yet the lower corner is (0, 0) because the origin is included.
    // The outer outline already exists but does not count while ShowTolerance is false.
    EXPECT_EQ(b, (TDrawBounds{0, 0, 5, 6}));
    // No rebuild is needed after this change: the flag is read by GetBounds, and the 1-ohm outline
    // from the earlier build moves the far edges to about 6 and 7.
    z.ShowTolerance = true;
    z.GetBounds(b);
    EXPECT_LT(b.MinX, 0.0 + 1e-9);
    EXPECT_GT(b.MaxX, 5.9);
    EXPECT_GT(b.MaxY, 6.9);
}

TEST(ZonaGeneral, AssignCopiesEverythingButIndexAndPolylinesAppend) {
    TZonaPolyLine src = Rectangle();
    src.Name = "Z1";
    src.Active = false;
    src.Colour = clRed;
    src.PenStyle = PenStyle::Dash;
    src.TripTime = 0.3;
    src.FaultLoop = 6;
    src.ZoneType = 2;
    src.ZTolRel = 1;
    src.ZTolAbs = 2;
    src.TTolPlus = 3;
    src.TTolMinus = 4;
    src.TTolRel = 5;
    src.ShowTolerance = true;
    src.Index = 7;
    TZonaPolyLine dst;
    // Gives the target an element of its own, so that appending (1 + 4 = 5) can be told from
    // replacing (4).
    dst.Elements = {TLinePoint{9, 9}};
    dst.Assign(src);
    EXPECT_EQ(dst.Name, "Z1");
    EXPECT_FALSE(dst.Active);
    EXPECT_EQ(dst.Colour, clRed);
    EXPECT_EQ(dst.PenStyle, PenStyle::Dash);
    EXPECT_EQ(dst.TripTime, 0.3);
    EXPECT_EQ(dst.FaultLoop, 6);
    EXPECT_EQ(dst.ZoneType, 2);
    EXPECT_EQ(dst.ZTolRel + dst.ZTolAbs + dst.TTolPlus + dst.TTolMinus + dst.TTolRel, 15);
    EXPECT_TRUE(dst.ShowTolerance);
    // The source has 7, so the zero shows that the target keeps its own index.
    EXPECT_EQ(dst.Index, 0);
    EXPECT_EQ(dst.Elements.size(), 5u);  // appended after the own element
    // Source and target are the same list here, so the copy must not run on over elements it has
    // just added or use references lost when the list grows: 4 must become 8.
    src.Assign(src);                     // onto itself: its elements twice
    EXPECT_EQ(src.Elements.size(), 8u);

    TZonaEllipse e = Ellipse(7, 60, 20, 0.5);
    e.Index = 3;
    TZonaEllipse copy;
    // The four shape fields belong to the ellipse, so its Assign has to copy them in addition to
    // the common zone fields.
    copy.Assign(e);
    EXPECT_EQ(copy.Reach, 7);
    EXPECT_EQ(copy.Angle, 60);
    EXPECT_EQ(copy.Offset, 20);
    EXPECT_EQ(copy.WidthRatio, 0.5);
    EXPECT_EQ(copy.Index, 0);
}

TEST(ZonaData, NewSetDefaults) {
    TZonaData z;
    EXPECT_EQ(z.SelectedPoint, -1);
    EXPECT_TRUE(z.AutoScale);
    EXPECT_FALSE(z.ShowTolerance);
    // These five values are what ApplyDefaultTolerances hands to the zones, as the later test
    // checks.
    EXPECT_EQ(z.ZTolRel, 5.0);
    EXPECT_EQ(z.ZTolAbs, 0.05);
    EXPECT_EQ(z.TTolPlus, 0.1);
    EXPECT_EQ(z.TTolMinus, 0.1);
    EXPECT_EQ(z.TTolRel, 5.0);
    EXPECT_EQ(z.ScaleR, 0);
}

TEST(ZonaData, AssignReplacesZonesAndSettingsButKeepsTheView) {
    TZonaData src;
    src.Ellipses.push_back(std::make_unique<TZonaEllipse>(Ellipse(5, 75, 0)));
    src.PolyLines.push_back(std::make_unique<TZonaPolyLine>(Rectangle()));
    src.PolyLines[0]->Name = "P";
    src.AutoScale = false;
    src.ZTolRel = 1;
    src.ZTolAbs = 2;
    src.TTolPlus = 3;
    src.TTolMinus = 4;
    src.TTolRel = 6;
    src.ShowTolerance = true;
    src.LineAngle = 80;
    src.Bounds = {1, 2, 3, 4};

    TZonaData dst;
    // Two ellipses against one in the source show that the old zones are removed and not merely
    // overwritten or extended.
    dst.Ellipses.push_back(std::make_unique<TZonaEllipse>());
    dst.Ellipses.push_back(std::make_unique<TZonaEllipse>());
    dst.Points.push_back({1, 1, clRed, false});
    dst.Bounds = {-5, -5, 5, 5};
    dst.ShowPoints = true;
    dst.Assign(src);
    ASSERT_EQ(dst.Ellipses.size(), 1u);
    ASSERT_EQ(dst.PolyLines.size(), 1u);
    // Each set owns its zones, so the copy must be a separate object. Shared zones would let a
    // change in one set alter the other.
    EXPECT_NE(dst.PolyLines[0].get(), src.PolyLines[0].get());
    EXPECT_EQ(dst.PolyLines[0]->Name, "P");
    // Four elements, not more, because the copy goes into a new polyline, where appending to an
    // empty list equals copying.
    EXPECT_EQ(dst.PolyLines[0]->Elements.size(), 4u);
    EXPECT_EQ(dst.Ellipses[0]->Reach, 5);
    EXPECT_FALSE(dst.AutoScale);
    EXPECT_EQ(dst.ZTolRel + dst.ZTolAbs + dst.TTolPlus + dst.TTolMinus + dst.TTolRel, 16);
    EXPECT_TRUE(dst.ShowTolerance);
    EXPECT_EQ(dst.LineAngle, 80);
    // Bounds, Points and ShowPoints belong to the view and stay as they were, although the source
    // has other bounds and no points. LineAngle, checked above, is copied.
    EXPECT_EQ(dst.Bounds, (TDrawBounds{-5, -5, 5, 5}));
    EXPECT_EQ(dst.Points.size(), 1u);
    EXPECT_TRUE(dst.ShowPoints);

    // From a set without zones: no zones, but its defaults and flags.
    TZonaData empty;
    empty.ZTolAbs = 0.5;
    // The empty source still overwrites the settings: AutoScale was false after the first Assign
    // and returns to true.
    dst.Assign(empty);
    EXPECT_TRUE(dst.Ellipses.empty());
    EXPECT_TRUE(dst.PolyLines.empty());
    EXPECT_EQ(dst.ZTolAbs, 0.5);
    EXPECT_TRUE(dst.AutoScale);
}

TEST(ZonaData, ApplyShowToleranceAndDefaultTolerances) {
    TZonaData z;
    z.Ellipses.push_back(std::make_unique<TZonaEllipse>());
    z.PolyLines.push_back(std::make_unique<TZonaPolyLine>());
    z.ShowTolerance = true;
    // Setting the flag on the set alone does not reach the zones; this call passes it on to both
    // kinds.
    z.ApplyShowTolerance();
    EXPECT_TRUE(z.Ellipses[0]->ShowTolerance);
    EXPECT_TRUE(z.PolyLines[0]->ShowTolerance);
    z.ApplyDefaultTolerances();
    // The casts give both pointers the common base type, which the braced list needs for the loop
    // to deduce one element type.
    for (const TZonaGeneral* g : {static_cast<TZonaGeneral*>(z.Ellipses[0].get()),
                                  static_cast<TZonaGeneral*>(z.PolyLines[0].get())}) {
        EXPECT_EQ(g->ZTolRel, 5.0);
        EXPECT_EQ(g->ZTolAbs, 0.05);
        EXPECT_EQ(g->TTolPlus, 0.1);
        EXPECT_EQ(g->TTolMinus, 0.1);
        EXPECT_EQ(g->TTolRel, 5.0);
    }
}

namespace {
// Gives the reading methods empty bodies, so that headers can be created and assigned without a
// record file behind them.
class HeadInMemory : public TFileHeadGraph {
public:
    void ReadHead() override {}
    void ReadChannel(int, MasReal&, MasReal&) override {}
};
}  // namespace

TEST(ZonaData, RecordHeaderAssignCopiesZonesIntoItsOwnSet) {
    HeadInMemory source, target;
    source.Zones->PolyLines.push_back(std::make_unique<TZonaPolyLine>(Rectangle()));
    source.Zones->LineAngle = 70;
    target.Zones->Bounds = {-1, -1, 1, 1};
    // Remembers the address of the target's set before the copy. Assign must fill this object and
    // not swap in another, since pointers to it held elsewhere would otherwise dangle.
    TZonaData* own = target.Zones.get();
    target.Assign(source);
    EXPECT_EQ(target.Zones.get(), own);
    ASSERT_EQ(own->PolyLines.size(), 1u);
    EXPECT_NE(own->PolyLines[0].get(), source.Zones->PolyLines[0].get());
    EXPECT_EQ(own->LineAngle, 70);
    // The header copy follows the rule of the set's own Assign: zones and line angle arrive, the
    // target's bounds stay.
    EXPECT_EQ(own->Bounds, (TDrawBounds{-1, -1, 1, 1}));
}
