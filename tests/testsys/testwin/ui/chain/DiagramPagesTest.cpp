// The AC and DC diagram pages of the chain: values typed, moved with the slider and dragged on
// the picture reach the window's diagrams; the frequency edit and its spin button keep to the
// test set's limits; the Configuration page's ranges reach the diagrams; against the emulated
// test set the Start button puts the diagram on the outputs and later edits follow live.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "tests/support/AwaitEvent.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "tests/testsys/testwin/ui/chain/ChainFixture.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/testwin/ui/SignBox.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

using DiagramPages = ChainWindow;

// Qt emits activated only for a user's pick, so setCurrentIndex alone would change the shown item
// without running the slots on that signal. The signal is therefore emitted by hand, after the
// index is set.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Each way of entering a value ends in the same diagram object, so the test reads the diagram
// after every input and the edit's text where the input did not come from that edit.
TEST_F(DiagramPages, ACValuesTypedSlidAndDragged) {
    ShowPage(window->pageVectorsAC);
    TVectDiagramGeneral& d = object.vect;
    // The edit arrays run through the voltages and then the currents: index 0 is Ua, 2 is Uc, 3 is
    // Ia and 5 is Ic.
    TypeEnter(window->edValue[2], "70");
    EXPECT_EQ(d.Uc.Value, 70);
    TypeEnter(window->edAngle[3], "45");
    EXPECT_EQ(d.Ia.Angle, 45);

    // The slider drives the edit entered last.
    Enter(window->edValue[0]);
    EXPECT_EQ(window->lbPosition->text().toStdString(), "Ua");
    // The slider counts in thousandths, so 80000 stands for 80. The drag is allowed 0.5 of error,
    // which is why the edit is then compared with the value actually reached and not with 80.
    DragSlider(window->sbVectDiagram, 80000);
    EXPECT_NEAR(d.Ua.Value, 80, 0.5);
    EXPECT_EQ(window->edValue[0]->text().toStdString(), FormatFixed(d.Ua.Value, 2));

    // Ua's tip dragged straight up: 90 degrees.
    const TPoint tip = d.Ua.Tip(376, 376, 30);
    // The drag has to begin on the tip of the vector, so its place is computed from the diagram.
    // It depends on the magnitude the slider has just left.
    QTest::mouseMove(window->pbVectDiagram, QPoint(tip.x, tip.y));
    QTest::mousePress(window->pbVectDiagram, Qt::LeftButton, {}, QPoint(tip.x, tip.y));
    QTest::mouseMove(window->pbVectDiagram, QPoint(188, 100));
    QTest::mouseRelease(window->pbVectDiagram, Qt::LeftButton, {}, QPoint(188, 100));
    // The drop point shares the centre's x of 188, so the direction is exactly vertical and the
    // angle can be compared without a tolerance.
    EXPECT_EQ(d.Ua.Angle, 90);
    // The radius for the full range is 376 / 2 - 30 = 158 pixels. The drop point is 188 - 100 = 88
    // pixels above the centre, so a range of 100 would give 88 * 100 / 158 = 55.70.
    EXPECT_NEAR(d.Ua.Value, 88.0 * d.URange.Max / 158, 0.01);
    EXPECT_EQ(window->edAngle[0]->text().toStdString(), "90.00");
    EXPECT_FALSE(GrabToPng(*window->gbVectDiagram, "chain_vectors_ac_dragged.png").empty());
}

