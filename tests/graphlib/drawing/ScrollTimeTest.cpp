#include <gtest/gtest.h>

#include <vector>

#include "graphlib/drawing/ScrollTime.h"
#include "platform/EventLoop.h"
#include "platform/RecordingCanvas.h"

using Kind = RecordingCanvas::OpKind;

namespace {

// A bar 233 pixels wide: the thumb runs over 200 pixels, from 16 to 216.
class ScrollTimeTest : public ::testing::Test {
protected:
    struct Change {
        double start, end;
        bool byUser;
    };

    ScrollTimeTest() : bar(&loop) {
        bar.OnChange = [this](double s, double e) { changes.push_back({s, e, bar.ChangedByUser}); };
        bar.SetBounds(0, 0, 233);
    }

    void Range(double min, double max, double start, double end, double step = 0, double page = 0) {
        bar.SetRange(min, max, start, end, step, page);
    }
    // Pixel column of a value on the track.
    int Column(double v) const {
        return 16 + static_cast<int>((v - bar.Min) / bar.UnitsPerPixel + 0.5);
    }

    VirtualEventLoop loop;
    TScrollTime bar;
    std::vector<Change> changes;
};

}  // namespace

TEST_F(ScrollTimeTest, LayoutOfTheParts) {
    EXPECT_EQ(bar.TrackLeft, 16);
    EXPECT_EQ(bar.TrackRight, 216);
    EXPECT_EQ(bar.Track.Width, 232);
    EXPECT_EQ(bar.Track.Height, 16);
    EXPECT_EQ(bar.LeftArrow.Left, 1);
    EXPECT_EQ(bar.RightArrow.Left, 217);
    EXPECT_EQ(bar.Thumb.Top, 1);
    EXPECT_TRUE(bar.Proportional);
    EXPECT_TRUE(bar.LayoutPending);
    int placed = 0;
    bar.OnPlace = [&](int l, int t, int w, int h) {
        ++placed;
        EXPECT_EQ(h, 17);
    };
    bar.SetBounds(0, 0, 233);
    EXPECT_EQ(placed, 0);  // unchanged
    bar.SetBounds(5, 100, 300);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(bar.TrackRight, 283);
    EXPECT_EQ(bar.RightArrow.Left, 284);
}

TEST_F(ScrollTimeTest, EmptyRangeAtTheStartGivesASixPixelThumbAtTheLeft) {
    Range(0, 1, 0, 0);
    EXPECT_EQ(bar.Thumb.Left, 16);
    EXPECT_EQ(bar.Thumb.Width, 6);
    EXPECT_DOUBLE_EQ(bar.Step, 0.01);  // step 0: a hundredth of the range
    EXPECT_DOUBLE_EQ(bar.UnitsPerPixel, 1.0 / 200);
    EXPECT_FALSE(bar.LayoutPending);
    // At the right end the narrow thumb stays inside the track.
    Range(0, 1, 1, 1);
    EXPECT_EQ(bar.Thumb.Left, 210);
    EXPECT_TRUE(changes.empty());  // SetRange reports nothing
}

TEST_F(ScrollTimeTest, SetRangeSwapsReversedPairsAndSkipsRepeats) {
    Range(10, 0, 4, 2, 0.5);
    EXPECT_EQ(bar.Min, 0);
    EXPECT_EQ(bar.Max, 10);
    EXPECT_EQ(bar.Start, 2);
    EXPECT_EQ(bar.End, 4);
    EXPECT_EQ(bar.Span, 2);
    EXPECT_EQ(bar.Thumb.Left, 56);
    EXPECT_EQ(bar.Thumb.Width, 40);
    int repaints = 0;
    bar.OnInvalidate = [&] { ++repaints; };
    bar.Span = 99;
    Range(0, 10, 2, 4, 0.5);
    EXPECT_EQ(bar.Span, 99);  // the same values again: nothing
    bar.SetBounds(0, 0, 433);
    Range(0, 10, 2, 4, 0.5);  // a new layout recomputes
    EXPECT_EQ(bar.Span, 2);
    EXPECT_EQ(bar.Thumb.Left, 16 + 80);
    EXPECT_EQ(repaints, 1);
}

