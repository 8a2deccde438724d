#!/usr/bin/python3
"""Reads a built manual back from its PDF and says what a reader would stumble over.

    check_books.py BOOK.pdf CHAPTERS_FOLDER [BOOK.pdf CHAPTERS_FOLDER ...]

For each book: no page ends with a heading; the outline has an entry for every chapter (#) and
section (##) of the chapters, in their order, each leading to the page that shows it, and the
book opens with it shown; every contents entry is a link to the page it names, and that page
shows the heading; no picture is printed smaller than the windows' text stays legible at (7 pt
of their 9 pt); no line runs past the type area, nor any text out of its table cell; no quote of
the programs' texts is parted inside a word (nor after a slash or hyphen of its word), nor a
chapter's or section's title; no justified line has a word gap wider than about three spaces;
every index number is a link to a page that has its term (a form of it, by the chapters'
index-terms.txt) and, where the terms file gives the term places, to the term in one of them,
and for a group of messages to a quoted message; no page is printed less than half way down but the title page, the last and one before a chapter,
the contents or the index; no chapter, nor the contents, ends on a page of five lines or fewer.
It says, for each book, how many quotes and index numbers it read and how many of them are
wrong. The PDF is read with poppler's pdftotext, pdftoppm and pdfimages and with qpdf,
independently of how it was made.
"""

import base64
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "helpbook"))

import helpbook  # noqa: E402  (the format of the index's terms file)

# Window grabs are 96-dpi pictures whose text is 9 pt: printed at more than this many pixels
# per inch, their text is smaller than 7 pt.
MAX_PICTURE_PPI = 96 * 9 / 7


def run(*command):
    result = subprocess.run(command, capture_output=True, check=False)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8", errors="replace")


def normal(text):
    """Text compared as a reader sees it: spaces collapsed, soft hyphens and leaders gone."""
    text = text.replace("\u00ad", "").replace("\u00a0", " ")
    return re.sub(r"\s+", " ", text).strip()


def headings(folder):
    """The headings of the chapters in `folder` in book order: (level, text, chapter file)."""
    out = []
    for path in sorted(glob.glob(os.path.join(folder, "*.md"))):
        with open(path, "rb") as f:
            xml = run_input(["cmark-gfm", "-t", "xml"], f.read())
        root = ET.fromstring(xml)
        for node in root.iter():
            if node.tag.endswith("heading"):
                text = "".join(
                    n.text or "" for n in node.iter()
                    if n.tag.endswith("text") or n.tag.endswith("code"))
                out.append((int(node.get("level")), normal(text), os.path.basename(path)))
    return out


def run_input(command, data):
    result = subprocess.run(command, input=data, capture_output=True, check=False)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8")


class Line:
    def __init__(self, page, top, bottom, page_height, text, left=0.0, right=0.0, page_width=0.0):
        self.page = page  # from 1
        self.top = top  # points from the page's top
        self.bottom = bottom
        self.page_height = page_height
        self.text = text
        self.left = left  # points from the page's left edge
        self.right = right
        self.page_width = page_width
        self.words = []  # (left, right, text, height) of its words, left to right (as drawn)

    @property
    def size(self):
        return round(self.bottom - self.top, 1)


def read_lines(pdf, first=None, last=None):
    """The lines of the pages (all, or `first` to `last`), each page's in reading order."""
    command = ["pdftotext", "-bbox-layout"]
    if first:
        command += ["-f", str(first), "-l", str(last)]
    xml = run(*command, pdf, "-")
    xml = re.sub(r"<!DOCTYPE[^>]*>", "", xml).replace('xmlns="http://www.w3.org/1999/xhtml"', "")
    pages = []
    for number, page in enumerate(ET.fromstring(xml).iter("page"), first or 1):
        height, width = float(page.get("height")), float(page.get("width"))
        pages.append([
            Line(number, float(line.get("yMin")), float(line.get("yMax")), height,
                 normal(" ".join(w.text or "" for w in line.iter("word"))),
                 float(line.get("xMin")), float(line.get("xMax")), width)
            for line in page.iter("line")
        ])
    return pages


