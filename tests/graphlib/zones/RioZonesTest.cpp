// Import of distance zones from RIO files, both dialects, and the shape geometry behind it;
// what an import replaced or left out, noted on its line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/zones/RioReplacements.h"
#include "graphlib/zones/RioZones.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"

namespace {

std::string Fixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/rio_zones/" + name;
}

/// Imports a fixture into a fresh set; fails the test unless it reads. What the import
/// replaced or left out goes to `replaced`; without it, the file must have nothing of that.
void Import(const std::string& name, TZonaData& set, std::vector<std::string>* replaced = nullptr) {
    std::vector<std::string> lines;
    ASSERT_EQ(set.ImportRio(Fixture(name), &lines), OwnFileRead::Read) << name;
    if (replaced)
        *replaced = lines;
    else
        EXPECT_EQ(lines, std::vector<std::string>{}) << name;
}

/// The replacements of a text read in dialect `kind`.
std::vector<std::string> ReplacedIn(const std::string& text, int32_t kind, TZonaData& set) {
    // Calls the parser on the text directly, without detecting the dialect: the caller gives it,
    // and the line numbers in the notes count from the start of `text`.
    TRioReplacements replaced;
    ReadRioZones(text, kind, set, &replaced);
    return replaced.Lines();
}

TDrawPoint Start(const TZoneElement& e) {
    // std::get throws if the element is an arc, so this is for start points and lines only.
    const auto& l = std::get<TLinePoint>(e);
    return {l.X, l.Y};
}

void ExpectNear(const TDrawPoint& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.X, x, 1e-9) << what;
    EXPECT_NEAR(p.Y, y, 1e-9) << what;
}

void ExpectArc(const TZoneElement& e, double x1, double y1, double x2, double y2,
               const std::string& what) {
    // X1, Y1 is the point halfway along the arc and X2, Y2 its end; the arc begins where the
    // previous element ended. Together the three points fix the circle and the way round it.
    ASSERT_TRUE(std::holds_alternative<TArcPoint>(e)) << what;
    const auto& a = std::get<TArcPoint>(e);
    EXPECT_NEAR(a.X1, x1, 1e-9) << what;
    EXPECT_NEAR(a.Y1, y1, 1e-9) << what;
    EXPECT_NEAR(a.X2, x2, 1e-9) << what;
    EXPECT_NEAR(a.Y2, y2, 1e-9) << what;
}

}  // namespace

TEST(RioZoneKind, FirstKnownBlockDecides) {
    const struct {
        const char* file;
        bool found;
        int kind;
    } rows[] = {
        {"protection_device_zones.rio", true, 0},
        {"test_object_zones.rio", true, 1},
        {"both_dialects_protection_first.rio", true, 0},
        {"begin_separated_by_tab.rio", false, -1},
        {"no_such_file.rio", false, -1},
    };
    for (const auto& row : rows) {
        // The -1 must survive when no block is found: a failed look leaves the caller's value
        // alone.
        int32_t kind = -1;
        EXPECT_EQ(TZonaData::GetRioZoneKind(Fixture(row.file), kind), row.found) << row.file;
        EXPECT_EQ(kind, row.kind) << row.file;
    }
    int32_t kind = -1;
    // BEGIN X is not a known block and is passed over; lines may end in a bare carriage return.
    EXPECT_TRUE(GetRioZoneKindOfText("BEGIN X\r  BEGIN  TEST OBJECT\r", kind));  // spaces removed
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(GetRioZoneKindOfText("", kind));
}

