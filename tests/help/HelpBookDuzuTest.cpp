// duzu's manual as the program offers it: "Справка → Содержание справки" hands the book in the
// program folder to the desktop's viewer, or says that there is none; every menu path the
// chapters quote exists in the main window's menus or in a module window's.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/help/HelpBookPaths.h"
#include "tests/help/HelpMenus.h"
#include "tests/programs/app/DuzuProgramFixture.h"

namespace {

using DuzuHelp = DuzuProgramTest;

}  // namespace

TEST_F(DuzuHelp, ContentsOpenTheBuiltManualBesideTheProgram) {
    QAction* contents = MenuItem(*form, "Справка → Содержание справки");
    ASSERT_NE(contents, nullptr);
    ExpectHelpCommandOpensTheBook(*contents, messages, "DUZU_HELP_rus.pdf", dir.Path(),
                                  HELP_SOURCES_DIR "/duzu");
}

TEST_F(DuzuHelp, MenuPathsOfTheManualExistInTheMenus) {
    std::set<std::string> paths = MenuBarPaths(*form);
    for (int k = 0; k < mkModuleCount; ++k) {
        const auto kind = static_cast<TModuleKind>(k);
        SCOPED_TRACE(ModuleInfo(kind).Name);
        form->ModuleCommand(kind);
        ASSERT_NE(form->Module(kind), nullptr);
        QApplication::processEvents();
        paths.merge(MenuBarPaths(*form));
        ASSERT_TRUE(CloseModule(kind, mrNo));
    }
    EXPECT_EQ(MissingMenuPaths(HELP_SOURCES_DIR "/duzu", paths), "");

    const auto [said, expected] = CheckPlantedPaths(
        {
            {"Модуль → Простые реле → Реле тока", true},
            {"Справка → Содержание справки", true},
            {"Модуль → Простые реле", true},
            {"Режим → Сохранить как...", true},  // a module window's own menu bar
            {"Модуль → Реле тока", false},
            {"Объект → Загрузить", false},               // the caption has its "..."
            {"Справка → Содержание справки...", false},  // mirvas's caption
        },
        paths);
    EXPECT_EQ(said, expected);
}

TEST(HelpDuzuBook, TitlesCaptionsAndMessagesOfTheManualAreThePrograms) {
    std::vector<std::string> folders;
    for (const char* folder : {"testsys", "graphlib", "oscillograph", "faultloc", "platform"})
        folders.push_back(PROGRAM_SOURCES_DIR "/" + std::string(folder));
    EXPECT_EQ(MissingTitlesAndMessages(HELP_SOURCES_DIR "/duzu", ProgramTexts(folders)), "");
}
