// Phasors: rounding, limits and folding of new values, notification and bound controls,
// drawing and hit test, unit conversions, the 84-byte block.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/RecordingCanvas.h"
#include "tests/testsys/regimes/vector/VectFakes.h"
#include "testsys/regimes/Vector.h"

namespace {

/// A voltage phasor with range 0..100 V and one current and one power phasor.
struct Phasors {
    TVectorUA u;
    TVectorIB i;
    TVectorSC s;
    int changes = 0;
    Phasors() {
        // RangeLimitHit outlives the phasors, so each new Phasors clears it; otherwise a flag
        // raised by one table row would still be set in the next.
        RangeLimitHit = false;
        u.SetRange({0, 0, 100, 1});
        u.AngleRange = {0, -360, 360, 1};
        i.SetRange({0, 0, 10, 0.1});
        s.SetRange({0, -500, 500, 1});
        // For a power phasor Value holds P and Angle holds Q, so its AngleRange is a range of
        // power, here -500..500, and not of degrees.
        s.AngleRange = {0, -500, 500, 1};
        // The handler keeps the address of this object. A copied or moved Phasors would go on
        // counting into the old one, so each test builds its own in place.
        u.OnChange = [this](TVector*) { ++changes; };
    }
};

// Decimals follow the kind: 2 for voltages, 3 for currents, 1 for powers. The rounding, the edit
// texts and the limits in the tests below depend on them. Colours repeat between phasors, so a
// colour alone does not identify one.
TEST(Phasor, ClassTable) {
    struct Row {
        std::unique_ptr<TVector> v;
        const char* name;
        char letter;
        TColor color;
        int decimals;
        TVectorKind kind;
    };
    Row rows[] = {
        {std::make_unique<TVectorUA>(), "Ua", 'a', 0x00FFFF, 2, TVectorKind::Voltage},
        {std::make_unique<TVectorUC>(), "Uc", 'c', 0x0000FF, 2, TVectorKind::Voltage},
        {std::make_unique<TVectorU0>(), "U0", '0', 0x0000FF, 2, TVectorKind::Voltage},
        {std::make_unique<TVectorIB>(), "Ib", 'b', 0x00FF00, 3, TVectorKind::Current},
        {std::make_unique<TVectorI1>(), "I1", '1', 0x00FFFF, 3, TVectorKind::Current},
        {std::make_unique<TVectorSA>(), "Sa", 'a', 0x00FFFF, 1, TVectorKind::Power},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.v->Name, r.name);
        EXPECT_EQ(r.v->Letter, r.letter);
        EXPECT_EQ(r.v->Color, r.color);
        EXPECT_EQ(r.v->Decimals, r.decimals);
        EXPECT_EQ(r.v->Kind(), r.kind);
        EXPECT_EQ(r.v->Frequency, 50);
        EXPECT_TRUE(r.v->ValueEditable && r.v->AngleEditable);
    }
}

