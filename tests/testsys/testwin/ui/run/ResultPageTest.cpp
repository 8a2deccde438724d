// The results page and the window menu "Режим": which items each page offers, the graph
// popup's range and tool on the window's displays, and the result saved as a graph file.

#include <QAction>
#include <QMenu>

#include "graphlib/core/SystemValue.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/FileIO.h"
#include "tests/testsys/testwin/ui/run/RunFixture.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/shell/results/DataResult.h"

namespace {

using ResultPage = RunWindow;

/// A result of one second: Ua a ramp, the rest zero.
void FillResult(TDataResult& r) {
    r.Clear();
    for (int k = 0; k <= 100; ++k)
        for (int c = 0; c < 6; ++c)
            r.Coords[static_cast<size_t>(c)].push_back({k * 0.01, c == 0 ? k * 1.0 : 0.0});
    r.ShowResultGraph(true, false);
}

TEST_F(ResultPage, RegimeMenuItemsFollowThePage) {
    TFormGeneral* w = Open();
    struct Case {
        QWidget* page;
        bool menu, save, load, saveAsVisible, saveEnabled;
    };
    const Case cases[] = {
        {w->pageConfig, false, false, false, false, false},
        {w->pageVectorsAC, true, true, true, true, true},
        {w->pageHarmonic, true, true, true, true, false},  // no signal chosen
        {w->pageDigram, true, true, true, true, false},    // no waveform
        {w->pageRegims, true, true, true, true, false},    // no step
        {w->pageResult, true, false, false, true, false},  // no result yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(w->pageMain->tabText(w->pageMain->indexOf(c.page)).toStdString());
        ShowPage(c.page);
        w->miRegimClick();
        EXPECT_EQ(w->miRegim->isEnabled(), c.menu);
        EXPECT_EQ(w->miSaveRegim->isVisible(), c.save);
        EXPECT_EQ(w->miLoadRegim->isVisible(), c.load);
        EXPECT_EQ(w->miSaveRegimAs->isVisible(), c.saveAsVisible);
        if (c.menu) EXPECT_EQ(w->miSaveRegimAs->isEnabled(), c.saveEnabled);
    }
    FillResult(*w->DataResult);
    w->miRegimClick();
    EXPECT_TRUE(w->miSaveRegimAs->isEnabled());
}

TEST_F(ResultPage, RangeAndToolOfTheDisplays) {
    TFormGeneral* w = Open();
    FillResult(*w->DataResult);
    ShowPage(w->pageResult);
    TPoleCreate* graph = w->GetActiveGraph();
    ASSERT_EQ(graph, w->DataResult->Display);
    int changes = 0;
    graph->OnRangeChange = [&] { ++changes; };
    double start = -1, end = -1;
    w->TimeRangeDialog = [&](double& s, double& e, double, double) {
        if (start >= 0) {
            s = start;
            e = end;
        }
        return int(mrOk);
    };
    w->miRange->trigger();  // accepted unchanged: nothing happens
    EXPECT_EQ(changes, 0);
    start = 0.2;
    end = 0.6;
    w->miRange->trigger();
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(graph->XStart, 0.2, 1e-9);
    EXPECT_NEAR(graph->XEnd, 0.6, 1e-9);

    // The time measurement chosen on the composite page: every display of the window takes it.
    ShowPage(w->pageRegims);
    EXPECT_EQ(w->GetActiveGraph(), w->Object->Composite->Preview);
    w->miMeasureTime->trigger();
    EXPECT_EQ(GraphToolMode, 17);
    EXPECT_TRUE(w->miMeasureTime->isChecked());
    w->miSelectRange->trigger();
    EXPECT_EQ(GraphToolMode, 0);
    ShowPage(w->pageVectorsAC);
    EXPECT_EQ(w->GetActiveGraph(), nullptr);
    w->miRange->trigger();  // no display on this page: nothing
}

TEST_F(ResultPage, TheResultSavedAsAGraphFileTakesItsName) {
    TFormGeneral* w = Open();
    FillResult(*w->DataResult);
    ShowPage(w->pageResult);
    std::string answer;
    ModuleHost.AskFileName = [&](const TFileDialogRequest& r) {
        EXPECT_EQ(r.Filter, "Файлы осцилограмм(*.PRV)|*.PRV");
        EXPECT_EQ(r.DefaultExt, "prv");
        return TFileDialogAnswer{answer, 0};
    };
    w->miSaveRegimAs->trigger();  // cancelled: nothing changes
    EXPECT_TRUE(w->DataResult->Name.empty());
    answer = dir.File("run1.PRV");
    w->miSaveRegimAs->trigger();
    EXPECT_TRUE(FileExists(dir.File("run1.PRV")));
    EXPECT_EQ(w->DataResult->Name, "run1.PRV");
    EXPECT_EQ(w->windowTitle().toStdString(), "Независимый источник - результаты [run1.PRV]");
    EXPECT_FALSE(GrabToPng(*w, "general_result_page.png").empty());
}

}  // namespace
