// The synchronizer's protocol pages: the fixed-width table lines and what each page prints by
// mode.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CodePage.h"
#include "testsys/modules/synchro/FormReportConfigSyn.h"
#include "testsys/modules/synchro/FormReportTestSyn.h"
#include "testsys/modules/synchro/SynchroReportLines.h"
#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// The tests compare the printed protocol of the synchronizer at two levels. The line functions
// turn the points of a TObjSynchro into table rows of fixed width, which are compared character by
// character. The page tests let the object add its report pages, check labels and bands directly,
// and then run the page through PrepareReports to see which texts are really printed. AddPoint and
// AddManual append a point to its list and return it, so a test can fill in results afterwards.
TPointControl& AddPoint(TObjSynchro& o, double u, double phi, double f) {
    o.Points.push_back(std::make_unique<TPointControl>(u, phi, f));
    return *o.Points.back();
}

TPointControlManual& AddManual(TObjSynchro& o, double u, double phi, double f) {
    auto m = std::make_unique<TPointControlManual>(u, phi, f);
    // The reference is taken before the move because m is empty afterwards. The point itself stays
    // where it is on the heap, and the reference keeps the derived type with its end values.
    TPointControlManual& ref = *m;
    o.ManualPoints.push_back(std::move(m));
    return ref;
}

TEST(SynchroReportLines, WindowTable) {
    TObjSynchro o;
    TPointControl& a = AddPoint(o, 101, 0, 50.05);
    a.Expected = 1;
    a.Result = prPass;
    a.CmdCame = true;
    a.AngleAtCmd = -3.44;
    a.AngleAtClose = 0.16;
    TPointControl& b = AddPoint(o, 110, 12.5, 49.5);
    // Expected is 1 for a point where closing is expected and -1 where it is not. This point has
    // no result, so its angles and its actual outcome stay blank.
    b.Expected = -1;
    const auto lines = WindowTableLines(o);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        "  1|  1.00|   0.0| 0.050|101.00|   0.0|50.050|  -3.4|   0.2|   Включать|   Включать|+");
    EXPECT_EQ(
        lines[1],
        "  2| 10.00|  12.5|-0.500|110.00|  12.5|49.500|      |      |Не включать|           | ");
    // The length is counted in characters, since Cyrillic letters take two bytes each: 74 for the
    // twelve columns and 11 for the bars.
    EXPECT_EQ(Utf8Length(lines[0]), 85u);
    // Angles are differences: the value columns add Phi1.
    o.Phi1 = 10;
    // -3.44 + 10 prints as 6.6 and 0.16 + 10 as 10.2.
    EXPECT_NE(WindowTableLines(o)[0].find("|   6.6|  10.2|"), std::string::npos);
}

TEST(SynchroReportLines, ModelTable) {
    TObjSynchro o;
    o.Mode = smLinearModel;
    TPointControl& a = AddPoint(o, 110, 0, 49.5);
    a.UAtCmd = a.UAtClose = 101.5;
    a.FAtCmd = a.FAtClose = 50.02;
    a.AngleAtCmd = 4.25;
    a.AngleAtClose = 11.45;
    a.CmdCame = true;
    a.Result = prFail;
    AddPoint(o, 95, 0, 50.5);  // no command: blanks in both groups, mark " "
    const auto lines = ModelTableLines(o);
    // Each point takes two lines, differences to system 1 above and the values themselves below,
    // with a separator only between points: 2 + 1 + 2.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "  1|  10.00|   0.00|-0.500|   1.50|   4.25| 0.020|   1.50|  11.45| 0.020|-");
    EXPECT_EQ(lines[1],
              "   | 110.00|   0.00|49.500| 101.50|   4.25|50.020| 101.50|  11.45|50.020| ");
    EXPECT_EQ(lines[2], ModelSeparatorLine());
    EXPECT_EQ(Utf8Length(lines[2]), 74u);
    // The groups for the command and the closing depend on CmdCame, so the row keeps its width
    // with blanks instead of printing zeros.
    EXPECT_EQ(lines[3],
              "  2|  -5.00|   0.00| 0.500|       |       |      |       |       |      | ");
    EXPECT_EQ(lines[4],
              "   |  95.00|   0.00|50.500|       |       |      |       |       |      | ");
    EXPECT_EQ(Utf8Length(lines[0]), 74u);
    // A single point: no separator at all.
    o.Points.pop_back();
    EXPECT_EQ(ModelTableLines(o).size(), 2u);
}