// A new value is rounded and limited first and only then compared with the stored one, which is
// why 10.004 notifies nobody. INFINITY is refused like NAN: it is not taken as a value above Max,
// so it neither stores 100 nor raises the flag.
TEST(PhasorSetValue, RoundsLimitsAndFlagsOnlyTheMaximum) {
    struct Case {
        double from, x, expected;
        bool flag;
        int changes;
    } cases[] = {
        {10, 12.345, 12.35, false, 1},  // rounded to two decimals
        {10, 10.00004, 10, false, 0},   // no change after rounding
        {10, 10.004, 10, false, 0},     // rounds back to the same value
        {10, -5, 0, false, 1},          // below Min: Min, no flag
        {10, 150, 100, true, 1},        // above Max: Max and the flag
        {10, 100, 100, false, 1},       // at Max: no flag
        {10, NAN, 10, false, 0},        // not a number: ignored
        {10, INFINITY, 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Phasors p;
        // Written directly, not through SetValue, so that the starting value is not counted as a
        // change.
        p.u.Value = c.from;
        p.u.SetValue(c.x);
        EXPECT_DOUBLE_EQ(p.u.Value, c.expected);
        EXPECT_EQ(RangeLimitHit, c.flag);
        EXPECT_EQ(p.changes, c.changes);
    }
}

TEST(PhasorSetValue, LockedOutAndLockedPhasors) {
    Phasors p;
    p.u.ValueEditable = false;
    p.u.SetValue(50);
    EXPECT_EQ(p.u.Value, 0);
    // Editable again, so that what follows depends on Locked alone. The two differ: without
    // ValueEditable the value is refused, with Locked it is stored and only OnChange is held back.
    p.u.ValueEditable = true;
    p.u.Locked = true;
    p.u.SetValue(50);
    EXPECT_EQ(p.u.Value, 50);
    EXPECT_EQ(p.changes, 0);  // stored, but nobody told
}

// Folding takes off whole turns only until the angle is inside -360..360, so both ends stay as
// they are and 720 becomes 360, not 0. For 1e12, taking off 2777777777 turns leaves 280. No fold
// raises the limit flag.
TEST(PhasorSetAngle, FoldsNonPowerAnglesAndLimitsPowers) {
    struct Case {
        double x, expected;
    } folds[] = {{725, 5},   {-400, -40},     {360, 360}, {-360, -360},
                 {720, 360}, {12.345, 12.35}, {1e12, 280}};
    for (const Case& c : folds) {
        SCOPED_TRACE(c.x);
        Phasors p;
        p.u.SetAngle(c.x);
        EXPECT_NEAR(p.u.Angle, c.expected, 1e-6);
        EXPECT_FALSE(RangeLimitHit);
    }
    Phasors p;
    // Three turns taken from 1080.37 leave a binary residue near 0.37. The exact comparison holds
    // only if the result is rounded again after the folding.
    p.u.SetAngle(1080.37);  // folded onto the decimal grid, so it reads back the same
    EXPECT_EQ(p.u.Angle, 0.37);
    // Q is cut, not folded, and the flag goes up at both ends of its range, unlike SetValue, which
    // flags only the maximum.
    p.s.SetAngle(-600);  // Q below its range
    EXPECT_EQ(p.s.Angle, -500);
    EXPECT_TRUE(RangeLimitHit);
    RangeLimitHit = false;
    p.s.SetAngle(123.44);  // one decimal for powers
    EXPECT_DOUBLE_EQ(p.s.Angle, 123.4);
    EXPECT_FALSE(RangeLimitHit);
    p.s.SetAngle(600);
    EXPECT_EQ(p.s.Angle, 500);
    EXPECT_TRUE(RangeLimitHit);
}

// The new maximum is rounded to the phasor's own decimals, three for a current, so 5.12345 becomes
// 5.123 and the stored 8 is cut to that. Raising the minimum to 6 then lifts 5.123 to 6.
TEST(PhasorSetRange, MaximumRoundedAndValuePulledIn) {
    Phasors p;
    p.i.SetValue(8);
    p.i.SetRange({0, 0, 5.12345, 0.1});
    EXPECT_DOUBLE_EQ(p.i.ValueRange.Max, 5.123);
    EXPECT_DOUBLE_EQ(p.i.Value, 5.123);
    p.i.SetRange({0, 6, 10, 0.1});
    EXPECT_DOUBLE_EQ(p.i.Value, 6);
}

TEST(PhasorBinding, EditsShowValuesAndSliderFollowsItsEdit) {
    Phasors p;
    FakeEdit value, angle;
    TScrollTime bar;
    bar.SetProportional(false);
    bar.SetBounds(0, 0, 400);
    // The slider counts thousandths of a unit, so 100000 covers the phasor's range of 0..100 V.
    bar.SetRange(0, 100000, 0, 0, 1000, 1000);
    TVectSlider slider{&bar, &value};
    // Set before binding: BindControls itself has to show the present value, without waiting for a
    // change.
    p.u.Value = 12.5;
    p.u.BindControls(nullptr, &slider, &value, &angle, nullptr, nullptr, nullptr);
    // The edit's Tag leads back from the control to the phasor bound to it.
    EXPECT_EQ(value.Tag, &p.u);
    EXPECT_EQ(value.text, "12.50");
    EXPECT_EQ(angle.text, "0.00");

    // The value is rounded before it reaches the controls: 33.333 is stored as 33.33, so the
    // slider stands at 33330 and not at 33333.
    p.u.SetValue(33.333);
    EXPECT_EQ(value.text, "33.33");
    EXPECT_EQ(bar.Start, 33330);  // thousandths
    p.u.SetAngle(45);             // the slider moves the value, not the angle
    EXPECT_EQ(angle.text, "45.00");
    EXPECT_EQ(bar.Start, 33330);

    p.s.BindControls(nullptr, nullptr, &value, &angle, nullptr, nullptr, nullptr);
    p.s.SetAngle(-12.34);
    EXPECT_EQ(angle.text, "-12.3");  // Q with the power's decimals
}

TEST(PhasorColor, OnlyANewColourNotifies) {
    Phasors p;
    // Setting the colour already held must leave the counter at 0.
    p.u.SetColor(p.u.Color);
    EXPECT_EQ(p.changes, 0);
    p.u.SetColor(clRed);
    EXPECT_EQ(p.u.Color, clRed);
    EXPECT_EQ(p.changes, 1);
}

// ---- drawing ---------------------------------------------------------------------------------

struct DrawFixture : ::testing::Test {
    // Names are drawn as line strokes from this shared font, so they show up among the Line
    // operations. TearDown takes the pointer back so that later tests do not draw with it.
    void SetUp() override { SystemValue.StrokeFont = TestStrokeFont(); }
    void TearDown() override { SystemValue.StrokeFont = nullptr; }
    FakePaintBox box;  // 300 x 300: scale (150 - 30) / Max
};

TEST_F(DrawFixture, ArrowLineHeadAndName) {
    TVectorIA v;
    // With Max 10 the scale is (150 - 30) / 10 = 12 px per ampere, so 5 A gives 60 px. Screen y
    // grows downwards, so at 90 degrees the tip is at 150 - 60 = 90.
    v.SetRange({0, 0, 10, 1});
    v.SetValue(5);  // 60 px long
    v.SetAngle(90);
    v.BindControls(&box, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    RecordingCanvas c;
    v.Draw(c);
    const auto lines = c.OpsOf(RecordingCanvas::OpKind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].points[0], (TPoint{150, 150}));
    EXPECT_EQ(lines[0].points[1], (TPoint{150, 90}));
    EXPECT_EQ(lines[0].pen.width, 2);  // currents are drawn wider
    EXPECT_EQ(lines[0].pen.color, v.Color);
    const auto heads = c.OpsOf(RecordingCanvas::OpKind::Polygon);
    ASSERT_EQ(heads.size(), 1u);
    // Half-angle 30 degrees for currents: corners 8 px back, 4 px to each side.
    EXPECT_EQ(heads[0].points[0], (TPoint{150, 90}));
    // The 8 px run along the edge of the head: 8 cos 30 = 6.93 puts the corners 7 px below the
    // tip, and 8 sin 30 = 4 puts them 4 px to each side.
    EXPECT_EQ(heads[0].points[1], (TPoint{146, 97}));
    EXPECT_EQ(heads[0].points[2], (TPoint{154, 97}));
    EXPECT_EQ(heads[0].brush.color, v.Color);
    // The name's strokes lie beyond the tip (above it here).
    bool nameAbove = false;
    for (size_t i = 1; i < lines.size(); ++i) nameAbove = nameAbove || lines[i].points[0].y < 90;
    EXPECT_TRUE(nameAbove);
}

TEST_F(DrawFixture, ShortArrowZeroScaleAndZeroValue) {
    TVectorUA v;
    v.BindControls(&box, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    RecordingCanvas c;

    v.SetRange({0, 0, 100, 1});
    v.SetValue(6);  // 7.2 px: no head
    v.Draw(c);
    EXPECT_TRUE(c.OpsOf(RecordingCanvas::OpKind::Polygon).empty());
    EXPECT_EQ(c.OpsOf(RecordingCanvas::OpKind::Line)[0].pen.width, 1);

    c.Clear();
    // Both fields are written directly, because SetRange with a maximum of 0 would pull the value
    // down to 0 and hide the case of a nonzero value at zero scale.
    v.Value = 50;
    v.ValueRange.Max = 0;  // scale 0: a point at the centre, its name beside it
    v.Draw(c);
    const auto lines = c.OpsOf(RecordingCanvas::OpKind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].points[0], lines[0].points[1]);
    EXPECT_GT(lines.size(), 1u);
    EXPECT_TRUE(c.OpsOf(RecordingCanvas::OpKind::Polygon).empty());

    c.Clear();
    // A zero value differs from a zero scale: neither the point nor the name is drawn, and the
    // centre cannot be hit.
    v.Value = 0;
    v.Draw(c);
    EXPECT_TRUE(c.Ops().empty());
    EXPECT_FALSE(v.HitTest(150, 150));
}

TEST_F(DrawFixture, ProtocolPictureUsesItsOwnMarginAndHead) {
    TVectorUA v;
    v.SetRange({0, 0, 100, 1});
    v.SetValue(6);  // (100 - 25) / 100 * 6 = 4.5 px: no head
    RecordingCanvas c;
    // The size comes from the arguments, so no paint box has to be bound. The centre is (100, 100)
    // and 10 V ends at 100 + 7.5.
    v.DrawScaled(200, 200, c);
    EXPECT_TRUE(c.OpsOf(RecordingCanvas::OpKind::Polygon).empty());
    c.Clear();
    v.SetValue(10);  // 7.5 px: a 7-pixel head
    v.DrawScaled(200, 200, c);
    const auto heads = c.OpsOf(RecordingCanvas::OpKind::Polygon);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].points[0], (TPoint{108, 100}));  // tip: Round(7.5) ties to even
    EXPECT_EQ(heads[0].points[1].x, 108 - 7);
}