TEST(RioProtectionDevice, ZonesTimesLoopsAndTolerances) {
    TZonaData set;
    set.Ellipses.push_back(std::make_unique<TZonaEllipse>());  // replaced by the import
    Import("protection_device_zones.rio", set);
    EXPECT_EQ(set.LineAngle, 80);
    EXPECT_EQ(set.TTolPlus, 0.04);
    EXPECT_EQ(set.TTolMinus, 0.04);
    EXPECT_EQ(set.TTolRel, 3);
    EXPECT_EQ(set.ZTolRel, 4);
    EXPECT_EQ(set.ZTolAbs, 0.08);
    ASSERT_EQ(set.PolyLines.size(), 2u);
    ASSERT_EQ(set.Ellipses.size(), 2u);

    // The phase characteristic takes the multi-phase time and fault loop 1, the earth
    // characteristic the single-phase time and loop 0. The tolerances of the device are taken over
    // by the zone.
    const TZonaPolyLine& z1 = *set.PolyLines[0];
    EXPECT_EQ(z1.Name, "Зона 1");
    EXPECT_TRUE(z1.Active);
    EXPECT_EQ(z1.Colour, clLime);
    EXPECT_EQ(z1.TripTime, 0);  // the multi-phase time
    EXPECT_EQ(z1.FaultLoop, 1);
    EXPECT_EQ(z1.ZoneType, 0);
    EXPECT_EQ(z1.ZTolRel, 4);
    EXPECT_EQ(z1.TTolPlus, 0.04);
    ASSERT_EQ(z1.Elements.size(), 4u);
    ExpectNear(Start(z1.Elements[0]), -2, -1, "start");
    ExpectNear(Start(z1.Elements[3]), -2, 6, "last line");

    const TZonaEllipse& earth = *set.Ellipses[0];
    EXPECT_EQ(earth.Name, "Зона 1-E");
    EXPECT_EQ(earth.TripTime, 0.05);  // the single-phase time
    EXPECT_EQ(earth.FaultLoop, 0);
    // Centre at 5 ohm and radius 5 put the far edge at 5 + 5 = 10 and the near edge at 5 - 5 = 0,
    // hence reach 10 and offset 0. A circle of radius 4 round the origin reaches 4 both ways, so
    // its offset is 4 / 4, that is 100 %.
    EXPECT_EQ(earth.Reach, 10);  // CIRCLEP 5, 75, 5: a circle through the origin
    EXPECT_EQ(earth.Angle, 75);
    EXPECT_EQ(earth.Offset, 0);
    EXPECT_EQ(earth.WidthRatio, 1);

    const TZonaEllipse& overreach = *set.Ellipses[1];
    EXPECT_EQ(overreach.Name, "Z1B");
    EXPECT_EQ(overreach.ZoneType, 1);
    EXPECT_EQ(overreach.TripTime, 0.3);
    EXPECT_EQ(overreach.Reach, 4);  // CIRCLE 0, 0, 4: centred on the origin
    EXPECT_EQ(overreach.Offset, 100);

    const TZonaPolyLine& start = *set.PolyLines[1];
    EXPECT_EQ(start.Name, "Z1B");  // the pending name carries over
    EXPECT_EQ(start.ZoneType, 2);
    EXPECT_EQ(start.TripTime, 2);
    EXPECT_EQ(start.Elements.size(), 3u);
}

TEST(RioProtectionDevice, GeneratedNamesAndTheEarthSuffixCarryOver) {
    TZonaData set;
    Import("protection_device_without_names.rio", set);
    ASSERT_EQ(set.PolyLines.size(), 4u);
    // The earth suffix is added to the pending name and stays in it: 1 gives 1-E, the next
    // characteristic without a name of its own is 1-E again, and its earth part becomes 1-E-E. The
    // times alternate because phase and earth characteristics each have their own.
    const char* names[] = {"1", "1-E", "1-E", "1-E-E"};
    const double times[] = {0.1, 0.2, 0.1, 0.2};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(set.PolyLines[i]->Name, names[i]);
        EXPECT_EQ(set.PolyLines[i]->TripTime, times[i]);
    }
}

TEST(RioProtectionDevice, ArcsAcrossZeroDegreesTakeTheShortWay) {
    TZonaData set;
    Import("protection_device_arc_across_zero.rio", set);
    ASSERT_EQ(set.PolyLines.size(), 2u);
    // 350 -> 10 counter-clockwise passes 0 degrees, and so does 10 -> 350 clockwise.
    const auto& ccw = set.PolyLines[0]->Elements;
    ASSERT_EQ(ccw.size(), 3u);
    // The arc runs over 20 degrees, so its middle lies at 0 degrees, (10, 0), and its end at 10
    // degrees, which is M_PI / 18. The clockwise arc of radius 20 has its middle in the same
    // direction and ends at 350 degrees, hence the negative Y.
    ExpectArc(ccw[2], 10, 0, 10 * std::cos(M_PI / 18), 10 * std::sin(M_PI / 18), "ccw");
    const auto& cw = set.PolyLines[1]->Elements;
    ASSERT_EQ(cw.size(), 3u);
    ExpectArc(cw[2], 20, 0, 20 * std::cos(M_PI / 18), -20 * std::sin(M_PI / 18), "cw");
    // A thin wedge: nothing on the far side of the origin.
    set.PolyLines[0]->BuildOutline(1, 0);
    TDrawBounds b;
    set.PolyLines[0]->GetBounds(b);
    EXPECT_NEAR(b.MinX, 0, 1e-9);
    EXPECT_NEAR(b.MaxX, 10, 1e-9);
    EXPECT_NEAR(b.MaxY, 1.7364817767, 1e-9);
}