def read_drawn_lines(pdf):
    """The lines of the pages in the order they are drawn: a table cell's lines one after the
    other, then the next cell's, and a column's before the next column's, as a reader follows a
    text that runs on from line to line (the layout's order puts a row's cells side by side)."""
    xml = run("pdftotext", "-raw", "-bbox", pdf, "-")
    xml = re.sub(r"<!DOCTYPE[^>]*>", "", xml).replace('xmlns="http://www.w3.org/1999/xhtml"', "")
    pages = []
    for number, page in enumerate(ET.fromstring(xml).iter("page"), 1):
        height, width = float(page.get("height")), float(page.get("width"))
        lines = []
        for word in page.iter("word"):
            left, top, right, bottom = (float(word.get(k)) for k in ("xMin", "yMin", "xMax",
                                                                     "yMax"))
            line = lines[-1] if lines else None
            if line and abs(top - line.top) < 2 and left >= line.right - 1:
                line.text, line.right = line.text + " " + (word.text or ""), right
            else:
                line = Line(number, top, bottom, height, word.text or "", left, right, width)
                lines.append(line)
            line.words.append((left, right, word.text or "", bottom - top))
        for line in lines:
            line.text = normal(line.text)
        pages.append(lines)
    return pages


def page_text(lines):
    return normal(" ".join(line.text for line in lines))


def body_size(pages):
    """The height of a line of body text: the most text is set in it."""
    sizes = {}
    for lines in pages:
        for line in lines:
            sizes[line.size] = sizes.get(line.size, 0) + len(line.text)
    return max(sizes, key=sizes.get) if sizes else 0


def pages_ending_with_a_heading(pages, heads):
    """Pages whose last line (before the page number) is a heading: text set larger than the
    body text that reads as one of the chapters' headings."""
    body = body_size(pages)
    titles = {text for _, text, _ in heads if text}
    problems = []
    for number, lines in enumerate(pages, 1):
        body_lines = sorted(lines, key=lambda line: line.top)
        if body_lines and re.fullmatch(r"\d+", body_lines[-1].text):
            body_lines.pop()  # the page number
        # A heading may take up to three lines.
        tail = []
        for line in reversed(body_lines[-3:]):
            if line.size <= body:
                break
            tail.insert(0, line.text)
            if normal(" ".join(tail)) in titles:
                problems.append(f"page {number} ends with the heading «{normal(' '.join(tail))}»")
                break
    return problems


def read_qpdf(pdf):
    return json.loads(run("qpdf", "--json", "--json-key=pages", "--json-key=outlines",
                          "--json-key=qpdf", pdf))


class Objects:
    """The objects of a PDF as qpdf --json gives them, references followed."""

    def __init__(self, book):
        self.objects = book["qpdf"][1]

    def get(self, value):
        while isinstance(value, str) and re.fullmatch(r"\d+ \d+ R", value):
            value = self.objects.get("obj:" + value, {}).get("value")
        return value

    def named_destinations(self):
        root = self.get(self.objects["trailer"]["value"]["/Root"])
        out = {}

        def walk(node):
            node = self.get(node) or {}
            names = self.get(node.get("/Names", []))
            for name, dest in zip(names[::2], names[1::2]):
                dest = self.get(dest)
                out[name] = dest.get("/D") if isinstance(dest, dict) else dest
            for kid in self.get(node.get("/Kids", [])):
                walk(kid)

        names = self.get(root.get("/Names")) or {}
        if "/Dests" in names:
            walk(names["/Dests"])
        for name, dest in (self.get(root.get("/Dests")) or {}).items():
            out["/" + name.lstrip("/")] = self.get(dest)
        return out


def outline_entries(book):
    """(level, title, page) of the outline, depth first."""
    out = []

    def walk(items, level):
        for item in items:
            out.append((level, normal(item["title"]), item.get("destpageposfrom1")))
            walk(item.get("kids", []), level + 1)

    walk(book["outlines"], 1)
    return out


def outline_problems(book, heads, pages):
    problems = []
    entries = [e for e in outline_entries(book) if e[0] <= 2]
    wanted = [(level, text) for level, text, _ in heads if level <= 2]
    got = [(level, title) for level, title, _ in entries]
    # The outline may have more (the contents, the index), but every chapter and section in
    # order and at its level.
    at = 0
    for level, text in wanted:
        while at < len(got) and got[at] != (level, text):
            at += 1
        if at == len(got):
            problems.append(f"outline has no entry for {'#' * level} «{text}» in its place")
            at = 0
            continue
        page = entries[at][2]
        if not page or text not in page_text(pages[page - 1]):
            problems.append(f"outline entry «{text}» leads to page {page}, which does not show it")
        at += 1
    return problems


