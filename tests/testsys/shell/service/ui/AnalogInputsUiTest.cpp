// The analog-input dialog and the measuring windows fed by the emulated test set.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ui/AnalogInputDialog.h"
#include "testsys/shell/service/ui/AnalogInputWindows.h"

namespace {

// Drives the analog-input dialog and the three measuring windows as a user would, by editing
// fields, ticking boxes and opening or closing windows. The dialog tests need no link: they look
// at the configuration the dialog holds and at what reaches the caller. The window test takes the
// whole path, from an output block and a sent configuration through the emulator's measurements to
// the text in the panels. Both the dialog and the windows depend on the global input count and
// measuring flag, so a scope object sets these and puts the old values back at its end.
struct CountScope {
    int count;
    bool functions;
    CountScope(int c, bool f) : count(AnalogInputCount), functions(AnalogFunctionsAvailable) {
        AnalogInputCount = c;
        AnalogFunctionsAvailable = f;
    }
    ~CountScope() {
        AnalogInputCount = count;
        AnalogFunctionsAvailable = functions;
    }
};

// Setting the text of a line edit does not emit editingFinished, so it is emitted by hand to
// trigger the checks that follow typing.
void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

}  // namespace

TEST(AnalogInputDialog, PagesFollowTheInputCountAndThresholdsTheirLimits) {
    ScriptedMessages messages;
    CountScope scope(3, true);
    TAnalogInputConfig config{};
    config[1].Conditions[acStopDevice] = {true, 12.5, 0, 1};
    TFormCfgAnalogInput dlg(config);
    EXPECT_EQ(dlg.windowTitle(), "Конфигурация аналоговых входов");
    EXPECT_EQ(dlg.pcInputs->tabText(0), "Напряжения № 1");
    EXPECT_EQ(dlg.pcInputs->tabText(5), "Тока № 3");
    for (int c = 0; c < 6; ++c) EXPECT_EQ(dlg.pcInputs->isTabVisible(c), c < 3) << c;
    EXPECT_TRUE(dlg.Page(1).cbEnabled[acStopDevice]->isChecked());
    EXPECT_EQ(dlg.Page(1).edThreshold1[acStopDevice]->text(), "12.50");
    // The dialog has not been shown yet, so isVisible() would be false for every widget.
    // isHidden() tells whether this one was hidden on purpose.
    EXPECT_EQ(dlg.Page(0).cbAngle[4]->isHidden(), true);  // input 5 is beyond the count
    // Input 1 has no angle to itself, so that box is never created and the pointer stays null.
    // Code that walks over cbAngle has to allow for this.
    EXPECT_EQ(dlg.Page(0).cbAngle[0], nullptr);

    Edit(dlg.Page(0).edThreshold1[acStartDevice], "600");
    EXPECT_EQ(dlg.Config()[0].Conditions[acStartDevice].Threshold1, 512);
    // Page 4 is a current input, whose limit without "/ 10" is 51.2, so -60 is brought to -51.2.
    // With the box ticked the limit is 512, and the same entry is accepted below.
    Edit(dlg.Page(4).edThreshold1[acFixTime], "-60");
    EXPECT_DOUBLE_EQ(dlg.Config()[4].Conditions[acFixTime].Threshold1, -51.2);
    dlg.Page(4).cbDivide10->setChecked(true);
    Edit(dlg.Page(4).edThreshold1[acFixTime], "-60");
    EXPECT_EQ(dlg.Config()[4].Conditions[acFixTime].Threshold1, -60);
    // Thresholds are kept to two decimals, so 1.234 becomes 1.23. This happens without a message.
    Edit(dlg.Page(4).edThreshold2, "1.234");
    EXPECT_EQ(dlg.Config()[4].Conditions[acStartOutput].Threshold2, 1.23);
    // One message for 600 and one for the first -60; the other edits were within their limits.
    EXPECT_EQ(messages.Count(), 2u);
    dlg.Page(2).cbFunction[3]->setChecked(true);
    dlg.Page(2).cbAngle[1]->setChecked(true);
    EXPECT_TRUE(dlg.Config()[2].Functions[3]);
    EXPECT_TRUE(dlg.Config()[2].Angles[1]);
    EXPECT_FALSE(config[2].Functions[3]);  // the caller's copy waits for OK
    dlg.pcInputs->setCurrentIndex(1);
    dlg.show();
    GrabToPng(dlg, "analog_input_dialog.png");
}

TEST(AnalogInputDialog, WithoutMeasuringFunctionsOnlyConditionsShow) {
    CountScope scope(6, false);
    TAnalogInputConfig config{};
    int result = 0;
    // ExecuteAnalogInputConfig returns only when the dialog is closed, so the checks are queued
    // beforehand and run inside its event loop. Without the accept() call the test would wait
    // forever.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFormCfgAnalogInput*>(w); d && d->isVisible()) {
                for (int c = 0; c < 6; ++c) EXPECT_TRUE(d->Page(c).gbMeasure->isHidden());
                d->Page(3).cbEnabled[acStartDevice]->setChecked(true);
                d->accept();
            }
    });
    result = ExecuteAnalogInputConfig(config);
    EXPECT_EQ(result, mrOk);
    // The box was ticked in the dialog's own copy. It reaches the caller's configuration because
    // the dialog was accepted.
    EXPECT_TRUE(config[3].Conditions[acStartDevice].Enabled);
}

