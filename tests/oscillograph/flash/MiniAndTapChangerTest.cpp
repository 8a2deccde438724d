// The mini recorder's whole card into 32 .fa2 files and the tap-changer recorder's flash into an
// .EPK, from simulated cards: the files as the cards hold them, opened by their readers; what a
// fault, a cancel and a refused file leave behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/flash/FlashFiles.h"
#include "oscillograph/flash/FlashNew.h"
#include "oscillograph/flash/FlashRPN.h"
#include "oscillograph/readers/TapChangerReader.h"
#include "oscillograph/readers/ZiriziReader.h"
#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "tests/emulators/dataflash/RecorderCards.h"
#include "tests/oscillograph/flash/RecordingProgress.h"
#include "tests/support/FileText.h"
#include "tests/support/RecorderFiles.h"
#include "tests/support/TempDir.h"

namespace {

// The sum stays in size_t, so taking 30000 from a smaller remainder wraps round, and the cast to
// int16_t brings back the negative value: c = 0, k = 0 gives -30000. The modulus keeps results
// within -30000..29999, which fits the type. Here k counts samples across the whole card, not
// within a block.
int16_t MiniSample(size_t c, size_t k) {
    return static_cast<int16_t>((k * 37 + c * 1001) % 60000 - 30000);
}

// With the 60 channels used here the values run from -100 (c = 0, k = 0) to 59 * 300 + 210 - 100 =
// 17810, so they fit int16_t without wrapping. Channels are 300 apart and the ripple spans 211
// values, so neighbouring channels never share a value and a swapped channel shows up.
int16_t TapSample(size_t c, size_t k) {
    return static_cast<int16_t>(c * 300 + k % 211 - 100);
}

/// The words of a full tap-changer dump: an .EPK of 60 channel blocks, the rest erased.
std::string TapChangerWords() {
    std::string words = fixture::Epk(60, TapSample);
    // The padding is 0xFF, the value of erased flash. It brings the dump to the recorder's full
    // page count, so the test can compare the downloaded file with this string as a whole.
    words.resize(flashcard::kTapChangerPages * 512, '\xFF');
    return words;
}

// Holds what both download commands need around them: scripted messages, a temporary folder and
// two separate progress recorders. The mini recorder's tests look at progress, the tap-changer's
// at gauge, so a command that reported to the wrong one would fail.
class Downloads : public ::testing::Test {
protected:
    TFlashCommandEnv Env(TSimulatedFlashPort& port) {
        TFlashCommandEnv env;
        // The port is captured by reference and stays the test's own, so it has to outlive the
        // environment. That is also what lets a test ask it afterwards whether it was closed and
        // which pages were transferred.
        env.CreatePort = [&port] { return BorrowedPort(port); };
        env.Progress = &progress;
        env.Gauge = &gauge;
        env.ProgramFolder = dir.Path();
        // The name is read when the command asks for it, not when the environment is built. The
        // lambda holds this, so the environment must not outlive the fixture.
        env.AskMiniFileName = [this] { return miniName; };
        env.AskTapChangerFileName = [this] { return epkName; };
        return env;
    }

    VirtualEventLoop loop;
    ScriptedMessages messages;
    TempDir dir;
    TRecordingProgress progress, gauge;
    std::string miniName, epkName;
};

}  // namespace

TEST(MiniBlockFileName, PutsTheNumberBeforeTheFirstDotOfTheName) {
    EXPECT_EQ(MiniBlockFileName("/data/rec.fa2", 1), "/data/rec1.fa2");
    EXPECT_EQ(MiniBlockFileName("/data/rec.fa2", 32), "/data/rec32.fa2");
    // The dot in the folder my.data is passed over, because the search is limited to the file
    // name. There the first dot counts, not the last, so the number lands before .v2 and the
    // extension keeps its capitals.
    EXPECT_EQ(MiniBlockFileName("/my.data/rec.v2.FA2", 7), "/my.data/rec7.v2.FA2");
    // Without a dot in the name the number goes at the end and the extension .fa2 is supplied.
    EXPECT_EQ(MiniBlockFileName("/data/rec", 3), "/data/rec3.fa2");
}

