#!/usr/bin/python3
"""Typesets a user manual written as Markdown chapters into a PDF book.

The chapters become HTML through cmark-gfm; this driver joins them into one document (title
page, contents, chapters, index of terms) and WeasyPrint lays it out on A4 pages by the rules of
book.css beside it: headings kept with what follows, pictures with their captions and with the
sentence that introduces them, table rows whole, running heads, bookmarks from the headings,
links from the contents.

    helpbook.py --out BOOK.pdf --title TEXT [--subtitle TEXT] [--terms FILE] CHAPTER.md...

Run by the build with the interpreter WeasyPrint itself runs on. Any fault in the sources stops
it with the file and line to mend; the book is replaced only once it is whole.
"""

import argparse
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
SHORT_TAIL_LINES = 4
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
        self.section_text = []  # (anchor, text) of each part a contents entry leads to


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
    lay_out_pictures(section, os.path.dirname(os.path.abspath(path)), path)
    keep_leads_with_what_they_introduce(section)

    # Headings get anchors; # and ## lead the contents, and the text under each is where the
    # index finds its terms.
    counts = [0, 0, 0]
    current = None
    texts = {}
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
                current = anchor
                texts[current] = []
        if current:
            texts[current] += [element.text or "", element.get("alt", ""), element.tail or ""]
    chapter.section_text = [(a, " ".join(t)) for a, t in texts.items()]
    for element in section.iter():
        for attribute in ("data-sourcepos", "data-size"):
            element.attrib.pop(attribute, None)
    return chapter


# --- Index of terms -----------------------------------------------------------------------------


class Term:
    def __init__(self, name, stems, line):
        self.name = name
        self.stems = stems
        self.line = line
        self.anchors = []  # sections where it appears, in book order


def read_terms(path):
    """The terms file: one term a line, `Term = stem; stem` (a stem is the beginning of a word
    the term is found by in the text, in any case, or of several words in a row, e.g. `бинарн
    вход` for «бинарные входы», «бинарного входа»; without stems the term itself), lines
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
        name, _, stems = line.partition("=")
        name = name.strip()
        stems = [s.strip() for s in stems.split(";") if s.strip()] or [name]
        if not name:
            fail(f"{path}:{number}", "a term has no name")
        if name.lower() in seen:
            fail(f"{path}:{number}", f"«{name}» stands twice")
        seen.add(name.lower())
        terms.append(Term(name, stems, number))
    return terms


def term_pattern(stems):
    """Words starting with any of `stems` (each one or more word beginnings in a row)."""
    words = [r"\w*\s+".join(re.escape(word) for word in stem.split()) for stem in stems]
    return re.compile(r"(?<!\w)(?:" + "|".join(words) + ")", re.IGNORECASE)


def find_terms(terms, chapters, path):
    """Where each term appears: the sections (or a chapter's text before its first section)
    whose text has words starting with one of its stems."""
    for term in terms:
        pattern = term_pattern(term.stems)
        for chapter in chapters:
            for anchor, text in chapter.section_text:
                if pattern.search(text):
                    term.anchors.append(anchor)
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


def index_html(terms, pages):
    """The index: terms in alphabetical order under their initial letters, each with the pages
    of the sections it appears in, every page once, each a link to the first such section."""
    out = ['<section class="index"><h1 id="index">Предметный указатель</h1><div class="entries">']
    group = None
    for term in sorted(terms, key=lambda t: sort_key(t.name)):
        if index_group(term.name) != group:
            if group is not None:
                out.append("</ul>")
            group = index_group(term.name)
            out.append(f'<p class="letter">{escape(group)}</p><ul>')
        links = []
        shown = set()
        for anchor in term.anchors:
            page = pages[anchor]
            if page not in shown:
                shown.add(page)
                links.append(f'<a href="#{anchor}">{page}</a>')
        out.append(f"<li>{escape(term.name)}, {', '.join(links)}</li>")
    if group is not None:
        out.append("</ul>")
    out.append("</div></section>")
    return "\n".join(out)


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
    if options.subtitle:
        parts.append(f'<p class="subtitle">{escape(options.subtitle)}</p>')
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


class EngineErrors(logging.Handler):
    """The errors WeasyPrint reports while it goes on (a picture or font it cannot load is left
    out of the book): collected, to stop the build."""

    def __init__(self):
        super().__init__(logging.ERROR)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def typeset(options):
    chapters = [read_chapter(n, path) for n, path in enumerate(options.chapters, 1)]
    terms = read_terms(options.terms) if options.terms else []
    if terms:
        find_terms(terms, chapters, options.terms)

    # The sources are whole: the engine (slow to load) only now.
    import weasyprint
    from weasyprint.text.fonts import FontConfiguration

    errors = EngineErrors()
    logging.getLogger("weasyprint").addHandler(errors)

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
    contents_pages = len(render(contents_html(entries, {}), 2).pages)
    for attempt in range(3):
        parts = []
        page = 2 + contents_pages
        for chapter in chapters:
            html = ET.tostring(chapter.body, encoding="unicode", method="html")
            part = render(html, page)
            # Last lines alone on a page are brought back by setting the chapter a little
            # tighter, where that does it.
            for level in range(1, TIGHTER_LEVELS + 1):
                if not short_tail(part):
                    break
                tighter = render(html, page, f"tighter{level}")
                if len(tighter.pages) < len(part.pages):
                    part = tighter
                    break
            parts.append(part)
            page += len(part.pages)
        pages = {}
        for number, p in enumerate([p for part in parts for p in part.pages], 2 + contents_pages):
            for anchor in p.anchors:
                pages.setdefault(anchor, number)
        if terms:
            pages["index"] = page
            parts.append(render(index_html(terms, pages), page))
        contents = render(contents_html(entries, pages), 2)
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
        book.write_pdf(partial)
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
    parser.add_argument("--subtitle", default="")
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
