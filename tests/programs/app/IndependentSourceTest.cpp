// duzu's "Независимый источник" and "Независимая частота" from the main window against the
// emulated test set: the steady AC diagram sent and changed while it runs; an AC ramp until the
// relay on the test set trips; a composite of three library diagrams, one ended by the relay's
// contact; the results added to the protocol and printed; the object saved with its libraries
// and opened again; the independent frequency running two frequencies at once; and a recorded
// waveform taken from a COMTRADE record through the oscillograph's signal choice dialog and
// played on the test set.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/SignalSelection.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "platform/FileIO.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/support/AwaitEvent.h"
#include "tests/support/qt/Typing.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/testwin/ObjAnyFreq.h"
#include "testsys/testwin/ObjGeneral.h"
#include "testsys/testwin/ui/FormAnyFreq.h"
#include "testsys/testwin/ui/FormGeneral.h"

namespace {

class IndependentSource : public DuzuProgramTest {
protected:
    void SetUp() override {
        DuzuProgramTest::SetUp();
        emulator.KeepReceived = true;
        LinkEnabled = false;
        form->acConect->trigger();  // the link switch on
        ASSERT_TRUE(LinkEnabled);
    }
    void TearDown() override {
        DuzuProgramTest::TearDown();
        LinkEnabled = false;
    }
    void ShowPage(TFormResult* w, QWidget* page) {
        w->pageMain->setCurrentWidget(page);
        QApplication::processEvents();
    }
    bool WaitCaption(QPushButton* b, const char* caption, int64_t ms = 20000) {
        return loop.AdvanceUntil([&] { return b->text() == caption; }, ms, 5);
    }
    /// Commands of a code the test set received since the last ClearLog.
    size_t Count(uint8_t code) const {
        const auto codes = emulator.Codes();
        return size_t(std::count(codes.begin(), codes.end(), code));
    }
    bool Idle() const {
        for (double e : emulator.Effective())
            if (e != 0) return false;
        return !emulator.Running();
    }
    /// Binary input 1 of the object: the relay's contact with an action.
    void RelayContact(TFormGeneral* w, int32_t action) {
        TContact& in = w->Config->BinaryIn[0];
        in.Enabled = true;
        in.Action = action;
        in.Name = "Реле";
        w->Config->SendBinaryInputConfig();
        w->ShowConfig();
        loop.Advance(20);
    }
};

TEST_F(IndependentSource, RunsFromTheMainWindowReachTheTestSetTheResultsAndTheProtocol) {
    form->miAnyVect->trigger();
    auto* w = Window<TFormGeneral>(mkGeneral);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - Независимый источник []");

    // The steady AC diagram, changed while it runs.
    ShowPage(w, w->pageVectorsAC);
    emulator.ClearLog();
    w->btStartVD->click();
    ASSERT_TRUE(Await(
        loop, [&] { return Count(CmdACOutput) > 0; }, "the AC output", 1000));
    EXPECT_FALSE(form->menuBar()->isEnabled());  // the main window waits for the run
    EXPECT_FALSE(form->close());
    EXPECT_NEAR(emulator.ACMagnitude()[0], 57.74, 0.002);
    TypeEnter(w->edValue[0], "65");
    TypeEnter(w->edAngle[3], "60");
    ASSERT_TRUE(Await(
        loop, [&] { return Count(CmdACOutput) > 2; }, "the two changes", 1000));
    EXPECT_NEAR(emulator.ACMagnitude()[0], 65, 0.002);
    const auto phase = emulator.ACPhaseNow();
    EXPECT_NEAR(NormalizeAngle180(phase[3] - phase[0]), 60, 0.05);
    GrabToPng(*form, "duzu_general_ac_running.png");
    loop.AdvanceUntil([&] { return w->btStartVD->text() == "Стоп"; }, 1000);
    w->btStartVD->click();
    ASSERT_TRUE(Await(
        loop, [&] { return Idle(); }, "the stop", 1000));
    EXPECT_TRUE(form->menuBar()->isEnabled());

    // An AC ramp of the currents until the relay (Ia above 3 A) stops the test set.
    RelayContact(w, InputActionStopDevice);
    emulator.Device.AddElement({0, 3, 3.0, false, 0.0, 0.95, 0.0});
    TRegimGeneratorAC& ramp = *w->Object->RampAC;
    ramp.StartDiagram->SetNominal();
    for (int k = 3; k < 6; ++k) ramp.StartDiagram->Phase(k).SetValue(1);
    ramp.EndDiagram->SetNominal();
    ramp.dIdt = 1;
    w->TFormGenAC::ShowRampRegime();
    ShowPage(w, w->pageGenAC);
    w->btStartGenAC->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 20000, 5));
    ASSERT_FALSE(ramp.Trips.TripsIn[0].empty());
    const double trip = ramp.Trips.TripsIn[0][0].Time;
    EXPECT_NEAR(trip, 2.0, 0.1);
    EXPECT_EQ(w->pnTimeIn[0]->text().toStdString(), FormatFixed(trip, 3));
    GrabToPng(*form, "duzu_general_ramp_tripped.png");
    ShowPage(w, w->pageResult);
    ASSERT_FALSE(w->DataResult->Channels.empty());
    EXPECT_NEAR(w->DataResult->Channels[0].Steps.at(0).Time, trip, 1e-9);
    GrabToPng(*form, "duzu_general_ramp_result.png");
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 1);
    EXPECT_EQ(form->ReportPage, 9);
    ASSERT_EQ(form->ReportPages.size(), 1u);
    emulator.Device.Clear();

    // Three diagrams kept in the library from the AC page.
    RelayContact(w, InputActionStopRegime);
    emulator.Device.AddElement({0, 3, 3.0, false, 0.1, 0.95, 0.0});
    ShowPage(w, w->pageVectorsAC);
    const char* names[3] = {"Нагрузка", "КЗ", "После"};
    const char* currents[3] = {"1", "5", "0.5"};
    int named = 0;
    w->AskName = [&](const std::string& prompt, std::string& name) {
        EXPECT_EQ(prompt, "Наименование векторной диаграммы");
        name = names[named++];
        return int(mrOk);
    };
    for (int k = 0; k < 3; ++k) {
        for (int c = 3; c < 6; ++c) TypeEnter(w->edValue[c], currents[k]);
        w->miSaveRegimAs->trigger();
    }
    ASSERT_EQ(LibRegimsGeneral->Entries.size(), 3u);

    // The composite: 0.5 s, up to 2 s ended 0.2 s after the contact, 0.5 s.
    int chosen = 0;
    w->RegimeChooser = [&](int& index, TRegimKind, int, bool, bool, const std::string&) {
        index = chosen++;
        return int(mrOk);
    };
    ShowPage(w, w->pageRegims);
    for (int k = 0; k < 3; ++k) w->btAddReg->click();
    const char* T[3] = {"0.5", "2", "0.5"};
    for (int k = 0; k < 3; ++k) w->sgrRegims->item(k, 4)->setText(T[k]);
    w->sgrRegims->item(1, 6)->setText("0.2");
    QComboBox* contact = w->ContactCombos.at(1);
    contact->setCurrentIndex(1);
    emit contact->activated(1);
    EXPECT_EQ(contact->currentText().toStdString(), "№1: Реле");
    GrabToPng(*form, "duzu_general_composite.png");
    w->btStartRegims->click();
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск"));
    w->btStartRegims->click();
    ASSERT_TRUE(Await(
        loop, [&] { return emulator.Running(); }, "the launch", 1000));
    ASSERT_TRUE(WaitCaption(w->btStartRegims, "Пуск", 5000));
    EXPECT_EQ(w->pnTimeIn[0]->text().toStdString(), "0.100");
    EXPECT_NEAR(link->StepTimes[3].Time, 0.8, 0.01);  // the contact step ended early
    w->btStopRegims->click();
    EXPECT_EQ(w->RunKind, -1);
    form->acAddReport->trigger();  // the composite page
    EXPECT_EQ(form->ReportPage, 8);
    ShowPage(w, w->pageResult);
    GrabToPng(*form, "duzu_general_composite_result.png");
    form->acAddReport->trigger();
    ASSERT_EQ(form->ReportPages.size(), 3u);

    // Save As through the main window: the object with its libraries; opened again.
    fileAnswer = dir.File("source.gnr");
    form->acSaveAsObj->trigger();
    EXPECT_EQ(w->Object->FileName, fileAnswer);
    EXPECT_TRUE(FileExists(dir.File("source.LRG")));
    EXPECT_TRUE(FileExists(dir.File("source.LPR")) || LibProcess->Composites.empty());
    EXPECT_EQ(form->windowTitle().toStdString(),
              "DUZU - Независимый источник [" + fileAnswer + "]");
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
    EXPECT_TRUE(LibRegimsGeneral->Entries.empty());
    form->miAnyVect->trigger();
    w = Window<TFormGeneral>(mkGeneral);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Object->FileName, dir.File("source.gnr"));
    ASSERT_EQ(w->Object->Composite->StepsAC.size(), 3u);
    EXPECT_EQ(w->Object->Composite->StepsAC[1]->Contact, 0);
    EXPECT_EQ(w->Object->Composite->StepsAC[1]->Regime->FileName, "КЗ");

    // The independent frequency: Ub at 60 Hz beside the others at 50 Hz.
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
    form->miAnyFreq->trigger();
    auto* f = Window<TFormAnyFreq>(mkAnyFreq);
    ASSERT_NE(f, nullptr);
    ShowPage(f, f->pageVectorsAC);
    f->btStartVD->click();
    loop.Advance(300);
    TypeEnter(f->edFreq[1], "60");
    ASSERT_TRUE(Await(
        loop, [&] { return std::fabs(emulator.ACFrequency()[1] - 60) < 1e-3; },
        "the changed frequency", 1000));
    EXPECT_NEAR(emulator.ACFrequency()[0], 50, 1e-3);
    EXPECT_NEAR(emulator.ACFrequency()[1], 60, 1e-3);
    EXPECT_NEAR(emulator.ACFrequency()[3], 50, 1e-3);
    GrabToPng(*form, "duzu_anyfreq_running.png");
    form->acAddReport->trigger();  // the AC page: its diagram with the six frequencies
    loop.AdvanceUntil([&] { return f->btStartVD->text() == "Стоп"; }, 1000);
    f->btStartVD->click();
    ASSERT_TRUE(Await(
        loop, [&] { return !emulator.Running(); }, "the stop", 1000));
    ASSERT_EQ(form->ReportPages.size(), 4u);

    // The protocol printed.
    PrintProtocol("duzu_protocol_independent_source.pdf", 4);
    ASSERT_TRUE(CloseModule(mkAnyFreq, mrNo));
}

