// The AC and DC ramp pages of the chain: the start and end diagrams taking turns on the shared
// picture and slider, "U, I = 0", the speeds and frequencies with their limits, the ramp mode
// and the signs of the DC ramp.

#include <QComboBox>
#include <QPushButton>

#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "tests/testsys/testwin/ui/chain/ChainFixture.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/testwin/ui/SignBox.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// Drives the AC and DC ramp pages through their widgets and checks the ramp objects behind them.
// Input goes in by typed edits, mouse events and signals emitted by hand, and the results are read
// from object.rampAC or object.rampDC and from the texts on the window. Each fixture brings its
// page up first, which leaves the start diagram active. Entering an edit of the other set moves
// the shared controls there, so the order of the Enter calls decides which diagram a later slider,
// picture or button action changes. Combo boxes need an emitted activated signal, because
// setCurrentIndex alone does not raise it.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class RampAC : public ChainWindow {
protected:
    // Tests begin with the first start edit entered, so one that needs the end diagram must enter
    // an end edit itself.
    void SetUp() override {
        ChainWindow::SetUp();
        ShowPage(window->pageGenAC);
    }
};

TEST_F(RampAC, StartAndEndTakeTurnsOnTheSharedControls) {
    TRegimGeneratorAC& r = object.rampAC;
    // Showing the page entered the first start edit.
    EXPECT_EQ(window->ActiveRampDiagram, 1);
    EXPECT_EQ(r.StartDiagram->CurrentEdit, static_cast<TVectEdit*>(window->StartSet.Value[0]));
    TypeEnter(window->StartSet.Value[0], "20");
    EXPECT_EQ(r.StartDiagram->Ua.Value, 20);
    EXPECT_EQ(r.StartDiagram->Uc.Value, 20);  // symmetric: the phases follow
    EXPECT_FALSE(window->StartSet.Value[0]->styleSheet().isEmpty());  // yellow

    // Moves the shared controls from the start diagram (1) to the end diagram (2), with Ub as the
    // quantity the slider writes.
    Enter(window->EndSet.Value[1]);
    EXPECT_EQ(window->ActiveRampDiagram, 2);
    EXPECT_TRUE(window->StartSet.Value[0]->styleSheet().isEmpty());  // back to normal
    EXPECT_EQ(window->lbPosition1->text().toStdString(), "Ub");
    // The slider counts in thousandths, so position 30000 gives 30. The start Ub keeps the 20 it
    // took from Ua in symmetric mode.
    window->sbGenAC->Bar().SetPosition(30000);
    EXPECT_DOUBLE_EQ(r.EndDiagram->Ub.Value, 30);
    EXPECT_EQ(r.StartDiagram->Ub.Value, 20);
    // The picture is the end diagram's: dragging its Ua tip turns the end diagram's Ua.
    const TPoint tip = r.EndDiagram->Ua.Tip(321, 321, 30);
    QTest::mousePress(window->pbVectDiagram1, Qt::LeftButton, {}, QPoint(tip.x, tip.y));
    // The picture is 321 pixels wide, so x = 160 is its centre column. A tip dragged to (160, 40)
    // points straight up, which gives exactly 90 degrees.
    QTest::mouseMove(window->pbVectDiagram1, QPoint(160, 40));
    QTest::mouseRelease(window->pbVectDiagram1, Qt::LeftButton, {}, QPoint(160, 40));
    EXPECT_EQ(r.EndDiagram->Ua.Angle, 90);
    EXPECT_EQ(r.StartDiagram->Ua.Angle, 0);
    EXPECT_FALSE(GrabToPng(*window->pageGenAC, "chain_ramp_ac_end.png").empty());
}

