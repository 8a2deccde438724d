// The synchronizer window: opening, the settings page with its refusal rules and reactions, the
// test page (mode, system 2, manual steps, trajectory coupling, the mouse on the plane), the
// point set and its grid, closing, a run against the emulated test set with an emulated
// synchronizer, and pictures of the pages, the plane and the synchronoscope.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "platform/FileIO.h"
#include "tests/emulators/testset/SynchronizerDevice.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/modules/synchro/ui/SynchroscopeBox.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

void Choose(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    emit c->activated(index);
}

std::string Text(const QLineEdit* e) {
    return e->text().toStdString();
}

std::string Cell(QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text().toStdString() : std::string();
}

class SynchroWindow : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        ClearNames(NameObj);
        InstallReportTextMetrics();
        ModuleHost = {};
        ModuleHost.SetMainCaption = [this](const std::string& c) { caption = c; };
        ModuleHost.RefuseModuleChange = [this] { ++refused; };
        ModuleHost.EnableMainForm = [this](bool on) { mainEnabled = on; };
        ModuleHost.AskFileName = [this](const TFileDialogRequest& r) {
            request = r;
            return TFileDialogAnswer{answerName, 0};
        };
    }
    void TearDown() override {
        if (FormSynchro) {
            if (FormSynchro->Run && !FormSynchro->Run->RunIdle) FormSynchro->Run->StopRun();
            Settings.AutoSave = false;
            messages.SetDefaultAnswer(mrNo);
            FormSynchro->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleHost = {};
        DataModuleCom = nullptr;
    }

    TFormSynchro* Open(const std::string& file = {}) {
        TFormSynchro* w = OpenSynchroModule(file);
        w->resize(1280, 800);
        return w;
    }

    TempDir dir;
    std::string caption;
    int refused = 0;
    bool mainEnabled = true;
    TFileDialogRequest request;
    std::string answerName;
};

TEST_F(SynchroWindow, OpensANewObjectWithItsPages) {
    TFormSynchro* w = Open();
    ASSERT_EQ(FormSynchro, w);
    EXPECT_EQ(Open(), w);  // a second opening focuses the open window
    EXPECT_EQ(caption, "DUZU - Синхронизатор []");
    EXPECT_FALSE(w->pageMain->isTabVisible(w->pageMain->indexOf(w->pageGeneral)));
    EXPECT_EQ(w->pageMain->tabText(w->pageMain->indexOf(w->pageParam)).toStdString(),
              "Параметры синхронизатора");
    EXPECT_EQ(w->pageMain->tabText(w->pageMain->indexOf(w->pageTest)).toStdString(), "Проверка");
    EXPECT_EQ(Text(w->edUnom), "100.00");
    EXPECT_EQ(Text(w->eddFmin), "-0.100");
    EXPECT_EQ(Text(w->edTimeCBClose), "0.100");
    EXPECT_EQ(Text(w->eddUSys2), "10.00");
    EXPECT_EQ(Text(w->eddfSys2), "-0.500");
    EXPECT_EQ(Text(w->eddUdt), "0.5000");
    EXPECT_EQ(Text(w->edTPause), "2.0");
    EXPECT_EQ(Text(w->edMaxTime), "3");
    EXPECT_EQ(w->lbMaxTime->text().toStdString(), "К-во циклов:");
    EXPECT_FALSE(w->edShiftPhi->isEnabled());
    EXPECT_FALSE(w->cbPhiSys2->isEnabled());
    EXPECT_FALSE(w->btModel->isEnabled());
    EXPECT_EQ(w->sgParam->rowCount(), 1);  // no points: the header and one empty row
    EXPECT_EQ(w->sgParam->columnCount(), 9);
    EXPECT_EQ(w->sgParam->horizontalHeaderItem(6)->text().toStdString(), "dPhi В, °");
    EXPECT_EQ(DataModuleCom->OnRegimeStart, nullptr);
    EXPECT_TRUE(static_cast<bool>(DataModuleCom->OnBinaryInputEvents));
}