class MeasuringWindows : public LinkFixture {
protected:
    // The windows are deleted before the link is taken down, since closing the multimeter still
    // changes the link's timer and callbacks. Deleting a null Instance does nothing, so a window
    // that was never opened or is already gone needs no special case here.
    void TearDown() override {
        for (QWidget* w : {static_cast<QWidget*>(TFormAInput::Instance),
                           static_cast<QWidget*>(TFormAInputU::Instance),
                           static_cast<QWidget*>(TFormAngleU::Instance)})
            delete w;
        LinkFixture::TearDown();
    }
};

TEST_F(MeasuringWindows, ShowTheValuesTheTestSetMeasures) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
    // The test set outputs 57.7 V on Ua and 20 V on Ub, 120 degrees behind.
    TOutputPhasors p;
    p.Magnitude = {57.7, 20, 0, 0, 0, 0};
    p.Angle = {0, -120, 0, 0, 0, 0};
    p.Frequency = {50, 50, 50, 50, 50, 50};
    Bytes block;
    // Packs the phasors into the block that the link sends as an AC output, so the emulator has
    // something to measure.
    PackVectorOutput(TOutputScaling{}, false, 0, p, {}, block);
    link->SendACOutput(block, false);
    AnalogInputConfig = {};
    AnalogInputConfig[0].Functions[1] = true;  // variable component
    AnalogInputConfig[0].Functions[4] = true;  // frequency
    AnalogInputConfig[0].Angles[1] = true;
    SendAnalogInputConfig(true);

    // Set after the configuration has been sent and before the windows are opened, so they show
    // three inputs: the panels of input 3 are visible and those of input 4 hidden.
    CountScope scope(3, true);
    ShowMultimeter(nullptr);
    ShowAnalogInputsWindow(nullptr);
    ShowAnglesWindow(nullptr);
    ASSERT_NE(TFormAInput::Instance, nullptr);
    EXPECT_TRUE(link->TimerAInput.Enabled());
    EXPECT_EQ(TFormAInput::Instance->windowTitle(), "Мультиметр");
    EXPECT_EQ(TFormAInputU::Instance->windowTitle(), "Аналоговые входы");
    EXPECT_EQ(TFormAngleU::Instance->windowTitle(), "Взаимные углы");
    EXPECT_TRUE(TFormAInputU::Instance->Panel(4, 0)->isHidden());
    EXPECT_FALSE(TFormAInputU::Instance->Panel(3, 0)->isHidden());
    EXPECT_TRUE(TFormAngleU::Instance->Panel(1, 4)->isHidden());

    // Panel rows count inputs from 1, while the second index here is the function index from the
    // configuration. Panel(1, 1) is thus Functions[1] of input 0.
    QLabel* variable = TFormAInputU::Instance->Panel(1, 1);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !variable->text().isEmpty(); }, 5000));
    loop.Advance(1100);  // one more poll: every value of the same report is in
    // The converters' code steps leave a few millivolts.
    EXPECT_NEAR(variable->text().toDouble(), 57.7, 0.01) << variable->text().toStdString();
    EXPECT_EQ(TFormAInputU::Instance->Panel(1, 4)->text(), "50.000");
    // The multimeter shows the number and its unit in one text, so the part before the space is
    // compared as a number.
    EXPECT_NEAR(TFormAInput::Instance->pnValue->text().section(' ', 0, 0).toDouble(), 57.7, 0.01);
    EXPECT_TRUE(TFormAInput::Instance->pnValue->text().endsWith(" В"));
    // Ub lies at -120 degrees and Ua at 0, and the angle between inputs 1 and 2 is shown as
    // positive 120.
    EXPECT_EQ(TFormAngleU::Instance->Panel(1, 2)->text(), "120.00°");
    // No function was switched on for input 2, so its panel stays empty although 20 V are present
    // there.
    EXPECT_TRUE(TFormAInputU::Instance->Panel(2, 1)->text().isEmpty());
    GrabToPng(*TFormAInputU::Instance, "analog_inputs_window.png");
    GrabToPng(*TFormAngleU::Instance, "angles_window.png");
    GrabToPng(*TFormAInput::Instance, "multimeter_window.png");

    // Showing again only focuses; closing the multimeter stops the poll.
    QWidget* before = TFormAInput::Instance;
    ShowMultimeter(nullptr);
    EXPECT_EQ(TFormAInput::Instance, before);
    // Deleting the window must also clear the link's multimeter callback, or a late report would
    // be written to a panel that no longer exists.
    delete TFormAInput::Instance;
    EXPECT_FALSE(link->TimerAInput.Enabled());
    EXPECT_FALSE(link->MultimeterMode);
    EXPECT_FALSE(link->MultimeterPanel);
}
