#!/usr/bin/python3
"""Typesets a user manual written as Markdown chapters into a PDF book.

The chapters become HTML through cmark-gfm; this driver joins them into one document (title
page, contents, chapters, index of terms) and WeasyPrint lays it out on A4 pages by the rules of
book.css beside it: headings kept with what follows, pictures with their captions and with the
sentence that introduces them, table rows whole, running heads, bookmarks from the headings,
links from the contents.

    helpbook.py --out BOOK.pdf --title TEXT [--subtitle LINE]... [--terms FILE] CHAPTER.md...

Run by the build with the interpreter WeasyPrint itself runs on. Any fault in the sources stops
it with the file and line to mend; the book is replaced only once it is whole.
"""

import argparse
import copy
import logging
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))

# Window grabs print at their natural size on a 96-dpi screen: one CSS pixel per image pixel.
# The windows' text is 9 pt there (12 px); reduced below 7/9 it would print under 7 pt.
LEGIBLE_SCALE = 7 / 9
MM = 96 / 25.4  # CSS pixels per millimetre
FRAME = 2  # the picture frame's two edges, in CSS pixels

# The type areas of book.css, in millimetres (page size less its margins).
PORTRAIT = (210 - 20 - 15, 297 - 20 - 20)
LANDSCAPE = (297 - 12 - 12, 210 - 14 - 11)
# What shares a page with a picture, in millimetres, as book.css sets it: the figure's margins
# and frame, its caption, a line of body text and the gap after a paragraph, headings.
FIGURE_ROOM = 7.5
CAPTION_ROOM = 6.5
LINE_ROOM = 5.0
PARAGRAPH_ROOM = 2.0
HEADING_ROOM = {"h1": 12.0, "h2": 12.5, "h3": 10.5, "h4": 8.0, "h5": 8.0, "h6": 8.0}
HEADING_TOP = {"h2": 5.0, "h3": 4.0, "h4": 3.0}  # the space above, of the room
# Characters of body text on a line, per millimetre of its width (fewer than it takes).
CHARS_PER_MM = 0.42

# A chapter whose last page holds so few lines is set tighter, when its pages can take them.
SHORT_TAIL_LINES = 5
TIGHTER_LEVELS = 2


class BookError(Exception):
    """A fault in the book's sources, with where it stands."""


def fail(where, what):
    raise BookError(f"{where}: {what}")


# --- Pictures -----------------------------------------------------------------------------------


def png_size(path):
    """Width and height of a PNG file in pixels; None when it is no PNG or does not decode
    whole (the engine would leave such a picture out with no more than a warning)."""
    from PIL import Image

    try:
        with Image.open(path) as picture:
            if picture.format != "PNG":
                return None
            picture.load()
            return picture.size
    except (OSError, SyntaxError, ValueError, Image.DecompressionBombError):
        return None


def picture_scale(size, area_mm, room_mm):
    """The scale a picture of `size` pixels prints at in a type area of `area_mm`, with
    `room_mm` of the height kept for what shares its page: natural size when it fits."""
    width = area_mm[0] * MM - FRAME
    height = (area_mm[1] - room_mm) * MM - FRAME
    return min(1.0, width / size[0], height / size[1])


def room_beside(lead, caption, area_mm):
    """The height a figure's margins and caption take, with the blocks of `lead` (headings and
    a paragraph) set on its page above it, in a type area of `area_mm` (the first of them at
    the page's top, without the space above it)."""
    room = FIGURE_ROOM + (CAPTION_ROOM if caption else 0)
    for number, block in enumerate(lead):
        if block.tag == "p":
            chars = len(text_of(block))
            room += math.ceil(chars / (area_mm[0] * CHARS_PER_MM)) * LINE_ROOM + PARAGRAPH_ROOM
        else:
            room += HEADING_ROOM.get(block.tag, 12.0) - (HEADING_TOP.get(block.tag, 0)
                                                         if number == 0 else 0)
    return room


# --- Chapters -----------------------------------------------------------------------------------


def source_line(element):
    """The line of the chapter an element of cmark-gfm's output comes from (0 when unknown)."""
    pos = element.get("data-sourcepos", "")
    return int(pos.split(":")[0]) if pos[:1].isdigit() else 0


def text_of(element):
    return "".join(element.itertext())


def markdown_to_html(path):
    """The chapter at `path` as cmark-gfm makes it, parsed: a <div> of its blocks."""
    try:
        with open(path, "rb") as f:
            source = f.read()
        source.decode("utf-8")
    except OSError as e:
        fail(path, f"cannot read: {e.strerror}")
    except UnicodeDecodeError as e:
        line = source[: e.start].count(b"\n") + 1
        fail(f"{path}:{line}", "not UTF-8 text")
    run = subprocess.run(
        ["cmark-gfm", "--sourcepos", "--validate-utf8", "-e", "table", "-e", "autolink"],
        input=source,
        capture_output=True,
        check=False,
    )
    if run.returncode != 0:
        fail(path, "cmark-gfm: " + run.stderr.decode(errors="replace").strip())
    # cmark-gfm writes well-formed XHTML, and leaves raw HTML out (marking where): comments are
    # kept to find those places.
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    try:
        parser.feed("<div>" + run.stdout.decode("utf-8") + "</div>")
        root = parser.close()
    except ET.ParseError as e:
        fail(path, f"unexpected output of cmark-gfm: {e}")
    for block in root:
        for node in block.iter():
            if node.tag is ET.Comment:
                fail(f"{path}:{source_line(block)}",
                     "HTML is not allowed in a chapter (write < as \\<)")
    return root


class Chapter:
    def __init__(self, number, path, body):
        self.number = number
        self.path = path
        self.body = body  # <section> of the chapter
        self.anchor = f"c{number}"
        self.title = ""
        self.sections = []  # (level, anchor, title) of its headings


