// The analysis program's settings files mirvas.gcf and mirvas.ini.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "analysis/AnalysisSettings.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/ScopedValue.h"
#include "tests/support/TempDir.h"

namespace {

// A file that cannot be read gives empty Bytes, so the failure shows up in the caller's size or
// content check.
Bytes ReadFile(const std::string& path) {
    const auto data = ReadWholeFile(path);
    return data ? *data : Bytes{};
}

// Returns a fresh configuration to compare with or assign from. It also sets the global
// DefaultRecordFormat, which stays set after the call.
TConfigGraph AnalysisDefaults() {
    DefaultRecordFormat = kAnalysisRecordFormat;
    TConfigGraph c;
    SetDefaultConfigGraph(c);
    return c;
}

// Each test starts with the graph unit initialised for the analysis record format and its own
// temporary folder. TearDown initialises the unit for the test system's format, so tests that run
// later in the same process do not start from the analysis one.
class AnalysisSettings : public ::testing::Test {
protected:
    void SetUp() override { InitConfigGraphUnit(kAnalysisRecordFormat); }
    void TearDown() override { InitConfigGraphUnit(kTestSystemRecordFormat); }
    TempDir dir;
};

}  // namespace

// Pins the layout of mirvas.gcf: an 11-byte signature, a 24-byte text closed by a zero at 35,
// zeros from 91 to 130, and the configuration from 131 to the end, which is 635 - 131 = 504 bytes.
// Changing any of these offsets breaks the reading of files already written.
TEST_F(AnalysisSettings, GraphConfigFileByteForByte) {
    ConfigGraph.GridColor = 0x00112233;
    ASSERT_TRUE(SaveConfigGraphFile(dir.Path()));
    const Bytes f = ReadFile(dir.File("mirvas.gcf"));
    ASSERT_EQ(f.size(), 635u);
    // The explicit length keeps the expected string from ending at the zero byte right after GCF.
    EXPECT_EQ(std::string(f.begin(), f.begin() + 11), std::string("GCF\0V3.7\0\0\0", 11));
    EXPECT_EQ(std::string(f.begin() + 11, f.begin() + 35), "Configuration of graphic");
    EXPECT_EQ(f[35], 0);
    for (size_t i = 91; i < 131; ++i) EXPECT_EQ(f[i], 0);
    EXPECT_EQ(Bytes(f.begin() + 131, f.end()), ConfigGraphToBytes(ConfigGraph));

    const TConfigGraph saved = ConfigGraph;
    // The global is reset first, so the values compared below have to come from the file.
    ConfigGraph = AnalysisDefaults();
    EXPECT_EQ(LoadConfigGraphFile(dir.Path()), OwnFileRead::Read);
    EXPECT_EQ(ConfigGraph, saved);
}

// A missing file and one of another version give the defaults silently; a short or unreadable one
// gives them with a message. The good file itself holds the defaults, as nothing changed them
// since SetUp, which is why one comparison with the defaults fits the successful read as well.
TEST_F(AnalysisSettings, BadGraphConfigFilesGiveTheDefaults) {
    ASSERT_TRUE(SaveConfigGraphFile(dir.Path()));
    const Bytes good = ReadFile(dir.File("mirvas.gcf"));
    Bytes otherVersion = good;
    // Index 7 is the last digit of the version: GCF and its zero take 0 to 3, and "V3." takes 4 to
    // 6.
    otherVersion[7] = '6';  // V3.6
    Bytes otherFreeText = good;
    // Byte 60 lies between the closing zero at 35 and the zeros from 91; a change there must not
    // make the file unreadable.
    otherFreeText[60] = 'Z';
    const char* readError = "Ошибка чтения файла конфигурации <mirvas.gcf>!";
    const char* shortRead =
        "Ошибка чтения файла конфигурации <mirvas.gcf>!\nФайл короче, чем его содержимое.";
    const struct {
        const char* what;
        // No data means that no file is written; together with the result Failed it means a folder
        // of that name.
        std::optional<Bytes> data;
        OwnFileRead result;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, OwnFileRead::Missing, nullptr},
        {"version V3.6", otherVersion, OwnFileRead::Mismatch, nullptr},
        {"634 bytes", Bytes(good.begin(), good.end() - 1), OwnFileRead::Failed, shortRead},
        {"other free text", otherFreeText, OwnFileRead::Read, nullptr},
        {"a folder in its place", std::nullopt, OwnFileRead::Failed, readError},
    };
    for (const auto& k : cases) {
        ScriptedMessages messages;
        // Clears what the step before left, starting with the good file saved above, which would
        // spoil the "missing" case.
        std::filesystem::remove_all(dir.File("mirvas.gcf"));
        if (k.data) WriteFileAtomic(dir.File("mirvas.gcf"), *k.data);
        if (k.result == OwnFileRead::Failed && !k.data)
            std::filesystem::create_directory(dir.File("mirvas.gcf"));
        // The flag and the folder get the opposite of their defaults, so it shows whether the load
        // reset them (true and empty) or left them alone (false and "/work/").
        ConfigGraph.LineAngle = 11;
        AutoSaveConfig = false;
        WorkingDirectory = "/work/";
        EXPECT_EQ(LoadConfigGraphFile(dir.Path()), k.result) << k.what;
        EXPECT_EQ(ConfigGraph, AnalysisDefaults()) << k.what;
        EXPECT_EQ(ConfigGraph.RecordFormat, 1);
        EXPECT_EQ(messages.Texts(),
                  k.message ? std::vector<std::string>{k.message} : std::vector<std::string>{})
            << k.what;
        // The defaults switch auto-save on and empty the working folder; a file that was
        // read leaves both to mirvas.ini.
        const bool defaults = k.result != OwnFileRead::Read;
        EXPECT_EQ(AutoSaveConfig, defaults) << k.what;
        EXPECT_EQ(WorkingDirectory, defaults ? "" : "/work/") << k.what;
    }
}

