// The power-relay protocol page: which bands print, their texts, heights and pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include "testsys/modules/relays/DataPowerRele.h"
#include "testsys/modules/relays/FormReportPRele.h"
#include "testsys/shell/report/ReportLayout.h"

namespace {

// Builds the protocol page from a hand-filled data object and reads its bands, labels and pictures
// without a device or a window. The tests set flags, settings and results in d, call Build, and
// inspect the page it returns; AllText goes further and lays the page out on sheets to search the
// printed text. The report clock is a global, so SetUp replaces it with a fixed time and TearDown
// puts the old one back. Build empties the page list first, so a page reference is good only until
// the next Build.
class PowerReport : public ::testing::Test {
protected:
    void SetUp() override {
        savedClock = ReportClock;
        ReportClock = [] { return 45000.5; };  // 15.03.2023 12:00:00
    }
    void TearDown() override { ReportClock = savedClock; }

    TFormReportPRele& Build(const std::vector<std::string>* comment = nullptr) {
        pages.clear();
        d.AddReport(comment, pages);
        // An ASSERT cannot stand here, since it returns without a value and this function returns
        // a reference; a wrong page count is therefore reported but does not stop the test.
        EXPECT_EQ(pages.size(), 1u);
        return static_cast<TFormReportPRele&>(*pages.back());
    }
    TResZona& GoodZone() {
        // The cast is unchecked and relies on AddResult making a TResZona for this kind. The
        // result stays in d, where FirstResult finds it again.
        auto* z = static_cast<TResZona*>(d.AddResult(ptkZona));
        // Operation at 300 rising and 60 falling gives a zone from 300 - 360 = -60 to 60 degrees,
        // with its middle at 0. Only the four measured angles are set here, without a call of
        // CalcZone.
        z->OperateUp = 300, z->ReturnUp = 58;
        z->OperateDown = 60, z->ReturnDown = 302;
        return *z;
    }
    /// The texts of the prepared sheets.
    std::string AllText() {
        // The list only borrows the pages, which the fixture's pages member keeps alive during the
        // layout.
        std::vector<const TReport*> list;
        for (const auto& p : pages) list.push_back(p.get());
        std::string all;
        // The line break after each text keeps a search from matching across two neighbouring
        // labels.
        for (const TPreparedPage& sheet : PrepareReports(list).Pages)
            for (const std::string& t : sheet.Texts()) all += t + "\n";
        return all;
    }
    static bool Has(const std::string& all, const std::string& part) {
        return all.find(part) != std::string::npos;
    }

    std::function<TDateTime()> savedClock;
    TDataPowerRele d;
    TReportPages pages;
};

}  // namespace

TEST_F(PowerReport, HeaderOfTheRelay) {
    d.ParamRele = {"RBM-171/1", "KW1", "Panel 3", "100 V; 5 A"};
    d.Config->NameStation = "PS-110 Severnaya";
    d.Config->NameControl = "Petrov";
    const std::vector<std::string> comment{"after repair"};
    TFormReportPRele& p = Build(&comment);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"Реле мощности\"");
    EXPECT_EQ(p.rlbDateTime->Text, "15.03.2023 12:00:00");
    EXPECT_TRUE(p.rbandComent->Enabled);
    EXPECT_FALSE(p.rbandBinarTrip->Enabled);
    EXPECT_EQ(p.rlbTypRele->Text, "RBM-171/1                    ");  // 29 characters
    // size() counts bytes, so these widths hold for ASCII names; a Cyrillic letter takes two bytes
    // in UTF-8.
    EXPECT_EQ(p.rlbStation->Text.size(), 59u);
    EXPECT_EQ(p.rtabNominal->Cells[0][TFormReportPRele::nmU], "100.00");
    // The leading space is part of the format: numbers are padded to a fixed width, which the
    // comparisons here and below include.
    EXPECT_EQ(p.rtabNominal->Cells[0][TFormReportPRele::nmK], " 0.900");
    EXPECT_EQ(p.rtabNominal->Cells[0][TFormReportPRele::nmTTrip], " 0.000");
    EXPECT_EQ(p.rlbControl->Text.size(), 50u);
    EXPECT_TRUE(p.rbandEnd->NewPageAfter);
    // Without a comment the band is off. This second Build drops the page p refers to, so p must
    // not be read after it.
    EXPECT_FALSE(Build().rbandComent->Enabled);
}

