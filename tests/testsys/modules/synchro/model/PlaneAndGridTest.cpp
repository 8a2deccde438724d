// The df-dU plane's series and the point table's columns and cells.

#include <gtest/gtest.h>

#include "platform/ColorContrast.h"
#include "testsys/modules/synchro/SynchroGrid.h"
#include "testsys/modules/synchro/SynchroPlane.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// The tests check how the synchronizer's settings and points become graph series, and how the same
// points become table cells. TSynchroPlane writes its series into a TGraphPreview, with the
// frequency difference to system 1 as X and the voltage difference as Y; XY reduces a series to
// such pairs for comparison. Building the marks also writes the expected outcome back into
// untested window-mode points. The grid functions keep no state: they pick the meaning of a column
// by mode and read the object directly.
std::vector<std::pair<double, double>> XY(const TDataGraph& s) {
    std::vector<std::pair<double, double>> v;
    for (const TPreviewPoint& p : s.Points) v.push_back({p.X, p.Y});
    return v;
}

class Plane : public ::testing::Test {
protected:
    // Both are globals that the plane reads, for the device range and the report background.
    // Setting them before each test keeps the tests independent of their order.
    void SetUp() override {
        DeviceRangeTable = MakeDeviceRangeTable();
        Settings = DefaultSettings();
    }
    TObjSynchro o;
    TGraphPreview preview{nullptr, {}, {}, {}};
};

TEST_F(Plane, WindowSeriesFromTheSettings) {
    TSynchroPlane plane(preview, o);
    plane.BuildWindowGraphs();
    // The indexes 0 and 8 below need all nine series, hence an assertion that stops the test.
    ASSERT_EQ(preview.Series.size(), 9u);
    EXPECT_EQ(preview.Series[0].get(), plane.WindowGraph);
    EXPECT_EQ(preview.Series[8].get(), plane.PointsGraph);
    using P = std::vector<std::pair<double, double>>;
    // The first corner is repeated at the end to close the outline.
    EXPECT_EQ(XY(*plane.WindowGraph), (P{{-0.1, -2}, {-0.1, 2}, {0.1, 2}, {0.1, -2}, {-0.1, -2}}));
    // The corners are the device limits less system 1's 50 Hz and 100 V: 1 to 1000 Hz becomes -49
    // to 950, and 0 to 125 V becomes -100 to 25.
    EXPECT_EQ(XY(*plane.RangeGraph),
              (P{{-49, -100}, {-49, 25}, {950, 25}, {950, -100}, {-49, -100}}));
    EXPECT_TRUE(plane.RangeGraph->NoAutoScale);
    // The dead zone lines reach to the edge of the outer tolerance band: 2 V plus the 0.06 V
    // tolerance.
    EXPECT_EQ(XY(*plane.DeadZoneInnerNeg), (P{{-0.04, -2.06}, {-0.04, 2.06}}));
    EXPECT_EQ(XY(*plane.DeadZoneOuterPos), (P{{0.08, 2.06}, {0.08, -2.06}}));
    EXPECT_EQ(plane.DeadZoneOuterPos->PenStyle, ::PenStyle::Dot);
    // Index 2 is the upper right corner. The outer band adds the tolerances to the window, 0.1 +
    // 0.003 and 2 + 0.06, and the inner one takes them off.
    EXPECT_DOUBLE_EQ(XY(*plane.OuterBandGraph)[2].first, 0.103);
    EXPECT_DOUBLE_EQ(XY(*plane.OuterBandGraph)[2].second, 2.06);
    EXPECT_DOUBLE_EQ(XY(*plane.InnerBandGraph)[0].first, -0.097);
    EXPECT_DOUBLE_EQ(XY(*plane.InnerBandGraph)[0].second, -1.94);
    EXPECT_EQ(plane.PointsGraph->Kind, 9);
    // The crosses at system 2's begin and end.
    EXPECT_DOUBLE_EQ(preview.TestPointX, -0.5);
    EXPECT_DOUBLE_EQ(preview.TestPointY, 10);
    EXPECT_TRUE(preview.ShowTestPoint);
    // The range rectangle does not widen the automatic scale.
    preview.AutoScaleRange();
    // The bounds leave room for the cross at (-0.5, 10) but not for the rectangle, which would
    // pull the scale to -49 and 25.
    EXPECT_GT(preview.Range.MinX, -1);
    EXPECT_LT(preview.Range.MaxY, 11);

    // Without a dead zone its four series stay in place and are only emptied, so the plane's
    // pointers to them can still be used.
    o.DeadZoneInner = o.DeadZoneOuter = 0;
    plane.BuildWindowGraphs();
    for (TDataGraph* s : {plane.DeadZoneInnerPos, plane.DeadZoneInnerNeg, plane.DeadZoneOuterPos,
                          plane.DeadZoneOuterNeg})
        EXPECT_TRUE(s->Points.empty());
}

