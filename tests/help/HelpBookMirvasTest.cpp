// mirvas's manual as the program offers it: "Справка → Содержание справки..." hands the book in
// the program folder to the desktop's viewer, or says that there is none; every menu path the
// chapters quote exists in the main window's menus, with or without a record window.

#include <gtest/gtest.h>

#include <QAction>

#include <filesystem>
#include <set>
#include <string>

#include "tests/help/HelpBookPaths.h"
#include "tests/help/HelpMenus.h"
#include "tests/programs/mirvas/FeederRecord.h"
#include "tests/programs/mirvas/MirvasFixture.h"

namespace {

using MirvasHelp = MirvasProgramFixture;

const std::string kBook = "oscihlp.pdf";

}  // namespace

TEST_F(MirvasHelp, ContentsOpenTheBuiltManualBesideTheProgram) {
    std::filesystem::copy_file(HELP_BIN_DIR "/" + kBook, program.File(kBook));
    Start();
    QAction* contents = MenuItem(Main(), "Справка → Содержание справки...");
    ASSERT_NE(contents, nullptr);
    {
        TestDesktop noViewer(false);
        contents->trigger();
        EXPECT_TRUE(noViewer.opened.isEmpty());
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"Нет программы для просмотра справки <" + kBook + ">!"});
    }
    messages.Clear();
    TestDesktop desktop(true);
    contents->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    ASSERT_EQ(desktop.opened, QStringList{QString::fromStdString(program.File(kBook))});
    const size_t chapters = ReadChapters(HELP_SOURCES_DIR "/mirvas").size();
    EXPECT_GE(PdfPageCount(desktop.opened[0].toStdString()), int(2 + chapters));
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
            {"Справка → Содержание справки", false},  // duzu's caption
            {"Файл → Tarvo", false},
            {"Анализ → Гармоники", false},
        },
        paths);
    EXPECT_EQ(said, expected);
}
