// The pictures of the power-relay results on the recording canvas: the zone diagram, the plot
// of a characteristic and the message lines of the zone search.

#include <gtest/gtest.h>

#include <algorithm>

#include "graphlib/config/ConfigGraph.h"
#include "platform/RecordingCanvas.h"
#include "testsys/modules/relays/DataPowerRele.h"

namespace {

using Op = RecordingCanvas::Op;
using Kind = RecordingCanvas::OpKind;

// The fixture holds one relay whose results the tests fill by hand, and a recording canvas then
// shows what was drawn, in which order and with which pen. The colours of ConfigGraph are fixed so
// that screen and protocol pictures can be told apart.
class PowerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // ConfigGraph is a global; it is copied here and put back in TearDown so that other tests
        // see their own colours.
        saved = ConfigGraph;
        ConfigGraph.BackgroundColor = clBlack;
        ConfigGraph.TextColor = clWhite;
        ConfigGraph.AxesColor = clGray;
    }
    void TearDown() override { ConfigGraph = saved; }

    // The order is operate rising, operate falling, return rising, return falling, in degrees. The
    // reference leads to the result inside d, so a test can still set its Error.
    TResZona& Zone(double up, double down, double retUp, double retDown) {
        auto* z = static_cast<TResZona*>(d.AddResult(ptkZona));
        z->OperateUp = up;
        z->OperateDown = down;
        z->ReturnUp = retUp;
        z->ReturnDown = retDown;
        return *z;
    }
    /// The lines drawn from the centre.
    std::vector<Op> RaysFrom(const RecordingCanvas& c, TPoint centre) const {
        // Lines that leave the centre straight up, down or sideways are dropped, which removes the
        // voltage vector and a max-torque line at 0 or 90 degrees. A zone angle on an axis would
        // be dropped too, so the tests choose others.
        std::vector<Op> rays;
        for (const Op& op : c.OpsOf(Kind::Line))
            if (op.points[0] == centre && op.points[1].y != centre.y && op.points[1].x != centre.x)
                rays.push_back(op);
        return rays;
    }
    // The result points into the list of the canvas, so it is used before anything more is drawn
    // there. It is null when no text matches exactly, hence the ASSERT before each use of its
    // fields.
    const Op* TextOp(const RecordingCanvas& c, const std::string& text) const {
        for (const Op& op : c.Ops())
            if (op.kind == Kind::Text && op.text == text) return &op;
        return nullptr;
    }

    /// The max-torque label covers none of the four edge captions.
    void ExpectClearOfTheCaptions(RecordingCanvas& c, const Op& label) const {
        const int lw = c.TextWidth(label.text), th = c.TextHeight("0");
        for (const char* caption : {"(-) 0° (+)", "90°", "180°", "270°"}) {
            const Op* op = TextOp(c, caption);
            // In a helper this ASSERT leaves just the helper; the test that called it goes on.
            ASSERT_NE(op, nullptr) << caption;
            const TPoint a = label.points[0], b = op->points[0];
            // Two boxes overlap when they do so in both directions. The comparisons are strict, so
            // boxes that merely touch pass.
            const bool overlaps = a.x < b.x + c.TextWidth(caption) && a.x + lw > b.x &&
                                  a.y < b.y + th && a.y + th > b.y;
            EXPECT_FALSE(overlaps) << caption;
        }
    }

    TConfigGraph saved;
    TDataPowerRele d;
};

}  // namespace