TEST_F(SynchroWindow, SettingsCombosRefuseCollisions) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    Choose(w->cbUUp, o.InCBClose);  // "U >" onto the input of "Q": refused
    EXPECT_EQ(o.InUUp, 0);
    EXPECT_EQ(w->cbUUp->currentIndex(), 0);
    Choose(w->cbUUp, 7);
    EXPECT_EQ(o.InUUp, 7);
    Choose(w->cbUSys1, o.UOutSys2);  // system 1 onto system 2's output: refused
    EXPECT_EQ(o.UOutSys1, 0);
    Choose(w->cbUSys1_2, 1);  // system 1's own output as its second: accepted
    EXPECT_EQ(o.UOutSys1Second, 1);
    Choose(w->cbUSys1_2, o.UOutSys2 + 1);  // the other system's output: refused
    EXPECT_EQ(o.UOutSys1Second, 1);
    Choose(w->cbUSys1_2, 3);
    Choose(w->cbUSys2_2, 3);  // equal second outputs other than "None": refused
    EXPECT_EQ(o.UOutSys2Second, 0);
    Choose(w->cbUSys1_2, 0);
    EXPECT_EQ(o.UOutSys1Second, 0);  // both "None" is fine
    Choose(w->cbRelease, o.OutStart);
    EXPECT_EQ(o.OutRelease, 1);
}

TEST_F(SynchroWindow, SettingsEditsWithTheirLimitsAndReactions) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    o.Points.push_back(std::make_unique<TPointControl>(100, 0, 50));
    o.Points[0]->Result = prPass;
    o.Points[0]->AngleAtCmd = 3;
    // Lowering dfmax below the dead zone's outer limit takes both limits down.
    o.DeadZoneInner = 0.06;
    Edit(w->eddFmax, "0.05");
    EXPECT_EQ(o.dfmax, 0.05);
    EXPECT_EQ(o.DeadZoneOuter, 0.05);
    EXPECT_EQ(o.DeadZoneInner, 0.05);
    EXPECT_EQ(Text(w->edFLimitOut), "0.050");
    EXPECT_EQ(Text(w->edFLimitIn), "0.050");
    // A window limit change clears every result.
    EXPECT_EQ(o.Points[0]->Result, prNotTested);
    EXPECT_EQ(o.Points[0]->AngleAtCmd, kNoAngle);
    // Limits with their messages.
    Edit(w->eddUmin, "3");
    EXPECT_EQ(o.dUmin, 0);
    EXPECT_EQ(messages.Texts().back(), "Значение не может быть больше, чем 0.00");
    Edit(w->edDelta, "-20");  // a negative sector would turn every command into a failure
    EXPECT_EQ(o.CloseAngle, 0);
    Edit(w->edFLimitIn, "0.2");  // not beyond the outer limit
    EXPECT_EQ(o.DeadZoneInner, 0.05);
    Edit(w->edUnom, "57.74");
    EXPECT_EQ(o.Config.RangeAC.URange.Default, 57.74);
    Edit(w->edddf, "abc");
    EXPECT_EQ(o.Config.FreqDeviation, 0.1);
    EXPECT_EQ(messages.Texts().back(), "Некорректное значение!");
}

TEST_F(SynchroWindow, ModeSwitchShowsItsGroupAndList) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    o.Points.push_back(std::make_unique<TPointControl>(101, 0, 50));
    w->RefreshPoints();
    Choose(w->cbTypModel, smTrajectory);
    EXPECT_EQ(o.Mode, smTrajectory);
    EXPECT_FALSE(w->gbSys2_2->isHidden());
    EXPECT_TRUE(w->gbSys2_1->isHidden());
    EXPECT_TRUE(Text(w->edMaxTime).empty());
    EXPECT_FALSE(w->edMaxTime->isEnabled());
    EXPECT_EQ(o.ActivePoints, &o.ManualPoints);
    EXPECT_EQ(w->sgParam->columnCount(), 18);
    EXPECT_EQ(w->WindowPreview->TestPointKind, 14);
    Choose(w->cbTypModel, smNonlinearModel);
    EXPECT_TRUE(w->btModel->isEnabled());
    EXPECT_EQ(w->lbMaxTime->text().toStdString(), "T max:");
    EXPECT_EQ(Text(w->edMaxTime), "500.0");
    EXPECT_EQ(w->sgParam->columnCount(), 11);
    Choose(w->cbTypModel, smWindow);
    Edit(w->edMaxTime, "0");  // SlipPeriods 0 gives 1 with the lower-limit message
    EXPECT_EQ(o.SlipPeriods, 1);
    EXPECT_EQ(messages.Texts().back(), "Значение не может быть меньше, чем 1");
}

