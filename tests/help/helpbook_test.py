#!/usr/bin/python3
"""The manuals' typesetting (tools/helpbook) on small books made for each case, read back the
way check_books.py reads the real ones."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "helpbook"))

import check_books  # noqa: E402
import helpbook  # noqa: E402


def png(width, height):
    """A grey PNG picture of the given size."""
    rows = b"".join(b"\0" + b"\xc0" * (width * 3) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                               0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)
    return path


def typeset(folder, out, terms=None):
    """Runs the tool as the build does; its exit status and what it said."""
    chapters = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".md"))
    command = [sys.executable, helpbook.__file__, "--out", out, "--title", "Книга"]
    if terms:
        command += ["--terms", terms]
    run = subprocess.run(command + chapters, capture_output=True, text=True, check=False)
    return run.returncode, run.stderr


def page_size(qpdf, number):
    """Width and height of a page of a book as qpdf reads it."""
    page = next(p for p in qpdf["pages"] if p["pageposfrom1"] == number)
    box = check_books.Objects(qpdf).get(page["object"])["/MediaBox"]
    return float(box[2]) - float(box[0]), float(box[3]) - float(box[1])


def paragraphs(count, words=8):
    return "".join(f"Абзац {i}: " + " ".join(["текст"] * words) + ".\n\n" for i in range(count))


class Faults(unittest.TestCase):
    def test_a_fault_in_the_sources_stops_the_book_naming_its_place(self):
        cases = [
            ("missing picture", {"01-a.md": "# А\n\nТекст.\n\n![Окно](images/absent.png)\n"},
             None, "01-a.md:5: picture not found: images/absent.png"),
            ("a JPEG, not a PNG", {"01-a.md": "# А\n\n![Окно](images/w.png)\n",
                                   "images/w.png": b"\xff\xd8\xff\xe0JFIF"},
             None, "01-a.md:3: picture is not a readable PNG file"),
            ("a PNG cut short", {"01-a.md": "# А\n\n![Окно](images/w.png)\n",
                                 "images/w.png": png(40, 30)[:45]},
             None, "01-a.md:3: picture is not a readable PNG file"),
            ("HTML in a chapter", {"01-a.md": "# А\n\nНажмите <kbd>F3</kbd>.\n"},
             None, "01-a.md:3: HTML is not allowed"),
            ("no chapter heading", {"01-a.md": "Текст без заголовка.\n"},
             None, "01-a.md: a chapter starts with its # heading"),
            ("two chapter headings", {"01-a.md": "# А\n\nТекст.\n\n# Б\n"},
             None, "01-a.md:5: a chapter has one # heading"),
            ("not UTF-8", {"01-a.md": "# А\n\nТекст.\n".encode("cp1251")},
             None, "01-a.md:1: not UTF-8 text"),
            ("a term found nowhere", {"01-a.md": "# А\n\nТекст.\n"},
             "# термины\nКалибровка = калибровк\n", "index-terms.txt:2: «Калибровка»"),
            ("a term twice", {"01-a.md": "# А\n\nТекст.\n"},
             "Текст\nтекст\n", "index-terms.txt:2: «текст» stands twice"),
            ("a place the book does not have", {"01-a.md": "# А\n\nКалибровка.\n"},
             "Калибровка = калибровк @ А / Нет такого раздела\n",
             "index-terms.txt:1: «Калибровка»: the book has no chapter or section «А / Нет такого "
             "раздела»"),
            # Nine chapters (each from a new page) that all name the term.
            ("a term on nine pages without a main one",
             {f"0{n}-a.md": f"# Глава {n}\n\nКалибровка.\n" for n in range(1, 10)},
             "\nКалибровка = калибровк\n",
             "index-terms.txt:2: «Калибровка» stands on 9 pages: mark its main place"),
            ("a table's header in small letters",
             {"01-a.md": "# А\n\nТекст.\n\n| Поле | смысл |\n|---|---|\n| «Ток» | ток |\n"},
             None, "01-a.md:5: a table's header «смысл» begins with a small letter"),
        ]
        for name, files, terms, said in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                for file, data in files.items():
                    write(folder, file, data)
                terms_file = write(folder, "index-terms.txt", terms) if terms else None
                out = os.path.join(folder, "book.pdf")
                write(folder, "book.pdf", b"the book as it was")
                status, stderr = typeset(folder, out, terms_file)
                self.assertNotEqual(status, 0)
                self.assertIn(said, stderr)
                # The book made before stays as it was, and nothing half-made is left.
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), b"the book as it was")
                self.assertFalse(os.path.exists(out + ".part"))


class Book(unittest.TestCase):
    """One book with what the real ones have: long chapters, tables longer than a page,
    pictures narrow and wide, headings with pictures under them, an index."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.folder = cls.dir.name
        write(d, "images/narrow.png", png(500, 300))
        write(d, "images/wide.png", png(1300, 700))
        write(d, "images/medium.png", png(760, 500))
        write(d, "images/tall.png", png(1300, 780))
        table = "| Поле | Смысл |\n|---|---|\n" + "".join(
            f"| «Поле {i}» | значение поля {i}, " + "пояснение " * (i % 7 * 3) + "|\n"
            for i in range(70))
        write(d, "01-first.md",
              "# Первая глава\n\n" + paragraphs(30) +
              "## Узкое окно\n\nОкно показано ниже:\n\n![Узкое окно программы](images/narrow.png)\n\n" +
              paragraphs(6) +
              "## Таблица полей\n\n" + table + "\n" + paragraphs(3) +
              "## Калибровка\n\nКалибровка выполняется так.\n\n" +
              # A long section that names its term only on its second page.
              "## Длинный раздел\n\n" + paragraphs(45) + "В конце раздела — о цифрограммах.\n\n")
        write(d, "02-second.md",
              "# Вторая глава\n\n" + paragraphs(25) +
              "## Широкое окно\n\nШирокое окно главы открывается кнопкой «Окно»:\n\n"
              "![Широкое окно](images/wide.png)\n\n" + paragraphs(3) +
              "## Высокое окно\n\nВысокое окно " + "с длинным пояснением " * 30 + "выглядит так:\n\n"
              "![Высокое окно](images/tall.png)\n\n" + paragraphs(2) +
              "## Среднее окно\n\n![Среднее окно](images/medium.png)\n\n" +
              paragraphs(4) + "## Ещё о калибровке\n\nПосле калибровки окно закрывается.\n")
        # Sections that end with a heading right above a picture too tall for what is left.
        chapter = "# Третья глава\n\n"
        for k in range(6):
            chapter += (f"## Раздел {k}\n\n" + paragraphs(k * 3 + 1) +
                        f"### Окно {k}\n\n![Окно раздела {k}](images/medium.png)\n\n")
        write(d, "03-third.md", chapter)
        # A term of one chapter, and one with sub-entries and a main place.
        cls.terms = write(d, "index-terms.txt",
                          "# термины\nКалибровка = калибровк\nШирокое окно = широк окн\n"
                          "Цифрограммы = цифрограмм\n"
                          "Окно = окн @ Вторая глава / Среднее окно\n"
                          "Поля / первой главы = «Поле @ Первая глава ! Первая глава / Таблица полей\n"
                          "Поля / в тексте = абзац @ Третья глава / Раздел 0\n")
        cls.pdf = os.path.join(d, "book.pdf")
        status, stderr = typeset(d, cls.pdf, cls.terms)
        if status != 0:
            raise AssertionError(stderr)
        cls.pages = check_books.read_lines(cls.pdf)
        cls.qpdf = check_books.read_qpdf(cls.pdf)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def page_of(self, text, last=False):
        """The first page showing `text`, or the last."""
        pages = [n for n, lines in enumerate(self.pages, 1)
                 if text in check_books.page_text(lines)]
        return pages[-1] if last else pages[0]

    def page_size(self, number):
        return page_size(self.qpdf, number)

    def test_the_check_of_the_real_books_finds_nothing_wrong(self):
        self.assertEqual(check_books.check_book(self.pdf, self.folder), [])

    def pictures(self):
        """Each picture of the book by its size in pixels: its page and pixels per inch."""
        sizes = {}
        for line in check_books.run("pdfimages", "-list", self.pdf).split("\n")[2:]:
            f = line.split()
            if len(f) >= 14:
                sizes.setdefault((int(f[3]), int(f[4])), []).append((int(f[0]), int(f[12])))
        return sizes

    def test_pictures_print_at_natural_size_or_on_a_landscape_page_with_their_lead(self):
        pictures = self.pictures()
        self.assertEqual(pictures[(500, 300)][0][1], 96)  # natural size
        # Too wide for the portrait page at a legible scale: turned, with the heading and the
        # sentence leading to it; the text after it is upright again.
        page, ppi = pictures[(1300, 700)][0]
        self.assertLessEqual(ppi, check_books.MAX_PICTURE_PPI)
        width, height = self.page_size(page)
        self.assertGreater(width, height)
        text = check_books.page_text(self.pages[page - 1])
        for part in ("Широкое окно", "открывается кнопкой «Окно»:"):
            self.assertIn(part, text)
        after = self.page_size(page + 1)
        self.assertLess(after[0], after[1])
        # Its lead too long to come along: it stays in front, with its heading, on the upright
        # page before.
        page, ppi = pictures[(1300, 780)][0]
        self.assertLessEqual(ppi, check_books.MAX_PICTURE_PPI)
        self.assertGreater(*self.page_size(page))
        self.assertEqual(self.page_of("Высокое окно с длинным"), page - 1)
        self.assertEqual(self.page_of("выглядит так:"), page - 1)
        self.assertLess(*self.page_size(page - 1))
        # Narrower than the limit allows: reduced to the portrait type area.
        for page, ppi in pictures[(760, 500)]:
            self.assertLess(*self.page_size(page))
            self.assertEqual(ppi, round(96 * 760 / (175 * 96 / 25.4 - 2)))

    def test_captions_and_leads_stay_with_their_pictures(self):
        pictures = self.pictures()
        page = pictures[(500, 300)][0][0]
        self.assertEqual(self.page_of("Окно показано ниже:"), page)
        self.assertEqual(self.page_of("Узкое окно программы"), page)
        # Headings right above a picture that does not fit under them go along with it.
        medium = [p for p, _ in pictures[(760, 500)]]
        for k in range(6):
            with self.subTest(k):
                self.assertIn(self.page_of(f"Окно {k}"), medium)
                self.assertEqual(self.page_of(f"Окно {k}"), self.page_of(f"Окно раздела {k}"))

    def test_table_rows_are_whole_and_the_header_repeats(self):
        first = self.page_of("«Поле 0»")
        last = self.page_of("«Поле 69»")
        self.assertGreater(last, first)
        for number in range(first + 1, last + 1):
            # Under the running head: the header, then the first line of a row (a row parted
            # by the page would go on with the rest of its cells' lines).
            texts = [line.text for line in self.pages[number - 1]]
            self.assertEqual(texts[1:4], ["Поле", "Смысл", "«Поле"], f"page {number}")

    def test_running_heads_name_the_chapter_but_not_on_its_opening_page(self):
        opening = self.page_of("Первая глава Абзац 0")
        texts = [line.text for line in self.pages[opening - 1]]
        self.assertEqual(texts.count("Первая глава"), 1)  # the heading alone
        self.assertEqual(self.pages[opening][0].text, "Первая глава")
        self.assertEqual(self.pages[self.page_of("«Поле 69»") - 1][0].text, "Первая глава")
        self.assertEqual(self.pages[self.page_of("Окно раздела 5") - 1][0].text, "Третья глава")

    def test_the_index_lists_each_page_once_as_links_to_the_term_on_it(self):
        index = self.page_of("Предметный указатель", last=True)
        text = check_books.page_text(self.pages[index - 1])
        calibration = sorted({self.page_of("Калибровка выполняется так."),
                              self.page_of("После калибровки окно закрывается.")})
        self.assertIn("Калибровка, " + ", ".join(map(str, calibration)), text)
        self.assertIn(f"Широкое окно, {self.page_of('Широкое окно главы')}", text)
        # The page the term stands on, not the page its section starts on.
        self.assertGreater(self.page_of("о цифрограммах"), self.page_of("Длинный раздел Абзац 0"))
        self.assertIn(f"Цифрограммы, {self.page_of('о цифрограммах')}", text)
        targets = {to for _, to in check_books.links(self.qpdf, index)}
        self.assertTrue(set(calibration) <= targets)
        # Only in its places: «окно» stands in every chapter, the term only in one section.
        section = dict((title, page) for _, title, page in
                       check_books.outline_entries(self.qpdf))["Среднее окно"]
        self.assertIn(f"Окно, {section}", text)
        # Sub-entries under their term, read back as the terms file names them.
        entries = dict(check_books.index_entries(check_books.read_drawn_lines(self.pdf)))
        self.assertEqual([n for n, _ in entries["Поля / первой главы"]],
                         [self.page_of("«Поле 0»")])
        self.assertEqual([n for n, _ in entries["Поля / в тексте"]],
                         [self.page_of("Третья глава Раздел 0")])
        self.assertEqual(entries["Поля"], [])
        self.assertEqual([e for e in check_books.outline_entries(self.qpdf) if e[0] == 1][-1][1:],
                         ("Предметный указатель", index))
        # What a bold number means, said under the title.
        self.assertIn("Номер страницы, набранный полужирным, ведёт к основному месту", text)