TEST(RioReplacements, NotedOnceOnTheirLinesWithTheBlockATextEndsIn) {
    const double inf = std::numeric_limits<double>::infinity();
    TRioReplacements r;
    r.At(1, "BEGIN OVERCURRENT");
    r.At(2, "  BEGIN GROUP");
    r.At(3, "    TINDEX -0.1");
    EXPECT_EQ(r.Number("TINDEX", "-0.1", 0, inf, 1), 1);
    EXPECT_EQ(r.Number("TINDEX", " -0.1 ", 0, inf, 1), 1);  // two readers of the line: once
    r.At(4, "    IPICKUP 1e308");
    // The range is 0 to infinity with fallback 1. 1e308 still fits a double and is kept; 1e309
    // overflows and counts as no number.
    EXPECT_EQ(r.Number("IPICKUP", "1e308", 0, inf, 1), 1e308);  // a number, even a large one
    EXPECT_EQ(r.Number("IPICKUP", "1e309", 0, inf, 1), 1);      // not a number
    r.At(5, "    ITOL 5");
    EXPECT_EQ(r.Number("ITOL", "", 0, 100, 0.1, 2), 0.1);
    // Words are compared with their case: bus is not BUS and is replaced, while BUS passes and
    // leaves no note.
    r.Word("PTCONN", "bus", {"BUS", "LINE"}, "LINE");
    r.Word("PTCONN", "BUS", {"BUS", "LINE"}, "LINE");
    r.At(6, "    BEGIN UNIT");
    r.At(7, "  END GROUP");  // the unit inside it ends with it
    r.At(8, "");
    r.TextEnded({"UNIT", "GROUP", "OVERCURRENT"}, "прочитанное до конца файла принято");
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{
                             "строка 1: BEGIN OVERCURRENT → нет END OVERCURRENT, файл кончается "
                             "на строке 7; прочитанное до конца файла принято",
                             "строка 3: TINDEX -0.1 → 1",
                             "строка 4: IPICKUP 1e309 → 1",
                             "строка 5: PTCONN bus → LINE",
                             "строка 5: ITOL, поле 2: (нет значения) → 0.1",
                         }));

    // A long list shows its first lines and how many there are.
    std::vector<std::string> many;
    // Twenty lines are shown and the rest only counted: 25 - 20 = 5.
    for (int k = 1; k <= 25; ++k) many.push_back("строка " + std::to_string(k));
    const std::string text = RioReplacementsText("/d/relay.rio", many);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Значения файла <relay.rio> заменены или отброшены:");
    EXPECT_NE(text.find("\nстрока 20\n… и ещё 5 (всего 25)"), std::string::npos);
    EXPECT_EQ(text.find("строка 21"), std::string::npos);
    EXPECT_EQ(RioReplacementsText("/d/relay.rio", {}), "");
}

TEST(RioProtectionDevice, ImpossibleTimesAndTolerancesTakeFallbacksAndAreNoted) {
    TZonaData set;
    const std::vector<std::string> replaced = ReplacedIn(
        "BEGIN PROTECTIONDEVICE\n"
        "  TOL-T          -0.050, 5.000\n"
        "  TOL-Z          150, 0.100\n"
        "  LINEANGLE      400\n"
        "  BEGIN ZONE\n"
        "    NAME           Z3\n"
        "    TIME1          -0.600\n"
        "    TIMEM          0.600\n"
        "    BEGIN TRIPCHAR-EARTH\n"
        "       CIRCLEP 8.000, 75.000, 10.000\n"
        "    END TRIPCHAR-EARTH\n"
        "    BEGIN TRIPCHAR\n"
        "      START          0.000, 0.000\n"
        "      LINE           1.000, 0.000\n",
        kRioProtectionDevice, set);
    ASSERT_EQ(set.Ellipses.size(), 1u);
    EXPECT_EQ(set.Ellipses[0]->Name, "Z3-E");
    EXPECT_EQ(set.Ellipses[0]->TripTime, 0);  // never a negative expected time
    EXPECT_EQ(set.Ellipses[0]->TTolPlus, 0);
    EXPECT_EQ(set.Ellipses[0]->ZTolRel, 5);
    EXPECT_EQ(set.LineAngle, 75);
    // The text stops inside the last TRIPCHAR, and the start and line read so far make no zone.
    // The note calls it Z3-E because the suffix of the earth part before it is still in the
    // pending name. The zone and device blocks are open too but get no note.
    EXPECT_TRUE(set.PolyLines.empty());  // its characteristic never ended
    EXPECT_EQ(replaced, (std::vector<std::string>{
                            "строка 2: TOL-T, поле 1: -0.050 → 0",
                            "строка 3: TOL-Z, поле 1: 150 → 5",
                            "строка 4: LINEANGLE 400 → 75",
                            "строка 7: TIME1 -0.600 → 0",
                            "строка 13: START 0.000, 0.000 → зона Z3-E отброшена: нет CLOSE или "
                            "END",
                        }));
}