TEST_F(PowerDraw, ZoneThroughZeroOnTheScreen) {
    // The operate range is -60 to 60 degrees, so its middle, the max-torque line, is at 0. The
    // return angles are the same two directions, which makes the dotted rays fall on the solid
    // ones.
    Zone(300, 60, 60, 300);
    RecordingCanvas c(200, 200);
    d.DrawZone(c, 200, 200, false);

    const auto fills = c.OpsOf(Kind::FillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].brush.color, clBlack);
    EXPECT_EQ(fills[0].rect, (TRect{0, 0, 200, 200}));

    // R = round(sqrt(100^2 + 100^2)) = 141: 300 degrees ends at (100 - 122, 100 - 71).
    const auto rays = RaysFrom(c, {100, 100});
    // Angles start at the top and run clockwise: 60 degrees ends at x = 100 + 122 = 222. The
    // radius is half the diagonal, so a ray reaches the edge at any angle and may end outside the
    // canvas.
    ASSERT_EQ(rays.size(), 4u);
    EXPECT_EQ(rays[0].points[1], (TPoint{-22, 29}));  // operate, rising
    EXPECT_EQ(rays[1].points[1], (TPoint{222, 29}));  // operate, falling
    EXPECT_EQ(rays[0].pen.style, PenStyle::Solid);
    EXPECT_EQ(rays[2].pen.style, PenStyle::Dot);  // the return angles
    EXPECT_EQ(rays[3].pen.style, PenStyle::Dot);
    EXPECT_EQ(rays[0].pen.color, d.Colors[pcZoneLines]);

    // The voltage vector up to y = 20 with its arrowhead; the max-torque line at 0 degrees.
    const auto lines = c.OpsOf(Kind::Line);
    const auto vector = std::find_if(lines.begin(), lines.end(), [](const Op& op) {
        return op.points[0] == TPoint{100, 100} && op.points[1] == TPoint{100, 20};
    });
    // The iterator is used next, so a line that was not found must end the test here.
    ASSERT_NE(vector, lines.end());
    EXPECT_EQ(vector->pen.width, 2);
    EXPECT_EQ(vector->pen.color, d.Colors[pcVoltage]);
    const auto maxTorque = std::find_if(lines.begin(), lines.end(), [](const Op& op) {
        // The line has the full radius, and 100 - 141 = -41 lies above the canvas. The label
        // therefore goes by the end clamped to the area.
        return op.points[0] == TPoint{100, 100} && op.points[1] == TPoint{100, -41};
    });
    ASSERT_NE(maxTorque, lines.end());
    EXPECT_EQ(maxTorque->pen.color, d.Colors[pcMaxTorque]);
    const auto arrow = c.OpsOf(Kind::Polygon);
    ASSERT_EQ(arrow.size(), 1u);
    // The tip is the end of the vector; the base lies 8 px below it and reaches 3 px to each side.
    EXPECT_EQ(arrow[0].points, (std::vector<TPoint>{{100, 20}, {97, 28}, {103, 28}}));

    // The label at the clamped end (100, 0): not left of the centre, above it, stepped below
    // the caption of the top edge that it would cover.
    const Op* label = TextOp(c, "л.м.м.");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->points[0].y, c.TextHeight("0") + 2);
    ExpectClearOfTheCaptions(c, *label);
    EXPECT_EQ(label->points[0].x, 100 - 2 - c.TextWidth("л.м.м."));
    EXPECT_EQ(label->font.color, d.Colors[pcMaxTorque]);
    const Op* up = TextOp(c, "Up");
    ASSERT_NE(up, nullptr);
    // The text stands 4 px right of the arrow tip at (100, 20) and 8 px above it.
    EXPECT_EQ(up->points[0], (TPoint{104, 12}));
    const Op* deg180 = TextOp(c, "180°");
    ASSERT_NE(deg180, nullptr);
    EXPECT_EQ(deg180->points[0].y, 200 - c.TextHeight("0"));
    EXPECT_EQ(deg180->font.color, clWhite);
    const Op* deg90 = TextOp(c, "90°");
    ASSERT_NE(deg90, nullptr);
    EXPECT_EQ(deg90->points[0].x, 200 - c.TextWidth("90°"));
    EXPECT_NE(TextOp(c, "(-) 0° (+)"), nullptr);
    EXPECT_NE(TextOp(c, "270°"), nullptr);
}

TEST_F(PowerDraw, ZoneForTheProtocolTakesItsOwnColoursOnWhite) {
    // The middle of 20 and 160 is 90 degrees, so the max-torque line runs level to the right and
    // RaysFrom leaves it out. The first ray is then an operate angle.
    Zone(20, 160, 150, 30);
    RecordingCanvas c(240, 240);
    d.DrawZone(c, 240, 240, true);
    // The protocol is white with black text although ConfigGraph asks for black with white text.
    EXPECT_EQ(c.OpsOf(Kind::FillRect)[0].brush.color, clWhite);
    const auto rays = RaysFrom(c, {120, 120});
    ASSERT_FALSE(rays.empty());
    EXPECT_EQ(rays[0].pen.color, d.Colors[kPowerColorSet + pcZoneLines]);
    const Op* label = TextOp(c, "л.м.м.");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font.color, d.Colors[kPowerColorSet + pcMaxTorque]);
    // The max-torque line at 90 degrees ends right of the centre: its label ends 2 px left,
    // above the caption "90°".
    EXPECT_EQ(label->points[0].x, 239 - 2 - c.TextWidth("л.м.м."));
    ExpectClearOfTheCaptions(c, *label);
    EXPECT_EQ(TextOp(c, "180°")->font.color, clBlack);
}

TEST_F(PowerDraw, NoZoneDiagramWithoutAGoodResult) {
    RecordingCanvas c(100, 100);
    d.DrawZone(c, 100, 100, false);
    // Without a usable zone not even the background is filled.
    EXPECT_TRUE(c.Ops().empty());
    for (int32_t error : {1, 2}) {
        // The earlier zone has to go, because the first one in the list is the one that counts.
        d.ClearResults();
        Zone(300, 60, 60, 300).Error = error;
        d.DrawZone(c, 100, 100, false);
        EXPECT_TRUE(c.Ops().empty()) << error;
    }
}

