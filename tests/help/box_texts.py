#!/usr/bin/python3
"""The texts a program shows in its message boxes, found in its C++ sources, and the parts of
them its manual's messages chapters leave out.

    box_texts.py PROGRAM ROOT CHAPTERS_FOLDER SOURCE [SOURCE ...]

SOURCE is a folder or a file of the program's sources, relative to ROOT. A box text is found
from the text argument of every message box (ShowError, ShowWarning, ShowInfo, AskQuestion,
ShowMessageBox): its string literals and what reaches it, followed a few steps (DEPTH) back
through the sources —
- the constants it names and what the program's own functions it calls return (a member
  function's only when its name ends in "Text", as the text builders' names do);
- what its function gives a local it names (`text = …`, `text += …`, `r.Messages.push_back(…)`,
  snprintf into it, the list a range-for takes it from), but not a local of a number type;
- what every call of its function gives a parameter it names;
- for a caught exception's what(), the texts every throw of its class and the classes derived
  from it gives, in the program's words: a text without a Cyrillic letter is a reader's note
  that its caller turns into the file's message.
Names of files, folders and edits (PLACEHOLDERS) are not followed: the manual writes them as
placeholders. Besides, the texts the program gives the members a result carries to its boxes
(CARRIERS: `r.Messages.push_back(…)`, `Error = …`) count as box texts.

A text built from parts counts by its fixed parts: each literal, cut at its line breaks and
printf conversions, is one part, and the manual writes the variable parts as placeholders
(«Значения файла <имя> не приняты:»). Every part with a letter must stand, as whole words,
inside a «…» quote of the messages chapters (`*messages.md`), or be one of the deliberate
exceptions (NOT_IN_BOOK: texts no box of the program shows). A box whose text the check cannot
follow to a literal must be in FORWARDED, which says where its text comes from.
"""

import collections
import glob
import os
import re
import sys

BOX_CALLS = ("ShowError", "ShowWarning", "ShowInfo", "AskQuestion", "ShowMessageBox")
CARRIERS = ("Messages", "Warnings", "Errors", "Error", "Message")
# How many calls and assignments deep a box's text is followed.
DEPTH = 4

KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "throw",
            "static_cast", "dynamic_cast", "reinterpret_cast", "const_cast", "new", "delete",
            "operator", "case", "else", "do"}

# The parts of texts the check finds that no box of the program shows, each a pattern the
# whole part matches, with its reason: for both programs ("*") and for one.
NOT_IN_BOOK = {
    "*": [
        (r"[A-Z]{3}|[a-z]{3}", "file extensions and the tags of own files' headers: a message "
         "names the file itself"),
        (r"V(\d+\.\d+)?", "an own file's version, which the manual writes as <версия>"),
        (r"(DUZU|Data of|List of) .*|General object",
         "the titles in own files' headers, which no message shows"),
        (r"NAN|INF", "how a number that is not finite is shown"),
    ],
    "duzu": [
        (r"Симметрические составляющие определяются для 3-х или 6-и координат|"
         r"Мощности определяются для 6-и координат|Отсутствует аналоговой сигнал|"
         r"Не правильно заданы входные параметры|Не правильно выбран диапазон|"
         r"Не правильно задан временной диапазон",
         "the analysis tools of the record windows: the test system's result oscillogram "
         "offers only the range, the values and the time measurement"),
        (r"Недопустимый порядок вейвлета|Длина сигнала не может быть меньше длины фильтра|"
         r"Длина восстановленного сигнала не соответствует исходному",
         "the wavelet filter of the record windows, which reading a channel for a recorded "
         "waveform does not use"),
    ],
    "mirvas": [],
}

# Boxes whose text comes from elsewhere than their argument (file, argument as written): the
# members whose texts they show, found where the program gives them (none: the text is not
# the program's own).
FORWARDED = {
    # The edits' results list their messages; the edit functions are more calls deep than the
    # check follows.
    ("testsys/modules/mrzs/ui/FormMRZCSettings.cpp", "m"): ("Messages",),
    ("testsys/modules/relays/ui/FormDiffReleHandlers.cpp", "m"): ("Messages",),
    ("testsys/modules/relays/ui/FormOvercurrentHandlers.cpp", "m"): ("Messages",),
    ("testsys/regimes/ui/FormBuildHarmonic.cpp", "m"): ("Messages",),
    # What the test set says about itself ("Справка → Об устройстве...").
    ("testsys/app/main.cpp", "text"): (),
    # The line-error handler's lambda shows the link's two port texts.
    ("testsys/shell/DataModuleCom.cpp", "text"): ("ComPortErrorText", "ComPortBreakText"),
    # A record reader's result and a flash download say what failed in their Error.
    ("oscillograph/FileHeadRecord.cpp", "result . Error"): ("Error",),
    ("oscillograph/flash/FlashCommands.cpp", "flash . Error"): ("Error",),
}

