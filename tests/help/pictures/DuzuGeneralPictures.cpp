// Pictures of duzu's general chapters and of its independent source and simple relays: the
// main window, the measuring, calibration and graphics windows, the protocol, and the module
// windows after real runs on the emulated test set with its emulated devices.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/SerialPort.h"
#include "tests/help/HelpPictures.h"
#include "tests/programs/app/EmulatedDevicesFixture.h"
#include "tests/support/AwaitEvent.h"
#include "tests/support/qt/Typing.h"
#include "testsys/modules/relays/ui/FormIRele.h"
#include "testsys/modules/relays/ui/FormPRele.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/service/ui/AnalogInputDialog.h"
#include "testsys/shell/service/ui/CalibrationWindow.h"
#include "testsys/shell/service/ui/PortDialog.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/ObjGeneral.h"
#include "testsys/testwin/ui/FormAnyFreq.h"
#include "testsys/testwin/ui/FormGeneral.h"

namespace {

/// The main window on the emulated test set with the link switched on; a device of the
/// emulator program behind it when a picture needs one.
class DuzuGeneralPictures : public EmulatedDevices {
protected:
    void SetUp() override {
        EmulatedDevices::SetUp();
        emulator.KeepReceived = true;
        // Starting from false, the check below shows that the action itself switched the link on.
        // A fatal failure in SetUp keeps the test's body from running.
        LinkEnabled = false;
        form->acConect->trigger();
        ASSERT_TRUE(LinkEnabled);
    }
    void ShowPage(QTabWidget* pages, QWidget* page) {
        pages->setCurrentWidget(page);
        // Lets the pending layout and paint events through, so that the grab shows the new page.
        QApplication::processEvents();
    }
    /// The main window at the size a picture of a module window takes.
    void FitMainWindow(int width, int height) {
        form->resize(width, height);
        QApplication::processEvents();
    }
    // Goes through the menu action, as a user would. The result may be null, and the callers check
    // it before use.
    TFormGeneral* OpenGeneral() {
        form->miAnyVect->trigger();
        return Window<TFormGeneral>(mkGeneral);
    }
    /// Binary input 1: the relay's contact with an action.
    void RelayContact(TFormGeneral* w, int32_t action) {
        TContact& in = w->Config->BinaryIn[0];
        in.Enabled = true;
        in.Action = action;
        in.Name = "Реле";
        w->Config->SendBinaryInputConfig();
        w->ShowConfig();
        loop.Advance(20);
    }
    /// The steady AC diagram of a module window started, one field typed while it runs, the main
    /// window grabbed as `picture`, and the diagram stopped.
    void GrabSteadyRun(QPushButton* start, QLineEdit* edit, const char* value,
                       const std::string& picture) {
        start->click();
        loop.Advance(300);
        // Typed after the loop has run for 300, so the value meets a diagram already running;
        // another 700 pass before the grab.
        TypeEnter(edit, value);
        loop.Advance(700);
        SaveHelpPicture(*form, "duzu", picture);
        // One button both starts and stops: its caption has to read "Стоп" for the next click to
        // mean stop.
        loop.AdvanceUntil([&] { return start->text() == "Стоп"; }, 1000);
        start->click();
        loop.Advance(200);
    }
};

}  // namespace

TEST_F(DuzuGeneralPictures, HelpPictureStartMainWindow) {
    FitMainWindow(1200, 720);  // before the module opens: its window fills the frame
    TFormGeneral* w = OpenGeneral();
    ASSERT_NE(w, nullptr);
    ShowPage(w->pageMain, w->pageConfig);
    SaveHelpPicture(*form, "duzu", "01_main_window.png");
    // The closing is checked too: a module that stays open fails its own test.
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPictureLinkPortDialog) {
    // A USB adapter's number, and the device the program opens for it (not the test's
    // pseudo-terminal).
    link->PortDevice = [](int number) { return SerialPortDevicePath(number); };
    TFormCfgPort dialog(101, 115200, form.get());
    // show() returns at once, where exec() would wait for a user; the events are then processed so
    // that the dialog is laid out for the grab.
    dialog.show();
    QApplication::processEvents();
    SaveHelpPicture(dialog, "duzu", "02_port.png");
}