TEST_F(ScrollTimeTest, ZeroStepOfAReversedRangeStillPointsTheArrowsTheirWay) {
    Range(10, 0, 4, 6);
    EXPECT_DOUBLE_EQ(bar.Step, 0.1);
    bar.MouseDown(5, 8, false, false);  // the left arrow moves to smaller values
    bar.MouseUp(5, 8);
    EXPECT_DOUBLE_EQ(bar.Start, 3.9);
    bar.SetProportional(false);
    Range(360, 0, 90, 90);
    EXPECT_DOUBLE_EQ(bar.Step, 3.6);
    EXPECT_DOUBLE_EQ(bar.Page, 3.6);
}

TEST_F(ScrollTimeTest, HoverOverAThumbEdgeWhileAButtonIsHeldKeepsThePress) {
    Range(0, 10, 0, 2, 0.5);  // thumb 16..56, its left edge next to the left arrow
    bar.MouseDown(14, 8, false, false);
    bar.MouseMove(15, 8);  // within a pixel of the thumb's left edge
    EXPECT_EQ(bar.PressState, 1);
    EXPECT_FALSE(bar.ResizeCursor);
    bar.MouseUp(15, 8);
    EXPECT_EQ(bar.LeftArrow.Raised, 1);
    EXPECT_FALSE(bar.RepeatTimer.Enabled());
    EXPECT_EQ(changes.size(), 2u);  // the press and the release

    Range(0, 10, 0, 1);
    bar.MouseDown(Column(5.5), 8, false, false);  // paging right
    loop.Advance(220 * 3);                        // the thumb now ends under the pointer
    bar.MouseMove(bar.Thumb.Left + bar.Thumb.Width - 1, 8);
    EXPECT_EQ(bar.PressState, 4);
    loop.Advance(220 * 3);  // paging goes on to the pressed point
    bar.MouseUp(bar.Thumb.Left + bar.Thumb.Width - 1, 8);
    EXPECT_EQ(bar.PressState, 0);
    EXPECT_DOUBLE_EQ(bar.End, 6);
}

TEST_F(ScrollTimeTest, ArrowStepsAndRepeatEvery220Milliseconds) {
    Range(0, 10, 4, 6, 0.5);
    bar.MouseDown(5, 8, false, false);
    EXPECT_EQ(bar.PressState, 1);
    EXPECT_EQ(bar.LeftArrow.Raised, 0);
    EXPECT_EQ(bar.LeftArrow.Bitmap, TScrollPicture::LeftArrowPressed);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0].start, 3.5);
    EXPECT_DOUBLE_EQ(changes[0].end, 5.5);
    EXPECT_TRUE(changes[0].byUser);
    loop.Advance(219);
    EXPECT_EQ(changes.size(), 1u);
    loop.Advance(1);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_DOUBLE_EQ(changes[1].start, 3.0);
    loop.Advance(440);
    EXPECT_EQ(changes.size(), 4u);
    bar.MouseUp(5, 8);
    EXPECT_EQ(changes.size(), 5u);  // the release reports too
    EXPECT_EQ(bar.PressState, 0);
    EXPECT_EQ(bar.LeftArrow.Raised, 1);
    EXPECT_EQ(bar.LeftArrow.Bitmap, TScrollPicture::LeftArrow);
    loop.Advance(1000);
    EXPECT_EQ(changes.size(), 5u);
    EXPECT_DOUBLE_EQ(bar.Start, 2.0);
    EXPECT_DOUBLE_EQ(bar.End, 4.0);
    // Held long enough, the left arrow stops at the minimum.
    bar.MouseDown(5, 8, false, false);
    loop.Advance(2200);
    bar.MouseUp(5, 8);
    EXPECT_DOUBLE_EQ(bar.Start, 0);
    EXPECT_DOUBLE_EQ(bar.End, 2);
    EXPECT_EQ(bar.Thumb.Left, 16);
}