TEST_F(SynchroWindow, ManualStepsOfSystemTwo) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    o.Config.RangeAC.UAngleRange.Step = 10;
    o.Phi2Begin = 355;
    w->sbdPhiUp->click();  // 365 would leave -360..360: nothing happens
    EXPECT_EQ(o.Phi2Begin, 355);
    w->sbdPhiDown->click();
    EXPECT_EQ(o.Phi2Begin, 345);
    EXPECT_EQ(Text(w->eddPhiSys2), "345.00");
    w->sbdUUp->click();  // the configuration's voltage step, 1 V
    EXPECT_EQ(o.U2Begin, 111);
    EXPECT_EQ(Text(w->edUSys2), "111.00");
    w->sbdfDown->click();  // the frequency deviation, 0.1 Hz
    EXPECT_NEAR(o.F2Begin, 49.4, 1e-12);
    EXPECT_EQ(Text(w->eddfSys2), "-0.600");
    EXPECT_DOUBLE_EQ(w->WindowPreview->TestPointX, o.F2Begin - 50);
}

TEST_F(SynchroWindow, TrajectoryRatesFollowTheSpans) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    Choose(w->cbTypModel, smTrajectory);
    Edit(w->edfSys2_2, "49.7");
    Edit(w->edUSys2_2, "100");
    EXPECT_EQ(o.dUdt, 0.5);
    EXPECT_DOUBLE_EQ(o.dfdt, 0.01);  // 0.5 x 0.2 / 10
    EXPECT_EQ(Text(w->eddfdt), "0.0100");
    const double end = o.Phi2End;
    EXPECT_EQ(Text(w->edPhiSys2_2), QString::number(end, 'f', 2).toStdString());
    // Equal begin and end voltage: the voltage rate is 0.
    Edit(w->edUSys2_2, "110");
    EXPECT_EQ(o.dUdt, 0);
    // The end angle edited: the begin follows backwards.
    Edit(w->edPhiSys2_2, "30");
    EXPECT_EQ(o.Phi2End, 30);
    EXPECT_NE(o.Phi2Begin, 0);
}

TEST_F(SynchroWindow, ClicksOnThePlaneSetSystemTwo) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    w->show();
    QApplication::processEvents();
    w->RepaintPlane();
    TGraphPreview& pv = *w->WindowPreview;
    const int h = w->pbWindow->ClientSize().cy;
    // A click at df 0.05 Hz, dU 1 V.
    w->WindowMouseDown(TMouseButton::Left, ssLeft, pv.ValueToPixelX(0.05), pv.ValueToPixelY(h, 1));
    EXPECT_NEAR(o.F2Begin - o.F1, 0.05, 0.02);
    EXPECT_NEAR(o.U2Begin - o.U1, 1, 0.3);
    EXPECT_EQ(o.F2End, o.F2Begin);
    // Below -U1 in dU: only the frequency changes.
    const double u = o.U2Begin;
    pv.Range = {-1, -150, 1, 20};
    pv.AutoScale = false;
    pv.CalcScale(w->pbWindow->ClientSize().cx, h);
    w->WindowMouseDown(TMouseButton::Left, ssLeft, pv.ValueToPixelX(-0.5),
                       pv.ValueToPixelY(h, -120));
    EXPECT_EQ(o.U2Begin, u);
    EXPECT_NEAR(o.F2Begin - o.F1, -0.5, 0.02);
    // A double click adds a point there.
    w->WindowMouseDown(TMouseButton::Left, ssLeft | ssDouble, pv.ValueToPixelX(-0.5),
                       pv.ValueToPixelY(h, 5));
    ASSERT_EQ(o.Points.size(), 1u);
    EXPECT_EQ(w->sgParam->rowCount(), 1);
    EXPECT_EQ(Cell(w->sgParam, 0, 0), "1");
}

