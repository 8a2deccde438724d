// The service dialogs: exchange port, password, GPS start time, auxiliary supply.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <QLabel>

#include "graphlib/core/SystemValue.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/PortNumbers.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/service/ui/AboutBox.h"
#include "testsys/shell/service/ui/AuxSupplyDialog.h"
#include "testsys/shell/service/ui/GpsStartDialog.h"
#include "testsys/shell/service/ui/PasswordDialog.h"
#include "testsys/shell/service/ui/PortDialog.h"

namespace {

/// Runs `act` on the dialog that is about to be shown modally.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> act) {
    // The zero delay lets the timer fire once the modal loop of the following Execute call runs,
    // so WhenShown must be called before it. The timer holds its own copy of `act`, but what `act`
    // captured by reference has to outlive the dialog.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) {
                // `act` has to end by closing the dialog, otherwise the Execute call never
                // returns. Only the first visible match is served; the search stops there.
                act(d);
                return;
            }
    });
}

// A TDateTime counts days, so one second is 1/86400: 12:30:15 is 45015 seconds, about 0.521.
constexpr double kSecond = 1.0 / 86400;

}  // namespace

TEST(PortDialog, UnlistedSpeedIsKeptAndPollingRunsAgainAfterEitherButton) {
    VirtualEventLoop loop;
    // ExecutePortDialog is not handed the link, yet its buttons act on this one, so the link must
    // exist before the call and outlive it.
    TDataModuleCom link(&loop);
    int number = 3, speed = 9600;

    // "..." stops the link and lets the number be typed; OK stores both.
    WhenShown<TFormCfgPort>([&](TFormCfgPort* d) {
        EXPECT_EQ(d->windowTitle(), "Порт обмена");
        // 9600 is not in the list, so the box shows 115200 while the variable keeps 9600. Pressing
        // OK without choosing an item must not write the shown speed back.
        EXPECT_EQ(d->cbSpeed->currentText(), "115200");
        EXPECT_FALSE(d->edPort->isEnabled());
        // Until this press the number is locked. It marks the port unusable and stops the poll
        // timer before the edit opens, so the number never changes under a running poll.
        d->btPort->click();
        EXPECT_TRUE(link.PortUnusable);
        EXPECT_FALSE(link.ComTimer.Enabled());
        EXPECT_TRUE(d->edPort->isEnabled());
        d->edPort->setText("5");
        // setText does not emit editingFinished, so the signal is sent by hand to make the dialog
        // take the number.
        emit d->edPort->editingFinished();
        d->btOk->click();
    });
    EXPECT_EQ(ExecutePortDialog(number, speed), mrOk);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(speed, 9600);  // no other item was chosen
    EXPECT_TRUE(link.ComTimer.Enabled());
    EXPECT_EQ(link.PortNumber, 5);

    // Cancel after "..." gives the port its stored values and polls again.
    WhenShown<TFormCfgPort>([&](TFormCfgPort* d) {
        // Setting the index from code does not emit activated, which stands for a user's choice,
        // so both are done here. Cancel then has to drop that choice.
        d->cbSpeed->setCurrentIndex(2);
        emit d->cbSpeed->activated(2);
        d->btPort->click();
        d->btCancel->click();
    });
    EXPECT_EQ(ExecutePortDialog(number, speed), mrCancel);
    EXPECT_EQ(speed, 9600);
    EXPECT_TRUE(link.ComTimer.Enabled());
    EXPECT_EQ(link.PortSpeed, 9600);

    WhenShown<TFormCfgPort>([&](TFormCfgPort* d) {
        // Only the signal is sent and the box still stands on 115200, so the resulting 460800
        // shows that the dialog goes by the index in the signal.
        emit d->cbSpeed->activated(1);
        d->btOk->click();
    });
    EXPECT_EQ(ExecutePortDialog(number, speed), mrOk);
    EXPECT_EQ(speed, 460800);
}