Token = collections.namedtuple("Token", "kind value pos")


TOKENS = re.compile(r"""
    (?P<skip> ^[ \t]*\#(?:\\\n|[^\n])*      # a preprocessor line
            | //[^\n]* | /\*.*?\*/             # comments
            | (?:u8|u|U|L)?'(?:\\.|[^'\\\n])*' )  # a character
  | (?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<raw>.*?)\)(?P=delim)"
  | (?:u8|u|U|L)?"(?P<str>(?:\\.|[^"\\\n])*)"
  | (?P<id>[^\W\d]\w*)
  | (?P<num>\d[\w.']*)
  | (?P<p>::|->|==|!=|\+=|-=|<=|>=|&&|\|\||\|=|&=|\S)
""", re.M | re.S | re.X)


def lex(text):
    """The tokens of C++ source `text`: ("id", name), ("num", text), ("str", the literal with
    its escapes resolved, literals that follow one another joined) and ("p", punctuation).
    Comments, character literals and preprocessor lines are left out."""
    out = []
    for m in TOKENS.finditer(text):
        kind = m.lastgroup
        if kind == "skip":
            continue
        if kind in ("raw", "str"):
            value = m.group(kind)
            if kind == "str":
                value = re.sub(r"(?:\\x[0-9A-Fa-f]{2})+", lambda e: bytes.fromhex(
                    e.group().replace("\\x", "")).decode("utf-8", "replace"), value)
                value = re.sub(r"\\(.)", lambda e: {"n": "\n", "t": "\t"}.get(e.group(1),
                                                                             e.group(1)), value)
            if out and out[-1].kind == "str":
                out[-1] = Token("str", out[-1].value + value, out[-1].pos)
            else:
                out.append(Token("str", value, m.start()))
        else:
            out.append(Token(kind, m.group(kind), m.start()))
    return out