class MessagesTerm(unittest.TestCase):
    def test_a_term_of_a_group_of_messages_leads_only_to_a_quoted_message(self):
        # The words of a message stand unquoted in another section too: the check of the built
        # book takes the index number that leads there, and passes the one that leads to the
        # message.
        with tempfile.TemporaryDirectory() as d:
            write(d, "01-a.md", "# Формулы\n\n## Знаки\n\nДеление на ноль — ошибка.\n\n"
                                "## Сообщения\n\n| Сообщение | Причина |\n|---|---|\n"
                                "| «Деление на ноль!» | делитель равен нулю |\n")
            for places, wrong in (("", 1), (" @ Формулы / Сообщения", 0)):
                with self.subTest(places=places):
                    terms = write(d, "index-terms.txt",
                                  "Сообщения формул = деление на ноль" + places + "\n")
                    pdf = os.path.join(d, "book.pdf")
                    status, stderr = typeset(d, pdf, terms)
                    self.assertEqual(status, 0, stderr)
                    problems = check_books.check_book(pdf, d)
                    self.assertEqual(len([p for p in problems if "outside a quote" in p]), wrong,
                                     problems)


def paragraphs_to_fill_a_page():
    """The first count of short paragraphs under a chapter heading that spills over a page."""
    import weasyprint
    css = weasyprint.CSS(filename=os.path.join(helpbook.HERE, "book.css"))
    count = 20
    while True:
        html = helpbook.html_document("Т", "<h1>Глава</h1>" + "".join(
            f"<p>Абзац {i}: текст текст.</p>" for i in range(count)), 1)
        if len(weasyprint.HTML(string=html).render(stylesheets=[css]).pages) > 1:
            return count
        count += 1


