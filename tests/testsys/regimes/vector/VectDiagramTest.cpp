// The AC vector diagram: construction, ranges, the stream, and editing on a page without a
// window (typed edits, the step edit, the slider, dragging, the popup menu, the
// primary/secondary switch).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/RecordingCanvas.h"
#include "tests/testsys/regimes/vector/VectFakes.h"
#include "testsys/shell/report/ReportMetafile.h"

namespace {

using VectDiagram = DiagramFixture;

TEST_F(VectDiagram, EighteenPhasorsInOrderWithTheScreenColours) {
    Settings.DisplayColors[0] = 0x111111;
    Settings.DisplayColors[4] = 0x555555;
    TVectDiagramGeneral d(&config);
    const char* names[18] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic", "U1", "U2", "U0",
                             "I1", "I2", "I0", "Pa", "Pb", "Pc", "Pa", "Pb", "Pc"};
    auto all = d.Vectors();
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(all[i]->Name, names[i]) << i;
    EXPECT_EQ(d.Ua.Color, 0x111111u);
    EXPECT_EQ(d.U1.Color, 0x111111u);
    EXPECT_EQ(d.PowersI.A.Color, 0x111111u);
    EXPECT_EQ(d.Ib.Color, 0x555555u);
    EXPECT_EQ(d.I2.Color, 0x555555u);
    EXPECT_EQ(d.PowersU.B.Color, Settings.DisplayColors[1]);
    EXPECT_EQ(d.Frequency, 50);
    EXPECT_TRUE(d.GeneralUse);
    EXPECT_EQ(d.URange, TValueRange{});  // no ranges until the owner gives them
}

TEST_F(VectDiagram, RangesFromTheConfiguration) {
    config.RangeAC.URange = {57.735, 0, 100, 150};
    config.RangeAC.IRange = {5, 0, 20, 0.5};
    MakePrimary(1.1, 0.2);
    diagram->SetRangeFromConfig(true);
    EXPECT_NEAR(diagram->URange.Max, 110, 1e-9);
    EXPECT_NEAR(diagram->IRange.Max, 4, 1e-9);
    EXPECT_EQ(diagram->URange.Step, 150);  // replace takes the configured range as it is
    EXPECT_NEAR(diagram->Ua.ValueRange.Max, 110, 1e-9);
    EXPECT_NEAR(diagram->I0.ValueRange.Max, 4, 1e-9);
    EXPECT_EQ(diagram->Ib.AngleRange, config.RangeAC.IAngleRange);
    for (const TValueRange& r : {diagram->PowersU.C.ValueRange, diagram->PowersI.A.AngleRange}) {
        EXPECT_NEAR(r.Min, -440, 1e-9);
        EXPECT_NEAR(r.Max, 440, 1e-9);
        EXPECT_EQ(r.Step, 1);
    }

    // Only lowering: a larger configured maximum leaves the diagram's; a step above its
    // maximum is cut.
    diagram->URange.Max = 50;
    config.Primary = false;
    diagram->SetRangeFromConfig(false);
    EXPECT_EQ(diagram->URange.Max, 50);
    EXPECT_EQ(diagram->URange.Step, 50);
    EXPECT_EQ(diagram->IRange.Max, 4);  // 4 is below the secondary 20
}

TEST_F(VectDiagram, MaxRangeIsTheTestSetsAndPullsValuesIn) {
    diagram->SetNominal();
    MakePrimary(0.5, 0.1);
    diagram->SetMaxRange();
    EXPECT_NEAR(diagram->URange.Max, 62.5, 1e-9);
    EXPECT_NEAR(diagram->IRange.Max, 2.5, 1e-9);
    EXPECT_EQ(diagram->UAngleRange.Min, -360);
    EXPECT_EQ(diagram->IAngleRange.Max, 360);
    EXPECT_EQ(diagram->Ia.Value, 2.5);  // 5 A pulled into the new maximum
    EXPECT_EQ(GetMaxPhaseCurrent(*diagram), 2.5);
    EXPECT_NEAR(GetMaxPhaseVoltage(*diagram), 57.74, 1e-9);
    diagram->ResetVectors(true);
    EXPECT_EQ(GetMaxPhaseVoltage(*diagram), 0);
    EXPECT_EQ(diagram->Ic.Angle, 0);
    diagram->ResetVectors(false);
    EXPECT_EQ(diagram->Ic.Angle, 150);
    EXPECT_EQ(diagram->Ub.Angle, -120);
}