def lay_out_pictures(body, folder, path):
    """Makes each picture standing in a paragraph of its own a figure: the picture at the width
    it prints at, its caption under it, kept with the paragraph that leads to it. A figure too
    wide for the portrait page at a legible scale goes onto a landscape page, with the
    paragraph and the headings right before it where the page can take them (a heading never
    stays behind alone). Other pictures (inside text) keep to the type area."""
    blocks = list(body)
    for index, block in enumerate(blocks):
        images = block.findall(".//img")
        for img in images:
            where = f"{path}:{source_line(block)}"
            src = img.get("src", "")
            file = os.path.normpath(os.path.join(folder, src))
            if not src or "://" in src or not os.path.isfile(file):
                fail(where, f"picture not found: {src}")
            size = png_size(file)
            if size is None:
                fail(where, f"picture is not a readable PNG file: {src}")
            img.set("src", "file://" + file)
            img.set("data-size", f"{size[0]}x{size[1]}")
        alone = (
            block.tag == "p"
            and len(images) == 1
            and len(block) == 1
            and not (block.text or "").strip()
            and not (images[0].tail or "").strip()
        )
        if alone:
            make_figure(body, blocks, index, images[0], path)


def make_figure(body, blocks, index, img, path):
    block = blocks[index]
    size = tuple(int(v) for v in img.get("data-size").split("x"))
    caption = img.get("alt", "")
    # What leads to the picture: the paragraph right before it and the headings over them.
    paragraph = []
    at = index - 1
    if at >= 0 and blocks[at].tag == "p" and not blocks[at].findall(".//img"):
        paragraph.append(blocks[at])
        at -= 1
    headings = []
    while at >= 0 and re.fullmatch(r"h[1-6]", blocks[at].tag):
        headings.insert(0, blocks[at])
        at -= 1

    # On a portrait page the lead's last lines stay with the picture (the page breaks inside
    # the paragraph if need be).
    lead = []
    scale = picture_scale(size, PORTRAIT,
                          room_beside([], caption, PORTRAIT) + 2 * LINE_ROOM)
    landscape = scale < LEGIBLE_SCALE
    if landscape:
        # On a landscape page the lead comes along whole where the page has room for it. A
        # paragraph that does not fit stays in front with its headings, on the upright page
        # (the headings above text, not at the page's foot); headings alone always come along.
        for lead in (headings + paragraph, [] if paragraph else headings):
            scale = picture_scale(size, LANDSCAPE, room_beside(lead, caption, LANDSCAPE))
            if scale >= LEGIBLE_SCALE:
                break
    if scale < LEGIBLE_SCALE:
        print(f"helpbook: {path}:{source_line(block)}: picture {size[0]}×{size[1]} px prints "
              f"at {scale:.2f} of its size, its text below 7 pt: grab a smaller window or "
              "crop it", file=sys.stderr)

    figure = ET.Element("figure", {"class": "picture"})
    ET.SubElement(figure, "img", {
        "src": img.get("src"),
        "alt": caption,
        "style": f"width: {size[0] * scale:.2f}px",
    })
    if caption:
        ET.SubElement(figure, "figcaption").text = caption
    position = list(body).index(block)
    body.remove(block)
    body.insert(position, figure)
    if paragraph:
        paragraph[0].set("class", "lead")
    if landscape:
        wrapper = ET.Element("div", {"class": "landscape"})
        first = list(body).index(lead[0]) if lead else position
        for b in lead:
            body.remove(b)
            wrapper.append(b)
        body.remove(figure)
        wrapper.append(figure)
        body.insert(first, wrapper)


# Elements that start a block of text of their own: a quote never runs on from one to another.
BLOCKS = {"p", "li", "td", "th", "figcaption", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
          "table", "thead", "tbody", "tr", "blockquote", "div", "section", "figure"}
# Inside a quote, the line may part the words only at the spaces: a word with a hyphen, slash or
# plus in it stays whole, and a menu path's arrow stays with the caption before it.
WHOLE_IN_QUOTE = re.compile(r"\S+ →|\S*\w[-‐/+]\S*")
# Key names outside quotes: «Alt+X», «Shift+Tab», «Page Up».
KEY_NAME = re.compile(r"\b(?:(?:Ctrl|Alt|Shift)\+)+(?:Page (?:Up|Down)|\S+)|\bPage (?:Up|Down)\b")


def span(css_class, text):
    element = ET.Element("span", {"class": css_class})
    element.text = text
    return element


def unbreakable_parts(text, pattern):
    """`text` as strings and spans that keep the matches of `pattern` whole on their line."""
    out = []
    at = 0
    for match in pattern.finditer(text):
        out += [text[at:match.start()], span("whole", match.group())]
        at = match.end()
    return out + [text[at:]]


def marked_run(text, depth):
    """A run of text as strings and spans, quotes (from « to its ») in spans of their own that
    are never hyphenated; `depth` is how many quotes are open where it starts. Returns the parts
    and the depth at its end."""
    out = []
    at = 0
    start = 0 if depth else None  # where the quote open at this point began in `text`
    for index, char in enumerate(text):
        if char == "«":
            if depth == 0:
                out += unbreakable_parts(text[at:index], KEY_NAME)
                start = at = index
            depth += 1
        elif char == "»" and depth:
            depth -= 1
            if depth == 0:
                quote = span("quote", None)
                put_parts(quote, unbreakable_parts(text[start:index + 1], WHOLE_IN_QUOTE))
                out.append(quote)
                at = index + 1
    if depth:
        quote = span("quote", None)
        put_parts(quote, unbreakable_parts(text[at:], WHOLE_IN_QUOTE))
        out.append(quote)
    else:
        out += unbreakable_parts(text[at:], KEY_NAME)
    return out, depth


def put_parts(element, parts):
    """Makes `parts` (strings and elements) the content of `element`."""
    element.text = None
    for child in list(element):
        element.remove(child)
    last = None
    for part in parts:
        if isinstance(part, str):
            if last is None:
                element.text = (element.text or "") + part
            else:
                last.tail = (last.tail or "") + part
        else:
            element.append(part)
            last = part


