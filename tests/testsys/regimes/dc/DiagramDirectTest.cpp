// The DC diagram without a test set: values and signs, coupling modes and pair values, the
// page's edits, slider and mouse, ranges, the picture, the stream, samples, the output frame and
// the protocol page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/MessageService.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/ScopedValue.h"
#include "tests/testsys/regimes/dc/FakeDirectControls.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/FormReportGeneralDC.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Exercises one DC diagram against a page of fake controls. SetUp renews the global settings,
// calibration and device ranges, gives the diagram its ranges and binds it to the page. Tests then
// change the diagram either directly through its six vectors or the way a user would, through
// edits, slider and mouse. Results are read back from the vectors, from the texts and colours kept
// by the fakes, from recorded drawing operations or from written bytes. Setting a value from code
// does not couple phases; typing, a user's slider move and the Apply calls do.
class DiagramDirectTest : public ::testing::Test {
protected:
    // These globals outlive a test, so each run starts by resetting them. The diagram member is
    // constructed before SetUp runs, which is why its ranges are set here by an explicit call once
    // the table is filled.
    void SetUp() override {
        Settings = DefaultSettings();
        SetDefaultCalibration(Calibration);
        DeviceRangeTable = MakeDeviceRangeTable();
        d.SetMaxRange();
        d.BindControls(page.Controls());
    }

    /// Enters the value edit of quantity i and types a text into it.
    void Type(size_t i, const std::string& text) {
        // Selecting comes first, as when a user enters the edit. The fake's Type then stores the
        // text and fires OnExit, and that handler is what passes the text to the diagram.
        d.SelectEdit(&page.values[i]);
        page.values[i].Type(text);
    }

    // Indices 0 to 2 are Ua, Ub, Uc and 3 to 5 are Ia, Ib, Ic, the same order as the page's value
    // edits.
    std::array<double, 6> Signed() const {
        std::array<double, 6> s{};
        const auto v = d.Vectors();
        for (size_t i = 0; i < 6; ++i) s[i] = v[i]->Signed();
        return s;
    }

    ScriptedMessages messages;
    FakeDirectPage page;
    // Declared after page, so it is destroyed first, while the controls it is bound to still
    // exist.
    TDiagramDirect d;
};

}  // namespace

TEST_F(DiagramDirectTest, NewDiagramHasScreenColoursModesZeroAndTheDeviceRanges) {
    EXPECT_EQ(d.UMode, 0);
    EXPECT_EQ(d.IMode, 0);
    const auto v = d.Vectors();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i]->Colour, Settings.DisplayColors[i]);
        EXPECT_EQ(v[i]->Sign, 1);
        // The first three vectors are voltages with 175 V full scale, the other three currents
        // with 12.5 A.
        EXPECT_EQ(v[i]->Range.Max, i < 3 ? 175.0 : 12.5);
    }
    EXPECT_EQ(d.Ua->Name, "Ua");
    EXPECT_EQ(d.Ic->Letter, 'c');
    // The fake edit starts enabled, so false here shows that binding switched the maximum edit
    // off.
    EXPECT_FALSE(page.max.enabled);
    EXPECT_EQ(CouplingModeDCText(3), "A - C");
    EXPECT_EQ(CouplingModeDCText(0), "Независимый");
    // The modes run from 0 to 4; a number past them gives an empty text instead of failing.
    EXPECT_EQ(CouplingModeDCText(5), "");
}

TEST_F(DiagramDirectTest, SetValueStoresTheRoundedMagnitudeWithinTheRange) {
    int changes = 0;
    d.Ua->OnChange = [&] { ++changes; };
    d.Ua->SetValue(-12.345);
    EXPECT_DOUBLE_EQ(d.Ua->Value, 12.35);  // rounded, magnitude only
    EXPECT_EQ(d.Ua->Sign, 1);
    EXPECT_EQ(page.values[0].text, "12.35");
    d.Ua->SetValue(500);
    EXPECT_DOUBLE_EQ(d.Ua->Value, 175);
    // Currents keep three decimals where voltages keep two: 1.23456 becomes 1.235, while 12.345 V
    // became 12.35.
    d.Ia->SetValue(1.23456);
    EXPECT_DOUBLE_EQ(d.Ia->Value, 1.235);
    EXPECT_EQ(page.values[3].text, "1.235");
    // The handler belongs to Ua alone: its two calls count, the change of Ia does not.
    EXPECT_EQ(changes, 2);
    // A lock holds back OnChange but not the value itself: the NaN set below, still under the
    // lock, brings the value to 0.
    d.Ua->Locked = true;
    d.Ua->SetValue(3);
    EXPECT_EQ(changes, 2);
    d.Ua->SetValue(std::nan(""));
    EXPECT_DOUBLE_EQ(d.Ua->Value, 0);
}