TEST_F(DiagramPages, ACFrequencyKeepsToTheTestSetsLimits) {
    TVectDiagramGeneral& d = object.vect;
    EXPECT_EQ(window->edFVD->text().toStdString(), "50.00");
    // A number below the limit is reported and replaced by the limit itself, in the diagram and in
    // the edit. Text that is no number gets another message and leaves the frequency as it was.
    TypeEnter(window->edFVD, "0.5");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 1.00"});
    EXPECT_EQ(d.Frequency, 1.0);
    EXPECT_EQ(window->edFVD->text().toStdString(), "1.00");
    messages.Clear();
    TypeEnter(window->edFVD, "abc");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
    EXPECT_EQ(d.Frequency, 1.0);

    // The value is put straight into the diagram, and the button steps from there and not from the
    // edit's text. One step down would give 0.95, and such a step is dropped whole: the result is
    // 1.05, not the limit 1.00.
    d.Frequency = 1.05;
    emit window->sbFVD->downClick();  // would fall below 1 Hz
    EXPECT_EQ(d.Frequency, 1.05);
    emit window->sbFVD->upClick();
    // 1.05 + 0.1 is not exact in binary, so the sum is compared with DOUBLE_EQ, while the values a
    // refused step leaves alone are compared exactly.
    EXPECT_DOUBLE_EQ(d.Frequency, 1.15);
    EXPECT_EQ(window->edFVD->text().toStdString(), "1.15");
    // The step comes from the configuration. With 0.5 the next value would be 1000.1, beyond the
    // upper limit, so the frequency stays at 999.6. The old step of 0.1 would still have fitted.
    object.config.FreqDeviation = 0.5;
    d.Frequency = 999.6;
    emit window->sbFVD->upClick();
    EXPECT_EQ(d.Frequency, 999.6);
}

TEST_F(DiagramPages, ConfigurationRangesReachTheDiagrams) {
    ShowPage(window->pageConfig);
    window->edRange[reUmax]->setText("100");
    // setText does not emit editingFinished, so the signal that makes the page take the new range
    // is emitted here.
    emit window->edRange[reUmax]->editingFinished();
    EXPECT_EQ(object.config.RangeAC.URange.Max, 100);
    EXPECT_EQ(object.vect.URange.Max, 100);
    EXPECT_EQ(object.rampAC.StartDiagram->URange.Max, 100);
    EXPECT_EQ(object.rampAC.EndDiagram->URange.Max, 100);
    // The ramp's start and end diagrams follow the configured range, but its current diagram keeps
    // the maximum of the device table.
    EXPECT_EQ(object.rampAC.CurrentDiagram->URange.Max, DeviceRangeTable.UMaxAC);

    // This range belongs to the DC side: it reaches the direct diagram and the DC ramp, and the AC
    // maximum set above must survive it.
    window->edRange[reImaxC]->setText("4");
    emit window->edRange[reImaxC]->editingFinished();
    EXPECT_EQ(object.direct.IRange.Max, 4);
    EXPECT_EQ(object.rampDC.StartDiagram->IRange.Max, 4);
    EXPECT_EQ(object.rampDC.CurrentDiagram->IRange.Max, DeviceRangeTable.IMaxDC);
    EXPECT_EQ(object.vect.URange.Max, 100);
}

