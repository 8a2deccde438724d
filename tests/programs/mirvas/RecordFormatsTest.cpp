// The record formats besides COMTRADE in the analysis program, end to end: a text, RE, ZIRIZI
// (.FLS with binary inputs, .FA2, .A32) and tap-changer record opened from the menu under each
// format's filter and under "all formats" by its extension, one named on the command line,
// damaged files reported without a window, and records that cannot be shown (COMTRADE and RE)
// refused before any channel is offered.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/SignalChoice.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// Copies the in-memory bytes of the floats, 4 per value in the machine's own byte order, so the
// 1200 values of feeder.REC become a 4800-byte file. An empty list gives an empty string.
std::string Floats(const std::vector<float>& values) {
    std::string b(4 * values.size(), '\0');
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// SetUp writes the six good records after the base fixture is ready, so a test only has to start
// the program. The tests of damaged and refused records write their extra files themselves, next
// to these.
class MirvasRecords : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        WriteRecords();
    }

    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the program reads it. Binary mode keeps the "\r\n" and the sample bytes as
    // given; a file of the same name is replaced.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(records.File(name), std::ios::binary) << bytes;
    }

    /// One record of each format, with a sine or two so that the grabs show something.
    void WriteRecords() {
        std::string tgr = "TGR\r\nt Ua Ub Ток_Ic\r\n";
        // 200 rows at 0.5 ms cover 0 to 0.0995 s, about five periods, since 314.159 is 2π·50. Ub
        // lags Ua by 2.094 rad, a third of a period.
        for (int k = 0; k < 200; ++k) {
            const double t = k * 0.0005;
            tgr += std::to_string(t) + " " + std::to_string(100 * std::sin(314.159 * t)) + " " +
                   std::to_string(100 * std::sin(314.159 * t - 2.094)) + " " +
                   std::to_string(5 * std::cos(314.159 * t)) + "\r\n";
        }
        Write("line.tgr", tgr);

        // RE: a frame of 4 words (time, U1, U2, F1) over 300 samples; F1 in a group of its
        // own with every other sample.
        Write("feeder.fg",
              "RE record\r\nN4\r\nG 1\r\n1 0 2 1 300\r\n0 2 1\r\n0 3 2\r\nG 2\r\n12 0 1 1 150\r\n"
              "0 4 1\r\nE\r\n");
        std::vector<float> rec;
        // One pass adds one frame of four floats, in the word order the header counts on. The last
        // word is a square wave: 1 for 20 frames, 0 for the next 20, so a period lasts 40 · 0.2 ms
        // = 8 ms.
        for (int k = 0; k < 300; ++k) {
            const float t = k * 0.0002f;
            rec.insert(rec.end(), {t, 50 * std::sin(314.159f * t), 30 * std::sin(314.159f * t + 1),
                                   static_cast<float>(k % 40 < 20)});
        }
        Write("feeder.REC", Floats(rec));

        fixture::Fls fls;
        fls.Trigger = 4;
        const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
        for (size_t c = 0; c < 6; ++c) {
            fls.Names[c] = fixture::RecorderName(names[c]);
            fls.K1[c] = 1000;
            fls.Unit[c] = c < 3 ? 1 : 4;
        }
        fls.Sample = [](size_t c, size_t k) {
            // The integer division gives 390, so the fault begins after sample 390, at 0.2 s.
            // Voltages drop from 8000 to 3200. Currents grow sixfold but are divided by 6 below,
            // going from about 1333 to 8000; without that division 48000 would not fit in int16_t.
            const double fault = k > 1950 / 5 ? (c >= 3 ? 6 : 0.4) : 1;
            return int16_t(8000 * fault * std::sin(2 * M_PI * 50 * k / 1950.0 - c * 2.094) /
                           (c >= 3 ? 6 : 1));
        };
        // Input 3 switches on at 210 and off again at 1500, input 5 switches on at 330 and stays
        // on. EachFormatFromTheMenu checks the curves built from these three events.
        fls.Tail = fixture::FlsNewTail({{3, 1, 210}, {3, 0, 1500}, {5, 1, 330}});
        Write("7_20210315.fls", fls.Bytes());
        // The names file goes into the program's folder, not beside the record, and its name is
        // the part of the record's name before the underscore. It names only three inputs, so
        // input 5 has to fall back to a default name.
        std::ofstream(program.File("7.fnb"), std::ios::binary)
            << "Вход 1\r\nВход 2\r\nПуск защиты\r\n";

        fixture::Fa2 fa2;
        fa2.Blocks = 2;
        fa2.S = 8;
        fa2.Sample = [](size_t c, size_t k) {
            return int16_t(1000 * std::sin(2 * M_PI * 50 * k / 2048.0 + c));
        };
        Write("mini1.fa2", fa2.Bytes());

        fixture::A32 a32;
        a32.Frames = 400;
        a32.Names = {"Uab", "Ia"};
        a32.Sample = [](size_t c, size_t k) {
            return int16_t(2000 * std::sin(2 * M_PI * 50 * k / 5000.0 + c));
        };
        Write("bus.a32", a32.Bytes());

        // Channel c swings by 200 around c · 300 and makes c + 1 periods in 2000 samples, so the
        // three curves differ in both level and frequency; the last one runs between 400 and 800.
        Write("tap.epk", fixture::Epk(3, [](size_t c, size_t k) {
                  return int16_t(c * 300 + 200 * std::sin(2 * M_PI * k / 2000.0 * (c + 1)));
              }));
    }

    /// Opens a record from the menu with the rows marked; the record window opened, or nullptr.
    TFormChild* OpenFromMenu(const std::string& name, int filter, std::vector<int> rows) {
        const size_t before = Shell().RecordWindows().size();
        bool asked = false;
        ChooseSignals(records.File(name), filter, std::move(rows), &asked);
        Shell().acOpenFile->trigger();
        FlushEvents();
        EXPECT_TRUE(asked) << name;
        const auto windows = Shell().RecordWindows();
        return windows.size() > before ? windows.back() : nullptr;
    }
};

}  // namespace