def mark_program_texts(element, depth=0):
    """Sets the programs' own texts apart so that the line breaking keeps them as the programs
    show them: quotes (captions, menu paths, messages) never hyphenated and parted only at their
    spaces, key names whole. Code is left as it is (it is never hyphenated)."""
    if element.tag in ("code", "pre"):
        return depth
    parts, depth = marked_run(element.text or "", depth)
    for child in list(element):
        tail = child.tail
        child.tail = None
        if child.tag in BLOCKS:
            mark_program_texts(child)
        else:
            depth = mark_program_texts(child, depth)
        parts.append(child)
        more, depth = marked_run(tail or "", depth)
        parts += more
    put_parts(element, [p for p in parts if not isinstance(p, str) or p])
    return depth


def mark_titles_in_tables(chapters):
    """Sets a table cell that names a chapter or section of the book (a messages table's
    «Глава» column) apart as a title, which is never hyphenated."""
    titles = {normal_space(title) for chapter in chapters for _, _, title in chapter.sections}
    for chapter in chapters:
        for cell in chapter.body.iter():
            if cell.tag in ("td", "th") and normal_space(text_of(cell)) in titles:
                cell.set("class", (cell.get("class", "") + " title").strip())


def normal_space(text):
    return re.sub(r"\s+", " ", text).strip()


def check_table_headers(body, path):
    """A table's header cells begin with a capital, as the rest of the book."""
    for table in body.iter("table"):
        for cell in table.iter("th"):
            text = text_of(cell).strip()
            if text[:1].islower():
                fail(f"{path}:{source_line(table)}",
                     f"a table's header «{text}» begins with a small letter")


def keep_leads_with_what_they_introduce(body):
    """A paragraph that ends with a colon right before a table or a list introduces it: the
    page does not part them (the table's first row or the list's first item comes along)."""
    blocks = list(body)
    for block, after in zip(blocks, blocks[1:]):
        if (block.tag == "p" and after.tag in ("table", "ul", "ol")
                and text_of(block).rstrip().endswith(":")):
            block.set("class", "lead")


def read_chapter(number, path):
    root = markdown_to_html(path)
    blocks = list(root)
    if not blocks or blocks[0].tag != "h1":
        fail(path, "a chapter starts with its # heading")
    section = ET.Element("section", {"class": "chapter"})
    for b in blocks:
        section.append(b)
    chapter = Chapter(number, path, section)
    check_table_headers(section, path)
    lay_out_pictures(section, os.path.dirname(os.path.abspath(path)), path)
    mark_program_texts(section)
    keep_leads_with_what_they_introduce(section)

    # Headings get anchors; # and ## lead the contents and the parts of the text the index
    # finds its terms in.
    counts = [0, 0, 0]
    for element in section.iter():
        if element.tag in ("h1", "h2", "h3"):
            level = int(element.tag[1])
            if level == 1 and chapter.title:
                fail(f"{path}:{source_line(element)}", "a chapter has one # heading")
            counts[level - 1] += 1
            counts[level:] = [0] * (3 - level)
            anchor = chapter.anchor + "".join(f"-{n}" for n in counts[1:level])
            element.set("id", anchor)
            if level == 1:
                chapter.title = text_of(element)
            if level <= 2:
                chapter.sections.append((level, anchor, text_of(element)))
    for element in section.iter():
        for attribute in ("data-sourcepos", "data-size"):
            element.attrib.pop(attribute, None)
    return chapter


# --- Index of terms -----------------------------------------------------------------------------


class Term:
    def __init__(self, name, stems, line, places=(), main=()):
        self.name = name  # a sub-entry's as "Term / sub-entry"
        self.stems = stems
        self.line = line
        self.places = list(places)  # where it is looked for (the whole book when none)
        self.main = list(main)  # where its main pages are
        self.anchors = []  # (anchor, whether on a main page) where it stands, in book order

    @property
    def head(self):
        """The entry it stands under: its own name, or a sub-entry's term."""
        return self.name.split(SUB)[0]

    @property
    def sub(self):
        """A sub-entry's own words; None for a term."""
        parts = self.name.split(SUB, 1)
        return parts[1] if len(parts) == 2 else None


# A sub-entry's name after its term's, a section's title after its chapter's.
SUB = " / "
# The clauses of a term's line after its stems: where it is looked for, where its main pages
# are.
CLAUSE = re.compile(r"\s+([@!])\s+")
# A term standing on more pages than this has its main pages marked or sub-entries.
MOST_PAGES = 8


def read_terms(path):
    """The terms file: one term a line,

        Term = stem; stem @ place; place ! place

    A stem is the beginning of a word the term is found by in the text, in any case, or of
    several words in a row, e.g. `бинарн вход` for «бинарные входы», «бинарного входа»; without
    stems the term itself. After `@` the places the term is looked for in (a chapter by its
    title, or a section of it as `Chapter / Section`), when not the whole book; after `!` the
    places of its main pages, which the index sets in bold (it is looked for there too). A term
    written `Term / sub-entry` is a sub-entry under Term, which needs no line of its own. Lines
    starting with # are comments."""
    terms = []
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        fail(path, f"cannot read: {e.strerror}")
    except UnicodeDecodeError:
        fail(path, "not UTF-8 text")
    seen = set()
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = CLAUSE.split(line)
        name, _, stems = parts[0].partition("=")
        name = normal_space(name)
        stems = [s.strip() for s in stems.split(";") if s.strip()] or [name]
        clauses = {"@": [], "!": []}
        for sign, places in zip(parts[1::2], parts[2::2]):
            clauses[sign] += [normal_space(p) for p in places.split(";") if p.strip()]
        if not all(part.strip() for part in name.split(SUB)):
            fail(f"{path}:{number}", "a term has no name")
        if name.lower() in seen:
            fail(f"{path}:{number}", f"«{name}» stands twice")
        seen.add(name.lower())
        terms.append(Term(name, stems, number, clauses["@"], clauses["!"]))
    return terms


