// The recorder downloads in the analysis program, driven from its File menu against a simulated
// card on the parallel port: the main recorder's new records written into the recorder's folder
// as the card holds them with its event log, opened from the menu with their binary inputs, and
// the log read back by the next download; a download cancelled in its progress window; the mini
// recorder's card into 32 .fa2 files that open; the tap-changer recorder's flash into an .EPK
// that opens; and, on a machine without a parallel port, the menu saying so.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/RecordFiles.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/markers/ui/FormGauge.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/readers/ZiriziInputs.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormProgress.h"
#include "platform/CodePage.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/PpdevParallelPort.h"
#include "platform/ProgramFolder.h"
#include "tests/emulators/dataflash/RecorderCards.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/SignalChoice.h"
#include "tests/support/FileText.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// Day zero of TDateTime is 30.12.1899, so encoding the time on that date leaves a pure fraction of
// a day: 12:00 gives 0.5. The expected file tail is built from times without a date.
TDateTime TimeOfDay(int h, int m, int s, int ms) {
    TDateTime t = 0;
    TryEncodeDateTime(1899, 12, 30, h, m, s, ms, t);
    return t;
}

/// A menu entry of the main window's menu bar by the captions of its way there.
QAction* MenuEntry(QMenuBar* bar, const std::vector<QString>& path) {
    // Each caption is looked up one level below the entry found before it. A caption that is not
    // there ends the walk with nullptr, and so does an empty path, so callers assert on the result
    // before using it.
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        // There is no break, so of two entries with the same caption on one level the later one is
        // taken.
        for (QAction* a : actions)
            if (a->text() == caption) found = a;
        if (!found) return nullptr;
        if (found->menu()) {
            // The signal goes out before the actions are read, so that entries which the program
            // fills in, enables or disables on opening are seen in their current state. This also
            // happens for the last entry of the path if it has a submenu.
            emit found->menu()->aboutToShow();  // as opening it does
            actions = found->menu()->actions();
        }
    }
    return found;
}

/// A log entry of the card: input 1..62, its new state and the stamp of the change.
flashcard::Entry LogEntry(int input, int state, const flashcard::Stamp& s) {
    // The input number is split: its part above 63 goes into the first word from bit 5, the rest
    // into the top six bits of the fourth, and the state into bit 15 of the first. Input 3 with
    // state 1 adds 0x8000 to the first word and 3 << 10 = 0x0C00 to the fourth. Milliseconds up to
    // 999 fit in ten bits, below the input number.
    const auto w = flashcard::StampWords(s);
    return {static_cast<uint16_t>(w[0] | (input / 64) << 5 | state << 15), w[1], w[2],
            static_cast<uint16_t>(w[3] | (input % 64) << 10)};
}

/// Recorder 12's card with two faults recorded on one day; the breaker (input 3) opens 0.2 s
/// into the first and closes again 1.1 s later.
flashcard::MainCard FaultCard() {
    flashcard::MainCard card;
    card.ChipType = 3;
    card.Recorder = 12;
    card.InputCount = 2;
    // The stamp bytes are month, day, hour, year, second and minute in BCD, then the milliseconds
    // as a binary number, low byte first: 0x58, 0x02 is 0x0258 = 600, and 0xBC, 0x02 is 700.
    // Together the first entry reads 15.03.21 10:45:30:600, as the log file is expected to show
    // it.
    card.Log = {LogEntry(3, 1, {0x03, 0x15, 0x10, 0x21, 0x30, 0x45, 0x58, 0x02}),   // :600
                LogEntry(3, 0, {0x03, 0x15, 0x10, 0x21, 0x31, 0x45, 0xBC, 0x02})};  // 31:700
    // The channels come in two groups of eight, and in each the first four are voltages and the
    // last four currents, hence c % 8.
    for (size_t c = 0; c < 16; ++c) {
        card.Descriptors[c][4] = 0;                  // x1
        card.Descriptors[c][5] = c % 8 < 4 ? 1 : 4;  // V, A
        card.Descriptors[c][6] = c % 8 < 4 ? 3000 : 200;
    }
    card.Records.resize(2);
    card.Records[0].Trigger = 5;
    // The second fault is stamped 15.03.21 14:17:02:300, so it lies outside the two log entries.
    // The first record keeps the card's default stamp, which the test expects as 10:45:30:500.
    card.Records[1].Directory = {0x03, 0x15, 0x14, 0x21, 0x02, 0x17, 0x2C, 0x01};
    // A 50 Hz sine at 1950 samples per second, 39 samples to a period, with neighbouring channels
    // 2.094 rad (a third of a turn) apart. After sample 700, about 0.36 s, the voltage falls to
    // 0.6 and the current rises fivefold in record 0 and sixfold in record 1, so the two records
    // differ. The largest value, 9000, stays well within int16_t.
    card.Sample = [](size_t r, size_t c, size_t k) {
        const bool current = c >= 4 && c < 8;
        const double fault = k > 700 ? (current ? 5.0 + r : 0.6) : 1.0;
        const double amplitude = current ? 1200 : 9000;
        return static_cast<int16_t>(amplitude * fault *
                                    std::sin(2 * M_PI * 50 * k / 1950.0 - (c % 4) * 2.094));
    };
    return card;
}