TEST_F(MirvasRecords, EachFormatFromTheMenu) {
    Start({"{$WN}"});
    struct Row {
        std::string file;
        int filter;  // 1 text .. 5 tap-changer, 6 all formats
        std::vector<int> rows;
        // For a format's own filter this is the filter less one, as 4 gives 3 for feeder.fg. Under
        // filter 6 the program has to find it from the extension, and .fa2 and .a32 both give 2,
        // as .fls does.
        int format;
        std::string caption;
        // Plot windows inside the one record window. The .FLS row has 2 because the binary inputs,
        // rows 16 and 17, are drawn apart from the six analog channels.
        size_t windows;
    };
    const std::vector<Row> rows = {
        {"line.tgr", 1, {0, 1, 2}, 0, " <line.tgr>", 1},
        {"feeder.fg", 4, {0, 1, 2}, 3, " <feeder.fg>", 1},
        {"7_20210315.fls",
         3,
         {0, 1, 2, 3, 4, 5, 16, 17},
         2,
         "15.03.21 10:45:30:500 Ia <7_20210315.fls>",
         2},
        {"mini1.fa2", 6, {0, 1, 2, 3}, 2, "31.12.19 23:58:59:999  <mini1.fa2>", 1},
        {"bus.a32", 6, {0, 1}, 2, " <bus.a32>", 1},
        {"tap.epk", 5, {0, 1, 2}, 4, " РПН трансформатора <tap.epk>", 1},
    };
    // The windows stay open from one row to the next, so their order is the order of the table;
    // the checks after the loop rely on it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        TFormChild* w = OpenFromMenu(row.file, row.filter, row.rows);
        ASSERT_NE(w, nullptr);
        // The streamed part is evaluated only when the check fails, that is when there is a first
        // message, so indexing an empty list does not happen.
        EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
        EXPECT_EQ(ConfigGraph.RecordFormat, row.format);
        EXPECT_EQ(ConfigGraph.AllFormats, row.filter == 6);
        EXPECT_EQ(w->windowTitle().toStdString(), row.caption);
        EXPECT_EQ(w->Display()->SourceFormat, row.format);
        EXPECT_EQ(w->Display()->Windows.size(), row.windows);
        w->showMaximized();
        FlushEvents();
        // substr(1) drops the dot, so line.tgr gives mirvas_record_tgr. The extensions in the
        // table all differ, so no grab overwrites another.
        const std::string png =
            "mirvas_record_" + std::filesystem::path(row.file).extension().string().substr(1);
        GrabToPng(Main(), png + ".png");
    }
    // The binary inputs of the .FLS: step curves named from the recorder's names file.
    TFormChild* fls = Shell().RecordWindows()[2];
    const auto& inputs = fls->Display()->Windows[1]->Curves;
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0]->Name, "Пуск защиты");
    EXPECT_EQ(inputs[1]->Name, "DC5");
    // A step curve keeps two points at a change: the start, 0 and 1 at the switch on, 1 and 0 at
    // the switch off, and the end make six values.
    EXPECT_EQ(inputs[0]->Values, (MasReal{0, 0, 1, 1, 0, 0}));
    ASSERT_EQ(fls->Display()->FixedMarkers.size(), 1u);
    EXPECT_DOUBLE_EQ(fls->Display()->FixedMarkers[0]->Time, 0.1);

    // The loop left the windows maximized, so they are restored before they are tiled.
    for (TFormChild* w : Shell().RecordWindows()) w->showNormal();
    Main().resize(1500, 900);
    FlushEvents();
    Shell().acWindowTileHorizontal->trigger();
    FlushEvents();
    GrabToPng(Main(), "mirvas_records_of_every_format.png");
}