TEST_F(DiagramPages, DCValuesSignsAndModes) {
    // Kind 1 is DC. The field only records the choice; ShowCurrentKindAC then brings up the page,
    // and the events are processed before the focus is read.
    object.config.CurrentKindDiagram = 1;
    window->ShowCurrentKindAC(true);
    QApplication::processEvents();
    TDiagramDirect& d = object.direct;
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->edValueD[0]));
    TypeEnter(window->edValueD[0], "87.5");
    EXPECT_DOUBLE_EQ(d.Ua->Value, 87.5);
    EXPECT_EQ(window->lbPositionD->text().toStdString(), "Ua");

    // Coupling the three voltages copies Ua's value to the others at once, so Uc reads 87.5
    // although nothing was typed into its edit.
    Choose(window->cbRegimUD, cmdcABC);
    EXPECT_EQ(d.UMode, cmdcABC);
    EXPECT_DOUBLE_EQ(d.Uc->Value, 87.5);
    EXPECT_EQ(window->edValueD[2]->text().toStdString(), "87.50");

    // A double click on Ub's sign turns the whole coupled group over; a second one back.
    QTest::mouseDClick(window->pbSign[1], Qt::LeftButton);
    EXPECT_EQ(d.Ub->Sign, -1);
    EXPECT_EQ(d.Ua->Sign, -1);
    // A pair shows the difference of two phases. The coupled voltages are equal and turned over
    // together, so the difference stays 0.00.
    EXPECT_EQ(window->edPair[0]->text().toStdString(), "0.00");
    EXPECT_FALSE(GrabToPng(*window->pageVectorsDC, "chain_vectors_dc_negative.png").empty());
    QTest::mouseDClick(window->pbSign[1], Qt::LeftButton);
    EXPECT_EQ(d.Ub->Sign, 1);
    EXPECT_EQ(d.Uc->Sign, 1);

    // The sign boxes show the signs: a plus has its upright stroke.
    d.Ic->SetSign(-1);
    // Box 5 is Ic, just made negative, and box 3 is Ia, still positive, so the two grabs give one
    // picture of each sign.
    const QImage minus = window->pbSign[5]->grab().toImage();
    const QImage plus = window->pbSign[3]->grab().toImage();
    // Pixel (8, 6) lies on the upright stroke, above the horizontal one. In the minus it must show
    // plain background, for which the corner (2, 2) of the plus is the sample. Pixel (8, 8) is on
    // the horizontal stroke that both signs have.
    EXPECT_EQ(minus.pixelColor(8, 6), plus.pixelColor(2, 2));
    EXPECT_EQ(plus.pixelColor(8, 6), QColor(Qt::black));
    EXPECT_EQ(minus.pixelColor(8, 8), QColor(Qt::black));
}

/// The window with the emulated test set on the link.
class LinkedWindow : public LinkFixture {
protected:
    // The connection is made and published through DataModuleCom and LinkEnabled before the window
    // opens. A failed ASSERT leaves SetUp at once, with the window still null.
    void SetUp() override {
        LinkFixture::SetUp();
        program = std::make_unique<ProgramState>();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        object = std::make_unique<TestObject>();
        window = OpenWindow(*object);
    }
    // The window works on the test object, so it goes first and the object after it. The global
    // link pointer is cleared next, and the program state, created first, is released last.
    void TearDown() override {
        window.reset();
        object.reset();
        DataModuleCom = nullptr;
        LinkEnabled = false;
        program.reset();
    }
    // Picks the commands of one code out of the emulator's log, in the order they were logged. The
    // log is not cleared between steps, so the tests count commands from the start.
    std::vector<Bytes> Commands(uint8_t code) const {
        std::vector<Bytes> out;
        for (const auto& c : emulator.Log())
            if (c.Cmd.Code == code) out.push_back(c.Cmd.Data);
        return out;
    }

    // Declared in the order of creation, so destroying the members in reverse order also takes the
    // window before the object.
    std::unique_ptr<ProgramState> program;
    std::unique_ptr<TestObject> object;
    std::unique_ptr<TestWindow> window;
};