TEST_F(Plane, MarksAndTrajectoriesByResult) {
    // Point k lies at dU = k and df = 0.01 k, so each mark can be told by its position.
    for (int k = 0; k < 4; ++k)
        o.Points.push_back(std::make_unique<TPointControl>(100 + k, 0, 50 + 0.01 * k));
    o.Points[1]->Result = prPass;
    o.Points[1]->CmdCame = true;
    o.Points[1]->Trajectory = {{0.01, 1}, {0.02, 1}, {0.03, 1.5}};
    o.Points[2]->Result = prFail;  // no command
    o.Points[3]->Result = prRecorded;
    o.Points[3]->CmdCame = true;
    TSynchroPlane plane(preview, o);
    // No build method is called before this, yet the window, the marks and the trajectories must
    // all be there afterwards.
    plane.ApplyColors(false);
    const TPointsGraph& marks = plane.PointsGraph->Points;
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].Code, 9);
    EXPECT_EQ(marks[0].Color, o.SynchroColors.Get(sciTestPoints));
    EXPECT_EQ(marks[1].Code, 9);
    EXPECT_EQ(marks[1].Color, o.SynchroColors.Get(sciPass));
    // Code 11 needs a result as well as a missing command: point 0 had no command either, but it
    // is untested and gets 9.
    EXPECT_EQ(marks[2].Code, 11);
    EXPECT_EQ(marks[2].Color, o.SynchroColors.Get(sciFail));
    EXPECT_EQ(marks[3].Color, o.SynchroColors.Get(sciUndefined));
    EXPECT_NEAR(marks[2].X, 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(marks[2].Y, 2);
    // The untested window-mode point got its expected outcome (system 2 = system 1: inside);
    // the tested ones keep theirs.
    EXPECT_EQ(o.Points[0]->Expected, 1);
    EXPECT_EQ(o.Points[2]->Expected, 0);
    ASSERT_EQ(plane.TrajectoryGraphs.size(), 4u);
    EXPECT_TRUE(plane.TrajectoryGraphs[0]->Points.empty());
    EXPECT_EQ(plane.TrajectoryGraphs[0]->Color, o.SynchroColors.Get(sciActivePoint));
    EXPECT_EQ(plane.TrajectoryGraphs[1]->Kind, 8);
    EXPECT_EQ(plane.TrajectoryGraphs[1]->Points.size(), 3u);
    EXPECT_EQ(plane.TrajectoryGraphs[2]->Kind, 15);
    // Every point has a trajectory series, even an empty one, so the series index matches the
    // point index.
    EXPECT_EQ(preview.Series.size(), 9u + 4u);

    // Report colours; the series are rebuilt, not added again.
    plane.ApplyColors(true);
    EXPECT_EQ(preview.Series.size(), 9u + 4u);
    EXPECT_EQ(plane.WindowGraph->Color, o.SynchroColors.Get(sciWindowReport));
    EXPECT_EQ(plane.PointsGraph->Points[1].Color, o.SynchroColors.Get(sciPassReport));
    EXPECT_EQ(plane.TrajectoryGraphs[1]->Points[0].Color, o.SynchroColors.Get(sciPassReport));
    EXPECT_EQ(preview.BackColor, Settings.ReportBackgroundColor);
    // A recorded point (every path of the trajectory mode) in the default yellow prints dark
    // yellow on the white paper; on the screen it stays yellow.
    ASSERT_EQ(o.SynchroColors.Get(sciUndefinedReport), clYellow);
    // The default report yellow is adjusted to the paper while drawing, and marks and trajectories
    // must end up with the same colour.
    const TColor paper = LegibleOn(clYellow, Settings.ReportBackgroundColor);
    EXPECT_NE(paper, clYellow);
    EXPECT_EQ(plane.PointsGraph->Points[3].Color, paper);
    EXPECT_EQ(plane.TrajectoryGraphs[3]->Color, paper);
    plane.ApplyColors(false);
    EXPECT_EQ(plane.TrajectoryGraphs[3]->Color, o.SynchroColors.Get(sciUndefined));

    o.ClearPoints();
    plane.BuildTrajectoryGraphs(false);
    EXPECT_EQ(preview.Series.size(), 9u);
}