TEST_F(IndependentSource, TheSteadyDiagramShowsTheTimeTheDeviceTrippedAt) {
    form->miAnyVect->trigger();
    auto* w = Window<TFormGeneral>(mkGeneral);
    ASSERT_NE(w, nullptr);
    ShowPage(w, w->pageVectorsAC);
    // The relay operated in the first run has dropped out before the second starts.
    emulator.Device.AddElement({0, 3, 2.0, false, 0.020, 0.9, 0.015});
    for (const int32_t action : {InputActionRecordTime, InputActionStopDevice}) {
        SCOPED_TRACE(action);
        RelayContact(w, action);
        for (int c = 3; c < 6; ++c) TypeEnter(w->edValue[c], "1");
        w->btStartVD->click();
        loop.Advance(1000);
        EXPECT_EQ(w->pnTimeIn[0]->text().toStdString(), "");
        TypeEnter(w->edValue[3], "3");  // Ia above the pick-up a second after the start
        TTripContact& trips = w->VectDiagram->Trips;
        ASSERT_TRUE(Await(
            loop, [&] { return !trips.TripsIn[0].empty(); }, "the trip", 2000));
        EXPECT_EQ(trips.TripsIn[0][0].State, 1);  // the contact closing, nothing before it
        const double trip = trips.TripsIn[0][0].Time;
        EXPECT_NEAR(trip, 1.02, 0.1);
        EXPECT_EQ(w->pnTimeIn[0]->text().toStdString(), FormatFixed(trip, 3));
        if (action == InputActionStopDevice) {
            ASSERT_TRUE(loop.AdvanceUntil([&] { return w->RunKind == -1; }, 2000, 5));
            GrabToPng(*form, "duzu_general_ac_tripped.png");
        } else {
            w->btStartVD->click();
            ASSERT_TRUE(WaitCaption(w->btStartVD, "Старт", 1000));
        }
        EXPECT_EQ(w->btStartVD->text().toStdString(), "Старт");
        EXPECT_EQ(w->pnTimeIn[0]->text().toStdString(), FormatFixed(trip, 3));
    }
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(IndependentSource, PrimaryValuesTakeTheRampSpeedsWithTheirDiagrams) {
    form->miAnyVect->trigger();
    auto* w = Window<TFormGeneral>(mkGeneral);
    ASSERT_NE(w, nullptr);
    // A voltage ratio of 0.1 kV per V and a current ratio of 0.2 kA per A.
    w->Config->UPrimNom = 10000;
    w->Config->IPrimNom = 200 * w->Config->RangeAC.IRange.Default;
    TRegimGeneratorAC& ramp = *w->Object->RampAC;
    ramp.dUdt = 2;
    ramp.dIdt = 0.5;
    ramp.EndDiagram->Phase(0).SetValue(50);
    w->TFormGenAC::ShowRampRegime();
    ShowPage(w, w->pageGenAC);

    form->acPrimary->trigger();
    ASSERT_TRUE(w->Config->Primary);
    EXPECT_NEAR(w->Config->KU, 0.1, 1e-12);
    EXPECT_EQ(w->edSpeed[0]->text().toStdString(), "0.20");
    EXPECT_EQ(w->edSpeed[2]->text().toStdString(), "0.10");
    EXPECT_NEAR(ramp.EndDiagram->Phase(0).Value, 5, 1e-9);  // kV, at the same speed in time

    form->acSecondary->trigger();
    EXPECT_FALSE(w->Config->Primary);
    EXPECT_EQ(w->edSpeed[0]->text().toStdString(), "2.00");
    EXPECT_EQ(w->edSpeed[2]->text().toStdString(), "0.50");
    EXPECT_NEAR(ramp.dUdt, 2, 1e-12);
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
}

TEST_F(IndependentSource, EveryPageInsideTheMainWindow) {
    form->miAnyVect->trigger();
    auto* w = Window<TFormGeneral>(mkGeneral);
    ASSERT_NE(w, nullptr);
    for (QWidget* page : {w->pageConfig, w->pageVectorsAC, w->pageHarmonic, w->pageDigram,
                          w->pageGenAC, w->pageRegims, w->pageResult}) {
        ShowPage(w, page);
        const std::string tab = w->pageMain->tabText(w->pageMain->indexOf(page)).toStdString();
        GrabToPng(*form,
                  "duzu_general_page_" + std::to_string(w->pageMain->indexOf(page)) + ".png");
        EXPECT_FALSE(tab.empty());
    }
    w->Config->CurrentKindDiagram = 1;
    w->ShowCurrentKindAC(true);
    GrabToPng(*form, "duzu_general_page_dc.png");
    ASSERT_TRUE(CloseModule(mkGeneral, mrNo));
    form->miAnyFreq->trigger();
    auto* f = Window<TFormAnyFreq>(mkAnyFreq);
    ASSERT_NE(f, nullptr);
    GrabToPng(*form, "duzu_anyfreq_config.png");
    ASSERT_TRUE(CloseModule(mkAnyFreq, mrNo));
}

}  // namespace