TEST_F(LinkedWindow, StartPutsTheACDiagramOnTheOutputsAndEditsFollowLive) {
    window->pageMain->setCurrentWidget(window->pageVectorsAC);
    TypeEnter(window->edValue[3], "2");  // nothing runs yet: not sent
    // A command that must not come cannot be awaited, so the loop is run on for a while before the
    // log is checked.
    loop.Advance(50);
    EXPECT_TRUE(Commands(CmdACOutput).empty());

    QTest::mouseClick(window->btStartVD, Qt::LeftButton);
    EXPECT_EQ(window->Started, std::vector<int32_t>{prkVectorAC});
    // Waits until at least n commands have been logged. It would not notice one too many, so the
    // exact count is checked separately.
    const auto sent = [&](size_t n) {
        return Await(
            loop, [&] { return Commands(CmdACOutput).size() >= n; },
            "AC output " + std::to_string(n), 1000);
    };
    ASSERT_TRUE(sent(1));
    ASSERT_EQ(Commands(CmdACOutput).size(), 1u);
    EXPECT_EQ(link->OutputKind, 1);
    // Ua was not touched in this test and goes out with its initial value. The 2 typed for index 3
    // before the start had only been stored, and the first command carries it.
    EXPECT_NEAR(emulator.ACMagnitude()[0], 57.74, 0.002);
    EXPECT_NEAR(emulator.ACMagnitude()[3], 2, 0.001);

    TypeEnter(window->edValue[0], "60");
    ASSERT_TRUE(sent(2));
    EXPECT_NEAR(emulator.ACMagnitude()[0], 60, 0.002);
    TypeEnter(window->edFVD, "55");
    ASSERT_TRUE(sent(3));
    EXPECT_NEAR(emulator.ACFrequency()[4], 55, 0.001);
    Enter(window->edValue[5]);
    // Entering edit 5 has made Ic the slider's target, so 3000 means about 3. The output is
    // compared with the value the diagram really took, because the drag itself is only accurate to
    // 0.1.
    DragSlider(window->sbVectDiagram, 3000);
    ASSERT_TRUE(sent(4));
    loop.Advance(50);
    EXPECT_NEAR(object->vect.Ic.Value, 3, 0.1);
    EXPECT_NEAR(emulator.ACMagnitude()[5], object->vect.Ic.Value, 0.001);
    // The four are the start, Ua's magnitude, the frequency and the slider. The loop has run on
    // since the fourth, so a drag that sent several commands would show here.
    EXPECT_EQ(Commands(CmdACOutput).size(), 4u);
    TypeEnter(window->edFVD, "55");  // the same frequency: nothing sent
    loop.Advance(50);
    EXPECT_EQ(Commands(CmdACOutput).size(), 4u);
}

TEST_F(LinkedWindow, DCSignFlipsAreSentLiveAndARepeatedModeIsNot) {
    object->config.CurrentKindDiagram = 1;
    window->ShowCurrentKindAC(true);
    // The currents are coupled from here on. That makes the sign flips below act on the group and
    // the later choice of the same mode a repetition.
    Choose(window->cbRegimID, cmdcABC);  // no DC output runs yet: nothing sent
    const auto sent = [&](size_t n) {
        return Await(
            loop, [&] { return Commands(CmdDCStep).size() >= n; }, "DC step " + std::to_string(n),
            1000);
    };
    QTest::mouseClick(window->btStartDC, Qt::LeftButton);
    ASSERT_TRUE(sent(1));
    ASSERT_EQ(Commands(CmdDCStep).size(), 1u);
    ASSERT_EQ(link->OutputKind, 2);

    QTest::mouseDClick(window->pbSign[3], Qt::LeftButton);
    ASSERT_TRUE(sent(2));
    // The click was on Ia's box, index 3, but the value read is at index 4: the whole coupled
    // group must have been sent with the new sign.
    EXPECT_NEAR(emulator.DCValues()[4], -5, 0.001);
    QTest::mouseDClick(window->pbSign[3], Qt::LeftButton);
    ASSERT_TRUE(sent(3));
    loop.Advance(50);
    // The start and two flips make three steps. The second flip restores the sign, yet it is a
    // change of the output and has to be sent too.
    EXPECT_EQ(Commands(CmdDCStep).size(), 3u);
    EXPECT_NEAR(emulator.DCValues()[4], 5, 0.001);
    EXPECT_EQ(object->direct.Ia->Sign, 1);

    Choose(window->cbRegimID, cmdcABC);  // already so: nothing
    loop.Advance(50);
    EXPECT_EQ(Commands(CmdDCStep).size(), 3u);
    Choose(window->cbRegimID, cmdcIndependent);  // independent: nothing sent either
    loop.Advance(50);
    EXPECT_EQ(Commands(CmdDCStep).size(), 3u);
    // The voltages have their own mode. After the current modes that sent nothing, a new coupling
    // here does produce a step, and exactly one.
    Choose(window->cbRegimUD, cmdcAB);
    ASSERT_TRUE(sent(4));
    loop.Advance(50);
    EXPECT_EQ(Commands(CmdDCStep).size(), 4u);
}

}  // namespace