TEST(SynchroReportLines, TrajectoryTables) {
    TObjSynchro o;
    o.Mode = smTrajectory;
    o.ActivePoints = &o.ManualPoints;
    TPointControlManual& a = AddManual(o, 110, 0, 49.5);
    a.UEnd = 100;
    a.PhiEnd = 3.57;
    a.FEnd = 49.7;
    a.dUdt = 0.5;
    a.dfdt = 0.01;
    a.Result = prRecorded;
    a.CmdCame = true;
    a.UAtCmd = a.UAtClose = 101;
    a.FAtCmd = a.FAtClose = 49.68;
    a.AngleAtCmd = 2;
    a.AngleAtClose = -9.5;
    TPointControlManual& b = AddManual(o, 100, 0, 50);
    b.UEnd = 100;
    b.FEnd = 50.123;
    std::vector<std::string> tp1, tp2;
    // The first table holds the begin and end of each path, the second the values at the command
    // and at closing. Both have the same line layout, so equal indexes belong to the same point.
    ManualTableLines(o, tp1, tp2);
    ASSERT_EQ(tp1.size(), 5u);
    ASSERT_EQ(tp2.size(), 5u);
    // The end differences are 100 - 100 V and 49.7 - 50 Hz. The rates come from the point, and the
    // expected outcome is blank because this mode has none.
    EXPECT_EQ(tp1[0],
              "  1|  10.00|   0.00|-0.500|   0.00|   3.57|-0.300|0.5000|0.0100|           |   "
              "Включать|±");
    EXPECT_EQ(tp1[1],
              "   | 110.00|   0.00|49.500| 100.00|   3.57| 49.70|      |      |           |        "
              "   | ");
    EXPECT_EQ(tp2[0],
              "  1|   1.00|   2.00|-0.320|   1.00|  -9.50|-0.320|0.5000|0.0100|           |   "
              "Включать|±");
    EXPECT_EQ(tp2[1],
              "   | 101.00|   2.00|49.680| 101.00|  -9.50|49.680|      |      |           |        "
              "   | ");
    EXPECT_EQ(tp1[2], ManualSeparatorLine());
    EXPECT_EQ(Utf8Length(tp1[2]), 89u);
    EXPECT_EQ(tp2[2], ManualSeparatorLine());
    for (const auto& l : {tp1[0], tp1[1], tp2[0], tp2[1], tp2[3]})
        EXPECT_EQ(Utf8Length(l), 89u) << l;
    // The end frequency of the second line has 2 decimals.
    EXPECT_NE(tp1[4].find("| 50.12|"), std::string::npos);
    // The second path had no command, so its number is followed by blank columns.
    EXPECT_EQ(tp2[3].substr(0, 24), "  2|       |       |    ");
}

TEST(SynchroReportLines, MarksAndWideNumbers) {
    EXPECT_EQ(ResultMark(prNotTested, true), " ");
    EXPECT_EQ(ResultMark(prPass, false), "+");
    EXPECT_EQ(ResultMark(prFail, true), "-");
    EXPECT_EQ(ResultMark(prRecorded, true), "±");
    // For a recorded result the second argument decides between ± and a minus; the trajectory
    // tables print ±.
    EXPECT_EQ(ResultMark(prRecorded, false), "-");
    TObjSynchro o;
    // A value of 1e9 V cannot fit its column, and letting it spread would shift every column after
    // it.
    AddPoint(o, 1e9, 0, 50);
    const std::string line = WindowTableLines(o)[0];
    EXPECT_EQ(Utf8Length(line), 85u);  // a number too wide for its column keeps the width
}

TEST(SynchroReportLines, HeaderRowsSplitWideTexts) {
    EXPECT_EQ(HeaderRows({{"№", 3}, {"dU, В", 6}}), (std::vector<std::string>{" № |dU, В"}));
    // The heading of 9 characters does not fit into 7, so it breaks at its last space and the rest
    // is centred in a second row. +/- has no space to break at and runs past its width of 1, which
    // shifts nothing in the last column.
    EXPECT_EQ(HeaderRows({{"№", 3}, {"dPhi K, °", 7}, {"+/-", 1}}),
              (std::vector<std::string>{" № |dPhi K,|+/-", "   |   °   |"}));
}

std::vector<std::string> PageTexts(const TFormReport& page) {
    // The texts come from the laid-out page, so a disabled band shows up as missing text. Only the
    // first page is read.
    return PrepareReports({&page}).Pages.at(0).Texts();
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
    // This compares whole texts, so it suits labels; HasPart is for words inside longer table or
    // heading lines.
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

bool HasPart(const std::vector<std::string>& texts, const std::string& t) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& s) { return s.find(t) != std::string::npos; });
}

