// The manuals' sources: the quotes of menu paths and pictures are found where they stand, and
// every picture a chapter links exists. (The typesetting and the built books are checked by
// helpbook_test.py and check_books.py.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/help/HelpBookPaths.h"
#include "tests/support/TempDir.h"

namespace {

// The parent folders come first, since an output stream creates none and "images/here.png" needs
// its own. Binary mode keeps the line ends as given. The stream is a temporary, closed at the end
// of the statement, so the file is complete before a check reads it.
void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(HelpBook, QuotedMenuPathsAndPicturesWithTheirLines) {
    // Covers a path broken over two lines with a doubled space, an arrow without spaces, a quote
    // within a quote and a quote that is not closed. «Результаты» has no arrow and is not among
    // the four paths expected.
    const std::string text =
        "# Глава\n"
        "Команда «Объект → Загрузить...» и «Модуль →  Простые реле\n"
        "→ Реле тока» открывают окно «Результаты».\n"
        "![Главное окно](images/main.png) и ![](images/b.png)\n"
        "«Справка→Содержание справки»\n"
        "«Выбирается командой «Конфигурация → Порт обмена...».»\n"
        "«Незакрытая → кавычка\n";
    const auto paths = QuotedMenuPaths(text, "a.md");
    // Fatal on a wrong count, as the lines below index up to paths[3].
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].text, "Объект → Загрузить...");
    EXPECT_EQ(paths[0].line, 2);
    EXPECT_EQ(paths[1].text, "Модуль → Простые реле → Реле тока");
    EXPECT_EQ(paths[1].line, 2);
    EXPECT_EQ(paths[2].text, "Справка → Содержание справки");
    EXPECT_EQ(paths[2].line, 5);
    // A message that quotes a path: the inner quote is the path.
    EXPECT_EQ(paths[3].text, "Конфигурация → Порт обмена...");
    EXPECT_EQ(paths[3].line, 6);
    const auto pictures = PictureLinks(text, "a.md");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].text, "images/main.png");
    EXPECT_EQ(pictures[1].line, 4);
    // A single & marks the access key and is dropped, && gives a plain &, and the tab with the
    // shortcut after it is cut off.
    EXPECT_EQ(MenuPath({"&Файл", "Сохранить &как...\tCtrl+S", "A && B"}),
              "Файл → Сохранить как... → A & B");
}

TEST(HelpBook, MissingMenuPathsAndPicturesAreListedWithFileAndLine) {
    TempDir dir;
    Write(dir.File("01-a.md"),
          "# А\n\n«Файл → Открыть»\n«Файл → Закрыть»\n![x](images/here.png)\n");
    Write(dir.File("02-b.md"), "# Б\n![y](images/gone.png)\n«Файл»\n");
    // Three bytes that are no picture are enough: the check asks whether the file exists.
    Write(dir.File("images/here.png"), "png");
    EXPECT_EQ(MissingMenuPaths(dir.Path(), {"Файл", "Файл → Открыть"}),
              "01-a.md:4: «Файл → Закрыть»\n");
    EXPECT_EQ(MissingPictures(dir.Path()), "02-b.md:2: images/gone.png\n");
}

TEST(HelpBook, QuotedTitlesAndMessagesAreCheckedAgainstTheProgramsTexts) {
    TempDir dir;
    // Hard cases for reading string literals: both comment styles, a quote mark as a character,
    // escaped quotes, and two adjacent literals, one with a u8 prefix, that make one message.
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
    // A quote may be a part of a text if it ends at a word's end. The marks …, <N> and <путь>
    // match what the program fills in, but the words around them must agree: nothing follows
    // "Полный диапазон: " in the source, so the quote with "сек" fails.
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
    // Of the chapter's eight quotes four are picked under the name 03-a.md and six under this one:
    // the file name alone changes the choice.
    EXPECT_EQ(QuotedTitlesAndMessages(chapter, "90-messages.md").size(), 6u);  // not «Маркеры»
}

TEST(HelpBook, EveryPictureOfTheManualsExists) {
    for (const char* program : {"duzu", "mirvas"}) {
        SCOPED_TRACE(program);
        const std::string folder = HELP_SOURCES_DIR "/" + std::string(program);
        // A folder without chapters has no links to miss, so the next check could pass on nothing.
        EXPECT_FALSE(ReadChapters(folder).empty());
        EXPECT_EQ(MissingPictures(folder), "");
    }
}
