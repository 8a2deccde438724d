// The intermediate-relay window: opening (new, from a file, an unreadable file), its pages and
// controls, the edits with their limits, the relay kind, saving and deleting rows, closing with
// the save question, and a run against the emulated test set shown in the window; pictures of
// the pages.

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/config/ConfigGraph.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/ui/FormPromRele.h"

namespace {

// setText alone does not emit editingFinished, which Qt sends on Return or loss of focus. Sending
// it by hand makes the window read, check and clamp the text as if the user had left the field.
void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

// A table cell that was not given an item yields a null pointer, so it is read as an empty string.
// Tests can then compare blank cells like filled ones.
std::string Cell(QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text().toStdString() : std::string();
}

// Runs the window against the link of LinkFixture and replaces the host's callbacks with ones that
// write into members. A test reads caption, refused and request to see what the window asked of
// its host, and sets answerName to steer the file dialog.
class PromReleWindow : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        // The names, the settings and ModuleHost are globals shared with other tests, so they are
        // put into a known state before a window can read them.
        ClearNames(NameObj);
        Settings.AutoSave = false;
        ModuleHost = {};
        ModuleHost.SetMainCaption = [this](const std::string& c) { caption = c; };
        ModuleHost.RefuseModuleChange = [this] { ++refused; };
        ModuleHost.AskFileName = [this](const TFileDialogRequest& r) {
            request = r;
            // answerName is read when the dialog is asked for, so a test can change it between two
            // attempts to close.
            return TFileDialogAnswer{answerName, 0};
        };
    }
    // A test may end with its window still open, even in the middle of a run. Running is cleared
    // first because the window refuses to close during a run, and the default answer No lets it
    // close without a save dialog.
    void TearDown() override {
        if (FormPromRele) {
            FormPromRele->Running = false;
            Settings.AutoSave = false;
            messages.SetDefaultAnswer(mrNo);
            FormPromRele->close();
        }
        // The closed window is deleted by a deferred event, which is delivered here by hand. The
        // host's callbacks are reset after that, as they capture this fixture and closing still
        // uses them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleHost = {};
        DataModuleCom = nullptr;
    }

    // An empty name opens a new object. The fixed size keeps the pictures comparable from run to
    // run.
    TFormPromRele* Open(const std::string& file = {}) {
        TFormPromRele* w = OpenPromReleModule(file);
        w->resize(1000, 700);
        return w;
    }

    TempDir dir;
    std::string caption;
    int refused = 0;
    TFileDialogRequest request;
    std::string answerName;
};