TEST_F(ScrollTimeTest, ShiftShrinksFromTheEndAndCtrlExtendsTheStart) {
    Range(0, 10, 4, 6, 0.5);
    bar.MouseDown(5, 8, true, false);  // Shift + left arrow
    EXPECT_DOUBLE_EQ(bar.Start, 4);
    EXPECT_DOUBLE_EQ(bar.End, 5.5);
    EXPECT_DOUBLE_EQ(bar.Span, 1.5);
    EXPECT_EQ(bar.Thumb.Left, 96);
    EXPECT_EQ(bar.Thumb.Width, 30);
    loop.Advance(220);  // held, the repetition scrolls by plain steps
    EXPECT_DOUBLE_EQ(bar.Start, 3.5);
    EXPECT_DOUBLE_EQ(bar.End, 5);
    bar.MouseUp(5, 8);

    bar.MouseDown(5, 8, false, true);  // Ctrl + left arrow
    EXPECT_DOUBLE_EQ(bar.Start, 3);
    EXPECT_DOUBLE_EQ(bar.End, 5);
    bar.MouseUp(5, 8);
    bar.MouseDown(220, 8, true, false);  // Shift + right arrow: the end grows
    EXPECT_DOUBLE_EQ(bar.End, 5.5);
    bar.MouseUp(220, 8);
    bar.MouseDown(220, 8, false, true);  // Ctrl + right arrow: the start moves up
    EXPECT_DOUBLE_EQ(bar.Start, 3.5);
    EXPECT_DOUBLE_EQ(bar.End, 5.5);
    bar.MouseUp(220, 8);
}

TEST_F(ScrollTimeTest, ShrinkingArrowsNeverTurnTheRangeOver) {
    Range(0, 10, 4, 4.2, 0.5);
    bar.MouseDown(5, 8, true, false);  // Shift + left arrow, step larger than the range
    bar.MouseUp(5, 8);
    EXPECT_DOUBLE_EQ(bar.Start, 4);
    EXPECT_DOUBLE_EQ(bar.End, 4);
    EXPECT_GE(bar.Thumb.Width, 6);
    Range(0, 10, 4, 4.2, 0.5);
    bar.MouseDown(220, 8, false, true);  // Ctrl + right arrow
    bar.MouseUp(220, 8);
    EXPECT_DOUBLE_EQ(bar.Start, 4.2);
    EXPECT_DOUBLE_EQ(bar.End, 4.2);
    for (const auto& c : changes) EXPECT_LE(c.start, c.end);
}

TEST_F(ScrollTimeTest, FirstRightStepClampsAtTheMaximum) {
    Range(0, 10, 8, 9.8, 0.5);
    bar.MouseDown(220, 8, false, false);
    EXPECT_DOUBLE_EQ(bar.End, 10);
    EXPECT_DOUBLE_EQ(bar.Start, 8.2);
    EXPECT_EQ(bar.Thumb.Left + bar.Thumb.Width, 216);
    loop.Advance(220);
    EXPECT_DOUBLE_EQ(bar.End, 10);
    EXPECT_DOUBLE_EQ(bar.Start, 8.2);
    bar.MouseUp(220, 8);
}

TEST_F(ScrollTimeTest, TrackPressPagesUntilThePressedPoint) {
    Range(0, 10, 0, 1);  // one page is 1, 20 pixels
    const int x = Column(5.5);
    bar.MouseDown(x, 8, false, false);
    EXPECT_EQ(bar.PressState, 4);
    EXPECT_DOUBLE_EQ(bar.PageTargetRight, 5.5);
    EXPECT_DOUBLE_EQ(bar.End, 2);
    loop.Advance(220 * 10);
    // Pages every 220 ms until the thumb's end passes the point: 3, 4, 5, 6.
    EXPECT_DOUBLE_EQ(bar.End, 6);
    EXPECT_DOUBLE_EQ(bar.Start, 5);
    EXPECT_EQ(changes.size(), 5u);
    EXPECT_FALSE(bar.RepeatTimer.Enabled());
    bar.MouseUp(x, 8);
    EXPECT_EQ(bar.PressState, 0);
    EXPECT_EQ(changes.size(), 6u);

    changes.clear();
    bar.MouseDown(Column(2.5), 8, false, false);  // left of the thumb
    EXPECT_EQ(bar.PressState, 3);
    EXPECT_DOUBLE_EQ(bar.Start, 4);
    loop.Advance(220 * 10);
    EXPECT_DOUBLE_EQ(bar.Start, 2);
    bar.MouseUp(0, 8);
    EXPECT_EQ(changes.size(), 4u);
    // A press just past the thumb pages once and does not repeat.
    bar.MouseDown(Column(3.2), 8, false, false);
    EXPECT_FALSE(bar.RepeatTimer.Enabled());
    bar.MouseUp(0, 8);
}