TEST_F(VectDiagram, NominalValuesGoThroughTheLimits) {
    diagram->SetNominal();
    EXPECT_DOUBLE_EQ(diagram->Ua.Value, 57.74);
    EXPECT_EQ(diagram->Uc.Angle, 120);
    EXPECT_EQ(diagram->Ia.Value, 5);
    EXPECT_EQ(diagram->Ib.Angle, -90);
}

// ---- stream ----------------------------------------------------------------------------------

TEST_F(VectDiagram, StreamRoundTripIgnoresStoredMaxima) {
    diagram->SetNominal();
    diagram->Frequency = 60;
    diagram->URange.Step = 2.5;
    diagram->FileName = "Нагрузка";
    diagram->UCoupling = cmThreePhase;
    diagram->ICoupling = cmPower;
    ByteWriter w;
    diagram->Write(w);
    EXPECT_EQ(w.Size(), kVectDiagramBlockSize + 4 + 8 + 8);  // the name in code page 1251

    TConfigGeneral other;
    other.RangeAC.URange.Max = 10;  // a smaller configured maximum does not matter on reading
    TVectDiagramGeneral d(&other);
    d.GeneralUse = false;
    ByteReader r(w.Data());
    d.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(d.Frequency, 60);
    EXPECT_EQ(d.URange.Max, 125);  // the test set's limit
    EXPECT_EQ(d.URange.Step, 2.5);
    EXPECT_DOUBLE_EQ(d.Ua.Value, 57.74);
    EXPECT_EQ(d.Ic.Angle, 150);
    EXPECT_EQ(d.FileName, "Нагрузка");
    EXPECT_EQ(d.UCoupling, cmThreePhase);
    EXPECT_EQ(d.ICoupling, cmPower);
    EXPECT_TRUE(d.GeneralUse);
}

TEST_F(VectDiagram, PerPhaseFrequenciesFollowTheBlock) {
    diagram->PerPhaseFrequency = true;
    for (int k = 0; k < 6; ++k) diagram->Phase(k).Frequency = 50 + k;
    ByteWriter w;
    diagram->TVectDiagram::Write(w);
    ASSERT_EQ(w.Size(), kVectDiagramBlockSizePerPhase);
    TVectDiagramGeneral d(&config);
    d.PerPhaseFrequency = true;
    ByteReader r(w.Data());
    d.TVectDiagram::Read(r);
    EXPECT_EQ(d.Ic.Frequency, 55);
    // Read without the flag, the same bytes leave 48 behind: the owner must set it alike.
    TVectDiagramGeneral e(&config);
    ByteReader r2(w.Data());
    e.TVectDiagram::Read(r2);
    EXPECT_EQ(r2.Remaining(), 48u);
}

