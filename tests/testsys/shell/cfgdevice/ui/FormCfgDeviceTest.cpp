// The module window base driven by the emulated test set: lamps and trip times from the device
// under test, manual output switching with its trip, the Configuration page's edits and combos,
// and the result oscillogram of what was recorded.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/results/ui/ResultPoleView.h"
#include "testsys/shell/service/AnalogInputs.h"

namespace {

// setText does not emit editingFinished, so the signal is raised by hand to run the handler that a
// user's Enter or leaving the field would run.
void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

// Window connected to an emulated test set over a virtual loop. Inputs 1 and 2 and output 3 are
// enabled, which fixes the item counts, channel order and bit masks expected by the tests.
class FormFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        // The tests compare commands and reports, so SetUp waits until the test set's
        // configuration has arrived before it creates the window.
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        DeviceRangeTable = MakeDeviceRangeTable();
        AnalogInputConfig = {};
        config.BinaryIn[0] = {true, "Пуск"};
        config.BinaryIn[1] = {true, "Откл"};
        config.BinaryOut[2] = {true, "Команда"};
        form = std::make_unique<TFormCfgDevice>();
        form->setWindowTitle("Конфигурация");
        form->resize(1100, 640);
        // ShowConfig fills the controls from Config, so the pointer has to be set before the call.
        form->Config = &config;
        form->ShowConfig();
        link->OnBinaryInputState = [this](uint8_t s) { form->ShowInputStates(s); };
        // What a module window's binary-input handler does with the events.
        link->OnBinaryInputEvents = [this] {
            form->ShowInputContactStates();
            form->ShowInputLamps();
            form->RecordInputTrips();
            // Comes last, because it shows the trips that RecordInputTrips has just added.
            form->ShowInputTripTimes(form->ActiveTrips, true);
        };
    }
    void TearDown() override {
        // The window is destroyed while the link still exists, since its destructor clears the
        // hook it placed on the link.
        form.reset();
        AnalogInputConfig = {};
    }

    /// Ua..Uc 57.735 V, Ia..Ic `current` A, 50 Hz, sent as the output: the test set runs it.
    void SendAC(double current) {
        TOutputPhasors p;
        p.Magnitude = {57.735, 57.735, 57.735, current, current, current};
        p.Angle = {0, -120, 120, -30, -150, 90};
        p.Frequency.fill(50);
        Bytes data;
        // Gives the packing its six pointers. The array is new and zeroed on each call, so nothing
        // carries over from one output to the next.
        std::array<double, 6> running{};
        PackVectorOutput(
            TOutputScaling{}, false, 0, p,
            {&running[0], &running[1], &running[2], &running[3], &running[4], &running[5]}, data);
        link->SendACOutput(data, false);
    }

    // Connecting already sends commands, so tests take this count before and after an action and
    // compare the difference. The codes are kept in one local so that both iterators belong to the
    // same container.
    size_t CountCommands(uint8_t code) const {
        const auto codes = emulator.Codes();
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }

    TConfigGeneral config;
    TTripContact trips;
    std::unique_ptr<TFormCfgDevice> form;
};

}  // namespace