TEST_F(ScrollTimeTest, ThumbDragMovesTheRange) {
    Range(0, 10, 2, 4);
    bar.MouseDown(60, 8, false, false);  // on the thumb (56..96)
    EXPECT_TRUE(bar.ThumbDragging);
    EXPECT_EQ(bar.GrabOffset, 4);
    EXPECT_TRUE(changes.empty());
    bar.MouseMove(80, 8);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(bar.Start, 3);
    EXPECT_DOUBLE_EQ(bar.End, 5);
    EXPECT_EQ(bar.Thumb.Left, 76);
    EXPECT_EQ(bar.DragX, 80);
    bar.MouseMove(80, 8);  // no movement: nothing
    EXPECT_EQ(changes.size(), 1u);
    bar.MouseMove(400, 8);  // far past the end: held at the maximum
    EXPECT_DOUBLE_EQ(bar.End, 10);
    EXPECT_DOUBLE_EQ(bar.Start, 8);
    bar.MouseUp(400, 8);
    EXPECT_FALSE(bar.ThumbDragging);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(ScrollTimeTest, EdgesResizeTheRange) {
    Range(0, 10, 2, 4);  // thumb 56..96
    std::vector<bool> cursors;
    bar.OnCursor = [&](bool resize) { cursors.push_back(resize); };
    bar.MouseMove(56, 8);
    EXPECT_TRUE(bar.ResizeCursor);
    EXPECT_EQ(bar.PressState, 5);
    bar.MouseDown(56, 8, false, false);
    bar.MouseMove(36, 8);  // the start 20 pixels to the left
    EXPECT_DOUBLE_EQ(bar.Start, 1);
    EXPECT_DOUBLE_EQ(bar.End, 4);
    EXPECT_EQ(bar.Thumb.Left, 36);
    EXPECT_EQ(bar.Thumb.Width, 60);
    bar.MouseMove(200, 8);  // not past the end
    EXPECT_DOUBLE_EQ(bar.Start, 1);
    bar.MouseUp(200, 8);
    EXPECT_FALSE(bar.ResizeCursor);

    bar.MouseMove(95, 8);  // the right edge
    EXPECT_EQ(bar.PressState, 6);
    bar.MouseDown(95, 8, false, false);
    bar.MouseMove(115, 8);
    EXPECT_DOUBLE_EQ(bar.End, 5);
    EXPECT_DOUBLE_EQ(bar.Start, 1);
    EXPECT_EQ(bar.Thumb.Width, 80);
    bar.MouseUp(115, 8);
    bar.MouseMove(150, 8);  // away from the thumb
    EXPECT_FALSE(bar.ResizeCursor);
    bar.MouseMove(56, 0);  // on the thumb's top row: not an edge
    EXPECT_FALSE(bar.ResizeCursor);
    EXPECT_EQ(cursors, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ScrollTimeTest, HiddenOrDisabledBarIgnoresPresses) {
    Range(0, 10, 2, 4);
    bar.SetVisible(false);
    bar.MouseDown(5, 8, false, false);
    bar.MouseDown(150, 8, false, false);
    bar.SetVisible(true);
    bar.SetEnabled(false);
    bar.MouseDown(60, 8, false, false);
    bar.MouseDown(150, 8, false, false);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(bar.PressState, 0);
    EXPECT_FALSE(bar.ThumbDragging);
    EXPECT_DOUBLE_EQ(bar.Start, 2);
}

TEST_F(ScrollTimeTest, SetPositionReportsAsNotByTheUser) {
    Range(0, 10, 2, 4);
    bar.SetPosition(3);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].byUser);
    EXPECT_DOUBLE_EQ(changes[0].start, 3);
    EXPECT_TRUE(bar.ChangedByUser);
    bar.MouseDown(5, 8, false, false);
    EXPECT_TRUE(changes.back().byUser);
    bar.MouseUp(5, 8);
}

