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
"""


def check(sources=SOURCES, chapter=CHAPTER, forwarded=None):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src"))
        os.makedirs(os.path.join(root, "book"))
        with open(os.path.join(root, "src", "a.cpp"), "w", encoding="utf-8") as f:
            f.write(sources)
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
