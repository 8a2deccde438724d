// The synchronoscope drawn on a recording canvas: the sector, the pointers and their texts.

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"
#include "testsys/modules/synchro/ObjSynchro.h"

namespace {

using Op = RecordingCanvas::Op;
using Kind = RecordingCanvas::OpKind;

const TSynchroscopeDisplay kDisplay{clBlack, clWhite, clGray, clSilver};

std::vector<Op> Draw(const TObjSynchro& o, int w = 300, int h = 230) {
    RecordingCanvas c(w, h);
    o.DrawSynchronoscope(c, w, h, kDisplay);
    return c.Ops();
}

std::vector<Op> Of(const std::vector<Op>& ops, Kind k) {
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.kind == k) out.push_back(op);
    return out;
}

TEST(Synchronoscope, DialAndClosingSector) {
    TObjSynchro o;  // CloseAngle 20, TolAngle 0.6
    // A box wider than high: the dial leaves 15 pixels above and below.
    auto ops = Draw(o, 300, 230);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].kind, Kind::Rectangle);
    EXPECT_EQ(ops[0].brush.color, clBlack);
    const auto lines = Of(ops, Kind::Line);
    ASSERT_EQ(lines.size(), 4u);  // two diameters, two sector lines; no pointer
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{150, 15}, {150, 215}}));
    EXPECT_EQ(lines[1].points, (std::vector<TPoint>{{50, 115}, {250, 115}}));
    // +-10.3 degrees from the top: sin 10.3 x 100 = 17.9, cos 10.3 x 100 = 98.4.
    EXPECT_EQ(lines[2].points, (std::vector<TPoint>{{150, 115}, {168, 17}}));
    EXPECT_EQ(lines[3].points, (std::vector<TPoint>{{150, 115}, {132, 17}}));
    const auto arcs = Of(ops, Kind::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].pen.color, clRed);
    EXPECT_EQ(arcs[0].rect, (TRect{50, 15, 250, 215}));
    EXPECT_EQ(arcs[0].points, (std::vector<TPoint>{{168, 17}, {132, 17}}));  // the top sector
    EXPECT_EQ(arcs[1].pen.color, clSilver);
    EXPECT_EQ(arcs[1].points, (std::vector<TPoint>{{132, 17}, {168, 17}}));
    std::vector<std::string> texts;
    for (const Op& t : Of(ops, Kind::Text)) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0°", "90°", "-90°", "180°"}));

    // Boxes as wide as high, as the window has them: the dial shrinks so that its labels
    // keep 3 pixels off the circle (and off the box's edges), none touching it.
    for (int size : {160, 230, 400}) {
        RecordingCanvas c(size, size);
        o.DrawSynchronoscope(c, size, size, kDisplay);
        const TRect dial = Of(c.Ops(), Kind::Arc).at(0).rect;
        for (const Op& t : Of(c.Ops(), Kind::Text)) {
            const TSize extent = c.TextExtent(t.text);
            const TRect r{t.points[0].x, t.points[0].y, t.points[0].x + extent.cx,
                          t.points[0].y + extent.cy};
            EXPECT_GE(r.left, 0) << t.text;
            EXPECT_LE(r.right, size) << t.text;
            if (t.text == "90°") EXPECT_LE(r.right + 3, dial.left) << size;
            if (t.text == "-90°") EXPECT_GE(r.left, dial.right + 3) << size;
            if (t.text == "0°") EXPECT_LE(r.bottom + 3, dial.top) << size;
            if (t.text == "180°") EXPECT_GE(r.top, dial.bottom + 3) << size;
        }
    }
}

TEST(Synchronoscope, Pointers) {
    TObjSynchro o;
    o.LastCmdAngle = 30;
    o.LastCloseAngle = kNoAngle;
    // A command angle without a closing angle: nothing.
    EXPECT_EQ(Of(Draw(o), Kind::Polygon).size(), 0u);

    // The live pointer alone while it is on; 90 degrees points to the left.
    o.PointerLive = true;
    o.SlipAngle = 90;
    o.LastCloseAngle = 35;
    auto ops = Draw(o);
    auto heads = Of(ops, Kind::Polygon);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].brush.color, o.SynchroColors.Get(sciArrowLive));
    EXPECT_EQ(heads[0].points[0], (TPoint{51, 115}));
    // The arrow head points outwards: its other corners lie 7 pixels back towards the centre.
    EXPECT_EQ(heads[0].points[1], (TPoint{51 + 7, 115 + 2}));
    EXPECT_EQ(heads[0].points[2], (TPoint{51 + 7, 115 - 2}));
    EXPECT_EQ(Of(ops, Kind::Text).back().text, "90.00°");
    EXPECT_EQ(Of(ops, Kind::Text).back().brush.style, BrushStyle::Clear);

    // Both recorded angles when the pointer is not live: command text, two pointers.
    o.PointerLive = false;
    o.LastCmdAngle = -12.345;
    o.LastCloseAngle = -3;
    ops = Draw(o);
    heads = Of(ops, Kind::Polygon);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].brush.color, o.SynchroColors.Get(sciArrowCmd));
    EXPECT_EQ(heads[1].brush.color, o.SynchroColors.Get(sciArrowClose));
    EXPECT_GT(heads[0].points[0].x, 150);  // a negative angle turns clockwise, to the right
    EXPECT_EQ(Of(ops, Kind::Text).back().text, "-12.35°");
}

TEST(Synchronoscope, TinyBoxesDrawWithoutTrouble) {
    TObjSynchro o;
    o.PointerLive = true;
    for (int s : {0, 1, 10, 31}) EXPECT_FALSE(Draw(o, s, s).empty());
}

}  // namespace
