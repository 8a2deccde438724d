// The overcurrent protocol pages: the stage and result lines, the configuration page's values,
// the comment band, and what the results page prints without a characteristic.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CodePage.h"
#include "tests/testsys/modules/relays/overcurrent/OvercurrentFixtures.h"
#include "testsys/modules/relays/FormReportConfigOC.h"
#include "testsys/modules/relays/FormReportTestOC.h"
#include "testsys/modules/relays/OvercurrentReport.h"
#include "testsys/shell/report/ReportLayout.h"

namespace {

// Builds overcurrent objects by hand, without a run, and checks the text made from them. The line
// tests compare whole strings from the stage and result functions, so a changed column width or
// blank cell shows at once. The page tests go through AddConfigReport and AddTestReport, read the
// fields of the form that was added, then lay the same form out with PrepareReports and look for
// fragments in its texts. Point fills one result row, and Contains does the fragment search.
TPointITRange Point(double current, double nom, double measured, double min, double max,
                    TPointResult result) {
    TPointITRange p;
    p.Current = current;
    p.TimeNom = nom;
    p.TimeMeasured = measured;
    p.TimeMin = min;
    p.TimeMax = max;
    p.Result = result;
    return p;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

}  // namespace

TEST(OvercurrentReportLines, StageLines) {
    auto c = InverseAndDefinite();
    c->Stages[1]->Active = false;  // listed as well
    const auto lines = OvercurrentStageLines(c.get());
    ASSERT_EQ(lines.size(), 2u);
    // The columns are 3, 20, 17, 8 and 10 characters wide, the same as in the header below.
    // Padding counts letters, not bytes: the 11 Cyrillic letters of the second type get 6 spaces
    // to fill 17.
    EXPECT_EQ(lines[0], "  1|NI                  |Normal Inverse   |   1.000|    0.1000");
    EXPECT_EQ(lines[1], "  2|DT                  |Независимая      |   5.000|    0.1000");
    // Null is a valid argument and gives no lines, which an object without an active
    // characteristic relies on.
    EXPECT_TRUE(OvercurrentStageLines(nullptr).empty());
    // Headings too wide for their columns go on two lines, split after the comma.
    EXPECT_EQ(
        OvercurrentStageHeader(),
        (std::vector<std::string>{" № |    Наименование    |       Тип       | I уст, |T уст, сек",
                                  "   |                    |                 |  о.е   |     "}));
    const auto result = OvercurrentResultHeader();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0],
              " № |I, о.е |  I, A  |Tс.ном, сек|  Tс, сек  |  dT, %  | Tс.min,  | Tс.max,  |+/-");
    EXPECT_EQ(result[1],
              "   |       |        |           |           |         |   сек    |   сек    | ");
}

TEST(OvercurrentReportLines, ResultLines) {
    TObjOvercurrent o;
    o.Config.RangeAC.IRange.Default = 5;
    // With a nominal current of 5 A and a pick-up of 2 the relative current is I / (5 x 2), so 12
    // A prints as 1.200 and 8 A as 0.800.
    o.ActiveHIT = AddToLibrary(o, Definite(2, 2));
    // A time of -1 means that the characteristic gives none, and a measured 0 means no operation;
    // both print as blank cells.
    o.Points = {Point(12, 2.0, 2.1, 1.9, 2.2, ocPass), Point(8, -1, 0, -1, -1, ocUndetermined),
                Point(15, 2.0, 0, 1.9, 2.2, ocFail), Point(20, 2.0, -0.25, 1.9, 2.2, ocFail),
                Point(11, 2.0, 0, 1.9, 2.2, ocNotTested)};
    o.Points[3].OperatedBeforeFault = true;
    const auto lines = OvercurrentResultLines(o);
    ASSERT_EQ(lines.size(), 5u);
    // dT is the deviation from the nominal time: (2.1 - 2.0) / 2.0 = 5 %. The next three rows
    // leave it blank, as they have no positive measured time.
    EXPECT_EQ(lines[0],
              "  1|  1.200|   12.00|     2.0000|     2.1000|     5.00|    1.9000|    2.2000|+");
    EXPECT_EQ(lines[1],
              "  2|  0.800|    8.00|           |           |         |          |          |±");
    EXPECT_EQ(lines[2],
              "  3|  1.500|   15.00|     2.0000|           |         |    1.9000|    2.2000|-");
    // A closing during the pre-fault regime is printed with its sign.
    EXPECT_EQ(lines[3],
              "  4|  2.000|   20.00|     2.0000|    -0.2500|         |    1.9000|    2.2000|-");
    EXPECT_EQ(lines[4].back(), '|');  // not tested: no mark

    // Without a characteristic the relative current is blank.
    o.ActiveHIT = nullptr;
    // The same row showed 0.800 before. Its amperes come from the point itself, so they stay.
    EXPECT_EQ(OvercurrentResultLines(o)[1],
              "  2|       |    8.00|           |           |         |          |          |±");
    EXPECT_EQ(OvercurrentResultMark(ocFail), "-");
    EXPECT_EQ(OvercurrentResultMark(ocNotTested), "");
}