TEST_F(DiagramDirectTest, RangesLowerValuesAndSteps) {
    d.Ua->SetValue(150);
    d.Ia->SetValue(10);
    TRangeVectDirectDiagram config;
    // The four numbers are default, minimum, maximum and step.
    config.URange = {50, 0, 120, 200};
    config.IRange = {5, 0, 8, 0.5};
    // The diagram's own step is 200 as well, so the reduction to 120 shows whichever of the two
    // steps is taken.
    d.URange.Step = 200;
    d.SetRangeFromConfig(config, false);
    EXPECT_DOUBLE_EQ(d.URange.Max, 120);
    EXPECT_DOUBLE_EQ(d.URange.Step, 120);  // a step above the maximum comes down to it
    EXPECT_DOUBLE_EQ(d.Ua->Value, 120);
    EXPECT_DOUBLE_EQ(d.Ia->Value, 8);
    // Here 300 V is accepted although a new diagram starts at 175 V, and the minimum of 5 is
    // replaced by 0.
    config.URange = {1, 5, 300, 2};
    d.SetRangeFromConfig(config, true);
    EXPECT_DOUBLE_EQ(d.URange.Max, 300);
    EXPECT_DOUBLE_EQ(d.URange.Min, 0);  // minima are always 0
    // A group's range is handed on to its vectors, so Ub has the configured step too.
    EXPECT_DOUBLE_EQ(d.Ub->Range.Step, 2);
}

// ---- coupling ----

