// The power-relay window: opening, its pages and captions, the edits and boxes, the close
// question, a run against the emulated test set with the relay on input 1, and pictures of the
// pages to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/config/ConfigGraph.h"
#include "tests/emulators/testset/DirectionalRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/ui/FormPRele.h"

namespace {

// QLineEdit::setText does not emit editingFinished, which Qt sends on Enter or loss of focus, so
// the signal is emitted by hand to run the window's handler. That handler may rewrite the field:
// "300" can come back as "250.00".
void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

// Opens the window on a connected link and points the program's globals at the fixture. Host
// callbacks land in the members below, so a test checks what the window told its host by reading
// them. The window itself is reached through the global FormPRele, which TearDown uses to remove
// one that a test left open.
class FormPReleTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // A failed assertion here leaves SetUp at once and gtest skips the test body, so no test
        // runs without a link.
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        DeviceRangeTable = MakeDeviceRangeTable();
        // The copy has to be taken before the three colours are overwritten, because TearDown puts
        // it back for other tests.
        savedGraph = ConfigGraph;
        ConfigGraph.BackgroundColor = clBlack;
        ConfigGraph.TextColor = clWhite;
        ConfigGraph.AxesColor = clGray;
        // Emptied first so that callbacks of an earlier test do not survive; AskFileName stays
        // empty unless a test sets it.
        ModuleHost = {};
        // The three callbacks capture this, so they must not outlive the fixture; TearDown empties
        // ModuleHost for that reason.
        ModuleHost.SetMainCaption = [this](const std::string& c) { caption = c; };
        ModuleHost.EnableMainForm = [this](bool on) { mainEnabled = on; };
        ModuleHost.RefuseModuleChange = [this] { refused = true; };
        NameObj = {};
    }
    void TearDown() override {
        if (FormPRele) {
            // With the attribute off, a close cannot schedule a second deletion of the window that
            // the next line deletes.
            FormPRele->setAttribute(Qt::WA_DeleteOnClose, false);
            delete FormPRele;
        }
        // A window closed with WA_DeleteOnClose is only queued for deletion. This flushes the
        // queue without an event loop, while ModuleHost and DataModuleCom are still set, so a
        // destructor that uses them finds them in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleHost = {};
        ConfigGraph = savedGraph;
        // The pointer was borrowed from link, which the fixture owns, and would dangle once the
        // fixture is destroyed.
        DataModuleCom = nullptr;
    }
    // An empty name opens a new object. The fixed size keeps the layout of the pictures the same
    // from run to run.
    TFormPRele& Open(const std::string& file = {}) {
        TFormPRele* w = OpenPReleModule(file);
        w->resize(1180, 760);
        return *w;
    }
    /// Closes the window answering the save question with `answer`; true when it closed.
    bool Close(TFormPRele& w, int answer) {
        // The answer is set before close(), because the question is asked inside that call.
        messages.Answer(answer);
        return w.close();
    }

    TempDir dir;
    TConfigGraph savedGraph;
    std::string caption;
    bool mainEnabled = true;
    bool refused = false;
};

}  // namespace