def bookmarks_problems(book):
    """The book opens with its bookmarks (the outline) shown beside the pages."""
    objects = Objects(book)
    root = objects.get(objects.objects["trailer"]["value"]["/Root"]) or {}
    if objects.get(root.get("/PageMode")) != "/UseOutlines":
        return ["the book opens without its bookmarks shown (its /PageMode is not /UseOutlines)"]
    return []


def page_object(book, number):
    """The page `number` (from 1) of a book as qpdf --json gives it, and its height in points."""
    objects = Objects(book)
    page = next(p for p in book["pages"] if p["pageposfrom1"] == number)["object"]
    return page, media_height(objects, page)


def media_height(objects, page):
    box = objects.get(objects.get(page).get("/MediaBox"))
    return float(box[3]) - float(box[1])


def link_targets(book, page_number):
    """The internal links on a page: ((left, top, right, bottom) in points from the page's top
    left corner, the page it leads to, how far down that page in points from its top, or None
    when the link does not say)."""
    objects = Objects(book)
    pages = {page["object"]: page["pageposfrom1"] for page in book["pages"]}
    named = objects.named_destinations()
    page, height = page_object(book, page_number)
    out = []
    for ref in objects.get(objects.get(page).get("/Annots", [])):
        annot = objects.get(ref) or {}
        if annot.get("/Subtype") != "/Link":
            continue
        dest = annot.get("/Dest")
        if dest is None:
            action = objects.get(annot.get("/A")) or {}
            dest = action.get("/D") if action.get("/S") == "/GoTo" else None
        dest = objects.get(dest)
        if isinstance(dest, str):
            dest = named.get(dest)
        if isinstance(dest, list) and dest and dest[0] in pages:
            x0, y0, x1, y1 = (float(v) for v in objects.get(annot["/Rect"]))
            rect = (min(x0, x1), height - max(y0, y1), max(x0, x1), height - min(y0, y1))
            top = objects.get(dest[3]) if len(dest) > 3 and dest[1] == "/XYZ" else None
            down = (media_height(objects, dest[0]) - float(top)
                    if isinstance(top, (int, float)) else None)
            out.append((rect, pages[dest[0]], down))
    return out


def links(book, page_number):
    """The internal links on a page: ((low, high) in PDF units from the page's foot, the page it
    leads to)."""
    _, height = page_object(book, page_number)
    return [((height - rect[3], height - rect[1]), to)
            for rect, to, _ in link_targets(book, page_number)]


def contents_problems(book, heads, pages):
    """Every entry of the contents is a link to the page it names, where its heading stands,
    and every chapter and section has one."""
    first = next((n for n, lines in enumerate(pages, 1)
                  if lines and lines[0].text == "Содержание"), None)
    if first is None:
        return ["no contents page"]
    wanted = [text for level, text, _ in heads if level <= 2]
    chapters = next((n for n, lines in enumerate(pages, 1)
                     if n > first and wanted and lines and lines[0].text == wanted[0]), len(pages))
    problems = []
    found = []
    pending = ""
    for lines in pages[first - 1:chapters - 1]:
        for line in lines:
            if line.text == "Содержание" or not pending and re.fullmatch(r"\d+", line.text):
                continue  # the heading, the running head, the page number
            match = re.fullmatch(r"(.*?)[\s.]*(\d+)", line.text)
            if not match:
                pending = normal(pending + " " + line.text)  # a long entry goes on
                continue
            title = normal(pending + " " + match.group(1)).rstrip(". ")
            pending = ""
            target = int(match.group(2))
            found.append(title)
            # Link rectangles are in PDF units from the page's foot.
            middle = line.page_height - (line.top + line.bottom) / 2
            if target not in [to for (low, high), to in links(book, line.page)
                              if low <= middle <= high]:
                problems.append(f"contents entry «{title}» (page {target}) is not a link to "
                                "its page")
            if not 1 <= target <= len(pages) or title not in page_text(pages[target - 1]):
                problems.append(f"contents entry «{title}» names page {target}, which does not "
                                "show it")
    problems += [f"contents have no entry «{w}»" for w in wanted if w.rstrip(". ") not in found]
    return problems


def picture_problems(pdf):
    problems = []
    for line in run("pdfimages", "-list", pdf).split("\n")[2:]:
        fields = line.split()
        if len(fields) < 14:
            continue
        page, width, height, xppi, yppi = fields[0], fields[3], fields[4], fields[12], fields[13]
        ppi = max(float(xppi), float(yppi))
        if ppi > MAX_PICTURE_PPI + 0.5:  # pdfimages rounds to whole pixels per inch
            problems.append(f"page {page}: picture {width}×{height} px printed at "
                            f"{96 / ppi:.2f} of its size, its text below 7 pt")
    return problems


