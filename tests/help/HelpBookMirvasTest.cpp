// mirvas's manual as the program offers it: "Справка → Содержание справки..." hands the book in
// the program folder to the desktop's viewer, or says that there is none; every menu path the
// chapters quote exists in the main window's menus, with or without a record window.

#include <gtest/gtest.h>

#include <QAction>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/help/HelpBookPaths.h"
#include "tests/help/HelpMenus.h"
#include "tests/programs/mirvas/FeederRecord.h"
#include "tests/programs/mirvas/MirvasFixture.h"

namespace {

using MirvasHelp = MirvasProgramFixture;

}  // namespace

TEST_F(MirvasHelp, ContentsOpenTheBuiltManualBesideTheProgram) {
    Start();
    QAction* contents = MenuItem(Main(), "Справка → Содержание справки...");
    ASSERT_NE(contents, nullptr);
    ExpectHelpCommandOpensTheBook(*contents, messages, "oscihlp.pdf", program.Path(),
                                  HELP_SOURCES_DIR "/mirvas");
}

TEST_F(MirvasHelp, MenuPathsOfTheManualExistInTheMenus) {
    WriteFeederRecord(records.File("feeder"), 1000, 0.2);
    Start({records.File("feeder.cfg")});
    std::set<std::string> paths = MenuBarPaths(Main());
    loop.Advance(1000);  // the command timer's first tick opens the record
    FlushEvents();
    ASSERT_EQ(Shell().RecordWindows().size(), 1u);
    paths.merge(MenuBarPaths(Main()));
    EXPECT_EQ(MissingMenuPaths(HELP_SOURCES_DIR "/mirvas", paths), "");

    const auto [said, expected] = CheckPlantedPaths(
        {
            {"Файл → Флеш память ZIRIZI → Tarvo", true},
            {"Функции → Определение места повреждения", true},
            {"Справка → Содержание справки...", true},
            {"Файл → Загрузить (\\*.PRV)...", true},  // the star escaped, as a table cell has it
            {"Справка → Содержание справки", false},  // duzu's caption
            {"Файл → Tarvo", false},
            {"Анализ → Гармоники", false},
        },
        paths);
    EXPECT_EQ(said, expected);
}

TEST(HelpMirvasBook, TitlesCaptionsAndMessagesOfTheManualAreThePrograms) {
    std::vector<std::string> folders;
    for (const char* folder : {"analysis", "graphlib", "oscillograph", "faultloc", "platform"})
        folders.push_back(PROGRAM_SOURCES_DIR "/" + std::string(folder));
    EXPECT_EQ(MissingTitlesAndMessages(HELP_SOURCES_DIR "/mirvas", ProgramTexts(folders)), "");
}
