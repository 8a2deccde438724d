// What the simple-relay modules show and print: the protocol lines and pages, the grids of the
// windows with the errors against the settings, and the change-law preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/RecordingCanvas.h"
#include "testsys/modules/relays/DataCurrentRele.h"
#include "testsys/modules/relays/DataFreqRele.h"
#include "testsys/modules/relays/DataSimpleRele.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/modules/relays/FormReportUIFRele.h"
#include "testsys/modules/relays/SimpleReleGrids.h"
#include "testsys/modules/relays/SimpleReleLaw.h"
#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Checks the texts and drawings a finished relay test produces, from one shared sample row. The
// line functions are compared character for character, because the columns are lined up by width
// alone. The page tests then check that AddReport puts those lines, captions and bands on the
// right form. The grid tests cover the same results as the windows show them, and the law tests
// check the preview's curve points and then the operations recorded on a canvas.
TSumResultControl Row() {
    TSumResultControl r;
    r.ParamRele = {"РП-23", "KL1", "Шкаф 7", "220 В"};
    r.SetPickup = 60;
    r.Pickup = 61.5;
    // Dropout is left unset on purpose: each text built from this row has to show a missing value
    // there, a dash in print and an empty cell in a grid.
    r.PickupTime = 0.05;
    r.DropoutTime = 0.0412;
    r.KReturn = 0.9;
    return r;
}

// This page has no column for the setting or the nominal. Values get two decimals for a voltage
// relay and three for a current relay.
TEST(SimpleReleReport, LinesOfTheIntermediateRelayPage) {
    EXPECT_EQ(SingleReleReportLine(1, Row(), skVoltage),
              " 1|РП-23   |KL1       |Шкаф 7     |   61.50|  0.0500|   -    |  0.0412|   0.900");
    TSumResultControl r = Row();
    // Longer than its column: the text is cut to 8 letters, counted as characters and not as
    // bytes, or the Cyrillic would break the alignment.
    r.ParamRele.Type = "ОченьДлинныйТип";
    r.Pickup = 1.23456;
    EXPECT_EQ(SingleReleReportLine(12, r, skCurrent),
              "12|ОченьДли|KL1       |Шкаф 7     |   1.235|  0.0500|   -    |  0.0412|   0.900");
}

// The setting keeps two decimals even where the current itself gets three. The fifth column is the
// nominal from the relay's data, except for a frequency relay, where it is the fixed voltage of
// the row. A zero setting or return ratio prints as a dash.
TEST(SimpleReleReport, LinesOfTheVoltageCurrentAndFrequencyPages) {
    EXPECT_EQ(
        UIFReleReportLine(1, Row(), skVoltage),
        " 1|РП-23 |KL1      |Шкаф 7     |220 В |  60.00|  61.50| 0.0500|-      | 0.0412|0.900");
    EXPECT_EQ(
        UIFReleReportLine(2, Row(), skCurrent),
        " 2|РП-23 |KL1      |Шкаф 7     |220 В |  60.00| 61.500| 0.0500|-      | 0.0412|0.900");
    TSumResultControl r = Row();
    r.KReturn = 0;
    r.SetPickup = 0;
    r.FixedVoltage = 100;
    EXPECT_EQ(
        UIFReleReportLine(3, r, skFrequency),
        " 3|РП-23 |KL1      |Шкаф 7     |100.00|-      |  61.50| 0.0500|-      | 0.0412|-    ");
}