TEST_F(VectDiagram, HostileStreamValues) {
    ByteWriter w;
    w.F64(NAN);  // frequency
    for (int i = 0; i < 4; ++i) WriteValueRange(w, {NAN, 0, 1e300, INFINITY});
    for (int k = 0; k < 6; ++k) {
        w.F64(k == 0 ? NAN : 1e308);
        w.F64(-INFINITY);
        w.I32(7);
        w.Zeros(64);
    }
    WriteFileString(w, "x");
    w.I32(99);  // no such coupling
    w.I32(-3);
    TVectDiagramGeneral d(&config);
    ByteReader r(w.Data());
    d.Read(r);
    EXPECT_EQ(d.Frequency, 50);
    EXPECT_EQ(d.URange.Step, 0);
    EXPECT_EQ(d.URange.Default, 0);
    EXPECT_EQ(d.Ua.Value, 0);
    EXPECT_EQ(d.Ub.Value, 125);
    EXPECT_EQ(d.Ub.Angle, 0);
    EXPECT_EQ(d.UCoupling, cmIndependent);
    EXPECT_EQ(d.ICoupling, cmIndependent);

    // Out of the test set's range the frequency is brought into it; both sides in the power
    // mode leave it to the voltages.
    ByteWriter w2;
    TVectDiagramGeneral src(&config);
    src.Frequency = 5000;
    src.UCoupling = cmPower;
    src.ICoupling = cmPower;
    src.Write(w2);
    ByteReader r2(w2.Data());
    d.Read(r2);
    EXPECT_EQ(d.Frequency, 1000);
    EXPECT_EQ(d.UCoupling, cmPower);
    EXPECT_EQ(d.ICoupling, cmIndependent);
}

TEST_F(VectDiagram, ShortStreamChangesNothing) {
    diagram->SetNominal();
    ByteWriter w;
    diagram->Write(w);
    for (size_t cut : {size_t{0}, size_t{100}, kVectDiagramBlockSize - 1}) {
        Bytes part(w.Data().begin(), w.Data().begin() + static_cast<long>(cut));
        TVectDiagramGeneral d(&config);
        d.SetRangeFromConfig(true);
        ByteReader r(part);
        EXPECT_THROW(d.Read(r), ReadError);
        EXPECT_EQ(d.Ua.Value, 0);
        EXPECT_EQ(d.Frequency, 50);
    }
}

TEST_F(VectDiagram, AssignCopiesValuesRangesNameAndUse) {
    diagram->SetNominal();
    diagram->FileName = "A";
    diagram->UCoupling = cmSequence;
    diagram->Frequency = 55;
    TVectDiagramGeneral d(&config);
    d.GeneralUse = true;
    diagram->GeneralUse = false;
    d.Assign(*diagram);
    EXPECT_EQ(d.FileName, "A");
    EXPECT_EQ(d.Frequency, 55);
    EXPECT_DOUBLE_EQ(d.Ub.Value, 57.74);
    EXPECT_EQ(d.URange, diagram->URange);
    EXPECT_EQ(d.UCoupling, cmSequence);
    EXPECT_FALSE(d.GeneralUse);
}

// ---- editing on a page -----------------------------------------------------------------------

class DiagramPage : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        diagram->SetNominal();
        diagram->OnChange = [this] { ++changes; };
        diagram->BindControls(page.Controls());
    }
    FakePage page;
    int changes = 0;
};

TEST_F(DiagramPage, BindingShowsValuesAndInstallsHandlers) {
    EXPECT_EQ(page.value[0].text, "57.74");
    EXPECT_EQ(page.angle[5].text, "150.00");
    EXPECT_EQ(page.value[3].Tag, &diagram->Ia);
    EXPECT_FALSE(page.max.enabled);
    EXPECT_TRUE(page.box.OnPaint && page.box.OnMouseMove && page.box.OnPopupItems);
    EXPECT_TRUE(page.value[2].OnExit && page.angle[4].OnReturn && page.step.OnExit);
    EXPECT_EQ(diagram->Ua.PaintBox, &page.box);

    // Currents edited as components: I1..I0 take the edits, the phases keep the picture.
    diagram->IInputMode = vimSequence;
    diagram->BindControls(page.Controls(false));
    EXPECT_EQ(page.value[3].Tag, &diagram->I1);
    EXPECT_EQ(diagram->Ia.ValueEdit, nullptr);
    EXPECT_EQ(diagram->Ia.PaintBox, &page.box);
    EXPECT_EQ(diagram->I1.PaintBox, nullptr);
    EXPECT_FALSE(page.box.OnPopupItems);
}