TEST_F(FormPReleTest, OpensANewObjectWithItsPagesAndCaptions) {
    TFormPRele& w = Open();
    EXPECT_EQ(FormPRele, &w);
    EXPECT_EQ(OpenPReleModule("other.pwr"), &w);  // the open window is only focused
    // The name is still empty after the request for "other.pwr", so the second call loaded nothing
    // into the open window.
    EXPECT_EQ(w.Object->FileName, "");
    EXPECT_EQ(caption, "DUZU - Реле мощности []");
    EXPECT_EQ(w.windowTitle(), "Реле мощности");
    EXPECT_FALSE(w.pageMain->isTabVisible(w.pageMain->indexOf(w.pageGeneral)));
    EXPECT_EQ(w.pageMain->tabText(w.pageMain->indexOf(w.pageParamRele)), "Параметры реле");
    EXPECT_EQ(w.pageMain->tabText(w.pageMain->indexOf(w.pageControl)), "Проверка");
    EXPECT_EQ(w.gbZagal->title(), "Общие характеристики реле");
    EXPECT_EQ(w.cbTypConectU->itemText(4), "U B-C");
    EXPECT_EQ(w.cbTypConectI->itemText(3), "I ABC-N");
    EXPECT_EQ(w.cbNumContact->count(), 8);
    EXPECT_EQ(w.cbTypH->itemText(1), "Углы зоны");
    EXPECT_EQ(w.cbTest[ptkSUforFi]->text(), "Зависимость S = I · U(Phi)");
    EXPECT_EQ(w.sgResult->horizontalHeaderItem(2)->text(), "Результаты проверки");
    EXPECT_EQ(w.edits[peUnomRP]->text(), "100.00");
    EXPECT_EQ(w.edits[peMoveIMax]->text(), "5.000");
    EXPECT_EQ(w.edits[peFiMax]->text(), "auto");
    EXPECT_EQ(w.edits[peMTdelta]->text(), "0.010");
    EXPECT_EQ(w.lbMT[0]->text(), "I min:");
    // The automatic angle without the zone test: the tests at the working angle are off.
    for (int k :
         {ptkKReturn, ptkTimeTrip, ptkTimeReturn, ptkDownS2, ptkUforI, ptkSUforFi, ptkSIforFi})
        EXPECT_FALSE(w.cbTest[static_cast<size_t>(k)]->isEnabled()) << k;
    EXPECT_TRUE(w.cbTest[ptkZona]->isEnabled());
    EXPECT_FALSE(w.gbPreFault->isVisibleTo(&w));
    // The handlers are in the link.
    EXPECT_TRUE(link->OnBinaryInputEvents);
    EXPECT_TRUE(link->OnRegimeAbort);
    EXPECT_TRUE(link->OnRunReset);
    // An idle window takes the handlers checked above but leaves OnRegimeEnd unset.
    EXPECT_FALSE(link->OnRegimeEnd);

    w.show();
    GrabToPng(w, "prele_config.png");
    w.pageMain->setCurrentWidget(w.pageParamRele);
    GrabToPng(w, "prele_params.png");
}

TEST_F(FormPReleTest, LoadsItsFileAndEditsTheObject) {
    TDataPowerRele d;
    d.FileName = dir.File("relay.pwr");
    d.ParamRele.Type = "РБМ-171";
    d.UNom = 57.7;
    // The S(Phi) box depends on the zone test, so both flags are set; otherwise the box would not
    // come up enabled and checked.
    d.TestFlags[ptkZona] = d.TestFlags[ptkSUforFi] = true;
    d.TypConectU = 3;
    d.GraphKind = 1;
    ASSERT_TRUE(d.SaveToFile());

    TFormPRele& w = Open(d.FileName);
    EXPECT_EQ(caption, "DUZU - Реле мощности [" + d.FileName + "]");
    EXPECT_EQ(w.edTypRele->text(), "РБМ-171");
    EXPECT_EQ(w.edits[peUnomRP]->text(), "57.70");
    EXPECT_EQ(w.cbTypConectU->currentIndex(), 3);
    EXPECT_EQ(w.cbTypH->currentIndex(), 1);
    EXPECT_TRUE(w.cbTest[ptkSUforFi]->isChecked());
    EXPECT_TRUE(w.cbTest[ptkKReturn]->isEnabled());  // the zone test is selected

    // A voltage edit above the line maximum (250 V).
    Type(w.edits[peTimeU], "300");
    EXPECT_EQ(w.edits[peTimeU]->text(), "250.00");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть больше, чем 250.00"});
    // "U A-B" to "U A-N": the voltage maximum halves and the fields follow.
    w.Object->MoveUMax = 200;
    // setCurrentIndex emits its change signal even when called from code, so the handler runs as
    // it would for a user. TimeU, left at 250 by the edit above, drops to 125.
    w.cbTypConectU->setCurrentIndex(0);
    EXPECT_EQ(w.Object->TypConectU, 0);
    EXPECT_EQ(w.Object->TimeU, 125);
    EXPECT_EQ(w.edits[peMoveUMax]->text(), "125.00");

    // Unchecking the zone test clears both S(Phi) boxes.
    w.cbTest[ptkZona]->click();
    EXPECT_FALSE(w.Object->TestFlags[ptkZona]);
    EXPECT_FALSE(w.cbTest[ptkSUforFi]->isEnabled());
    EXPECT_FALSE(w.Object->TestFlags[ptkSUforFi]);
    // A number for the working angle frees the tests at the working angle, "auto" takes them.
    Type(w.edits[peFiMax], "45");
    // The zone test was switched off above, so the numeric angle alone enables this box.
    EXPECT_TRUE(w.cbTest[ptkKReturn]->isEnabled());
    w.cbTest[ptkKReturn]->click();
    EXPECT_TRUE(w.Object->TestFlags[ptkKReturn]);
    // Text that is not a number falls back to "auto". The box is then disabled, and its check mark
    // and the object's flag are cleared too, so a disabled test cannot stay selected.
    Type(w.edits[peFiMax], "x");
    EXPECT_EQ(w.edits[peFiMax]->text(), "auto");
    EXPECT_FALSE(w.cbTest[ptkKReturn]->isEnabled());
    EXPECT_FALSE(w.cbTest[ptkKReturn]->isChecked());
    EXPECT_FALSE(w.Object->TestFlags[ptkKReturn]);

    // The manual kind: range reset, labels and decimals.
    Type(w.edits[peMTMax], "4");
    w.cbMTTypH->setCurrentIndex(2);
    EXPECT_EQ(w.Object->MTMax, 0);
    EXPECT_EQ(w.edits[peMTMax]->text(), "0.00");
    // The step is still 0.01 but has two decimals now, where a new window shows "0.010".
    EXPECT_EQ(w.edits[peMTdelta]->text(), "0.01");
    EXPECT_EQ(w.lbMT[3]->text(), "U:");
    EXPECT_EQ(w.lbMTUnit[3]->text(), "В");
    // A negative power warns and becomes 0.
    messages.Clear();
    Type(w.edits[peSRele], "-2");
    EXPECT_EQ(w.edits[peSRele]->text(), "0.00");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
}