TEST_F(DrawFixture, HitTestIsStrictWithinThreePixels) {
    TVectorUA v;
    // Max 120 makes the scale exactly 1 px per volt, so the tip coordinates can be read straight
    // from the value.
    v.SetRange({0, 0, 120, 1});
    v.SetValue(100);  // tip at (250, 150)
    v.BindControls(&box, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{250, 150, true},
                 {252, 152, true},
                 {253, 150, false},
                 {247, 150, false},
                 {250, 147, false}};
    for (const Case& c : cases) EXPECT_EQ(v.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // Without a paint box there is no centre or scale to place the tip, so the same point is not a
    // hit.
    TVectorUA unbound;
    unbound.SetRange({0, 0, 120, 1});
    unbound.SetValue(100);
    EXPECT_FALSE(unbound.HitTest(250, 150));
}

// ---- units -----------------------------------------------------------------------------------

TEST(PhasorUnits, ToSecondaryAndBackInPrimaryModeOnly) {
    TConfigGeneral config;
    config.Primary = true;
    config.KU = 1.1;
    config.KI = 0.2;
    // KS is KU * KI, 1.1 * 0.2, so the powers convert consistently with the voltages and currents.
    config.KS = 0.22;
    TVectorUA u;
    TVectorIA i;
    TVectorSA s;
    u.SetRange({0, 0, 137.5, 1});
    u.SetValue(63.51);
    i.SetRange({0, 0, 5, 1});
    i.SetValue(1.0);
    s.SetRange({0, -100, 100, 1});
    s.AngleRange = {0, -100, 100, 1};
    s.SetValue(50);
    s.SetAngle(-20);

    // Primary to secondary divides by the ratio: 63.51 / 1.1 = 57.736. Ranges are divided too,
    // 137.5 / 1.1 = 125. The result is not rounded to the phasor's decimals, otherwise the way
    // back could not restore 63.51 to 1e-12.
    u.ToSecondary(&config);
    i.ToSecondary(&config);
    s.ToSecondary(&config);
    EXPECT_NEAR(u.Value, 57.736, 1e-3);
    EXPECT_NEAR(u.ValueRange.Max, 125, 1e-9);
    EXPECT_NEAR(i.Value, 5, 1e-12);
    EXPECT_NEAR(s.Angle, -20 / 0.22, 1e-9);
    EXPECT_NEAR(s.AngleRange.Max, 100 / 0.22, 1e-9);
    u.ToPrimary(&config);
    i.ToPrimary(&config);
    s.ToPrimary(&config);
    EXPECT_NEAR(u.Value, 63.51, 1e-12);
    EXPECT_NEAR(i.ValueRange.Max, 5, 1e-12);
    EXPECT_NEAR(s.Value, 50, 1e-12);

    // Outside primary mode, or with no configuration at all, a conversion leaves the value alone.
    config.Primary = false;
    u.ToSecondary(&config);
    i.ToPrimary(nullptr);
    EXPECT_NEAR(u.Value, 63.51, 1e-12);
    EXPECT_NEAR(i.Value, 1.0, 1e-12);
}

TEST(PhasorUnits, SwitchScalesBoundValuesAndLabels) {
    TConfigGeneral config;
    config.KU = 2;
    config.KI = 0.5;
    config.KS = 1;
    FakeEdit ue, ie, se, sq;
    FakeLabel ul, il, sl, sql;
    TVectorUA u;
    TVectorIA i;
    TVectorSA s;
    u.SetRange({0, 0, 100, 1});
    u.SetValue(10);
    i.SetRange({0, 0, 10, 1});
    i.SetValue(4);
    u.BindControls(nullptr, nullptr, &ue, nullptr, &ul, nullptr, nullptr);
    i.BindControls(nullptr, nullptr, &ie, nullptr, &il, nullptr, nullptr);
    s.BindControls(nullptr, nullptr, &se, &sq, &sl, &sql, nullptr);

    // The flag has to change before the calls, since its new state picks the direction: true
    // multiplies, 10 * 2 = 20 and 4 * 0.5 = 2, and false divides back.
    config.Primary = true;
    for (TVector* v :
         {static_cast<TVector*>(&u), static_cast<TVector*>(&i), static_cast<TVector*>(&s)})
        v->SwitchPrimarySecondary(&config);
    EXPECT_EQ(u.Value, 20);  // not limited by the range
    EXPECT_EQ(ue.text, "20.00");
    EXPECT_EQ(ul.text, "кВ");
    EXPECT_EQ(i.Value, 2);
    EXPECT_EQ(il.text, "кА");
    EXPECT_EQ(sl.text, "МВт");
    EXPECT_EQ(sql.text, "Мвар");

    config.Primary = false;
    u.SwitchPrimarySecondary(&config);
    s.SwitchPrimarySecondary(&config);
    EXPECT_EQ(u.Value, 10);
    EXPECT_EQ(ul.text, "В");
    EXPECT_EQ(sql.text, "вар");

    TVectorUA unbound;  // without a value edit nothing changes
    unbound.Value = 7;
    config.Primary = true;
    unbound.SwitchPrimarySecondary(&config);
    EXPECT_EQ(unbound.Value, 7);
}

// ---- the block -------------------------------------------------------------------------------

TEST(PhasorStream, BlockLayoutAndReadThroughTheLimits) {
    TVectorIA a;
    a.SetRange({1.5, 0, 10, 0.25});
    a.AngleRange = {0, -360, 360, 1};
    a.SetValue(2.5);
    a.SetAngle(-30);
    a.SetColor(0x123456);
    ByteWriter w;
    a.Write(w);
    // Value, angle and colour take 8 + 8 + 4 bytes of the 84, which leaves 64 for the ranges.
    ASSERT_EQ(w.Size(), kVectorBlockSize);
    ByteReader peek(w.Data());
    EXPECT_EQ(peek.F64(), 2.5);
    EXPECT_EQ(peek.F64(), -30);
    EXPECT_EQ(peek.I32(), 0x123456);
    EXPECT_EQ(ReadValueRange(peek), (TValueRange{1.5, 0, 10, 0.25}));

    // A phasor with a smaller range reads the value cut to it; the stored ranges are dropped.
    TVectorIA b;
    b.SetRange({0, 0, 2, 0.1});
    ByteReader r(w.Data());
    // Reading goes through the same limits as an edit: the stored 2.5 exceeds this phasor's own
    // maximum of 2 and is cut.
    b.Read(r);
    EXPECT_EQ(b.Value, 2);
    EXPECT_TRUE(RangeLimitHit);
    EXPECT_EQ(b.Angle, -30);
    EXPECT_EQ(b.Color, 0x123456u);
    EXPECT_EQ(b.ValueRange.Max, 2);
    EXPECT_TRUE(r.AtEnd());

    // One byte short. The read must fail before any field is assigned, so a damaged file cannot
    // leave a half-read phasor.
    Bytes shortBlock(w.Data().begin(), w.Data().begin() + 83);
    ByteReader s(shortBlock);
    TVectorIA c;
    EXPECT_THROW(c.Read(s), ReadError);
    EXPECT_EQ(c.Value, 0);  // nothing taken from a short block
}

}  // namespace
