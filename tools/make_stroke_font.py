#!/usr/bin/env python3
"""Builds the stroke font data/small.chr from the public-domain Hershey glyphs.

The programs draw the labels of the vector diagrams with a stroke font in the .CHR layout
(code page 866). This tool converts the Hershey glyphs of Debian's package hershey-fonts-data
into that layout once; the result is committed, so the build does not need the package.

    apt-get install hershey-fonts-data
    tools/make_stroke_font.py                      # writes data/small.chr

Layout written (little-endian):
    0..127      descriptive text, ended by 0x1A and padded with zeros
    128         '+'
    129..130    number of characters n
    131         0
    132         code of the first character
    133..134    offset of the stroke data, counted from byte 128
    135         0
    136         Top: height of the capitals above the baseline (signed, font units)
    137         0 (baseline)
    138         Descender: bottom of the descenders (signed, negative below the baseline)
    139..143    0
    144         n stroke offsets (16 bits, from the start of the stroke data)
    144 + 2n    n advance widths (bytes)
    144 + 3n    stroke data: byte pairs (b1, b2); bit 7 of b1 clear ends a character,
                otherwise x = low 7 bits of b1 and y = low 7 bits of b2 (signed 7-bit),
                bit 7 of b2 set draws a line to (x, y), clear moves to it. y grows upwards.

Glyph sources: Latin letters, digits and punctuation from the simplex set (futural.jhf). The
Hershey Cyrillic sets are drawn with doubled strokes that smear at label sizes, so the
Cyrillic letters are drawn here in the same single-stroke style: the look-alikes of Latin
letters are taken over, the others are laid out below in Hershey units, and most small letters
are small capitals.
"""

import argparse
import math
import os
import struct
import sys

# Hershey units -> font units. The capitals of the Hershey sets are 21 units high; the font
# is meant for small labels, 9 units high.
SCALE = 9.0 / 21.0
# The Hershey baseline (y grows downwards there).
HERSHEY_BASELINE = 9

FIRST_CHAR = 0x20
LAST_CHAR = 0xFF

# The descriptive text at the start of the file (the full acknowledgement of the glyphs'
# origin is in data/small.chr.txt, which goes everywhere the font goes).
HEADER_TEXT = "Stroke font small.chr, code page 866. Glyphs: the Hershey Fonts (see small.chr.txt)."


class Glyph:
    """One glyph in Hershey units: left and right bounds and a list of strokes (point lists)."""

    def __init__(self, left, right, strokes):
        self.left = left
        self.right = right
        self.strokes = strokes

    def copy(self):
        return Glyph(self.left, self.right, [list(s) for s in self.strokes])


def parse_jhf(path):
    """The glyphs of a .jhf file in file order (one glyph per line; long glyphs may wrap)."""
    with open(path, encoding="latin-1") as f:
        text = f.read().replace("\r", "")
    glyphs = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * count and i < len(lines):
            body += lines[i]
            i += 1
        left, right = ord(body[0]) - ord("R"), ord(body[1]) - ord("R")
        strokes, current = [], []
        for k in range(2, 2 * count, 2):
            a, b = body[k], body[k + 1]
            if a == " " and b == "R":
                if current:
                    strokes.append(current)
                current = []
            else:
                current.append((ord(a) - ord("R"), ord(b) - ord("R")))
        if current:
            strokes.append(current)
        glyphs.append(Glyph(left, right, strokes))
    return glyphs


def by_ascii(glyphs):
    """Maps the glyphs of a 96-glyph set to the ASCII codes 32..127."""
    return {32 + i: g for i, g in enumerate(glyphs)}


def centre_x(glyph):
    return (glyph.left + glyph.right) / 2.0


def ellipse(cx, cy, rx, ry, n=20):
    """A closed polygon approximating an ellipse, starting at its top."""
    pts = [(round(cx + rx * math.sin(2 * math.pi * i / n)), round(cy - ry * math.cos(2 * math.pi * i / n)))
           for i in range(n)]
    return pts + [pts[0]]