TEST_F(PowerReport, OnlyTheZoneTestWithItsDiagram) {
    d.TestFlags[ptkZona] = true;
    GoodZone();
    TFormReportPRele& p = Build();
    EXPECT_TRUE(p.rbandZona->Enabled);
    // No other test flag is set, and bands without their flag must stay off; the name in the
    // message tells which one did not.
    for (TReportBand* b :
         {p.rbandMoveU, p.rbandMoveI, p.rbandKReturn, p.rbandTimeTrip, p.rbandTimeReturn,
          p.rbandDownS2, p.rbandSUforFi, p.rbandSIforFi, p.rbandUforI, p.rbandManual})
        EXPECT_FALSE(b->Enabled) << b->Name;
    EXPECT_EQ(p.rlbCondZona->Text, "U = 100.00 В;  I =  1.000 А;  dPhi =  1.00 °");
    EXPECT_EQ(p.rlbPhi1Zona->Text, "Phi1 (0..360)  Phi1 c.р =  300.00 °;  Phi1 в.p =   58.00 °");
    EXPECT_EQ(p.rlbPhi2Zona->Text, "Phi2 (360..0)  Phi2 c.р =   60.00 °;  Phi2 в.p =  302.00 °");
    EXPECT_EQ(p.rlbZona->Text, "Рабочая зона:  -60.00 ° ..   60.00 °");
    // 0 measured against the nominal 70 degrees: measured minus nominal, as the other
    // protocols count it.
    EXPECT_EQ(p.rlbAngleZona->Text,
              "Угол м.ч =    0.00 °;  погрешность составляет  -70.00 ° (-100.00 %)");
    ASSERT_TRUE(p.rimZona->Visible);
    // ASSERT is needed because the next lines dereference the picture.
    ASSERT_NE(p.rimZona->Picture, nullptr);
    EXPECT_EQ(p.rimZona->Picture->Width, kPReleZonePictureWidth);
    EXPECT_FALSE(p.rimZona->Picture->Ops.empty());
    EXPECT_FALSE(p.rlbErrorZona->Visible);
}

TEST_F(PowerReport, ZoneWithoutNominalAngleOrWithAnError) {
    d.TestFlags[ptkZona] = true;
    // A nominal angle of 0 means none is given: the deviation, which would be divided by it, is
    // left out and the label ends after the measured angle.
    d.FiMaxNom = 0;
    GoodZone();
    EXPECT_EQ(Build().rlbAngleZona->Text, "Угол м.ч =    0.00 °");

    // The measured angles are still in the result, yet an error code hides them together with the
    // diagram, and the band shrinks to the shorter height.
    d.FirstResult(ptkZona)->Error = 1;
    TFormReportPRele& p = Build();
    EXPECT_EQ(p.rlbErrorZona->Text, "Реле не возвратилось в исходное положение!");
    EXPECT_FALSE(p.rimZona->Visible);
    EXPECT_FALSE(p.rlbPhi1Zona->Visible);
    EXPECT_DOUBLE_EQ(p.rbandZona->Height, TFormReportPRele::Px(88));

    // With no result at all the error line is hidden as well, since nothing was measured that
    // could have failed.
    d.ClearResults();
    TFormReportPRele& none = Build();
    EXPECT_FALSE(none.rlbErrorZona->Visible);
    EXPECT_DOUBLE_EQ(none.rbandZona->PrintHeight(), TFormReportPRele::Px(88));
}