// The fixture owns the simulated port and the program works on a borrowed one, so a test can still
// ask after a download whether the port was closed and which pages were transferred.
class MirvasFlash : public MirvasProgramFixture {
protected:
    // Hides the fixture's Start, so that the tests here start the program with this argument.
    void Start() { MirvasProgramFixture::Start({"{$WN}"}); }
    /// Puts the simulated card on the program's parallel port.
    void Plug(const flashcard::MainCard& card) {
        // Call it after Start, because the port factory is set on the running program's shell.
        // Look the menu entry up after it, since opening the menu is what brings the entry's state
        // up to date.
        port = std::make_unique<TSimulatedFlashPort>(card.Image());
        Shell().CreateParallelPort = [this] { return BorrowedPort(*port); };
    }
    QAction* TarvoEntry() const {
        return MenuEntry(Main().menuBar(), {"Файл", "Флеш память ZIRIZI", "Tarvo"});
    }

    std::unique_ptr<TSimulatedFlashPort> port;
};

}  // namespace

TEST_F(MirvasFlash, TarvoDownloadWritesTheNewRecordsWhichThenOpen) {
    Start();
    // The line number is the input number: the third line names input 3, and the empty second line
    // keeps the count right. The file has to be there before the download, which takes the
    // breaker's name from it.
    std::ofstream(program.File("12.fnb"), std::ios::binary)
        << ToCp1251("Вход 1\r\n\r\nВыключатель\r\n");
    const flashcard::MainCard card = FaultCard();
    Plug(card);
    bool grabbed = false;
    // Runs inside the download, while the progress window exists, which is the one chance to grab
    // it. The flag keeps it to one picture and proves afterwards that the window was up.
    port->OnTransfer = [&](uint32_t page) {
        if (page != 256 + 128 || grabbed || !FlashProgress()) return;
        grabbed = true;
        EXPECT_EQ(FlashProgress()->windowTitle(), "Считывание осцилограмм с флеш памяти...");
        GrabToPng(*FlashProgress(), "mirvas_flash_download_progress.png");
    };
    QAction* tarvo = TarvoEntry();
    ASSERT_NE(tarvo, nullptr);
    ASSERT_TRUE(tarvo->isEnabled());
    // The download runs to its end inside trigger, so the checks can follow directly.
    tarvo->trigger();
    EXPECT_TRUE(grabbed);

    const std::string folder = program.File("12/");
    ASSERT_EQ(messages.Count(), 1u) << messages.Texts()[0];
    EXPECT_EQ(messages.Texts()[0],
              "Считано новых осцилограмм: 2. Файлы осцилограмм записаны в каталог: " +
                  program.File("12"));
    // Changes are given in seconds from the record's start at 10:45:30:400, not from its stamp 100
    // ms later: 30:600 is 0.2 s and 31:700 is 1.3 s.
    const std::string inputs =
        fixture::FlsOldTail(TimeOfDay(10, 45, 30, 400), TimeOfDay(10, 45, 30, 500),
                            {{3, ToCp1251("Выключатель"), 1, {{0.2, 1}, {1.3, 0}}}}, 1);
    EXPECT_EQ(FileText(folder + card.FileName(0)),
              card.FlsBytes(0, inputs + std::string(kFlsNewTailMark, 8) + card.NewTail()));
    const std::string log = FileText(folder + "12.flb");
    EXPECT_EQ(log, ToCp1251("3 Выключатель\r\n2\r\n15.03.21 10:45:30:600 1\r\n"
                            "15.03.21 10:45:31:700 0\r\n"));
    EXPECT_FALSE(FlashProgress());
    EXPECT_FALSE(port->IsOpen());

    // The first record opens from the menu with its voltages, currents and the breaker.
    bool asked = false;
    // Set before the menu command, because the file and signal questions are answered while it
    // runs. Channels 0 to 15 are the analogue ones, so 16 is the first binary input, here the
    // breaker.
    ChooseSignals(folder + card.FileName(0), kAllFormatsFilterIndex, {0, 1, 2, 3, 4, 5, 6, 16},
                  &asked);
    Shell().acOpenFile->trigger();
    FlushEvents();
    ASSERT_TRUE(asked);
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild* w = Shell().RecordWindows()[0];
    EXPECT_EQ(w->windowTitle().toStdString(),
              "15.03.21 10:45:30:500 Ia <12_2021-03-15_10-45-30_500.fls>");
    ASSERT_EQ(w->Display()->Windows.size(), 2u);
    const auto& breaker = w->Display()->Windows[1]->Curves;
    ASSERT_EQ(breaker.size(), 1u);
    EXPECT_EQ(breaker[0]->Name, "Выключатель");
    w->showMaximized();
    FlushEvents();
    GrabToPng(Main(), "mirvas_downloaded_record.png");
    EXPECT_EQ(messages.Count(), 1u);

    // The same card again: nothing new, and the log read back gains nothing.
    tarvo->trigger();
    // The comparison with the text kept from the first download shows that entries already in the
    // log file are not added a second time.
    EXPECT_EQ(messages.Texts().back(), kNoNewRecordsText);
    EXPECT_EQ(FileText(folder + "12.flb"), log);
}