def dot(x, y):
    """A dot of two units around (x, y)."""
    return [(x - 1, y - 1), (x + 1, y - 1), (x + 1, y + 1), (x - 1, y + 1), (x - 1, y - 1)]


def diaeresis(glyph, y, spread=3):
    """Two dots above the glyph, centred at height y."""
    c = round(centre_x(glyph))
    return [dot(c - spread, y), dot(c + spread, y)]


def breve(glyph, top, half=4):
    """A breve above the glyph, its tips at height top."""
    c = round(centre_x(glyph))
    return [[(c - half, top), (c - half + 1, top + 2), (c - 1, top + 3), (c + 1, top + 3),
             (c + half - 1, top + 2), (c + half, top)]]


def with_strokes(base, extra):
    g = base.copy()
    g.strokes += extra
    return g


def mirrored(glyph):
    """The glyph mirrored left to right within its bounds."""
    s = glyph.left + glyph.right
    return Glyph(glyph.left, glyph.right, [[(s - x, y) for x, y in st] for st in glyph.strokes])


def small_of(glyph):
    """The small letter of a capital: squeezed to the x-height (parts below the baseline and
    the bounds stay in place vertically) and slightly narrowed."""

    def y_of(y):
        return y if y > HERSHEY_BASELINE else round(HERSHEY_BASELINE - (HERSHEY_BASELINE - y) * 2 / 3)

    def x_of(x):
        return round(x * 0.85)

    return Glyph(x_of(glyph.left), x_of(glyph.right),
                 [[(x_of(x), y_of(y)) for x, y in s] for s in glyph.strokes])