TEST_F(RampAC, ZeroButtonKeepsTheSymmetricAngles) {
    TRegimGeneratorAC& r = object.rampAC;
    r.StartDiagram->SetNominal();
    // In symmetric mode the button clears the values but leaves the phase angles, so Ub stays at
    // -120 and Ic at 150.
    QTest::mouseClick(window->btNull, Qt::LeftButton);
    EXPECT_EQ(r.StartDiagram->Ub.Value, 0);
    EXPECT_EQ(r.StartDiagram->Ub.Angle, -120);
    EXPECT_EQ(r.StartDiagram->Ic.Angle, 150);

    // The chosen mode must reach the diagrams themselves, since the same button now clears the
    // angles along with the values.
    Choose(window->cbRegim, rmIndependent);
    EXPECT_EQ(r.EndDiagram->RampMode, rmIndependent);
    EXPECT_EQ(r.CurrentDiagram->RampMode, rmIndependent);
    QTest::mouseClick(window->btNull, Qt::LeftButton);
    EXPECT_EQ(r.StartDiagram->Ub.Angle, 0);
    EXPECT_EQ(r.StartDiagram->Ic.Angle, 0);
    EXPECT_EQ(r.EndDiagram->Ua.Value, 57.74);  // only the active diagram

    // With no diagram active only the current coordinates go to zero.
    r.CurrentDiagram->SetNominal();
    // Set directly to reach the state with neither the start (1) nor the end (2) diagram active.
    window->ActiveRampDiagram = 0;
    QTest::mouseClick(window->btNull, Qt::LeftButton);
    EXPECT_EQ(r.CurrentDiagram->Ia.Value, 0);
    // The mode is still independent here, so the angle is expected at 0 as well as the value.
    EXPECT_EQ(r.CurrentDiagram->Ib.Angle, 0);
}

TEST_F(RampAC, SymmetricModeMakesBothDiagramsSymmetric) {
    TRegimGeneratorAC& r = object.rampAC;
    // Independent mode lets Ub take 33 while Ua keeps 57.74. Without this step the phases would
    // already be equal and the switch back would prove nothing.
    Choose(window->cbRegim, rmIndependent);
    Enter(window->EndSet.Value[1]);
    TypeEnter(window->EndSet.Value[1], "33");
    EXPECT_EQ(r.EndDiagram->Ua.Value, 57.74);
    Choose(window->cbRegim, rmSymmetric);
    EXPECT_EQ(r.EndDiagram->Ub.Value, r.EndDiagram->Ua.Value);
}

TEST_F(RampAC, SpeedsAndFrequenciesKeepToTheirLimits) {
    TRegimGeneratorAC& r = object.rampAC;
    // 0.001 lies below the minimum of 0.01, so the user gets a message, and both the stored speed
    // and the edit's text end at the limit.
    TypeEnter(window->edSpeed[0], "0.001");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 0.01"});
    EXPECT_EQ(r.dUdt, 0.01);
    EXPECT_EQ(window->edSpeed[0]->text().toStdString(), "0.01");
    TypeEnter(window->edSpeed[4], "2.5");
    EXPECT_EQ(r.dFdt, 2.5);
    // Text that is not a number must not reach the speed, which reads 1.0 afterwards.
    TypeEnter(window->edSpeed[3], "x");
    EXPECT_EQ(r.dPhiIdt, 1.0);

    // Texts() is compared as a whole list, so the earlier minimum message has to go before the
    // frequency check.
    messages.Clear();
    TypeEnter(window->EndSet.Frequency, "1500");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значення не може бути більше, ніж 1000.00"});
    EXPECT_EQ(r.EndDiagram->Frequency, 1000);
    EXPECT_EQ(window->EndSet.Frequency->text().toStdString(), "1000.00");
    EXPECT_EQ(r.StartDiagram->Frequency, 50);
    emit window->EndSet.Spin->upClick();  // above the maximum: nothing
    EXPECT_EQ(r.EndDiagram->Frequency, 1000);
    // Each set's spin button works on its own diagram. One step is 0.1 Hz, so 50 becomes 49.9 and
    // shows as 49.90.
    emit window->StartSet.Spin->downClick();
    EXPECT_DOUBLE_EQ(r.StartDiagram->Frequency, 49.9);
    EXPECT_EQ(window->StartSet.Frequency->text().toStdString(), "49.90");
}

TEST_F(RampAC, AStartEditAfterARunBringsBackEditing) {
    TRegimGeneratorAC& r = object.rampAC;
    r.CurrentDiagram->SetNominal();
    // Together with the nominal current values and the time text, this builds the state a finished
    // run leaves behind, so that every later check sees a real change.
    window->DisableRampEditing();
    window->pnTimeGenAC->setText("3.200 c");
    // Entering one start edit has to undo all of it: the controls come back, the time is cleared
    // and the current diagram drops to zero.
    Enter(window->StartSet.Angle[2]);
    EXPECT_TRUE(window->pbVectDiagram1->isEnabled());
    EXPECT_TRUE(window->btNull->isEnabled());
    EXPECT_TRUE(window->edStep1->isEnabled());
    EXPECT_TRUE(window->pnTimeGenAC->text().isEmpty());
    EXPECT_EQ(r.CurrentDiagram->Uc.Value, 0);
    EXPECT_EQ(r.CurrentDiagram->Ic.Angle, 0);
    EXPECT_EQ(window->CurrentSet.Value[2]->text().toStdString(), "0.00");
}

