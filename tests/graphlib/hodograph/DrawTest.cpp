// Drawing of hodograph curves: time marks on the locus and on its runs of valid points, and the
// zones over the impedance window on the screen and the printer.

#include <gtest/gtest.h>

#include <algorithm>

#include "HodographFixtures.h"

namespace {

using Op = RecordingCanvas::Op;
using OpKind = RecordingCanvas::OpKind;

/// Times 0.1, 0.2, ... of n points along a zig-zag.
std::unique_ptr<HodographPole> ZigZag(int subKind, int n, FakeHost& host) {
    MasReal t(n), x(n), y(n);
    for (int i = 0; i < n; ++i) {
        t[i] = 0.1 * (i + 1);
        x[i] = i;
        y[i] = (i % 2) * 3;
    }
    auto p = MakeHodograph(subKind, t, x, y, &host);
    p->SetFullXRange();
    return p;
}

/// The locus point index of each mark drawn (by its time label).
std::vector<int> MarkedPoints(const RecordingCanvas& c) {
    std::vector<int> out;
    for (const Op& op : c.OpsOf(OpKind::Text)) {
        const double t = std::stod(op.text);
        out.push_back(static_cast<int>(std::lround(t * 10)) - 1);
    }
    return out;
}

/// A printer of 600 dots per inch for the duration of a test.
class PrinterScope {
public:
    PrinterScope() : x_(SystemValue.PrinterPixelsX), y_(SystemValue.PrinterPixelsY) {
        SystemValue.PrinterPixelsX = SystemValue.PrinterPixelsY = 600;
    }
    ~PrinterScope() {
        SystemValue.PrinterPixelsX = x_;
        SystemValue.PrinterPixelsY = y_;
    }

private:
    int32_t x_, y_;
};

std::vector<int> Marks(HodographPole& p) {
    p.Arrange();
    RecordingCanvas c;
    p.Curve().Draw(c, IdentityTransform());
    EXPECT_EQ(c.OpsOf(OpKind::Ellipse).size(), c.OpsOf(OpKind::Text).size());
    return MarkedPoints(c);
}

}  // namespace

TEST(HodographDraw, FirstLastAndIntermediateTimeMarks) {
    DefaultConfig cfg;
    FakeHost host;
    struct Case {
        bool show;
        int count;
        std::vector<int> marks;
    };
    const Case cases[] = {
        {false, 5, {0, 8}},
        {true, 5, {0, 8, 2, 4, 6}},  // 9 div 4 = 2
        {true, 3, {0, 8, 4}},        // 9 div 2 = 4
        {true, 2, {0, 8}},
        {true, 20, {0, 8, 1, 2, 3, 4, 5, 6, 7}},  // at most every visible point
    };
    for (const Case& k : cases) {
        auto p = ZigZag(101, 9, host);
        p->Config.ShowHodographTimePoints = k.show;
        p->Config.HodographTimePoints = k.count;
        EXPECT_EQ(Marks(*p), k.marks) << k.count;
    }
}

TEST(HodographDraw, WhereTheLocusStandsStillOnlyTheFirstTimeIsLabelled) {
    // A mark on every point; where the locus stands still the later labels would print over
    // the first: they are left out, the marks stay. No two labels drawn overlap.
    DefaultConfig cfg;
    FakeHost host;
    struct Case {
        const char* what;
        MasReal x, y;
        std::vector<int> labelled;
    };
    const Case cases[] = {
        {"still in the middle",
         {0, 1, 2, 2, 2, 2, 2, 3, 4},
         {0, 3, 0, 0, 0, 0, 0, 3, 0},
         {0, 1, 2, 7, 8}},
        {"still at the end",
         {0, 1, 2, 3, 3, 3, 3, 3, 3},
         {0, 3, 0, 3, 3, 3, 3, 3, 3},
         {0, 1, 2, 3}},
    };
    for (int subKind : {101, 102})
        for (const Case& k : cases) {
            MasReal t(9);
            for (int i = 0; i < 9; ++i) t[i] = 0.1 * (i + 1);
            auto p = MakeHodograph(subKind, t, k.x, k.y, &host);
            p->SetFullXRange();
            if (subKind == 102) p->WindowZ().ValidFlags.assign(9, 1);
            p->Config.ShowHodographTimePoints = true;
            p->Config.HodographTimePoints = 20;  // every point
            p->Arrange();
            RecordingCanvas c;
            p->Curve().Draw(c, IdentityTransform());
            std::vector<int> labelled = MarkedPoints(c);
            std::sort(labelled.begin(), labelled.end());
            EXPECT_EQ(labelled, k.labelled) << k.what << " " << subKind;
            EXPECT_EQ(c.OpsOf(OpKind::Ellipse).size(), 9u) << k.what << " " << subKind;
            std::vector<TRect> drawn;
            for (const Op& op : c.OpsOf(OpKind::Text)) {
                c.font = op.font;
                const TSize size = c.TextExtent(op.text);
                const TPoint at = op.points[0];
                const TRect r{at.x, at.y, at.x + size.cx, at.y + size.cy};
                for (const TRect& q : drawn)
                    EXPECT_FALSE(r.left < q.right && q.left < r.right && r.top < q.bottom &&
                                 q.top < r.bottom)
                        << k.what << " " << subKind << ": " << op.text;
                drawn.push_back(r);
            }
        }
}