# The margins of book.css around the type area (top, right, foot, left) in points: the running
# head above, the page number below.
MARGINS = {orientation: tuple(mm * 72 / 25.4 for mm in margins)
           for orientation, margins in (("portrait", (20, 15, 20, 20)),
                                        ("landscape", (14, 12, 11, 12)))}


def orientation(line):
    return "portrait" if line.page_height > 700 else "landscape"


# --- The programs' texts --------------------------------------------------------------------------


def quotes(drawn):
    """The quotes of a book («…»: the programs' captions, menu paths and messages) as a reader
    meets them in its lines as drawn (read_drawn_lines): (page where it starts, its text with
    each line break in it shown as «|», whether a line parts it inside a word: with a hyphen,
    or after a slash or hyphen of the word, as «п/» and «ст» of «п/ст»)."""
    out = []
    for lines in drawn:
        depth, text, broken = 0, "", False
        for line in lines:
            for char in line.text:
                if char == "«":
                    if depth == 0:
                        start, text, broken = line.page, "", False
                    depth += 1
                if depth:
                    text += char
                if char == "»" and depth:
                    depth -= 1
                    if depth == 0:
                        out.append((start, text, broken))
            if depth:
                broken = broken or bool(re.search(r"\w[\u2010/-]$", line.text))
                text += "|"
    return out


def quote_problems(drawn):
    return [f"page {page}: a quote parted inside a word: {text}"
            for page, text, broken in quotes(drawn) if broken]


def titles_parted(drawn, heads):
    """Chapter and section titles of more than a word that the book names (a messages table's
    «Глава» column) and a line parts inside a word, with a hyphen: a reader looks for a title
    as the contents show it (a one-word title is as often a word of the text)."""
    titles = sorted({text for level, text, _ in heads if level <= 2 and " " in text})
    patterns = [(title, re.compile(r"\s*".join(
        r"(?:\u2010\|)?".join(re.escape(c) for c in word) for word in title.split())))
        for title in titles]
    problems = []
    for lines in drawn:
        text = "".join(line.text + ("|" if re.search(r"\w\u2010$", line.text) else " ")
                       for line in lines)
        for title, pattern in patterns:
            for match in pattern.finditer(text):
                if "|" in match.group():
                    problems.append(f"page {lines[0].page}: the title «{title}» parted inside a "
                                    f"word: {match.group()}")
    return problems


def vertical_rules(pdf, book):
    """The vertical rules each page draws (a table's cell borders, a picture's frame): {page:
    [(x, top, bottom), ...]} in points from the page's left edge and top, read from the pages'
    content streams (thin rectangles, the way the books draw them)."""
    contents = {page["pageposfrom1"]: page["contents"] for page in book["pages"]}
    objects = [ref.split()[0] for refs in contents.values() for ref in refs]
    if not objects:
        return {}
    streams = json.loads(run("qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                             "--decode-level=generalized",
                             *[f"--json-object={n}" for n in objects], pdf))["qpdf"][1]
    out = {}
    for number, refs in contents.items():
        data = b"".join(base64.b64decode(streams[f"obj:{ref}"]["stream"]["data"]) + b"\n"
                        for ref in refs)
        heights = [float(v) for v in Objects(book).get(Objects(book).get(next(
            p["object"] for p in book["pages"] if p["pageposfrom1"] == number))["/MediaBox"])]
        out[number] = thin_uprights(data.decode("latin-1"), heights[3] - heights[1])
    return out


CONTENT_TOKENS = re.compile(r"""\((?:\\.|[^\\)])*\)|<<|>>|<[0-9A-Fa-f\s]*>|/[^\s/\[\]()<>{}%]*
                            |\[|\]|%[^\n]*|[-+.\d]+|[A-Za-z'"*]+""", re.X)


