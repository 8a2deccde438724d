// The differential test object: defaults, the arm currents of every test kind and bias formula
// and how they land in the AC diagram and the harmonic regime, the conversions between a
// characteristic's points and lines, the characteristic editor's rules, names and tolerances,
// and the window's numeric edits.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"
#include "testsys/modules/relays/DifferentialEdits.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

TObjDifferential& NewObject() {
    DeviceRangeTable = MakeDeviceRangeTable();
    static TObjDifferential* o = nullptr;
    delete o;
    o = new TObjDifferential;
    return *o;
}

}  // namespace

TEST(ObjDifferential, NewObjectHasTheDefaults) {
    const TObjDifferential& o = NewObject();
    EXPECT_EQ(o.TypConect1, 0);
    EXPECT_EQ(o.TypConect2, 1);
    EXPECT_EQ(o.WindingCount, 2);
    EXPECT_EQ(o.TMax, 1.5);
    EXPECT_EQ(o.TRet, 0.25);
    EXPECT_EQ(o.TPause, 0.25);
    EXPECT_EQ(o.IdiffMax, 6.0);
    EXPECT_EQ(o.IdiffMin, 0.3);
    EXPECT_EQ(o.TdiffMin, 0.03);
    EXPECT_EQ(o.Bias.Divisor, 1.0);
    EXPECT_EQ(o.Tolerance.TolIDiffA, 0.05);
    EXPECT_EQ(o.Tolerance.TolTDiffR, 3.0);
    EXPECT_TRUE(o.Tolerance.VisibleTol);
    for (const TWinding& w : o.Windings) {
        EXPECT_EQ(w.IBase, 1.0);
        EXPECT_EQ(w.GroundingCtPh, 1);
        EXPECT_EQ(w.GroundingCtN, 1);
    }
    EXPECT_EQ(o.Colors.Cell(dcCurve), RGB(0, 255, 0));
    EXPECT_EQ(o.Colors.Cell(dcSelectedPoint), RGB(0, 255, 255));
    EXPECT_EQ(o.Colors.Cell(dcReportCurve), RGB(0, 128, 0));
    EXPECT_EQ(o.Colors.Cell(dcReportTolerance), clBlack);
    EXPECT_TRUE(o.Colors.ColumnVisible(dtBias, 7));
    EXPECT_TRUE(o.Colors.ColumnVisible(dtHarmonic, 5));
    EXPECT_FALSE(o.Colors.ColumnVisible(dtHarmonic, 6));
    ASSERT_EQ(o.HarmonicSignal.Components.size(), 2u);
    EXPECT_EQ(o.HarmonicSignal.Components[0], (THarmonic{1, 100, 0, 0}));
    EXPECT_EQ(o.HarmonicSignal.Components[1], (THarmonic{0, 0, 0, 0}));
}

TEST(ObjDifferential, SetDefaultsKeepsTheRelayTheKindThePointsAndTheListsOnly) {
    TObjDifferential& o = NewObject();
    o.ParamRele.Type = "ДЗТ-11";
    o.IndexGH = 2;
    o.TestKind = dtHarmonic;
    o.PointHH = {1, 15};
    o.Colors.SetCell(dcReportTolerance, 0x123456);
    o.Colors.SetCell(dcCurve, 0x654321);
    o.IdiffMin = 0.5;
    o.Windings[1].IBase = 4;
    o.LibGH.push_back(BiasCharacteristic());
    o.SetDefaults();
    EXPECT_EQ(o.ParamRele.Type, "ДЗТ-11");
    EXPECT_EQ(o.IndexGH, 2);
    EXPECT_EQ(o.TestKind, dtHarmonic);
    EXPECT_EQ(o.PointHH, (TDiffPoint{1, 15}));
    EXPECT_EQ(o.Colors.Cell(dcReportTolerance), 0x123456);
    EXPECT_EQ(o.Colors.Cell(dcCurve), RGB(0, 255, 0));
    EXPECT_EQ(o.IdiffMin, 0.3);
    EXPECT_EQ(o.Windings[1].IBase, 1.0);
    EXPECT_EQ(o.LibGH.size(), 1u);
}