class Source:
    """One source file: its tokens, the matching bracket of each bracket, its function
    bodies."""

    def __init__(self, path, text):
        self.path = path
        self.text = text
        self.tokens = lex(text)
        self.match = {}
        stack = []
        for k, t in enumerate(self.tokens):
            if t.kind == "p" and t.value in "([{":
                stack.append(k)
            elif t.kind == "p" and t.value in ")]}" and stack:
                self.match[stack.pop()] = k
        self.functions = {}  # the name token of a definition → (body start, body end)
        self.params = {}  # the name token of a definition → its parameters' names
        toks = self.tokens
        for k, t in enumerate(toks[:-1]):
            if t.kind != "id" or t.value in KEYWORDS or toks[k + 1].value != "(" or \
                    k > 0 and toks[k - 1].value in (".", "->", "=", "(", ",", "!", "return"):
                continue
            j = self.match.get(k + 1, len(toks)) + 1
            while j < len(toks) and toks[j].value in ("const", "noexcept", "override", "final",
                                                       "&", "&&", "mutable"):
                j += 1
            if j < len(toks) and toks[j].value in ("->", ":"):  # trailing type, initialisers
                while j + 1 < len(toks) and toks[j].value not in ("{", ";"):
                    j = self.match.get(j + 1, j) + 1 if toks[j + 1].value in "({" and \
                        toks[j].kind == "id" else j + 1
            if j < len(toks) and toks[j].value == "{" and j in self.match:
                self.functions[k] = (j, self.match[j])
                self.params[k] = []
                for a, b in self.arguments(k + 1):
                    names = [x.value for x in toks[a:b] if x.kind == "id"]
                    if "=" in (x.value for x in toks[a:b]):
                        names = [x.value for x in toks[a:b][:[x.value for x in toks[a:b]]
                                                            .index("=")] if x.kind == "id"]
                    self.params[k].append(names[-1] if names else None)

    def line(self, k):
        return self.text.count("\n", 0, self.tokens[k].pos) + 1

    def function_around(self, k):
        """The name token of the innermost function whose body holds token `k`, or None."""
        best = None
        for name, (start, end) in self.functions.items():
            if start < k < end and (best is None or start > self.functions[best][0]):
                best = name
        return best

    def body_around(self, k):
        """The innermost function body (start, end) that holds token `k`, or None."""
        name = self.function_around(k)
        return None if name is None else self.functions[name]

    def statement_end(self, k, limit=None, stops=(";", "}")):
        """Where the expression from token `k` ends: at the first of `stops` outside brackets
        (or a closing bracket it did not open), at `limit` at the latest."""
        limit = len(self.tokens) if limit is None else limit
        while k < limit and self.tokens[k].value not in stops + (")", "]", "}"):
            if self.tokens[k].value in ("(", "[", "{") and k in self.match:
                k = self.match[k]
            k += 1
        return k

    def arguments(self, open_paren):
        """The token ranges of the arguments of the call whose '(' is at `open_paren`."""
        close = self.match.get(open_paren, open_paren)
        out, depth, item = [], 0, open_paren + 1
        for k in range(open_paren + 1, close):
            v = self.tokens[k].value if self.tokens[k].kind == "p" else None
            depth += v in ("(", "[", "{")
            depth -= v in (")", "]", "}")
            if v == "," and depth == 0:
                out.append((item, k))
                item = k + 1
        if item < close:
            out.append((item, close))
        return out

    def local_expressions(self, function, name):
        """What the body of `function` gives its local `name`: assignments to it or to its
        members (`name.Text = …`), what it adds to it, printf into it, the list a range-for
        takes it from."""
        toks = self.tokens
        start, end = self.functions[function]
        out = []
        for k in range(start + 1, end):
            if toks[k].value != name or toks[k].kind != "id" or \
                    toks[k - 1].value in (".", "->", "::"):
                continue
            j = k
            while toks[j + 1].value == "." and toks[j + 2].kind == "id" and \
                    toks[j + 3].value != "(":
                j += 2
            out += self.given(j)
            if toks[k - 1].value == "(" and toks[k - 2].value == "snprintf":
                out += self.arguments(k - 1)[2:3]
            if toks[k + 1].value == ":":  # for (… name : list)
                out.append((k + 2, self.statement_end(k + 2)))
        return out

    def declared_as(self, function, name):
        """The type word before the declaration of `name` in `function` (its parameters or
        its body), or None."""
        toks = self.tokens
        start = function + 2
        for k in range(start, self.functions[function][1]):
            if toks[k].value == name and toks[k].kind == "id" and toks[k - 1].kind == "id" and \
                    toks[k - 1].value not in KEYWORDS and toks[k - 2].value not in (".", "->"):
                return toks[k - 1].value
        return None

    def caught(self, function, name):
        """The class of the exception `name` where `function` catches it as `name`, or
        None."""
        toks = self.tokens
        start, end = self.functions[function]
        for k in range(start, end):
            if toks[k].value == "catch" and toks[k + 1].value == "(":
                names = [t.value for t in toks[k + 2:self.match.get(k + 1, k)] if t.kind == "id"]
                if len(names) >= 2 and names[-1] == name:
                    return names[-2]
        return None

    def given(self, k):
        """The expressions the statement at name token `k` gives that name: `k = …`,
        `k += …`, `k.push_back(…)` and the like."""
        toks = self.tokens
        if k + 1 >= len(toks):
            return []
        nxt = toks[k + 1].value
        if nxt in ("=", "+=") and toks[k + 1].kind == "p":
            return [(k + 2, self.statement_end(k + 2))]
        if nxt == "." and k + 3 < len(toks) and toks[k + 3].value == "(" and toks[k + 2].value in (
                "push_back", "emplace_back", "append", "assign", "insert"):
            return self.arguments(k + 3)
        return []


