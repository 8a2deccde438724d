// The calibration window against the emulated test set: edits and their limits, the test
// signal with the coefficients as they change, start and stop, OK, Cancel and the close box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "graphlib/core/SystemValue.h"
#include "platform/FileIO.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/report/ReportPage.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/service/ui/CalibrationWindow.h"

namespace {

void Type(QLineEdit* e, const QString& text) {
    ASSERT_NE(e, nullptr);
    e->setText(text);
    emit e->editingFinished();
}

class CalibrationWindow : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        DeviceRangeTable = MakeDeviceRangeTable();
        folder = SystemValue.ProgramFolder;
        SystemValue.ProgramFolder = dir.Path();
        Calibration.CalibratorName = "Петров";
        Calibration.CalibrationDate = 40000;
        LinkEnabled = true;
        main.show();
        w = OpenCalibration(&main, link.get());
    }
    void TearDown() override {
        if (FormCalibr) {
            if (!FormCalibr->Stopped) FormCalibr->btStart->click();
            FormCalibr->close();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete FormCalibr;  // one that refused to close: it must not meet the next test's link
        LinkEnabled = false;
        SystemValue.ProgramFolder = folder;
        LinkFixture::TearDown();
    }

    size_t Count(uint8_t code) const {
        const auto codes = emulator.Codes();
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }

    TempDir dir;
    std::string folder;
    QWidget main;
    TFormCalibr* w = nullptr;
};

}  // namespace

TEST_F(CalibrationWindow, ShowsTheRecordAndValidatesEdits) {
    EXPECT_EQ(w->windowTitle(), "Калибровка каналов");
    EXPECT_EQ(w->PageMain->tabText(0), "Переменный ток");
    EXPECT_EQ(w->PageMain->tabText(1), "Постоянный ток");
    EXPECT_EQ(w->PageMain->tabText(2), "Бинарные выходы");
    EXPECT_EQ(w->PageMain->currentIndex(), 0);
    EXPECT_EQ(w->Edit("edKUa")->text(), "1.00000");
    EXPECT_EQ(w->Edit("edUA")->text(), "57.74");
    EXPECT_EQ(w->Edit("edIa")->text(), "1.000");
    EXPECT_EQ(w->edName->text(), "Петров");
    EXPECT_EQ(w->edDate->text(), "06.07.2009");
    EXPECT_FALSE(w->edDate->isEnabled());
    GrabToPng(*w, "calibration_window.png");

    const double fiIc = Calibration.FiIc;
    Type(w->Edit("edFiIc"), "abc");
    EXPECT_DOUBLE_EQ(Calibration.FiIc, fiIc);
    EXPECT_EQ(messages.Texts().back(), "Некорректное значение!");
    Type(w->Edit("edUA"), "200");
    EXPECT_DOUBLE_EQ(Calibration.MUa, 125);
    EXPECT_EQ(w->Edit("edUA")->text(), "125.00");
    EXPECT_EQ(messages.Texts().back().rfind("Значение не может быть больше, чем ", 0), 0u);
    Type(w->Edit("edUa_d"), "-500");
    EXPECT_DOUBLE_EQ(Calibration.DUa, -175);

    // Start is impossible on the binary-outputs page.
    w->PageMain->setCurrentWidget(w->sheetBOut);
    EXPECT_FALSE(w->btStart->isEnabled());
    w->PageMain->setCurrentWidget(w->sheetKVar);
    EXPECT_TRUE(w->btStart->isEnabled());
}

TEST_F(CalibrationWindow, StartWithoutTheLinkDoesNothingOrWarns) {
    // The link switch off (the test set not heard yet): the box says that it does not answer
    // on the port tried, and where another is chosen.
    const std::string noAnswer = "Нет связи с устройством!\nПорт COM" +
                                 std::to_string(DataModuleCom->PortNumber) + " (" +
                                 DataModuleCom->PortDevice(DataModuleCom->PortNumber) +
                                 "): открыт, но установка не отвечает.\nДругой порт выбирается "
                                 "командой «Конфигурация → Порт обмена...».";
    LinkEnabled = false;
    w->btStart->click();
    EXPECT_TRUE(w->Stopped);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{noAnswer}));
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
    messages.Clear();
    LinkEnabled = true;
    emulator.Mute = true;  // the port is there, the test set does not answer
    w->btStart->click();
    EXPECT_TRUE(w->Stopped);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{noAnswer}));
    // A test set that answers is asked at the first press, before the poll has heard it.
    emulator.Mute = false;
    messages.Clear();
    w->btStart->click();
    EXPECT_FALSE(w->Stopped);
    EXPECT_TRUE(messages.Texts().empty());
    w->btStart->click();
    EXPECT_TRUE(w->Stopped);
}

