// The result page: the oscillogram drawn in the protocol colours, the display left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Fills a run result by hand, draws it into a display and checks the protocol page made from it.
// The fixture resets the shared settings, calibration and graph configuration before it creates
// the display, then adds curves and one binary input and narrows the shown range. The tests hand
// the result to AddResultReport and look at the page it appends, first as recorded drawing
// operations, then as the text of the prepared sheet.
class ResultPage : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        // The test looks for these two colours in the recorded drawing: this one as a solid brush,
        // the next as the pen of a polyline.
        Settings.ReportBackgroundColor = RGB(250, 250, 240);
        Settings.ReportColors[0] = RGB(1, 2, 3);  // Ua on paper
        SetDefaultCalibration(Calibration);
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
        InitResultHead(6, 0);
        display = CreateResultPole(nullptr);
        result.Display = display.get();
        // Six curves of 201 points, 0.5 ms apart, from 0 to 0.1 s. 314.159 rad/s is 50 Hz, so a
        // period takes 40 points; each curve is shifted by c radians.
        for (int c = 0; c < 6; ++c)
            for (int k = 0; k <= 200; ++k)
                result.Coords[c].push_back({k * 0.0005, 100 * std::sin(k * 0.0005 * 314.159 + c)});
        config.BinaryIn[0].Enabled = true;
        config.BinaryIn[0].Name = "Пуск";
        TTripContact trips;
        trips.TripsIn[0] = {{1, 0.04, 0.04}};
        result.BuildBinaryResults(config, &trips);
        result.ShowResultGraph(false);
        // The range is narrowed after the graph is shown, because showing it with the default
        // second argument sets the whole record again.
        display->SetXStart(0.02);
        display->SetXEnd(0.05);
        display->ApplyXRange();
    }

    TConfigGeneral config;
    // Declared before result, which holds a raw pointer to it, so the display is destroyed after
    // the result.
    std::unique_ptr<TPoleCreate> display;
    TDataResult result;
};

std::vector<TColor> ChannelColors(const TPoleCreate& p) {
    std::vector<TColor> out;
    for (const auto& c : p.Head->Channels) out.push_back(c.Colour);
    return out;
}

}  // namespace

TEST_F(ResultPage, DrawsTheOscillogramInProtocolColoursAndLeavesTheDisplayAsItWas) {
    // A copy by value; a reference would compare the display with itself later.
    const TConfigGraph configBefore = display->Config;
    const std::vector<TColor> colorsBefore = ChannelColors(*display);
    const double start = display->XStart, end = display->XEnd;

    TReportPages pages;
    const std::vector<std::string> comment = FitCommentLines({"после ремонта"});
    AddResultReport(result, &comment, "(Независимый источник)", pages, config);
    ASSERT_EQ(pages.size(), 1u);
    auto& page = static_cast<TFormReportResult&>(*pages[0]);
    EXPECT_EQ(page.rlbNameRegim->Text, "\"Результаты\"");
    EXPECT_EQ(page.rlbNameModul->Text, "(Независимый источник)");
    // One input is enabled and has a trip, yet this band stays off, and its heading is absent from
    // the prepared sheet below.
    EXPECT_FALSE(page.rbandBinarTrip->Enabled);
    ASSERT_TRUE(page.rimgResult->Picture);
    const TReportMetafile& pic = *page.rimgResult->Picture;
    EXPECT_EQ(pic.Width, 665);
    EXPECT_EQ(pic.Height, 824);
    const auto has = [&](auto pred) { return std::any_of(pic.Ops.begin(), pic.Ops.end(), pred); };
    EXPECT_TRUE(has([](const TMetaOp& op) {
        return op.kind != TMetaOp::Line && op.brush.style == BrushStyle::Solid &&
               op.brush.color == RGB(250, 250, 240);
    }));
    EXPECT_TRUE(has([](const TMetaOp& op) {
        return op.kind == TMetaOp::Polyline && op.pen.color == RGB(1, 2, 3);
    }));
    EXPECT_TRUE(has([](const TMetaOp& op) { return op.kind == TMetaOp::Text && op.text == "ua"; }));

    EXPECT_TRUE(display->Config == configBefore);
    EXPECT_EQ(ChannelColors(*display), colorsBefore);
    EXPECT_DOUBLE_EQ(display->XStart, start);
    EXPECT_DOUBLE_EQ(display->XEnd, end);
    EXPECT_EQ(OutputPenWidth, 1);

    const TPreparedReport prepared = PrepareProtocol(pages);
    ASSERT_EQ(prepared.Pages.size(), 1u);
    const auto texts = prepared.Pages[0].Texts();
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), "Осциллограммы:") != texts.end());
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), "Бинарные входы:") == texts.end());
}

// A page is still appended and still prepared as one sheet when there is nothing to draw from.
TEST_F(ResultPage, WithoutADisplayThePageHasAnEmptyPicture) {
    result.Display = nullptr;
    TReportPages pages;
    AddResultReport(result, nullptr, "(Дистанционная защита)", pages, config);
    EXPECT_FALSE(static_cast<TFormReportResult&>(*pages[0]).rimgResult->Picture);
    EXPECT_EQ(PrepareProtocol(pages).Pages.size(), 1u);
}