TEST(RioTestObject, ZonesShapesAndClampedValues) {
    TZonaData set;
    std::vector<std::string> replaced;
    Import("test_object_zones.rio", set, &replaced);
    EXPECT_EQ(replaced, (std::vector<std::string>{
                            "строка 7: LINEANGLE 400 → 75",
                            "строка 9: TTOLMINUS -1 → 0",
                            "строка 11: ZTOLREL 150 → 5",
                            "строка 12: ZTOLABS -2 → 0.05",
                            "строка 20: TTOLREL 150 → 5",
                            "строка 46: TRIPTIME -3 → 0",
                        }));
    // DISTANCE defaults, each brought into its range.
    EXPECT_EQ(set.LineAngle, 75);
    EXPECT_EQ(set.TTolPlus, 0.03);
    EXPECT_EQ(set.TTolMinus, 0);
    EXPECT_EQ(set.TTolRel, 4);
    EXPECT_EQ(set.ZTolRel, 5);
    EXPECT_EQ(set.ZTolAbs, 0.05);
    ASSERT_EQ(set.PolyLines.size(), 2u);
    ASSERT_EQ(set.Ellipses.size(), 2u);

    // A quadrilateral of four lines: its corners.
    const TZonaPolyLine& z1 = *set.PolyLines[0];
    EXPECT_EQ(z1.Name, "Z1");
    EXPECT_EQ(z1.Index, 1);
    EXPECT_TRUE(z1.Active);
    EXPECT_EQ(z1.FaultLoop, 9);
    EXPECT_EQ(z1.TTolRel, 5);  // 150 % is out of range
    EXPECT_EQ(z1.ZTolAbs, 0.1);
    ASSERT_EQ(z1.Elements.size(), 4u);
    // The slanting side is a line at 75 degrees through the origin, where X = Y / k: with k =
    // 3.732 its corners are (-0.268, -1) and (2.144, 8). Each corner is the point where two
    // neighbouring lines cross.
    const double k = std::tan(75 * M_PI / 180);
    ExpectNear(Start(z1.Elements[0]), -1 / k, -1, "v0");
    ExpectNear(Start(z1.Elements[1]), 8 / k, 8, "v1");
    ExpectNear(Start(z1.Elements[2]), 6, 8, "v2");
    ExpectNear(Start(z1.Elements[3]), 6, -1, "v3");

    // A mho circle: the reverse reach in ohms becomes a percentage; pending values carry over.
    const TZonaEllipse& mho = *set.Ellipses[0];
    EXPECT_EQ(mho.Name, "Зона 2");
    EXPECT_EQ(mho.Index, 3);
    EXPECT_EQ(mho.ZoneType, 1);
    EXPECT_EQ(mho.FaultLoop, 0);
    EXPECT_EQ(mho.TripTime, 0.4);
    EXPECT_TRUE(mho.Active);
    EXPECT_EQ(mho.TTolRel, 5);
    EXPECT_EQ(mho.Reach, 10);
    EXPECT_EQ(mho.Angle, 70);
    EXPECT_EQ(mho.Offset, 20);

    // A lens along 90 degrees from -2 to 10 ohm, 4 ohm wide, named by its number.
    const TZonaPolyLine& lens = *set.PolyLines[1];
    EXPECT_EQ(lens.Name, "2");
    EXPECT_FALSE(lens.Active);
    EXPECT_EQ(lens.TripTime, 0);
    EXPECT_EQ(lens.ZoneType, 2);
    ASSERT_EQ(lens.Elements.size(), 3u);
    // The lens is 12 ohm long, so its middle is at -2 + 12 / 2 = 4; half the width of 4 goes to
    // each side, giving the arc middles (2, 4) and (-2, 4). The right arc goes up to (0, 10) and
    // the left one returns to the start.
    ExpectNear(Start(lens.Elements[0]), 0, -2, "lens start");
    ExpectArc(lens.Elements[1], 2, 4, 0, 10, "lens right");
    ExpectArc(lens.Elements[2], -2, 4, 0, -2, "lens left");

    // A shape of one arc is a circle zone.
    const TZonaEllipse& circle = *set.Ellipses[1];
    EXPECT_EQ(circle.Name, "3");
    // Reach 8 at 90 degrees with 25 % of it, 2 ohm, in reverse is a circle of diameter 10 with its
    // centre at (0, 3).
    EXPECT_NEAR(circle.Angle, 90, 1e-12);
    EXPECT_NEAR(circle.Reach, 8, 1e-12);
    EXPECT_NEAR(circle.Offset, 25, 1e-12);
    EXPECT_EQ(circle.WidthRatio, 1);
}