TEST(ObjDifferential, ArmCurrentsByFormulaAndTestKind) {
    struct Case {
        TDiffTestKind kind;
        TBiasFormula formula;
        double divisor, idiff, ibias, i1, i2;
    };
    // Base currents 2 A and 3 A.
    const Case cases[] = {
        {dtBias, bfSum, 1, 0.5, 1, 2 * 0.75, 3 * 0.25},
        {dtBias, bfAbsSum, 2, 0.5, 1, 2 * 1.25, 3 * 0.75},
        {dtBias, bfSum, 1, 2, 1, 2 * 1.5, 3 * -0.5},  // arm 2 in phase with arm 1
        {dtBias, bfMax, 1, 0.5, 1, 2 * 1.0, 3 * 0.5},
        // The smaller arm is the bias: arm 2 carries it, arm 1 the differential current more.
        {dtBias, bfMin, 1, 0.5, 1, 2 * 1.5, 3 * 1.0},
        {dtHarmonic, bfMax, 1, 1, 15, 2 * 0.5, 3 * 0.5},
    };
    TObjDifferential& o = NewObject();
    o.Windings[0].IBase = 2;
    o.Windings[1].IBase = 3;
    for (const Case& c : cases) {
        o.TestKind = c.kind;
        o.Bias.TypBias = c.formula;
        o.Bias.Divisor = c.divisor;
        EXPECT_DOUBLE_EQ(o.CalcI1(c.idiff, c.ibias), c.i1) << c.formula << " " << c.kind;
        EXPECT_DOUBLE_EQ(o.CalcI2(c.idiff, c.ibias), c.i2) << c.formula << " " << c.kind;
    }
}

TEST(ObjDifferential, BiasPointGoesIntoTheDiagramAsTheRelaySeesIt) {
    TObjDifferential& o = NewObject();
    o.Config.FreqNom = 60;
    for (int k = 3; k < 6; ++k) o.Diagram.Phase(k).SetValue(5);
    o.PointGH = {0.5, 1};
    TArmCurrents a = o.SetBiasTestCurrents();
    EXPECT_EQ(o.Diagram.Frequency, 60);
    EXPECT_DOUBLE_EQ(o.Diagram.Ia.Value, 0.75);
    EXPECT_DOUBLE_EQ(o.Diagram.Ia.Angle, 180);
    EXPECT_DOUBLE_EQ(o.Diagram.Ib.Value, 0.25);
    EXPECT_DOUBLE_EQ(o.Diagram.Ib.Angle, 0);
    EXPECT_EQ(o.Diagram.Ic.Value, 0);
    EXPECT_EQ(a.I1, 0.75);
    EXPECT_EQ(a.Phi2, 0);
    // The two phasors add up to the differential current.
    const auto phasor = [](const TVector& v) { return std::polar(v.Value, v.Angle * kDeg); };
    EXPECT_NEAR(std::abs(phasor(o.Diagram.Ia) + phasor(o.Diagram.Ib)), 0.5, 1e-9);

    // A negative arm 2 at 180 degrees, turned by the wiring's angle; arm 2 on phase C.
    o.PointGH = {2, 1};
    o.AngleI2vsI1 = 30;
    o.TypConect2 = 2;
    a = o.SetBiasTestCurrents();
    EXPECT_EQ(o.Diagram.Ib.Value, 0);
    EXPECT_DOUBLE_EQ(o.Diagram.Ic.Value, 0.5);
    EXPECT_DOUBLE_EQ(o.Diagram.Ic.Angle, 210);
    EXPECT_DOUBLE_EQ(a.Phi2, 210);

    // Both arms on one phase: arm 2 wins the vector.
    o.TypConect2 = 0;
    o.AngleI2vsI1 = 0;
    a = o.SetBiasTestCurrents();
    EXPECT_DOUBLE_EQ(a.I1, 1.5);
    EXPECT_DOUBLE_EQ(o.Diagram.Ia.Value, 0.5);
}