def term_pattern(stems):
    """Words starting with any of `stems` (each one or more word beginnings in a row), whole."""
    words = [r"\w*\s+".join(re.escape(word) for word in stem.split()) for stem in stems]
    return re.compile(r"(?<!\w)(?:" + "|".join(words) + r")\w*", re.IGNORECASE)


def place_names(chapter, section=None):
    """The names a place of the book goes by in a terms file: its chapter's title, and a
    section's `Chapter / Section`."""
    names = {normal_space(chapter)}
    if section is not None:
        names.add(normal_space(chapter) + SUB + normal_space(section))
    return names


def text_pieces(chapter):
    """The text of a chapter piece by piece in reading order, each with the section (`##`, or
    the chapter's text before its first section) it belongs to: (section anchor, element,
    whether the piece is the element's tail rather than its text, the element's parent)."""
    out = []
    section = [chapter.anchor]

    def walk(element, parent):
        if element.tag in ("h1", "h2"):
            section[0] = element.get("id")
        out.append((section[0], element, False, parent))
        for child in element:
            walk(child, element)
            out.append((section[0], child, True, element))

    walk(chapter.body, None)
    return out


def mark_term(piece, match, anchor):
    """Sets the words `match` found in a piece of text apart as a span with the id `anchor`, kept
    on one line (so that its page is the page that shows it)."""
    _, element, is_tail, parent = piece
    text = element.tail if is_tail else element.text
    term = span("term", match.group())
    term.set("id", anchor)
    term.tail = text[match.end():]
    if is_tail:
        element.tail = text[:match.start()]
        parent.insert(list(parent).index(element) + 1, term)
    else:
        element.text = text[:match.start()]
        element.insert(0, term)


def find_terms(terms, chapters, path):
    """Where each term stands: in every section (of its places, when it has them) whose text has
    words starting with one of its stems, the first such words, marked with an anchor the index
    links to. Terms of more words are looked for first, so that a shorter one marked inside
    them does not part them."""
    places = {}  # section anchor: the names of its place
    for chapter in chapters:
        places[chapter.anchor] = place_names(chapter.title)
        for level, anchor, title in chapter.sections:
            if level == 2:
                places[anchor] = place_names(chapter.title, title)
    known = set().union(*places.values()) if places else set()
    for term in terms:
        for place in term.places + term.main:
            if place not in known:
                fail(f"{path}:{term.line}", f"«{term.name}»: the book has no chapter or section "
                                            f"«{place}»")
    for term in sorted(terms, key=lambda t: -max(len(stem.split()) for stem in t.stems)):
        pattern = term_pattern(term.stems)
        scope = set(term.places + term.main) if term.places else None
        for chapter in chapters:
            found = set()
            for piece in text_pieces(chapter):
                section, element, is_tail, _ = piece
                if section in found or scope is not None and not places[section] & scope:
                    continue
                match = pattern.search((element.tail if is_tail else element.text) or "")
                if match:
                    anchor = f"t{term.line}-{len(term.anchors) + 1}"
                    mark_term(piece, match, anchor)
                    term.anchors.append((anchor, bool(places[section] & set(term.main))))
                    found.add(section)
        if not term.anchors:
            fail(f"{path}:{term.line}", f"«{term.name}» is found in no section")


def index_group(name):
    """The heading a term stands under: its initial Russian letter (Ё under Е), or one heading
    for the terms in Latin letters, digits and signs."""
    first = re.sub(r"^\W+", "", name)[:1].upper().replace("Ё", "Е")
    return first if "А" <= first <= "Я" else "A–Z"


def sort_key(name):
    """Russian alphabetical order (ё as е); leading signs (as in «.PRV») do not count."""
    group = index_group(name)
    return (group != "A–Z", group, re.sub(r"^\W+", "", name).lower().replace("ё", "е"), name)


def page_links(term, pages, path):
    """A term's pages as the index gives them: each page once, a link to the term on it, a main
    page in bold. A term on more than MOST_PAGES pages without a main one stops the book."""
    links = {}
    for anchor, main in term.anchors:
        page = pages[anchor]
        if page not in links or main and not links[page][1]:
            links[page] = (anchor, main or links.get(page, (None, False))[1])
    if len(links) > MOST_PAGES and not any(main for _, main in links.values()):
        fail(f"{path}:{term.line}", f"«{term.name}» stands on {len(links)} pages: mark its main "
                                    "place (! place) or give it sub-entries")
    out = []
    for page in sorted(links):
        anchor, main = links[page]
        number = f"<b>{page}</b>" if main else str(page)
        out.append(f'<a href="#{anchor}">{number}</a>')
    return ", ".join(out)


# What a bold page number of the index means, said under its title when it has any.
INDEX_NOTE = ("Номер страницы, набранный <b>полужирным</b>, ведёт к основному месту, где о "
              "термине рассказано подробно; остальные номера — к страницам, где он упоминается.")


def index_html(terms, pages, path=""):
    """The index: terms in alphabetical order under their initial letters, each with the pages
    it stands on in the sections that have it (see page_links), its sub-entries under it in
    alphabetical order; under its title what a bold page number means, when it has one."""
    out = ['<section class="index"><h1 id="index">Предметный указатель</h1>']
    if any(main for term in terms for _, main in term.anchors):
        out.append(f'<p class="note">{INDEX_NOTE}</p>')
    out.append('<div class="entries">')
    heads = {}
    for term in terms:
        heads.setdefault(term.head, {})[term.sub] = term
    group = None
    for head in sorted(heads, key=sort_key):
        if index_group(head) != group:
            if group is not None:
                out.append("</ul>")
            group = index_group(head)
            out.append(f'<p class="letter">{escape(group)}</p><ul>')
        entry = heads[head]
        own = entry.get(None)
        line = escape(head) + (", " + page_links(own, pages, path) if own else "")
        subs = sorted((sub for sub in entry if sub is not None), key=sort_key)
        if subs:
            line += '<ul class="sub">' + "".join(
                f"<li>{escape(sub)}, {page_links(entry[sub], pages, path)}</li>"
                for sub in subs) + "</ul>"
        out.append(f'<li class="with-subs">{line}</li>' if subs else f"<li>{line}</li>")
    if group is not None:
        out.append("</ul>")
    out.append("</div></section>")
    return "\n".join(out)


