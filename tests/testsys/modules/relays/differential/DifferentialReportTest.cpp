// The differential protocol pages: the configuration page's values and the results page's
// picture, captions and table lines for both test kinds.

#include <gtest/gtest.h>

#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"
#include "testsys/modules/relays/DifferentialCurves.h"
#include "testsys/modules/relays/DifferentialReport.h"
#include "testsys/modules/relays/FormReportConfigDiff.h"
#include "testsys/modules/relays/FormReportTestDiff.h"
#include "testsys/shell/settings/Settings.h"

// Both pages come from one object. The second call appends to the same list after the bias formula
// has changed and without a comment, and page 0 must still show the old formula: a page's texts
// are fixed when it is added.
TEST(DifferentialReport, ConfigurationPage) {
    DeviceRangeTable = MakeDeviceRangeTable();
    TObjDifferential o;
    o.Config.NameStation = "ПС Северная";
    o.ParamRele = {"ДЗТ-21", "1KD", "Шкаф 3", "5 А"};
    o.TypConect2 = 1;
    o.IdiffMin = 0.25;
    o.IdiffMax = 8;
    o.TdiffMin = 0.04;
    o.TdiffMax = 0.02;
    o.AngleI2vsI1 = -30;
    TReportPages pages;
    const std::vector<std::string> comment{"Плановая проверка"};
    o.AddConfigReport(&comment, pages);
    o.Bias.TypBias = bfMax;
    o.AddConfigReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 2u);
    // The cast is unchecked and relies on AddConfigReport appending this form type; the ASSERT on
    // the size keeps both indexes in range.
    const auto& p = static_cast<const TFormReportConfigDiff&>(*pages[0]);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"Конфигурация\"");
    EXPECT_EQ(p.rlbNameModul->Text, "(Дифференциальные реле)");
    EXPECT_EQ(p.rlbStation->Text, FitToWidth("ПС Северная", 59));
    EXPECT_EQ(p.rlbTypRele->Text, "ДЗТ-21");
    EXPECT_EQ(p.rlbNomValue->Text, "5 А");
    EXPECT_EQ(p.rlbConectI1->Text, "IA-N");
    EXPECT_EQ(p.rlbConectI2->Text, "IB-N");
    EXPECT_EQ(p.rlbNumberContact->Text, "1");
    EXPECT_EQ(p.rlbfNom->Text, "  50.00");
    EXPECT_EQ(p.rlbTolRI->Text, "   2.000");
    EXPECT_EQ(p.rlbTolAT->Text, "   0.010");
    EXPECT_EQ(p.rlbTolAIH->Text, "   0.100");
    EXPECT_EQ(p.rlbIdiffmin->Text, "   0.250");
    EXPECT_EQ(p.rlbIdiffmax->Text, "   8.000");
    // The upper stage's time, 0.02, is shorter than the lower stage's, 0.04; both are printed as
    // set, with no ordering forced on them.
    EXPECT_EQ(p.rlbTdiffmin->Text, "   0.040");
    EXPECT_EQ(p.rlbTdiffmax->Text, "   0.020");
    EXPECT_EQ(p.rlbTypH->Text, "(I1 + I2) / d");
    EXPECT_EQ(p.rlbD->Text, "  1.0");
    EXPECT_EQ(p.rlbAngleI2vI1->Text, "  -30.00");
    EXPECT_TRUE(p.rbandComent->Enabled);
    EXPECT_FALSE(p.rbandBinarTrip->Enabled);
    EXPECT_TRUE(p.rbandDetail->NewPageAfter);
    const auto& q = static_cast<const TFormReportConfigDiff&>(*pages[1]);
    EXPECT_EQ(q.rlbTypH->Text, "max (I1, I2)");
    // The maximum formula has no d in it, so the field is blank although the object still holds a
    // divisor.
    EXPECT_EQ(q.rlbD->Text, "");
    EXPECT_FALSE(q.rbandComent->Enabled);
}