TEST(PortDialog, ShowsTheDeviceOfTheNumberAndRefusesNumbersThatNameNone) {
    VirtualEventLoop loop;
    TDataModuleCom link(&loop);
    ScriptedMessages messages;
    int number = 1, speed = 115200;
    WhenShown<TFormCfgPort>([&](TFormCfgPort* d) {
        // Each device family starts after a multiple of 100: 1 is ttyS0, 101 is ttyUSB0, 201 is
        // ttyACM0. With suffixes 0 to 98, the number 200 falls in the gap and names no device.
        EXPECT_EQ(d->lbDevice->text(), "/dev/ttyS0");
        // Which numbers open which devices stands in the dialog.
        for (const char* devices : {"/dev/ttyS0–98", "/dev/ttyUSB0–98", "/dev/ttyACM0–98"})
            EXPECT_TRUE(d->lbNumbers->text().contains(devices)) << devices;
        d->btPort->click();
        d->edPort->setText("101");
        emit d->edPort->editingFinished();
        EXPECT_EQ(d->lbDevice->text(), "/dev/ttyUSB0");
        d->edPort->setText("200");
        emit d->edPort->editingFinished();
        // The refused 200 gives way to the last accepted number, 101, not to the 1 the dialog
        // opened with.
        EXPECT_EQ(d->edPort->text(), "101");
        d->edPort->setText("201");
        emit d->edPort->editingFinished();
        EXPECT_EQ(d->lbDevice->text(), "/dev/ttyACM0");
        d->btOk->click();
    });
    EXPECT_EQ(ExecutePortDialog(number, speed), mrOk);
    EXPECT_EQ(number, 201);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{PortNumberNamesNothingText(200)});

    // A run that names its own folder of devices shows the device there.
    link.PortDevice = [](int n) { return "/tmp/ports/ttyS" + std::to_string(n - 1); };
    WhenShown<TFormCfgPort>([&](TFormCfgPort* d) {
        // The number is still 201 from the first run, and the replaced function subtracts one,
        // giving ttyS200.
        EXPECT_EQ(d->lbDevice->text(), "/tmp/ports/ttyS200");
        d->btCancel->click();
    });
    EXPECT_EQ(ExecutePortDialog(number, speed), mrCancel);
}

TEST(PasswordDialog, MaskedSixteenCharactersAndEmptiedFirst) {
    std::string password = "old";
    WhenShown<TFormPasswordDlg>([](TFormPasswordDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Пароль");
        EXPECT_EQ(d->edPassword->echoMode(), QLineEdit::Password);
        d->edPassword->setText("12345678901234567890");
        // The length limit also applies to text set from code: twenty characters are cut to the
        // first sixteen.
        EXPECT_EQ(d->edPassword->text(), "1234567890123456");
        d->accept();
    });
    EXPECT_EQ(ExecutePasswordDialog(password), mrOk);
    EXPECT_EQ(password, "1234567890123456");

    // The variable still holds sixteen characters here. It comes back empty after Cancel, so a
    // caller cannot go on with the previous password.
    WhenShown<TFormPasswordDlg>([](TFormPasswordDlg* d) { d->reject(); });
    EXPECT_EQ(ExecutePasswordDialog(password), mrCancel);
    EXPECT_EQ(password, "");
}