TEST_F(PromReleWindow, OpensANewObjectOnceAndShowsItsPages) {
    TFormPromRele* w = Open();
    EXPECT_EQ(FormPromRele, w);
    EXPECT_EQ(Open(), w);  // focused, not a second window
    EXPECT_EQ(w->windowTitle(), "Промежуточные реле");
    EXPECT_EQ(caption, "DUZU - Промежуточные реле []");
    EXPECT_FALSE(w->pageMain->isTabVisible(w->pageMain->indexOf(w->pageGeneral)));
    EXPECT_FALSE(w->pageMain->isTabVisible(w->pageMain->indexOf(w->pageResult)));
    EXPECT_EQ(w->pageMain->tabText(w->pageMain->indexOf(w->pageControl)), "Проверка");
    EXPECT_EQ(w->pageMain->tabText(w->pageMain->indexOf(w->pageReport)), "Протоколирование");
    // isVisibleTo asks whether the control would show together with w, so the answer does not
    // depend on the window being on the screen.
    EXPECT_FALSE(w->cbOut[0]->parentWidget()->isVisibleTo(w));
    EXPECT_TRUE(w->gbZagal->isVisibleTo(w));

    // The defaults in the controls.
    EXPECT_EQ(w->cbTypCurrent->currentText(), "Постоянный");
    EXPECT_EQ(w->cbKindRele->currentText(), "Напряжения");
    EXPECT_EQ(w->cbTypConect->count(), 6);
    EXPECT_EQ(w->cbTypConect->currentText(), "U A-N");
    EXPECT_EQ(w->edFS->text(), "50.00");
    // A new object tests with direct current, so the frequency cannot be edited.
    // EditsKeepTheirLimits switches to alternating current and finds the field enabled.
    EXPECT_FALSE(w->edFS->isEnabled());
    EXPECT_EQ(w->edT->text(), "5.00");
    EXPECT_EQ(w->edTimePause->text(), "2.00");
    EXPECT_EQ(w->edCountAnalys->text(), "5");
    // The list has one entry per experiment, so it follows the count of 5 above.
    EXPECT_EQ(w->cbResNumA->count(), 5);
    EXPECT_FALSE(w->edTimeVibro->isEnabled());
    EXPECT_EQ(w->lbVmin->text(), "U начала:");
    EXPECT_EQ(w->sgResult->columnCount(), 6);
    EXPECT_EQ(w->sgResult->horizontalHeaderItem(1)->text(), "U срабатывания");
    // With no experiments the grid still has one row, so the row count does not tell an empty grid
    // from one result. The disabled save button does.
    EXPECT_EQ(w->sgResult->rowCount(), 1);
    EXPECT_FALSE(w->btSaveResult->isEnabled());
    EXPECT_EQ(w->sgAllResult->columnCount(), 10);
    EXPECT_EQ(w->btStart->text(), "Старт");

    // The link: its hooks are the window's.
    EXPECT_TRUE(bool(link->OnBinaryInputEvents));
    EXPECT_TRUE(bool(link->OnBinaryInputState));
    // 0x04 has just bit 2 set. The lamp follows the bit of the chosen contact, so it stays dark
    // until contact index 2 is selected and the same state arrives again.
    link->OnBinaryInputState(0x04);
    EXPECT_FALSE(w->LampOn());
    w->cbNumContactChange(2);
    link->OnBinaryInputState(0x04);
    EXPECT_TRUE(w->LampOn());

    w->pageMain->setCurrentWidget(w->pageConfig);
    GrabToPng(*w, "promrele_config.png");
    w->pageMain->setCurrentWidget(w->pageControl);
    GrabToPng(*w, "promrele_test_new.png");
}

TEST_F(PromReleWindow, OpensItsFileAndAnUnreadableOneAsNew) {
    TDataSimpleRele r;
    r.ParamRele = {"РП-23", "KL1", "Шкаф 7", "220 В"};
    r.IsAC = 1;
    // For a current relay, connection 3 reads as I ABC-N, the unit is А and values have three
    // decimals, so 0.5 is shown as 0.500. A voltage relay shows two.
    r.Kind = skCurrent;
    r.Connection = 3;
    r.ValueBegin = 0.5;
    r.ValueEnd = 4.25;
    r.BounceFilter = true;
    r.FileName = dir.File("relay.smr");
    ASSERT_TRUE(r.SaveToFile());
    TFormPromRele* w = Open(r.FileName);
    EXPECT_EQ(w->edTypRele->text(), "РП-23");
    EXPECT_EQ(w->cbTypConect->currentText(), "I ABC-N");
    EXPECT_EQ(w->edValueBegin->text(), "0.500");
    EXPECT_EQ(w->edViewMax->text(), "4.250");
    EXPECT_EQ(w->lbUnitMin->text(), "А");
    EXPECT_TRUE(w->edFS->isEnabled());
    EXPECT_TRUE(w->edTimeVibro->isEnabled());
    EXPECT_EQ(caption, "DUZU - Промежуточные реле [" + r.FileName + "]");
    EXPECT_EQ(messages.Count(), 0u);
    messages.SetDefaultAnswer(mrNo);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The file name is remembered on closing even though the answer was No. The question also
    // comes for an object nobody edited, and it names the file without its folder.
    EXPECT_EQ(NameObj[2], r.FileName);
    EXPECT_EQ(messages.Texts().back(), "Сохранить изменения в объекте: relay.smr?");

    // A missing file opens a new object quietly; a folder where the file should be is
    // reported, and the module opens a new object.
    size_t shown = messages.Count();
    w = Open(dir.Path() + "missing.smr");
    EXPECT_EQ(messages.Count(), shown);
    EXPECT_TRUE(w->Object->FileName.empty());
    const std::string folder = dir.File("sub.smr");
    // A folder exists under the name but cannot be read as a file, which separates a failed read
    // from a missing file.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // The window must be closed and deleted first, because opening the module while it is open
    // returns the existing window and ignores the new file.
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing asked its own question, so the count is taken again before the next opening.
    shown = messages.Count();
    w = Open(folder);
    ASSERT_EQ(messages.Count(), shown + 1);
    EXPECT_EQ(messages.Texts().back(), "Ошибка чтения данных промежуточных реле <sub.smr>!");
    EXPECT_TRUE(w->Object->FileName.empty());
}