TEST_F(FormFixture, BinaryInputEventLightsTheLampAndRecordsATripTime) {
    // Output 3 follows input 1; input 1 closes 50 ms after Ia passes 1 A.
    config.BinaryOut[2].Mode = OutputModeBinaryInput;
    config.BinaryOut[2].Value = 0;
    form->ShowConfig();
    // The test set needs the link between input 1 and output 3 as well, because it switches the
    // output by itself and reports the result.
    config.SendBinaryInputConfig();
    config.SendBinaryOutputConfig();
    // The element watches channel 3, which is Ia. The 2 A sent below is well above its 1 A
    // threshold, so it operates once and stays closed.
    emulator.Device.AddElement({0, 3, 1.0, false, 0.050, 0.95, 0.0});
    form->ActiveTrips = &trips;
    link->RegimeActive = true;
    EXPECT_FALSE(form->InputLampOn(0));

    SendAC(2.0);
    ASSERT_TRUE(Await(
        loop, [&] { return !trips.TripsIn[0].empty(); }, "the trip of input 1", 1000));
    // Runs on past the first trip, so that a second event or a doubled record would show up in the
    // count below.
    loop.Advance(250);  // nothing more comes

    EXPECT_TRUE(form->InputLampOn(0));
    EXPECT_FALSE(form->InputLampOn(1));
    EXPECT_EQ(config.BinaryIn[0].Present, 1);
    ASSERT_EQ(trips.TripsIn[0].size(), 1u);
    const TTrip& t = trips.TripsIn[0][0];
    // The time comes from the emulated test set and not from the test, hence the tolerance of 1.5
    // ms around the 50 ms delay.
    EXPECT_NEAR(t.Time, 0.050, 0.0015);
    EXPECT_EQ(form->pnTimeIn[0]->text().toStdString(), FormatFixed(t.Time, 3));
    EXPECT_EQ(form->pnTimeIn[0]->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_TRUE(form->pnTimeIn[1]->text().isEmpty());
    // The output driven by input 1 followed it and recorded the command at the event's time.
    EXPECT_EQ(config.BinaryOut[2].Present, 1);
    ASSERT_EQ(trips.TripsOut[2].size(), 1u);
    // A driven output records the same time as the input event, with no relay delay added to the
    // trip itself.
    EXPECT_EQ(trips.TripsOut[2][0].Time, t.Time);
    // The test set switched the output itself and reported it: the lamp shows what it reports.
    EXPECT_TRUE(form->OutputLampOn(2));

    // Passing false clears the panels; the trips stay in the list.
    form->ShowInputTripTimes(&trips, false);
    EXPECT_TRUE(form->pnTimeIn[0]->text().isEmpty());
}

TEST_F(FormFixture, ManualOutputSwitchRecordsATripWithTheRelayDelay) {
    form->show();
    form->ActiveTrips = &trips;
    link->RegimeActive = true;
    link->ElapsedTime = 1.0;
    // The difference from this count must be one: the double click changes both the lamp and the
    // start-state combo, and the combo following along must not send the configuration again.
    const size_t before = CountCommands(CmdBinaryOutputConfig);

    QTest::mouseDClick(form->imLampOut[2], Qt::LeftButton);
    Settle(50);

    EXPECT_EQ(config.BinaryOut[2].State, 1);
    EXPECT_EQ(config.BinaryOut[2].Present, 1);
    EXPECT_EQ(form->cbStanOut[2]->currentIndex(), 1);
    ASSERT_EQ(trips.TripsOut[2].size(), 1u);
    // The trip is stored at the command's time, exactly 1.0 s. The delay of the relay enters
    // later, when the result is built.
    EXPECT_EQ(trips.TripsOut[2][0].Time, 1.0);
    EXPECT_EQ(trips.TripsOut[2][0].State, 1);
    EXPECT_EQ(CountCommands(CmdBinaryOutputConfig) - before, 1u);
    EXPECT_EQ(emulator.OutputConfig().StartMask, 0b100);
    EXPECT_TRUE(form->OutputLampOn(2));  // the test set reports the new start state

    // The result puts the step where the contact moved: 4.8 ms after the command.
    TDataResult result;
    result.BuildBinaryResults(config, &trips);
    // The enabled inputs come first and the outputs after them, so output 3 is the third channel,
    // at index 2, while its name keeps the output's own number.
    ASSERT_EQ(result.Channels.size(), 3u);
    const TBinarInOut& out = result.Channels[2];
    EXPECT_EQ(out.Name, "3: Команда");
    ASSERT_EQ(out.Steps.size(), 1u);
    EXPECT_DOUBLE_EQ(out.Steps[0].Time, 1.0048);
    EXPECT_EQ(out.StartState, 0);  // the channel starts open and closes at the step

    // The same switch back through the start-state combo, with no run: no trip.
    link->RegimeActive = false;
    form->cbStanOut[2]->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt reserves for a user's choice,
    // so the signal is emitted by hand.
    emit form->cbStanOut[2]->activated(0);
    EXPECT_EQ(config.BinaryOut[2].State, 0);
    EXPECT_EQ(trips.TripsOut[2].size(), 1u);

    // The result oscillogram of that run.
    QWidget panel;
    panel.resize(700, 420);
    InitResultHead(6, 0);
    result.Display = CreateResultPole(&panel, nullptr, nullptr);
    // Points every 10 ms up to 1.5 s cover the step at 1.0048 s. A 50 Hz sine sampled at 10 ms
    // would hit its zero crossings each time, so the frequency is divided by 7, which leaves 14
    // points to a period. The factor 2.094 is 120 degrees in radians.
    for (int k = 0; k < 6; ++k)
        for (int s = 0; s <= 150; ++s) {
            const double time = s * 0.01;
            const double amp = k < 3 ? 57.735 : 2.0;
            result.Coords[k].push_back(
                {time, amp * std::sqrt(2.0) * std::sin(2 * M_PI * 50 * time / 7 - k * 2.094)});
        }
    panel.show();
    result.ShowResultGraph(false);
    // Six analog channels and three binary ones make nine, which puts output 3 last, at index 8.
    ASSERT_EQ(result.Display->Head->ChannelCount, 9);
    EXPECT_EQ(result.Display->Head->Channels[8].Name, "3: Команда");
    EXPECT_EQ(result.Display->Windows.size(), 3u);
    GrabToPng(panel, "cfgdevice_result.png");
}

TEST_F(FormFixture, LineVoltageEditClampsAndRefreshesThePhaseVoltage) {
    config.RangeAC.URange.Max = 100;
    form->ShowConfig();
    // Editing the line voltage has to rewrite two fields: its own with the clamped text, and the
    // phase voltage named in the model's refresh list.
    Edit(form->edRange[reUnomL], "200");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть больше, чем 173.21"});
    EXPECT_EQ(form->edRange[reUnomL]->text(), "173.21");
    EXPECT_EQ(form->edRange[reUnomF]->text(), "100.00");
    EXPECT_LE(config.RangeAC.URange.Default, config.RangeAC.URange.Max);

    config.SetPrimaryMode(true);
    // The new maximum pulls the nominal current down to 0.5 A. In primary mode that also changes
    // the ratio, so both flags are expected.
    Edit(form->edRange[reImax], "0.5");  // below the nominal 1 A
    EXPECT_EQ(form->edRange[reINom]->text(), "0.50");
    EXPECT_TRUE(form->RatioChanged);
    EXPECT_TRUE(form->ACRangeChanged);
}

// Choosing an item reaches the handler twice, once on selection and once when the combo loses the
// focus. The second pass finds the same mode and value and must not send again.
TEST_F(FormFixture, PickingAnInputForAnOutputSendsItsConfigurationOnce) {
    config.BinaryIn[1].Present = 1;
    config.BinaryOut[2].State = 0;
    form->ShowConfig();
    QComboBox* combo = form->cbRegOut[2];
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "№2: Откл");
    const size_t before = CountCommands(CmdBinaryOutputConfig);

    combo->setCurrentIndex(1);
    emit combo->activated(1);
    emit combo->lineEdit()->editingFinished();  // leaving the combo afterwards
    Settle(50);
    EXPECT_EQ(CountCommands(CmdBinaryOutputConfig) - before, 1u);
    EXPECT_EQ(config.BinaryOut[2].Mode, OutputModeBinaryInput);
    EXPECT_EQ(config.BinaryOut[2].Value, 1);
    EXPECT_EQ(config.BinaryOut[2].Present, 1);  // start 0 XOR input 2 closed
    // The row at index 1 belongs to input 2, and its bit 2 stands for output 3, which that input
    // drives.
    EXPECT_EQ(emulator.OutputConfig().Table[1], 0b100);

    // Disabling input 2 takes it out of the combos and resets the output's mode.
    form->cbIn[1]->click();
    EXPECT_FALSE(config.BinaryIn[1].Enabled);
    EXPECT_EQ(combo->currentText(), "0.0000");
    EXPECT_EQ(config.BinaryOut[2].Mode, 0);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_TRUE(form->pnNameIn[1]->text().isEmpty());
    // The window is never shown in this test, so isVisible would be false in any case; isVisibleTo
    // tells whether the lamp itself was hidden.
    EXPECT_FALSE(form->pnLampIn[1]->isVisibleTo(form.get()));

    // A typed text that is no item.
    combo->setEditText("что-то");
    emit combo->lineEdit()->editingFinished();
    EXPECT_EQ(combo->currentText(), "0.0000");
    EXPECT_EQ(messages.Texts().back(), "Некорректное значение!");
}