# --- Filling the pages ----------------------------------------------------------------------------

# A page of a chapter filled less than this far down, other than its last, is a gap to fill.
HALF = 0.5


def boxes_module():
    from weasyprint.formatting_structure import boxes

    return boxes


def page_fill(page):
    """How far down its type area the text and pictures of a laid-out page reach (0 to 1)."""
    boxes = boxes_module()
    box = page._page_box
    bottom = box.content_box_y()

    def walk(child):
        nonlocal bottom
        if isinstance(child, (boxes.LineBox, boxes.ReplacedBox, boxes.TableRowBox)):
            bottom = max(bottom, child.position_y + child.margin_height())
        else:
            for grandchild in getattr(child, "children", ()):
                walk(grandchild)

    walk(box.children[0])
    return (bottom - box.content_box_y()) / box.height


def number_blocks(body):
    """Numbers the blocks of a chapter (and the rows and items of its tables and lists), so that
    the layout tells where each of them went."""
    for number, block in enumerate(body):
        block.set("data-b", str(number))
        for row, item in enumerate(block.iter()):
            if item.tag in ("tr", "li") and item is not block:
                item.set("data-r", str(row))


def placed(document):
    """The pages (from 0) each numbered block (see number_blocks) is laid out on, and its boxes
    there: {number: [(page, box), ...]} in page order."""
    out = {}
    for index, page in enumerate(document.pages):
        def walk(box):
            element = getattr(box, "element", None)
            number = element.get("data-b") if element is not None else None
            if number is not None:
                out.setdefault(int(number), []).append((index, box))
                return
            for child in getattr(box, "children", ()):
                walk(child)

        walk(page._page_box.children[0])
    return out


def laid_lines(box):
    """The text of each line of a laid-out block."""
    boxes = boxes_module()
    lines = []

    def walk(child):
        if isinstance(child, boxes.LineBox):
            lines.append("".join(t.text for t in iter_text_boxes(child)))
        else:
            for grandchild in getattr(child, "children", ()):
                walk(grandchild)

    walk(box)
    return lines


def iter_text_boxes(box):
    """The text boxes in a box, but a list item's marker."""
    boxes = boxes_module()
    if "::marker" in (box.element_tag or ""):
        return
    if isinstance(box, boxes.TextBox):
        yield box
    for child in getattr(box, "children", ()):
        yield from iter_text_boxes(child)


def offset_after(source, lines):
    """Where in `source` (a paragraph's text) the laid-out `lines` of its beginning end, at the
    start of a word (a word hyphenated at their end goes on after them); None when the lines do
    not read as the source does."""
    at = 0
    for line in lines:
        chars = [c for c in line if not c.isspace()]
        for index, char in enumerate(chars):
            while at < len(source) and (source[at].isspace() or source[at] == "\u00ad"):
                at += 1
            if at < len(source) and source[at] == char:
                at += 1
            elif not (char == "‐" and index == len(chars) - 1):  # the hyphen a line ends with
                return None
    while 0 < at < len(source) and not source[at].isspace() and not source[at - 1].isspace():
        at -= 1
    return at if 0 < at < len(source) else None


def split_element(element, keep):
    """`element` parted after `keep` characters of its text: two elements of its kind, the first
    with the text before, the second with the rest (the first keeps its id)."""
    first = ET.Element(element.tag, dict(element.attrib))
    rest = ET.Element(element.tag, {k: v for k, v in element.attrib.items() if k != "id"})
    text = element.text or ""
    children = list(element)
    if keep <= len(text):
        first.text, rest.text = text[:keep], text[keep:]
        rest.extend(children)
        return first, rest
    first.text = text
    keep -= len(text)
    for index, child in enumerate(children):
        if keep == 0:  # parted right before it: it goes whole
            rest.extend(children[index:])
            return first, rest
        length = len(text_of(child))
        if keep < length:
            head, tail = split_element(child, keep)
            head.tail, tail.tail = None, child.tail
            first.append(head)
            rest.extend([tail] + children[index + 1:])
            return first, rest
        keep -= length
        after = child.tail or ""
        first.append(child)
        if keep <= len(after):
            child.tail, rest.text = after[:keep], after[keep:]
            rest.extend(children[index + 1:])
            return first, rest
        keep -= len(after)
    return first, rest


def split_text_block(element, boxes_on_page):
    """A paragraph or list item parted after its lines on a page (their boxes there): the two
    parts, or None when it holds more than text or its lines do not read as its text does."""
    if any(child.tag in BLOCKS for child in element.iter() if child is not element):
        return None
    keep = offset_after(text_of(element), [line for box in boxes_on_page
                                           for line in laid_lines(box)])
    if keep is None:
        return None
    first, rest = split_element(element, keep)
    first.set("class", (first.get("class", "") + " page-end").strip())
    rest.set("class", "continued")
    return first, rest