TEST_F(DiagramPage, SelectingAnEditSetsTheSliderAndLabels) {
    diagram->SelectEdit(&page.value[4]);
    EXPECT_EQ(page.value[4].color, clYellow);
    EXPECT_EQ(page.slider.CurrentEdit, &page.value[4]);
    EXPECT_EQ(page.positionLabel.text, "Ib");
    EXPECT_FALSE(page.positionAngleLabel.visible);
    EXPECT_EQ(page.positionLabel.color, diagram->Ib.Color);
    EXPECT_EQ(page.max.text, "25.000");
    EXPECT_EQ(page.position.text, "5.000");
    EXPECT_EQ(page.bar.Max, 25000);
    EXPECT_EQ(page.bar.Start, 5000);

    diagram->SelectEdit(&page.angle[1]);
    EXPECT_EQ(page.value[4].color, clWindow);  // the previous edit gets its colour back
    EXPECT_EQ(page.positionLabel.text, "b");
    EXPECT_TRUE(page.positionAngleLabel.visible);
    EXPECT_EQ(page.bar.Min, -360000);
    EXPECT_EQ(page.step.text, "1.00");

    diagram->UInputMode = vimPower;
    diagram->BindControls(page.Controls());
    diagram->SelectEdit(&page.angle[2]);
    EXPECT_EQ(page.positionLabel.text, "Qc");
    EXPECT_FALSE(page.positionAngleLabel.visible);

    FakeEdit stranger;
    diagram->SelectEdit(&stranger);  // not an edit of this diagram
    EXPECT_EQ(diagram->CurrentEdit, &page.angle[2]);
}

TEST_F(DiagramPage, TypedValuesAreAppliedOrRefused) {
    diagram->UCoupling = cmThreePhase;
    diagram->SelectEdit(&page.value[1]);
    page.value[1].Type("100");
    EXPECT_EQ(diagram->Ub.Value, 100);
    EXPECT_EQ(diagram->Ua.Value, 100);  // coupled
    EXPECT_EQ(page.value[0].text, "100.00");
    EXPECT_DOUBLE_EQ(diagram->Ub.PrevValue, 57.74);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(diagram->Updating);

    page.value[1].Type("abc");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
    EXPECT_EQ(page.value[1].text, "100");  // the old number back
    EXPECT_EQ(diagram->Ub.Value, 100);
    EXPECT_EQ(changes, 1);

    page.value[1].Type("100.00004");  // no change
    EXPECT_EQ(changes, 1);

    diagram->SelectEdit(&page.angle[1]);
    page.angle[1].text = "-100";
    page.angle[1].OnReturn();
    EXPECT_EQ(diagram->Ub.Angle, -100);
    EXPECT_EQ(diagram->Uc.Angle, -220);
    EXPECT_EQ(diagram->Ua.Angle, 20);
}

TEST_F(DiagramPage, StepEditValidatesAndSetsTheInputSet) {
    diagram->SelectEdit(&page.value[0]);
    page.step.Type("5");
    EXPECT_EQ(diagram->URange.Step, 5);
    EXPECT_EQ(diagram->Uc.ValueRange.Step, 5);
    EXPECT_EQ(diagram->U1.ValueRange.Step, 1);  // not the set being edited
    EXPECT_EQ(page.bar.Step, 5000);

    page.step.Type("200");  // above the 125 V maximum
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Значение не может быть больше, чем 125.00");
    EXPECT_EQ(diagram->URange.Step, 125);
    EXPECT_EQ(page.step.text, "125.00");

    diagram->SelectEdit(&page.angle[4]);
    page.step.Type("15");
    EXPECT_EQ(diagram->IAngleRange.Step, 15);
    EXPECT_EQ(diagram->Ia.AngleRange.Step, 15);
    EXPECT_EQ(diagram->UAngleRange.Step, 1);

    diagram->IInputMode = vimPower;
    diagram->BindControls(page.Controls());
    diagram->SelectEdit(&page.value[3]);
    page.step.Type("10");
    EXPECT_EQ(diagram->PowersI.C.ValueRange.Step, 10);
    EXPECT_EQ(diagram->IRange.Step, 0.1);  // a power step stays with the power set
}

