// The main ZIRIZI recorder's download from simulated cards: the new records written byte for
// byte as the card holds them, with both binary-input tails and the merged event log; a second
// download of the same card; and every fault told with its message, leaving no partial file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphlib/files/RecordFiles.h"
#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/flash/FlashNew.h"
#include "oscillograph/readers/ZiriziInputs.h"
#include "oscillograph/readers/ZiriziReader.h"
#include "platform/CodePage.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "tests/emulators/dataflash/RecorderCards.h"
#include "tests/oscillograph/flash/RecordingProgress.h"
#include "tests/support/FileText.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

using flashcard::Entry;
using flashcard::Stamp;

// 30 December 1899 is day zero of TDateTime, so the result is the bare fraction of a day: 06:00
// gives 0.25. The expected tails need times without a date.
TDateTime TimeOfDay(int h, int m, int s, int ms) {
    TDateTime t = 0;
    TryEncodeDateTime(1899, 12, 30, h, m, s, ms, t);
    return t;
}

/// A log entry: input number, state and a stamp (BCD month, day, hour, year, seconds, minutes,
/// then milliseconds).
Entry LogEntry(int input, int state, const Stamp& s) {
    // The input number is split over two words: its multiple of 64 goes into the first from bit 5,
    // the remainder into the last from bit 10, and the state takes bit 15 of the first. Input 70
    // gives 70 / 64 = 1, adding 32 to the first word, and 70 % 64 = 6, adding 6144 to the last.
    // The OR relies on those bits being zero in the stamp.
    const auto w = flashcard::StampWords(s);
    return {static_cast<uint16_t>(w[0] | (input / 64) << 5 | state << 15), w[1], w[2],
            static_cast<uint16_t>(w[3] | (input % 64) << 10)};
}

// Date and time arguments are BCD, so 0x45 means 45 minutes and the fixed year 0x21 is 2021. The
// milliseconds are plain binary with the low byte first: 500 is 0x01F4, stored as F4 then 01.
Stamp At(uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second, int ms) {
    return {month,
            day,
            hour,
            0x21,
            second,
            minute,
            static_cast<uint8_t>(ms & 0xFF),
            static_cast<uint8_t>(ms >> 8)};
}

/// Recorder 7 with four records of one block: the first new, the second being written, the
/// third new (the next morning), the fourth never written; two binary inputs and a log.
flashcard::MainCard FourRecordCard() {
    flashcard::MainCard card;
    card.ChipType = 2;
    card.Records.resize(4);
    // The directory stamp gives the file its name, while the start stamp is the zero point for
    // event times. Their difference, 500 - 400 = 100 ms, is the trigger time the reader is
    // expected to find.
    card.Records[0].Directory = At(0x03, 0x15, 0x10, 0x45, 0x30, 500);
    card.Records[0].Start = At(0x03, 0x15, 0x10, 0x45, 0x30, 400);
    card.Records[1].Directory = At(0x03, 0x15, 0x11, 0x00, 0x00, 0);
    card.Records[2].Trigger = 17;
    card.Records[2].Directory = At(0x03, 0x16, 0x00, 0x00, 0x00, 0);
    // The start lies on the day before the directory stamp, 100 ms earlier, so taking the
    // difference of the times of day without the date would go wrong here.
    card.Records[2].Start = At(0x03, 0x15, 0x23, 0x59, 0x59, 900);  // over midnight
    card.Records[3].Directory = {};
    // The index counts from zero, so 1 is the second record. It has a valid directory stamp, and
    // this number is what keeps it from being read.
    card.Writing = 1;  // the recorder is writing record 2
    // Offsets in the notes below count from a record's Start stamp: 10:45:31.000 less 10:45:30.400
    // is 0.6 s. The entries are not in time order, since input 5 follows a later event of input 3.
    // Inputs 5 and 9 must leave nothing in the merged log.
    card.Log = {
        LogEntry(3, 1, At(0x03, 0x15, 0x10, 0x45, 0x29, 0)),    // before the first record
        LogEntry(3, 0, At(0x03, 0x15, 0x10, 0x45, 0x31, 0)),    // inside it at 0.6 s
        LogEntry(3, 1, At(0x03, 0x15, 0x10, 0x45, 0x32, 0)),    // at 1.6 s
        LogEntry(5, 1, At(0x03, 0x15, 0x10, 0x45, 0x31, 100)),  // a bounce: both go
        LogEntry(5, 0, At(0x03, 0x15, 0x10, 0x45, 0x31, 103)),
        LogEntry(70, 1, At(0x03, 0x16, 0x00, 0x00, 0x00, 50)),  // the third record, 0.15 s
        LogEntry(9, 1, At(0x13, 0x15, 0x10, 0x45, 0x31, 0)),    // month 13: dropped
    };
    return card;
}