TEST(SynchroReport, ConfigurationPage) {
    TObjSynchro o;
    o.Config.NameStation = "ПС Южная";
    o.InCBClose = 6;
    o.OutputSignal = osNone;
    o.PhaseSystem2 = 10;
    TReportPages pages;
    o.AddConfigReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 1u);
    // The cast is not checked at run time and relies on AddConfigReport adding a page of exactly
    // this type.
    const auto& p = static_cast<const TFormReportConfigSyn&>(*pages[0]);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"Конфигурация\"");
    EXPECT_EQ(p.rlbStation->Text.size(), std::string("ПС Южная").size() + 51);
    // Numbers are padded on the left to a fixed width, so the leading blanks belong to the
    // expected text.
    EXPECT_EQ(p.rlbUNom->Text, " 100.00");
    EXPECT_EQ(p.rlbfNom->Text, " 50.00");
    EXPECT_EQ(p.rlbUSys2->Text, "U B-N");
    EXPECT_EQ(p.rlbUSys1_2->Text, "None");
    // Inputs are stored from 0 and printed from 1, so 6 appears as 7.
    EXPECT_EQ(p.rlbQ->Text, "7");
    EXPECT_EQ(p.rlbdfMin->Text, " -0.100");
    EXPECT_EQ(p.rlbTtrip->Text, "  0.100");
    // The text follows PhaseSystem2, set to 10 above; PhaseSequence2 keeps its default.
    EXPECT_EQ(p.rlbNUSys2->Text, "A-C-B");
    EXPECT_EQ(p.rlbSygnal->Text, "Отсутствует");
    EXPECT_FALSE(p.rbandBinarTrip->Enabled);
    // Either the comment band is off or it has no lines; both count as printing no comment.
    EXPECT_FALSE(p.rbandComent->Enabled && p.rmComent->Lines.size());
    const auto texts = PageTexts(p);
    EXPECT_TRUE(Has(texts, "Подсоединение синхронизатора:"));
    EXPECT_TRUE(Has(texts, "Зона нечувствительности"));
}

TEST(SynchroReport, TestPageByMode) {
    // The page contains a picture of the plane, which takes its colours from the global Settings.
    Settings = DefaultSettings();
    TObjSynchro o;
    o.Config.NameControl = "Петров";
    AddPoint(o, 101, 0, 50.02).Expected = 1;
    const std::vector<std::string> comment{"Проверка после ремонта"};
    struct Case {
        TSynchroMode mode;
        bool window, model, rates, params;
    };
    for (const Case& c :
         {Case{smWindow, true, false, false, false}, Case{smLinearModel, false, true, true, false},
          Case{smNonlinearModel, false, true, true, true}}) {
        o.Mode = c.mode;
        TReportPages pages;
        o.AddTestReport(&comment, nullptr, pages, nullptr);
        // One page type serves all three modes and shows a different set of bands in each.
        const auto& p = static_cast<const TFormReportTestSyn&>(*pages.at(0));
        EXPECT_EQ(p.rbandWindow->Enabled, c.window);
        EXPECT_EQ(p.rbandModel->Enabled, c.model);
        const auto texts = PageTexts(p);
        // Both model modes print the rates of change, while the turbine and regulator parameters
        // belong to the nonlinear one alone.
        EXPECT_EQ(Has(texts, "df/dt, Гц/c"), c.rates) << c.mode;
        EXPECT_EQ(Has(texts, "Uр.max, о.е"), c.params) << c.mode;
        EXPECT_EQ(Has(texts, "Турбина:"), c.params) << c.mode;
        EXPECT_TRUE(Has(texts, SynchroModeReportName(c.mode)));
        EXPECT_TRUE(Has(texts, "Проверка после ремонта"));
        EXPECT_TRUE(HasPart(texts, "Петров"));
        EXPECT_EQ(HasPart(texts, "Ожидаемое"), c.window) << c.mode;
        EXPECT_EQ(HasPart(texts, "Стартовая точка"), c.model) << c.mode;
        // The next line reads through this pointer, so a missing picture must stop the test first.
        ASSERT_TRUE(p.rimWindowSynchro->Picture);
        EXPECT_EQ(p.rimWindowSynchro->Picture->Width, kSynchroPictureWidthPx);
        // Index 2 is Kro, in the same order as ModelParams.ToArray.
        if (c.mode == smNonlinearModel) EXPECT_EQ(p.ModelValues[2]->Text, " -15.00");
        if (c.model) EXPECT_EQ(p.rlbdfdt->Text, "  0.100");
    }
}

TEST(SynchroReport, TrajectoryPage) {
    TObjSynchro o;
    o.Mode = smTrajectory;
    o.ActivePoints = &o.ManualPoints;
    AddManual(o, 110, 0, 49.5).Result = prRecorded;
    TReportPages pages;
    o.AddManualReport(nullptr, nullptr, pages, nullptr);
    const auto& p = static_cast<const TFormReportManualSyn&>(*pages.at(0));
    EXPECT_EQ(p.rlbRegimTest->Text, "заданная траектория");
    // A single path gives its two lines and no separator.
    EXPECT_EQ(p.rmTP1->Lines.size(), 2u);
    // ± takes two bytes in UTF-8, so the last two bytes of the line are the mark.
    EXPECT_EQ(p.rmTP1->Lines[0].substr(p.rmTP1->Lines[0].size() - 2), "±");
    const auto texts = PageTexts(p);
    EXPECT_TRUE(HasPart(texts, "Конечная точка"));
    EXPECT_TRUE(HasPart(texts, "Включение выключателя"));
    EXPECT_TRUE(Has(texts, "Проверяющий:"));
}

}  // namespace
