/*
 * Checks how a display shares its client area among stacked windows, how dragging a border changes
 * the heights, and how samples become pixel points. FakeHost supplies the client size and records
 * what the display asks of it, such as paint box size, cursor and panels. Arrange does the whole
 * layout, from heights and margins to ticks and curve points. Several point tests bypass it: they
 * set the box size by hand, call CalcRanges and then CalcCurvePoints, in that order, because the
 * points are computed from the ranges and scales. The last tests compare reduced and threaded
 * point lists with plainly computed ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "RecordFixtures.h"
#include "tests/support/ScopedValue.h"

namespace {

// The height on screen is the sum of two fields: Height is the window's own, and ExtraHeight is
// its share of free space, which can be dropped without losing the former.
std::vector<int> Heights(const TPoleGraph& p) {
    std::vector<int> h;
    for (const auto& w : p.Windows) h.push_back(w->Height + w->ExtraHeight);
    return h;
}

// Each channel gets a window number of its own, so n channels make n windows. The times run from 0
// to 0.1 s.
MasData Channels(int n) {
    MasData ch;
    for (int i = 0; i < n; ++i)
        ch.push_back(MemoryChannel("c" + std::to_string(i), i + 1, Ramp(101, 0.001),
                                   Sine(Ramp(101, 0.001), i + 1)));
    return ch;
}

}  // namespace

TEST(Arrange, AutomaticHeightsFillTheClientArea) {
    DefaultConfig cfg;
    FakeHost host(800, 600);
    auto p = MakeDisplay(Channels(3), &host);
    p->Arrange();
    const TConfigGraph& c = p->Config;
    // Three windows have two bands between them and a separate one under the last. The division
    // drops up to two pixels, yet the paint box still takes the full 600.
    const int h = (600 - c.WindowTopOffset - c.LastWindowAxisBand - 2 * c.WindowAxisBand) / 3;
    EXPECT_EQ(Heights(*p), (std::vector<int>{h, h, h}));
    EXPECT_EQ(p->PaintBoxHeight, 600);
    EXPECT_EQ(host.paintBox, (TSize{800, 600}));
    EXPECT_EQ(p->LayoutValid, 1);
    // Windows stacked under each other with the axis band between them.
    EXPECT_EQ(p->Windows[0]->BoxTop, c.WindowTopOffset);
    EXPECT_EQ(p->Windows[1]->BoxTop, c.WindowTopOffset + h + c.WindowAxisBand);
    EXPECT_EQ(p->Windows[0]->BoxLeft, c.LeftMargin);
    EXPECT_EQ(p->Windows[0]->BoxWidth, 800 - c.LeftMargin - c.RightMargin);
}

TEST(Arrange, AutomaticHeightsWithTooLittleRoomScroll) {
    DefaultConfig cfg;
    FakeHost host(800, 100);
    auto p = MakeDisplay(Channels(4), &host);
    p->Arrange();
    const TConfigGraph& c = p->Config;
    const int m = ConfigGraph.MinWindowHeight;
    EXPECT_EQ(Heights(*p), (std::vector<int>(4, m)));
    // At the smallest height the windows no longer fit, so the paint box becomes taller than the
    // client area instead of the windows becoming smaller.
    EXPECT_EQ(p->PaintBoxHeight,
              c.WindowTopOffset + 4 * m + c.LastWindowAxisBand + 3 * c.WindowAxisBand);
    EXPECT_GT(host.paintBox.cy, host.client.cy);
}

TEST(Arrange, FixedHeightsShareTheFreeSpaceInProportion) {
    DefaultConfig cfg;
    FakeHost host(800, 400);
    auto p = MakeDisplay(Channels(2), &host);
    p->Config.HeightMode = 1;
    p->Windows[0]->Height = 50;
    p->Windows[1]->Height = 100;
    p->Arrange();
    const TConfigGraph& c = p->Config;
    // T is the height needed without extra space. What is left of 400 is split 1 : 2, like the
    // heights 50 and 100. The product has to come before the division, because 50 / 150 is 0 in
    // integers.
    const int T = 150 + c.WindowTopOffset + c.LastWindowAxisBand + c.WindowAxisBand;
    EXPECT_EQ(p->Windows[0]->ExtraHeight, 50 * (400 - T) / 150);
    EXPECT_EQ(p->Windows[1]->ExtraHeight, 100 * (400 - T) / 150);
    EXPECT_EQ(p->PaintBoxHeight, 400);

    host.client.cy = 100;  // heights that do not fit make the paint box taller
    // The shares from the first call must be dropped here, or the windows would keep growing with
    // each layout.
    p->Arrange();
    EXPECT_EQ(Heights(*p), (std::vector<int>{50, 100}));
    EXPECT_EQ(p->PaintBoxHeight, T);
}

TEST(Arrange, BorderDragResizesOneWindowAndTheOthersShare) {
    DefaultConfig cfg;
    FakeHost host(800, 500);
    auto p = MakeDisplay(Channels(3), &host);
    p->Arrange();
    const TWindowGraph& w0 = *p->Windows[0];
    const int bottom = w0.BoxTop + w0.BoxHeight;
    const int before = w0.Height + w0.ExtraHeight;

    // Hovering near the border, here two pixels below it, already picks the window and changes the
    // cursor; the press that follows starts the drag.
    p->BoxMouseMove(w0.BoxLeft + 10, bottom + 2);
    EXPECT_EQ(p->DragWindow, 0);
    EXPECT_EQ(host.cursor, 1);
    p->BoxMouseDown(w0.BoxLeft + 10, bottom + 2);
    EXPECT_TRUE(p->Dragging);
    EXPECT_EQ(p->Config.HeightMode, 2);
    p->BoxMouseMove(w0.BoxLeft + 10, bottom - 30);
    EXPECT_EQ(p->DragLastY, bottom - 30);
    // The change is counted from the press point, not from the border: from bottom + 2 to bottom -
    // 38 is -40. The move in between must not be counted as well.
    p->BoxMouseUp(w0.BoxLeft + 10, bottom - 38);
    EXPECT_FALSE(p->Dragging);
    EXPECT_FALSE(p->UserResized);
    EXPECT_EQ(p->ActiveWindow, 0);
    std::vector<int> h = Heights(*p);
    EXPECT_EQ(h[0], before - 40);
    // The heights are new without a call to Arrange, so the release lays out the windows itself.
    // The 40 pixels freed are split evenly, 20 for each of the two equal windows.
    EXPECT_EQ(h[1], before + before * 40 / (2 * before));  // the others share the room freed
    EXPECT_EQ(h[2], h[1]);
    EXPECT_EQ(p->PaintBoxHeight, 500);

    // Made taller, it keeps its height and the display scrolls; the others keep theirs.
    p->BoxMouseMove(w0.BoxLeft + 10, w0.BoxTop + w0.BoxHeight);
    // The position is read from w0 again because the release moved the border; the old value of
    // bottom is now 40 pixels off.
    p->BoxMouseDown(w0.BoxLeft + 10, w0.BoxTop + w0.BoxHeight);
    p->BoxMouseUp(w0.BoxLeft + 10, w0.BoxTop + w0.BoxHeight + 100);
    const std::vector<int> g = Heights(*p);
    EXPECT_EQ(g[0], h[0] + 100);
    EXPECT_EQ(g[1], h[1]);
    EXPECT_GT(p->PaintBoxHeight, 500);

    // Dragged far up, the window keeps the smallest height.
    const TWindowGraph& w1 = *p->Windows[1];
    const int b1 = w1.BoxTop + w1.BoxHeight;
    p->BoxMouseMove(w1.BoxLeft + 1, b1);
    p->BoxMouseDown(w1.BoxLeft + 1, b1);
    p->BoxMouseUp(w1.BoxLeft + 1, b1 - 1000);
    EXPECT_EQ(Heights(*p)[1], ConfigGraph.MinWindowHeight);

    // Leaving the border must undo the hover state, or the next press would still drag a window.
    p->BoxMouseMove(5, 5);
    EXPECT_EQ(p->DragWindow, -1);
    EXPECT_EQ(host.cursor, 0);
    // With dragging switched off, a position near the border no longer picks a window.
    p->BorderDragEnabled = false;
    p->BoxMouseMove(w0.BoxLeft + 10, w0.BoxTop + w0.BoxHeight + 1);
    EXPECT_EQ(p->DragWindow, -1);
}

TEST(Arrange, TimeScrollPanelFollowsTheSetting) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = MakeDisplay(Channels(1), &host);
    p->Arrange();
    EXPECT_TRUE(host.timePanel);
    ASSERT_EQ(host.scroll.size(), 5u);
    EXPECT_DOUBLE_EQ(host.scroll[1], 0.1);      // data end
    EXPECT_NEAR(host.scroll[4], 0.001, 1e-12);  // step
    p->Config.ShowTimeScroll = false;
    p->Arrange();
    EXPECT_FALSE(host.timePanel);
}

TEST(Arrange, TooNarrowIsInvalidAndPaintsNothingButTheBackground) {
    DefaultConfig cfg;
    // Once the margins are taken off, 60 pixels leave no usable box. Painting must still fill the
    // background, and the single operation shows that nothing is drawn from the unusable layout.
    FakeHost host(60, 400);
    auto p = MakeDisplay(Channels(2), &host);
    p->Arrange();
    EXPECT_EQ(p->LayoutValid, 0);
    EXPECT_FALSE(host.markerTable);
    RecordingCanvas canvas;
    p->Paint(canvas);
    ASSERT_EQ(canvas.Ops().size(), 1u);
    EXPECT_EQ(canvas.Ops()[0].kind, RecordingCanvas::OpKind::FillRect);

    // An invalid layout isn't final: the next Arrange judges the new width afresh and brings the
    // marker table back.
    host.client.cx = 800;
    p->Arrange();
    EXPECT_EQ(p->LayoutValid, 1);
    EXPECT_TRUE(host.markerTable);
}

TEST(Arrange, LeftMarginHoldsLegendAndLabels) {
    DefaultConfig cfg;
    FakeHost host(800, 400);
    MasData ch = Channels(1);
    ch[0].Name = "Очень длинное имя канала";
    auto p = MakeDisplay(ch, &host);
    p->Arrange();
    // The legend is measured on the host's own canvas. Arrange writes the widened margin to the
    // display's Config, and the box loses the same width.
    const int legend = p->Windows[0]->Legend.GetWidth(host.canvas, IdentityTransform());
    EXPECT_GE(p->Config.LeftMargin, legend + 20);
    EXPECT_EQ(p->Windows[0]->BoxWidth, 800 - p->Config.LeftMargin - p->Config.RightMargin);
}

TEST(Arrange, TimeTicksOfAShiftedCurveSitAtItsShiftedSamples) {
    DefaultConfig cfg;
    // The global settings are changed before either display is built, so both start from the same
    // tick mode.
    ConfigGraph.AxisX.TickMode = 1;
    ConfigGraph.AxisX.TicksAtSamples = true;
    const MasReal t = Ramp(101, 0.0013);
    MasReal shiftedTimes = t;
    // The second display has the shift added to its times and no TimeShift. Both describe the same
    // signal, so ticks that ignored TimeShift would come out 0.0004 s apart.
    for (double& x : shiftedTimes) x += 0.0004;
    TData shifted = MemoryChannel("a", 1, t, Sine(t, 1));
    shifted.TimeShift = 0.0004;
    FakeHost host1, host2;
    auto a = MakeDisplay({shifted}, &host1);
    auto b = MakeDisplay({MemoryChannel("a", 1, shiftedTimes, Sine(t, 1))}, &host2);
    for (double start : {0.0, 0.05}) {
        for (TPoleGraph* p : {a.get(), b.get()}) {
            p->SetXStart(start);
            // The first pass shows the whole record, as 0 to 0 asks for it; the second zooms in to
            // 0.05 .. 0.11.
            p->SetXEnd(start == 0 ? 0 : 0.11);
            p->ApplyXRange();
            p->Arrange();
        }
        const TAxesX& x = a->Windows[0]->AxisX;
        EXPECT_GT(x.TickCount, 2);
        EXPECT_EQ(x.TickLabels, b->Windows[0]->AxisX.TickLabels) << start;
        EXPECT_EQ(x.TickPositions, b->Windows[0]->AxisX.TickPositions) << start;
    }
}

// --- Curve points ------------------------------------------------------------------------------

TEST(CalcCurvePoints, EdgesAreCutAtTheWindowAndPointsAreInPixels) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40})});
    TWindowGraph& w = *p->Windows[0];
    // A fixed range of 0 .. 40 on 40 pixels makes one value unit one pixel, and 2 s on 200 pixels
    // make 100 pixels per second. Sample 1 then lies at (1 - 0.5) * 100 = 50.
    w.AxisSettings.ScaleMode = 2;
    w.AxisSettings.Min = 0;
    w.AxisSettings.Max = 40;
    w.BoxWidth = 200;
    w.BoxHeight = 40;
    p->SetXStart(0.5);
    p->SetXEnd(2.5);
    p->ApplyXRange();
    w.CalcRanges();
    p->CalcCurvePoints(false);
    const TDrawPoints& pts = w.Curves[0]->Points;
    // The points are the cut at 0.5, samples 1 and 2, and the cut at 2.5. Y runs downwards, so the
    // value 5 lands at 35.
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_DOUBLE_EQ(pts[0].X, 0);
    EXPECT_DOUBLE_EQ(pts[0].Y, 40 - 5);  // 5 at t = 0.5
    EXPECT_DOUBLE_EQ(pts[1].X, 50);
    EXPECT_DOUBLE_EQ(pts[3].X, 200);
    EXPECT_DOUBLE_EQ(pts[3].Y, 40 - 25);  // 25 at t = 2.5

    w.BoxLeft = 30;
    w.BoxTop = 7;
    // With true the points include the box's position, with false they are relative to its corner.
    p->CalcCurvePoints(true);
    EXPECT_DOUBLE_EQ(w.Curves[0]->Points[0].X, 30);
    EXPECT_DOUBLE_EQ(w.Curves[0]->Points[0].Y, 7 + 35);
}

TEST(CalcCurvePoints, DiscreteLanesOfAQuarterHeight) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("d1", 1, {0, 1, 2}, {0, 5, 0}, 1),
                          MemoryChannel("d2", 1, {0, 1, 2}, {2, 2, 2}, 1),
                          MemoryChannel("d3", 1, {0, 1, 2}, {-3, 1, 0}, 1)});
    TWindowGraph& w = *p->Windows[0];
    ASSERT_EQ(w.DiscreteOnly, 1);
    w.BoxWidth = 100;
    w.BoxHeight = 80;
    w.CalcRanges();
    p->CalcCurvePoints(false);
    // A lane is a quarter of the height, 80 / 4, even though there are only three curves. Curve k
    // has its baseline at (k + 1) * 20.
    const int lane = 20;
    // Curve 0: baseline at lane; its maximum 5 is drawn half a lane up, 0 on the baseline.
    const TDrawPoints& a = w.Curves[0]->Points;
    ASSERT_EQ(a.size(), 3u);
    EXPECT_DOUBLE_EQ(a[0].Y, lane);
    EXPECT_DOUBLE_EQ(a[1].Y, lane - 10);
    EXPECT_DOUBLE_EQ(a[2].Y, lane);
    // Curve 1: constant at its maximum.
    for (const TDrawPoint& q : w.Curves[1]->Points) EXPECT_DOUBLE_EQ(q.Y, 2 * lane - 10);
    // Curve 2: |-3| is the maximum absolute value; 1 is below it.
    const TDrawPoints& c = w.Curves[2]->Points;
    // The baseline is 60. The sample -3 has the largest magnitude and is raised to 50, while 1
    // stays at 60, so the lane shows two states and not the values.
    EXPECT_DOUBLE_EQ(c[0].Y, 3 * lane - 10);
    EXPECT_DOUBLE_EQ(c[1].Y, 3 * lane);
}

TEST(CalcCurvePoints, ZeroScalesPutPointsOnTheEdges) {
    DefaultConfig cfg;
    auto p = MakeDisplay({MemoryChannel("a", 1, {0, 1}, {5, 5})});
    TWindowGraph& w = *p->Windows[0];
    w.AxisSettings.IncludeZero = false;
    w.BoxWidth = 100;
    w.BoxHeight = 30;
    w.CalcRanges();  // a flat signal: YPerPixel 0
    p->CalcCurvePoints(false);
    // Without a value scale there is nothing to divide by, so the points go to the last row of the
    // 30-pixel box.
    for (const TDrawPoint& q : w.Curves[0]->Points) EXPECT_DOUBLE_EQ(q.Y, 29);
    // With the time scale at zero too, all points collapse to (0, 0) instead of becoming infinite.
    w.XPerPixel = 0;
    p->CalcCurvePoints(true);
    for (const TDrawPoint& q : w.Curves[0]->Points) EXPECT_EQ(q, (TDrawPoint{0, 0}));
}

namespace {

/// The pixels a polyline through the points covers, column by column (min and max row per
/// column and the set of columns), as drawn with the curve's rounding.
std::map<int, std::pair<int, int>> Coverage(const TDrawPoints& pts) {
    // Coordinates are rounded before they are compared, so two lists of different length are equal
    // when they touch the same columns with the same extremes. Only the points are counted, not
    // the segments between them.
    std::map<int, std::pair<int, int>> cov;
    auto add = [&](int x, int y) {
        auto it = cov.find(x);
        if (it == cov.end())
            cov[x] = {y, y};
        else
            it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    };
    for (size_t i = 0; i < pts.size(); ++i) add(RoundToPixel(pts[i].X), RoundToPixel(pts[i].Y));
    return cov;
}

}  // namespace

TEST(CalcCurvePoints, LongRecordsDrawTheColumnEnvelope) {
    DefaultConfig cfg;
    const int n = 200000;
    MasReal t = Ramp(n, 1e-4);
    MasReal v(n);
    // Every 1013th sample jumps by 50, while a column holds about 200000 / 640 = 312 samples. A
    // reduction that merely skipped samples would miss these peaks.
    for (int i = 0; i < n; ++i) v[i] = std::sin(i * 0.37) * (1 + i % 7) + (i % 1013 == 0 ? 50 : 0);
    auto p = MakeDisplay({MemoryChannel("a", 1, t, v), MemoryChannel("d", 2, t, MasReal(n, 0), 1)});
    // Edit writes straight into the stored values, so DataChanged has to follow to let the curve
    // know. CalcRanges comes later and sees the pulse.
    p->Windows[1]->Curves[0]->Values.Edit()[n / 2] = 1;  // one short pulse
    p->Windows[1]->Curves[0]->DataChanged();
    for (auto& w : p->Windows) {
        w->BoxWidth = 640;
        w->BoxHeight = 120;
        w->CalcRanges();
    }
    p->CalcCurvePoints(false);
    const TGraph& a = *p->Windows[0]->Curves[0];
    // The number of points is bounded by the width, at most 3839 here, and not by the 200000
    // samples.
    EXPECT_LT(a.Points.size(), 6u * 640);
    const auto envelope = Coverage(a.Points);

    // Every sample as its own point gives the same columns and extremes.
    TGraph full(p->Windows[0].get());
    TDrawPoints all;
    const TWindowGraph& w = *p->Windows[0];
    // This is the plain mapping without reduction: the distance from XMin over the time scale, and
    // the value measured up from the bottom of the box.
    for (int i = 0; i < n; ++i)
        all.push_back({(t[i] - w.XMin) / w.XPerPixel, w.BoxHeight - (v[i] - w.YMin) / w.YPerPixel});
    EXPECT_EQ(envelope, Coverage(all));

    // The pulse of one sample survives the reduction.
    const TDrawPoints& d = p->Windows[1]->Curves[0]->Points;
    const auto ys = Coverage(d);
    std::set<int> rows;
    for (const auto& [x, r] : ys) {
        rows.insert(r.first);
        rows.insert(r.second);
    }
    // The two rows are the baseline and the raised state. Had the pulse been lost, only the
    // baseline would remain.
    EXPECT_EQ(rows.size(), 2u);
}

TEST(Arrange, CurvePointsMadeOnSeveralThreadsAreThoseMadeOnOne) {
    // Curves of many samples get their points on several threads at once: stored 16-bit samples
    // with gaps, bits (in a window of their own and beside analog curves), doubles that two
    // curves share, and a curve with times of its own, whole and zoomed in; every point is the
    // one the curves get in turn.
    DefaultConfig cfg;
    FakeHost host(1200, 800);
    constexpr size_t n = 60000;
    const MasReal times = Ramp(static_cast<int>(n), 0.001);
    MasReal ownTimes = times;
    // Every seventh sample is late by 0.0002 s, less than the step of 0.001, so the times still
    // ascend but differ from the shared ones.
    for (size_t k = 0; k < n; ++k) ownTimes[k] += 0.0002 * static_cast<double>(k % 7 == 3);
    // The two-sample channels only set up names, windows and kinds; SetSamples replaces their data
    // further down.
    auto p = MakeDisplay(
        {MemoryChannel("int16", 1, {0, 1}, {0, 0}), MemoryChannel("shared", 1, {0, 1}, {0, 0}),
         MemoryChannel("bits", 1, {0, 1}, {0, 0}), MemoryChannel("shared again", 2, {0, 1}, {0, 0}),
         MemoryChannel("own times", 2, {0, 1}, {0, 0}), MemoryChannel("D1", 3, {0, 1}, {0, 0}, 1),
         MemoryChannel("D2", 3, {0, 1}, {0, 0}, 1)},
        &host);
    TSampleColumn narrow, bits1, bits2;
    // These pointers lead into the columns' own storage, so the loop below has to fill it before
    // the columns are wrapped in curve values.
    int16_t* v16 = narrow.MakeInt16(n);
    uint64_t* w1 = bits1.MakeBits(n);
    uint64_t* w2 = bits2.MakeBits(n);
    MasReal doubles(n), other(n);
    for (size_t k = 0; k < n; ++k) {
        // The smallest int16 serves as the gap mark once SetMarksGaps is on. The sine reaches only
        // 20000, so a real sample never takes that value.
        v16[k] = k % 5003 < 40 ? INT16_MIN : static_cast<int16_t>(20000 * std::sin(0.01 * k));
        doubles[k] = k % 4001 == 7 ? std::nan("") : std::cos(0.003 * k) * 50 + (k % 13);
        other[k] = std::sin(0.002 * k) * 7;
        // Sample k is bit k % 64 of word k / 64. Only ones are written, so this relies on the
        // words starting out as zero.
        if (k / 333 % 2) w1[k / 64] |= uint64_t(1) << (k % 64);
        if (k % 1000 < 3) w2[k / 64] |= uint64_t(1) << (k % 64);
    }
    narrow.SetMarksGaps(true);
    const TSharedReal t(times);
    const TCurveValues shared{TSharedReal(doubles)};
    // The entries follow the curves window by window, as they are collected below. "shared"
    // appears twice, so two curves use the same doubles while their points are being made.
    const std::pair<TSharedReal, TCurveValues> samples[] = {
        {t, TCurveValues(narrow, 0.01, 0)},
        {t, shared},
        {t, TCurveValues(bits1, 2, -1)},
        {t, shared},
        {TSharedReal(ownTimes), TCurveValues(other)},
        {t, TCurveValues(bits1, 1, 0)},
        {t, TCurveValues(bits2, 1, 0)}};
    std::vector<TGraph*> curves;
    for (const auto& w : p->Windows)
        for (const auto& c : w->Curves) curves.push_back(c.get());
    // The pairing goes by index, so a mismatch in number must stop the test before the loop reads
    // past the array.
    ASSERT_EQ(curves.size(), std::size(samples));
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i]->SetSamples(samples[i].first, samples[i].second);

    const auto points = [&] {
        std::vector<TDrawPoints> all;
        for (const TGraph* c : curves) all.push_back(c->Points);
        return all;
    };
    // The first range shows the whole record. The second starts at 12.3456, between two samples,
    // so the cut at the window's edge is compared as well.
    for (const auto& [from, to] : {std::pair{0.0, 0.0}, std::pair{12.3456, 29.87}}) {
        p->XStart = from;
        p->XEnd = to;
        p->ApplyXRange();
        std::vector<TDrawPoints> inTurn;
        {
            // The setting is a sample count from which curves are handled together: SIZE_MAX keeps
            // them in turn, and 0 below puts them on threads. The inner block restores the old
            // value before the second override is made.
            const ScopedValue<size_t> one(CurvePointsTogetherSamples, SIZE_MAX);
            p->Arrange();
            inTurn = points();
        }
        // The old points are removed so that a curve missed by the threaded run can't pass with
        // the results of the first.
        for (TGraph* c : curves) c->Points.clear();
        const ScopedValue<size_t> many(CurvePointsTogetherSamples, 0);
        p->Arrange();
        const std::vector<TDrawPoints> together = points();
        for (size_t i = 0; i < curves.size(); ++i) {
            // Two empty lists would compare equal, so each curve first has to show that it has
            // points at all.
            EXPECT_GT(inTurn[i].size(), 10u) << curves[i]->Name;
            // Bit for bit: a gap is a point of no number.
            ASSERT_EQ(together[i].size(), inTurn[i].size()) << curves[i]->Name;
            // NaN compares unequal to itself, so the bytes are compared. The length is the first
            // list's, which is why the sizes must match before this call.
            EXPECT_EQ(std::memcmp(together[i].data(), inTurn[i].data(),
                                  inTurn[i].size() * sizeof(TDrawPoint)),
                      0)
                << curves[i]->Name << ", from " << from;
        }
    }
}