TEST(SimpleReleReport, IntermediateRelayPage) {
    TDataSimpleRele rele;
    rele.Kind = skCurrent;
    // Longer than the field, so the page must cut it to 59 characters.
    rele.Config.NameStation = std::string(70, 'S');
    rele.Config.NameFider = "Ввод 1";
    rele.Config.NameControl = "Петров";
    rele.Summaries.push_back(std::make_unique<TSumResultControl>(Row()));
    rele.Summaries.push_back(std::make_unique<TSumResultControl>(Row()));
    TReportPages pages;
    // Pages are added to the end of the list and the list is not cleared, which is why the second
    // call below is found at index 1.
    rele.AddReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<TFormReportSingleRele*>(pages[0].get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rlbNameRegim->Text, "\"Промежуточные реле\"");
    EXPECT_FALSE(page->rbandComent->Enabled);  // no comment, no comment band
    EXPECT_FALSE(page->rbandBinarTrip->Enabled);
    EXPECT_EQ(page->rlbStation->Text, std::string(59, 'S'));
    EXPECT_EQ(page->rlbFider->Text, FitToWidth("Ввод 1", 59));
    EXPECT_EQ(page->rlbVTrip->Text, "I, А");
    EXPECT_EQ(page->rlbVReturn->Text, "I, А");
    EXPECT_EQ(page->rplControl->Text, FitToWidth("Петров", 50));
    ASSERT_EQ(page->rmResult->Lines.size(), 2u);
    // Both rows are the same, so the number can only come from the position in the list.
    EXPECT_EQ(page->rmResult->Lines[1].substr(0, 3), " 2|");
    EXPECT_TRUE(page->rbandControlName->NewPageAfter);

    const std::vector<std::string> comment = {"Первая строка", "Вторая"};
    // A page is still made when there are no rows; only its result list stays empty.
    rele.Summaries.clear();
    rele.Kind = skVoltage;
    rele.AddReport(&comment, pages);
    auto* second = dynamic_cast<TFormReportSingleRele*>(pages[1].get());
    EXPECT_TRUE(second->rbandComent->Enabled);
    EXPECT_EQ(second->rmComent->Lines, comment);
    EXPECT_TRUE(second->rmResult->Lines.empty());
    EXPECT_EQ(second->rlbVTrip->Text, "U, В");

    // Laid out: the heading, the rows and the tester come on the sheet.
    const TPreparedReport prepared = PrepareReports({pages[0].get()});
    ASSERT_EQ(prepared.Pages.size(), 1u);
    const auto texts = prepared.Pages[0].Texts();
    for (const char* t : {"Устройство:", "Результаты проверки:", "Срабатывание", "Возврат",
                          "K возврата", "Проверяющий:"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_NE(std::find(texts.begin(), texts.end(), page->rmResult->Lines[0]), texts.end());
}

TEST(SimpleReleReport, VoltageCurrentAndFrequencyPages) {
    // Two relays tested with different settings, the object's settings changed since: every
    // row prints the settings it was tested with.
    TDataVoltageRele rele;
    // Values that no row holds: if 90 or 130 turned up in a line, it would have been taken from
    // the object and not from the saved row.
    rele.SetPickup = 90;
    rele.FixedVoltage = 130;
    TSumResultControl first = Row(), second = Row();
    first.FixedVoltage = 100;
    second.SetPickup = 75;
    second.FixedVoltage = 110;
    rele.Summaries.push_back(std::make_unique<TSumResultControl>(first));
    rele.Summaries.push_back(std::make_unique<TSumResultControl>(second));
    const struct {
        int kind;
        const char *regime, *nom, *unit;
        // The last pair is the fifth field of each row: the nominal for voltage and current, the
        // row's own fixed voltage for frequency.
        const char* fifth[2];
    } cases[] = {{0, "Реле напряжения", "Номинал", "U, В", {"220 В", "220 В"}},
                 {1, "Реле тока", "Номинал", "I, A", {"220 В", "220 В"}},
                 {2, "Реле частоты", "U реле", "f, Гц", {"100.00", "110.00"}}};
    for (const auto& c : cases) {
        TReportPages pages;
        // The kind is given by the call and not taken from the object, so a single voltage relay
        // can produce all three pages.
        rele.AddReport(c.kind, nullptr, pages, rele.FixedVoltage);
        ASSERT_EQ(pages.size(), 1u);
        auto* page = dynamic_cast<TFormReportUIFRele*>(pages[0].get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->rlbNameRegim->Text, c.regime);
        EXPECT_EQ(page->rlbNom->Text, c.nom);
        EXPECT_EQ(page->rlbVTrip->Text, c.unit);
        EXPECT_EQ(page->rlbKpov->Text, "Kв");
        EXPECT_FALSE(page->rlbKReturn->Visible);
        ASSERT_EQ(page->rmResult->Lines.size(), 2u);
        for (size_t row = 0; row < 2; ++row) {
            const std::string& line = page->rmResult->Lines[row];
            // Fields are counted from 1: the number, the type, two more identity fields, then the
            // nominal or fixed voltage as the fifth and the setting as the sixth.
            EXPECT_EQ(ExtractField(5, '|', line), c.fifth[row]) << line;
            EXPECT_EQ(ExtractField(6, '|', line), row == 0 ? "60.00" : "75.00") << line;
        }
    }
}

// The error is (value - setting) / setting in percent: (98.5 - 100) / 100 = -1.50 %. Without a
// setting there is nothing to divide by and only the value is shown. A zero value counts as not
// measured and gives an empty text. The number of decimals applies to the value; the percentage
// has two here.
TEST(SimpleReleGrids, ErrorAgainstTheSetting) {
    EXPECT_EQ(ValueWithError(98.5, 2, 100), "98.50  (-1.50%)");
    EXPECT_EQ(ValueWithError(98.5, 2, 0), "98.50");
    EXPECT_EQ(ValueWithError(0, 2, 100), "");
    EXPECT_EQ(ValueWithError(0.055, 4, 0.05), "0.0550  (10.00%)");
}

TEST(SimpleReleGrids, ExperimentGrids) {
    TDataCurrentRele rele;
    TGridTexts empty = UIFReleResultGrid(rele);
    ASSERT_EQ(empty.Rows.size(), 1u);
    // With no experiments the grid still has one row, of blank cells, one for each column.
    EXPECT_EQ(empty.Rows[0], std::vector<std::string>(7));
    EXPECT_EQ(empty.Widths, (std::vector<int>{20, 50, 90, 70, 96, 96, 96}));

    rele.SetPickup = 5;
    rele.SetKReturn = 0.8;
    auto e = std::make_unique<TResultControl>();
    *e = {5.1, 4.2, 0.8235, 0.0451, 0};
    rele.Experiments.push_back(std::move(e));
    const TGridTexts g = UIFReleResultGrid(rele);
    ASSERT_EQ(g.Rows.size(), 1u);
    // The error is taken from the unrounded value: (0.8235 - 0.8) / 0.8 = 2.94 %, while the
    // displayed 0.824 would give 3.00 %. The dropout has no error beside it, and the zero dropout
    // time is left blank.
    EXPECT_EQ(g.Rows[0], (std::vector<std::string>{"1", "5.00", "5.100  (2.00%)", "4.200",
                                                   "0.824  (2.94%)", "0.0451", ""}));

    const TGridTexts p = PromReleResultGrid(rele);
    EXPECT_EQ(p.Header[1], "I срабатывания");
    EXPECT_EQ(p.Header[2], "I возврата");
    EXPECT_EQ(p.Rows[0], (std::vector<std::string>{"1", "5.100", "4.200", "0.824", "0.0451", ""}));
}

TEST(SimpleReleGrids, SavedRowGrids) {
    TDataFreqRele rele;
    EXPECT_EQ(PromReleAllResultGrid(rele).Rows.size(), 1u);
    auto row = std::make_unique<TSumResultControl>(Row());
    row->FixedVoltage = 57.7;
    row->SetPickup = 48;
    rele.Summaries.push_back(std::move(row));
    // The flag, not the relay's kind, decides what the fifth column holds: the fixed voltage here,
    // the nominal in the call with false below.
    const TGridTexts f = UIFReleAllResultGrid(rele, true);
    EXPECT_EQ(f.Header[4], "U реле");
    EXPECT_EQ(f.Rows[0], (std::vector<std::string>{"1", "РП-23", "KL1", "Шкаф 7", "57.70", "48.00",
                                                   "61.50", "", "0.900", "0.0500", "0.0412"}));
    EXPECT_EQ(f.Widths, (std::vector<int>{20, 60, 75, 82, 53, 50, 81, 72, 75, 90, 76}));
    const TGridTexts u = UIFReleAllResultGrid(rele, false);
    EXPECT_EQ(u.Header[4], "Номинал");
    EXPECT_EQ(u.Rows[0][4], "220 В");
    const TGridTexts i = PromReleAllResultGrid(rele);
    // One column fewer than the grids above, which have 11: this one leaves out the setting.
    EXPECT_EQ(i.Header.size(), 10u);
    EXPECT_EQ(i.Rows[0][4], "220 В");
}

// A straight line needs two points, from the start to RampTime. The non-linear curve takes 100
// points and runs to four times RampTime, 4 x 2 = 8 s, since it only approaches its end: 30 - 20 x
// exp(-4) is about 29.63.
TEST(SimpleReleLaw, CurvesOfBothLaws) {
    TDataSimpleRele rele;
    rele.ValueBegin = 10;
    rele.ValueEnd = 30;
    rele.RampTime = 2;
    rele.Law = clLinear;
    TLawCurves c = BuildLawCurves(rele);
    ASSERT_EQ(c.Rising.size(), 2u);
    EXPECT_EQ(c.Rising[1].T, 2);
    EXPECT_EQ(c.Rising[1].Y, 30);
    EXPECT_EQ(c.Falling[1].Y, 10);

    rele.Law = clNonLinear;
    c = BuildLawCurves(rele);
    ASSERT_EQ(c.Rising.size(), 100u);
    EXPECT_DOUBLE_EQ(c.Rising.back().T, 8);
    EXPECT_EQ(c.Rising.front().Y, 10);
    for (size_t i = 1; i < c.Rising.size(); ++i) {
        EXPECT_GT(c.Rising[i].Y, c.Rising[i - 1].Y);
        EXPECT_LT(c.Falling[i].Y, c.Falling[i - 1].Y);
    }
    // After four time constants about 98 % of the way.
    EXPECT_NEAR(c.Rising.back().Y, 30 - 20 * std::exp(-4.0), 0.2);
    EXPECT_LT(c.Rising.back().Y, 30);
}

// The recorded operations are checked instead of pixels. The curves have to stay inside the plot,
// 40 to 280 across and 15 to 135 down in a box of 300 x 150, so that the margins are free for the
// texts. The 5.00 is the default ramp time.
TEST(SimpleReleLaw, PreviewDrawsBothCurvesOrOneLevel) {
    TDataVoltageRele rele;
    rele.ValueBegin = 20;
    rele.ValueEnd = 80;
    RecordingCanvas canvas(300, 150);
    PaintLawPreview(canvas, 300, 150, rele, clWhite);
    const auto curves = canvas.OpsOf(RecordingCanvas::OpKind::Polyline);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].pen.style, PenStyle::Solid);
    EXPECT_EQ(curves[1].pen.style, PenStyle::Dot);
    EXPECT_EQ(curves[0].pen.color, clBlue);
    for (const auto& curve : curves)
        for (TPoint p : curve.points) {
            EXPECT_GE(p.x, 40);
            EXPECT_LE(p.x, 280);
            EXPECT_GE(p.y, 15);
            EXPECT_LE(p.y, 135);
        }
    const auto texts = canvas.Texts();
    for (const char* t : {"U", "t", "5.00", "20.00", "80.00", "20.00"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

    // Equal ends leave no curve to draw, only a level. At the top of the scale it lies on the
    // plot's upper edge, y = 15. It is looked up as the last line painted.
    rele.ValueBegin = rele.ValueEnd;
    canvas.Clear();
    PaintLawPreview(canvas, 300, 150, rele, clWhite);
    EXPECT_TRUE(canvas.OpsOf(RecordingCanvas::OpKind::Polyline).empty());
    const auto level = canvas.OpsOf(RecordingCanvas::OpKind::Line).back();
    EXPECT_EQ(level.pen.color, clBlue);
    EXPECT_EQ(level.points[0].y, 15);

    // A frequency relay's 50 and 49.5 Hz lie a pixel apart over a scale from 0: their texts
    // stand a line apart, the larger value above.
    TDataFreqRele frequency;
    frequency.ValueBegin = 50;
    frequency.ValueEnd = 49.5;
    canvas.Clear();
    PaintLawPreview(canvas, 300, 150, frequency, clWhite);
    const auto at = [&](const std::string& text) {
        for (const auto& op : canvas.OpsOf(RecordingCanvas::OpKind::Text))
            if (op.text == text) return op.points[0];
        // Marks the test as failed without leaving the lambda, which has to return a point in any
        // case.
        ADD_FAILURE() << text;
        return TPoint{};
    };
    const TPoint high = at("50.00"), low = at("49.50");
    EXPECT_GE(low.y - high.y, canvas.TextHeight("0"));
    EXPECT_GE(high.y, 0);

    // A box squeezed to nothing and a zero ramp time still paint.
    rele.ValueBegin = 0;
    rele.RampTime = 0;
    canvas.Clear();
    PaintLawPreview(canvas, 0, 0, rele, clWhite);
    EXPECT_FALSE(canvas.Ops().empty());
}

}  // namespace