TEST(OvercurrentReport, ConfigurationPage) {
    TObjOvercurrent o;
    o.Config.NameStation = std::string(70, 'S');
    o.Config.NameDevice = "МТЗ-1";
    o.Config.RangeAC.IRange.Default = 5;
    // This is the phase voltage, while the page prints the line voltage: 57.735 x 1.732 = 100.00.
    o.Config.RangeAC.URange.Default = 57.735;
    o.Tolerance.CurrentAbs = 0.5;
    o.PreFaultCurrent = 1.25;
    o.PreFaultTime = 0.5;
    TReportPages pages;
    o.AddConfigReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 1u);
    // A cast to a reference throws if the page is of another type, so the test fails before any
    // field is read.
    auto& p = dynamic_cast<TFormReportConfigOC&>(*pages[0]);
    // A name longer than its field is cut: of 70 letters 59 remain.
    EXPECT_EQ(p.rlbStation->Text, std::string(59, 'S'));
    EXPECT_EQ(p.rlbDevice->Text, FitToWidth("МТЗ-1", 59));
    EXPECT_EQ(p.rlbFnom->Text, "50.00 Гц");
    EXPECT_EQ(p.rlbUnomL->Text, "100.00 В");
    EXPECT_EQ(p.rlbInom->Text, "5.00 А");
    EXPECT_EQ(p.rlbTolIA->Text, "    0.50 A");
    // This tolerance, the time tolerance and the pre-fault angle are not set above, so their
    // checks also pin the values a new object starts with.
    EXPECT_EQ(p.rlbTolIR->Text, "   10.00 %");
    EXPECT_EQ(p.rlbTolTA->Text, "  0.1000 с");
    EXPECT_EQ(p.rlbPreI->Text, "1.25 A");
    EXPECT_EQ(p.rlbPreAngleI->Text, "-30.00 °");
    EXPECT_EQ(p.rlbPreTime->Text, "    0.50 с");
    EXPECT_FALSE(p.rbandComent->Enabled);  // no comment: no comment band
    const auto texts = PrepareReports({&p}).Pages.at(0).Texts();
    EXPECT_TRUE(Contains(texts, "\"Конфигурация\""));
    EXPECT_TRUE(Contains(texts, "(Токовая защита)"));
    EXPECT_TRUE(Contains(texts, "Доаварийный режим:"));
}

TEST(OvercurrentReport, ResultsPage) {
    TObjOvercurrent o;
    o.FaultType = 1;
    o.Units = 1;
    o.ActiveHIT = AddToLibrary(o, InverseAndDefinite());
    o.Points = {Point(2, 1.003, 1.01, 0.9, 1.1, ocPass)};
    o.Config.NameControl = "Петренко";
    const std::vector<std::string> comment{"Плановая проверка"};
    TReportPages pages;
    o.AddTestReport(&comment, nullptr, pages);
    auto& p = dynamic_cast<TFormReportTestOC&>(*pages[0]);
    EXPECT_EQ(p.rlbTypKZ->Text, "A - B");
    // Neither the fault voltage nor the angle is set here: both are a new object's values, the
    // voltage rounded to two decimals.
    EXPECT_EQ(p.rlbUf->Text, "57.74 В");
    EXPECT_EQ(p.rlbAngleI->Text, "-30.00 °");
    // One line for each stage of the characteristic, as rmResult below has one for each point.
    EXPECT_EQ(p.rmHIT->Lines.size(), 2u);
    EXPECT_EQ(p.rplI->Text, "I, A");
    ASSERT_NE(p.rimHIT->Picture, nullptr);
    EXPECT_EQ(p.rimHIT->Picture->Width, kOcPictureWidthPx);
    EXPECT_EQ(p.rmResult->Lines.size(), 1u);
    EXPECT_TRUE(p.rbandComent->Enabled);
    const auto texts = PrepareReports({&p}).Pages.at(0).Texts();
    EXPECT_TRUE(Contains(texts, "Плановая проверка"));
    EXPECT_TRUE(Contains(texts, "Параметры проверки:"));
    EXPECT_TRUE(Contains(texts, "Проверяющий:"));
    EXPECT_TRUE(Contains(texts, "Петренко"));
    EXPECT_TRUE(Contains(texts, OvercurrentResultHeader()[1]));

    // Without a characteristic and without a comment the parameters still print.
    o.ActiveHIT = nullptr;
    // Units chooses the heading of the current axis: 1 gives amperes, 0 the relative current.
    o.Units = 0;
    TReportPages more;
    o.AddTestReport(nullptr, nullptr, more);
    auto& q = dynamic_cast<TFormReportTestOC&>(*more[0]);
    EXPECT_TRUE(q.rmHIT->Lines.empty());
    EXPECT_EQ(q.rplI->Text, "I, о.е");
    EXPECT_TRUE(Contains(PrepareReports({&q}).Pages.at(0).Texts(), "Параметры проверки:"));
}