def split_at_page_end(body, block, laid, page):
    """Parts the block `block` of `body`, laid out in `laid` ((page, box) pairs) from the page
    `page` onto the next, where that page ends: a paragraph after the page's last line, a table
    before its first row on the next page, a list there or inside the item the page ends in.
    Returns where in `body` the part on the next page now starts, or None when the block
    cannot be parted there."""
    on_page = [box for p, box in laid if p == page]
    if block.tag == "p":
        parts = split_text_block(block, on_page)
    elif block.tag in ("table", "ul", "ol"):
        later = {element.get("data-r") for p, box in laid if p > page for element in
                 (getattr(b, "element", None) for b in iter_boxes(box)) if element is not None}
        holder = block.find("tbody") if block.tag == "table" else block
        items = [item for item in holder if item.tag in ("tr", "li")]
        count = next((n for n, item in enumerate(items) if item.get("data-r") in later),
                     len(items))
        ends_in = None
        if block.tag != "table":
            shown = {element.get("data-r") for box in on_page for element in
                     (getattr(b, "element", None) for b in iter_boxes(box))
                     if element is not None}
            if items[count].get("data-r") in shown:
                boxes_of_item = [b for box in on_page for b in iter_boxes(box)
                                 if getattr(b, "element", None) is not None
                                 and b.element.get("data-r") == items[count].get("data-r")
                                 and b.element_tag == "li"]
                ends_in = split_text_block(items[count], boxes_of_item[:1])
        if count == 0 and ends_in is None:
            return None
        first, rest = copy.deepcopy(block), copy.deepcopy(block)
        rest.attrib.pop("id", None)
        for part, keep in ((first, slice(count, None)), (rest, slice(None, count))):
            holder = part.find("tbody") if block.tag == "table" else part
            for item in [i for i in holder if i.tag in ("tr", "li")][keep]:
                holder.remove(item)
        if ends_in:
            first.append(ends_in[0])
            rest[0:1] = [ends_in[1]]
        if block.tag == "ol":
            rest.set("start", str(int(block.get("start", "1")) + count))
        parts = (first, rest)
    else:
        parts = None
    if parts is None:
        return None
    position = list(body).index(block)
    body[position:position + 1] = list(parts)
    return position + 1


def iter_boxes(box):
    yield box
    for child in getattr(box, "children", ()):
        yield from iter_boxes(child)


def picture_groups(body):
    """The pictures of a chapter as they stand in it: each figure or landscape page with the
    blocks that come along with it (its lead and the headings over it), in order."""
    blocks = list(body)
    groups = []
    for index, block in enumerate(blocks):
        if block.get("class") == "landscape":
            groups.append((block, [block]))
        elif block.tag == "figure":
            start = index
            while start > 0 and (blocks[start - 1].get("class") == "lead"
                                 or re.fullmatch(r"h[1-6]", blocks[start - 1].tag)):
                start -= 1
            groups.append((block, blocks[start:index + 1]))
    return groups


def let_text_past(body, picture, group, anchor):
    """Makes a picture give its page's gap to the text after it: the picture leaves its place,
    and its caption stands there with a link to it (the lead and headings that went with it
    stay in the text). Returns the picture's block (a landscape page keeps its own) and the
    reference left in its place."""
    if picture.get("class") == "landscape":
        position = list(body).index(picture)
        lead = list(picture)[:-1]
        figure = list(picture)[-1]
        for offset, block in enumerate(lead):
            picture.remove(block)
            body.insert(position + offset, block)
    else:
        figure = picture
        for block in group[:-1]:
            if block.get("class") == "lead":
                del block.attrib["class"]
    position = list(body).index(picture)
    body.remove(picture)
    picture.set("data-moved", "")
    figure.set("id", anchor)
    caption = figure.find("figcaption")
    reference = ET.Element("p", {"class": "picture-ref"})
    link = ET.SubElement(reference, "a", {"href": "#" + anchor})
    link.text = text_of(caption) if caption is not None else "Рисунок"
    mark_program_texts(reference)
    body.insert(position, reference)
    return picture, reference


def gaps(document):
    """The pages of a chapter, but its last, filled less than half way down."""
    return [n for n, page in enumerate(document.pages[:-1]) if page_fill(page) < HALF]


def settle_pictures(body, render, anchor):
    """Lays a chapter out (`render` lays out a body) so that no page before a picture stays more
    than half empty where the text after the picture can fill it: a picture (with what comes
    along with it) that does not fit where the text reaches it goes on after the text that fills
    that page, its caption left in its place with the page it is on. Returns the layout."""
    number_blocks(body)
    part = render(body)
    count = len(picture_groups(body))
    for number in range(count):
        picture, group = picture_groups(body)[number]
        if picture.get("data-moved") is not None:
            continue
        pages = placed(part)
        blocks = list(body)
        start = pages[blocks.index(group[0])][0][0]
        if start == 0 or start - 1 not in gaps(part):
            continue
        trial = copy.deepcopy(body)
        moved, reference = let_text_past(
            trial, trial[blocks.index(picture)], [trial[blocks.index(b)] for b in group],
            f"{anchor}-p{number + 1}")
        # Laid out first at the chapter's end, to see where the text after it goes.
        trial.append(moved)
        number_blocks(trial)
        pages = placed(render(trial))
        trial.remove(moved)
        order = list(trial)
        page = pages[order.index(reference)][0][0]
        # The first block after the reference that does not end on its page: the picture goes
        # before it, or, when it runs onto the next page, after its part on this one.
        at = order.index(reference) + 1
        while at < len(order) and pages[at][-1][0] == page:
            at += 1
        if at < len(order) and pages[at][0][0] == page:
            if moved.get("class") == "landscape":
                # A landscape page comes between two pages: that block is parted there.
                parted = split_at_page_end(trial, order[at], pages[at], page)
                at = parted if parted is not None else at
            else:
                at += 1  # an upright picture goes on under its end on the next page
        trial.insert(at, moved)
        number_blocks(trial)
        laid = render(trial)
        # Taken when the gap is gone and none came before it (a gap it makes further on is
        # for the pictures there).
        before = [n for n in gaps(part) if n < start - 1]
        if [n for n in gaps(laid) if n < start] == before:
            body[:] = list(trial)
            part = laid
    return part


# A page of a chapter filled less than this far down because the table row after it did not fit
# there: keeping a row whole is worth a quarter of a page, no more.
ROW_FILL = 0.75