TEST_F(Downloads, MiniRecorderWritesItsCardAsThirtyTwoBlockFiles) {
    TFlashCardFaults faults;
    // The 4096 pages make 32 blocks of 128, so page 300 falls in zero-based block 300 / 128 = 2,
    // which is the file numbered 3. A count of -1 damages every transfer of the page, while 2 on
    // the next page damages just the first two and so must leave no trace in the warning.
    faults.BadTransfers[300] = -1;  // a page of block 3 that never passes its sum
    faults.BadTransfers[301] = 2;   // one that does at the third try
    TSimulatedFlashPort port(flashcard::MiniCardImage(2, MiniSample), faults);
    miniName = dir.File("rec.fa2");
    TFlashCommandEnv env = Env(port);
    DownloadMiniTarvo(env);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Страниц с ошибкой контрольной суммы - 1 (блоки 3); они "
                                       "записаны как прочитаны."});
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(progress.Captions, std::vector<std::string>{kReadWholeCardCaption});
    EXPECT_EQ(progress.Maxima, std::vector<int64_t>{4096});
    // The chosen name serves as a pattern for the numbered files, and no file is made under the
    // name itself.
    EXPECT_FALSE(std::filesystem::exists(dir.File("rec.fa2")));
    // Index 2 is left out because its file holds the damaged page; it is compared separately
    // below. File names count from 1, so index b is looked up as b + 1.
    for (size_t b : {0, 1, 3, 31})
        EXPECT_EQ(FileText(dir.File("rec" + std::to_string(b + 1) + ".fa2")),
                  flashcard::MiniBlockBytes(b, MiniSample))
            << b;
    // Block 3 as read: one bit of the damaged page wrong.
    const std::string third = FileText(dir.File("rec3.fa2"));
    const std::string expected = flashcard::MiniBlockBytes(2, MiniSample);
    // This has to be an assertion that stops the test, since the loop below indexes both strings
    // by the length of the first.
    ASSERT_EQ(third.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < third.size(); ++i) differing += third[i] != expected[i];
    EXPECT_EQ(differing, 1u);

    // The reader finds a block's samples in each.
    const TReadResult r =
        ReadZiriziBytes(TZiriziKind::Fa2, FileText(dir.File("rec32.fa2")), {}, {});
    ASSERT_TRUE(r.Ok()) << r.Error;
    EXPECT_EQ(r.Record.SampleCount, 8192);
    // Sample numbers run on through the card, so the last sample of the last block is 31 * 8192 +
    // 8191 = 262143. A file cut from the wrong block would have the right size but other values
    // here.
    EXPECT_EQ(r.Record.Columns[2].Raw(8191), MiniSample(2, 31 * 8192 + 8191));
}

TEST_F(Downloads, MiniRecorderCancelAndAFileThatCannotBeWritten) {
    {
        TSimulatedFlashPort port(flashcard::MiniCardImage(2, MiniSample));
        // The recorder cancels when the position reaches CancelAt while this caption is the latest
        // one shown, so both fields are needed to choose the moment.
        progress.CancelCaption = kReadWholeCardCaption;
        progress.CancelAt = 100;
        miniName = dir.File("cancel.fa2");
        TFlashCommandEnv env = Env(port);
        DownloadMiniTarvo(env);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kReadAbortedText});
        EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
        EXPECT_FALSE(std::filesystem::exists(dir.File("cancel1.fa2")));
        EXPECT_FALSE(port.IsOpen());
        // Page 200 lies well past the cancel at position 100, so no transfer of it shows that
        // reading stopped instead of running on with the result thrown away.
        EXPECT_EQ(port.TransfersOf(200), 0);
        // The progress recorder is shared by both halves of the test, so the cancel must be
        // switched off or it would stop the second download as well.
        progress.CancelAt = -1;
    }
    messages.Clear();
    TSimulatedFlashPort port(flashcard::MiniCardImage(3, MiniSample));
    // A folder under the name of the fifth block file makes that write fail whatever rights the
    // user running the test has.
    std::filesystem::create_directories(dir.File("busy5.fa2"));
    miniName = dir.File("busy.fa2");
    TFlashCommandEnv env = Env(port);
    DownloadMiniTarvo(env);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    // Calling rfind with position 0 tests for a prefix: it returns 0 when the message begins with
    // this text. Whatever follows the expected lines is left unchecked.
    EXPECT_EQ(messages.Texts()[0].rfind(std::string(kWriteErrorText) + "\n" + kCannotWriteText +
                                            " " + dir.File("busy5.fa2") +
                                            ".\n"
                                            "На месте файла папка с тем же именем.",
                                        0),
              0u)
        << messages.Texts()[0];
}