TEST_F(ScrollTimeTest, SliderMode) {
    bar.SetProportional(false);
    EXPECT_EQ(bar.Thumb.Width, 14);
    EXPECT_EQ(bar.TrackRight, 233 - 14 - 17);
    Range(0, 360, 93, 0);  // step and page 0: a hundredth of the range
    EXPECT_DOUBLE_EQ(bar.Step, 3.6);
    EXPECT_DOUBLE_EQ(bar.Page, 3.6);
    EXPECT_DOUBLE_EQ(bar.Span, 3.6);
    EXPECT_EQ(bar.End, 93);
    EXPECT_DOUBLE_EQ(bar.UnitsPerPixel, 360.0 / (202 - 16));
    EXPECT_EQ(bar.Thumb.Left, 16 + 48);
    bar.SetPageSize(45);
    bar.MouseDown(220, 8, false, false);
    EXPECT_DOUBLE_EQ(bar.Start, 96.6);
    EXPECT_DOUBLE_EQ(bar.End, 96.6);
    bar.MouseUp(220, 8);
    bar.MouseDown(bar.Thumb.Left + 40, 8, false, false);  // paging by the page size
    EXPECT_DOUBLE_EQ(bar.Start, 141.6);
    bar.MouseUp(0, 8);
    bar.MouseDown(bar.Thumb.Left + 5, 8, false, false);  // drag the slider
    bar.MouseMove(bar.Thumb.Left + 5 + 1000, 8);
    EXPECT_DOUBLE_EQ(bar.Start, 360);  // held at the maximum
    EXPECT_EQ(bar.End, bar.Start);
    bar.MouseUp(0, 8);
    bar.SetPosition(-20);
    EXPECT_DOUBLE_EQ(bar.Start, 0);
    // Back to range mode.
    bar.SetProportional(true);
    EXPECT_EQ(bar.TrackRight, 216);
}

TEST_F(ScrollTimeTest, StepsWaitWhileAChangeIsStillBeingHandled) {
    Range(0, 10, 2, 4);
    bar.MouseDown(60, 8, false, false);
    int calls = 0;
    bar.OnChange = [&](double, double) {
        // A handler that lets further mouse events through while it runs.
        if (++calls == 1) bar.MouseMove(200, 8);
    };
    bar.MouseMove(80, 8);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(bar.Start, 3);  // the nested move started no step
    bar.MouseMove(100, 8);
    EXPECT_DOUBLE_EQ(bar.Start, 4);
    bar.MouseUp(100, 8);
}

TEST_F(ScrollTimeTest, PaintsTrackArrowsAndThumb) {
    Range(0, 10, 2, 4);
    RecordingCanvas c(233, 17);
    bar.Paint(c);
    const auto fills = c.OpsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 4u);  // track, two arrow faces, thumb
    EXPECT_EQ(fills[0].rect, (TRect{0, 0, 232, 16}));
    EXPECT_EQ(fills[3].rect, (TRect{56, 1, 96, 15}));
    EXPECT_EQ(fills[3].brush.color, clScrollBar);
    EXPECT_EQ(c.OpsOf(Kind::Polygon).size(), 2u);  // the arrow heads
    // The track is sunken: its frame starts dark at the left.
    const auto lines = c.OpsOf(Kind::Line);
    EXPECT_EQ(lines[0].points, (std::vector<TPoint>{{0, 16}, {0, 0}}));
    EXPECT_EQ(lines[0].pen.color, RGB(128, 128, 128));
    EXPECT_EQ(lines[2].pen.color, clWhite);
    // The thumb is raised.
    EXPECT_EQ(lines.back().pen.color, RGB(128, 128, 128));
    EXPECT_EQ(lines[lines.size() - 4].pen.color, clWhite);

    bar.SetEnabled(false);
    RecordingCanvas disabled;
    bar.Paint(disabled);
    EXPECT_EQ(disabled.OpsOf(Kind::FillRect).size(), 3u);
    bar.SetVisible(false);
    RecordingCanvas hidden;
    bar.Paint(hidden);
    EXPECT_TRUE(hidden.Ops().empty());
}
