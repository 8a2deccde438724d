#!/usr/bin/python3
"""The check that the messages chapters hold every box text of the programs (box_texts.py), on
small sources and chapters made for each case."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import box_texts  # noqa: E402

SOURCES = r'''
#include "platform/MessageService.h"
inline constexpr const char* kNoLinkText = "Нет связи с устройством!";
const char kNoBreakSpace[] = "\xC2\xA0";

std::string CutText(int step) { return "Прерван шаг " + std::to_string(step) + "."; }

struct TEdit { std::vector<std::string> Messages; };
TEdit Validate(double v) {
    TEdit r;
    if (v < 0) r.Messages.push_back("Значение не может быть меньше нуля!");
    return r;
}

void Link(int step) {
    // "Закомментированный текст" is no box.
    ShowError(std::string(kNoLinkText) + "\n" + CutText(step));
}

void Limits(const std::string& path) {
    const std::string lead = "Значения файла <" + ExtractFileName(path) + "> ";
    std::string text = lead + "не приняты:";
    ShowWarning(text);
}

void Show(const std::string& what) { ShowInfo(what); }
void Caller() { Show("Данные успешно считаны!"); }

void Read() {
    try {
        Parse();
    } catch (const ReadError& e) {
        ShowError(e.what());
    }
}
void Parse() {
    throw ExplainedReadError("read beyond end of file", "Файл короче, чем его содержимое.");
}
class ExplainedReadError : public ReadError {};

void Edit(double v) {
    for (const std::string& m : Validate(v).Messages) ShowError(m);
}

void Device(const std::string& text) { ShowInfo(text); }

inline constexpr const char* kBadCellText = "Не коректне значення!";
std::vector<std::string> ReadCells(std::vector<std::string>& cells) {
    std::vector<std::string> messages;
    for (auto& c : cells)
        if (c.empty()) messages.push_back(kBadCellText);
    return messages;
}
void ReadGrid(std::vector<std::string>& cells) {
    const auto messages = ReadCells(cells);
    for (const auto& m : messages) ShowError(m);
}

const char* PageWord(int page) {
    static const char* const words[] = {"векторная диаграмма", "гармоники"};
    return words[page];
}
void Cut(int page) { ShowWarning(std::string("Прерван режим: ") + PageWord(page) + "."); }

inline constexpr const char* kNeed3Text = "Нужно 3 сигнала!";
inline constexpr const char* kNeed6Text = "Нужно 6 сигналов!";
void Tool(bool three) { ShowError(three ? kNeed3Text : kNeed6Text); }

void LineError(bool broken) {
    auto report = [](const char* text) { ShowError(text); };
    if (broken) report("Разрыв связи с COM-портом!");
}
'''

CHAPTER = """# Сообщения

| Сообщение | Что делать |
|---|---|
| «Нет связи с устройством!» и «Прерван шаг <номер>.» | восстановите связь |
| «Значения файла <имя> не приняты:» | проверьте файл |
| «Данные успешно считаны!» | — |
| «Файл короче, чем его содержимое.» | файл обрезан |
| «Значение не может быть меньше нуля!» | введите число |
| «Канал «<имя>»: значения вне пределов.» | — |
| «Не коректне значення!» | введите число |
| «Прерван режим: векторная диаграмма.» или «Прерван режим: гармоники.» | — |
| «Нужно 3 сигнала!» или «Нужно 6 сигналов!» | — |
| «Разрыв связи с COM-портом!» | — |
"""


def check(sources=SOURCES, chapter=CHAPTER, forwarded=None, others=None):
    """The check's problems with `sources` in src/a.cpp and `others` (name → text) beside it."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src"))
        os.makedirs(os.path.join(root, "book"))
        for name, text in {"a.cpp": sources, **(others or {})}.items():
            with open(os.path.join(root, "src", name), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(root, "book", "90-messages.md"), "w", encoding="utf-8") as f:
            f.write(chapter)
        with open(os.path.join(root, "book", "10-other.md"), "w", encoding="utf-8") as f:
            f.write("# Другое\n\n«Ошибка COM-порта!» стоит не в главе сообщений.\n")
        saved = dict(box_texts.FORWARDED)
        box_texts.FORWARDED.update(
            {("src/a.cpp", "text"): ()} if forwarded is None else forwarded)
        try:
            return box_texts.check("test", root, os.path.join(root, "book"), ["src"])
        finally:
            box_texts.FORWARDED.clear()
            box_texts.FORWARDED.update(saved)


