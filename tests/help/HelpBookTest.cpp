// The manuals' sources and their layout: the quotes of menu paths and pictures are found where
// they stand, every picture a chapter links exists, and the layout tool makes a book with its
// contents or stops on a missing picture naming it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/help/HelpBookPaths.h"
#include "tests/support/TempDir.h"

namespace {

/// Runs a shell command; its output (with errors) and exit status.
std::pair<std::string, int> Shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {"cannot run " + command, -1};
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Helpbook(const std::string& args) {
    return "env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 " HELPBOOK_PATH " " + args;
}

void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(HelpBook, QuotedMenuPathsAndPicturesWithTheirLines) {
    const std::string text =
        "# Глава\n"
        "Команда «Объект → Загрузить...» и «Модуль →  Простые реле\n"
        "→ Реле тока» открывают окно «Результаты».\n"
        "![Главное окно](images/main.png) и ![](images/b.png)\n"
        "«Справка→Содержание справки»\n"
        "«Незакрытая → кавычка\n";
    const auto paths = QuotedMenuPaths(text, "a.md");
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].text, "Объект → Загрузить...");
    EXPECT_EQ(paths[0].line, 2);
    EXPECT_EQ(paths[1].text, "Модуль → Простые реле → Реле тока");
    EXPECT_EQ(paths[1].line, 2);
    EXPECT_EQ(paths[2].text, "Справка → Содержание справки");
    EXPECT_EQ(paths[2].line, 5);
    const auto pictures = PictureLinks(text, "a.md");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].text, "images/main.png");
    EXPECT_EQ(pictures[1].line, 4);
    EXPECT_EQ(MenuPath({"&Файл", "Сохранить &как...\tCtrl+S", "A && B"}),
              "Файл → Сохранить как... → A & B");
}

TEST(HelpBook, MissingMenuPathsAndPicturesAreListedWithFileAndLine) {
    TempDir dir;
    Write(dir.File("01-a.md"),
          "# А\n\n«Файл → Открыть»\n«Файл → Закрыть»\n![x](images/here.png)\n");
    Write(dir.File("02-b.md"), "# Б\n![y](images/gone.png)\n«Файл»\n");
    Write(dir.File("images/here.png"), "png");
    EXPECT_EQ(MissingMenuPaths(dir.Path(), {"Файл", "Файл → Открыть"}),
              "01-a.md:4: «Файл → Закрыть»\n");
    EXPECT_EQ(MissingPictures(dir.Path()), "02-b.md:2: images/gone.png\n");
}

TEST(HelpBook, QuotedTitlesAndMessagesAreCheckedAgainstTheProgramsTexts) {
    TempDir dir;
    Write(dir.File("src/a.cpp"),
          "// \"Выбор сигналов\" was the old title\n"
          "setWindowTitle(\"Выбор сигнала\");\n"
          "auto b = new QPushButton(Dots(\"Массив\"));\n"
          "menu->addAction(\"&Открыть\"); char q = '\"';\n"
          "snprintf(t, n, \"Ошибка загрузки модуля \\\"Осциллограф\\\". Код ошибки %d\", e);\n"
          "label = \"Полный диапазон: \" + range;\n"
          "/* \"Удалить все\" */ ShowError(\"Нет программы \"\n"
          "                          u8\"для просмотра справки <\" + path + \">!\");\n");
    const std::vector<std::string> texts = ProgramTexts({dir.File("src")});
    const std::vector<std::pair<std::string, bool>> quotes = {
        {"Выбор сигнала", true},
        {"Выбор сигналов", false},  // only a comment says so
        {"Выбор", true},
        {"Выбор сигн", false},  // part of a word
        {"Массив...", true},
        {"Открыть", true},
        {"Ошибка загрузки модуля \"Осциллограф\". Код ошибки <N>", true},
        {"Полный диапазон: …", true},
        {"Полный диапазон: … сек", false},
        {"Удалить все", false},
        {"Нет программы для просмотра справки <путь>!", true},
        {"Нет программы для просмотра файла <путь>!", false},
    };
    for (const auto& [quote, shown] : quotes) EXPECT_EQ(ProgramShows(quote, texts), shown) << quote;

    const std::string chapter =
        "# Глава\n"
        "Откроется окно «Выбор\n сигнала», кнопка «Массив...» и поле «Т рассчета:».\n"
        "См. главу «Маркеры», значение «0,5» и команду «Файл → Открыть».\n"
        "| «Значение...» | диалог «Время маркера: <имя>» |\n";
    std::vector<std::string> picked;
    for (const ChapterQuote& q : QuotedTitlesAndMessages(chapter, "03-a.md"))
        picked.push_back(std::to_string(q.line) + " " + q.text);
    EXPECT_EQ(picked, (std::vector<std::string>{"2 Выбор сигнала", "3 Массив...",
                                                "3 Т рассчета:", "5 Время маркера: <имя>"}));
    EXPECT_EQ(QuotedTitlesAndMessages(chapter, "90-messages.md").size(), 6u);  // not «Маркеры»
}

