/*
 * Checks that a record display given status bar panels writes the time and the Y value it is told
 * to show into panel 1 with four decimals (0.125 as T=0.1250), leaves panel 0 empty, and empties
 * panel 1 when the coordinates are cleared.
 */
#include <gtest/gtest.h>

#include <QStatusBar>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/StatusBarPanels.h"

TEST(StatusBarPanels, DisplayWritesItsReadOutIntoTheSecondPanel) {
    QStatusBar bar;
    StatusBarPanels panels(bar, {300, 200, 50});
    ASSERT_EQ(panels.PanelCount(), 3);

    ConfigGraph = TConfigGraph{};
    SetDefaultConfigGraph(ConfigGraph);
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    TPoleCreate display;
    display.StatusBar = &panels;
    display.ShowCoordinates(-1, 2.5, 0.125);
    EXPECT_NE(panels.PanelText(1).find("T=0.1250"), std::string::npos) << panels.PanelText(1);
    EXPECT_NE(panels.PanelText(1).find("Y=2.5000"), std::string::npos);
    EXPECT_TRUE(panels.PanelText(0).empty());
    display.ClearCoordinates();
    EXPECT_TRUE(panels.PanelText(1).empty());
}