TEST(ObjDifferential, HarmonicPointGivesBothArmsTheFundamentalAndTheRestraintHarmonic) {
    TObjDifferential& o = NewObject();
    o.TestKind = dtHarmonic;
    o.TMax = 2.5;
    o.Windings[0].IBase = 2;
    o.Windings[1].IBase = 4;
    o.AngleI2vsI1 = 10;
    o.LibHH.push_back(HarmonicCharacteristic());
    o.PointHH = {1, 15};
    const TArmCurrents a = o.SetHarmonicTestSignals();
    EXPECT_EQ(o.HarmonicSignal.Name, "Гармонический сигнал");
    ASSERT_EQ(o.HarmonicSignal.Components.size(), 2u);
    EXPECT_EQ(o.HarmonicSignal.Components[0], (THarmonic{1, 100, 0, 0}));
    EXPECT_EQ(o.HarmonicSignal.Components[1], (THarmonic{2, 15, 0, 0}));
    EXPECT_EQ(o.Harmonic.Duration, 2.5);
    EXPECT_EQ(o.Harmonic.Signal[3], &o.HarmonicSignal);
    EXPECT_EQ(o.Harmonic.Signal[4], &o.HarmonicSignal);
    EXPECT_EQ(o.Harmonic.Signal[5], nullptr);
    EXPECT_EQ(o.Harmonic.Ampl[3], 1);
    EXPECT_EQ(o.Harmonic.Ampl[4], 2);
    EXPECT_EQ(o.Harmonic.Phase[3], 180);
    // In phase with arm 1 as the relay adds the arms, turned by the wiring.
    EXPECT_EQ(o.Harmonic.Phase[4], 190);
    EXPECT_EQ(a.Phi2, 190);

    // No harmonic characteristic: the second component has order 0.
    o.IndexHH = 3;
    o.SetHarmonicTestSignals();
    EXPECT_EQ(o.HarmonicSignal.Components[1].N, 0);
    o.IndexHH = -1;
    o.SetHarmonicTestSignals();
    EXPECT_EQ(o.HarmonicSignal.Components[1].N, 0);
}

TEST(ObjDifferential, PointsAndLinesConvertIntoEachOther) {
    TLibDiffHaracter c = Characteristic("c", {{0, 0.2}, {1, 0.2}, {3, 1.2}});
    ASSERT_EQ(c.Directions.size(), 2u);
    EXPECT_EQ(c.Directions[0], (TDiffPair{0, 0.2}));
    EXPECT_DOUBLE_EQ(c.Directions[1].First, 0.5);
    EXPECT_DOUBLE_EQ(c.Directions[1].Second, 0.6);
    ASSERT_TRUE(c.DirectionsToPoints());
    ASSERT_EQ(c.Points.size(), 3u);
    EXPECT_EQ(c.Points[0], (TDiffPair{0.2, 0}));
    EXPECT_DOUBLE_EQ(c.Points[1].First, 0.2);
    EXPECT_DOUBLE_EQ(c.Points[1].Second, 1.0);
    const double phi = std::atan(0.5);
    EXPECT_DOUBLE_EQ(c.Points[2].First, 0.2 + std::sin(phi));
    EXPECT_DOUBLE_EQ(c.Points[2].Second, 1.0 + std::cos(phi));

    // Two identical points: a horizontal line at their level; a vertical segment: K 1e6.
    c = Characteristic("c", {{1, 0.4}, {1, 0.4}, {1, 2}});
    EXPECT_EQ(c.Directions[0], (TDiffPair{0, 0.4}));
    EXPECT_EQ(c.Directions[1], (TDiffPair{kDiffVerticalSlope, 1}));

    // A single line: its start and one unit along it.
    c.Directions = {{1, 2}};
    ASSERT_TRUE(c.DirectionsToPoints());
    ASSERT_EQ(c.Points.size(), 2u);
    EXPECT_EQ(c.Points[0], (TDiffPair{0, 2}));
    EXPECT_DOUBLE_EQ(c.Points[1].First, std::sin(45 * kDeg));

    // A level, then a vertical line, then a slope.
    c.Directions = {{0, 0.3}, {kDiffVerticalSlope, 2}, {1, 1}};
    ASSERT_TRUE(c.DirectionsToPoints());
    EXPECT_EQ(c.Points[1], (TDiffPair{0.3, 2}));
    EXPECT_DOUBLE_EQ(c.Points[2].First, 1);  // the slope through (1, 0) at Ibias 2
    EXPECT_DOUBLE_EQ(c.Points[2].Second, 2);

    // Corners that fall back, and parallel lines apart, break the chain.
    for (const TPointsDiffBias& bad :
         {TPointsDiffBias{{1, 2}, {kDiffVerticalSlope, 1}},  // back in Ibias
          TPointsDiffBias{{0, 0.5}, {1, 1}, {0, 0.3}},       // back in Idiff
          TPointsDiffBias{{1, 2}, {0.5, 3}},                 // below Idiff 0
          TPointsDiffBias{{0.5, 1}, {0.5, 3}}, TPointsDiffBias{{0, 0.3}, {0, 0.4}}}) {
        c.Directions = bad;
        EXPECT_FALSE(c.DirectionsToPoints()) << bad[1].First << " " << bad[1].Second;
    }
    // Parallel lines with the same base: the corner repeats the last point.
    c.Directions = {{0.5, 1}, {0.5, 1}};
    ASSERT_TRUE(c.DirectionsToPoints());
    EXPECT_EQ(c.Points[0], c.Points[1]);
}