def thin_uprights(content, page_height):
    """The rectangles of a page's content stream under 2 units wide and over 4 high, as (x,
    top, bottom) in points from the page's left edge and top."""
    matrix, stack, numbers, out = (1, 0, 0, 1, 0, 0), [], [], []
    for token in CONTENT_TOKENS.findall(content):
        if re.fullmatch(r"[-+.\d]+", token):
            numbers.append(float(token))
            continue
        if token == "q":
            stack.append(matrix)
        elif token == "Q" and stack:
            matrix = stack.pop()
        elif token == "cm" and len(numbers) >= 6:
            a, b, c, d, e, f = numbers[-6:]
            m = matrix
            matrix = (a * m[0] + b * m[2], a * m[1] + b * m[3], c * m[0] + d * m[2],
                      c * m[1] + d * m[3], e * m[0] + f * m[2] + m[4], e * m[1] + f * m[3] + m[5])
        elif token == "re" and len(numbers) >= 4:
            x, y, w, h = numbers[-4:]
            if abs(w) < 2 and abs(h) > 4:
                (x0, y0), (x1, y1) = ((matrix[0] * px + matrix[2] * py + matrix[4],
                                       matrix[1] * px + matrix[3] * py + matrix[5])
                                      for px, py in ((x + w / 2, y), (x + w / 2, y + h)))
                out.append(((x0 + x1) / 2, page_height - max(y0, y1), page_height - min(y0, y1)))
        numbers = []
    return out


def rules_across(rules, left, right, top, bottom):
    """The rules of `rules` (vertical_rules) that a box from left to right, top to bottom
    crosses."""
    middle = (top + bottom) / 2
    return [x for x, low, high in rules if left + 0.5 < x < right - 0.5 and low <= middle <= high]


def text_out_of_its_cell(drawn, rules):
    """Words that run across a table cell's border into the next cell: a text the column is too
    narrow for."""
    problems = []
    for lines in drawn:
        for line in lines:
            for left, right, text, _ in line.words:
                if rules_across(rules.get(line.page, []), left, right, line.top, line.bottom):
                    problems.append(f"page {line.page}: «{text}» runs out of its table cell "
                                    f"(line «{line.text}»)")
    return problems


# A justified line's word gaps stay within this many normal spaces (the typesetting keeps them
# within 3, set ragged where they would be wider; a little more for what the reading rounds); a
# space is this part of a word's height.
WIDEST_GAP = 3.05
SPACE = (651 / 2048) / ((1901 + 483) / 2048)  # DejaVu Sans: a space's advance, ascent + descent
LIST_MARKER = re.compile(r"[•◦▪–-]|\d+\.")


def wide_word_gaps(drawn, rules, chapters):
    """Justified lines with a word gap wider than WIDEST_GAP normal spaces on the pages
    `chapters` (from 1): a line the justification opened up beside
    a quote or key name that may not be parted. The lines of a table row, parted by the cells'
    borders, are lines of their own, and a list item's marker is not a word of its line. A
    justified line ends at the type area's right edge, or short of it by one of its gaps at
    most (the space after its last word takes its part of the justification too)."""
    problems = []
    for number in chapters:
        for line in drawn[number - 1]:
            _, margin, _, _ = MARGINS[orientation(line)]
            pieces, piece = [], []
            for word in line.words:
                if piece and rules_across(rules.get(line.page, []), piece[-1][0], word[1],
                                          line.top, line.bottom):
                    pieces.append(piece)
                    piece = []
                piece.append(word)
            pieces.append(piece)
            for words in pieces:
                if LIST_MARKER.fullmatch(words[0][2]):
                    words = words[1:]
                space = SPACE * max((w[3] for w in words), default=0)
                widest = max((b[0] - a[1] for a, b in zip(words, words[1:])), default=0)
                short = line.page_width - margin - words[-1][1] if words else 0
                if widest > WIDEST_GAP * space and -1.5 <= short <= widest + 1.5:
                    text = " ".join(w[2] for w in words)
                    problems.append(f"page {line.page}: a justified line has a word gap of "
                                    f"{widest / space:.1f} spaces: «{text}»")
    return problems


def text_outside_the_type_area(pages):
    """Lines that run past the side of the type area (a table too wide for the page): what
    stands past the paper's edge is not printed at all."""
    problems = []
    for lines in pages:
        for line in lines:
            _, right, _, left = MARGINS[orientation(line)]
            if line.left < left - 1 or line.right > line.page_width - right + 1:
                problems.append(f"page {line.page}: «{line.text}» runs past the type area")
    return problems


# --- The index ------------------------------------------------------------------------------------

def body_text(lines):
    """What a page says (its lines as drawn, read_drawn_lines, or as laid out), without its
    running head and page number, as a reader reads it: a word a line parts with a hyphen whole
    again."""
    text = ""
    for line in lines:
        top, _, foot, _ = MARGINS[orientation(line)]
        if line.bottom <= top or line.top >= line.page_height - foot:
            continue
        if re.search(r"\w\u2010$", text):
            text = text[:-1] + line.text
        else:
            text += " " + line.text
    return normal(text)