TEST_F(Downloads, TapChangerWritesItsWholeFlashIntoAnEpk) {
    const std::string words = TapChangerWords();
    TSimulatedFlashPort port(flashcard::TapChangerImage(words));
    epkName = dir.File("rpn.EPK");
    TFlashCommandEnv env = Env(port);
    DownloadTapChanger(env);
    EXPECT_TRUE(messages.Texts().empty());
    const std::string file = FileText(epkName);
    // That is 1921 pages of 512 bytes.
    EXPECT_EQ(file.size(), 983552u);
    EXPECT_EQ(file, words);
    // The maximum is one less than the 1921 pages, and the position ends exactly on it.
    EXPECT_EQ(gauge.Maxima, std::vector<int64_t>{1920});
    EXPECT_EQ(gauge.Highest, 1920);
    // The recorder counts a close just when the window is still open, so 1 means that the download
    // closed its window and did not reopen and close it again.
    EXPECT_EQ(gauge.Closed, 1);
    EXPECT_FALSE(port.IsOpen());

    const TReadResult r = ReadTapChangerBytes(file, {});
    ASSERT_TRUE(r.Ok()) << r.Error;
    ASSERT_EQ(r.Record.Channels.size(), 60u);
    // For channel 59 and sample 8176 the pattern gives 59 * 300 + 158 - 100 = 17758, a value near
    // the end of the data, so a shift in the channel blocks would be noticed.
    EXPECT_EQ(r.Record.Columns[59].Raw(8176), TapSample(59, 8176));
}

TEST_F(Downloads, TapChangerFailuresKeepTheFileThatWasThere) {
    const std::string words = TapChangerWords();
    epkName = dir.File("old.EPK");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a download looks at it.
    std::ofstream(epkName, std::ios::binary) << "earlier download";
    struct Case {
        const char* what;
        std::function<void(TFlashCardFaults&)> make;
        int answer;
        std::vector<std::string> messages;
    };
    // The overwrite question comes first in each case. Answering No ends the command there, and
    // the fault cases answer Yes so that the download goes on to meet the fault. A refused driver
    // yields two messages after the question: the driver's own text and then the general read
    // error.
    const std::vector<Case> cases = {
        {"kept", [](TFlashCardFaults&) {}, mrNo, {kOverwriteText}},
        {"never ready",
         [](TFlashCardFaults& f) { f.NeverReady = true; },
         mrYes,
         {kOverwriteText,
          std::string(kReadErrorText) + "\nРегистратор РПН не сообщает о готовности."}},
        {"port gone",
         [](TFlashCardFaults& f) { f.FailAfterAccesses = 2000000; },
         mrYes,
         {kOverwriteText, std::string(kReadErrorText) +
                              "\nОбмен через параллельный порт прерван (/dev/parport0)."}},
        {"driver refused",
         [](TFlashCardFaults& f) { f.Refused = true; },
         mrYes,
         {kOverwriteText, std::string(kPortDriverText) + "\n/dev/parport0: Permission denied",
          kReadErrorText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        messages.Answer(c.answer);
        TFlashCardFaults faults;
        c.make(faults);
        TSimulatedFlashPort port(flashcard::TapChangerImage(words), faults);
        TFlashCommandEnv env = Env(port);
        DownloadTapChanger(env);
        EXPECT_EQ(messages.Texts(), c.messages);
        // The user has agreed to overwrite in the fault cases, yet the old contents must survive,
        // so the file may not be emptied or replaced before the reading has succeeded.
        EXPECT_EQ(FileText(epkName), "earlier download");
        EXPECT_FALSE(port.IsOpen());
    }
    // Cancelled at page 700.
    messages.Clear();
    messages.Answer(mrYes);
    TSimulatedFlashPort port(flashcard::TapChangerImage(words));
    gauge.CancelCaption = "";
    gauge.CancelAt = 700;
    TFlashCommandEnv env = Env(port);
    DownloadTapChanger(env);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kOverwriteText, kReadAbortedText}));
    EXPECT_EQ(FileText(epkName), "earlier download");
    // The check looks two pages past the cancel position, so it does not depend on whether page
    // 701 had already been started.
    EXPECT_EQ(port.TransfersOf(702), 0);
}