class Index(unittest.TestCase):
    def test_main_pages_are_bold_each_page_once_and_sub_entries_under_their_term(self):
        terms = [helpbook.Term("Связь / потеря", ["связ"], 1, main=["Г"]),
                 helpbook.Term("Связь", ["связ"], 2), helpbook.Term("Ампер", ["ампер"], 3)]
        terms[0].anchors = [("a", False), ("b", True), ("c", False)]
        terms[1].anchors = [("d", False)]
        terms[2].anchors = [("e", False)]
        pages = {"a": 5, "b": 5, "c": 9, "d": 7, "e": 3}
        html = helpbook.index_html(terms, pages)
        self.assertLess(html.index("Ампер"), html.index("Связь"))
        self.assertIn('<li class="with-subs">Связь, <a href="#d">7</a><ul class="sub">'
                      '<li>потеря, <a href="#b"><b>5</b></a>, <a href="#c">9</a></li></ul></li>',
                      html)
        # Under its title the index says what a bold number means; an index without one
        # says nothing of it.
        self.assertIn(f'<p class="note">{helpbook.INDEX_NOTE}</p>', html)
        terms[0].anchors = [("a", False)]
        self.assertNotIn('class="note"', helpbook.index_html(terms, pages))


class ShortTail(unittest.TestCase):
    def test_a_chapter_whose_last_lines_would_stand_alone_is_set_tighter(self):
        # The chapter runs over its page by one line, by five (the most that may not stand
        # alone: they are brought back) and by six (left as they are, and the check of the
        # built books takes them).
        count = paragraphs_to_fill_a_page()
        for over, pages in ((1, 1), (5, 1), (6, 2)):
            with self.subTest(lines_over=over), tempfile.TemporaryDirectory() as d:
                write(d, "01-a.md", "# Глава\n\n" + "".join(
                    f"Абзац {i}: текст текст.\n\n" for i in range(count + over - 1)))
                write(d, "02-b.md", "# Следующая\n\nТекст.\n")
                pdf = os.path.join(d, "b.pdf")
                status, stderr = typeset(d, pdf)
                self.assertEqual(status, 0, stderr)
                lines = check_books.read_lines(pdf)
                starts = [n for n, page in enumerate(lines, 1)
                          if page and page[0].text == "Следующая"]
                first = next(n for n, page in enumerate(lines, 1)
                             if page and page[0].text == "Глава")
                self.assertEqual(starts[0] - first, pages)
                if pages == 2:
                    self.assertEqual(check_books.body_lines(lines[starts[0] - 2]), over)
                    self.assertEqual(check_books.short_endings(
                        pdf, lines, check_books.headings(d)), [])


    def test_contents_whose_last_line_would_stand_alone_are_set_tighter(self):
        import weasyprint
        css = weasyprint.CSS(filename=os.path.join(helpbook.HERE, "book.css"))

        def entries(count):
            return [(1, "c1", "Глава")] + [(2, f"c1-{i}", f"Раздел {i}") for i in range(count)]

        count = 30
        while len(weasyprint.HTML(string=helpbook.html_document("Т", helpbook.contents_html(
                entries(count), {}), 2)).render(stylesheets=[css]).pages) < 2:
            count += 1
        with tempfile.TemporaryDirectory() as d:
            write(d, "01-a.md", "# Глава\n\n" + "".join(
                f"## Раздел {i}\n\nТекст.\n\n" for i in range(count)))
            pdf = os.path.join(d, "b.pdf")
            status, stderr = typeset(d, pdf)
            self.assertEqual(status, 0, stderr)
            lines = check_books.read_lines(pdf)
            # The title page, the contents on one page, the chapter.
            self.assertEqual(lines[2][0].text, "Глава")
            self.assertEqual(check_books.short_endings(pdf, lines, check_books.headings(d)), [])