TEST_F(MirvasRecords, RecordNamedOnTheCommandLine) {
    Start({records.File("7_20210315.fls"), "{$WN}"});
    bool asked = false;
    // The file name is empty and the filter 0 because the record is already named on the command
    // line; only the rows are chosen. It is armed before the clock advances, since the opening
    // happens during Advance. Rows 0, 3 and 16 take a voltage, a current and a binary input.
    ChooseSignals({}, 0, {0, 3, 16}, &asked);
    loop.Advance(1000);
    FlushEvents();
    ASSERT_TRUE(asked);
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    EXPECT_EQ(Shell().RecordWindows()[0]->windowTitle().toStdString(),
              "15.03.21 10:45:30:500 Ia <7_20210315.fls>");
    EXPECT_EQ(ConfigGraph.RecordFormat, 2);
    EXPECT_TRUE(messages.Texts().empty());
    GrabToPng(Main(), "mirvas_command_line_fls.png");
}

TEST_F(MirvasRecords, DamagedFilesAreReportedWithoutAWindow) {
    Start({"{$WN}"});
    fixture::Fls fls;
    Write("1_cut.fls", fls.Bytes().substr(0, 5000));
    Write("bad.tgr", "TGR\r\nt a b\r\n0 1 2\r\n0.1 1 zz\r\n");
    // The first two bytes are overwritten with 64, low byte first, while the data holds two
    // channels. The explicit length 2 is needed because a plain literal would end at its zero
    // byte.
    Write("huge.epk", fixture::Epk(2, [](size_t, size_t) {
                          return int16_t(1);
                      }).replace(0, 2, std::string("\x40\x00", 2)));

    // A file whose header cannot be read: the message, and nothing to choose.
    bool asked = false;
    ChooseSignals(records.File("1_cut.fls"), 3, {}, &asked);
    Shell().acOpenFile->trigger();
    FlushEvents();
    EXPECT_TRUE(Shell().RecordWindows().empty());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    EXPECT_NE(messages.Texts()[0].find("Ошибка в файле <1_cut.fls>: файл обрезан"),
              std::string::npos)
        << messages.Texts()[0];
    // The list is emptied before the next file so that its message is again at index 0.
    messages.Clear();
    EXPECT_EQ(OpenFromMenu("huge.epk", 5, {}), nullptr);
    EXPECT_NE(messages.Texts().at(0).find("число каналов 64"), std::string::npos);
    messages.Clear();

    // A header that reads, data that does not: the message when the window would open.
    EXPECT_EQ(OpenFromMenu("bad.tgr", 1, {0, 1}), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Texts()[0].find("строка 4"), std::string::npos) << messages.Texts()[0];
    EXPECT_TRUE(Shell().RecordWindows().empty());
}