TEST_F(SynchroWindow, PointSetGridAndColumns) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    // Edit and Delete do nothing without points.
    w->btEdit->click();
    w->btDelete->click();
    o.U2Begin = 101;
    o.F2Begin = 50.02;
    w->btAdd->click();
    o.U2Begin = 99;
    o.F2Begin = 49.9;
    w->btAdd->click();
    ASSERT_EQ(w->sgParam->rowCount(), 2);
    EXPECT_EQ(Cell(w->sgParam, 0, 2), "1.00");
    EXPECT_EQ(Cell(w->sgParam, 1, 4), "-0.100");
    EXPECT_EQ(Cell(w->sgParam, 0, 7), "Включать");
    EXPECT_EQ(Cell(w->sgParam, 1, 7), "");  // -1 V, -0.1 Hz: on the band
    // Hiding "dPhi, °" moves the following columns to the left; the menu follows.
    QAction* dPhi = w->pmVisibleColTableWindow->actions().at(1);
    dPhi->setChecked(false);
    w->ColumnItemClick(dPhi);
    EXPECT_EQ(w->sgParam->columnCount(), 8);
    EXPECT_EQ(w->sgParam->horizontalHeaderItem(3)->text().toStdString(), "df, Гц");
    EXPECT_EQ(Cell(w->sgParam, 1, 3), "-0.100");
    EXPECT_FALSE(o.SynchroColors.ColumnVisible(smWindow, 3));

    // Selecting a row copies the point into system 2 and its angles to the synchronoscope.
    o.Points[0]->AngleAtCmd = 4;
    o.Points[0]->AngleAtClose = 6;
    w->sgParam->setCurrentCell(0, 0);
    w->sgParamSelectCell(1);
    EXPECT_EQ(o.U2Begin, 101);
    EXPECT_EQ(o.LastCmdAngle, 4);
    EXPECT_EQ(Text(w->eddUSys2), "1.00");

    // Editing a tested point clears its result.
    o.Points[0]->Result = prPass;
    o.Points[0]->CmdCame = true;
    w->PointDialog = [](int mode, double& dU, double&, double& df, double&, double&, double&,
                        double, double, double) {
        EXPECT_EQ(mode, 1);
        EXPECT_DOUBLE_EQ(dU, 1);
        dU = 0.5;
        df = 0.01;
        return mrOk;
    };
    w->btEdit->click();
    EXPECT_EQ(o.Points[0]->U, 100.5);
    EXPECT_EQ(o.Points[0]->Result, prNotTested);
    EXPECT_EQ(o.Points[0]->AngleAtCmd, kNoAngle);
    EXPECT_EQ(Cell(w->sgParam, 0, 7), "");  // "Реальная" is column 7 now
    w->btDelete->click();
    EXPECT_EQ(o.Points.size(), 1u);

    // Delete all in the trajectory mode clears only the trajectory points.
    Choose(w->cbTypModel, smTrajectory);
    w->btAdd->click();
    messages.Answer(mrYes);
    w->btDeleteAll->click();
    EXPECT_TRUE(o.ManualPoints.empty());
    Choose(w->cbTypModel, smWindow);
    EXPECT_EQ(o.Points.size(), 1u);
    EXPECT_EQ(w->sgParam->rowCount(), 1);

    // A model point that ended at a limit of the test set names it on its row.
    Choose(w->cbTypModel, smLinearModel);
    TPointControl& p = *o.Points[0];
    p.Result = prLimit;
    p.Limit = TSynchroLimit::FMin;
    p.LimitValue = 1;
    w->RefreshPoints();
    EXPECT_FALSE(w->sgParam->item(0, 1)->icon().isNull());
    EXPECT_EQ(w->sgParam->item(0, 2)->toolTip().toStdString(),
              "Достигнут предел устройства: f = 1.000 Гц");
}