TEST_F(FormFixture, TimeReferenceActionAndNames) {
    QComboBox* time = form->cbTime[1];
    // Two inputs are enabled, but input 2 is missing from its own list, which leaves input 1 as
    // the single item.
    ASSERT_EQ(time->count(), 1);
    EXPECT_EQ(time->itemText(0), "№1: Пуск");
    time->setCurrentIndex(0);
    emit time->activated(0);
    EXPECT_EQ(config.BinaryIn[1].Mode, 1);
    EXPECT_EQ(config.BinaryIn[1].Value, 0);
    // Typing a number replaces the reference to input 1 with a fixed time and reformats the text
    // to four decimals.
    time->setEditText("0.25");
    emit time->lineEdit()->editingFinished();
    EXPECT_EQ(time->currentText(), "0.2500");
    EXPECT_EQ(config.BinaryIn[1].Value, 0.25);

    const size_t before = CountCommands(CmdStopDeviceInputs);
    // The action's value is used as the combo index as well, so the order of the combo's items has
    // to match the values stored in Action.
    form->cbReg[0]->setCurrentIndex(InputActionStopDevice);
    emit form->cbReg[0]->activated(InputActionStopDevice);
    Settle(50);
    EXPECT_EQ(config.BinaryIn[0].Action, InputActionStopDevice);
    EXPECT_EQ(CountCommands(CmdStopDeviceInputs) - before, 1u);
    EXPECT_EQ(emulator.StopMask(), 0b1);

    // A new name has to reach the General page's panel and also the combos of other inputs that
    // offer this one as a reference.
    Edit(form->edNameIn[0], "Старт");
    EXPECT_EQ(form->pnNameIn[0]->text(), "Старт");
    EXPECT_EQ(form->cbTime[1]->itemText(0), "№1: Старт");
    Edit(form->edNameStation, "ПС Северная");
    EXPECT_EQ(config.NameStation, "ПС Северная");
}