TEST_F(PowerReport, SensitivityTolerances) {
    d.TestFlags[ptkKReturn] = true;
    // A fixed working angle lets the condition line print 45 degrees without any zone result.
    d.AutoFiMax = false;
    d.FiMax = 45;
    auto* k = static_cast<TResKReturn*>(d.AddResult(ptkKReturn));
    k->UOperate = 50, k->UReturn = 40, k->KReturn = 0.8;
    TFormReportPRele& p = Build();
    EXPECT_EQ(p.rlbCondKReturn1->Text, "Umin =   0.00 В;  Umax = 120.00 В;  dU/dt =  10.00 В/с");
    EXPECT_EQ(p.rlbCondKReturn2->Text, "I =  1.00 А;  угол м.ч =   45.00 °");
    // S is the operate voltage times the test current: 50 V * 1 A = 50 VA. The return ratio is 40
    // / 50 = 0.8.
    EXPECT_EQ(p.rlbResKReturn->Text,
              "Uс.р =  50.00 В;  Uв.p =  40.00 В;  Kв.p = 0.800;  Sс.р =   50.00 ВА");
    // 0.8 measured against the nominal 0.9; a new object has no nominal S, so no S deviation.
    EXPECT_EQ(p.rlbTolKReturn->Text, "Погрешность Кв.p = -0.100 (-11.111 %)");

    // With a nominal of 40 VA the second part appears: 50 - 40 = 10, and 10 / 40 = 25 %.
    d.SRele = 40;
    EXPECT_EQ(Build().rlbTolKReturn->Text,
              "Погрешность Кв.p = -0.100 (-11.111 %);  погрешность Sс.р =   10.00 ( 25.00 %)");
    // Each nominal of 0 drops its own part. The power part now opens the line, so its first word
    // takes the capital letter.
    d.KReturnNom = 0;
    EXPECT_EQ(Build().rlbTolKReturn->Text, "Погрешность Sс.р =   10.00 ( 25.00 %)");
    // With both nominals 0 no deviation is left, so the whole label is hidden and the band gets
    // shorter.
    d.SRele = 0;
    TFormReportPRele& none = Build();
    EXPECT_FALSE(none.rlbTolKReturn->Visible);
    EXPECT_DOUBLE_EQ(none.rbandKReturn->Height, TFormReportPRele::Px(136));
}

TEST_F(PowerReport, TimesAndResetWithTheWorkingAngle) {
    for (int k : {ptkTimeTrip, ptkTimeReturn, ptkDownS2})
        d.TestFlags[static_cast<size_t>(k)] = true;
    GoodZone();  // automatic angle: 0 degrees from the zone
    d.TTripNom = 0.1;
    static_cast<TResTime*>(d.AddResult(ptkTimeTrip))->Time = 0.08;
    // Code 1 reads differently by kind: for the return time the relay did not return, for the
    // reverse-power reset it operated falsely.
    d.AddResult(ptkTimeReturn)->Error = 1;
    d.AddResult(ptkDownS2)->Error = 1;
    TFormReportPRele& p = Build();
    EXPECT_EQ(p.rlbCondTimeTrip->Text, "U = 100.00 В;  I =  5.000 А;  угол м.ч =    0.00 °");
    // 0.080 - 0.1 = -0.020 s, which is -20 % of the nominal 0.1 s.
    EXPECT_EQ(p.rlbResTimeTrip->Text,
              "Tс.р =  0.080 c;    погрешность составляет  -0.020 с ( -20.00 %)");
    EXPECT_EQ(p.rlbResTimeReturn->Text, "Реле не возвратилось в исходное положение!");
    // The reverse angle is the working angle turned by half a circle, here 0 + 180.
    EXPECT_EQ(p.rlbCondDownS2->Text, "U = 100.00 В;  I =  5.000 А;  угол обратный =  180.00 °");
    EXPECT_EQ(p.rlbResDownS2->Text, "Реле ложно сработало!");
}

TEST_F(PowerReport, CharacteristicTablesAndAZeroDivisor) {
    d.TestFlags[ptkZona] = d.TestFlags[ptkSUforFi] = d.TestFlags[ptkUforI] = true;
    GoodZone();
    d.SUforFiStart = -60, d.SUforFiEnd = 60;
    static_cast<TResFunc*>(d.AddResult(ptkSUforFi))->Points = {{-60, 100}, {0, 50}, {60, 90}};
    d.AddResult(ptkUforI);  // no points
    TFormReportPRele& p = Build();
    // The columns are number, angle, S divided by the fixed current, and S. The last two agree
    // because the divisor is 1 on a new object.
    EXPECT_EQ(p.rmSUforFi->Lines, (std::vector<std::string>{"  1  -60.00  100.00  100.00",
                                                            "  2    0.00   50.00   50.00",
                                                            "  3   60.00   90.00   90.00"}));
    EXPECT_TRUE(p.rbandSUforFiRes->Enabled);
    ASSERT_NE(p.rimSUforFi->Picture, nullptr);
    EXPECT_EQ(p.rlbErrorUforI->Text, "Реле не работало!");
    // The table sits in a band of its own, so a result without points switches that band off while
    // the band with the title and the error text still prints.
    EXPECT_FALSE(p.rbandUforIRes->Enabled);
    EXPECT_FALSE(p.rimUforI->Visible);
    EXPECT_DOUBLE_EQ(p.rbandUforI->Height, TFormReportPRele::Px(112));

    d.IFixSforFi = 0;
    // A fixed current of 0 cannot divide S, so that column shows a dash while the measured S is
    // still printed.
    EXPECT_EQ(Build().rmSUforFi->Lines[0], "  1  -60.00       -  100.00");
}