TEST_F(IndependentSource, RecordedWaveformTakesASignalOfAComtradeRecord) {
    // A record of 0.2 s at 1 kHz: Ua of 57 V and Ia of 5 A (peak), the current from 0.1 s.
    {
        std::ofstream cfg(dir.File("fault.cfg"), std::ios::binary);
        cfg << "Substation North,Recorder 7,1999\r\n2,2A,0D\r\n"
            << "1,Ua,A,,V,0.01,0,0,-32767,32767,1,1,S\r\n"
            << "2,Ia,A,,A,0.001,0,0,-32767,32767,1,1,S\r\n"
            << "50\r\n1\r\n1000,201\r\n01/02/2021,10:00:00.000000\r\n"
            << "01/02/2021,10:00:00.100000\r\nASCII\r\n1\r\n";
        std::ofstream dat(dir.File("fault.dat"), std::ios::binary);
        for (int k = 0; k <= 200; ++k) {
            const double w = 2 * M_PI * 50 * k * 0.001;
            dat << k + 1 << "," << k * 1000 << "," << std::lround(5700 * std::sin(w)) << ","
                << (k >= 100 ? std::lround(5000 * std::sin(w)) : 0) << "\r\n";
        }
    }
    form->miAnyVect->trigger();
    auto* w = Window<TFormGeneral>(mkGeneral);
    ASSERT_NE(w, nullptr);
    ShowPage(w, w->pageDigram);
    EXPECT_EQ(w->edSignal[3]->text().toStdString(), "Сигнал отсутствует");

    // "..." of Ia: the dialog offers no signal first; the record is chosen and its current.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFormValueFunc*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        shown = true;
        EXPECT_EQ(f->windowTitle().toStdString(), "Выбор сигнала");
        EXPECT_EQ(f->Grid()->item(0, 1)->text().toStdString(), kNoSignalRowText);
        f->OpenRecordDialog = [&](std::string& name, const std::string&, int& index) {
            name = dir.File("fault.cfg");
            index = kAllFormatsFilterIndex;
            return int(mrOk);
        };
        f->btFileClick();
        EXPECT_EQ(f->FileEdit()->text().toStdString(), "fault.cfg");
        ASSERT_EQ(f->Grid()->rowCount(), 3);
        EXPECT_EQ(f->Grid()->item(2, 1)->text().toStdString(), "Ia-A,A");
        f->SelectRow(2);
        GrabToPng(*f, "duzu_signal_choice.png");
        f->accept();
    });
    w->btSignal[3]->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(w->edSignal[3]->text().toStdString(), "Ia-A,A");
    EXPECT_TRUE(messages.Texts().empty());
    GrabToPng(*w, "duzu_waveform_from_comtrade.png");

    // The waveform goes to the test set and plays there.
    emulator.ClearLog();
    QTest::mouseClick(w->btStartDG, Qt::LeftButton);
    ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск"));
    size_t downloads = 0;
    for (uint8_t code : emulator.Codes()) downloads += code == CmdWaveformTimed;
    EXPECT_EQ(downloads, 1u);
    QTest::mouseClick(w->btStartDG, Qt::LeftButton);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 2000, 5));
    ASSERT_TRUE(WaitCaption(w->btStartDG, "Пуск", 5000));
    EXPECT_FALSE(emulator.Running());
    QTest::mouseClick(w->btStopDG, Qt::LeftButton);
    EXPECT_EQ(w->RunKind, -1);
}