TEST(ObjDifferential, EditorRulesKeepTheChainRising) {
    TLibDiffHaracter c;
    EXPECT_TRUE(c.AddEntry({0.3, 0}));
    EXPECT_TRUE(c.Directions.empty());
    EXPECT_TRUE(c.AddEntry({0.3, 1}));
    ASSERT_EQ(c.Directions.size(), 1u);
    EXPECT_EQ(c.Directions[0], (TDiffPair{0, 0.3}));
    EXPECT_FALSE(c.AddEntry({0.2, 2}));    // falls back in Idiff
    EXPECT_FALSE(c.AddEntry({0.4, 0.5}));  // falls back in Ibias
    EXPECT_EQ(c.Points.size(), 2u);
    EXPECT_TRUE(c.AddEntry({1.3, 3}));

    // The middle point stays between its neighbours; the first has no lower neighbour.
    EXPECT_FALSE(c.EditEntry(1, {1.5, 2}));
    EXPECT_FALSE(c.EditEntry(1, {0.35, 3.5}));
    EXPECT_TRUE(c.EditEntry(1, {0.5, 2}));
    EXPECT_TRUE(c.EditEntry(0, {0.1, 0}));
    EXPECT_EQ(c.Points[0], (TDiffPair{0.1, 0}));
    EXPECT_DOUBLE_EQ(c.Directions[0].First, 0.2);

    // Lines: a parallel line apart is refused and the points stay those of the lines before.
    c.Mode = dmByDirections;
    c.Directions = {{0, 0.3}, {0.5, 0.6}};
    ASSERT_TRUE(c.DirectionsToPoints());
    const TPointsDiffBias points = c.Points;
    EXPECT_FALSE(c.AddEntry({0.5, 2}));
    EXPECT_EQ(c.Directions.size(), 2u);
    EXPECT_EQ(c.Points, points);
    EXPECT_TRUE(c.AddEntry({kDiffVerticalSlope, 4}));
    EXPECT_FALSE(c.EditEntry(2, {kDiffVerticalSlope, 0.1}));  // a corner before the last
    EXPECT_EQ(c.Directions[2], (TDiffPair{kDiffVerticalSlope, 4}));
    // Removing the level between two parallel slopes would leave them apart: it stays; the
    // last line goes.
    c.Directions = {{1, 0}, {0, 2}, {1, 1}};
    ASSERT_TRUE(c.DirectionsToPoints());
    EXPECT_FALSE(c.DeleteEntry(1));
    EXPECT_EQ(c.Directions.size(), 3u);
    EXPECT_EQ(c.Points.size(), 4u);
    EXPECT_TRUE(c.DeleteEntry(2));
    EXPECT_EQ(c.Directions.size(), 2u);

    // The only entry: both lists empty.
    c.Directions = {{0, 0.3}};
    c.DirectionsToPoints();
    EXPECT_TRUE(c.DeleteEntry(0));
    EXPECT_TRUE(c.Points.empty());
    EXPECT_TRUE(c.Directions.empty());
    EXPECT_FALSE(c.DeleteEntry(0));
}