// The folder none/ is never created, so the write fails, and the one message carries the cause on
// its second line.
TEST_F(AnalysisSettings, FailedGraphConfigWriteShowsTheError) {
    ScriptedMessages messages;
    EXPECT_FALSE(SaveConfigGraphFile(dir.File("none/")));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка записи файла конфигурации <mirvas.gcf>!\nПапка не найдена."});
}

TEST_F(AnalysisSettings, TwoCopiesWritingTheSettingsAtOnceEachWriteAWholeFile) {
    // Two copies of the program ending at once: each writes both files again and again, its
    // own graph configuration and working folder, and says nothing of an error.
    constexpr int kWrites = 300;
    // Filled before the fork, so the parent can compare the surviving files with what each child
    // wrote.
    TConfigGraph configs[2] = {AnalysisDefaults(), AnalysisDefaults()};
    configs[0].GridColor = 0x00112233;
    configs[1].GridColor = 0x00445566;
    const std::string folders[2] = {"/first/", "/second/"};
    pid_t copies[2];
    for (int c = 0; c < 2; ++c) {
        copies[c] = fork();
        ASSERT_GE(copies[c], 0);
        if (copies[c] == 0) {
            // Collects the messages of this child alone; their count decides its exit status.
            ScriptedMessages messages;
            for (int k = 0; k < kWrites; ++k) {
                SaveConfigGraphFile(dir.Path(), configs[c]);
                SaveAnalysisSettings(dir.Path(), true, folders[c]);
            }
            for (const std::string& text : messages.Texts())
                std::fprintf(stderr, "%s\n", text.c_str());
            // Ends the child here, so that it neither goes on with the parent's test run nor runs
            // the exit handlers it inherited.
            _exit(messages.Count() == 0 ? 0 : 1);
        }
    }
    // Both children must have ended before the files are read. A child killed by a signal fails
    // the check as well, since WIFEXITED is then false.
    for (pid_t copy : copies) {
        int status = 0;
        ASSERT_EQ(waitpid(copy, &status, 0), copy);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy showed an error";
    }
    ScriptedMessages messages;
    ConfigGraph = AnalysisDefaults();
    EXPECT_EQ(LoadConfigGraphFile(dir.Path()), OwnFileRead::Read);
    // Either copy may have written last, but the result must equal one whole configuration; a mix
    // of the two would match neither.
    EXPECT_TRUE(ConfigGraph == configs[0] || ConfigGraph == configs[1]);
    bool autoSave = false;
    std::string folder;
    LoadAnalysisSettings(dir.Path(), autoSave, folder);
    // The folder may come from the other copy than the configuration does, because the two files
    // are written one after the other.
    EXPECT_TRUE(folder == folders[0] || folder == folders[1]) << folder;
    EXPECT_TRUE(messages.Texts().empty());
    // Neither copy may leave behind a temporary file from its writes.
    EXPECT_FALSE(TemporaryLeftBeside(dir.File("mirvas.gcf")));
    EXPECT_FALSE(TemporaryLeftBeside(dir.File("mirvas.ini")));
}