TEST_F(PromReleWindow, EditsKeepTheirLimits) {
    TFormPromRele* w = Open();
    // The start may lie above the end: the object keeps 30 and 10 as typed, while the view fields
    // show them sorted as minimum 10 and maximum 30.
    Edit(w->edValueBegin, "30");
    Edit(w->edValueEnd, "10");
    EXPECT_EQ(w->Object->ValueBegin, 30);
    EXPECT_EQ(w->edViewMin->text(), "10.00");
    EXPECT_EQ(w->edViewMax->text(), "30.00");

    Edit(w->edValueEnd, "500");  // DC: 175 V at most on one phase
    EXPECT_EQ(w->Object->ValueEnd, 175);
    EXPECT_EQ(w->edValueEnd->text(), "175.00");
    EXPECT_EQ(messages.Texts().back(), "Значение не может быть больше, чем 175.00");
    // Text that is not a number is reported and the last good value stays, unlike a number past
    // the limit, which is replaced by the limit.
    Edit(w->edValueEnd, "abc");
    EXPECT_EQ(w->Object->ValueEnd, 175);
    EXPECT_EQ(messages.Texts().back(), "Некорректное значение!");

    // The number of experiments has a lower limit of 1, so 0 and -3 both become 1, while 7 is
    // kept.
    for (auto [typed, shown] : {std::pair{"0", "1"}, {"-3", "1"}, {"7", "7"}}) {
        Edit(w->edCountAnalys, typed);
        EXPECT_EQ(w->edCountAnalys->text(), shown);
    }
    EXPECT_EQ(w->cbResNumA->count(), 7);
    const size_t before = messages.Count();
    // A fraction is refused with a message instead of being rounded, and the field goes back to 7.
    Edit(w->edCountAnalys, "2.5");
    EXPECT_EQ(messages.Count(), before + 1);
    EXPECT_EQ(w->edCountAnalys->text(), "7");
    Edit(w->edCountAnalys, "1");
    // The step down from 1 is stopped by the lower limit; the step up then gives 2, and the list
    // of experiments grows with it.
    w->sbCountAnalysClick(false);
    EXPECT_EQ(w->Object->ExperimentCount, 1);
    w->sbCountAnalysClick(true);
    EXPECT_EQ(w->edCountAnalys->text(), "2");
    EXPECT_EQ(w->cbResNumA->count(), 2);

    // The three times are treated differently: the ramp is raised from 0 to 0.01, the bounce time
    // is cut from 70 to 50, and the pause keeps its minus sign and is rounded to two decimals,
    // -1.237 to -1.24.
    Edit(w->edT, "0");
    EXPECT_EQ(w->Object->RampTime, 0.01);
    Edit(w->edTimeVibro, "70");
    EXPECT_EQ(w->Object->BounceTime, 50);
    Edit(w->edTimePause, "-1.237");
    EXPECT_EQ(w->Object->PauseTime, -1.24);
    Edit(w->edTypRele, "РЭВ-84");
    EXPECT_EQ(w->Object->ParamRele.Type, "РЭВ-84");

    w->cbTypCurrentChange(1);
    EXPECT_TRUE(w->edFS->isEnabled());
    // One click steps by 0.01. Starting just below the upper limit, the first click lands exactly
    // on 1000 and the second would pass it.
    w->Object->Frequency = 999.99;
    w->sbFSClick(true);
    EXPECT_EQ(w->edFS->text(), "1000.00");
    w->sbFSClick(true);  // past the test set's 1000 Hz: ignored
    EXPECT_EQ(w->Object->Frequency, 1000);
    EXPECT_EQ(w->edFS->text(), "1000.00");
    w->sbFSClick(false);
    EXPECT_EQ(w->edFS->text(), "999.99");

    w->cbVibro->click();
    EXPECT_TRUE(w->Object->BounceFilter);
    EXPECT_TRUE(w->edTimeVibro->isEnabled());
    w->cbHTimeReturn->click();
    EXPECT_FALSE(w->Object->MeasureDropoutTime);
}