class RampDC : public ChainWindow {
protected:
    // The ramp kind is set before the page is shown for it, and pending events are then delivered
    // so that the test body sees the page settled.
    void SetUp() override {
        ChainWindow::SetUp();
        object.config.CurrentKindRamp = 1;
        window->ShowCurrentKindRamp(true);
        QApplication::processEvents();
    }
};

TEST_F(RampDC, SignOfTheStartUbFlipsTheWholeSymmetricGroup) {
    TRegimGeneratorDC& r = object.rampDC;
    EXPECT_EQ(window->ActiveRampDiagramDC, 1);
    TypeEnter(window->StartSetDC.Value[0], "40");
    EXPECT_EQ(r.StartDiagram->Uc->Value, 40);
    QTest::mouseDClick(window->StartSetDC.Sign[1], Qt::LeftButton);
    // Indices 0 to 2 are the voltages. The double click on Ub turns all three, while the currents
    // form a group of their own and Ia keeps its sign.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.StartDiagram->Vectors()[i]->Sign, -1) << i;
    EXPECT_EQ(r.StartDiagram->Ia->Sign, 1);
    EXPECT_EQ(window->edPair_d[0]->text().toStdString(), "0.00");
    EXPECT_EQ(window->lbValue_d->text().toStdString(), "Ub");

    // A sign of the end set makes the end diagram the active one.
    QTest::mouseDClick(window->EndSetDC.Sign[4], Qt::LeftButton);
    EXPECT_EQ(window->ActiveRampDiagramDC, 2);
    // Index 4 is Ib, as the currents start at 3. Ic turning as well shows that the end set's
    // currents flip as one group.
    EXPECT_EQ(r.EndDiagram->Ic->Sign, -1);
    EXPECT_EQ(r.StartDiagram->Ib->Sign, 1);
    // The current set's boxes do not react.
    QTest::mouseDClick(window->CurrentSetDC.Sign[0], Qt::LeftButton);
    EXPECT_EQ(r.CurrentDiagram->Ua->Sign, 1);
    EXPECT_FALSE(GrabToPng(*window->pageGenDC, "chain_ramp_dc_signs.png").empty());
}

TEST_F(RampDC, ZeroButtonAlsoZeroesTheCurrentValues) {
    TRegimGeneratorDC& r = object.rampDC;
    Enter(window->EndSetDC.Value[3]);
    r.CurrentDiagram->SetNominal();
    // A negative sign beforehand makes the reset to 1 visible. The button clears signs as well as
    // values in the current diagram.
    r.CurrentDiagram->Ib->SetSign(-1);
    QTest::mouseClick(window->btNull_d, Qt::LeftButton);
    EXPECT_EQ(r.EndDiagram->Ia->Value, 0);
    EXPECT_EQ(r.CurrentDiagram->Ua->Value, 0);
    EXPECT_EQ(r.CurrentDiagram->Ib->Sign, 1);
    EXPECT_EQ(window->CurrentSetDC.Value[1]->text().toStdString(), "0.00");
}

TEST_F(RampDC, SpeedsAndMode) {
    TRegimGeneratorDC& r = object.rampDC;
    TypeEnter(window->eddIdt_d, "0.001");
    EXPECT_EQ(r.dIdt, 0.01);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 0.01"});
    TypeEnter(window->eddUdt_d, "12.345");
    // Speeds are kept to two decimals, so 12.345 is rounded up to 12.35.
    EXPECT_EQ(r.dUdt, 12.35);
    Choose(window->cbRegim_d, rmdcIndependent);
    EXPECT_EQ(r.StartDiagram->RampMode, rmdcIndependent);
    EXPECT_EQ(r.EndDiagram->RampMode, rmdcIndependent);
}

}  // namespace