TEST_F(FormPReleTest, ColoursOfTheTimePanelsAndTheGraph) {
    TFormPRele& w = Open();
    // ApplyColors reads the global when called, so the change from the black set in SetUp has no
    // effect on the window until then.
    ConfigGraph.BackgroundColor = clWhite;
    w.ApplyColors();
    EXPECT_EQ(w.pnTime->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(w.pnTime->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(w.pnGraph->palette().color(QPalette::Window), QColor(Qt::white));
    // A dark colour that is not black tells the two rules apart: the time panel turns plain black
    // with bright green text and does not copy the background, while on white its text is dark
    // green.
    ConfigGraph.BackgroundColor = RGB(0, 0, 64);
    w.ApplyColors();
    EXPECT_EQ(w.pnTimeManual->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(w.pnTimeManual->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(FormPReleTest, CloseQuestionAndWhatCloseLeaves) {
    TFormPRele& w = Open();
    bool notified = false;
    w.OnModuleClose = [&] { notified = true; };
    // Cancel keeps the window and refuses the module change.
    EXPECT_FALSE(Close(w, mrCancel));
    EXPECT_TRUE(refused);
    // A new object has no file name, so nothing stands between the colon and the question mark.
    EXPECT_EQ(messages.Texts().back(), "Сохранить изменения в объекте: ?");
    // Yes on a new object asks for a name and saves there.
    const std::string file = dir.File("new relay.pwr");
    ModuleHost.AskFileName = [&](const TFileDialogRequest& r) {
        EXPECT_EQ(r.DefaultExt, "pwr");
        EXPECT_EQ(r.Filter, "Реле потужності (*.pwr)|*.pwr");
        return TFileDialogAnswer{file, 0};
    };
    // A recognisable value, read back from the file below to prove that the edit was saved.
    w.Object->UNom = 42;
    // After this line w must not be used, since its window has closed; the checks below go through
    // globals and the link.
    ASSERT_TRUE(Close(w, mrYes));
    EXPECT_TRUE(notified);
    EXPECT_EQ(FormPRele, nullptr);
    EXPECT_EQ(NameObj[7], file);
    EXPECT_EQ(caption, "DUZU");
    // The link outlives the window, so a handler left in it would call into a deleted form.
    EXPECT_FALSE(link->OnBinaryInputEvents);
    EXPECT_FALSE(link->OnBinaryOutputState);
    TDataPowerRele back;
    back.FileName = file;
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.UNom, 42);

    // With auto-save a named object is saved without a question.
    messages.Clear();
    Settings.AutoSave = true;
    TFormPRele& again = Open(file);
    again.Object->UNom = 43;
    // Closed directly and not through Close, because no question is expected and so no answer is
    // prepared.
    EXPECT_TRUE(again.close());
    EXPECT_EQ(messages.Count(), 0u);
    back.FileName = file;
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.UNom, 43);
    // Settings is global and this fixture's TearDown does not restore it, so the test switches
    // auto-save off again.
    Settings.AutoSave = false;
}

TEST_F(FormPReleTest, RunOfTheZoneTestInTheWindow) {
    DirectionalRelay relay(emulator);
    relay.Setting = 49.9;
    TFormPRele& w = Open();
    w.show();
    // The ranges are written straight into the object's configuration, before the start, so the
    // run works with them from its first step.
    w.Object->Config->RangeAC.URange.Max = 125;
    w.Object->Config->RangeAC.IRange.Max = 25;
    w.Object->dFi = 3;
    w.cbTest[ptkZona]->click();
    w.pageMain->setCurrentWidget(w.pageControl);
    // The click only starts the run and returns; the steps below happen as the loop is advanced.
    w.btStart->click();
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(w.gbHaracter->isEnabled());
    EXPECT_FALSE(w.gbManualTest->isEnabled());
    EXPECT_FALSE(w.pageMain->isTabEnabled(w.pageMain->indexOf(w.pageParamRele)));
    // A close during the run is refused without a question.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(messages.Count(), 0u);
    // Halfway through the rising sweep: the zone messages and the running test's name.
    loop.Advance(5000);
    EXPECT_EQ(w.edHaracter->text(), "Зона действия");
    EXPECT_EQ(w.cbTypH->currentIndex(), 1);
    EXPECT_TRUE(w.lbVar->isVisible());
    EXPECT_EQ(w.lbVar->text(), "Phi =");
    GrabToPng(w, "prele_run_zone.png");
    // The wait ends as soon as the window is inactive, and 60000 is just the limit. It is an
    // assertion because the results read below exist only after a finished run.
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w.Active; }, 60000, 5));
    EXPECT_TRUE(mainEnabled);
    EXPECT_TRUE(w.gbHaracter->isEnabled());
    EXPECT_EQ(w.btStart->text(), "Старт");
    // The run had switched the view to the messages (index 1); at its end the window goes to the
    // diagram (index 0), so the messages are selected again below for their picture.
    EXPECT_EQ(w.cbTypH->currentIndex(), 0);
    // item() returns null for a row that does not exist, so the row count must hold before the
    // cells are read.
    ASSERT_EQ(w.sgResult->rowCount(), 1);
    EXPECT_EQ(w.sgResult->item(0, 1)->text(), "Зона действия");
    // The sensitivity angle is the middle of the zone: (-60 + 60) / 2 = 0.
    EXPECT_EQ(w.sgResult->item(0, 2)->text(),
              "Рабочая зона: -60.00° ..  60.00°; угол м.ч:   0.00°");
    GrabToPng(w, "prele_zone_diagram.png");
    w.cbTypH->setCurrentIndex(1);
    GrabToPng(*w.pbGraph, "prele_zone_messages.png");
}