TEST_F(PromReleWindow, SwitchingTheKindResetsTheConnectionAndClampsTheValues) {
    TFormPromRele* w = Open();
    Edit(w->edValueBegin, "20");
    Edit(w->edValueEnd, "150");
    // Connection 4 exists among the six voltage connections but not among the four current ones,
    // so a kept index would point past the new list. Switching the kind therefore goes back to 0.
    w->cbTypConectChange(4);
    w->cbKindReleChange(1);
    EXPECT_EQ(w->Object->Connection, 0);
    EXPECT_EQ(w->cbTypConect->currentText(), "I A-N");
    EXPECT_EQ(w->cbTypConect->count(), 4);
    EXPECT_EQ(w->lbVmax->text(), "I окончания:");
    EXPECT_EQ(w->Object->ValueBegin, 12.5);  // DC current: 12.5 A at most
    EXPECT_EQ(w->Object->ValueEnd, 12.5);
    EXPECT_EQ(w->edValueBegin->text(), "12.500");
    EXPECT_EQ(w->sgResult->horizontalHeaderItem(2)->text(), "I возврата");
    // Both changes have to come before the edit, because the limit is worked out from the present
    // kind, current type and connection. With direct current on one phase, 80 would be cut to 12.5
    // instead of 75.
    w->cbTypCurrentChange(1);
    w->cbTypConectChange(3);  // I ABC-N: three times 25 A
    Edit(w->edValueEnd, "80");
    EXPECT_EQ(w->Object->ValueEnd, 75);
}

TEST_F(PromReleWindow, SavedRowsAverageTheExperimentsAndCanBeDeleted) {
    TFormPromRele* w = Open();
    w->btDelResClick();  // nothing to delete
    EXPECT_TRUE(w->Object->Summaries.empty());
    w->Object->ParamRele.Type = "РП-23";
    // The results are put straight into the object, without a run. The grid does not follow the
    // vector by itself, so FillResultGrid has to be called after the change.
    for (double p : {60.0, 62.0}) {
        auto e = std::make_unique<TResultControl>();
        e->Pickup = p;
        e->PickupTime = 0.05;
        w->Object->Experiments.push_back(std::move(e));
    }
    w->FillResultGrid();
    EXPECT_TRUE(w->btSaveResult->isEnabled());
    EXPECT_EQ(w->sgResult->rowCount(), 2);
    EXPECT_EQ(w->sgResult->currentRow(), 1);
    EXPECT_EQ(Cell(w->sgResult, 1, 1), "62.00");
    // No drop-out value was set in these experiments, and it shows as a blank cell, not as zero.
    EXPECT_EQ(Cell(w->sgResult, 1, 2), "");
    // Each click adds one summary row with the mean of the experiments, (60 + 62) / 2 = 61. The
    // second click adds an equal row, numbered 2.
    w->btSaveResult->click();
    w->btSaveResult->click();
    ASSERT_EQ(w->sgAllResult->rowCount(), 2);
    EXPECT_EQ(Cell(w->sgAllResult, 0, 1), "РП-23");
    EXPECT_EQ(Cell(w->sgAllResult, 0, 5), "61.00");
    EXPECT_EQ(Cell(w->sgAllResult, 1, 0), "2");
    EXPECT_EQ(w->Object->Experiments.size(), 2u);  // the experiments stay
    w->pageMain->setCurrentWidget(w->pageReport);
    GrabToPng(*w, "promrele_saved_rows.png");
    // Deleting acts on the selected row of the grid, so one is selected first.
    w->sgAllResult->selectRow(0);
    w->btDelRes->click();
    EXPECT_EQ(w->Object->Summaries.size(), 1u);
    EXPECT_EQ(w->sgAllResult->rowCount(), 1);
}

