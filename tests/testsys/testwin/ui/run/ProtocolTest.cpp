// The protocol pages the two windows add for their pages: which page gives which sheet, a page
// without anything to report gives none, and the sheets of a run printed to PDF.

#include "platform/FileIO.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/testwin/ui/FormAnyFreq.h"

namespace {

using Protocol = RunWindow;

TEST_F(Protocol, EachPageReportsItsRegimeAndARunPrints) {
    InstallReportTextMetrics();
    TFormGeneral* w = Open();
    TReportPages pages;
    struct Case {
        QWidget* page;
        int code;
        size_t sheets;
    };
    const Case cases[] = {
        {w->pageConfig, 1, 1}, {w->pageVectorsAC, 2, 1}, {w->pageHarmonic, 4, 0},
        {w->pageDigram, 5, 0}, {w->pageGenAC, 6, 1},     {w->pageRegims, 8, 0},
        {w->pageResult, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ShowPage(c.page);
        EXPECT_EQ(w->ReportPageCode(), c.code);
        const size_t before = pages.size();
        w->AddReport(nullptr, pages);
        EXPECT_EQ(pages.size() - before, c.sheets);
    }

    // A steady run, then its result page.
    ShowPage(w->pageVectorsAC);
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    loop.Advance(1000);
    TypeEnter(w->edValue[3], "3");
    loop.Advance(1000);
    loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 1000);
    QTest::mouseClick(w->btStartVD, Qt::LeftButton);
    loop.Advance(200);
    ShowPage(w->pageResult);
    EXPECT_TRUE(w->HasReportContent());
    // The result graph on the screen keeps its screen colours after the page was drawn in
    // the protocol's (legends, their boxes and the grid included).
    const QImage before = w->pnPreviewRes->grab().toImage();
    const std::vector<std::string> comment{"Проверка выхода Ia"};
    w->AddReport(&comment, pages);
    ASSERT_EQ(pages.size(), 4u);
    QApplication::processEvents();
    const QImage after = w->pnPreviewRes->grab().toImage();
    SaveImage(after, "general_result_after_protocol.png");
    EXPECT_TRUE(after == before);

    TFormAnyFreq* f = OpenAnyFreqModule("");
    f->pageMain->setCurrentWidget(f->pageVectorsAC);
    QApplication::processEvents();
    EXPECT_EQ(f->ReportPageCode(), 2);
    f->AddReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 5u);

    const std::string pdf = std::string(TEST_OUTPUT_DIR) + "/general_protocol.pdf";
    ASSERT_TRUE(ExportReportPdf(PrepareProtocol(pages, {}), QString::fromStdString(pdf)));
    EXPECT_TRUE(FileExists(pdf));
    messages.SetDefaultAnswer(mrNo);
    f->close();
}

}  // namespace