TEST_F(DiagramPage, SliderMovesCoupleOnlyWhenMadeByTheUser) {
    diagram->UCoupling = cmSinglePhase;
    diagram->SelectEdit(&page.value[0]);
    page.bar.SetPosition(60000);  // a move made by code
    EXPECT_EQ(diagram->Ua.Value, 60);
    EXPECT_EQ(page.value[0].text, "60.00");
    EXPECT_EQ(page.position.text, "60.00");
    EXPECT_DOUBLE_EQ(diagram->Ub.Value, 57.74);  // not coupled

    // The user drags the thumb to the right end.
    page.bar.MouseDown(page.bar.Thumb.Left + 3, 5, false, false);
    page.bar.MouseMove(1000, 5);
    page.bar.MouseUp(1000, 5);
    EXPECT_EQ(diagram->Ua.Value, 125);
    EXPECT_EQ(diagram->Ub.Value, 125);
    EXPECT_EQ(diagram->Uc.Value, 125);
}

TEST_F(DiagramPage, DraggingTurnsAndStretchesThePhasor) {
    // Scale (150 - 30) / 125 px per V: Ua's tip at 57.74 V lies at x = 150 + 55.
    const int tipX = 150 + static_cast<int>(std::lround(57.74 * 120 / 125));
    page.box.OnMouseMove(tipX, 150, {});
    EXPECT_EQ(page.box.cursor, TVectCursor::SizeAll);
    page.box.OnMouseMove(10, 10, {});
    EXPECT_EQ(page.box.cursor, TVectCursor::Cross);

    page.box.OnMouseDown(tipX + 1, 149, {});
    ASSERT_EQ(diagram->Dragged, &diagram->Ua);
    page.box.OnMouseMove(150, 150 - 96, {});  // straight up, 96 px = 100 V
    EXPECT_EQ(diagram->Ua.Value, 100);
    EXPECT_EQ(diagram->Ua.Angle, 90);
    page.box.OnMouseMove(150 + 48, 150, {false, true, false});  // Alt: the angle only
    EXPECT_EQ(diagram->Ua.Value, 100);
    EXPECT_EQ(diagram->Ua.Angle, 0);
    page.box.OnMouseMove(150, 150 + 24, {false, false, true});  // Ctrl: the magnitude only
    EXPECT_EQ(diagram->Ua.Value, 25);
    EXPECT_EQ(diagram->Ua.Angle, 0);
    page.box.OnMouseMove(299, 150, {});  // outside the circle: cut at the maximum
    EXPECT_EQ(diagram->Ua.Value, 125);
    page.box.OnMouseUp(299, 150, {});
    EXPECT_EQ(diagram->Dragged, nullptr);
    EXPECT_EQ(changes, 4);

    // A phasor of magnitude 0 has no tip to grab.
    diagram->Ub.SetValue(0);
    page.box.OnMouseDown(150, 150, {});
    EXPECT_EQ(diagram->Dragged, nullptr);
}

TEST_F(DiagramPage, PopupRadioItemsAndPowerSwitch) {
    auto items = page.box.OnPopupItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].Caption, "Без отображения");
    EXPECT_TRUE(items[0].Checked && items[0].Radio);
    EXPECT_EQ(items[4].Caption, "-");
    EXPECT_EQ(items[5].Caption, "P,Q, S");
    EXPECT_FALSE(items[5].Radio);
    const int before = page.box.invalidations;
    page.box.OnPopupClick(2);
    page.box.OnPopupClick(5);
    items = page.box.OnPopupItems();
    EXPECT_FALSE(items[0].Checked);
    EXPECT_TRUE(items[2].Checked);
    EXPECT_TRUE(items[5].Checked);
    EXPECT_EQ(diagram->DisplayMode, 2);
    EXPECT_TRUE(diagram->ShowPower);
    page.box.OnPopupClick(3);
    EXPECT_TRUE(diagram->ShowPower);  // the power item is independent of the radio group
    EXPECT_EQ(page.box.invalidations, before + 3);
}