TEST_F(DiagramDirectTest, ModeTablesOfVoltagesAndCurrents) {
    // The first phase of a pair leads. In mode 4 Ub = -20 gives Uc = +20 and Ua = 0, whereas Ib =
    // -2 gives Ic = -2: voltages of a pair are opposed, currents are equal.
    struct Row {
        int32_t mode;
        std::array<double, 3> u;  // signed Ua, Ub, Uc after ApplyUCoupling
        std::array<double, 3> i;  // signed Ia, Ib, Ic after ApplyICoupling
    };
    // Start: Ua = +10, Ub = -20, Uc = +30; Ia = +1, Ib = -2, Ic = +3.
    const Row rows[] = {
        {0, {10, -20, 30}, {1, -2, 3}}, {1, {10, 10, 10}, {1, 1, 1}},
        {2, {10, -10, 0}, {1, 1, 0}},   {3, {10, 0, -10}, {1, 0, 1}},
        {4, {0, -20, 20}, {0, -2, -2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const double start[6] = {10, -20, 30, 1, -2, 3};
        const auto v = d.Vectors();
        // Coupling in the previous row overwrote the values, so every row sets them again.
        // SetValue keeps only the magnitude, hence the separate SetSign.
        for (size_t k = 0; k < 6; ++k) {
            v[k]->SetValue(start[k]);
            v[k]->SetSign(start[k] < 0 ? -1 : 1);
        }
        d.UMode = d.IMode = row.mode;
        d.ApplyUCoupling();
        d.ApplyICoupling();
        const auto s = Signed();
        for (size_t k = 0; k < 3; ++k) {
            // Adding 0.0 turns a negative zero, as a sign of -1 times a value of 0 gives, into a
            // plain 0.
            EXPECT_DOUBLE_EQ(s[k] + 0.0, row.u[k]) << k;
            EXPECT_DOUBLE_EQ(s[k + 3] + 0.0, row.i[k]) << k;
        }
    }
}

TEST_F(DiagramDirectTest, EditingOnePairMemberMovesTheOtherAndShowsThePairs) {
    d.UMode = cmdcAB;
    d.IMode = cmdcAB;
    Type(0, "10");
    Type(3, "2");
    const auto s = Signed();
    EXPECT_DOUBLE_EQ(s[1], -10);  // voltages: opposite sign
    EXPECT_DOUBLE_EQ(s[2], 0);
    EXPECT_DOUBLE_EQ(s[4], 2);  // currents: the same sign
    EXPECT_DOUBLE_EQ(s[5], 0);
    EXPECT_EQ(page.pairs[0].text, "20.00");  // Ua - Ub
    EXPECT_EQ(page.pairs[3].text, "4.000");  // Ia + Ib
    // The follower's edit shows the magnitude only: Ub is -10, its text is 10.00.
    EXPECT_EQ(page.values[1].text, "10.00");

    // The other member of the pair drives the first one back.
    Type(1, "7");
    // Ub kept its sign -1; Ua takes the opposite one.
    EXPECT_DOUBLE_EQ(Signed()[0], 7);
}

TEST_F(DiagramDirectTest, TheThirdPhaseOfAPairModeCouplesNothing) {
    d.UMode = cmdcAC;
    Type(0, "5");
    ASSERT_DOUBLE_EQ(Signed()[2], -5);
    // Ub lies outside the A - C pair. ApplyUCoupling would set it to 0, but a value typed into it
    // stays and leaves the pair at 5 and -5.
    Type(1, "40");
    const auto s = Signed();
    EXPECT_DOUBLE_EQ(s[0], 5);
    EXPECT_DOUBLE_EQ(s[1], 40);
    EXPECT_DOUBLE_EQ(s[2], -5);
}

TEST_F(DiagramDirectTest, AllThreeFollowValueAndSign) {
    d.IMode = cmdcABC;
    // The typed text carries no sign, so Ib keeps the -1 set here and becomes -3; the other two
    // phases take over both its value and its sign.
    d.Ib->SetSign(-1);
    d.SelectEdit(&page.values[4]);
    page.values[4].Type("3");
    EXPECT_DOUBLE_EQ(Signed()[3], -3);
    EXPECT_DOUBLE_EQ(Signed()[5], -3);
}

TEST_F(DiagramDirectTest, BadEditTextKeepsTheValueAndSaysSo) {
    Type(0, "12");
    // A comma is not taken as a decimal separator. The edit goes back to the 12 that stood there
    // before, and one message is shown.
    Type(0, "12,5");
    EXPECT_DOUBLE_EQ(d.Ua->Value, 12);
    EXPECT_EQ(page.values[0].text, "12");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
}

// ---- slider, step edit and mouse ----

TEST_F(DiagramDirectTest, SelectedEditDrivesTheSliderInThousandths) {
    d.Ia->SetValue(2.5);
    d.SelectEdit(&page.values[3]);
    EXPECT_EQ(page.values[3].colour, clYellow);
    EXPECT_EQ(page.name.text, "Ia");
    EXPECT_EQ(page.name.fontColour, d.Ia->Colour);
    EXPECT_EQ(page.max.text, "12.50");
    EXPECT_EQ(page.value.text, "2.500");
    // The slider works in whole thousandths: 12.5 A gives a maximum of 12500 and 2.5 A a position
    // of 2500.
    EXPECT_DOUBLE_EQ(page.bar.Max, 12500);
    EXPECT_DOUBLE_EQ(page.bar.Start, 2500);
    // Choosing another edit takes the yellow mark off the previous one.
    d.SelectEdit(&page.values[0]);
    EXPECT_EQ(page.values[3].colour, clWindow);

    // A value set elsewhere moves the slider of its own edit only.
    d.Ua->SetValue(100);
    EXPECT_DOUBLE_EQ(page.bar.Start, 100000);
    d.Ub->SetValue(50);
    EXPECT_DOUBLE_EQ(page.bar.Start, 100000);
}

TEST_F(DiagramDirectTest, OnlyAUserMoveOfTheSliderCouples) {
    d.UMode = cmdcABC;
    d.SelectEdit(&page.values[0]);
    page.bar.SetPosition(20000);  // from the program: no coupling
    EXPECT_DOUBLE_EQ(d.Ua->Value, 20);
    EXPECT_DOUBLE_EQ(d.Ub->Value, 0);
    EXPECT_EQ(page.value.text, "20.00");
    // The flag is what tells a user's move from one made by the program. It is set by hand because
    // SliderChange is called directly here; 30000 thousandths then put 30 V on all three phases.
    page.bar.ChangedByUser = true;
    d.SliderChange(30000);
    EXPECT_DOUBLE_EQ(d.Ua->Value, 30);
    EXPECT_DOUBLE_EQ(d.Uc->Value, 30);
}

TEST_F(DiagramDirectTest, StepEditSetsTheStepOfTheGroupWithinTheRange) {
    // Ib is selected, yet the typed step goes to the whole current group. The slider's page
    // follows in thousandths: 0.25 gives 250.
    d.SelectEdit(&page.values[4]);
    page.step.Type("0.25");
    EXPECT_DOUBLE_EQ(d.IRange.Step, 0.25);
    EXPECT_DOUBLE_EQ(d.Ia->Range.Step, 0.25);
    EXPECT_DOUBLE_EQ(d.Ic->Range.Step, 0.25);
    EXPECT_DOUBLE_EQ(page.bar.Page, 250);
    // A step of 20 exceeds the 12.5 A maximum, so it is brought down to 12.5 and reported.
    page.step.Type("20");
    EXPECT_DOUBLE_EQ(d.Ib->Range.Step, 12.5);
    ASSERT_EQ(messages.Count(), 1u);
    // A result of 0 from rfind means the message starts with this text; the limit that follows is
    // not compared.
    EXPECT_EQ(messages.Texts()[0].rfind("Значение не может быть больше, чем ", 0), 0u);
}

TEST_F(DiagramDirectTest, DraggingABarNeverTurnsItsPolarity) {
    // Box 440 x 300: zero line at 150, 120 px from it to the full scale of 175 V.
    d.Ua->SetValue(87.5);
    const int x = d.Ua->BarCenter(440);
    // Half of full scale is half of the 120 px: 150 - 60 = 90. The 30 is the margin above and
    // below.
    ASSERT_EQ(d.Ua->BarEnd(300, 30), 90);
    // At the bar's end the cursor offers resizing; 30 px further down, inside the bar, it is the
    // plain cross.
    d.MouseMove(x, 90);
    EXPECT_EQ(page.box.cursor, TDirectCursor::SizeVertical);
    d.MouseMove(x, 120);
    EXPECT_EQ(page.box.cursor, TDirectCursor::Cross);

    // One pixel off the end still grabs the bar. The value then follows the mouse itself, without
    // keeping that pixel as an offset: 48 / 120 * 175 = 70.
    d.MouseDown(x, 91);
    ASSERT_EQ(d.Dragged, d.Ua.get());
    d.MouseMove(x, 102);  // 48 px above zero: 70 V
    EXPECT_DOUBLE_EQ(d.Ua->Value, 70);
    d.MouseMove(x, 200);  // below the zero line: a positive bar stops at 0
    EXPECT_DOUBLE_EQ(d.Ua->Value, 0);
    EXPECT_EQ(d.Ua->Sign, 1);
    d.MouseUp(x, 200);
    EXPECT_EQ(d.Dragged, nullptr);

    d.Ia->SetSign(-1);
    d.Ia->SetValue(5);
    const int xi = d.Ia->BarCenter(440);
    // A negative bar hangs below the zero line: 5 of 12.5 A is 48 px, so its end is at 198.
    d.MouseDown(xi, d.Ia->BarEnd(300, 30));
    ASSERT_EQ(d.Dragged, d.Ia.get());
    d.MouseMove(xi, 20);  // above the zero line: a negative bar stops at 0
    EXPECT_DOUBLE_EQ(d.Ia->Value, 0);
    EXPECT_EQ(d.Ia->Sign, -1);
}

// ---- drawing ----

TEST_F(DiagramDirectTest, BarsStandWhereTheirValuesAreAndZeroIsALine) {
    d.Ua->SetValue(175);
    d.Ic->SetSign(-1);
    d.Ic->SetValue(6.25);
    RecordingCanvas canvas(440, 300);
    d.PaintTo(canvas, 440, 300);
    const auto rects = canvas.OpsOf(RecordingCanvas::OpKind::Rectangle);
    // Only Ua and Ic are not 0, so just these two give rectangles. Ua at full scale rises 120 px
    // from 150 to 30; Ic at -6.25 of 12.5 A goes 60 px down to 210.
    ASSERT_EQ(rects.size(), 2u);
    // q = 55: Ua at 70, Ic at 440 - 55 - 15 = 370.
    EXPECT_EQ(rects[0].rect, (TRect{60, 30, 80, 150}));
    EXPECT_EQ(rects[0].brush.color, d.Ua->Colour);
    EXPECT_EQ(rects[1].rect, (TRect{355, 150, 385, 210}));
    // Ub stands at 0: a line of the bar's width (plus one pixel) on the zero line.
    bool zeroLine = false;
    for (const auto& op : canvas.OpsOf(RecordingCanvas::OpKind::Line))
        zeroLine = zeroLine || (op.points[0] == TPoint{115, 150} &&
                                op.points[1] == TPoint{136, 150} && op.pen.color == d.Ub->Colour);
    EXPECT_TRUE(zeroLine);
    // Texts come in pairs, voltage before current: the full scale, 0, and the full scale negated.
    const std::vector<std::string> texts = {"175.00 В", "12.50 А",   "0",
                                            "0",        "-175.00 В", "-12.50 А"};
    EXPECT_EQ(canvas.Texts(), texts);
}

TEST_F(DiagramDirectTest, PaintIsHeldWhileUpdatingAndProtocolPictureKeepsTheScreenColours) {
    const int before = page.box.invalidations;
    d.Updating = true;
    d.Ua->SetValue(10);
    EXPECT_EQ(page.box.invalidations, before);
    // The repaint held back is not made up for later: the count rises by one, for the value of 11
    // alone.
    d.Updating = false;
    d.Ua->SetValue(11);
    EXPECT_EQ(page.box.invalidations, before + 1);

    RecordingCanvas canvas(480, 320);
    d.DrawToMetafile(480, 320, canvas);
    // No filled background goes into the protocol picture, and its bars use the report colours.
    // Afterwards the screen colours are back and the vector is unlocked.
    EXPECT_TRUE(canvas.OpsOf(RecordingCanvas::OpKind::FillRect).empty());
    const auto rects = canvas.OpsOf(RecordingCanvas::OpKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].brush.color, Settings.ReportColors[0]);
    EXPECT_EQ(canvas.Texts()[0], "175.00 В");
    EXPECT_EQ(d.Ua->Colour, Settings.DisplayColors[0]);
    EXPECT_FALSE(d.Ua->Locked);
}

// ---- stream ----

TEST_F(DiagramDirectTest, StreamRoundTripsAndReadingLimitsCurrents) {
    d.FileName = "Постоянный 1";
    d.UMode = cmdcBC;
    d.IMode = cmdcABC;
    d.Ub->SetValue(42.5);
    d.Ub->SetSign(-1);
    TRangeVectDirectDiagram config;
    config.IRange = {5, 0, 12.5, 0.5};
    d.SetRangeFromConfig(config, true);
    d.Ic->SetValue(3.125);
    ByteWriter w;
    d.Write(w);
    // A 4-byte length and 12 name characters of one byte each, then 342 bytes: 8 for the two
    // modes, 64 for the two ranges and 6 * 45 for the vectors.
    EXPECT_EQ(w.Size(), 4 + 12 + 342u);

    TDiagramDirect back;
    ByteReader r(w.Data());
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ByteWriter again;
    back.Write(again);
    // Comparing the rewritten bytes covers every stored field at once, including those not checked
    // one by one.
    EXPECT_EQ(again.Data(), w.Data());
    EXPECT_EQ(back.FileName, "Постоянный 1");
    EXPECT_DOUBLE_EQ(back.Ub->Signed(), -42.5);

    // A test set with smaller current limits than the file's.
    ScopedValue range(DeviceRangeTable.IMaxDC, 2.0);
    TDiagramDirect limited;
    ByteReader r2(w.Data());
    limited.Read(r2);
    EXPECT_DOUBLE_EQ(limited.IRange.Max, 2);
    EXPECT_DOUBLE_EQ(limited.IRange.Default, 2);
    EXPECT_DOUBLE_EQ(limited.Ic->Range.Max, 2);
    EXPECT_DOUBLE_EQ(limited.Ic->Value, 2);
    EXPECT_DOUBLE_EQ(limited.Ub->Value, 42.5);
}

TEST_F(DiagramDirectTest, AMaximumOffTheDecimalGridReadsBackTheSame) {
    // A damaged file: Ia's maximum lies between two grid points and its value above it.
    ByteWriter w;
    d.Write(w);
    Bytes bad = w.Data();
    // Skips the name with its length, the modes (8), the ranges (64) and the three voltage vectors
    // to reach Ia. In a vector the value takes 8 bytes, the sign 1 and 4 more precede the range.
    const size_t ia = 4 + d.FileName.size() + 8 + 64 + 3 * 45;
    const double value = 5, max = 2.0004, byDefault = 2.0002;
    std::memcpy(&bad[ia], &value, 8);
    std::memcpy(&bad[ia + 8 + 1 + 4], &byDefault, 8);  // Range.Default, between the two
    std::memcpy(&bad[ia + 8 + 1 + 4 + 16], &max, 8);   // Range.Max after Default and Min
    TDiagramDirect first;
    ByteReader r(bad);
    first.Read(r);
    // The maximum 2.0004 goes to the three-decimal grid as 2.000, then the value and the default
    // are held to it. Without that, writing and reading again could change the bytes.
    EXPECT_DOUBLE_EQ(first.Ia->Value, 2);
    EXPECT_DOUBLE_EQ(first.Ia->Range.Max, 2);
    EXPECT_DOUBLE_EQ(first.Ia->Range.Default, 2);
    ByteWriter once;
    first.Write(once);
    TDiagramDirect second;
    ByteReader r2(once.Data());
    second.Read(r2);
    ByteWriter twice;
    second.Write(twice);
    EXPECT_EQ(twice.Data(), once.Data());
}

TEST_F(DiagramDirectTest, ShortOrDamagedStreamsLeaveOrCleanTheDiagram) {
    ByteWriter w;
    d.Ua->SetValue(33);
    d.Write(w);
    Bytes cut = w.Data();
    // One missing byte is enough to throw, and the target must still hold its 7 V: nothing may be
    // taken over before the whole stream has been read.
    cut.resize(cut.size() - 1);
    TDiagramDirect target;
    target.SetMaxRange();
    target.Ua->SetValue(7);
    ByteReader r(cut);
    EXPECT_THROW(target.Read(r), ReadError);
    EXPECT_DOUBLE_EQ(target.Ua->Value, 7);

    // Modes outside the table, a NaN value and a sign byte of 5.
    Bytes bad = w.Data();
    const size_t modes = 4 + d.FileName.size();
    // Unusable fields in a stream of full length do not reject it. Each falls back by itself: mode
    // 9 to 0, NaN to 0 and the sign 5 to 1.
    bad[modes] = 9;
    const size_t ua = modes + 8 + 64;
    const double nan = std::nan("");
    std::memcpy(&bad[ua], &nan, 8);
    bad[ua + 8 + 45] = 5;  // Ub's sign
    ByteReader rb(bad);
    target.Read(rb);
    EXPECT_EQ(target.UMode, 0);
    EXPECT_DOUBLE_EQ(target.Ua->Value, 0);
    EXPECT_EQ(target.Ub->Sign, 1);
}

// ---- samples, frame and protocol ----

TEST_F(DiagramDirectTest, SamplesAreConstantSignedAndLimited) {
    d.Ua->SetValue(150);
    d.Ib->SetValue(4);
    d.Ib->SetSign(-1);
    MasReal times;
    MatrReal samples;
    // Equal start and end still give one sample.
    d.CalcSamples(0.5, 0.5, 0.001, 100, 10, times, samples);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_DOUBLE_EQ(times[0], 0.5);
    d.CalcSamples(1, 1.01, 0.001, 100, 3, times, samples);
    // Both ends count: 10 steps of 1 ms make 11 samples.
    ASSERT_EQ(times.size(), 11u);
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_DOUBLE_EQ(times[10], 1.01);
    EXPECT_DOUBLE_EQ(samples[0][10], 100);  // limited, not negated
    EXPECT_DOUBLE_EQ(samples[4][3], -3);
    // An end before the start empties the arrays left over from the previous call.
    d.CalcSamples(1, 0.5, 0.001, 100, 3, times, samples);
    EXPECT_TRUE(times.empty());
}

TEST_F(DiagramDirectTest, OutputFrameCarriesTheNegatedSignedValues) {
    d.Ua->SetValue(100);
    d.Ub->SetValue(50);
    d.Ub->SetSign(-1);
    d.Ic->SetValue(10);
    Bytes frame;
    // With the flag false the two limits are ignored, otherwise these zeros would silence the
    // outputs.
    d.BuildOutputFrame(frame, false, 0, 0);
    ASSERT_EQ(frame.size(), 12u);
    const auto v = UnpackSample(CurrentOutputScaling(), frame.data());
    // The frame holds whole-number codes, so the values come back only to within a small
    // tolerance.
    EXPECT_NEAR(v[0], -100, 0.01);
    EXPECT_NEAR(v[1], 50, 0.01);
    EXPECT_NEAR(v[5], -10, 0.002);
    d.BuildOutputFrame(frame, true, 60, 5);
    const auto l = UnpackSample(CurrentOutputScaling(), frame.data());
    EXPECT_NEAR(l[0], -60, 0.01);
    EXPECT_NEAR(l[5], -5, 0.002);
}

TEST_F(DiagramDirectTest, ProtocolPageShowsSignedValuesModesAndPicture) {
    // A fixed time keeps the protocol independent of the real clock. ReportClock is global, so it
    // is put back at the end.
    ReportClock = [] { return 45000.5; };
    d.Ua->SetValue(10);
    d.Ib->SetValue(1.5);
    d.Ib->SetSign(-1);
    d.UMode = cmdcAC;
    TConfigGeneral config;
    TReportPages pages;
    const std::vector<std::string> comment = {"Проверка"};
    d.AddReport(&comment, config, pages, "Независимый источник");
    ASSERT_EQ(pages.size(), 1u);
    const TReport* report = pages[0].get();
    const TPreparedReport prepared = PrepareReports({report});
    const auto texts = prepared.Pages.at(0).Texts();
    auto has = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    EXPECT_TRUE(has("\"Постоянный ток\""));
    EXPECT_TRUE(has("Независимый источник"));
    EXPECT_TRUE(has("Координаты режима:"));
    EXPECT_TRUE(has("Диаграмма:"));
    EXPECT_TRUE(has("10.00 В"));
    EXPECT_TRUE(has("-1.500 А"));
    EXPECT_TRUE(has("A - C"));
    // This text comes from the currents, whose mode was left at 0; A - C is the mode of the
    // voltages.
    EXPECT_TRUE(has("Независимый"));
    EXPECT_TRUE(has("Проверка"));
    auto* page = static_cast<TFormReportGeneralDC*>(pages[0].get());
    ASSERT_TRUE(page->rimDiagram->Picture);
    EXPECT_FALSE(page->rimDiagram->Picture->Ops.empty());
    EXPECT_TRUE(page->rbandBinarTrip->NewPageAfter);
    ReportClock = CurrentDateTime;
}

// Two diagrams share a page, and the one bound last owns the shared handlers. Freeing the first
// may clear only what it still holds, its own value edits; freeing the second must clear the rest,
// or the page would call into a destroyed object.
TEST(DiagramDirectBinding, AFreedDiagramLeavesNoHandlerOnThePageButTheOwnersOnes) {
    Settings = DefaultSettings();
    DeviceRangeTable = MakeDeviceRangeTable();
    FakeDirectPage page;
    auto start = std::make_unique<TDiagramDirect>();
    auto end = std::make_unique<TDiagramDirect>();
    start->SetMaxRange();
    end->SetMaxRange();
    start->BindControls(page.Controls());
    // The ramp page's second diagram: its own value edits, the shared box, slider and step.
    FakeDirectPage own;
    TDiagramDirectControls c = page.Controls();
    for (size_t i = 0; i < 6; ++i) c.ValueEdits[i] = &own.values[i];
    end->BindControls(c);  // bound last: it holds the shared controls now

    start.reset();
    EXPECT_TRUE(page.box.OnPaint);  // still the end diagram's
    EXPECT_TRUE(page.bar.OnChange);
    EXPECT_FALSE(page.values[0].OnExit);
    end->SelectEdit(&own.values[0]);
    own.values[0].Type("12");
    EXPECT_DOUBLE_EQ(end->Ua->Value, 12);

    end.reset();
    EXPECT_FALSE(page.box.OnPaint);
    EXPECT_FALSE(page.box.OnMouseMove);
    EXPECT_FALSE(page.bar.OnChange);
    EXPECT_FALSE(page.step.OnExit);
    EXPECT_FALSE(own.values[0].OnExit);
    // The slider also remembers the selected edit, so that pointer has to go together with the
    // diagram.
    EXPECT_EQ(page.slider.Edit, nullptr);
    page.bar.SetPosition(5000);  // nothing left to call
}