def index_first_page(drawn):
    """The page the index starts on (len + 1 when the book has none)."""
    return next((n for n, lines in enumerate(drawn, 1)
                 if any(line.text == "Предметный указатель" for line in lines)), len(drawn) + 1)


# An index entry's lines after its first are indented this far (points, 8 mm), its sub-entries
# half as far.
ENTRY_GOES_ON = 8 * 72 / 25.4


def index_entries(drawn):
    """The index at the book's end (from its lines as drawn) as (term, [(page number, (page,
    (left, top, right, bottom)))]) in its order, the numbers with where they are drawn, its two
    columns read one after the other. A line indented under a term is its sub-entry, named as
    the terms file names it, `Term / sub-entry`; a line indented twice as far, or one of page
    numbers only, goes on with the entry before."""
    entries = []  # [whether a sub-entry, [(word, page, box)]]
    note = normal(re.sub(r"<[^>]+>", "", helpbook.INDEX_NOTE))
    for lines in drawn[index_first_page(drawn) - 1:]:
        body = [line for line in lines if line.text != "Предметный указатель" and not (
            re.fullmatch(r"\d+", line.text) and line.top > line.page_height - MARGINS[
                orientation(line)][2]) and line.text not in note]
        if not body:
            continue
        middle = (min(line.left for line in body) + max(line.left for line in body)) / 2
        for column in ([line for line in body if line.left < middle],
                       [line for line in body if line.left >= middle]):
            edge = min((line.left for line in column), default=0)
            for line in sorted(column, key=lambda line: line.top):
                if re.fullmatch(r"[А-Я]|A–Z", line.text):
                    continue  # the heading of a letter
                words = [(text, line.page, (left, line.top, right, line.bottom))
                         for left, right, text, _ in line.words]
                indent = line.left - edge
                if entries and (indent > ENTRY_GOES_ON - 3 or indent > 5
                                and re.fullmatch(r"[\d, ]+", line.text)):
                    entries[-1][1] += words
                else:
                    entries.append([indent > 5, words])
    out = []
    head = ""
    for sub, words in entries:
        numbers = []
        while words and re.fullmatch(r"\d+,?", words[-1][0]):
            text, page, box = words.pop()
            numbers.insert(0, (int(text.rstrip(",")), (page, box)))
        name = normal(" ".join(text for text, _, _ in words)).rstrip(",")
        if not sub:
            head = name
        out.append((head + helpbook.SUB + name if sub else name, numbers))
    return out


def place_marks(pages, heads):
    """Where each chapter and section starts, as read from its heading (set larger than the
    body text): [(page, top, chapter, section or None)] in book order."""
    body = body_size(pages)
    sections = {}  # chapter: the titles of its sections
    for level, text, _ in heads:
        if level == 1:
            current = sections.setdefault(text, set())
        elif level == 2 and sections:
            current.add(text)
    marks = []
    chapter = None
    for lines in pages:
        big = [line for line in sorted(lines, key=lambda line: line.top) if line.size > body]
        at = 0
        while at < len(big):
            # A heading may take up to three lines.
            for count in (1, 2, 3):
                text = normal(" ".join(line.text for line in big[at:at + count]))
                if chapter is not None and text in sections[chapter]:
                    marks.append((big[at].page, big[at].top, chapter, text))
                elif text in sections:
                    chapter = text
                    marks.append((big[at].page, big[at].top, chapter, None))
                else:
                    continue
                at += count - 1
                break
            at += 1
    return marks


def place_of(marks, page, top):
    """The chapter and section (or None) a point of the book (page, points from its top) is in,
    by the marks of place_marks; None before the first chapter."""
    place = None
    for mark in marks:
        if (mark[0], mark[1]) > (page, top + 3):
            break
        place = mark[2:]
    return place


def quoted_at(lines, down, pattern):
    """Whether the term (`pattern`) where a link leads, `down` points from the page's top, stands
    in a «…» quote: the first line (as drawn) at that height that has it, the quotes counted from
    the page's start (one that closes a quote of the page before counts for nothing). None when
    no line there has it (a word parted at a line's end)."""
    depth = 0
    for line in lines:
        match = pattern.search(line.text) if line.bottom > down - 1 and line.top < down + 12 \
            else None
        for c in line.text[:match.start()] if match else line.text:
            depth = depth + 1 if c == "«" else max(0, depth - 1) if c == "»" else depth
        if match:
            return depth > 0
    return None