TEST_F(DuzuGeneralPictures, HelpPictureMeasurementsAnalogInputs) {
    // The braces zero the whole configuration, so what is not set below has a known value.
    TAnalogInputConfig config{};
    // The same 3 picks the tab further down; change the two together, or the picture shows a
    // channel left at its zeros.
    TAnalogInputChannel& ia = config[3];
    ia.Conditions[acStopDevice] = {true, 2.5, 0, 0};
    ia.Conditions[acFixTime] = {true, 1.0, 0, 2};
    ia.Functions = {false, true, true, false, true};
    ia.Angles[0] = true;
    TFormCfgAnalogInput dialog(config, form.get());
    dialog.findChild<QTabWidget*>()->setCurrentIndex(3);
    dialog.show();
    QApplication::processEvents();
    SaveHelpPicture(dialog, "duzu", "03_analog_inputs.png");
}

TEST_F(DuzuGeneralPictures, HelpPictureCalibrationWindow) {
    Calibration.CalibratorName = "Петренко О. В.";
    // A count of days from 30 December 1899: 45658 is 1 January 2025, and 342 days more give the
    // date.
    Calibration.CalibrationDate = 46000;  // 9 December 2025
    form->acCalibrate->trigger();
    ASSERT_NE(FormCalibr, nullptr);
    QApplication::processEvents();
    SaveHelpPicture(*FormCalibr, "duzu", "04_calibration.png");
    FormCalibr->close();
    // processEvents() leaves deferred deletions waiting; this call carries out those posted by the
    // closing before the test ends.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DuzuGeneralPictures, HelpPictureSettingsGraphics) {
    TFormConfigTest dialog(form.get());
    // The dialog gets its data by hand, before PrepareTest and ShowColors are called.
    dialog.Config = Settings.StoredConfigGraph;
    dialog.SettingsCopy = Settings;
    dialog.PrepareTest(0);
    dialog.ShowColors();
    auto* pages = dialog.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    // The page is looked for by its caption, so its place among the tabs does not matter. If none
    // matches, the current page stays.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == "Графика") pages->setCurrentIndex(i);
    dialog.show();
    QApplication::processEvents();
    SaveHelpPicture(dialog, "duzu", "05_graphics.png");
}