TEST_F(MirvasRecords, RecordsThatCannotBeShownAreRefusedBeforeTheirChannelsAreChosen) {
    // A rate of 0: the times are the stamps.
    const std::string stamped =
        "Station,Recorder,1999\r\n2,1A,1D\r\n1,Ua,A,,kV,0.01,0,0,-32767,"
        "32767,1,1,P\r\n1,Trip,,,0\r\n50\r\n1\r\n0,3\r\n"
        "01/02/2021,10:00:00.000000\r\n01/02/2021,10:00:00.000000\r\n"
        "ASCII\r\n1\r\n";
    Write("nodat.cfg", stamped);
    // Both records share one header and differ in their data: nodat has no data file, while
    // untimed has three samples whose stamps, the second field, are all 0. With neither a rate nor
    // growing stamps the samples have no times.
    Write("untimed.cfg", stamped);
    Write("untimed.dat", "1,0,5,0\r\n2,0,6,0\r\n3,0,7,1\r\n");
    Write("norec.fg", "RE\r\nN2\r\nG 1\r\n1 0 1 1 5\r\n0 2 1\r\nE\r\n");
    Write("empty.fg", "RE\r\nN2\r\nG 1\r\n1 0 1 1 5\r\n0 2 1\r\nE\r\n");
    Write("empty.REC", "");
    const struct {
        const char* file;
        int filter;
        std::string message;  // the one the read of the samples gave when they were chosen
    } cases[] = {
        {"nodat.cfg", 2, "Файл не найден! <nodat.DAT>"},
        {"untimed.cfg", 2,
         "Запись <untimed.cfg> не открыта: время отсчётов неизвестно: частота дискретизации 0, а "
         "метки времени отсчётов в файле данных не растут."},
        {"norec.fg", 4, "Файл данных <norec.REC> не найден!"},
        {"empty.fg", 4, "В записи <empty.fg> нет ни одного отсчёта: показывать нечего."},
    };
    Start({"{$WN}"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // From the menu: the signal dialog reads the record and offers no channel.
        int rows = -1;
        // Queued before the trigger, which blocks in the modal dialog; the dialog's own event loop
        // then runs this. The ASSERT inside leaves only the lambda, not the test.
        QTimer::singleShot(0, [&, file = records.File(c.file), filter = c.filter] {
            auto* form = qobject_cast<TFormData*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            // Stands in for the file dialog by handing over the name and the filter, so it must be
            // set before btFileClick asks for a file.
            form->OpenRecordDialog = [&](std::string& name, const std::string&, int& index) {
                name = file;
                index = filter;
                return mrOk;
            };
            form->btFileClick();
            rows = form->Selection().RowCount();
            // Tries to mark row 0 of a list that should have no rows, then closes the dialog so
            // that the trigger can return.
            form->sgGraphMouseDown(0, scMark);
            form->reject();
        });
        Shell().acOpenFile->trigger();
        FlushEvents();
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(messages.All().at(0).kind, MsgKind::Error);
        EXPECT_TRUE(Shell().RecordWindows().empty());
        messages.Clear();
    }
    // The program from the menu part is ended and its pending events are run before a new one is
    // started for the command line; the loop below does the same after its cases.
    mirvas.reset();
    FlushEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Named on the command line: no signal dialog at all.
        Start({records.File(c.file), "{$WN}"});
        bool dialog = false;
        // If a signal dialog does appear it is noted and closed, so the test fails on the flag
        // instead of staying in the modal loop.
        QTimer::singleShot(0, [&] {
            if (auto* form = qobject_cast<TFormData*>(QApplication::activeModalWidget())) {
                dialog = true;
                form->reject();
            }
        });
        loop.Advance(1000);  // the command timer's first tick opens the record
        FlushEvents();
        EXPECT_FALSE(dialog);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(Shell().RecordWindows().empty());
        messages.Clear();
        mirvas.reset();
        FlushEvents();
    }
}