TEST_F(SynchroWindow, ClosingAnImportedObjectAsksAndForgetsIt) {
    const std::string rio = dir.File("relay.rio");
    WriteFileAtomic(rio, std::string("BEGIN CHARSYNC\nD-VMAX 3\nEND\n"));
    Settings.AutoSave = true;
    TFormSynchro* w = Open(rio);
    EXPECT_EQ(w->Object->dUmax, 3);
    EXPECT_EQ(Text(w->eddUmax), "3.00");
    // Auto-save does not write beside an imported file unasked.
    messages.Answer(mrNo);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormSynchro, nullptr);
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "Сохранить изменения в объекте: relay.SYN?");
    EXPECT_FALSE(FileExists(dir.File("relay.syn")));
    EXPECT_EQ(NameObj[8], "");  // the entry never names an import
}

TEST_F(SynchroWindow, SavingAnImportAsksBeforeReplacingTheSynFileBesideIt) {
    const std::string rio = dir.File("relay.rio"), syn = dir.File("relay.syn");
    WriteFileAtomic(rio, std::string("BEGIN CHARSYNC\nD-VMAX 3\nEND\n"));
    WriteFileAtomic(syn, std::string("older"));
    TFormSynchro* w = Open(rio);
    // Yes asks for the name, offering the .syn beside the import; declining to replace it
    // keeps the window and the file.
    answerName = syn;
    messages.Answer(mrYes);
    messages.Answer(mrNo);
    w->close();
    EXPECT_EQ(FormSynchro, w);
    EXPECT_EQ(request.InitialName, syn);
    EXPECT_EQ(messages.Texts().back(), "Файл с таким именем уже существует. Переписать?");
    EXPECT_EQ(*ReadWholeFile(syn), Bytes({'o', 'l', 'd', 'e', 'r'}));
    messages.Answer(mrYes);
    messages.Answer(mrYes);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormSynchro, nullptr);
    TObjSynchro back;
    back.FileName = syn;
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.dUmax, 3);
}

TEST_F(SynchroWindow, CancelRefusesTheCloseAndTheModuleChange) {
    TFormSynchro* w = Open();
    messages.Answer(mrCancel);
    w->close();
    EXPECT_EQ(FormSynchro, w);
    EXPECT_EQ(refused, 1);
    // Yes without a name asks for one; the name is saved as a .syn file.
    answerName = dir.File("new.syn");
    messages.Answer(mrYes);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(request.DefaultExt, "syn");
    EXPECT_EQ(request.Filter, "Синхронизатор (*.syn)|*.syn");
    EXPECT_TRUE(FileExists(dir.File("new.syn")));
    EXPECT_EQ(NameObj[8], dir.File("new.syn"));
    EXPECT_EQ(caption, "DUZU");
}

/// The window with the link up and an emulated synchronizer on the test set.
class SynchroWindowRun : public SynchroWindow {
protected:
    void SetUp() override {
        SynchroWindow::SetUp();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        emulator.KeepReceived = false;
    }
    SynchronizerDevice device{emulator};
};