# A term that names a group of messages leads only to the messages themselves, quoted as the
# program shows them, never to a word of theirs in other text.
MESSAGES_TERM = "Сообщения"


def index_problems(book, drawn, folder, pages, heads):
    """Every term of the chapters' terms file is in the index, and each of its page numbers is a
    link to a page on which the term (a form of it) stands; a term the terms file gives places
    to leads only into them (the term on the page the link leads to stands in one of them), and
    a term of a group of messages only to a quote of one."""
    path = os.path.join(folder, "index-terms.txt")
    if not os.path.exists(path):
        return []
    listed = helpbook.read_terms(path)
    terms = {term.name: term for term in listed}
    heads_only = {term.head for term in listed if term.sub is not None} - set(terms)
    marks = place_marks(pages, heads)
    entries = index_entries(drawn)
    targets = {}
    for number in range(index_first_page(drawn), len(drawn) + 1):
        for rect, to, down in link_targets(book, number):
            targets[(number, rect)] = (to, down)
    problems = [f"the index has no entry «{name}»" for name in terms
                if name not in {term for term, _ in entries}]
    names = [name for name, _ in entries]
    for at, (name, numbers) in enumerate(entries):
        term = terms.get(name)
        if term is None:
            if name in heads_only and not numbers:
                continue
            problems.append(f"the index has «{name}», which the terms file does not list")
            continue
        if not numbers and not (at + 1 < len(names) and names[at + 1].startswith(
                name + helpbook.SUB)):
            problems.append(f"index entry «{name}» has no page")
        pattern = helpbook.term_pattern(term.stems)
        places = set(term.places + term.main) if term.places else None
        for number, (page, box) in numbers:
            middle = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
            link = next(((to, down) for (on, rect), (to, down) in targets.items()
                         if on == page and rect[0] <= middle[0] <= rect[2]
                         and rect[1] <= middle[1] <= rect[3]), None)
            if link is None or link[0] != number:
                problems.append(f"index entry «{name}»: {number} is not a link to its page")
            if not 1 <= number <= len(drawn) or not pattern.search(body_text(drawn[number - 1])):
                problems.append(f"index entry «{name}» names page {number}, which does not "
                                "have it")
            if link is None or link[0] != number or link[1] is None:
                continue
            if name.startswith(MESSAGES_TERM) and quoted_at(drawn[number - 1], link[1],
                                                            pattern) is False:
                problems.append(f"index entry «{name}»: {number} leads to its words outside a "
                                "quote of a message")
            if places is None:
                continue
            place = place_of(marks, number, link[1])
            if place is None or not helpbook.place_names(*place) & places:
                where = helpbook.SUB.join(p for p in place if p) if place else "no chapter"
                problems.append(f"index entry «{name}»: {number} leads to «{where}», none of "
                                "its places")
    return problems


# --- Filled pages ---------------------------------------------------------------------------------

# Pages are looked at as a reader sees them, at this many dots per inch (a dot is under 1.1 mm).
LOOK_DPI = 24
HALF = 0.5


def page_fills(pdf):
    """How far down its type area each page is filled with anything printed (0 to 1), from the
    pages drawn in grey."""
    with tempfile.TemporaryDirectory() as folder:
        run("pdftoppm", "-r", str(LOOK_DPI), "-gray", pdf, os.path.join(folder, "p"))
        files = sorted(glob.glob(os.path.join(folder, "p-*.pgm")),
                       key=lambda f: int(re.search(r"(\d+)\.pgm$", f).group(1)))
        fills = []
        for file in files:
            with open(file, "rb") as f:
                _, size, _, pixels = f.read().split(b"\n", 3)
            width, height = map(int, size.split())
            top, _, foot, _ = MARGINS["landscape" if width > height else "portrait"]
            first, last = (round(v * LOOK_DPI / 72) for v in (top, height * 72 / LOOK_DPI - foot))
            ink = [y for y in range(first, last) if min(pixels[y * width:(y + 1) * width]) < 200]
            fills.append((ink[-1] + 1 - first) / (last - first) if ink else 0.0)
        return fills