TEST(ObjDifferential, NamesTolerancesAndCodes) {
    TObjDifferential& o = NewObject();
    o.LibGH = {Characteristic("A", {{0, 1}, {1, 1}})};
    EXPECT_FALSE(o.IsCharNameUsed(1, 0));
    o.LibGH.push_back(Characteristic("a", {{0, 1}, {1, 1}}));
    EXPECT_FALSE(o.IsCharNameUsed(1, 1));  // case counts
    o.LibGH.push_back(Characteristic("A", {{0, 1}, {1, 1}}));
    EXPECT_TRUE(o.IsCharNameUsed(1, 2));
    EXPECT_FALSE(o.IsCharNameUsed(2, 2));  // another kind: the harmonic library

    std::string text = "x";
    TObjDifferential::GetPhaseName(1, text);
    EXPECT_EQ(text, "IB-N");
    TObjDifferential::GetPhaseName(3, text);
    EXPECT_EQ(text, "IB-N");
    TObjDifferential::GetBiasFormulaName(1, text);
    EXPECT_EQ(text, "(|I1| + |I2|) / d");
    TObjDifferential::GetBiasFormulaName(-1, text);
    EXPECT_EQ(text, "(|I1| + |I2|) / d");

    EXPECT_DOUBLE_EQ(CalcTolerance({0.01, 3}, 0.035), 0.01);
    EXPECT_DOUBLE_EQ(CalcTolerance({0.01, 3}, 1), 0.03);
}

TEST(ObjDifferential, EditsKeepTheirLimitsAndSayWhatToRefresh) {
    TObjDifferential& o = NewObject();
    struct Case {
        int edit;
        const char* typed;
        const char* shown;
        std::vector<std::string> messages;
        TDiffRefresh refresh;
    };
    const Case cases[] = {
        {deIdiffMin,
         "7",
         "6.000",
         {"Значение не может быть больше, чем 6.000"},
         TDiffRefresh::Graphs},
        {deIdiffMax,
         "1",
         "6.000",
         {"Значение не может быть меньше, чем 6.000"},
         TDiffRefresh::None},
        {deIdiffMax, "8", "8.000", {}, TDiffRefresh::Graphs},
        {deDivisor,
         "0.04",
         "0.1",
         {"Значение не может быть меньше, чем 0.1"},
         TDiffRefresh::GridAndPoint},
        {deAngleI2vsI1,
         "400",
         "360.00",
         {"Значение не может быть больше, чем 360.00"},
         TDiffRefresh::Point},
        {deTMax, "0.5", "1.00", {"Значение не может быть меньше, чем 1.00"}, TDiffRefresh::None},
        {deTPause, "abc", "0.25", {"Некорректное значение!"}, TDiffRefresh::None},
        {deFS,
         "2000",
         "1000.00",
         {"Значение не может быть больше, чем 1000.00"},
         TDiffRefresh::None},
        {deInom2, "2.5", "2.500", {}, TDiffRefresh::GridAndPoint},
        {deIbiasTest,
         "-1",
         "0.000",
         {"Значение не может быть меньше, чем 0.000"},
         TDiffRefresh::None},
        {deIdiffTest, "1.25", "1.250", {}, TDiffRefresh::GraphsAndPoint},
    };
    for (const Case& c : cases) {
        const TDiffEditResult r = EditDifferentialField(o, c.edit, c.typed);
        EXPECT_EQ(r.Text, c.shown) << kDiffEditNames[c.edit];
        EXPECT_EQ(r.Messages, c.messages) << kDiffEditNames[c.edit];
        EXPECT_EQ(r.Refresh, c.refresh) << kDiffEditNames[c.edit];
    }
    EXPECT_EQ(o.IdiffMin, 6);
    EXPECT_EQ(o.IdiffMax, 8);
    EXPECT_EQ(o.Windings[1].IBase, 2.5);
    EXPECT_EQ(o.PointGH, (TDiffPoint{1.25, 0}));
    o.TestKind = dtHarmonic;
    EditDifferentialField(o, deIbiasTest, "15");
    EXPECT_EQ(o.PointHH.IBias, 15);
    EXPECT_EQ(o.PointGH.IBias, 0);
}