TEST_F(PromReleWindow, ClosingAsksAndSaves) {
    bool closedNote = false;
    TFormPromRele* w = Open();
    w->OnModuleClose = [&] { closedNote = true; };
    link->OnBinaryInputState(0);  // the window's hook is installed

    // Cancel keeps the window open and tells the host through RefuseModuleChange. The name in the
    // question is empty because the object has no file yet.
    messages.Answer(mrCancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(messages.Texts().back(), "Сохранить изменения в объекте: ?");

    // Yes without a name: the save dialog; an empty name saves nothing, and the window stays
    // open with the change rather than losing it.
    messages.Answer(mrYes);
    // A name made of blanks counts as empty.
    answerName = "   ";
    w->Object->ParamRele.Type = "KL";
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(request.DefaultExt, "smr");
    EXPECT_EQ(request.Filter, "Промежуточные реле (*.smr)|*.smr");
    EXPECT_TRUE(w->Object->FileName.empty());

    messages.Answer(mrYes);
    answerName = dir.File("new.smr");
    EXPECT_TRUE(w->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closedNote);
    EXPECT_EQ(FormPromRele, nullptr);
    EXPECT_EQ(NameObj[2], answerName);
    EXPECT_EQ(caption, "DUZU");
    // The link outlives the window, so a hook left behind would call into a deleted object.
    EXPECT_FALSE(bool(link->OnBinaryInputEvents));
    EXPECT_FALSE(bool(link->OnBinaryInputState));
    EXPECT_FALSE(bool(link->OnRegimeAbort));
    // A fresh object reads the file back, which proves that the change reached the disk and not
    // just the window's memory.
    TDataSimpleRele back;
    back.FileName = answerName;
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.ParamRele.Type, "KL");

    // Auto-save: a named object is saved without a question.
    w = Open(answerName);
    w->Object->ParamRele.Type = "KL2";
    Settings.AutoSave = true;
    const size_t asked = messages.Count();
    EXPECT_TRUE(w->close());
    Settings.AutoSave = false;
    EXPECT_EQ(messages.Count(), asked);
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.ParamRele.Type, "KL2");
}