def first_row_on(document, page):
    """The table row a page begins with (its own, not a header repeated over it): (block number,
    row number), or None when the page begins otherwise."""
    boxes = boxes_module()
    block = None
    for box in iter_boxes(document.pages[page]._page_box.children[0]):
        element = getattr(box, "element", None)
        if element is None:
            continue
        if block is None and element.get("data-b") is not None:
            if element.tag != "table":
                return None  # a block of text or a picture comes first
            block = int(element.get("data-b"))
        if isinstance(box, boxes.TableRowBox) and element.get("data-r") is not None:
            if all(cell.tag != "th" for cell in element):
                return block, element.get("data-r")
    return None


def part_tall_rows(body, render, part):
    """Lays a chapter out (`render` lays out a body) so that no page before its last stays more
    than a quarter empty because the table row after it did not fit there: that row may be parted
    at the page's end (its cells go on under the table's header on the next page); every other row
    stays whole. Returns the layout."""
    for _ in range(len(part.pages)):
        for page in range(len(part.pages) - 1):
            if page_fill(part.pages[page]) >= ROW_FILL:
                continue
            row = first_row_on(part, page + 1)
            if row is None:
                continue
            trial = copy.deepcopy(body)
            for element in trial[row[0]].iter("tr"):
                if element.get("data-r") == row[1]:
                    element.set("data-part", "")
            laid = render(trial)
            if page_fill(laid.pages[page]) > page_fill(part.pages[page]):
                body[:] = list(trial)
                part = laid
                break
        else:
            return part
    return part


# --- The book -----------------------------------------------------------------------------------


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace(
        '"', "&quot;")


def html_document(title, body, first_page, classes=""):
    """One part of the book as a document of its own, its pages numbered from `first_page`."""
    return (
        '<!DOCTYPE html>\n<html lang="ru"><head><meta charset="utf-8">'
        f"<title>{escape(title)}</title>"
        f"<style>@page :first {{ counter-reset: page {first_page} }}</style></head>"
        f'<body class="{classes}">{body}</body></html>'
    )


def title_html(options):
    parts = [f'<section class="title-page"><p class="book-title">{escape(options.title)}</p>']
    parts += [f'<p class="subtitle">{escape(line)}</p>' for line in options.subtitle]
    parts.append("</section>")
    return "".join(parts)


def contents_html(entries, pages):
    """The contents: every chapter and section (and the index), each a link with its page;
    `pages` by anchor, a placeholder as wide as any page number when not yet known."""
    out = ['<nav class="contents"><h1 id="contents">Содержание</h1><ul>']
    for level, anchor, text in entries:
        page = pages.get(anchor, "000")
        out.append(f'<li class="level{level}"><a href="#{anchor}" data-page="{page}">'
                   f"{escape(text)}</a></li>")
    out.append("</ul></nav>")
    return "".join(out)


def page_lines(page):
    """Lines of text on a page as a reader counts them (the cells of a table row side by side
    make one), outside its running head and foot; None when the page shows a picture."""
    from weasyprint.formatting_structure import boxes

    tops = set()

    def walk(box):
        if isinstance(box, boxes.ReplacedBox):
            return False
        if isinstance(box, boxes.LineBox):
            tops.add(round(box.position_y))
        return all(walk(child) for child in getattr(box, "children", ()))

    return len(tops) if walk(page._page_box.children[0]) else None


def short_tail(document):
    """Whether a chapter's last page holds no more than a few lines of text and no picture."""
    if len(document.pages) < 2:
        return False
    lines = page_lines(document.pages[-1])
    return lines is not None and lines <= SHORT_TAIL_LINES


def lay_out_chapter(chapter, render, first_page):
    """A chapter laid out from `first_page` with its pictures settled (see settle_pictures);
    last lines that would stand alone on a page are brought back by setting the chapter a
    little tighter, where that does it. Returns the layout, the body laid out and its style."""

    def attempt(classes):
        body = copy.deepcopy(chapter.body)
        lay_out = lambda b: render(ET.tostring(b, encoding="unicode", method="html"),
                                   first_page, classes)
        part = part_tall_rows(body, lay_out, settle_pictures(body, lay_out, chapter.anchor))
        return part, ET.tostring(body, encoding="unicode", method="html"), classes

    chosen = attempt("")
    for level in range(1, TIGHTER_LEVELS + 1):
        if not short_tail(chosen[0]):
            break
        tighter = attempt(f"tighter{level}")
        if len(tighter[0].pages) < len(chosen[0].pages):
            chosen = tighter
            break
    return chosen


def measure_narrowest_widths_as_laid_out():
    """Makes the engine measure how narrow a table column may be as it lays the text out later,
    so that a column is never narrower than its widest word that may not be parted (a quote's
    word, a title's), which would run out of its cell into the next column:
    - it measures each piece of text line by line, resuming each line where the one before
      ended; it is told where in bytes of UTF-8 but takes it as characters, so that after a
      Cyrillic line it measured a word's tail only (of «Окно синхронизации» «онизации»): the
      place is turned into characters;
    - it misses the break after a space that ends a piece, as in ", " between two quotes set
      apart (see mark_program_texts): all the quotes of a cell would count as one word, too
      wide for the page."""
    import weasyprint.layout.preferred as preferred

    split = preferred.split_first_line
    if getattr(split, "measures_as_laid_out", False):
        return

    def split_first_line(text, style, context, max_width, *args, **kwargs):
        result = split(text, style, context, max_width, *args, **kwargs)
        resume = result[2]
        if resume is not None:
            resume = len(text.encode("utf-8")[:resume].decode("utf-8", "ignore"))
        wraps = style["white_space"] in ("normal", "pre-line")
        if max_width == 0 and wraps and resume is None and text.endswith(" ") and text.strip():
            # The whole piece on one line, ending at a space: the next piece starts another.
            resume = len(text)
        return (*result[:2], resume, *result[3:])

    split_first_line.measures_as_laid_out = True
    preferred.split_first_line = split_first_line