TEST_F(DiagramPage, DiagramsTakingTurnsOnOnePageRebindTheirHandlers) {
    TVectDiagramGeneral other(&config);
    other.SetRangeFromConfig(true);
    FakePage second;
    TVectDiagramControls c = second.Controls();
    c.PaintBox = &page.box;  // the picture and slider are shared, the edits are not
    c.Slider = &page.slider;
    other.BindControls(c);
    page.box.OnPopupClick(1);
    EXPECT_EQ(other.DisplayMode, 1);
    EXPECT_EQ(diagram->DisplayMode, 0);
    diagram->RebindControls();
    page.box.OnPopupClick(2);
    EXPECT_EQ(diagram->DisplayMode, 2);
    EXPECT_EQ(other.DisplayMode, 1);
}

TEST_F(DiagramPage, ControlsOutlivingTheDiagramCallNothing) {
    diagram.reset();
    page.box.OnMouseDown(150, 150, {});
    page.value[0].Type("10");
    RecordingCanvas c;
    EXPECT_FALSE(page.box.OnPaint(c, 300, 300));
}

TEST_F(DiagramPage, PrimarySwitchWithCurrentsAsComponents) {
    // Secondary: 10 A symmetric currents edited as components.
    for (int k = 3; k < 6; ++k) diagram->Phase(k).SetValue(10);
    diagram->IInputMode = vimSequence;
    diagram->ICoupling = cmSequence;
    diagram->UpdateDerivedVectors();
    diagram->BindControls(page.Controls());
    diagram->SelectEdit(&page.value[3]);
    EXPECT_NEAR(diagram->I1.Value, 10, 1e-9);

    MakePrimary(1.1, 0.2);
    diagram->SwitchPrimarySecondary(true);
    EXPECT_NEAR(diagram->I1.Value, 2, 1e-9);
    EXPECT_NEAR(diagram->Ia.Value, 2, 1e-9);
    EXPECT_NEAR(diagram->IRange.Max, 5, 1e-9);
    EXPECT_EQ(page.unit[3].text, "кА");
    EXPECT_EQ(page.max.text, "5.000");  // reselected in the new units

    config.Primary = false;
    diagram->SwitchPrimarySecondary(true);
    EXPECT_NEAR(diagram->I1.Value, 10, 1e-9);
    // Derived within the secondary ranges, not cut at the primary maximum of 5.
    EXPECT_NEAR(diagram->Ib.Value, 10, 1e-9);
    EXPECT_NEAR(diagram->Ib.Angle, -90, 1e-9);
    EXPECT_EQ(diagram->IRange.Max, 25);
    EXPECT_DOUBLE_EQ(diagram->Ua.Value, 57.74);  // phases edited directly: scaled and back
}

TEST_F(DiagramPage, PrimarySwitchWithVoltagesFromPowers) {
    diagram->UInputMode = vimPower;
    diagram->UCoupling = cmPower;
    diagram->UpdateDerivedVectors();
    diagram->BindControls(page.Controls());
    const double p = diagram->PowersU.A.Value;
    MakePrimary(2, 0.5);
    diagram->SwitchPrimarySecondary(false);
    EXPECT_NEAR(diagram->PowersU.A.Value, p, 1e-9);  // KS = 1
    EXPECT_NEAR(diagram->Ia.Value, 2.5, 1e-9);       // the currents' own set, 5 A to 2.5 kA
    // Ua from P, Q and the current in kA: 57.74 V x 2 = 115.47 kV at 0 degrees.
    EXPECT_NEAR(diagram->Ua.Value, 115.47, 0.02);
    EXPECT_NEAR(diagram->Ua.Angle, 0, 0.01);
}