TEST_F(FormFixture, ConfigurationPageAsksForTheStatesAndShowsContactStates) {
    const size_t before = CountCommands(CmdStateRequest);
    // Changing to the page is the trigger: it sends one state request, so contacts that closed
    // before the page was opened can be shown as well.
    form->pageMain->setCurrentWidget(form->pageConfig);
    Settle(50);
    EXPECT_EQ(CountCommands(CmdStateRequest) - before, 1u);

    // The state request's answer shows input 2's contact closed.
    emulator.Device.ForceInput(1, 1);
    ASSERT_TRUE(Await(
        loop, [&] { return config.BinaryIn[1].State == 1; }, "input 2's closing", 1000));
    EXPECT_TRUE(form->InputLampOn(1));
}

TEST_F(FormFixture, CaptionsAndPictures) {
    config.NameStation = "ПС 110 кВ Северная";
    config.NameDevice = "РЗА-1";
    config.BinaryIn[0].Present = 1;
    config.BinaryIn[3] = {true, "Пуск УРОВ"};
    config.BinaryOut[0] = {true, "Откл. Q1"};
    config.BinaryOut[0].Pulse = 0.1;
    config.BinaryOut[0].Value = 0.5;
    form->ShowConfig();
    EXPECT_EQ(form->pageMain->tabText(0), "Загальна");
    EXPECT_EQ(form->pageMain->tabText(1), "Конфигурация");
    EXPECT_EQ(form->gbBinarIn->title(), "Бинарные входы");
    EXPECT_EQ(form->gbBinarOut->title(), "Бинарные выходы");
    EXPECT_EQ(form->cbReg[0]->itemText(2), "Остановка устройства");
    EXPECT_EQ(form->edTimeOut[0]->text(), "0.1000");
    EXPECT_EQ(form->cbRegOut[0]->currentText(), "0.5000");
    EXPECT_EQ(form->edRange[reUnomL]->text(), "100.00");
    EXPECT_EQ(form->edRange[reUnomLP]->text(), "110.00");
    EXPECT_EQ(form->edRange[reUnomFP]->text(), "63.51");
    EXPECT_TRUE(form->eddUFi->isHidden());

    // The fields are state, time and relative time. For input 4 the relative time is 0.3 - 0.125 =
    // 0.175 s; it differs from the absolute time, so the panel shows it in red.
    trips.TripsIn[0] = {TTrip{1, 0.125, 0.125}};
    trips.TripsIn[3] = {TTrip{1, 0.3, 0.175}};
    form->ShowInputTripTimes(&trips, true);
    EXPECT_EQ(form->pnTimeIn[3]->text(), "0.175");
    EXPECT_EQ(form->pnTimeIn[3]->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    form->show();
    GrabToPng(*form, "cfgdevice_general.png");
    // A name of nine letters fits its panel on the General page.
    EXPECT_GE(form->pnNameIn[3]->contentsRect().width(),
              form->pnNameIn[3]->sizeHint().width() - 2 * form->pnNameIn[3]->frameWidth());
    form->pageMain->setCurrentWidget(form->pageConfig);
    GrabToPng(*form, "cfgdevice_config.png");
    // Nothing on the Configuration page is cut: every control fits the page.
    for (QWidget* w : form->pageConfig->findChildren<QWidget*>()) {
        // Controls hidden on purpose have no meaningful place on the page. The test is made
        // relative to the page, so it does not depend on the state of the windows above it.
        if (!w->isVisibleTo(form->pageConfig)) continue;
        // Controls sit inside group boxes, so their own coordinates are relative to the box. They
        // are mapped to the page before the comparison.
        const QRect r(w->mapTo(form->pageConfig, QPoint(0, 0)), w->size());
        EXPECT_TRUE(form->pageConfig->rect().contains(r)) << w->metaObject()->className();
        auto* label = qobject_cast<QLabel*>(w);
        // The cast gives null for widgets that are not labels, so it is tested first. A label can
        // lie within the page and still cut its text, which is why its width is compared with its
        // size hint.
        if (label && !label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
}

TEST_F(FormFixture, ClosingWindowLeavesAnotherWindowsHook) {
    // The second window takes over the link's single output-state hook when it is created. The
    // first must therefore clear the hook in its destructor only if it still owns it; otherwise
    // the remaining window would get no more reports.
    auto second = std::make_unique<TFormCfgDevice>();
    form.reset();  // the first window goes: the hook is the second's
    EXPECT_TRUE(static_cast<bool>(link->OnBinaryOutputState));
    second.reset();
    EXPECT_FALSE(static_cast<bool>(link->OnBinaryOutputState));
}