class Check(unittest.TestCase):
    def test_texts_followed_back_to_their_literals_are_found_in_the_quotes(self):
        # Constants, text builders' results, locals, the callers of a parameter, an
        # exception's Russian reason and a result's list all reach their boxes; the literal
        # in a comment and the English note of the reader do not count.
        self.assertEqual(check(), [])

    def test_a_box_text_missing_from_the_chapter_is_named_with_its_place(self):
        for text, part in [
            ("«Нет связи с устройством!» и «Прерван шаг <номер>.»", "Нет связи с устройством"),
            ("«Значения файла <имя> не приняты:»", "не приняты"),
            ("«Данные успешно считаны!»", "Данные успешно считаны"),
            ("«Файл короче, чем его содержимое.»", "Файл короче, чем его содержимое"),
            ("«Значение не может быть меньше нуля!»", "Значение не может быть меньше нуля"),
            # A list a function returns, given in a loop from a constant: as many steps back
            # as it takes.
            ("«Не коректне значення!»", "Не коректне значення"),
            # A table a function returns an entry of.
            ("«Прерван режим: гармоники.»", "гармоники"),
            # Both texts a choice gives, the first not taken for a range-for's variable.
            ("«Нужно 3 сигнала!» или", "Нужно 3 сигнала"),
            # What the calls of a lambda given to a variable give its parameter.
            ("«Разрыв связи с COM-портом!»", "Разрыв связи с COM-портом"),
        ]:
            with self.subTest(part):
                problems = check(chapter=CHAPTER.replace(text, "текст без кавычек"))
                self.assertTrue(problems)
                self.assertTrue(all(part in p or "Прерван шаг" in p or "Значения файла" in p
                                    for p in problems), problems)
                self.assertTrue(any(p.startswith("src/a.cpp:") and f"«{part}»" in p
                                    for p in problems), problems)

    def test_a_part_must_stand_as_whole_words_inside_a_quote(self):
        for chapter in [
            CHAPTER.replace("«Данные успешно считаны!»", "Данные успешно считаны!"),
            CHAPTER.replace("«Данные успешно считаны!»", "«Данные считаны!»"),
            CHAPTER.replace("«Данные успешно считаны!»", "«Данные успешно считаныe»"),
        ]:
            with self.subTest(chapter=chapter):
                self.assertEqual(len(check(chapter=chapter)), 1)

    def test_only_what_reaches_the_box_counts(self):
        # The box shows a result's Messages, not its Text; and a function kept to its file
        # takes the calls of that file only, not those of another file's function of its name.
        sources = SOURCES + r'''
struct TResult { std::string Text; std::vector<std::string> Messages; };
TResult EditField(double v) {
    TResult out;
    out.Text = "авто";
    if (v < 0) out.Messages.push_back("Значение не может быть меньше нуля!");
    return out;
}
void ShowResult(const TResult& r) {
    for (const std::string& m : r.Messages) ShowError(m);
}
void Field(double v) { ShowResult(EditField(v)); }
namespace {
void Report(const std::string& what) { ShowInfo(what); }
}  // namespace
void Done() { Report("Данные успешно считаны!"); }
'''
        log = '''
namespace {
void Report(const std::string& what) { Log(what); }
}  // namespace
void Step() { Report("Шаг записан в журнал"); }
'''
        self.assertEqual(check(sources=sources, others={"b.cpp": log}), [])
        problems = check(sources=sources.replace("Log(what)", "ShowInfo(what)"),
                         others={"b.cpp": log.replace("Log(what)", "ShowInfo(what)")})
        self.assertEqual([p.split(": ", 1)[1] for p in problems],
                         ["«Шаг записан в журнал» (what)"])

    def test_a_box_the_check_cannot_follow_fails_until_forwarded(self):
        problems = check(forwarded={})
        self.assertEqual(len(problems), 1)
        self.assertIn("a box shows «text»", problems[0])
        self.assertEqual(check(forwarded={("src/a.cpp", "text"): ("Warnings",)}), [])

    def test_deliberate_exceptions_match_whole_parts(self):
        sources = SOURCES + 'void Kind() { ShowError("DST"); ShowError("DST файл"); }\n'
        problems = check(sources=sources)
        self.assertEqual([p.split(": ", 1)[1] for p in problems], ["«DST файл» ('DST файл')"])

    def test_parts_are_cut_at_line_breaks_and_conversions(self):
        self.assertEqual(box_texts.text_parts("Код ошибки %d\nСтрока %s: <%.2f> A"),
                         ["Код ошибки", "Строка", "A"])
        self.assertEqual(box_texts.text_parts("\xa0 <"), [])

    def test_nested_quotes_stay_whole(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "90-messages.md"), "w", encoding="utf-8") as f:
                f.write("«Канал «<имя>»: значения \\<вне\\> пределов.» и «Второе»\n")
            self.assertEqual(box_texts.chapter_quotes(folder),
                             ["Канал «<имя>»: значения <вне> пределов.", "Второе"])


if __name__ == "__main__":
    unittest.main()