TEST_F(DiagramPage, AChangeTakenBackAtALimitSaysSoUntilAChangeGoesThrough) {
    // Voltages as components: U0 of 80 V would drive Ua past its 125 V maximum.
    diagram->UCoupling = cmSequence;
    diagram->UInputMode = vimSequence;
    diagram->UpdateDerivedVectors();
    diagram->BindControls(page.Controls());
    const auto notices = [&] {
        RecordingCanvas c(300, 300);
        diagram->PaintPicture(c, 300, 300);
        const auto texts = c.Texts();
        return std::count(texts.begin(), texts.end(), std::string(kCouplingUndoneText));
    };
    EXPECT_EQ(notices(), 0);

    diagram->SelectEdit(&page.value[2]);
    page.value[2].Type("80");
    EXPECT_EQ(diagram->U0.Value, 0);  // taken back ...
    EXPECT_EQ(notices(), 1);          // ... and said on the picture
    {
        // The notice's frame leaves the axis label it stands under readable.
        RecordingCanvas c(300, 300);
        diagram->PaintPicture(c, 300, 300);
        std::optional<TRect> label, frame;
        for (const RecordingCanvas::Op& op : c.Ops()) {
            if (op.kind == RecordingCanvas::OpKind::Text && op.text == "90°") {
                const TSize size = c.TextExtent(op.text);
                label = TRect{op.points[0].x, op.points[0].y, op.points[0].x + size.cx,
                              op.points[0].y + size.cy};
            }
            if (op.kind == RecordingCanvas::OpKind::Rectangle && op.pen.color == clRed)
                frame = op.rect;
        }
        ASSERT_TRUE(label && frame);
        EXPECT_TRUE(frame->top >= label->bottom || frame->bottom <= label->top ||
                    frame->left >= label->right || frame->right <= label->left);
    }
    TReportMetafile metafile;  // the protocol's picture never carries it
    diagram->DrawToMetafile(300, 300, metafile);
    for (const TMetaOp& op : metafile.Ops) EXPECT_NE(op.text, kCouplingUndoneText);

    page.value[2].Type("10");  // a change that goes through
    EXPECT_EQ(diagram->U0.Value, 10);
    EXPECT_EQ(notices(), 0);
}

// ---- painting --------------------------------------------------------------------------------

TEST_F(DiagramPage, PictureTextsFollowTheDisplayMode) {
    Settings.StoredConfigGraph.GridVisible = false;
    RecordingCanvas c(300, 300);
    ASSERT_TRUE(diagram->PaintPicture(c, 300, 300));
    EXPECT_EQ(c.Texts(), (std::vector<std::string>{"0°", "180°", "90°", "-90°"}));
    EXPECT_EQ(c.OpsOf(RecordingCanvas::OpKind::Ellipse).size(), 1u);

    diagram->DisplayMode = 1;
    diagram->ShowPower = true;
    Settings.StoredConfigGraph.GridVisible = true;
    c.Clear();
    diagram->PaintPicture(c, 300, 300);
    EXPECT_EQ(c.OpsOf(RecordingCanvas::OpKind::Ellipse).size(), 4u);
    const auto texts = c.Texts();
    auto has = [&](const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    };
    EXPECT_TRUE(has("Ua=57.74 В 0.00 °"));
    EXPECT_TRUE(has("Ic=5.000 А 150.00 °"));
    // Phase a: 57.74 V x 5 A at -30 degrees.
    EXPECT_TRUE(has("Sa=250.0 -j 144.4 ВА"));
    EXPECT_TRUE(has("Sa=288.7 ВА -30.0 °"));
    EXPECT_TRUE(has("S=750.1 -j 433.1 ВА"));

    diagram->DisplayMode = 2;
    c.Clear();
    diagram->PaintPicture(c, 300, 300);
    const auto line = c.Texts();
    EXPECT_NE(std::find(line.begin(), line.end(), "Uab=100.01 В 30.00 °"), line.end());

    diagram->Updating = true;
    EXPECT_FALSE(diagram->PaintPicture(c, 300, 300));
    const int before = page.box.invalidations;
    diagram->Paint();
    EXPECT_EQ(page.box.invalidations, before);
}