def cyrillic_capitals(latin):
    """The capitals of code page 866 in the style of the simplex Latin set (Hershey units:
    y downwards, baseline 9, capital top -12)."""
    g = {}
    same = {"А": "A", "В": "B", "Е": "E", "К": "K", "М": "M", "Н": "H", "О": "O", "Р": "P",
            "С": "C", "Т": "T", "Х": "X"}
    for cyr, lat in same.items():
        g[cyr] = latin[ord(lat)].copy()
    bowl_right = [(-7, -2), (2, -2), (5, -1), (6, 0), (7, 2), (7, 5), (6, 7), (5, 8), (2, 9), (-7, 9)]
    g["Б"] = Glyph(-11, 10, [[(-7, -12), (-7, 9)], [(-7, -12), (7, -12)], bowl_right])
    g["Г"] = Glyph(-10, 8, [[(-6, -12), (-6, 9)], [(-6, -12), (7, -12)]])
    g["Д"] = Glyph(-12, 12, [[(-4, -12), (-5, -1), (-6, 5), (-8, 9)], [(-4, -12), (7, -12), (7, 9)],
                             [(-10, 13), (-10, 9), (9, 9), (9, 13)]])
    g["Ж"] = Glyph(-12, 12, [[(0, -12), (0, 9)], [(-9, -12), (0, -2), (9, -12)], [(-10, 9), (0, -2), (10, 9)]])
    g["З"] = Glyph(-10, 10, [[(-6, -9), (-4, -11), (-1, -12), (2, -12), (5, -11), (6, -9), (6, -6), (5, -4),
                              (2, -2), (-2, -2)],
                             [(2, -2), (5, -1), (7, 1), (7, 5), (5, 8), (2, 9), (-2, 9), (-5, 8), (-7, 6)]])
    g["И"] = Glyph(-11, 11, [[(-7, -12), (-7, 9)], [(7, -12), (7, 9)], [(7, -12), (-7, 9)]])
    g["Й"] = with_strokes(g["И"], breve(g["И"], -17))
    g["Л"] = Glyph(-11, 11, [[(-4, -12), (-5, -1), (-6, 5), (-7, 8), (-8, 9), (-10, 9)],
                             [(-4, -12), (7, -12), (7, 9)]])
    g["П"] = Glyph(-11, 11, [[(-7, 9), (-7, -12), (7, -12), (7, 9)]])
    g["У"] = Glyph(-10, 10, [[(-7, -12), (0, 3)], [(7, -12), (-1, 6), (-3, 8), (-5, 9), (-7, 9)]])
    g["Ф"] = Glyph(-11, 11, [[(0, -12), (0, 9)], ellipse(0, -2, 8, 6)])
    g["Ц"] = Glyph(-11, 12, [[(-7, -12), (-7, 9), (9, 9), (9, 13)], [(7, -12), (7, 9)]])
    g["Ч"] = Glyph(-11, 10, [[(-6, -12), (-6, -6), (-5, -3), (-3, -2), (0, -2), (3, -3), (6, -5)],
                             [(6, -12), (6, 9)]])
    g["Ш"] = Glyph(-13, 13, [[(-9, -12), (-9, 9), (9, 9), (9, -12)], [(0, -12), (0, 9)]])
    g["Щ"] = Glyph(-13, 14, [[(-9, -12), (-9, 9), (11, 9), (11, 13)], [(9, -12), (9, 9)], [(0, -12), (0, 9)]])
    g["Ь"] = Glyph(-11, 10, [[(-7, -12)] + bowl_right[::-1]])
    g["Ъ"] = Glyph(-12, 10, [[(-9, -12), (-5, -12)] + [(x + 2, y) for x, y in bowl_right[::-1]]])
    g["Ы"] = Glyph(-11, 13, [[(-7, -12)] + [(x, y) if x <= -7 else (x - 3, y) for x, y in bowl_right[::-1]],
                             [(9, -12), (9, 9)]])
    c = latin[ord("C")]
    g["Э"] = with_strokes(mirrored(c), [[(-3, -2), (7, -2)]])
    g["Є"] = with_strokes(c, [[(-7, -2), (3, -2)]])
    g["Ю"] = Glyph(-12, 13, [[(-9, -12), (-9, 9)], [(-9, -2), (-4, -2)], ellipse(3, -1.5, 7, 10.5)])
    g["Я"] = Glyph(-11, 10, [[(6, -12), (6, 9)],
                             [(6, -12), (-3, -12), (-6, -11), (-7, -10), (-8, -8), (-8, -5), (-7, -3),
                              (-6, -2), (-3, -1), (6, -1)],
                             [(-1, -1), (-8, 9)]])
    g["Ё"] = with_strokes(g["Е"], diaeresis(g["Е"], -15))
    g["Ї"] = with_strokes(latin[ord("I")], diaeresis(latin[ord("I")], -15, 2))
    g["Ў"] = with_strokes(g["У"], breve(g["У"], -17))
    return g


def cyrillic_smalls(latin, capitals):
    """The small letters: the Latin look-alikes, б and ф of their own, the rest small capitals."""
    g = {}
    same = {"а": "a", "е": "e", "о": "o", "р": "p", "с": "c", "у": "y", "х": "x"}
    for cyr, lat in same.items():
        g[cyr] = latin[ord(lat)].copy()
    for cap in "ВГДЖЗИКЛМНПТЦЧШЩЪЫЬЭЮЯЄ":
        g[cap.lower()] = small_of(capitals[cap])
    o = latin[ord("o")]
    g["б"] = with_strokes(o, [[(-6, 2), (-6, -4), (-5, -8), (-3, -10), (0, -11), (5, -12)]])
    g["ф"] = Glyph(-10, 10, [[(0, -12), (0, 16)], ellipse(0, 2, 7, 7)])
    g["й"] = with_strokes(g["и"], breve(g["и"], -12, 3))
    g["ё"] = with_strokes(g["е"], diaeresis(g["е"], -9))
    i = latin[ord("i")]
    dotless = Glyph(i.left, i.right, [s for s in i.strokes if min(y for _, y in s) > -7])
    g["ї"] = with_strokes(dotless, diaeresis(dotless, -9, 2))
    g["ў"] = with_strokes(g["у"], breve(g["у"], -12, 3))
    return g