# A justified line's word gaps are at most this many normal spaces; a line that would need
# wider ones (beside a quote or a key name that may not be parted) is set ragged.
WIDEST_GAP = 3
SPACE_EM = 651 / 2048  # the advance of a space in DejaVu Sans, in em


def no_wide_gaps_in_justified_lines():
    """Makes the engine set a line of justified text ragged where justifying it would open its
    word gaps wider than WIDEST_GAP spaces, and open the gaps of the lines it justifies evenly:
    it widens each space by spacing the text draws half before it and half after, but not
    before a piece's first character, so that a piece that starts with a space (the text after
    a quote) was drawn half a widening to the left, that gap narrower and the piece's last gap
    wider by as much."""
    import weasyprint.layout.inline as inline

    justify = inline.justify_line
    if getattr(justify, "ragged_past_widest_gap", False):
        return

    def justify_line(context, line, extra_width):
        spaces = inline.count_spaces(line)
        space = SPACE_EM * line.style["font_size"]
        if spaces and extra_width / spaces > (WIDEST_GAP - 1) * space:
            return
        justify(context, line, extra_width)
        for box in iter_text_boxes(line):
            if box.text.startswith(" ") and box.justification_spacing:
                box.position_x += box.justification_spacing / 2

    justify_line.ragged_past_widest_gap = True
    inline.justify_line = justify_line


class EngineErrors(logging.Handler):
    """The errors WeasyPrint reports while it goes on (a picture or font it cannot load is left
    out of the book): collected, to stop the build."""

    def __init__(self):
        super().__init__(logging.ERROR)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def open_with_bookmarks(document, pdf):
    """Makes a viewer open the book with its bookmarks (the outline) shown beside the pages."""
    pdf.catalog["PageMode"] = "/UseOutlines"


def typeset(options):
    chapters = [read_chapter(n, path) for n, path in enumerate(options.chapters, 1)]
    mark_titles_in_tables(chapters)
    terms = read_terms(options.terms) if options.terms else []
    if terms:
        find_terms(terms, chapters, options.terms)

    # The sources are whole: the engine (slow to load) only now.
    import weasyprint
    from weasyprint.text.fonts import FontConfiguration

    errors = EngineErrors()
    logging.getLogger("weasyprint").addHandler(errors)
    measure_narrowest_widths_as_laid_out()
    no_wide_gaps_in_justified_lines()

    fonts = FontConfiguration()
    images = {}
    css = weasyprint.CSS(filename=os.path.join(HERE, "book.css"), font_config=fonts)

    def render(body, first_page, classes=""):
        html = html_document(options.title, body, first_page, classes)
        return weasyprint.HTML(string=html, base_url=HERE + "/").render(
            stylesheets=[css], font_config=fonts, image_cache=images)

    # Each part of the book is laid out as a document of its own, numbered on from the part
    # before it (every chapter starts a page anyway); links, bookmarks and the contents span
    # them all once they are joined. The contents are laid out with page numbers as wide as the
    # real ones first, to know where the chapters start.
    entries = [s for c in chapters for s in c.sections]
    if terms:
        entries.append((1, "index", "Предметный указатель"))
    title = render(title_html(options), 1)

    def lay_out_contents(pages):
        """The contents, set a little tighter where that brings their last lines back onto
        the page before."""
        chosen = render(contents_html(entries, pages), 2)
        for level in range(1, TIGHTER_LEVELS + 1):
            if not short_tail(chosen):
                break
            tighter = render(contents_html(entries, pages), 2, f"tighter{level}")
            if len(tighter.pages) < len(chosen.pages):
                return tighter
        return chosen

    contents_pages = len(lay_out_contents({}).pages)
    settled = {}  # chapter: its layout's first page, the body laid out, its style
    settled_parts = {}
    for attempt in range(3):
        parts = []
        page = 2 + contents_pages
        for chapter in chapters:
            if chapter in settled:
                first, html, classes = settled[chapter]
                part = render(html, page, classes) if first != page else settled_parts[chapter]
            else:
                part, html, classes = lay_out_chapter(chapter, render, page)
            settled[chapter] = (page, html, classes)
            settled_parts[chapter] = part
            parts.append(part)
            page += len(part.pages)
        pages = {}
        for number, p in enumerate([p for part in parts for p in part.pages], 2 + contents_pages):
            for anchor in p.anchors:
                pages.setdefault(anchor, number)
        if terms:
            pages["index"] = page
            parts.append(render(index_html(terms, pages, options.terms), page))
        contents = lay_out_contents(pages)
        if len(contents.pages) == contents_pages:
            break
        contents_pages = len(contents.pages)  # the chapters start elsewhere: once more

    book = title.copy([p for part in [title, contents] + parts for p in part.pages])
    if errors.messages:
        fail(options.out, "the typesetting failed: " + "; ".join(errors.messages))
    book.metadata.title = options.title
    book.metadata.lang = "ru"
    # Written beside the book and put in its place only once whole: a failed build leaves the
    # book made before.
    partial = options.out + ".part"
    try:
        book.write_pdf(partial, finisher=open_with_bookmarks)
        os.replace(partial, options.out)
    except BaseException as e:
        try:
            os.remove(partial)
        except OSError:
            pass
        if isinstance(e, OSError):
            fail(options.out, f"cannot write: {e.strerror}")
        raise
    return book


def main(argv):
    parser = argparse.ArgumentParser(description="Typesets Markdown chapters into a PDF book.")
    parser.add_argument("--out", required=True)
    parser.add_argument("--title", required=True)
    parser.add_argument("--subtitle", action="append", default=[],
                        help="a line under the title (given again for each line)")
    parser.add_argument("--terms", help="the index's terms file")
    parser.add_argument("chapters", nargs="+")
    options = parser.parse_args(argv)
    try:
        typeset(options)
    except BookError as e:
        print(f"helpbook: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