TEST(RioTestObject, ShapesThatCannotCloseAreDropped) {
    TZonaData set;
    std::vector<std::string> replaced;
    Import("test_object_unbuildable_shapes.rio", set, &replaced);
    // The common end of four notes; an empty shape has a reason of its own. Each note names the
    // BEGIN SHAPE line, because a missing crossing belongs to the shape as a whole and not to one
    // value.
    const std::string cross = " отброшена: соседние элементы фигуры не пересекаются";
    EXPECT_EQ(replaced, (std::vector<std::string>{
                            "строка 5: BEGIN SHAPE → зона parallel" + cross,
                            "строка 12: BEGIN SHAPE → зона opposite" + cross,
                            "строка 20: BEGIN SHAPE → зона missed arc" + cross,
                            "строка 27: BEGIN SHAPE → зона apart arcs" + cross,
                            "строка 34: BEGIN SHAPE → зона empty отброшена: в фигуре нет элементов",
                        }));
    ASSERT_EQ(set.PolyLines.size(), 1u);
    EXPECT_EQ(set.PolyLines[0]->Name, "kept");
    EXPECT_TRUE(set.Ellipses.empty());
    const auto& e = set.PolyLines[0]->Elements;
    ASSERT_EQ(e.size(), 4u);
    ExpectNear(Start(e[0]), 0, 0, "v0");
    ExpectNear(Start(e[2]), 4, 3, "v2");
}