TEST_F(PowerReport, ManualUforIHasOnlyItsBandWithTwoColumns) {
    // The zone flag is set although the run is manual: ManualRun must outweigh the automatic
    // tests' flags, and the zone band stays off.
    d.TestFlags[ptkZona] = true;
    d.ManualRun = true;
    d.MTKind = 0;
    d.MTMin = 0.5, d.MTMax = 1.5, d.MTDelta = 0.5, d.MTValue = 30;
    static_cast<TResFunc*>(d.AddResult(ptkManualUforI))->Points = {{0.5, 80}, {1, 60}, {1.5, 45}};
    TFormReportPRele& p = Build();
    EXPECT_TRUE(p.rbandManual->Enabled);
    EXPECT_TRUE(p.rbandManualRes->Enabled);
    EXPECT_FALSE(p.rbandZona->Enabled);
    EXPECT_EQ(p.rlbTitleManual->Text, "Опыт: U = f ( I )");
    EXPECT_EQ(p.rlbCondManual->Text,
              "Imin =  0.500 А;  Imax =  1.500 А;  dI =  0.500 А;  Phi =   30.00 °");
    EXPECT_EQ(p.rlbManualHead[1]->Text, "I, А");
    EXPECT_EQ(p.rlbManualHead[2]->Text, "U, В");
    // U(I) has only a current and a voltage to show, so the third value column and its heading are
    // not used.
    EXPECT_FALSE(p.rlbManualHead[3]->Visible);
    EXPECT_EQ(p.rmManual->Lines[1], "  2   1.000   60.00");

    const std::string all = AllText();
    EXPECT_TRUE(Has(all, "[Ручная проверка]"));
    // Searching the laid-out sheets shows that the disabled band prints nothing, which its Enabled
    // flag alone would not.
    EXPECT_FALSE(Has(all, "Зона действия"));

    // Kinds 1 and 2 name their columns and divide by the manual value.
    d.ClearResults();
    d.MTKind = 2;
    d.MTValue = 50;
    static_cast<TResFunc*>(d.AddResult(ptkManualIforFi))->Points = {{10, 25}};
    TFormReportPRele& two = Build();
    EXPECT_EQ(two.rlbTitleManual->Text, "Опыт: S = U · I ( Phi )");
    EXPECT_EQ(two.rlbManualHead[2]->Text, "I, А");
    // The second column is S over the manual value: 25 VA / 50 V = 0.500 A.
    EXPECT_EQ(two.rmManual->Lines[0], "  1   10.00   0.500   25.00");

    // A manual run without a result prints no manual band.
    d.ClearResults();
    // ManualRun is still set here, so the missing result alone is what switches the band off.
    EXPECT_FALSE(Build().rbandManual->Enabled);
    // A manual result without points: its text, no table, no picture.
    d.AddResult(ptkManualUforFi);
    d.MTKind = 1;
    TFormReportPRele& empty = Build();
    EXPECT_EQ(empty.rlbErrorManual->Text, "Реле не работало!");
    EXPECT_FALSE(empty.rbandManualRes->Enabled);
    EXPECT_DOUBLE_EQ(empty.rbandManual->Height, TFormReportPRele::Px(88));
}

TEST_F(PowerReport, AllTestsLayOutOnSheets) {
    for (int k = 0; k < 10; ++k) d.TestFlags[static_cast<size_t>(k)] = true;
    // Only the zone, creep by U and S(Phi) by current get results; the other tests are laid out
    // from their flags alone, and their titles are still expected below.
    GoodZone();
    d.AddResult(ptkMoveU)->Error = 0;
    static_cast<TResFunc*>(d.AddResult(ptkSIforFi))->Points = {{-60, 1}, {60, 2}};
    Build();
    const std::string all = AllText();
    for (const char* part : {"Опыт: Самоход по U", "Опыт: Сброс обратной мощности",
                             "Самоход отсутствует!", "Опыт: U = f ( I )", "Проверяющий:"})
        EXPECT_TRUE(Has(all, part)) << part;
}