TEST(HodographDraw, MarksAreFilledCirclesWithFourDecimalTimes) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = ZigZag(101, 3, host);
    p->Config.ContrastColor = clYellow;
    p->Arrange();
    RecordingCanvas c;
    p->Curve().Draw(c, IdentityTransform());
    ASSERT_EQ(c.OpsOf(OpKind::Polyline).size(), 1u);
    const auto marks = c.OpsOf(OpKind::Ellipse);
    ASSERT_EQ(marks.size(), 2u);
    const TDrawPoint& first = p->Curve().Points[0];
    const int x = RoundToPixel(first.X), y = RoundToPixel(first.Y);
    EXPECT_EQ(marks[0].rect, (TRect{x - 3, y - 3, x + 3, y + 3}));
    EXPECT_EQ(marks[0].brush.color, clRed);
    EXPECT_EQ(marks[0].brush.style, BrushStyle::Solid);
    const auto texts = c.OpsOf(OpKind::Text);
    EXPECT_EQ(texts[0].text, "0.1000");
    EXPECT_EQ(texts[1].text, "0.3000");
    EXPECT_EQ(texts[0].font.color, clYellow);
    EXPECT_EQ(texts[0].points[0], (TPoint{x + 3, y + 3}));
}

TEST(HodographDraw, ImpedanceLocusIsDrawnInRunsOfValidPoints) {
    DefaultConfig cfg;
    FakeHost host;
    struct Case {
        const char* name;
        MasByte flags;
        bool show;
        std::vector<int> marks;
        size_t lines;
    };
    const Case cases[] = {
        // A single valid point between invalid ones gets one mark and no line.
        {"runs", {0, 1, 0, 1, 1, 1, 0, 0, 1}, false, {1, 3, 5, 8}, 2},
        {"all valid, marks every 2", {1, 1, 1, 1, 1, 1, 1, 1, 1}, true, {0, 2, 4, 6, 8}, 8},
        // The due point 2 is invalid: no intermediate mark follows on the locus.
        {"due mark invalid", {1, 1, 0, 1, 1, 1, 1, 1, 1}, true, {0, 1, 3, 8}, 6},
        // The due point 2 starts a run: the same (point 0 is a run of its own).
        {"due mark starts a run", {1, 0, 1, 1, 1, 1, 1, 1, 1}, true, {0, 2, 8}, 6},
        {"all invalid", {0, 0, 0, 0, 0, 0, 0, 0, 0}, true, {}, 0},
        {"flags missing", {1, 1, 1}, false, {0, 2}, 2},
    };
    for (const Case& k : cases) {
        auto p = ZigZag(102, 9, host);
        p->WindowZ().ValidFlags = k.flags;
        p->Config.ShowHodographTimePoints = k.show;
        p->Config.HodographTimePoints = 5;
        p->Arrange();
        RecordingCanvas c;
        p->Curve().Draw(c, IdentityTransform());
        std::vector<int> marks = MarkedPoints(c);
        std::sort(marks.begin(), marks.end());
        EXPECT_EQ(marks, k.marks) << k.name;
        EXPECT_EQ(c.OpsOf(OpKind::Ellipse).size(), k.marks.size()) << k.name;
        EXPECT_EQ(c.OpsOf(OpKind::Line).size(), k.lines) << k.name;
        EXPECT_TRUE(c.OpsOf(OpKind::Polyline).empty()) << k.name;
    }
}