TEST_F(PowerDraw, CharacteristicPointsOnTheirScales) {
    // The x scale comes from this range and not from the points, which cover just 1 to 3.
    d.UforIImin = 0;
    d.UforIImax = 5;
    auto* r = static_cast<TResFunc*>(d.AddResult(ptkUforI));
    r->Points = {{1, 50}, {2, 60}, {3, 40}};
    RecordingCanvas c(400, 255);
    d.DrawCharacteristic(c, 400, 255, false, ptkUforI);

    const auto poly = c.OpsOf(Kind::Polyline);
    ASSERT_EQ(poly.size(), 1u);
    // kx = 340 / 5 = 68, ky = 200 / 60.
    EXPECT_EQ(poly[0].points, (std::vector<TPoint>{{98, 68}, {166, 35}, {234, 102}}));
    EXPECT_EQ(poly[0].pen.color, d.Colors[pcCurve]);
    const Op* lower = TextOp(c, "0.00");
    ASSERT_NE(lower, nullptr);
    // The captions keep 2 px away from the axes: the lower one starts at (30 + 2, 235 + 2), the
    // upper one ends 2 px before x = 370.
    EXPECT_EQ(lower->points[0], (TPoint{32, 237}));
    const Op* upper = TextOp(c, "5.00");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->points[0].x, 400 - 32 - c.TextWidth("5.00"));
    EXPECT_NE(TextOp(c, "60.00"), nullptr);
    EXPECT_NE(TextOp(c, "I, А"), nullptr);
    EXPECT_NE(TextOp(c, "U, В"), nullptr);
}

TEST_F(PowerDraw, CharacteristicCaptionsByKind) {
    struct Case {
        int32_t kind;
        const char* x;
        const char* y;
    };
    const Case cases[] = {{ptkSUforFi, "Phi, °", "S, ВА  U=var"},
                          {ptkSIforFi, "Phi, °", "S, ВА  I=var"},
                          {ptkManualUforI, "I, А", "U, В"},
                          {ptkManualUforFi, "Phi, °", "S, ВА  U=var"},
                          {ptkManualIforFi, "Phi, °", "S, ВА  I=var"}};
    for (const Case& k : cases) {
        // Clearing leaves one result per round, so each picture shows the kind under test.
        d.ClearResults();
        static_cast<TResFunc*>(d.AddResult(k.kind))->Points = {{0, 1}, {10, 2}};
        RecordingCanvas c(300, 200);
        d.DrawCharacteristic(c, 300, 200, true, k.kind);
        EXPECT_NE(TextOp(c, k.x), nullptr) << k.kind;
        EXPECT_NE(TextOp(c, k.y), nullptr) << k.kind;
        EXPECT_EQ(c.OpsOf(Kind::Polyline)[0].pen.color, d.Colors[kPowerColorSet + pcCurve]);
    }
}

TEST_F(PowerDraw, EmptyRangesStillDrawInsideTheArea) {
    // One point, equal ends of the manual range, S of 0.
    d.MTMin = d.MTMax = 1;
    static_cast<TResFunc*>(d.AddResult(ptkManualUforFi))->Points = {{1, 0}};
    RecordingCanvas c(300, 200);
    d.DrawCharacteristic(c, 300, 200, false, ptkManualUforFi);
    const auto poly = c.OpsOf(Kind::Polyline);
    ASSERT_EQ(poly.size(), 1u);
    // The range and the largest value are both 0, so neither can serve as a divisor. The point
    // must land on the origin, x = 30 and y = 200 - 20 = 180.
    EXPECT_EQ(poly[0].points, (std::vector<TPoint>{TPoint{30, 180}}));
}

TEST_F(PowerDraw, NothingForAMissingOrEmptyCharacteristic) {
    // All four calls share one canvas, so the single check at the end fails if any of them draws.
    RecordingCanvas c(100, 100);
    d.DrawCharacteristic(c, 100, 100, false, ptkSUforFi);
    d.AddResult(ptkSUforFi);  // no points: "Реле не работало!"
    d.DrawCharacteristic(c, 100, 100, false, ptkSUforFi);
    static_cast<TResFunc*>(d.AddResult(ptkUforI))->Points = {{1, 1}};
    // The result has a point, so its Error is the one reason left to draw nothing.
    d.FirstResult(ptkUforI)->Error = 2;
    d.DrawCharacteristic(c, 100, 100, false, ptkUforI);
    d.DrawCharacteristic(c, 100, 100, false, ptkZona);  // no characteristic kind
    EXPECT_TRUE(c.Ops().empty());
}

TEST_F(PowerDraw, ZoneMessagesWithAGapAfterTheRisingSweep) {
    d.ParamZona.Messages = {"1--я проверка [0..360°]:", "a", "b", "2--я проверка [360..0°]:", "c"};
    RecordingCanvas c(300, 200);
    d.DrawZoneMessages(c, 300, 200);
    const auto texts = c.OpsOf(Kind::Text);
    ASSERT_EQ(texts.size(), 5u);
    // Lines are 15 px apart, and the heading of the second sweep gets 10 px more: 35 + 15 + 10 =
    // 60.
    const int y[] = {5, 20, 35, 60, 75};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i].points[0], (TPoint{5, y[i]})) << i;
        EXPECT_EQ(texts[i].font.color, clWhite);
    }
    EXPECT_EQ(c.OpsOf(Kind::FillRect)[0].brush.color, clBlack);
}