def build_glyphs(hershey_dir):
    latin = by_ascii(parse_jhf(os.path.join(hershey_dir, "futural.jhf")))
    out = {code: latin[code].copy() for code in range(0x20, 0x7F)}
    capitals = cyrillic_capitals(latin)
    letters = dict(capitals)
    letters.update(cyrillic_smalls(latin, capitals))
    for code in range(0x80, 0x100):
        ch = bytes([code]).decode("cp866")
        if ch in letters:
            out[code] = letters[ch]
    # Degree sign, middle dots and the no-break space.
    out[0xF8] = Glyph(-5, 5, [ellipse(0, -9, 3, 3, 8)])
    out[0xF9] = Glyph(-4, 4, [dot(0, 0)])
    out[0xFA] = Glyph(-4, 4, [dot(0, 0)])
    out[0xFF] = latin[0x20].copy()
    return out


def to_font_units(glyph):
    """The glyph's strokes in font units (x from the left bound, y upwards) and its width."""

    def fx(x):
        return int(round((x - glyph.left) * SCALE))

    def fy(y):
        return int(round((HERSHEY_BASELINE - y) * SCALE))

    strokes = []
    for s in glyph.strokes:
        pts = []
        for x, y in s:
            p = (fx(x), fy(y))
            if not pts or pts[-1] != p:
                pts.append(p)
        if len(pts) == 1:
            # A dot that shrank to one point: a one-unit dash keeps it visible.
            pts.append((pts[0][0] + 1, pts[0][1]))
        strokes.append(pts)
    return strokes, int(round((glyph.right - glyph.left) * SCALE))


def encode_strokes(strokes):
    data = bytearray()
    for s in strokes:
        for i, (x, y) in enumerate(s):
            if not -64 <= x <= 63 or not -64 <= y <= 63:
                raise ValueError("stroke point out of range: %r" % ((x, y),))
            data.append(0x80 | (x & 0x7F))
            data.append((0x80 if i > 0 else 0) | (y & 0x7F))
    data += b"\x00\x00"
    return data


def build_font(glyphs):
    n = LAST_CHAR - FIRST_CHAR + 1
    offsets, widths, strokes = [], [], bytearray()
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        offsets.append(len(strokes))
        g = glyphs.get(code)
        if g is None:
            widths.append(0)
            strokes += b"\x00\x00"
            continue
        pts, width = to_font_units(g)
        widths.append(width)
        strokes += encode_strokes(pts)
    top = int(round(21 * SCALE))
    # The lowest point of the small Latin letters with descenders.
    descender = min(y for c in "gjpqy" for s in to_font_units(glyphs[ord(c)])[0] for _, y in s)
    if len(strokes) > 0xFFFF:
        raise ValueError("stroke data too large")

    text = HEADER_TEXT.encode("ascii") + b"\x1a"
    header = text + b"\x00" * (128 - len(text))
    stroke_offset = 16 + 3 * n
    header += struct.pack("<BHBBHBbBb5x", ord("+"), n, 0, FIRST_CHAR, stroke_offset, 0, top, 0, descender)
    header += b"".join(struct.pack("<H", o) for o in offsets)
    header += bytes(widths)
    assert len(header) == 128 + stroke_offset
    return header + bytes(strokes)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--hershey-dir", default="/usr/share/hershey-fonts")
    ap.add_argument("--out", default=os.path.join(here, "..", "data", "small.chr"))
    args = ap.parse_args()
    data = build_font(build_glyphs(args.hershey_dir))
    with open(args.out, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (os.path.normpath(args.out), len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