TEST(HodographDraw, PrinterMarksAreBlackWithoutColourPrinting) {
    DefaultConfig cfg;
    PrinterScope printer;
    auto p = MakeHodograph(101, {0.1, 0.2, 0.3}, {0, 1, 2}, {0, 1, 0});
    p->Config.ColorPrint = false;
    p->SetFullXRange();
    RecordingCanvas c(5000, 7000);
    p->ArrangeForPrinter(c, 4800, 6800);
    ASSERT_EQ(p->LayoutValid, 1);
    p->PrintWindows(c);
    const auto marks = c.OpsOf(OpKind::Ellipse);
    ASSERT_EQ(marks.size(), 2u);
    const int h = MmToPixelsX(0.5);
    ASSERT_EQ(h, 12);
    EXPECT_EQ(marks[0].rect.Width(), 2 * h);
    EXPECT_EQ(marks[0].brush.color, clBlack);
    for (const Op& op : c.OpsOf(OpKind::Text))
        if (op.text == "0.1000") EXPECT_EQ(op.font.color, clBlack);
}

TEST(HodographDraw, ZonesOverTheImpedanceWindow) {
    DefaultConfig cfg;
    PrinterScope printer;
    FakeHost host;
    auto p = ZigZag(102, 5, host);
    p->WindowZ().ValidFlags = {1, 1, 1, 1, 1};
    TZonaData& zones = *p->Head->Zones;
    auto add = [&](double reach, TColor colour, bool active) {
        auto z = std::make_unique<TZonaEllipse>();
        z->Reach = reach;
        z->Angle = 75;
        z->Colour = colour;
        z->Active = active;
        z->PenStyle = PenStyle::Dash;
        zones.Ellipses.push_back(std::move(z));
    };
    add(8, clBlue, true);
    add(0, clGreen, true);     // no shape
    add(4, clFuchsia, false);  // inactive
    add(6, clWhite, true);
    auto line = std::make_unique<TZonaPolyLine>();
    line->Colour = clAqua;
    line->Elements = {TLinePoint{1, 1}};  // one element: nothing to draw
    zones.PolyLines.push_back(std::move(line));

    p->Arrange();
    RecordingCanvas screen(2000, 2000);
    p->Paint(screen);
    std::vector<TColor> pens;
    for (const Op& op : screen.OpsOf(OpKind::Polygon)) {
        pens.push_back(op.pen.color);
        EXPECT_EQ(op.pen.style, PenStyle::Dash);
        EXPECT_EQ(op.brush.style, BrushStyle::Clear);
    }
    EXPECT_EQ(pens, (std::vector<TColor>{clBlue, clWhite}));

    // The whole zone lies inside the window: its ranges were widened to it.
    const TWindowGodographZ& w = p->WindowZ();
    for (const Op& op : screen.OpsOf(OpKind::Polygon))
        for (const TPoint& q : op.points) {
            EXPECT_GE(q.x, w.BoxLeft);
            EXPECT_LE(q.x, w.BoxLeft + w.BoxWidth);
            EXPECT_GE(q.y, w.BoxTop);
            EXPECT_LE(q.y, w.BoxTop + w.BoxHeight);
        }

    // On paper: colours with colour printing (white as black), else black; the printer width.
    for (bool colour : {true, false}) {
        p->Config.ColorPrint = colour;
        RecordingCanvas paper(5000, 7000);
        p->ArrangeForPrinter(paper, 4800, 6800);
        p->PrintWindows(paper);
        pens.clear();
        for (const Op& op : paper.OpsOf(OpKind::Polygon)) {
            pens.push_back(op.pen.color);
            EXPECT_EQ(op.pen.width, p->PrinterLineWidth());
        }
        EXPECT_EQ(pens, colour ? (std::vector<TColor>{clBlue, clBlack})
                               : (std::vector<TColor>{clBlack, clBlack}));
    }
}

TEST(HodographDraw, AxesOfAHodographShowPlainValues) {
    DefaultConfig cfg;
    FakeHost host;
    auto p = ZigZag(101, 9, host);
    p->Config.AxisX.UnitFactor = 1000;  // milliseconds on a time axis
    p->Config.AxisX.TickMode = 1;
    p->Config.AxisX.TicksAtSamples = true;
    p->Arrange();
    const TWindowGraph& w = p->Window();
    // Plain X values from about 0 to 8, neither scaled by 1000 nor placed at the point times.
    ASSERT_FALSE(w.AxisX.TickLabels.empty());
    for (const std::string& s : w.AxisX.TickLabels)
        if (!s.empty()) EXPECT_LT(std::fabs(std::stod(s)), 20) << s;
}