TEST(HelpBook, EveryPictureOfTheManualsExists) {
    for (const char* program : {"duzu", "mirvas"}) {
        SCOPED_TRACE(program);
        const std::string folder = HELP_SOURCES_DIR "/" + std::string(program);
        EXPECT_FALSE(ReadChapters(folder).empty());
        EXPECT_EQ(MissingPictures(folder), "");
    }
}

TEST(HelpBook, LayoutStopsOnAMissingPictureNamingIt) {
    TempDir dir;
    Write(dir.File("01-a.md"), "# А\n\n![Окно](images/absent_window.png)\n");
    const auto [out, status] =
        Shell(Helpbook("--out " + dir.File("b.pdf") + " --title T " + dir.File("01-a.md")));
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("images/absent_window.png"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.pdf")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.pdf.part")));
}

TEST(HelpBook, ContentsListTheChaptersWithTheirPages) {
    TempDir dir;
    std::string longChapter = "# Первая глава\n\n";
    for (int i = 0; i < 120; ++i)
        longChapter += "Строка текста номер " + std::to_string(i) + ".\n\n";
    longChapter += "## Раздел в конце\n\nТекст.\n";
    Write(dir.File("01-first.md"), longChapter);
    Write(dir.File("02-second.md"),
          "# Вторая глава\n\n| Поле | Значение |\n|---|---|\n| `A` | 1 |\n");
    const std::string pdf = dir.File("book.pdf");
    const auto [out, status] =
        Shell(Helpbook("--out " + pdf + " --title Книга " + dir.File("01-first.md") + " " +
                       dir.File("02-second.md")));
    ASSERT_EQ(status, 0) << out;
    const auto [text, ok] = Shell("pdftotext -layout " + pdf + " -");
    ASSERT_EQ(ok, 0) << text;
    // Every heading of the contents stands on the page the contents give, the long first
    // chapter taking more than one.
    std::vector<int> pages;
    for (const std::string heading : {"Первая глава", "Раздел в конце", "Вторая глава"}) {
        SCOPED_TRACE(heading);
        const size_t at = text.find(heading);
        ASSERT_NE(at, std::string::npos) << text;
        const std::string entry = text.substr(at, text.find('\n', at) - at);
        const int page = std::atoi(entry.substr(entry.find_last_of(' ') + 1).c_str());
        const auto [onPage, pageOk] = Shell("pdftotext -f " + std::to_string(page) + " -l " +
                                            std::to_string(page) + " " + pdf + " -");
        EXPECT_NE(onPage.find(heading), std::string::npos) << "page " << page << ": " << onPage;
        pages.push_back(page);
    }
    EXPECT_EQ(pages[0], 3);
    EXPECT_GT(pages[1], pages[0]);
    EXPECT_EQ(pages[2], pages[1] + 1);
}
