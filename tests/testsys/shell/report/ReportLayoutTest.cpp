// The report engine: bands on sheets, continuous page numbers, page breaks, anchored labels,
// recorded pictures replayed into their boxes.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/RecordingCanvas.h"
#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/report/ReportRender.h"

namespace {

/// A report with a page number on every sheet, a title on sheet 1 only and `bodies` bands of
/// `height` mm with one label each ("<name> i").
std::unique_ptr<TReport> MakeReport(const std::string& name, int bodies, double height) {
    auto r = std::make_unique<TReport>();
    r->AddBand("header", TBandKind::PageHeader, 6)
        .AddLabel("page", 0, 0, "", {}, TReportAlign::Right, 100)
        .PageNumber = true;
    TReportBand& title = r->AddBand("general", TBandKind::PageHeader, 10);
    title.FirstPageOnly = true;
    title.AddLabel("title", 0, 0, "TITLE", {});
    for (int i = 0; i < bodies; ++i)
        r->AddBand("b" + std::to_string(i), TBandKind::Detail, height)
            .AddLabel("l", 0, 0, name + " " + std::to_string(i), {});
    return r;
}

std::vector<std::string> PageTexts(const TPreparedReport& p, size_t page) {
    return p.Pages.at(page).Texts();
}

bool Has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

}  // namespace

TEST(PrepareReports, BandsFlowOverSheetsWithContinuousNumbersAndTheTitleOnSheetOneOnly) {
    // Body of A4 with 10 mm margins: 277 mm; the header takes 6 (and the title 10 on sheet 1).
    auto a = MakeReport("A", 3, 100);  // sheet 1: 16 + 2 x 100; third band to sheet 2
    auto b = MakeReport("B", 2, 100);  // continues on sheet 2 below A 2, then sheet 3
    const TPreparedReport p = PrepareReports({a.get(), b.get()});
    ASSERT_EQ(p.Pages.size(), 3u);
    EXPECT_EQ(PageTexts(p, 0), (std::vector<std::string>{"1", "TITLE", "A 0", "A 1"}));
    EXPECT_EQ(PageTexts(p, 1), (std::vector<std::string>{"2", "A 2", "B 0"}));
    EXPECT_EQ(PageTexts(p, 2), (std::vector<std::string>{"3", "B 1"}));
    EXPECT_DOUBLE_EQ(p.PageWidth, 210);
    EXPECT_DOUBLE_EQ(p.PageHeight, 297);
}

TEST(PrepareReports, PageBreakAfterABandAndItsChildrenOnly) {
    auto a = MakeReport("A", 1, 20);
    a->Band("b0")->NewPageAfter = true;
    a->AddBand("child", TBandKind::Child, 5).AddLabel("c", 0, 0, "child of A 0", {});
    auto b = MakeReport("B", 1, 20);
    const TPreparedReport p = PrepareReports({a.get(), b.get()});
    ASSERT_EQ(p.Pages.size(), 2u);
    EXPECT_TRUE(Has(PageTexts(p, 0), "child of A 0"));
    EXPECT_EQ(PageTexts(p, 1), (std::vector<std::string>{"2", "B 0"}));
    // A break after the last band leaves no empty sheet.
    EXPECT_EQ(PrepareReports({a.get()}).Pages.size(), 1u);
}

TEST(PrepareReports, ChildBandsFollowTheirParentAndDisabledBandsAreLeftOut) {
    auto r = MakeReport("A", 1, 10);
    r->Band("b0")->Enabled = false;
    r->AddBand("child", TBandKind::Child, 5).AddLabel("c", 0, 0, "child", {});
    r->AddBand("d", TBandKind::Detail, 5).AddLabel("d", 0, 0, "detail", {});
    TReportBand& off = r->AddBand("off", TBandKind::Child, 5);
    off.Enabled = false;
    off.AddLabel("o", 0, 0, "disabled child", {});
    const auto texts = PageTexts(PrepareReports({r.get()}), 0);
    EXPECT_FALSE(Has(texts, "A 0"));
    EXPECT_FALSE(Has(texts, "child"));  // its parent is off
    EXPECT_TRUE(Has(texts, "detail"));
    EXPECT_FALSE(Has(texts, "disabled child"));
}

TEST(PrepareReports, ABandTallerThanASheetIsPlacedOnceOnAFreshSheet) {
    auto r = MakeReport("A", 3, 400);
    const TPreparedReport p = PrepareReports({r.get()});
    ASSERT_EQ(p.Pages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Has(PageTexts(p, i), "A " + std::to_string(i)));
    EXPECT_TRUE(PrepareReports({}).Pages.empty());
}