TEST_F(DiagramPage, NamesOfShortPhasorsCoverNoOtherName) {
    // Each phase in a colour of its own, a hundredth of its range long, each current in phase
    // with its voltage: the six names crowd round the centre.
    const TColor colours[6] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};
    for (int k = 0; k < 6; ++k) {
        TVector& v = diagram->Phase(k);
        v.SetColor(colours[k]);
        v.SetValue(v.ValueRange.Max / 100);
        v.SetAngle(-120.0 * (k % 3));
    }
    // The box of the strokes of each colour but the first (the phasor's line).
    const auto nameBoxes = [&](const std::vector<RecordingCanvas::Op>& lines) {
        std::vector<TRect> boxes;
        for (TColor colour : colours) {
            TRect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
            bool shaft = true;
            for (const auto& op : lines) {
                if (op.pen.color != colour) continue;
                if (std::exchange(shaft, false)) continue;
                for (TPoint p : op.points) {
                    box.left = std::min(box.left, p.x);
                    box.top = std::min(box.top, p.y);
                    box.right = std::max(box.right, p.x + 1);
                    box.bottom = std::max(box.bottom, p.y + 1);
                }
            }
            EXPECT_LT(box.left, box.right) << colour;
            boxes.push_back(box);
        }
        return boxes;
    };
    const auto expectApart = [](const std::vector<TRect>& boxes) {
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b) {
                const TRect &p = boxes[a], &q = boxes[b];
                EXPECT_FALSE(p.left < q.right && q.left < p.right && p.top < q.bottom &&
                             q.top < p.bottom)
                    << a << " " << b;
            }
    };
    Settings.StoredConfigGraph.GridVisible = false;
    RecordingCanvas screen(300, 300);
    ASSERT_TRUE(diagram->PaintPicture(screen, 300, 300));
    expectApart(nameBoxes(screen.OpsOf(RecordingCanvas::OpKind::Line)));

    // The protocol picture, in the report colours: one colour per phase there as well.
    for (int k = 0; k < 6; ++k) Settings.ReportColors[static_cast<size_t>(k)] = colours[k];
    TReportMetafile meta;
    diagram->DrawToMetafile(240, 240, meta);
    std::vector<RecordingCanvas::Op> lines;
    for (const TMetaOp& op : meta.Ops)
        if (op.kind == TMetaOp::Line) {
            RecordingCanvas::Op line;
            line.points = op.points;
            line.pen = op.pen;
            lines.push_back(line);
        }
    expectApart(nameBoxes(lines));

    // Phasors of their full length keep their names 12 px beyond the tips.
    diagram->SetNominal();
    for (double gap : diagram->CaptionGaps(300, 300, false)) EXPECT_EQ(gap, TVector::kCaptionGap);
}

TEST_F(DiagramPage, ProtocolPictureInReportColoursThenScreenColoursBack) {
    Settings.ReportColors[0] = 0x0A0B0C;
    const TColor screen = diagram->Ua.Color;
    diagram->DisplayMode = 3;
    TReportMetafile meta;
    diagram->DrawToMetafile(240, 240, meta);
    EXPECT_EQ(meta.Width, 240);
    bool reportColour = false, sequence = false;
    for (const TMetaOp& op : meta.Ops) {
        reportColour = reportColour || (op.kind == TMetaOp::Line && op.pen.color == 0x0A0B0C);
        sequence = sequence || op.text == "U1=57.74 В 0.00 °";
    }
    EXPECT_TRUE(reportColour);
    EXPECT_TRUE(sequence);
    EXPECT_EQ(diagram->Ua.Color, screen);
    EXPECT_FALSE(diagram->Ua.Locked);
    EXPECT_EQ(page.box.invalidations, 0);  // no repaint asked for on the way
}

}  // namespace