class Program:
    """The sources under one program's folders and the box texts in them."""

    def __init__(self, root, folders):
        self.sources = []
        for folder in folders:
            paths = glob.glob(os.path.join(root, folder, "**", "*.*"), recursive=True)
            for path in sorted(paths) or [os.path.join(root, folder)]:
                if path.endswith((".cpp", ".h")):
                    with open(path, encoding="utf-8") as f:
                        self.sources.append(Source(os.path.relpath(path, root), f.read()))
        self.functions = collections.defaultdict(list)  # name → [(source, body)]
        self.calls = collections.defaultdict(list)  # name → [(source, its '(')]
        self.constants = collections.defaultdict(list)  # name → [(source, start, end)]
        self.throws = collections.defaultdict(list)  # class → [(source, its '(')]
        self.bases = collections.defaultdict(set)  # class → the classes derived from it
        self.memo = {}
        for s in self.sources:
            toks = s.tokens
            for k, body in s.functions.items():
                self.functions[toks[k].value].append((s, body))
            for k, t in enumerate(toks[:-2]):
                nxt = toks[k + 1].value
                if t.kind == "id" and nxt == "(" and k not in s.functions:
                    self.calls[t.value].append((s, k + 1))
                if t.kind == "id" and nxt == "=" and s.function_around(k) is None:
                    end = s.statement_end(k + 2, stops=(";", ","))
                    if any(x.kind == "str" for x in toks[k + 2:end]):
                        self.constants[t.value].append((s, k + 2, end))
                if t.value == "throw" and toks[k + 2].value in ("(", "{"):
                    self.throws[nxt].append((s, k + 2))
                if t.value in ("class", "struct") and toks[k + 2].value == ":":
                    j = k + 3
                    while j < len(toks) and toks[j].value not in ("{", ";"):
                        self.bases[toks[j].value].add(nxt)
                        j += 1

    def exception_texts(self, cls, depth):
        """What the throws of `cls` and of the classes derived from it say, in the program's
        own words: a text without a Cyrillic letter is a reader's note that its caller turns
        into the file's read error."""
        family, todo = set(), [cls]
        while todo:
            c = todo.pop()
            if c not in family:
                family.add(c)
                todo.extend(self.bases.get(c, ()))
        if cls in ("exception", "runtime_error"):
            family = set(self.throws)
        out = []
        for c in sorted(family):
            for s, paren in self.throws.get(c, []):
                for a, b in s.arguments(paren):
                    out += [x for x in self.texts(s, a, b, depth + 1) if CYRILLIC.search(x)]
        return out

    def texts(self, source, start, end, depth=0, entered=False):
        """The literals that reach tokens start..end of `source`: its own, what the program's
        functions it calls return (a member function's only when its name ends in "Text"),
        what its function gives the locals it names (not those of a number type), what a
        caught exception it names says, and the constants it names; and, unless the tokens
        are in a function `entered` through its call (where the call's own arguments count),
        what the calls of its function give a parameter it names."""
        key = (source.path, start, end, depth, entered)
        if key not in self.memo:
            self.memo[key] = []  # a text that reaches itself adds nothing
            self.memo[key] = self._texts(source, start, end, depth, entered)
        return self.memo[key]

    def _texts(self, source, start, end, depth, entered):
        toks = source.tokens
        out = []
        for k in range(start, end):
            t = toks[k]
            if t.kind == "str":
                out.append(t.value)
            if t.kind != "id" or t.value in KEYWORDS or depth >= DEPTH:
                continue
            member = k > 0 and toks[k - 1].value in (".", "->", "::")
            if k + 1 < len(toks) and toks[k + 1].value == "(" and t.value in self.functions and \
                    (not member or t.value.endswith("Text")):
                for s, (body_start, body_end) in self.functions[t.value]:
                    for r in range(body_start, body_end):
                        if s.tokens[r].value == "return" and s.tokens[r].kind == "id":
                            out += self.texts(s, r + 1, s.statement_end(r + 1, body_end),
                                              depth + 1, True)
                continue
            if member or t.value in PLACEHOLDERS:
                continue
            function = source.function_around(k)
            if function is not None:
                if source.declared_as(function, t.value) in NUMBERS:
                    continue
                local = source.local_expressions(function, t.value)
                caught = source.caught(function, t.value)
                params = source.params[function]
                if local:
                    for a, b in local:
                        out += self.texts(source, a, b, depth + 1, entered)
                    continue
                if caught:  # what it says, or its reason where it is handed on whole
                    said = toks[k + 1].value == "." and toks[k + 2].value == "what"
                    if said or caught not in ("exception", "runtime_error"):
                        out += self.exception_texts(caught, depth)
                    continue
                if t.value in params:
                    if not entered:
                        index = params.index(t.value)
                        for s, paren in self.calls.get(toks[function].value, []):
                            args = s.arguments(paren)
                            if index < len(args):
                                out += self.texts(s, *args[index], depth + 1)
                    continue
            for s, a, b in self.constants.get(t.value, []):
                out += self.texts(s, a, b, depth + 1)
        return out

    def boxes(self):
        """Every box: (file, line, its text argument as written, the literals that reach
        it)."""
        out = []
        for s in self.sources:
            if s.path.startswith(os.path.join("platform", "MessageService")):
                continue
            toks = s.tokens
            for k, t in enumerate(toks[:-1]):
                box = t.value in BOX_CALLS or t.value == "Show" and k >= 4 and \
                    toks[k - 4].value == "Messages"
                if t.kind != "id" or not box or toks[k + 1].value != "(" or k in s.functions:
                    continue
                args = s.arguments(k + 1)
                if args:
                    a, b = args[0]
                    written = " ".join(repr(x.value) if x.kind == "str" else x.value
                                       for x in toks[a:b])
                    out.append((s.path, s.line(k), written, self.texts(s, a, b)))
        return out

    def carried(self, members):
        """What the program gives the `members` (`x.Member = …`, `Member.push_back(…)`),
        anywhere: (file, line, member, literals)."""
        out = []
        for s in self.sources:
            toks = s.tokens
            for k, t in enumerate(toks[:-1]):
                if t.kind == "id" and t.value in members:
                    for a, b in s.given(k):
                        out.append((s.path, s.line(k), t.value, self.texts(s, a, b)))
        return out