TEST(DifferentialReport, ResultLinesAndTheTestPage) {
    DeviceRangeTable = MakeDeviceRangeTable();
    TObjDifferential o;
    o.Windings[1].IBase = 5;
    o.LibGH = {BiasCharacteristic()};
    o.PointsGH = {TestPoint(2, 1.1), TestPoint(2, 0.4), TestPoint(1, 12)};
    // The characteristic has to be in the library before the curves are built from the object, and
    // the points are calculated against those curves. Actual time and verdict are then filled in
    // by hand.
    const TDiffCurves c = BuildDiffCurves(o);
    for (TPointTestDiff& p : o.PointsGH) CalcPointAttributes(o, c, p);
    o.PointsGH[0].TimeTrip = 0.032;
    o.PointsGH[0].Result = ptPass;
    o.PointsGH[1].Result = ptFail;
    const std::vector<std::string> lines = DifferentialResultLines(o);
    ASSERT_EQ(lines.size(), 3u);
    // Sum formula, divisor 1: I1 = (2 + 1.1) / 2 = 1.55 and I2 = (2 - 1.1) / 2 * 5 = 2.25. At bias
    // 2 the curve is at 0.2 + 0.5 * 1 = 0.7, so 1.1 lies above it and has an expected time.
    EXPECT_EQ(lines[0], "  1|     2.000|     1.100|     1.550|     2.250|     0.030|     0.032|+");
    // 0.4 lies below the curve's 0.7, so the expected time stays blank.
    EXPECT_EQ(lines[1], "  2|     2.000|     0.400|     1.200|     4.000|          |          |-");
    // Arm 2 comes to (1 - 12) / 2 * 5 = -27.5, and the column shows the limit mark instead of a
    // number. The point has no verdict, so the last column is a space.
    EXPECT_EQ(lines[2], "  3|     1.000|    12.000|     6.500|    > Imax|     0.030|          |");

    TReportPages pages;
    o.AddTestReport(nullptr, nullptr, pages);
    // The kind selects the point list, the enabled band and the axis caption of the next page; the
    // bias page is already built.
    o.TestKind = dtHarmonic;
    o.PointsHH = {TestPoint(10, 1)};
    o.PointsHH[0].I1 = 0.5;
    o.PointsHH[0].I2 = 2.5;
    o.PointsHH[0].Result = ptPass;
    o.Config.NameControl = "Петров";
    o.AddTestReport(nullptr, nullptr, pages);
    ASSERT_EQ(pages.size(), 2u);
    const auto& bias = static_cast<const TFormReportTestDiff&>(*pages[0]);
    EXPECT_TRUE(bias.rbandGH->Enabled);
    EXPECT_FALSE(bias.rbandHH->Enabled);
    EXPECT_EQ(bias.rmResultGH->Lines, lines);
    EXPECT_EQ(bias.rlbIBias->Text, "Iт, о.е");
    EXPECT_EQ(bias.rlbInom2->Text, "   5.000");
    ASSERT_TRUE(bias.rimH->Picture);
    EXPECT_EQ(bias.rimH->Picture->Width, 643);
    const auto& harmonic = static_cast<const TFormReportTestDiff&>(*pages[1]);
    EXPECT_FALSE(harmonic.rbandGH->Enabled);
    EXPECT_TRUE(harmonic.rbandHH->Enabled);
    EXPECT_EQ(harmonic.rlbIBias->Text, "Inf / Iдиф, %");
    // Harmonic rows have no time columns, and the arm currents appear exactly as stored in the
    // point.
    EXPECT_EQ(harmonic.rmResultHH->Lines,
              std::vector<std::string>{"  1|    10.000|     1.000|     0.500|     2.500|+"});
    EXPECT_EQ(harmonic.rlbNameControl->Text, FitToWidth("Петров", 50));
    EXPECT_TRUE(harmonic.ChildBand1->NewPageAfter);
}