// Each test has a temporary program folder holding the names of recorder 7's inputs. The downloads
// of one test share that folder and the progress recorder, so files and captions build up from one
// Download call to the next.
class TarvoDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // The line number is the input number: the second line is blank and the third names input
        // 3. Inputs 5 and 70 have no line here, which is why the expected output calls them DC5
        // and DC70. The text is in code page 1251.
        std::ofstream(program.File("7.fnb"), std::ios::binary)
            << ToCp1251("Вход 1\r\n\r\nВыключатель\r\n");
    }

    /// Reads and writes the card as the menu entry does.
    void Download(const flashcard::MainCard& card, TFlashCardFaults faults = {}) {
        // The port is a member so that a test can query it after the command has returned. Each
        // call makes a new one, so transfer counts cover the latest download alone.
        port = std::make_unique<TSimulatedFlashPort>(card.Image(), faults);
        TFlashCommandEnv env;
        env.CreatePort = [this] { return BorrowedPort(*port); };
        env.Progress = &progress;
        env.ProgramFolder = program.Path();
        DownloadTarvo(env);
    }

    // The trailing slash lets callers append a file name directly.
    std::string Folder() const { return program.File("7/"); }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        std::error_code ec;
        // With an error code the iterator does not throw for a missing folder but yields an empty
        // range. A fault that strikes before the folder is made therefore reads as no files.
        for (const auto& e : std::filesystem::directory_iterator(Folder(), ec))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    VirtualEventLoop loop;
    ScriptedMessages messages;
    TempDir program;
    TRecordingProgress progress;
    std::unique_ptr<TSimulatedFlashPort> port;
};

/// The old form of the binary inputs of the first and the third record, as the recorder's
/// tools read them.
std::string FirstRecordInputs() {
    // The number after each name is 1 for an input with an event inside the record and 0
    // otherwise. The pairs are seconds from the start and the new state. Input 3 changes at 31.000
    // - 30.400 = 0.6 s and a second later; input 5 keeps its place but has no points, because its
    // bounce was removed; input 9 is absent, as its one entry has an impossible month. The result
    // is compared byte for byte, so order and rounding count.
    return fixture::FlsOldTail(
        TimeOfDay(10, 45, 30, 400), TimeOfDay(10, 45, 30, 500),
        {{3, ToCp1251("Выключатель"), 1, {{600 / 1000.0, 0}, {1.0 + 600 / 1000.0, 1}}},
         {5, "DC5", 0, {}},
         {70, "DC70", 0, {{0.0, 0}}}},  // its first event after the record: state 1
        1);
}

std::string ThirdRecordInputs() {
    // The times carry no date, so the second one is smaller than the first across midnight. Input
    // 3 has no event inside this record, hence the 0, and a single point at 0.0 carries its last
    // state over from before. Input 70 changes 50 ms after midnight, which is 100 + 50 = 150 ms
    // after the start.
    return fixture::FlsOldTail(TimeOfDay(23, 59, 59, 900), TimeOfDay(0, 0, 0, 0),
                               {{3, ToCp1251("Выключатель"), 0, {{0.0, 1}}},  // the last before
                                {5, "DC5", 0, {}},
                                {70, "DC70", 1, {{150 / 1000.0, 1}}}},
                               1);
}

}  // namespace