TEST_F(MirvasFlash, CancelInTheProgressWindowLeavesNothing) {
    Start();
    Plug(FaultCard());
    // Cancel is clicked during page 556, and page 576 must never be reached, which leaves the
    // download 20 pages to notice the click.
    port->OnTransfer = [&](uint32_t page) {
        if (page == 256 + 300 && FlashProgress())
            QTest::mouseClick(FlashProgress()->btCancel(), Qt::LeftButton);
    };
    TarvoEntry()->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kReadAbortedText});
    EXPECT_FALSE(std::filesystem::exists(program.File("12")));
    EXPECT_EQ(port->TransfersOf(256 + 320), 0);
}

TEST_F(MirvasFlash, MiniRecorderDownloadWritesBlockFilesThatOpen) {
    Start();
    // The same function fills the card and the expected block files, so both sides of the
    // comparison come from one source. Channel 3 is 2.5 times larger for samples 4001 to 8191 of
    // each 8192; its peak of 7500 fits int16_t.
    const auto sample = [](size_t c, size_t k) {
        return static_cast<int16_t>(3000 * std::sin(2 * M_PI * 50 * k / 2048.0 - c * 2.094) *
                                    (k % 8192 > 4000 && c == 3 ? 2.5 : 1.0));
    };
    port = std::make_unique<TSimulatedFlashPort>(flashcard::MiniCardImage(0, sample));
    Shell().CreateParallelPort = [this] { return BorrowedPort(*port); };
    const std::string fileName = program.File("rec.fa2");
    // Stands in for the save dialog. The chosen name is a pattern: the block number goes before
    // the extension, so rec.fa2 becomes rec1.fa2 to rec32.fa2.
    Shell().dlgSaveA2 = [&] { return fileName; };
    bool grabbed = false;
    port->OnTransfer = [&](uint32_t page) {
        if (page != 2048 || grabbed || !FlashProgress()) return;
        grabbed = true;
        EXPECT_EQ(FlashProgress()->windowTitle(), "Считывание флеш карты...");
        GrabToPng(*FlashProgress(), "mirvas_mini_download_progress.png");
    };
    QAction* mini = MenuEntry(Main().menuBar(), {"Файл", "Флеш память ZIRIZI", "Мини-Tarvo"});
    ASSERT_NE(mini, nullptr);
    mini->trigger();
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    EXPECT_FALSE(port->IsOpen());
    for (size_t b = 0; b < 32; ++b)
        EXPECT_EQ(FileText(program.File("rec" + std::to_string(b + 1) + ".fa2")),
                  flashcard::MiniBlockBytes(b, sample))
            << b;

    bool asked = false;
    // The last block is opened, as an error in stepping from block to block would show there most.
    ChooseSignals(program.File("rec32.fa2"), kAllFormatsFilterIndex, {0, 1, 2, 3}, &asked);
    Shell().acOpenFile->trigger();
    FlushEvents();
    ASSERT_TRUE(asked);
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    TFormChild* w = Shell().RecordWindows()[0];
    EXPECT_EQ(w->windowTitle().toStdString(), "00.00.00 00:00:00:0 <rec32.fa2>");
    EXPECT_EQ(w->Display()->SourceFormat, 2);
    w->showMaximized();
    FlushEvents();
    GrabToPng(Main(), "mirvas_downloaded_mini_record.png");
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
}