TEST_F(CalibrationWindow, OutputFollowsTheCoefficientsUntilStopped) {
    ASSERT_TRUE(Connect());
    Calibration.StepU = 0.0001;
    w->ShowValues();
    w->btStart->click();
    Settle();
    EXPECT_FALSE(w->Stopped);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(w->btOk->isEnabled());
    EXPECT_FALSE(w->btCancel->isEnabled());
    EXPECT_FALSE(link->ComTimer.Enabled());
    EXPECT_EQ(w->btStart->text(), "Стоп");
    EXPECT_EQ(Count(CmdACOutput), 1u);
    EXPECT_NEAR(emulator.ACMagnitude()[0], Calibration.MUa, 0.01);

    for (int i = 0; i < 3; ++i) w->SpinUp("sbUa")->click();
    Settle();
    EXPECT_EQ(w->Edit("edKUa")->text(), "1.00030");
    EXPECT_NEAR(Calibration.KUa, 1.0003, 1e-12);
    EXPECT_EQ(Count(CmdACOutput), 4u);
    EXPECT_NEAR(emulator.ACMagnitude()[0], Calibration.MUa * 1.0003, 0.005);
    Type(w->Edit("edStepU"), "0.001");  // a step edit sends nothing
    Settle();
    EXPECT_EQ(Count(CmdACOutput), 4u);

    // The button blinks 400 ms on, 100 ms off; no page change and no close meanwhile.
    loop.Advance(400);
    EXPECT_EQ(w->btStart->text(), "");
    loop.Advance(100);
    EXPECT_EQ(w->btStart->text(), "Стоп");
    w->PageMain->setCurrentIndex(1);
    EXPECT_EQ(w->PageMain->currentIndex(), 0);
    EXPECT_FALSE(w->close());

    w->btStart->click();
    Settle();
    EXPECT_TRUE(w->Stopped);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(w->btOk->isEnabled());
    EXPECT_EQ(w->btStart->text(), "Старт");
    EXPECT_EQ(Count(CmdStop), 1u);
    EXPECT_TRUE(link->ComTimer.Enabled());
    EXPECT_FALSE(link->RegimeActive);
}

TEST_F(CalibrationWindow, DcSignalWithItsCoefficientAndALinkAbortStops) {
    ASSERT_TRUE(Connect());
    Calibration.DUa = 10;
    Calibration.KDUa = 1.01;
    w->PageMain->setCurrentWidget(w->sheetKConst);
    w->btStart->click();
    Settle();
    EXPECT_EQ(Count(CmdDCStep), 1u);
    EXPECT_NEAR(emulator.DCValues()[0], 10.1, 0.01);  // the sample goes negated; the set inverts it
    ASSERT_TRUE(link->OnRegimeAbort);
    link->OnRegimeAbort();
    EXPECT_TRUE(w->Stopped);
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(CalibrationWindow, OkWritesAndStampsCancelAndTheCloseBoxPutTheRecordBack) {
    Type(w->edName, "Сидоров");
    Type(w->Edit("edKUb"), "1.1");
    w->btCancel->click();
    QApplication::processEvents();
    EXPECT_EQ(FormCalibr, nullptr);
    EXPECT_EQ(Calibration.CalibratorName, "Петров");
    EXPECT_DOUBLE_EQ(Calibration.KUb, 1.0);
    EXPECT_FALSE(FileExists(dir.File("Calibrate.clb")));

    w = OpenCalibration(&main, link.get());
    Type(w->Edit("edKUb"), "1.2");
    w->close();  // the close box: as Cancel
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Calibration.KUb, 1.0);

    w = OpenCalibration(&main, link.get());
    Type(w->edName, "Сидоров");
    w->btOk->click();
    QApplication::processEvents();
    EXPECT_EQ(Calibration.CalibratorName, "Сидоров");
    EXPECT_DOUBLE_EQ(Calibration.CalibrationDate, CurrentDate());
    TCalibration read;
    ASSERT_EQ(ReadCalibrationFile(dir.Path(), read, 0), OwnFileRead::Read);
    EXPECT_EQ(read.CalibratorName, "Сидоров");
}

TEST_F(CalibrationWindow, AWindowThatOutlivesItsLinkNeverReachesIt) {
    ASSERT_TRUE(Connect());
    w->PageMain->setCurrentWidget(w->sheetKConst);
    link.reset();  // the program's link goes while the window stays open
    w->btStart->click();
    EXPECT_TRUE(w->Stopped);  // nothing to send through
    w->SendCalibrationOutput(1, true);
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(FormCalibr, nullptr);
}