TEST_F(AnalysisSettings, IniFileIsFourLines) {
    // The folder goes in as UTF-8 but is stored with one byte per letter: the six Cyrillic letters
    // become the six Windows-1251 bytes expected below.
    ASSERT_TRUE(SaveAnalysisSettings(dir.Path(), false, "C:\\Записи"));
    const Bytes f = ReadFile(dir.File("mirvas.ini"));
    EXPECT_EQ(
        std::string(f.begin(), f.end()),
        "[AutoSaveConfig]\r\nfalse\r\n[WorkingDirectory]\r\nC:\\\xC7\xE0\xEF\xE8\xF1\xE8\r\n");
    // An empty folder still gets its own empty line, so the file keeps four lines.
    ASSERT_TRUE(SaveAnalysisSettings(dir.Path(), true, ""));
    const Bytes g = ReadFile(dir.File("mirvas.ini"));
    EXPECT_EQ(std::string(g.begin(), g.end()),
              "[AutoSaveConfig]\r\ntrue\r\n[WorkingDirectory]\r\n\r\n");

    bool autoSave = false;
    // Starts non-empty, so the empty result below proves that the empty line was read as a value.
    std::string folder = "x";
    LoadAnalysisSettings(dir.Path(), autoSave, folder);
    EXPECT_TRUE(autoSave);
    EXPECT_EQ(folder, "");
}

TEST(AnalysisSettingsIni, Parsing) {
    // The line after a section is its value, whatever it looks like. In the row with two sections
    // in a row, "[WorkingDirectory]" is thus the auto-save value; it is not "true", so the flag
    // turns false, and "/x" belongs to no section, so the folder stays "-".
    const struct {
        const char* text;
        bool autoSave;
        const char* folder;
    } cases[] = {
        {"[AutoSaveConfig]\r\ntrue\r\n[WorkingDirectory]\r\n/rec\r\n", true, "/rec"},
        {"[AutoSaveConfig]\r\nTrue\r\n", true, "-"},  // any letter case
        {"[AutoSaveConfig]\r\nFALSE\r\n", false, "-"},
        {"[AutoSaveConfig]\r\ntrue \r\n", false, "-"},  // no trimming
        {"[AutoSaveConfig]\r\ntrUE\r\n", true, "-"},
        {"[AutoSaveConfig]\r\n", true, "-"},  // a section as the last line
        {"[AutoSaveConfig]", true, "-"},
        {"[WorkingDirectory]\n/a b \n", true, "/a b "},  // LF only; no trimming
        {"[AutoSaveConfig]\r\n[WorkingDirectory]\r\n/x\r\n", false,
         "-"},                                              // a value is never a section
        {"x\r\n[autosaveconfig]\r\nfalse\r\n", true, "-"},  // case-sensitive
        {"[WorkingDirectory]\r\n/a\r\n[WorkingDirectory]\r\n/b\r\n", true, "/b"},  // the later wins
        {"[WorkingDirectory]\r\n\r\n", true, ""},
        {"", true, "-"},
    };
    for (const auto& k : cases) {
        // These starting values show what the parser left alone: "-" in a row's folder means that
        // no folder was read, and true may simply be the value from here.
        bool autoSave = true;
        std::string folder = "-";
        ParseAnalysisSettings(k.text, autoSave, folder);
        EXPECT_EQ(autoSave, k.autoSave) << k.text;
        EXPECT_EQ(folder, k.folder) << k.text;
    }
}

TEST_F(AnalysisSettings, StartWithoutFilesAndTheIniReadAfterTheGraphFile) {
    // A missing mirvas.gcf gives the defaults; mirvas.ini read afterwards decides the flags.
    LoadConfigGraphFile(dir.Path());
    LoadAnalysisSettings(dir.Path());
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
    EXPECT_TRUE(AutoSaveConfig);

    ASSERT_TRUE(SaveAnalysisSettings(dir.Path(), false, "/records/"));
    LoadConfigGraphFile(dir.Path());
    // With mirvas.gcf still missing, the load just above set the flag to true and emptied the
    // folder. In the opposite order, that reset would wipe out what mirvas.ini had given.
    LoadAnalysisSettings(dir.Path());
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_EQ(WorkingDirectory, "/records/");
}

TEST_F(AnalysisSettings, UnreadableIniChangesNothing) {
    ScriptedMessages messages;
    // A folder in the file's place makes both reading and writing fail, and does so whatever
    // rights the user running the test has.
    ASSERT_EQ(::mkdir(dir.File("mirvas.ini").c_str(), 0700), 0);
    // False is the opposite of the default, so a failed load that fell back to the defaults would
    // be noticed.
    ScopedValue autoSave(AutoSaveConfig, false);
    LoadAnalysisSettings(dir.Path());
    EXPECT_FALSE(AutoSaveConfig);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения файла конфигурации <mirvas.ini>!"});
    EXPECT_FALSE(SaveAnalysisSettings(dir.Path()));
    // The failed save adds a message of its own to the one from the load.
    EXPECT_EQ(messages.Count(), 2u);
}
