// Colours that must stay legible on the background they are drawn on.

#include <gtest/gtest.h>

#include "platform/ColorContrast.h"

TEST(Color, LegibleOnDarkensALightColourOnPaperAndKeepsItsHue) {
    // Yellow on white paper: a dark yellow, about the contrast lines and marks need.
    const TColor yellow = LegibleOn(clYellow, clWhite);
    EXPECT_EQ(GetRValue(yellow), GetGValue(yellow));
    EXPECT_EQ(GetBValue(yellow), 0);
    EXPECT_GE(GetRValue(yellow), 145);
    EXPECT_LE(GetRValue(yellow), 160);
    // Lime darkens the same way; aqua keeps its blue and green equal.
    const TColor lime = LegibleOn(clLime, clWhite);
    EXPECT_EQ(GetRValue(lime), 0);
    EXPECT_LT(GetGValue(lime), 0xFF);
    const TColor aqua = LegibleOn(clAqua, clWhite);
    EXPECT_EQ(GetGValue(aqua), GetBValue(aqua));
    EXPECT_LT(GetGValue(aqua), 0xFF);
    // On a dark background a dark colour is lightened instead.
    const TColor navy = LegibleOn(clNavy, clBlack);
    EXPECT_GT(GetBValue(navy), 0x80);
    EXPECT_EQ(GetRValue(navy), GetGValue(navy));
}

TEST(Color, LegibleOnLeavesColoursThatStandOutAlone) {
    for (const TColor c : {clBlack, clGreen, clRed, clNavy, clOlive, clGray, clNone})
        EXPECT_EQ(LegibleOn(c, clWhite), c) << std::hex << c;
    for (const TColor c : {clWhite, clYellow, clLime, clAqua, clSilver})
        EXPECT_EQ(LegibleOn(c, clBlack), c) << std::hex << c;
    EXPECT_EQ(LegibleOn(clWindowText, clWindow), clWindowText);  // a theme colour as it is
}