TEST_F(SynchroWindowRun, RunFromTheWindowAndItsPictures) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    o.PauseTime = 0.2;
    o.SlipPeriods = 1;
    w->pageMain->setCurrentWidget(w->pageTest);
    w->show();
    // Two points: inside the window, and outside it.
    for (auto [dU, dPhi, df] : {std::tuple{0.5, 30.0, -0.08}, std::tuple{5.0, 0.0, 0.25}}) {
        o.U2Begin = o.U1 + dU;
        o.Phi2Begin = dPhi;
        o.F2Begin = o.F1 + df;
        w->btAdd->click();
    }
    w->btStart->click();
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(w->gbParam->isEnabled());
    EXPECT_FALSE(w->pageMain->tabBar()->isEnabled());
    // No closing while the run goes.
    w->close();
    EXPECT_EQ(FormSynchro, w);
    // Halfway through the first point: the live pointer and the path.
    loop.Advance(700);
    EXPECT_TRUE(o.PointerLive);
    w->DrawSynchronoscope();
    GrabToPng(*w->pbSynchronoscop, "synchro_synchronoscope_live.png");
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->Run->RunIdle; }, 60000, 5));
    EXPECT_TRUE(mainEnabled);
    EXPECT_EQ(w->btStart->text().toStdString(), "Старт");
    EXPECT_EQ(o.Points[0]->Result, prPass);
    EXPECT_EQ(o.Points[1]->Result, prPass);
    EXPECT_EQ(Cell(w->sgParam, 0, 8), "Включать");
    EXPECT_EQ(Cell(w->sgParam, 1, 8), "Не включать");
    EXPECT_FALSE(w->sgParam->item(0, 1)->icon().isNull());
    // After the run system 2 holds the values the last point started with.
    EXPECT_EQ(Text(w->eddUSys2), "5.00");

    w->sgParamSelectCell(1);
    w->DrawSynchronoscope();
    GrabToPng(*w->pbSynchronoscop, "synchro_synchronoscope_command.png");
    w->RepaintPlane();
    GrabToPng(*w->pbWindow, "synchro_plane_window_mode.png");
    GrabToPng(*w, "synchro_window_test_page.png");
    w->pageMain->setCurrentWidget(w->pageParam);
    GrabToPng(*w, "synchro_window_settings_page.png");
    w->pageMain->setCurrentWidget(w->pageConfig);
    GrabToPng(*w, "synchro_window_config_page.png");

    // The protocol: configuration and test pages drawn in report colours, printed to PDF.
    TReportPages pages;
    o.AddConfigReport(nullptr, pages);
    w->ApplyColors(true);
    o.AddTestReport(nullptr, w->WindowPreview.get(), pages, w->Plane->PointsGraph);
    w->ApplyColors(false);
    std::vector<const TReport*> reports;
    for (const auto& p : pages) reports.push_back(p.get());
    const TPreparedReport prepared = PrepareReports(reports);
    const std::string pdf = TestOutputDir() + "synchro_protocol_window.pdf";
    ASSERT_TRUE(ExportReportPdf(prepared, QString::fromStdString(pdf)));
    SaveImage(RenderReportPage(prepared, static_cast<int>(prepared.Pages.size()) - 1, 4),
              "synchro_protocol_test_page.png");
}

TEST_F(SynchroWindowRun, TrajectoryRunPicture) {
    TFormSynchro* w = Open();
    TObjSynchro& o = *w->Object;
    o.PauseTime = 0.2;
    Choose(w->cbTypModel, smTrajectory);
    w->show();
    Edit(w->edfSys2_2, "50.15");
    Edit(w->edUSys2_2, "98");
    w->btAdd->click();
    Edit(w->edfSys2_1, "50.3");
    Edit(w->edUSys2_1, "104");
    Edit(w->edfSys2_2, "49.85");
    Edit(w->edUSys2_2, "101");
    w->btAdd->click();
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->Run->RunIdle; }, 120000, 5));
    EXPECT_EQ(o.ManualPoints[0]->Result, prRecorded);
    EXPECT_EQ(w->WindowPreview->TestPointKind, 14);
    w->RepaintPlane();
    GrabToPng(*w->pbWindow, "synchro_plane_trajectory.png");
    TReportPages pages;
    w->ApplyColors(true);
    o.AddManualReport(nullptr, w->WindowPreview.get(), pages, w->Plane->PointsGraph);
    w->ApplyColors(false);
    const TPreparedReport prepared = PrepareReports({pages[0].get()});
    ASSERT_TRUE(ExportReportPdf(
        prepared, QString::fromStdString(TestOutputDir() + "synchro_protocol_trajectory.pdf")));
}

}  // namespace