TEST(RioZones, AShapeValueNoZoneCanHoldLeavesTheZoneOutAndIsNoted) {
    // Each text holds a good zone beside one whose shape has a value beyond any relay's
    // (a megohm, an angle of a billion degrees) or no finite number at all: that zone is left
    // out and its line named, with whatever else the import replaced on other lines; the good
    // one stays as it is.
    const std::string aboveLimit = "1000000.0000000001";
    // Doubles just above 10^6 are about 1.16e-10 apart, so the text, 1e-10 over the limit, is read
    // as the next one up. If it rounded to the limit itself, the row that uses it would prove
    // nothing.
    ASSERT_EQ(std::stod(aboveLimit), std::nextafter(1e6, 2e6));  // the next double above 10^6
    const std::string to = "BEGIN TESTOBJECT\nBEGIN ZONE\nLABEL \"Z1\"\nTRIPTIME 0.1\nEND ZONE\n";
    const std::string goodMho = "BEGIN MHOSHAPE\nANGLE 75\nREACH 999999\nOFFSET 0\nEND MHOSHAPE\n";
    struct Row {
        const char* name;
        int32_t kind;
        std::string text;
        std::vector<std::string> replaced;
        size_t ellipses, polyLines;  // zones kept
    };
    // A zone is dropped at its first bad value and gets one note: in the second row the offset of
    // -1e7 is not reported after the angle. Nor does a dropped value become pending: the third
    // lens takes reach 10 from the first, not 1e308 from the second, so two lenses are kept.
    const std::vector<Row> rows = {
        {"mho reach beside a negative time",
         kRioTestObject,
         to + goodMho +
             "BEGIN ZONE\nLABEL \"Z2\"\nTRIPTIME -3\nEND ZONE\n"
             "BEGIN MHOSHAPE\nANGLE 75\nREACH 1e308\nOFFSET 0\nEND MHOSHAPE\nEND TESTOBJECT\n",
         {"строка 13: TRIPTIME -3 → 0", "строка 17: REACH 1e308 → зона Z2 отброшена"},
         1,
         0},
        {"mho angle and offset",
         kRioTestObject,
         to + "BEGIN MHOSHAPE\nANGLE 1e9\nREACH 10\nOFFSET -1e7\nEND MHOSHAPE\n" + goodMho +
             "END TESTOBJECT\n",
         {"строка 7: ANGLE 1e9 → зона Z1 отброшена"},
         1,
         0},
        {"lens reach, which the next lens does not take over",
         kRioTestObject,
         to + "BEGIN LENSTOMATOSHAPE\nANGLE 90\nREACH 10\nWIDTH 4\nEND LENSTOMATOSHAPE\n"
              "BEGIN LENSTOMATOSHAPE\nREACH 1e308\nWIDTH 2\nEND LENSTOMATOSHAPE\n"
              "BEGIN LENSTOMATOSHAPE\nWIDTH 3\nEND LENSTOMATOSHAPE\nEND TESTOBJECT\n",
         {"строка 12: REACH 1e308 → зона Z1 отброшена"},
         0,
         2},
        {"shape line and arc",
         kRioTestObject,
         to +
             "BEGIN SHAPE\nLINE 0, 0, 0\nLINE 1e308, 0, 90\nLINE 0, 5, 0\nLINE 0, 0, 90\n"
             "END SHAPE\nBEGIN SHAPE\nARC 0, 0, 5, 0, 1e12\nEND SHAPE\n" +
             goodMho + "END TESTOBJECT\n",
         {"строка 8: LINE 1e308, 0, 90 → зона Z1 отброшена",
          "строка 13: ARC 0, 0, 5, 0, 1e12 → зона Z1 отброшена"},
         1,
         0},
        {"circle and polyline of the first dialect",
         kRioProtectionDevice,
         "BEGIN PROTECTIONDEVICE\n  BEGIN ZONE\n    NAME Z1\n    BEGIN TRIPCHAR\n"
         "      CIRCLEP 8, 75, 1e308\n    END TRIPCHAR\n    BEGIN TRIPCHAR-EARTH\n"
         "      START 0, 0\n      LINE 2e6, 0\n      LINE 1, 1\n      CLOSE\n"
         "    END TRIPCHAR-EARTH\n    BEGIN TRIPCHAR\n      CIRCLEP 8, 75, 10\n"
         "    END TRIPCHAR\n  END ZONE\nEND PROTECTIONDEVICE\n",
         {"строка 5: CIRCLEP 8, 75, 1e308 → зона Z1 отброшена",
          "строка 9: LINE 2e6, 0 → зона Z1-E отброшена"},
         1,
         0},
        {"the limit: a megohm is kept, the next value above it is not",
         kRioTestObject,
         to + "BEGIN MHOSHAPE\nANGLE 75\nREACH 1000000\nOFFSET -1000000\nEND MHOSHAPE\n" +
             "BEGIN MHOSHAPE\nANGLE 75\nREACH " + aboveLimit + "\nOFFSET 0\nEND MHOSHAPE\n" +
             "END TESTOBJECT\n",
         {"строка 13: REACH " + aboveLimit + " → зона Z1 отброшена"},
         1,
         0},
        {"no finite number in a mho, a shape and a lens",
         kRioTestObject,
         to + "BEGIN MHOSHAPE\nANGLE 75\nREACH NaN\nOFFSET 0\nEND MHOSHAPE\n" +
             "BEGIN SHAPE\nLINE 0, 0, 0\nLINE inf, 0, 90\nLINE 0, 5, 0\nEND SHAPE\n" +
             "BEGIN LENSTOMATOSHAPE\nANGLE 90\nREACH -1e999\nWIDTH 4\nEND LENSTOMATOSHAPE\n" +
             goodMho + "END TESTOBJECT\n",
         {"строка 8: REACH NaN → зона Z1 отброшена",
          "строка 13: LINE inf, 0, 90 → зона Z1 отброшена",
          "строка 18: REACH -1e999 → зона Z1 отброшена"},
         1,
         0},
        {"no finite number in a circle, an arc and a start of the first dialect",
         kRioProtectionDevice,
         "BEGIN PROTECTIONDEVICE\n  BEGIN ZONE\n    NAME Z1\n    BEGIN TRIPCHAR\n"
         "      CIRCLEP 8, 75, nan\n    END TRIPCHAR\n    BEGIN TRIPCHAR-EARTH\n"
         "      START 0, 0\n      ARC -INF, 0, 90, CCW\n      LINE 1, 1\n      CLOSE\n"
         "    END TRIPCHAR-EARTH\n  END ZONE\n  BEGIN ZONE\n    NAME Z2\n    BEGIN TRIPCHAR\n"
         "      START 1e999, 0\n      LINE 1, 0\n      LINE 1, 1\n      CLOSE\n"
         "    END TRIPCHAR\n    BEGIN TRIPCHAR\n      CIRCLEP 8, 75, 10\n"
         "    END TRIPCHAR\n  END ZONE\nEND PROTECTIONDEVICE\n",
         {"строка 5: CIRCLEP 8, 75, nan → зона Z1 отброшена",
          "строка 9: ARC -INF, 0, 90, CCW → зона Z1-E отброшена",
          "строка 17: START 1e999, 0 → зона Z2 отброшена"},
         1,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TZonaData set;
        std::vector<std::string> replaced;
        // Values such as NaN and 1e999 in a shape are noted and not thrown, unlike the bad number
        // in the import failure test below.
        EXPECT_NO_THROW(replaced = ReplacedIn(row.text, row.kind, set));
        EXPECT_EQ(replaced, row.replaced);
        EXPECT_EQ(set.Ellipses.size(), row.ellipses);
        EXPECT_EQ(set.PolyLines.size(), row.polyLines);
        for (const auto& e : set.Ellipses) EXPECT_LE(std::fabs(e->Reach), 1e6) << e->Name;
        for (const auto& p : set.PolyLines)
            for (const TZoneElement& el : p->Elements) {
                const auto* a = std::get_if<TArcPoint>(&el);
                const double far = a ? std::max({std::fabs(a->X1), std::fabs(a->Y1),
                                                 std::fabs(a->X2), std::fabs(a->Y2)})
                                     : std::max(std::fabs(Start(el).X), std::fabs(Start(el).Y));
                EXPECT_LE(far, 1e6) << p->Name;
            }
    }
}

TEST(RioTestObject, ArcEndingAt360MeetsTheLineAtZeroDegrees) {
    // A half disc below the R axis: the arc's end angle 360 and the crossing at 0 degrees are
    // the same direction.
    TZonaData set;
    Import("test_object_arc_ending_at_360.rio", set);
    ASSERT_EQ(set.PolyLines.size(), 1u);
    const auto& e = set.PolyLines[0]->Elements;
    // Two elements are enough for the half disc: the straight side from (10, 0) back to the start
    // has no element of its own.
    ASSERT_EQ(e.size(), 2u);
    ExpectNear(Start(e[0]), -10, 0, "start");
    ExpectArc(e[1], 0, -10, 10, 0, "arc");
}

TEST(RioTestObject, TwoArcsWithCentresAtTheSameReactance) {
    TZonaData set;
    Import("test_object_two_arcs_same_reactance.rio", set);
    ASSERT_EQ(set.PolyLines.size(), 1u);
    const auto& e = set.PolyLines[0]->Elements;
    // The points fit two circles of radius 5 with centres (3, 0) and (-3, 0): 3 - 5 = -2 gives the
    // middle of the left arc, and 3 * 3 + 4 * 4 = 5 * 5 the crossings. Centres at equal Y put both
    // crossings on one vertical line, here X = 0.
    ASSERT_EQ(e.size(), 3u);
    ExpectNear(Start(e[0]), 0, 4, "upper crossing");
    ExpectArc(e[1], -2, 0, 0, -4, "left arc");
    ExpectArc(e[2], 2, 0, 0, 4, "right arc across 0 degrees");
}

TEST(RioImport, FailuresLeaveTheSetAsItWas) {
    const struct {
        std::string path;
        OwnFileRead expected;
    } rows[] = {
        {Fixture("bad_number_in_zone.rio"), OwnFileRead::Failed},
        {Fixture("begin_separated_by_tab.rio"), OwnFileRead::Mismatch},
        {Fixture("no_such_file.rio"), OwnFileRead::Missing},
        {std::string(TEST_DATA_DIR) + "/rio_zones/", OwnFileRead::Failed},  // a folder
    };
    for (const auto& row : rows) {
        // Fresh for each row and marked with values of its own, so a half-finished import, a
        // cleared list or a reset tolerance would show.
        TZonaData set;
        set.PolyLines.push_back(std::make_unique<TZonaPolyLine>());
        set.PolyLines[0]->Name = "old";
        set.ZTolRel = 1;
        set.LineAngle = 33;
        EXPECT_EQ(set.ImportRio(row.path), row.expected) << row.path;
        ASSERT_EQ(set.PolyLines.size(), 1u) << row.path;
        EXPECT_EQ(set.PolyLines[0]->Name, "old");
        EXPECT_TRUE(set.Ellipses.empty());
        EXPECT_EQ(set.ZTolRel, 1);
        EXPECT_EQ(set.LineAngle, 33);
    }
    // The parse core itself keeps what it read before the bad number.
    TZonaData partial;
    const auto text = ReadWholeFile(Fixture("bad_number_in_zone.rio"));
    ASSERT_TRUE(text);
    EXPECT_THROW(ReadRioZones({reinterpret_cast<const char*>(text->data()), text->size()},
                              kRioProtectionDevice, partial),
                 ReadError);
    // The ellipse read before the error stays in `partial`, so leaving the caller's set untouched
    // on failure is the work of ImportRio and not of ReadRioZones.
    EXPECT_EQ(partial.Ellipses.size(), 1u);
}

TEST(RioImport, BothDialectsReadAsTheFirst) {
    TZonaData set;
    Import("both_dialects_protection_first.rio", set);
    // Only the dialect of the first known block is read; the zones of the other dialect in the
    // same file add nothing.
    ASSERT_EQ(set.Ellipses.size(), 1u);
    EXPECT_EQ(set.Ellipses[0]->Name, "PD");
}

TEST(RioShapes, ArcMiddleFollowsTheDirectionAroundTheCircle) {
    // The end is brought to the side the arc runs to, then averaged with the start: 350 to 10
    // counter-clockwise is (350 + 370) / 2 = 360, and 0 to 90 clockwise is (0 - 270) / 2 = -135.
    // The result is not reduced to 0..360, and 0 to 360 counts as no turn and gives 0.
    const struct {
        double a1, a2;
        bool ccw;
        double middle;
    } rows[] = {
        {350, 10, true, 360}, {10, 350, false, 0}, {10, 350, true, 180}, {0, 90, true, 45},
        {0, 90, false, -135}, {90, 90, true, 90},  {0, 360, true, 0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(ArcMiddleAngle(row.a1, row.a2, row.ccw), row.middle)
            << row.a1 << " " << row.a2 << " " << row.ccw;
}

TEST(RioShapes, Junctions) {
    // A line is a point and an angle; an arc is a centre, a radius, start and end angles and a
    // direction. A circle of radius 5 meets the R axis at -5 and 5: the arc ending at 0 degrees
    // takes 5, the one starting at 170 takes -5, and with both 90 degrees away the smaller R wins.
    // The two arcs touch at (0, 5), as 5 + 5 is the distance of their centres.
    const struct {
        const char* what;
        TShapeElementC a, b;
        bool ok;
        double x, y;
    } rows[] = {
        {"crossing lines", TLineC{0, 0, 45}, TLineC{4, 0, 135}, true, 2, 2},
        {"vertical second", TLineC{0, 1, 0}, TLineC{3, 7, 90}, true, 3, 1},
        {"vertical first", TLineC{-2, 0, -90}, TLineC{0, 1, 0}, true, -2, 1},
        {"parallel", TLineC{0, 0, 30}, TLineC{0, 1, 30}, false, 0, 0},
        {"opposite", TLineC{0, 0, 90}, TLineC{1, 0, 270}, false, 0, 0},
        {"arc then line: nearer its end", TArcC{0, 0, 5, 90, 0, 1}, TLineC{0, 0, 0}, true, 5, 0},
        {"line then arc: nearer its start", TLineC{0, 0, 0}, TArcC{0, 0, 5, 170, 300, 1}, true, -5,
         0},
        {"equal distance: the smaller R", TArcC{0, 0, 5, 90, 90, 1}, TLineC{0, 0, 0}, true, -5, 0},
        {"line misses the circle", TLineC{0, 9, 0}, TArcC{0, 0, 5, 0, 180, 1}, false, 0, 0},
        {"two arcs", TArcC{0, 0, 5, 0, 90, 1}, TArcC{0, 10, 5, 270, 180, 1}, true, 0, 5},
        {"concentric arcs", TArcC{0, 0, 5, 0, 90, 1}, TArcC{0, 0, 3, 0, 90, 1}, false, 0, 0},
    };
    for (const auto& row : rows) {
        // Starts away from each expected point, so a junction reported without writing p would
        // fail.
        TPointC p{-99, -99};
        EXPECT_EQ(CalcShapeJunction(row.a, row.b, p), row.ok) << row.what;
        if (!row.ok) continue;
        EXPECT_NEAR(p.X, row.x, 1e-9) << row.what;
        EXPECT_NEAR(p.Y, row.y, 1e-9) << row.what;
    }
}