TEST_F(DuzuGeneralPictures, HelpPictureProtocolPreview) {
    TFormGeneral* w = OpenGeneral();
    ASSERT_NE(w, nullptr);
    w->Config->NameStation = "ПС 110 кВ Северная";
    w->Config->NameFider = "ВЛ 110 кВ Лесная";
    w->Config->NameDevice = "Реле тока РТ-40";
    w->Config->NameControl = "Иванов И. И.";
    // The names were written straight into the configuration, so the window has to be told to show
    // them.
    w->ShowConfig();
    ShowPage(w->pageMain, w->pageVectorsAC);
    // Set before the page is added: the comment is answered by this function with one line and
    // mrOk, and no user is needed.
    form->AskComment = [](const std::string&, std::optional<std::vector<std::string>>& lines) {
        lines = std::vector<std::string>{"Проверка выходов установки перед испытанием"};
        return int(mrOk);
    };
    form->acAddReport->trigger();
    // The preview needs something to show: a report without pages stops the test here.
    ASSERT_FALSE(form->ReportPages.empty());
    form->acViewReport->trigger();
    TReportPreview* preview = form->ProtocolPreview();
    ASSERT_NE(preview, nullptr);
    preview->resize(820, 700);
    QApplication::processEvents();
    SaveHelpPicture(*preview, "duzu", "07_protocol.png");
    preview->close();
    // The report is not saved in this test, so the flag is cleared by hand before the module
    // closes.
    ProtocolUnsaved = false;
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPictureSourceVectorDiagramRunning) {
    FitMainWindow(1300, 680);  // before the module opens: its window fills the frame
    TFormGeneral* w = OpenGeneral();
    ASSERT_NE(w, nullptr);
    ShowPage(w->pageMain, w->pageVectorsAC);
    GrabSteadyRun(w->btStartVD, w->edValue[0], "65", "20_vector_diagram.png");
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPictureSourceRampTripped) {
    FitMainWindow(1200, 720);  // before the module opens: its window fills the frame
    Emulate({"--current-relay"});
    TFormGeneral* w = OpenGeneral();
    ASSERT_NE(w, nullptr);
    // The relay's contact is what should end the ramp, so the input is set up before the start.
    RelayContact(w, InputActionStopDevice);
    TRegimGeneratorAC& ramp = *w->Object->RampAC;
    // SetNominal comes first in both diagrams and phases 3 to 5 are changed after it; the other
    // way round it could overwrite them. They go from 0.5 to 4, a span of 3.5, which is seven
    // times the 0.5 given to dIdt.
    ramp.StartDiagram->SetNominal();
    for (int k = 3; k < 6; ++k) ramp.StartDiagram->Phase(k).SetValue(0.5);
    ramp.EndDiagram->SetNominal();
    for (int k = 3; k < 6; ++k) ramp.EndDiagram->Phase(k).SetValue(4);
    ramp.dIdt = 0.5;
    // The ramp was changed in the object and not typed, so its page is refreshed before the start.
    // The qualified name calls TFormGenAC's own version even if a derived class overrides it.
    w->TFormGenAC::ShowRampRegime();
    ShowPage(w->pageMain, w->pageGenAC);
    w->btStartGenAC->click();
    // RunKind is -1 when nothing runs: the picture is taken after the run, with its results.
    ASSERT_TRUE(RunEnds([&] { return w->RunKind == -1; }));
    QApplication::processEvents();
    SaveHelpPicture(*form, "duzu", "20_ramp.png");
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPictureSourceComposite) {
    FitMainWindow(1300, 720);  // before the module opens: its window fills the frame
    Emulate({"--current-relay"});
    TFormGeneral* w = OpenGeneral();
    ASSERT_NE(w, nullptr);
    RelayContact(w, InputActionStopRegime);
    ShowPage(w->pageMain, w->pageVectorsAC);
    const char* names[3] = {"Нагрузка", "КЗ", "После отключения"};
    const char* currents[3] = {"1", "5", "0"};
    // Counts the calls of AskName: the first save is named "Нагрузка", the second "КЗ", the third
    // "После отключения". A fourth save would read past the array.
    int named = 0;
    w->AskName = [&](const std::string&, std::string& name) {
        name = names[named++];
        return int(mrOk);
    };
    for (int k = 0; k < 3; ++k) {
        // Fields 3 to 5 take the same current, and the save that follows stores what they hold
        // then: 1, then 5, then 0.
        for (int c = 3; c < 6; ++c) TypeEnter(w->edValue[c], currents[k]);
        w->miSaveRegimAs->trigger();
    }
    // Exactly three, so the library has to be empty when the test begins.
    ASSERT_EQ(LibRegimsGeneral->Entries.size(), 3u);
    int chosen = 0;
    // Replies 0, 1 and 2 in turn, so the three rows below take the regimes in the order they were
    // saved.
    w->RegimeChooser = [&](int& index, TRegimKind, int, bool, bool, const std::string&) {
        index = chosen++;
        return int(mrOk);
    };
    ShowPage(w->pageMain, w->pageRegims);
    for (int k = 0; k < 3; ++k) w->btAddReg->click();
    const char* T[3] = {"0.5", "2", "0.5"};
    // item() is null for a cell without an item, so the rows must have been added by now.
    for (int k = 0; k < 3; ++k) w->sgrRegims->item(k, 4)->setText(T[k]);
    w->sgrRegims->item(1, 6)->setText("0.1");
    QComboBox* contact = w->ContactCombos.at(1);
    contact->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice; the signal
    // is sent by hand so that its handlers run.
    emit contact->activated(1);
    // The run takes two clicks. After the first the test waits for the caption to come back to
    // "Пуск", and the second click is followed by the launch.
    w->btStartRegims->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartRegims->text() == "Пуск"; }, 20000, 5));
    w->btStartRegims->click();
    // The caption may still read "Пуск" right after the click, so the wait for it below could end
    // at once; the emulator must be seen running first.
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running(); }, "the launch", 1000));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->btStartRegims->text() == "Пуск"; }, 5000, 5));
    w->btStopRegims->click();
    // Makes sure that the stop button has ended the run before the picture is taken.
    ASSERT_EQ(w->RunKind, -1);
    QApplication::processEvents();
    SaveHelpPicture(*form, "duzu", "20_composite.png");
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPictureAnyFrequencyRunning) {
    FitMainWindow(1300, 680);  // before the module opens: its window fills the frame
    form->miAnyFreq->trigger();
    auto* f = Window<TFormAnyFreq>(mkAnyFreq);
    ASSERT_NE(f, nullptr);
    ShowPage(f->pageMain, f->pageVectorsAC);
    // Field 1 is changed to 60 during the run, so the picture shows a diagram with differing
    // input, not the one it started with.
    GrabSteadyRun(f->btStartVD, f->edFreq[1], "60", "21_any_frequency.png");
    ASSERT_TRUE(CloseModule(mkAnyFreq, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPictureCurrentRelayAfterRun) {
    FitMainWindow(1100, 760);  // before the module opens: its window fills the frame
    Emulate({"--current-relay"});
    form->miIRele->trigger();
    auto* w = Window<TFormIRele>(mkIRele);
    ASSERT_NE(w, nullptr);
    w->pageMain->setCurrentWidget(w->pageControl);
    // Typed with Enter, as by a user. The beginning 0.5 and the end 4 enclose the 2 entered here.
    TypeEnter(w->edUUst, "2");
    TypeEnter(w->edKUst, "0.9");
    TypeEnter(w->edTimeTripUst, "0.02");
    TypeEnter(w->edTimeReturnUst, "0.015");
    TypeEnter(w->edValueBegin, "0.5");
    TypeEnter(w->edValueEnd, "4");
    TypeEnter(w->edCountAnalys, "3");
    w->cbTypH->setCurrentIndex(1);
    // The handler is called by hand after the index is set, so the choice takes effect even if the
    // handler waits for a user's selection.
    w->cbTypHChange(1);
    w->btStart->click();
    ASSERT_TRUE(RunEnds([&] { return !w->Running; }));
    QApplication::processEvents();
    SaveHelpPicture(*form, "duzu", "23_current_relay.png");
    ASSERT_TRUE(CloseModule(mkIRele, mrNo));
}

TEST_F(DuzuGeneralPictures, HelpPicturePowerRelayZone) {
    FitMainWindow(1100, 760);  // before the module opens: its window fills the frame
    Emulate({"--power-relay"});
    form->miPRele->trigger();
    auto* w = Window<TFormPRele>(mkPRele);
    ASSERT_NE(w, nullptr);
    // The limits and the step dFi go straight into the object, so they have to be there before
    // btStart is clicked.
    w->Object->Config->RangeAC.URange.Max = 125;
    w->Object->Config->RangeAC.IRange.Max = 25;
    w->Object->dFi = 3;
    // click() sends the clicked() signal as a user's press does; setChecked() would not.
    w->cbTest[ptkZona]->click();
    w->pageMain->setCurrentWidget(w->pageControl);
    w->btStart->click();
    // Waits until the window is no longer active in a run, so that the picture has the finished
    // zone.
    ASSERT_TRUE(RunEnds([&] { return !w->Active; }));
    QApplication::processEvents();
    SaveHelpPicture(*form, "duzu", "24_power_relay.png");
    ASSERT_TRUE(CloseModule(mkPRele, mrNo));
}