# Names that hold the name of a file, folder or thing a text names, or the edit a value was
# typed in: the manual writes them as placeholders (<имя>, <папка>, <значение>), and where the
# program takes them from does not matter.
PLACEHOLDERS = {"path", "fileName", "FileName", "folder", "shownName", "name", "Path", "edit"}
# The types of locals and parameters that carry no text.
NUMBERS = {"bool", "char16_t", "double", "float", "int", "int16_t", "int32_t", "int64_t", "long",
           "short", "size_t", "uint16_t", "uint32_t", "uint64_t", "uint8_t", "unsigned"}
CYRILLIC = re.compile("[А-Яа-яЁёІіЇїЄєҐґ]")


def text_parts(literal):
    """The parts of a literal a manual quotes: cut at line breaks and printf conversions,
    white space squeezed, without the punctuation and brackets at their ends; only parts with
    a letter."""
    out = []
    for piece in re.split(r"\n|%[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:l|ll|z|h)?[diufFeEgGxXsc]",
                          literal):
        piece = re.sub(r"\s+", " ", piece).strip(" .,;:!?<>()[]-–—=+/\\\"'|")
        if re.search(r"[^\W\d_]", piece):
            out.append(piece)
    return out


def chapter_quotes(folder):
    """The «…» quotes of the messages chapters in `folder` (nested quotes kept whole),
    Markdown's escapes resolved and white space squeezed."""
    out = []
    for path in sorted(glob.glob(os.path.join(folder, "*messages.md"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        depth, start = 0, 0
        for i, c in enumerate(text):
            if c == "«":
                depth += 1
                if depth == 1:
                    start = i + 1
            elif c == "»" and depth:
                depth -= 1
                if depth == 0:
                    quote = re.sub(r"\\(.)", r"\1", text[start:i])
                    out.append(re.sub(r"\s+", " ", quote).strip())
    return out


def has_words(text, part):
    """Whether `part` stands in `text` with no letter or digit glued to either end."""
    return re.search(r"(?<![\w])" + re.escape(part) + r"(?![\w])", text) is not None


def missing(program, found, quotes):
    """The parts of `found` ((file, line, what, literals) items) that no quote has and the
    book does not except, one line each with the first place they come from."""
    excepted = [p for p, _ in NOT_IN_BOOK["*"] + NOT_IN_BOOK.get(program, [])]
    out, seen = [], set()
    for path, line, what, literals in found:
        for literal in literals:
            for part in text_parts(literal):
                if part in seen or any(re.fullmatch(p, part) for p in excepted):
                    continue
                seen.add(part)
                if not any(has_words(q, part) for q in quotes):
                    out.append(f"{path}:{line}: «{part}» ({what})")
    return out


def check(program, root, chapters, folders):
    """What a reader of `program`'s messages chapters would not find, one line each."""
    sources = Program(root, folders)
    boxes = sources.boxes()
    problems = [f"{path}:{line}: a box shows «{written}», which the check cannot follow; "
                "follow it or say in FORWARDED where it comes from"
                for path, line, written, literals in boxes
                if not literals and (path, written) not in FORWARDED]
    members = set(CARRIERS)
    for names in FORWARDED.values():
        members.update(names)
    problems += missing(program, boxes + sources.carried(members), chapter_quotes(chapters))
    return problems


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(argv[1], argv[2], argv[3], argv[4:])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
