// The windows of the recorder downloads: the progress window and its Cancel, the tap-changer
// gauge's Cancel, and the flash submenu of a machine with and without a parallel port.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/markers/ui/FormGauge.h"
#include "oscillograph/flash/FlashNew.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormProgress.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/PpdevParallelPort.h"
#include "tests/emulators/dataflash/RecorderCards.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

// Drives the windows of the recorder downloads as a user would: clicks on Cancel, closing a
// window, opening the flash submenu. The progress and gauge objects are handles that stay valid
// without a window, while FlashProgress() and FlashGauge() give the open window or null.
// Cancelling therefore removes the window at once but leaves the abort flag on the handle, where
// it stays readable until the next Show clears it. Time runs on a virtual loop, so waits are
// measured and not slept through, and a simulated port stands in for the hardware.
TEST(FormProgress, ShowsItsCaptionAndCancelClosesIt) {
    TFlashProgressWindow progress;
    progress.Show(kReadRecordsCaption);
    TFormProgress* w = FlashProgress();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), kReadRecordsCaption);
    EXPECT_EQ(w->Caption()->text(), kReadRecordsCaption);
    EXPECT_EQ(w->btCancel()->text(), "Отменить");
    progress.Show("Другой");  // one window: the open one stays as it is
    EXPECT_EQ(FlashProgress(), w);
    EXPECT_EQ(w->windowTitle(), kReadRecordsCaption);
    progress.SetMax(512);
    progress.SetPosition(200);
    progress.Step(56);
    // The step adds to the position that was set: 200 + 56 = 256 of 512.
    EXPECT_EQ(w->Gauge()->value(), 256);
    FlushEvents();
    GrabToPng(*w, "flash_progress.png");

    EXPECT_FALSE(progress.Aborted());
    // FlashProgress() is null right after the click, before any events are flushed, so w must not
    // be used from here on.
    QTest::mouseClick(w->btCancel(), Qt::LeftButton);
    EXPECT_TRUE(progress.Aborted());
    EXPECT_EQ(FlashProgress(), nullptr);
    FlushEvents();

    // A new window clears the cancel; closing it cancels as well.
    progress.Show(kWriteRecordsCaption);
    EXPECT_FALSE(progress.Aborted());
    // The position starts over and does not carry on from the 256 of the cancelled window.
    EXPECT_EQ(progress.Position(), 0);
    FlashProgress()->close();
    EXPECT_TRUE(progress.Aborted());
    EXPECT_EQ(FlashProgress(), nullptr);
    progress.SetPosition(5);  // no window: nothing happens
    progress.Close();
    FlushEvents();
}

TEST(FormGauge, CancelClosesItAndIsRemembered) {
    // Created before the gauge, so that the wait in Close advances this loop's clock, which starts
    // at 0.
    VirtualEventLoop loop;
    TFlashGaugeWindow gauge;
    gauge.Show({});
    ASSERT_NE(FlashGauge(), nullptr);
    gauge.SetMax(1920);
    gauge.SetPosition(700);
    EXPECT_EQ(FlashGauge()->Gauge()->value(), 700);
    GrabToPng(*FlashGauge(), "flash_gauge_with_cancel.png");
    QTest::mouseClick(FlashGauge()->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(FlashGauge(), nullptr);
    EXPECT_TRUE(gauge.Aborted());
    gauge.Close();  // none open: nothing, no wait
    EXPECT_EQ(loop.NowMs(), 0);
    FlushEvents();
    gauge.Show({});
    EXPECT_FALSE(gauge.Aborted());
    gauge.Close();
    // Closing an open gauge waits 1000 ms of virtual time. The Close after the cancel added
    // nothing, so the clock shows exactly one wait.
    EXPECT_EQ(loop.NowMs(), 1000);
    EXPECT_EQ(FlashGauge(), nullptr);
}

TEST(FlashMenu, SaysWhenTheMachineHasNoParallelPort) {
    VirtualEventLoop loop;
    InitConfigGraphUnit(kAnalysisRecordFormat);
    auto module = std::make_unique<TDataModuleOsc>();
    QMdiArea area;
    module->SetMdiArea(&area);
    // The program's own port is LPT1 through ppdev.
    EXPECT_EQ(module->CreateParallelPort()->Name(), PpdevParallelPort::kDefaultDevice);

    bool present = false;
    // The factory holds present by reference, and each call makes a new port from its current
    // value. Changing the variable later is thus enough to make the port appear.
    module->CreateParallelPort = [&present] {
        TFlashCardFaults faults;
        faults.Missing = !present;
        return std::unique_ptr<ParallelPort>(new TSimulatedFlashPort({}, faults));
    };
    module->UpdateFlashEntries();
    for (QAction* a : {module->miFlash2, module->miMiniTarvo, module->miFlashRPN}) {
        EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(a->statusTip(), module->miFlashNoPort->text());
    }
    EXPECT_TRUE(module->miFlashNoPort->isVisible());
    // The entry only explains why the others are grey, so it is visible but cannot be chosen.
    EXPECT_FALSE(module->miFlashNoPort->isEnabled());
    EXPECT_EQ(module->miFlashNoPort->text(),
              "Параллельный порт LPT1 (/dev/parport0) не найден: считывание флеш памяти "
              "невозможно");
    // popup returns at once, unlike exec, so the test can go on to grab the open menu.
    module->miFlashZIRIZI->popup({10, 10});
    FlushEvents();
    GrabToPng(*module->miFlashZIRIZI, "flash_menu_without_port.png");
    // Hidden so that the next popup is a new opening, which is what makes the menu look for the
    // port again.
    module->miFlashZIRIZI->hide();

    present = true;
    module->miFlashZIRIZI->popup({10, 10});  // opening the menu looks again
    FlushEvents();
    for (QAction* a : {module->miFlash2, module->miMiniTarvo, module->miFlashRPN})
        EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(module->miFlashNoPort->isVisible());
    GrabToPng(*module->miFlashZIRIZI, "flash_menu_with_port.png");
    module->miFlashZIRIZI->hide();
    // The module goes first because it was given a pointer to area, and its factory refers to
    // present. Both are declared after it and would otherwise be destroyed before it.
    module.reset();
    InitConfigGraphUnit(kTestSystemRecordFormat);
}