TEST_F(TarvoDownload, WritesTheNewRecordsAsTheCardHoldsThemWithTheirInputsAndTheLog) {
    const flashcard::MainCard card = FourRecordCard();
    Download(card);

    ASSERT_EQ(messages.Count(), 1u) << messages.Texts()[0];
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Information);
    EXPECT_EQ(
        messages.All()[0].text,
        "Считано новых осцилограмм: 2. Файлы осцилограмм записаны в каталог: " + program.File("7"));
    // The command moves the process into the recorder's folder, which affects relative paths used
    // after it.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(program.File("7")));
    EXPECT_EQ(FilesInFolder(),
              (std::vector<std::string>{"7.flb", card.FileName(0), card.FileName(2)}));
    EXPECT_EQ(card.FileName(0), "7_2021-03-15_10-45-30_500.fls");
    EXPECT_EQ(card.FileName(2), "7_2021-03-16_00-00-00_0.fls");
    // The file is the record, then the old tail, the eight-byte mark and the new tail. The
    // explicit length takes exactly eight bytes of the mark instead of stopping at a terminator.
    EXPECT_EQ(
        FileText(Folder() + card.FileName(0)),
        card.FlsBytes(0, FirstRecordInputs() + std::string(kFlsNewTailMark, 8) + card.NewTail()));
    EXPECT_EQ(
        FileText(Folder() + card.FileName(2)),
        card.FlsBytes(2, ThirdRecordInputs() + std::string(kFlsNewTailMark, 8) + card.NewTail()));
    // Each input has a line with its number and name, a line with its count of events, and then
    // the events themselves. The entries of inputs 5 and 9 were dropped, so neither gets a
    // heading.
    EXPECT_EQ(FileText(Folder() + "7.flb"),
              ToCp1251("3 Выключатель\r\n3\r\n"
                       "15.03.21 10:45:29:000 1\r\n15.03.21 10:45:31:000 0\r\n"
                       "15.03.21 10:45:32:000 1\r\n"
                       "70 DC70\r\n1\r\n16.03.21 00:00:00:050 1\r\n"));

    // Neither the record being written nor the one never written was read.
    EXPECT_EQ(port->TransfersOf(256 + 256), 0);
    // A record here takes 256 pages and the first begins at page 256, so the record with index 3
    // begins at 256 + 3 * 256 = 1024.
    EXPECT_EQ(port->TransfersOf(256 + 3 * 256), 0);
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(progress.Captions, (std::vector<std::string>{kReadConfigCaption, kReadRecordsCaption,
                                                           kWriteRecordsCaption}));
    // The unit changes with the stage: the second counts the pages of the two new records, 512 in
    // all, while the third comes to 2 * 65654 = 131308. The highest position equals that last
    // maximum, so writing ran to the end of its range.
    EXPECT_EQ(progress.Maxima, (std::vector<int64_t>{4 + 67, 2 * 256, 2 * (65536 + 32 + 86)}));
    EXPECT_EQ(progress.Highest, 2 * (65536 + 32 + 86));

    // The file opens with its samples, its trigger and the input that changed inside it.
    TInputNames names;
    names.Read(program.File("7.fnb"));
    const TReadResult r =
        ReadZiriziBytes(TZiriziKind::Fls, FileText(Folder() + card.FileName(0)), names, {});
    ASSERT_TRUE(r.Ok()) << r.Error;
    ASSERT_EQ(r.Record.SampleCount, 4096);
    EXPECT_EQ(r.Record.Columns[5].Raw(4000), card.Sample(0, 5, 4000));
    // A cast to a reference throws if the reader filled in some other kind of information, so the
    // test fails here instead of reading through a null pointer.
    const auto& info = dynamic_cast<const TZiriziInfo&>(*r.Record.FormatInfo);
    EXPECT_NEAR(info.TriggerTime, 0.1, 1e-6);
    // Inputs 5 and 70 are in the file's tail too, but neither changes during this record, so the
    // reader leaves them out.
    ASSERT_EQ(info.Inputs.size(), 1u);
    EXPECT_EQ(info.Inputs[0].Name, "Выключатель");
    // The two changes count for two points each, with two more besides, which makes 6.
    EXPECT_EQ(info.Inputs[0].Points.size(), 2u * 2 + 2);
}

TEST_F(TarvoDownload, TheSameCardAgainReadsNothingNewAndAddsNoEvent) {
    const flashcard::MainCard card = FourRecordCard();
    Download(card);
    const std::string first = FileText(Folder() + card.FileName(0));
    const std::string log = FileText(Folder() + "7.flb");
    // The first download's report has to go, or it would stand in front of the message checked
    // below.
    messages.Clear();

    Download(card);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoNewRecordsText});
    EXPECT_EQ(port->TransfersOf(256), 0);  // a record on disk is not read again
    EXPECT_EQ(FileText(Folder() + card.FileName(0)), first);
    // The card still holds the same log entries, so merging them again must recognise those
    // already in the file instead of doubling them.
    EXPECT_EQ(FileText(Folder() + "7.flb"), log);
    // The event log is still processed when no record is new, which makes this the last stage
    // shown.
    EXPECT_EQ(progress.Captions.back(), kWriteEventsCaption);
}