TEST(PrepareReports, APageTitleStaysOnTheSheetOfTheFirstBandOfItsBody) {
    // A page of a title (9 mm), its comment (7 mm) and a body band of 40 mm after a page that
    // leaves `free` mm on sheet 1 (277 mm of body; 16 taken by the header and the title).
    const auto sheets = [](double free) {
        auto a = MakeReport("A", 1, 261 - free);
        auto b = MakeReport("B", 0, 0);
        b->AddBand("title", TBandKind::Title, 9).AddLabel("t", 0, 0, "Реле тока", {});
        b->AddBand("comment", TBandKind::Child, 7).AddLabel("c", 0, 0, "Комментарий:", {});
        b->AddBand("body", TBandKind::Detail, 40).AddLabel("d", 0, 0, "body", {});
        return PrepareReports({a.get(), b.get()});
    };
    // Room for the title and its comment but not for the body: all three go to sheet 2.
    const TPreparedReport split = sheets(30);
    ASSERT_EQ(split.Pages.size(), 2u);
    EXPECT_EQ(PageTexts(split, 0), (std::vector<std::string>{"1", "TITLE", "A 0"}));
    EXPECT_EQ(PageTexts(split, 1),
              (std::vector<std::string>{"2", "Реле тока", "Комментарий:", "body"}));
    // Room for all of them: nothing moves.
    const TPreparedReport whole = sheets(60);
    ASSERT_EQ(whole.Pages.size(), 1u);
    EXPECT_TRUE(Has(PageTexts(whole, 0), "body"));
}

TEST(PrepareReports, MemosGrowTheirBandAndAnchoredItemsFollowTheLabelText) {
    TReport r;
    TReportBand& band = r.AddBand("c", TBandKind::Detail, 5);
    TReportItem& label = band.AddLabel("label", 2, 0, "Комментарий:", {"Arial", 10, true, true});
    TReportItem& memo = band.AddMemo("memo", 0, 0, 100, {});
    memo.AnchorRightOf = "label";
    memo.AnchorGap = 2.5;
    memo.Lines = {"one", "two", "three"};
    EXPECT_NEAR(band.PrintHeight(), 3 * ReportLineHeight(memo.Font), 1e-9);
    const TPreparedReport p = PrepareReports({&r});
    const auto& ops = p.Pages[0].Ops;
    ASSERT_EQ(ops.size(), 4u);
    const double expectedX = r.Page.LeftMargin + 2 + ReportTextWidth(label.Font, label.Text) + 2.5;
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(ops[i].X, expectedX, 1e-9);
    EXPECT_NEAR(ops[3].Y - ops[1].Y, 2 * ReportLineHeight(memo.Font), 1e-9);
}

TEST(PrepareReports, TablesGiveFramedCellsWithHeaders) {
    TReport r;
    TReportItem& t =
        r.AddBand("d", TBandKind::Detail, 0)
            .AddTable("t", 0, 0, {{8, TReportAlign::Center, "№"}, {20, TReportAlign::Right, ""}}, 2,
                      5, {});
    t.Cell(1, 1) = "0.123";
    EXPECT_DOUBLE_EQ(t.ExtentHeight(), 15);
    const TPreparedPage page = PrepareReports({&r}).Pages.at(0);
    EXPECT_EQ(std::count_if(page.Ops.begin(), page.Ops.end(),
                            [](const TPreparedOp& op) { return op.kind == TPreparedOp::OpRect; }),
              6);
    EXPECT_EQ(page.Texts(), (std::vector<std::string>{"№", "0.123"}));
    const auto value = std::find_if(page.Ops.begin(), page.Ops.end(),
                                    [](const TPreparedOp& op) { return op.Text == "0.123"; });
    EXPECT_EQ(value->Align, TReportAlign::Right);
}

TEST(DrawPreparedPage, TextsAlignInTheirBoxesAtTheGivenScale) {
    TReport r;
    TReportBand& band = r.AddBand("d", TBandKind::Detail, 10);
    band.AddLabel("l", 0, 0, "left", {});
    band.AddLabel("r", 0, 0, "right", {}, TReportAlign::Right, 100);
    const TPreparedReport p = PrepareReports({&r});
    RecordingCanvas canvas(2000, 3000);
    DrawPreparedPage(p.Pages[0], canvas, 4.0, {10, 20});
    const auto texts = canvas.OpsOf(RecordingCanvas::OpKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].points[0], (TPoint{10 + 60, 20 + 40}));  // 15 and 10 mm margins
    const int width = canvas.TextWidth("right");
    EXPECT_EQ(texts[1].points[0].x, 10 + 60 + 400 - width);
    EXPECT_EQ(texts[0].font.name, "DejaVu Sans");
}

TEST(Metafile, ReplaysScaledIntoItsBoxAndClipsTheRecordedClipToIt) {
    TReportMetafile meta;
    {
        TMetafileCanvas c(meta, 100, 50);
        c.pen.width = 2;
        c.SetClip(TRect{-10, -10, 60, 60});
        c.DrawLine({0, 0}, {100, 50});
        c.font.height = 10;
        c.TextOut(50, 25, "x");
        c.SetClip(std::nullopt);
    }
    RecordingCanvas out;
    PlayMetafile(meta, out, {10, 10, 210, 110});  // twice the size
    const auto lines = out.OpsOf(RecordingCanvas::OpKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{10, 10}, {210, 110}}));
    EXPECT_EQ(lines[0].pen.width, 4);
    const auto text = out.OpsOf(RecordingCanvas::OpKind::Text).at(0);
    EXPECT_EQ(text.points[0], (TPoint{110, 60}));
    EXPECT_EQ(text.font.height, 20);
    const auto clips = out.OpsOf(RecordingCanvas::OpKind::Clip);
    ASSERT_GE(clips.size(), 2u);
    EXPECT_EQ(clips[1].rect, (TRect{10, 10, 130, 110}));   // inside the box
    EXPECT_EQ(out.ClipRect(), (TRect{0, 0, 1000, 1000}));  // removed afterwards
}