TEST_F(MirvasFlash, TapChangerDownloadWritesAnEpkThatOpens) {
    Start();
    std::string words = fixture::Epk(3, [](size_t c, size_t k) {
        return static_cast<int16_t>(c * 400 + 300 * std::sin(2 * M_PI * k / 1500.0 * (c + 1)));
    });
    // The record is padded to the size of the whole flash with 0xFF, as erased flash reads. The
    // download saves the unused pages too, so the file is compared with the padded text.
    words.resize(flashcard::kTapChangerPages * 512, '\xFF');
    port = std::make_unique<TSimulatedFlashPort>(flashcard::TapChangerImage(words));
    Shell().CreateParallelPort = [this] { return BorrowedPort(*port); };
    const std::string epk = program.File("tap.EPK");
    Shell().SaveDialogRPN = [&] { return epk; };
    bool grabbed = false;
    port->OnTransfer = [&](uint32_t page) {
        if (page != 960 || !FlashGauge()) return;
        grabbed = true;
        // The gauge must stand at the number of the page being transferred.
        EXPECT_EQ(FlashGauge()->Gauge()->value(), 960);
        GrabToPng(*FlashGauge(), "mirvas_tap_changer_download_gauge.png");
    };
    QAction* rpn = MenuEntry(Main().menuBar(), {"Файл", "Флеш память ZIRIZI", "РПН"});
    ASSERT_NE(rpn, nullptr);
    rpn->trigger();
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(FlashGauge(), nullptr);
    EXPECT_EQ(FileText(epk), words);

    // The channel file puts the three curves into window 1. It is written before the record is
    // opened, because this test opens it by name and gives no answers for a choice of signals.
    TConfigChanels channels(3, TConfigChanel{true, 1, 1.0, 0});
    ASSERT_TRUE(SaveConfigChanels(epk, channels));
    Shell().OpenRecordFile(epk);
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    GrabToPng(Main(), "mirvas_downloaded_tap_changer_record.png");
}

TEST_F(MirvasFlash, WithoutAParallelPortTheMenuSaysSo) {
    // This test leaves the program's own port factory in place, so on a machine with a real port
    // the menu would rightly be enabled and the checks would not apply.
    if (PpdevParallelPort().Exists()) GTEST_SKIP() << "this machine has a parallel port";
    Start();
    QAction* tarvo = TarvoEntry();
    ASSERT_NE(tarvo, nullptr);
    EXPECT_FALSE(tarvo->isEnabled());
    QAction* line =
        MenuEntry(Main().menuBar(), {"Файл", "Флеш память ZIRIZI",
                                     "Параллельный порт LPT1 (/dev/parport0) не найден: считывание "
                                     "флеш памяти невозможно"});
    ASSERT_NE(line, nullptr);
    // A hidden action is still found in its menu's list, so finding it does not prove that the
    // user sees it.
    EXPECT_TRUE(line->isVisible());
    // popup returns at once, where exec would wait for the user; the events are then flushed so
    // that the menu is painted before the grab.
    Shell().miFile->popup(Main().mapToGlobal(QPoint(10, 30)));
    FlushEvents();
    GrabToPng(*Shell().miFile, "mirvas_file_menu.png");
    Shell().miFlashZIRIZI->popup(Main().mapToGlobal(QPoint(250, 200)));
    FlushEvents();
    GrabToPng(*Shell().miFlashZIRIZI, "mirvas_flash_submenu_without_port.png");
    // The submenu is closed before the menu it was opened over, so no popup is left holding the
    // input when the fixture closes the program.
    Shell().miFlashZIRIZI->hide();
    Shell().miFile->hide();
}