TEST_F(FormPReleTest, ManualTestShowsItsCharacteristic) {
    DirectionalRelay relay(emulator);
    relay.Setting = 49.9;
    TFormPRele& w = Open();
    w.show();
    w.Object->Config->RangeAC.URange.Max = 125;
    w.Object->dUdt = 40;
    w.Object->TPause = 0.2;
    // The kind is chosen before the limits are typed, because a change of kind resets the range.
    w.cbMTTypH->setCurrentIndex(1);
    Type(w.edits[peMTMin], "-50");
    Type(w.edits[peMTMax], "50");
    Type(w.edits[peMTdelta], "10");
    Type(w.edits[peMTValue], "2");
    w.pageMain->setCurrentWidget(w.pageControl);
    w.btStartManual->click();
    EXPECT_TRUE(w.gbManualTest->isEnabled());  // its Start button stops the test
    EXPECT_FALSE(w.cbMTTypH->isEnabled());
    EXPECT_EQ(w.btStartManual->text(), "Стоп");
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w.Active; }, 120000, 5));
    EXPECT_EQ(w.cbTypH->currentIndex(), 5);
    // The cast gives null both for a missing result and for one of another type, and the assertion
    // stops the test before Points is read.
    auto* res = dynamic_cast<TResFunc*>(w.Object->FirstResult(ptkManualUforFi));
    ASSERT_NE(res, nullptr);
    // From -50 to 50 in steps of 10 there are 100 / 10 + 1 = 11 points, both ends included.
    EXPECT_EQ(res->Points.size(), 11u);
    EXPECT_EQ(w.sgResult->item(0, 2)->text(), "Характеристика S = I · U ( Phi ) снята");
    EXPECT_TRUE(w.cbMTTypH->isEnabled());
    GrabToPng(w, "prele_manual.png");
}