TEST(GpsStartDialog, ImpossibleTimeIsRefusedAndTheLastGoodOneReturns) {
    ScriptedMessages messages;
    TDateTime time = (12 * 3600 + 30 * 60 + 15) * kSecond;
    WhenShown<TFormTimeStartForGPS>([](TFormTimeStartForGPS* d) {
        EXPECT_EQ(d->windowTitle(), "Время старта по GPS");
        EXPECT_EQ(d->edTime->text(), "12:30:15");
        d->edTime->setText("24:00:00");
        d->CommitEdit();
        EXPECT_EQ(d->edTime->text(), "12:30:15");
        d->edTime->setText("07:05:09");
        d->CommitEdit();
        // This text is never committed by the test, so accept has to check it itself. 61 minutes
        // is refused, 07:05:09 stays, the dialog still closes with OK, and the second message
        // comes from here.
        d->edTime->setText("12:61:00");  // still in the edit when OK is pressed
        d->accept();
    });
    EXPECT_EQ(ExecuteGpsStartTimeDialog(time), mrOk);
    EXPECT_EQ(TimeOfDay(time), (TTimeOfDay{7, 5, 9}));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Не правильно задано время!",
                                                          "Не правильно задано время!"}));

    WhenShown<TFormTimeStartForGPS>([](TFormTimeStartForGPS* d) {
        d->edTime->setText("01:02:03");
        // The new time is valid and committed inside the dialog, yet reject must leave the
        // caller's variable at 07:05:09.
        d->CommitEdit();
        d->reject();
    });
    EXPECT_EQ(ExecuteGpsStartTimeDialog(time), mrCancel);
    EXPECT_EQ(TimeOfDay(time), (TTimeOfDay{7, 5, 9}));
}

TEST(AuxSupplyDialog, SpinStopsAtOneAndTheEditTakesZeroTo255) {
    ScriptedMessages messages;
    int volts = 2;
    WhenShown<TFormOperCurrent>([](TFormOperCurrent* d) {
        EXPECT_EQ(d->windowTitle(), "Источник оперативного тока");
        // Its title fits beside the title bar's buttons.
        EXPECT_GE(d->width(), d->fontMetrics().horizontalAdvance(d->windowTitle()) + 100);
        // The arrows have a higher floor than the edit: 2 goes to 1 and stays there, while a typed
        // 0 is accepted.
        d->sbDown->click();
        d->sbDown->click();
        EXPECT_EQ(d->Volts(), 1);
        EXPECT_EQ(d->edVoltage->text(), "1");
        d->edVoltage->setText("0");
        d->CommitEdit();
        EXPECT_EQ(d->Volts(), 0);
        // 300 is cut to 255 with a message. The up arrow at 255 just stays put without one, which
        // is why a single message is counted at the end.
        d->edVoltage->setText("300");
        d->CommitEdit();
        EXPECT_EQ(d->Volts(), 255);
        d->sbUp->click();
        EXPECT_EQ(d->Volts(), 255);
        // An arrow steps from what was typed, even before the edit is left.
        d->edVoltage->setText("100");
        d->sbUp->click();
        EXPECT_EQ(d->Volts(), 101);
        EXPECT_EQ(d->edVoltage->text(), "101");
        d->accept();
    });
    EXPECT_EQ(ExecuteAuxSupplyDialog(volts), mrOk);
    EXPECT_EQ(volts, 101);
    ASSERT_EQ(messages.Count(), 1u);
    // rfind with position 0 tests for a prefix, so the limit printed after it is not checked.
    EXPECT_EQ(messages.Texts()[0].rfind("Значение не может быть больше, чем ", 0), 0u);
}

TEST(AboutBox, CaptionNamesAndTheVersionOfTheBuild) {
    TFormAbout box;
    EXPECT_EQ(box.windowTitle(), "О DUZU Test System");
    EXPECT_EQ(box.lbNameProgram->text(), "DUZU Test System");
    EXPECT_TRUE(box.lbNameProgram->font().bold());
    box.show();
    // The expected text is built from the program's own version data, so a new version number
    // needs no change here.
    const TVerInfoRes v;
    EXPECT_EQ(box.lbVersion->text().toStdString(),
              "Версия " + std::to_string(v.Major()) + "." + std::to_string(v.Minor()) + " (" +
                  std::to_string(v.Release()) + "." + std::to_string(v.Build()) + ")");
    EXPECT_TRUE(box.lbMail->text().contains("mailto:"));
    GrabToPng(box, "about_box.png");
}