TEST_F(TarvoDownload, ARecordWithoutBinaryInputsGetsOnlyTheNewTailAndNoLog) {
    flashcard::MainCard card = FourRecordCard();
    // The card's log entries are still there; the input count of zero alone has to suppress both
    // the old tail and the event file. Two blocks per record also cover a record longer than the
    // one-block records used elsewhere.
    card.InputCount = 0;
    card.Blocks = 2;
    Download(card);
    EXPECT_EQ(FileText(Folder() + card.FileName(0)),
              card.FlsBytes(0, std::string(kFlsNewTailMark, 8) + card.NewTail()));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "7.flb"));
}

TEST_F(TarvoDownload, EveryFaultIsToldAndLeavesNoFile) {
    const std::string readError = kReadErrorText;
    struct Case {
        const char* what;
        std::function<void(flashcard::MainCard&, TFlashCardFaults&)> make;
        std::vector<std::string> messages;
    };
    // Each case changes either the card's contents or the way the port behaves. Page 2 holds the
    // second copy of the configuration and page 16 the number of the record being written. A
    // damaged page there ends the download, unlike a damaged page of a record or of the log.
    const std::vector<Case> cases = {
        {"driver refused",
         [](auto&, auto& f) { f.Refused = true; },
         {std::string(kPortDriverText) + "\n/dev/parport0: Permission denied", readError}},
        {"buffer broken",
         [](auto&, auto& f) { f.BrokenBuffer = true; },
         {readError + "\nФлеш память не отвечает: буфер микросхемы считывается с ошибками."}},
        {"nothing on the cable",
         [](auto&, auto& f) { f.Absent = true; },
         {readError + "\nФлеш память не отвечает: буфер микросхемы считывается с ошибками."}},
        {"never ready",
         [](auto&, auto& f) { f.NeverReady = true; },
         {readError + "\nФлеш память не сообщает о готовности."}},
        {"copies differ",
         [](auto& c, auto&) { c.ConfigDiffers = true; },
         {readError + "\nДве копии конфигурации на флеш памяти (страницы 1 и 2) не совпадают."}},
        {"configuration damaged",
         [](auto&, auto& f) { f.BadTransfers[2] = -1; },
         {readError +
          "\nСтраница 2 флеш памяти (конфигурация) не прошла проверку контрольной суммы."}},
        {"record being written damaged",
         [](auto&, auto& f) { f.BadTransfers[16] = -1; },
         {readError + "\nСтраница 16 флеш памяти (номер записываемой осцилограммы) не прошла "
                      "проверку контрольной суммы."}},
        {"too many blocks",
         [](auto& c, auto&) { c.Blocks = 8; },
         {readError + "\nКонфигурация на флеш памяти неверна: 4 осцилограмм по 8 блоков не "
                      "помещаются на карте."}},
        {"port gone",
         [](auto&, auto& f) { f.FailAfterAccesses = 300000; },
         {readError + "\nОбмен через параллельный порт прерван (/dev/parport0)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flashcard::MainCard card = FourRecordCard();
        TFlashCardFaults faults;
        c.make(card, faults);
        messages.Clear();
        Download(card, faults);
        EXPECT_EQ(messages.Texts(), c.messages);
        // The last message is the one checked, because a refused driver produces two.
        EXPECT_EQ(messages.All().back().kind, MsgKind::Error);
        // The cases share one program folder, so a file left by an earlier case would be caught
        // here as well.
        EXPECT_TRUE(FilesInFolder().empty());
        EXPECT_FALSE(port->IsOpen());
        EXPECT_FALSE(progress.open);
    }
}

TEST_F(TarvoDownload, DamagedPagesOfARecordOrTheLogAreUsedOrLeftOutAndTold) {
    const flashcard::MainCard card = FourRecordCard();
    TFlashCardFaults faults;
    faults.BadTransfers[256 + 10] = -1;  // a page of the first record
    faults.BadTransfers[256 + 11] = 2;   // read well at the third try
    faults.BadTransfers[128] = -1;       // the log page of every entry above
    // Page 16 holds the number of the record being written, and the directory pages follow it, so
    // the record with index 2 is at 16 + 1 + 2 = 19, the page named in the message.
    faults.BadTransfers[16 + 3] = -1;    // the third record's directory page
    Download(card, faults);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
    EXPECT_EQ(
        messages.All()[0].text,
        "Считано новых осцилограмм: 1. Файлы осцилограмм записаны в каталог: " + program.File("7") +
            "\n\nОсцилограмма 3 пропущена: страница 19 каталога не прошла проверку "
            "контрольной суммы."
            "\nЖурнал дискретных входов: страниц с ошибкой контрольной суммы - 1; их "
            "события не добавлены."
            "\nОсцилограмма 7_2021-03-15_10-45-30_500.fls: страниц с ошибкой контрольной "
            "суммы - 1; они записаны как прочитаны.");
    // The record is there with the damaged page as read; the log has no entry to merge.
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{card.FileName(0)}));
    const std::string bytes = FileText(Folder() + card.FileName(0));
    // The card still has inputs, so the old tail is written, but with an empty list because the
    // one log page was lost. This differs from a card with an input count of zero, where that tail
    // is missing altogether.
    const std::string expected = card.FlsBytes(
        0, fixture::FlsOldTail(TimeOfDay(10, 45, 30, 400), TimeOfDay(10, 45, 30, 500), {}, 1) +
               std::string(kFlsNewTailMark, 8) + card.NewTail());
    // Equal lengths are required before the loop, which indexes both strings by the size of the
    // first.
    ASSERT_EQ(bytes.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < bytes.size(); ++i) differing += bytes[i] != expected[i];
    EXPECT_EQ(differing, 1u);  // the one wrong bit of page 10
}