TEST_F(PromReleWindow, RunShownInTheWindow) {
    ASSERT_TRUE(Connect());
    // The run needs the configuration of the test set, so the loop is advanced until it arrives or
    // 2000 ms have passed.
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 2000));
    DataModuleCom = link.get();
    // The emulated relay picks up at 70, inside the ramp from 10 to 110 set below, and its pickup
    // time of 0.020 is the one checked at the end.
    emulator.Device.AddElement({0, 0, 70, false, 0.020, 0.5, 0.015});
    bool mainEnabled = true;
    ModuleHost.EnableMainForm = [&](bool on) { mainEnabled = on; };
    TFormPromRele* w = Open();
    w->pageMain->setCurrentWidget(w->pageControl);
    Edit(w->edValueBegin, "10");
    Edit(w->edValueEnd, "110");
    Edit(w->edTimePause, "0.5");
    Edit(w->edCountAnalys, "2");
    // setCurrentIndex does not emit activated, the signal of a user's choice, so the handler is
    // called as well.
    w->cbTypH->setCurrentIndex(1);
    w->cbTypHChange(1);

    // Half way through the first ramp.
    Timer look(2000, {}, &loop);
    bool looked = false;
    look.OnTimer = [&] {
        // The timer would fire again, so it switches itself off and the checks run once.
        look.SetEnabled(false);
        looked = true;
        EXPECT_FALSE(mainEnabled);
        EXPECT_TRUE(w->MainFormDisabled());
        EXPECT_FALSE(w->pageMain->tabBar()->isEnabled());
        EXPECT_FALSE(w->gbChange->isEnabled());
        EXPECT_TRUE(w->lbVar->isVisible());
        EXPECT_EQ(w->edNumAnalys->text(), "1");
        EXPECT_EQ(w->edHaracter->text(), "Срабатывание");
        EXPECT_GT(w->edViewValue->text().toDouble(), 10);
        EXPECT_GT(w->pbProcess->value(), 0);
        EXPECT_FALSE(w->FormCloseQuery());  // no closing during a run
        GrabToPng(*w, "promrele_running.png");
    };
    look.SetEnabled(true);
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Running; }, 120000, 10));
    // Without this check the test would pass even if the timer had not fired and nothing inside it
    // had been tested.
    EXPECT_TRUE(looked);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(mainEnabled);
    EXPECT_TRUE(w->pageMain->tabBar()->isEnabled());
    EXPECT_FALSE(w->lbVar->isVisible());
    EXPECT_EQ(w->btStart->text(), "Старт");
    EXPECT_EQ(w->pnTime->text(), "");
    EXPECT_EQ(w->edHaracter->text(), "");
    ASSERT_EQ(w->sgResult->rowCount(), 2);
    // The source rises while the relay is still reacting, so the pickup is read a little above 70
    // and is compared with a margin.
    EXPECT_NEAR(std::stod(Cell(w->sgResult, 0, 1)), 70.5, 1);
    EXPECT_NEAR(std::stod(Cell(w->sgResult, 1, 4)), 0.021, 0.002);
    EXPECT_TRUE(w->btSaveResult->isEnabled());
    GrabToPng(*w, "promrele_after_run.png");
}

TEST_F(PromReleWindow, BlinkingStartAndTheTimePanelColours) {
    TFormPromRele* w = Open();
    // The timer's handler is called directly, without waiting. It alternates between the word for
    // 400 ms and a blank for 100 ms, and RunReset brings back the idle caption from either phase.
    w->tmBlincBtTimer();
    EXPECT_EQ(w->btStart->text(), "Стоп");
    EXPECT_EQ(w->tmBlincBt.Interval(), 400);
    w->tmBlincBtTimer();
    EXPECT_EQ(w->btStart->text(), "");
    EXPECT_EQ(w->tmBlincBt.Interval(), 100);
    w->RunReset();
    EXPECT_EQ(w->btStart->text(), "Старт");

    // Assigning the colour does not repaint anything; ApplyColors reads it. The text is dark green
    // on white and bright green on black, so it stays readable on both.
    ConfigGraph.BackgroundColor = clWhite;
    w->ApplyColors();
    EXPECT_EQ(w->pnTime->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(w->pnTime->palette().color(QPalette::Window), QColor(255, 255, 255));
    ConfigGraph.BackgroundColor = clBlack;
    w->ApplyColors();
    EXPECT_EQ(w->pnTime->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(w->pnTime->palette().color(QPalette::Window), QColor(0, 0, 0));
}

TEST_F(PromReleWindow, HostedInTheMainWindowsArea) {
    // With no caption callback, the caption goes to the title of the main window that holds the
    // module.
    ModuleHost.SetMainCaption = nullptr;
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1100, 760);
    // addSubWindow wraps the module in a QMdiSubWindow, which becomes its parent; the check below
    // relies on that.
    ModuleHost.ShowWindow = [area](QWidget* w) {
        QMdiSubWindow* sub = area->addSubWindow(w);
        sub->resize(1050, 700);
        w->show();
    };
    main.show();
    TFormPromRele* w = Open();
    EXPECT_EQ(main.windowTitle(), "DUZU - Промежуточные реле []");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr);
    EXPECT_EQ(Open(), w);
    GrabToPng(main, "promrele_in_main_window.png");
    messages.SetDefaultAnswer(mrNo);
    w->miClose->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormPromRele, nullptr);
    EXPECT_EQ(main.windowTitle(), "DUZU");
    // The wrapping subwindow has to go together with the module, or an empty frame would stay in
    // the area.
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

}  // namespace
