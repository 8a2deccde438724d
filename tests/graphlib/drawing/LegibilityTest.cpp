// Text colours made legible on the views' backgrounds: every colour of the channel palette on
// the default black, on white and on the hardest backgrounds in between, hue kept.

#include <gtest/gtest.h>

#include "graphlib/config/ConfigGraph.h"
#include "platform/ColorContrast.h"

TEST(Legibility, EveryPaletteColourReadsOnEveryBackgroundAndKeepsItsHue) {
    TConfigGraph defaults;
    SetDefaultConfigGraph(defaults);
    // Black (the default), white, the middle grey that stands furthest from both, a dark and a
    // light colour, and the system face colour of the panels.
    for (const TColor back : {clBlack, clWhite, RGB(118, 118, 118), clNavy, clYellow, clBtnFace}) {
        for (const TColor colour : defaults.ChannelColors) {
            SCOPED_TRACE(testing::Message() << std::hex << "colour " << colour << " on " << back);
            const TColor shown = LegibleOn(colour, back, kTextContrast);
            EXPECT_GE(ContrastRatio(shown, back), kTextContrast);
            if (ContrastRatio(colour, back) >= kTextContrast) {
                EXPECT_EQ(shown, colour);  // legible already: untouched
                continue;
            }
            // Only lightened or darkened: the channel that leads stays in the lead.
            const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
            const int sr = GetRValue(shown), sg = GetGValue(shown), sb = GetBValue(shown);
            EXPECT_EQ(r > g, sr > sg);
            EXPECT_EQ(g > b, sg > sb);
            EXPECT_EQ(r > b, sr > sb);
        }
    }
    // The text colour of the default settings and the blue of the palette on black.
    EXPECT_EQ(LegibleOn(clWhite, clBlack, kTextContrast), clWhite);
    EXPECT_EQ(LegibleOn(clLime, clBlack, kTextContrast), clLime);
    const TColor blue = LegibleOn(clBlue, clBlack, kTextContrast);
    EXPECT_NE(blue, clBlue);
    EXPECT_EQ(GetBValue(blue), 255);
    EXPECT_LT(GetRValue(blue), 160);  // still blue, not white
    EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, clWhite), 21);
    EXPECT_DOUBLE_EQ(ContrastRatio(clRed, clRed), 1);
}