TEST_F(Plane, TrajectoryModeMarksJoinBeginAndEnd) {
    o.Mode = smTrajectory;
    // Mode and ActivePoints are set together, as the marks are to come from the manual list.
    o.ActivePoints = &o.ManualPoints;
    auto m = std::make_unique<TPointControlManual>(110, 0, 49.5);
    m->UEnd = 100;
    m->FEnd = 49.7;
    o.ManualPoints.push_back(std::move(m));
    TSynchroPlane plane(preview, o);
    plane.BuildPointsGraph(false);
    const TPreviewPoint& p = plane.PointsGraph->Points.at(0);
    EXPECT_EQ(p.Code, 13);
    EXPECT_DOUBLE_EQ(p.X2, 49.7 - 50);
    EXPECT_DOUBLE_EQ(p.Y2, 0);
    o.ManualPoints[0]->Result = prRecorded;
    plane.BuildPointsGraph(false);
    // The mark is read from the list again, since p refers to an element of the earlier build.
    EXPECT_EQ(plane.PointsGraph->Points[0].Code, 16);
    EXPECT_EQ(o.ManualPoints[0]->Expected, 0);  // no expectation outside window mode
}

TEST(SynchroGrid, ColumnsFollowTheFlags) {
    TSynchroColors c = TSynchroColors::Defaults();
    EXPECT_EQ(ShownSynchroColumns(c, smWindow).size(), 9u);
    EXPECT_EQ(ShownSynchroColumns(c, smLinearModel).size(), 11u);
    EXPECT_EQ(ShownSynchroColumns(c, smTrajectory).size(), 18u);
    c.SetColumnVisible(smWindow, 3, false);
    // The result holds original column numbers, so hiding column 3 leaves a gap and does not
    // renumber the rest.
    EXPECT_EQ(ShownSynchroColumns(c, smWindow), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8}));
    EXPECT_STREQ(SynchroColumn(smWindow, 6).Header, "dPhi В, °");
    EXPECT_STREQ(SynchroColumn(smLinearModel, 9).Header, "dPhi B, °");
    EXPECT_EQ(SynchroColumn(smTrajectory, 14).Width, 60);
    // The model modes have columns 0 to 10; asking for 11 gives an empty column of width 0.
    EXPECT_EQ(SynchroColumn(smNonlinearModel, 11).Width, 0);
    // The model modes share their flags.
    c.SetColumnVisible(smNonlinearModel, 5, false);
    EXPECT_FALSE(c.ColumnVisible(smLinearModel, 5));
}

TEST(SynchroGrid, CellTexts) {
    TObjSynchro o;
    o.Phi1 = 10;
    auto p = std::make_unique<TPointControl>(101.5, 15, 49.95);
    p->UAtCmd = 101.25;
    p->FAtCmd = 49.96;
    p->AngleAtCmd = 4.5;
    p->Result = prPass;
    p->CmdCame = true;
    p->Expected = 1;
    o.Points.push_back(std::move(p));
    EXPECT_EQ(SynchroCellText(o, 0, 0), "1");
    // Differences are taken against system 1: 101.5 - 100 V, 15 - 10 degrees and 49.95 - 50 Hz.
    EXPECT_EQ(SynchroCellText(o, 0, 2), "1.50");
    EXPECT_EQ(SynchroCellText(o, 0, 3), "5.00");
    EXPECT_EQ(SynchroCellText(o, 0, 4), "-0.050");
    EXPECT_EQ(SynchroCellText(o, 0, 5), "4.50");  // the slip angle is the difference already
    EXPECT_EQ(SynchroCellText(o, 0, 6), "");      // no closing angle
    EXPECT_EQ(SynchroCellText(o, 0, 7), "Включать");
    EXPECT_EQ(SynchroCellText(o, 0, 8), "Включать");
    o.Mode = smLinearModel;
    // The same column number means something else in a model mode: column 5 is now the voltage
    // difference at the command, 101.25 - 100.
    EXPECT_EQ(SynchroCellText(o, 0, 5), "1.25");
    EXPECT_EQ(SynchroCellText(o, 0, 7), "-0.040");
    EXPECT_EQ(SynchroCellText(o, 0, 8), "");
    EXPECT_EQ(SynchroCellText(o, 1, 2), "");  // past the list
    o.Points[0]->Result = prNotTested;
    o.Mode = smWindow;
    // CmdCame is still true here; an untested point shows no outcome regardless.
    EXPECT_EQ(SynchroCellText(o, 0, 8), "");
    o.Points[0]->Result = prFail;
    o.Points[0]->CmdCame = false;
    EXPECT_EQ(SynchroCellText(o, 0, 8), "Не включать");
    EXPECT_EQ(ResultIcon(prPass), 1);
    EXPECT_EQ(ResultIcon(prFail), 0);
    EXPECT_EQ(ResultIcon(prRecorded), 2);
    EXPECT_EQ(ResultIcon(prNotTested), -1);
}

}  // namespace