TEST_F(TarvoDownload, CancelWhileReadingOrWritingLeavesNoFile) {
    const flashcard::MainCard card = FourRecordCard();
    for (const char* caption : {kReadConfigCaption, kReadRecordsCaption, kWriteRecordsCaption}) {
        SCOPED_TRACE(caption);
        messages.Clear();
        progress.CancelCaption = caption;
        // Positions in the writing stage run to 131308, about 65654 for each record, so 70000
        // cancels during the second file, when the first is already complete and has to be removed
        // too. In the two reading stages 20 is within their ranges of 71 and 512.
        progress.CancelAt = std::string(caption) == kWriteRecordsCaption ? 70000 : 20;
        Download(card);
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{std::string(caption) == kWriteRecordsCaption
                                               ? kWriteAbortedText
                                               : kReadAbortedText});
        EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
        EXPECT_TRUE(FilesInFolder().empty());
        EXPECT_FALSE(port->IsOpen());
    }
}

TEST_F(TarvoDownload, ARecordThatCannotBeWrittenRemovesTheOthersAndKeepsTheLog) {
    flashcard::MainCard card = FourRecordCard();
    // This also creates the recorder's folder, which the log below needs. A folder with a record's
    // name does not count as a record already on disk, so the download still tries to write it.
    std::filesystem::create_directories(Folder() + card.FileName(2));  // in the file's way
    std::ofstream(Folder() + "7.flb", std::ios::binary)
        << "1 x\r\n1\r\n01.01.21 00:00:00:000 1\r\n";
    const std::string log = FileText(Folder() + "7.flb");
    Download(card);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    // Position 0 makes rfind a test for the beginning of the message, leaving the text after the
    // expected lines open.
    EXPECT_EQ(messages.All()[0].text.rfind(std::string(kWriteErrorText) + "\n" + kCannotWriteText +
                                               " " + Folder() + card.FileName(2) +
                                               ".\n"
                                               "На месте файла папка с тем же именем.",
                                           0),
              0u)
        << messages.All()[0].text;
    // The first record was written before the third one failed. It has to be deleted again, so
    // that the next download treats it as new.
    EXPECT_FALSE(std::filesystem::exists(Folder() + card.FileName(0)));
    EXPECT_EQ(FileText(Folder() + "7.flb"), log);
}

TEST_F(TarvoDownload, ADamagedEventLogIsKeptAsideAndWrittenAnew) {
    const flashcard::MainCard card = FourRecordCard();
    std::filesystem::create_directories(Folder());
    // The second line should be the number of events, and abc cannot be read as one.
    std::ofstream(Folder() + "7.flb", std::ios::binary) << "3 x\r\nabc\r\n";
    Download(card);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Texts()[0], kEventLogDamaged);
    // The old file is kept byte for byte under another name, so nothing the user had is lost when
    // the log is rebuilt from the card.
    EXPECT_EQ(FileText(Folder() + "7.flb.bak"), "3 x\r\nabc\r\n");
    const std::string head = ToCp1251("3 Выключатель\r\n3\r\n");
    // Just the opening lines are compared: the new log starts with input 3 and its three events,
    // with nothing taken over from the damaged file.
    EXPECT_EQ(FileText(Folder() + "7.flb").substr(0, head.size()), head);
}