def sentences(count, name="Абзац", words=30):
    """`count` paragraphs of several lines, each named by its number."""
    return [f"{name} {i}: " + " ".join(["проверка установки испытательной"] * (words // 3)) +
            f" конец {i}." for i in range(count)]


class TallRows(unittest.TestCase):
    """A table row too tall for what is left of its page is parted there rather than leave the
    page more than a quarter empty; a shorter row stays whole on the next page, under the
    repeated header."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        rows = ["| «Короткая» | одна строка |",
                "| «Длинная» | " + " ".join(sentences(9, "Часть", 45)) + " |",
                "| «Следующая» | " + " ".join(sentences(2, "Доля", 30)) + " |"]
        write(d, "01-a.md", "# Глава\n\n" + paragraphs(18) + "| Поле | Смысл |\n|---|---|\n" +
              "\n".join(rows) + "\n\n" + paragraphs(3, 4))
        cls.pdf = os.path.join(d, "book.pdf")
        status, stderr = typeset(d, cls.pdf)
        if status != 0:
            raise AssertionError(stderr)
        cls.pages = check_books.read_lines(cls.pdf)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def page_of(self, text):
        return next(n for n, lines in enumerate(self.pages, 1)
                    if text in check_books.page_text(lines))

    def test_a_row_that_would_leave_a_gap_is_parted_and_the_page_filled(self):
        # The long row begins under the short one and goes on over the next page.
        start = self.page_of("«Короткая»")
        self.assertEqual(self.page_of("Часть 0:"), start)
        self.assertGreater(self.page_of("Часть 8:"), start)
        self.assertGreaterEqual(check_books.page_fills(self.pdf)[start - 1], helpbook.ROW_FILL)
        # The next page goes on under the header with the rest of the long row's cell.
        texts = [line.text for line in self.pages[start]]
        self.assertEqual(texts[1:3], ["Поле", "Смысл"])
        # A row that fits where it falls stays whole.
        self.assertEqual(self.page_of("Доля 0:"), self.page_of("Доля 1:"))
        self.assertEqual(check_books.check_book(self.pdf, self.dir.name), [])


class Pictures(unittest.TestCase):
    """A picture that does not fit where the text reaches it leaves no page half empty: the text
    after it fills the page, whatever it is (paragraphs, list items, table rows), and the
    picture follows, its caption and page left in its place."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        write(d, "images/wide.png", png(1300, 700))
        write(d, "images/tall.png", png(600, 1000))
        cls.texts = {
            "01-a.md": sentences(14),
            "02-b.md": [f"{n}. " + text for n, text in enumerate(sentences(16, "Пункт"), 1)],
            "03-c.md": [f"| «Поле {i}» | значение {i}: " + " ".join(["пояснение"] * (i % 5)) +
                        " |" for i in range(45)],
            "04-d.md": sentences(30),
        }
        layouts = {"01-a.md": ("wide", "\n\n"), "02-b.md": ("wide", "\n"),
                   "03-c.md": ("wide", "\n"), "04-d.md": ("tall", "\n\n")}
        for name, texts in cls.texts.items():
            picture, joint = layouts[name]
            table = "| Поле | Смысл |\n|---|---|\n" if name == "03-c.md" else ""
            # (Intros long enough for each page to end inside a block.)
            write(d, name, f"# Глава {name[:2]}\n\n" + paragraphs(5 if name == "01-a.md" else 4) +
                  f"## Окно {name[:2]}\n\nОкно {name[:2]} выглядит так:\n\n"
                  f"![Окно главы {name[:2]}](images/{picture}.png)\n\n" +
                  table + joint.join(texts) + "\n")
        cls.pdf = os.path.join(d, "book.pdf")
        status, stderr = typeset(d, cls.pdf)
        if status != 0:
            raise AssertionError(stderr)
        cls.pages = check_books.read_lines(cls.pdf)
        cls.qpdf = check_books.read_qpdf(cls.pdf)
        cls.heads = check_books.headings(d)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def chapter_pages(self, number):
        """The pages of a chapter (from 1)."""
        body = check_books.body_size(self.pages)
        starts = [n for n, lines in enumerate(self.pages, 1)
                  if lines and re.fullmatch(r"Глава \d+", lines[0].text)
                  and lines[0].size > body] + [len(self.pages) + 1]
        return list(range(starts[number - 1], starts[number]))

    def test_no_page_is_left_half_empty(self):
        self.assertEqual(check_books.half_empty_pages(self.pdf, self.pages, self.heads), [])
        self.assertEqual(check_books.check_book(self.pdf, self.dir.name), [])

    def test_the_text_reads_on_whole_past_the_picture_that_names_its_page(self):
        for chapter, name in enumerate(self.texts, 1):
            with self.subTest(name):
                pages = self.chapter_pages(chapter)
                text = " ".join(check_books.body_text(self.pages[n - 1]) for n in pages)
                caption = f"Окно главы {name[:2]}"
                # The caption stands where the picture was, naming the page it is on.
                reference = re.search(caption + r" — рисунок на странице (\d+)", text)
                self.assertIsNotNone(reference, text)
                page = int(reference.group(1))
                self.assertIn(page, pages)
                self.assertIn(caption, check_books.page_text(self.pages[page - 1]))
                self.assertLess(text.index(f"Окно {name[:2]} выглядит так:"), reference.start())
                # (without the picture's caption; a word hyphenated at a page's foot whole)
                text = re.sub(r"(\w)\u2010 (\w)", r"\1\2", check_books.normal(
                    re.sub(caption + r"( — рисунок на странице \d+)?", " ", text)))
                # Every paragraph, item and row once, whole and in order, around the picture's
                # page.
                pieces = ([f"«Поле {i}»" for i in range(45)] if name == "03-c.md" else
                          [normal_words(source) for source in self.texts[name]])
                at = 0
                for piece in pieces:
                    found = text.find(piece, at)
                    self.assertGreaterEqual(found, 0, piece)
                    self.assertEqual(text.count(piece), 1, piece)
                    at = found + len(piece)
                if name == "04-d.md":
                    continue
                # A landscape page comes right after the page the text filled, parting the
                # block that page ends in: a paragraph or list item goes on after it, a table
                # goes on with its header.
                self.assertLess(*page_size(self.qpdf, page)[::-1])
                after = check_books.body_text(self.pages[page])
                self.assertRegex(after, {"01-a.md": r"^(?!Абзац)\w", "02-b.md": r"^(?!Пункт)\w",
                                         "03-c.md": r"^Поле Смысл «Поле \d+»"}[name])


def normal_words(source):
    """A Markdown line as the book shows it: no table bars, no list number, no emphasis."""
    text = re.sub(r"^\d+\. ", "", source.strip())
    return check_books.normal(text.replace("|", " "))


class Quotes(unittest.TestCase):
    def test_the_programs_texts_are_never_parted_inside_a_word(self):
        # Long captions, menu paths and messages in justified text, narrow table cells, list
        # items and picture captions, where hyphenation would part them if it could.
        quotes = ["«Калибровка...»", "«Модуль → Простые реле → Промежуточные реле»",
                  "«Нет связи с устройством!»", "«Ошибка COM-порта»", "«п/ст 1»",
                  "«Конфигурация → Формирование результатов»",
                  "«Синхронизатор: неисправность»"]
        text = "".join(f"Длинное слово перед ним {q} и ещё несколько слов, например «Автосохранение» "
                       f"или «Переключатель», затем Ctrl+Shift+Page Up. " for q in quotes * 6)
        # (A cell listing many short captions, as a menu's commands: still as wide as the page.)
        table = "| Поле | Смысл |\n|---|---|\n" + "".join(
            f"| {q} | {q} значит {q} |\n" for q in quotes) + "| «Конфигурация» | " + ", ".join(
            f"«Команда{i}...»" for i in range(40)) + " |\n"
        items = "".join(f"- пункт про {q} и {q}\n" for q in quotes)
        # A column as narrow as its widest word may be: the words with a slash or hyphen of its
        # quotes stay whole, the column gives them the room.
        narrow = "| Место | Смысл |\n|---|---|\n" + "".join(
            f"| «Ввод/вывод п/ст РП-10 {i}» | " + "пояснение " * 60 + "|\n" for i in range(3))
        with tempfile.TemporaryDirectory() as d:
            write(d, "images/narrow.png", png(300, 100))
            write(d, "01-a.md", "# Глава\n\n" + text + "\n\n" + table + "\n" + items +
                  "\nОкно:\n\n![Надпись «Промежуточные реле» и «Синхронизатор»](images/narrow.png)"
                  "\n\n" + narrow)
            pdf = os.path.join(d, "b.pdf")
            status, stderr = typeset(d, pdf)
            self.assertEqual(status, 0, stderr)
            pages = check_books.read_lines(pdf)
            drawn = check_books.read_drawn_lines(pdf)
            found = check_books.quotes(drawn)
            self.assertGreaterEqual(len(found), len(quotes) * 20)
            self.assertEqual(check_books.quote_problems(drawn), [])
            self.assertEqual(check_books.text_outside_the_type_area(pages), [])
            # Parted at its spaces only (a menu path's arrow stays with the caption before it),
            # key names whole.
            for _, quote, _ in found:
                for piece in quote.split("|")[1:]:
                    self.assertFalse(piece.startswith("→"), quote)
            parted = [quote for _, quote, _ in found if "РП-10" in quote]
            self.assertEqual(len(parted), 3)
            for number, quote in enumerate(parted):
                self.assertIn("|", quote)
                self.assertEqual(quote.replace("|", " ").split(),
                                 ["«Ввод/вывод", "п/ст", "РП-10", f"{number}»"])
            rows = {}
            for lines in pages:
                for line in lines:
                    rows.setdefault((line.page, round(line.top)), []).append(line)
            for row in rows.values():
                text = " ".join(line.text for line in sorted(row, key=lambda line: line.left))
                self.assertNotRegex(text, r"(\+|Page)$|^Up\b")

    def test_quotes_and_titles_keep_to_their_cells_and_lines(self):
        # A quote whose word is wider than its column would take: the column gets the room. A
        # messages table names chapters in a narrow column: never hyphenated. Justified text
        # beside quotes that may not be parted: its lines set ragged rather than opened wide.
        cells = "| Режим | Что делает программа | Оценка точки |\n|---|---|---|\n" + "".join(
            f"| «Окно синхронизации» | {'держит значения постоянными ' * 6}| "
            f"{'ожидаемый результат включения ' * 8}|\n" for _ in range(3))
        messages = "| Сообщение | Когда появляется и что делать | Глава |\n|---|---|---|\n"
        messages += "".join(
            f"| «Запись <имя> не открыта: <причина>» | {'запись не открывается; ' * 5}| "
            f"Открытие осциллограмм |\n" for _ in range(4))
        text = " ".join(f"Слово {q} и слово «Сообщения расчёта места повреждения» или "
                        "«Конфигурация → Формирование результатов» дальше." for q in
                        ["«Первичные координаты»", "«Окно взаимных углов»"] * 12)
        with tempfile.TemporaryDirectory() as d:
            write(d, "01-a.md", "# Глава\n\n" + text + "\n\n" + cells + "\n" + messages +
                  "\n" + text + "\n")
            write(d, "02-b.md", "# Открытие осциллограмм\n\n" + paragraphs(3))
            pdf = os.path.join(d, "b.pdf")
            status, stderr = typeset(d, pdf)
            self.assertEqual(status, 0, stderr)
            drawn = check_books.read_drawn_lines(pdf)
            rules = check_books.vertical_rules(pdf, check_books.read_qpdf(pdf))
            self.assertTrue(rules)
            self.assertEqual(check_books.text_out_of_its_cell(drawn, rules), [])
            self.assertEqual(check_books.titles_parted(drawn, check_books.headings(d)), [])
            chapters = check_books.chapter_pages(check_books.read_lines(pdf),
                                                 check_books.headings(d))
            self.assertEqual(check_books.wide_word_gaps(drawn, rules, chapters), [])
            self.assertEqual(check_books.check_book(pdf, d), [])
            # The lines that would have opened up are set ragged, not left out or parted.
            words = " ".join(check_books.body_text(lines) for lines in drawn).split()
            self.assertEqual(words.count("«Сообщения"), 48)


class Leads(unittest.TestCase):
    def test_a_sentence_introducing_a_table_stays_with_it(self):
        # Chapters filled so that the introducing sentence falls at or near a page's foot (and
        # long enough after it not to be set tighter).
        count = paragraphs_to_fill_a_page()
        fills = range(count - 3, count)
        with tempfile.TemporaryDirectory() as d:
            for number, fill in enumerate(fills, 1):
                write(d, f"{number:02}-a.md", f"# Глава {number}\n\n" + "".join(
                    f"Абзац {i}: текст текст.\n\n" for i in range(fill)) +
                    f"Вводная фраза главы {number}:\n\n| Поле | Смысл |\n|---|---|\n"
                    "| «Ток» | ток фазы |\n\n" + paragraphs(10))
            pdf = os.path.join(d, "b.pdf")
            status, stderr = typeset(d, pdf)
            self.assertEqual(status, 0, stderr)
            pages = [check_books.page_text(lines) for lines in check_books.read_lines(pdf)]
            for number, fill in enumerate(fills, 1):
                with self.subTest(fill=fill):
                    lead = next(t for t in pages if f"Вводная фраза главы {number}:" in t)
                    self.assertIn("«Ток»", lead)


class Check(unittest.TestCase):
    """check_books.py on a book made by hand with every fault it looks for."""

    def test_it_finds_each_fault(self):
        import weasyprint
        with tempfile.TemporaryDirectory() as d:
            write(d, "01-a.md", "# Глава\n\n## Первый раздел\n\nТекст.\n\n## Второй раздел\n")
            write(d, "index-terms.txt", "Калибровка = калибровк @ Глава / Первый раздел\n"
                                        "Цифрограммы = цифрограмм\n")
            picture = write(d, "p.png", png(1000, 200))
            html = (
                '<html lang="ru"><head><style>'
                "h1 { break-before: page } h2 { margin: 0; break-after: auto }"
                ".foot { height: 215mm }</style></head><body>"
                "<h1>Содержание</h1><p>Глава ..... 2</p>"
                '<p><a href="#b">Второй раздел ..... 3</a></p>'
                '<h1 id="a">Глава</h1><div class="foot"></div>'
                '<h2 style="bookmark-level: none">Первый раздел</h2>'
                f'<p>Текст. <img src="file://{picture}" style="width: 500px"></p>'
                '<h2 id="b">Второй раздел</h2><p>Конец.</p>'
                # A quote hyphenated, a page more than half empty and then the chapter's last
                # five lines alone on a page.
                '<p id="q" style="width: 35mm; hyphens: auto">Слова «Калибровка промежуточных '
                "устройств защиты» и снова слова.</p>"
                '<p style="break-before: page">Дальше 1.</p><p>Дальше 2.</p><p>Дальше 3.</p>'
                "<p>Дальше 4.</p><p>Дальше 5.</p>"
                # An index with a number that leads out of its term's places, a page that does
                # not have its term, a number that is no link, a term the terms file does not
                # have and without one it has.
                '<h1>Предметный указатель</h1><p>Калибровка, <a href="#q">3</a>, 2</p>'
                '<p>Годограф, <a href="#q">3</a></p></body></html>'
            )
            pdf = os.path.join(d, "bad.pdf")
            weasyprint.HTML(string=html).write_pdf(pdf, stylesheets=[weasyprint.CSS(
                string="@page { size: A4; margin: 20mm 15mm 20mm 20mm }")])
            problems = check_books.check_book(pdf, d)
            literal = re.escape
            expected = [
                literal("page 2 ends with the heading «Первый раздел»"),
                literal("outline has no entry for ## «Первый раздел» in its place"),
                literal("the book opens without its bookmarks shown (its /PageMode is not "
                        "/UseOutlines)"),
                literal("contents entry «Глава» (page 2) is not a link to its page"),
                literal("contents have no entry «Первый раздел»"),
                literal("page 3: picture 1000×200 px printed at 0.50 of its size, its text "
                        "below 7 pt"),
                r"page 3: a quote parted inside a word: «[^»]*\w‐\|[^»]*»",
                literal("the index has no entry «Цифрограммы»"),
                literal("index entry «Калибровка»: 3 leads to «Глава / Второй раздел», none of "
                        "its places"),
                literal("index entry «Калибровка»: 2 is not a link to its page"),
                literal("index entry «Калибровка» names page 2, which does not have it"),
                literal("the index has «Годограф», which the terms file does not list"),
                r"page 3 is printed only \d+% of the way down",
                literal("page 4: the chapter ends on a page of 5 lines"),
            ]
            self.assertEqual(len(problems), len(expected), problems)
            for problem, wanted in zip(problems, expected):
                self.assertRegex(problem, "^" + wanted + "$")

    def test_it_finds_text_out_of_its_box(self):
        # A quote parted after a slash, a quote running out of its table cell into the next, a
        # title hyphenated (in a quote and without), a justified line opened wide beside a
        # quote that may not be parted; and the same set right.
        import weasyprint
        with tempfile.TemporaryDirectory() as d:
            write(d, "01-a.md", "# Глава\n\n## Второй раздел\n\nТекст.\n")
            css = weasyprint.CSS(string="@page { size: A4; margin: 20mm 15mm 20mm 20mm } "
                                        "td { border: 0.5pt solid #606060 }")
            found = {}
            for name, width, br, nowrap in (("bad", 15, "<br>", "nowrap"),
                                            ("good", 45, "", "normal")):
                html = (
                    f"<html><body><p>Слово «п/{br}ст 1» и ещё.</p>"
                    '<table style="table-layout: fixed; width: 90mm; border-collapse: collapse">'
                    f'<tr><td style="width: {width}mm">«Окно синхронизации»</td>'
                    "<td>держит U и f</td></tr></table>"
                    f"<p>Глава «Вто\u2010{br}рой раздел»; и глава Вто\u2010{br}рой раздел.</p>"
                    '<p style="text-align: justify">Раз два три четыре пять шесть семь '
                    f'<span style="white-space: {nowrap}">«Конфигурация → Формирование '
                    "результатов испытаний → Протокол → Добавить...»</span>.</p></body></html>")
                pdf = os.path.join(d, f"{name}.pdf")
                weasyprint.HTML(string=html).write_pdf(pdf, stylesheets=[css])
                drawn = check_books.read_drawn_lines(pdf)
                rules = check_books.vertical_rules(pdf, check_books.read_qpdf(pdf))
                found[name] = (check_books.quote_problems(drawn) +
                               check_books.text_out_of_its_cell(drawn, rules) +
                               check_books.titles_parted(drawn, check_books.headings(d)) +
                               check_books.wide_word_gaps(drawn, rules, [1]))
            literal = re.escape
            expected = [
                literal("page 1: a quote parted inside a word: «п/|ст 1»"),
                literal("page 1: a quote parted inside a word: «Вто‐|рой раздел»"),
                literal("page 1: «синхронизации»» runs out of its table cell (line "
                        "«синхронизации»»)"),
                literal("page 1: the title «Второй раздел» parted inside a word: Вто‐|рой раздел"),
                literal("page 1: the title «Второй раздел» parted inside a word: Вто‐|рой раздел"),
                r"page 1: a justified line has a word gap of \d+\.\d spaces: «Раз два .* семь»",
            ]
            self.assertEqual(len(found["bad"]), len(expected), found["bad"])
            for problem, wanted in zip(found["bad"], expected):
                self.assertRegex(problem, "^" + wanted + "$")
            self.assertEqual(found["good"], [])

if __name__ == "__main__":
    unittest.main()