def part_openings(pages, heads):
    """The pages that open a part of the book, by their number: a chapter's (with its title),
    the contents' and the index's. Such a page starts with its heading, set larger than the
    running head over the other pages."""
    titles = {text for level, text, _ in heads if level == 1} | {"Содержание",
                                                                 "Предметный указатель"}
    body = body_size(pages)
    return {number: lines[0].text for number, lines in enumerate(pages, 1)
            if lines and lines[0].text in titles and lines[0].size > body}


def chapter_pages(pages, heads):
    """The numbers of the pages of the chapters: from the first chapter's opening to the index
    (or the book's end)."""
    openings = part_openings(pages, heads)
    chapters = [n for n, title in openings.items() if title not in ("Содержание",
                                                                    "Предметный указатель")]
    end = min([n for n, title in openings.items() if title == "Предметный указатель"],
              default=len(pages) + 1)
    return range(min(chapters, default=end), end)


def half_empty_pages(pdf, pages, heads):
    """Pages printed less than half way down, but the title page, the book's last page and a
    page before one that opens a part (a chapter, the contents, the index)."""
    openings = part_openings(pages, heads)
    return [f"page {number} is printed only {fill:.0%} of the way down"
            for number, fill in enumerate(page_fills(pdf)[:-1], 1)
            if number > 1 and number + 1 not in openings and fill < HALF]


# A chapter's last page holds more than this many lines, or a picture.
SHORT_ENDING = 5


def body_lines(lines):
    """The lines of a page as a reader counts them (the cells of a table row side by side make
    one), without its running head and page number."""
    tops = set()
    for line in lines:
        top, _, foot, _ = MARGINS[orientation(line)]
        if line.bottom > top and line.top < line.page_height - foot:
            tops.add(round(line.top))
    return len(tops)


def short_endings(pdf, pages, heads):
    """Chapters, and the contents, whose last lines stand alone on a page: five or fewer, with
    no picture."""
    openings = part_openings(pages, heads)
    pictures = {int(line.split()[0]) for line in run("pdfimages", "-list", pdf).split("\n")[2:]
                if line.split()}
    problems = []
    for number in range(min(openings, default=len(pages)) + 1, len(pages)):
        lines = body_lines(pages[number - 1])
        if (number + 1 in openings and number not in openings and number not in pictures
                and lines <= SHORT_ENDING):
            part = openings[max(n for n in openings if n < number)]
            what = "the contents end" if part == "Содержание" else "the chapter ends"
            problems.append(f"page {number}: {what} on a page of {lines} "
                            f"line{'' if lines == 1 else 's'}")
    return problems


def check_book(pdf, folder, counts=None):
    """Everything wrong with the book `pdf` made of the chapters in `folder`, one line each;
    `counts`, when given, gets how many quotes and index numbers the book has."""
    pages = read_lines(pdf)
    drawn = read_drawn_lines(pdf)
    heads = headings(folder)
    book = read_qpdf(pdf)
    rules = vertical_rules(pdf, book)
    if counts is not None:
        counts["quotes"] = len(quotes(drawn))
        counts["index numbers"] = sum(len(numbers) for _, numbers in index_entries(drawn))
    return (pages_ending_with_a_heading(pages, heads) + outline_problems(book, heads, pages) +
            bookmarks_problems(book) +
            contents_problems(book, heads, pages) + picture_problems(pdf) +
            text_outside_the_type_area(pages) + text_out_of_its_cell(drawn, rules) +
            quote_problems(drawn) + titles_parted(drawn, heads) +
            wide_word_gaps(drawn, rules, chapter_pages(pages, heads)) +
            index_problems(book, drawn, folder, pages, heads) +
            half_empty_pages(pdf, pages, heads) + short_endings(pdf, pages, heads))


def main(argv):
    if len(argv) < 2 or len(argv) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for pdf, folder in zip(argv[::2], argv[1::2]):
        counts = {}
        problems = check_book(pdf, folder, counts)
        name = os.path.basename(pdf)
        for p in problems:
            print(f"{name}: {p}")
        failed = failed or bool(problems)

        def count(kind):
            return sum(kind in p for p in problems)

        print(f"{name}: {counts['quotes']} quotes, {count('a quote parted')} parted inside a "
              f"word; {count('the title')} titles parted inside a word; "
              f"{count('out of its table cell')} words out of their table cells; "
              f"{count('a justified line')} justified lines with too wide word gaps; "
              f"{counts['index numbers']} index page numbers, "
              f"{count('which does not have it')} on a page without their term, "
              f"{count('none of its places')} leading out of their term's places; "
              f"{count('of the way down')} pages more than half empty; "
              f"{len(problems)} problems in all")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
