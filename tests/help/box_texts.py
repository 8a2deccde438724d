#!/usr/bin/python3
"""The texts a program shows in its message boxes, found in its C++ sources, and the parts of
them its manual's messages chapters leave out.

    box_texts.py PROGRAM ROOT CHAPTERS_FOLDER SOURCE [SOURCE ...]

SOURCE is a folder or a file of the program's sources, relative to ROOT. A box text is found
from the text argument of every message box (ShowError, ShowWarning, ShowInfo, AskQuestion,
ShowMessageBox): its string literals and every expression that gives it a value, followed back
through the sources as many steps as it takes (each expression once) —
- the constants and tables it names (`kText = …`, `words[] = {…}`), and what the program's own
  functions it calls return (a member function's only when its name ends in "Text", as the
  text builders' names do), a parameter there being that call's argument;
- what its function gives a local it names (`text = …`, `text += …`, `list.push_back(…)`,
  `name[i] = …`, snprintf into it, the list a range-for takes it from), but not a local of a
  number type; where it names a member (`r.Messages`), only what is given to that member or to
  the local whole, so that a list a function returns in a result is followed and the result's
  other members are not;
- what every call of its function gives a parameter it names (a lambda's: the calls of the
  variable it is given to); a function kept to its file (static, or in a namespace without a
  name) has that file's calls only, and a call in that file runs it;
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
# How many members deep a value's part is told from the rest (`r.Edit.Messages`); a deeper part
# is followed as the whole of its first members.
MEMBERS = 2

# The words before a name that make it no value (`struct T {`, `f() const {`).
DECLARERS = {"class", "struct", "union", "enum", "namespace", "const", "noexcept", "override",
             "final", "mutable", "public", "protected", "private", ")"}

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
         r"Симетрические составляющие определяются для 6-и координат|"
         r"Мощности определяются для 6-и координат|Отсутствует аналоговой сигнал|"
         r"Не правильно заданы входные параметры|Не правильно выбран диапазон|"
         r"Не правильно задан временной диапазон",
         "the analysis tools of the record windows: the test system's result oscillogram "
         "offers only the range, the values and the time measurement"),
        (r"Недопустимый порядок вейвлета|Длина сигнала не может быть меньше длины фильтра|"
         r"Длина восстановленного сигнала не соответствует исходному",
         "the wavelet filter of the record windows, which reading a channel for a recorded "
         "waveform does not use"),
        (r"Показан последний целиком прочитанный график( «)?|прочитано графиков",
         "the graph file's read error: the test system writes graph files and never reads one"),
        (r"конфигурация|результаты",
         "the words of the configuration and results pages in the table of the result window's "
         "page words: a cut run names the page of its regime, never these two"),
    ],
    "mirvas": [],
}

# Boxes whose text comes from elsewhere than their argument (file, argument as written): the
# members whose texts they show, found where the program gives them (none: the text is not
# the program's own).
FORWARDED = {
    # What the test set says about itself ("Справка → Об устройстве...").
    ("testsys/app/main.cpp", "text"): (),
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
        # The bodies of the namespaces without a name.
        self.anonymous = [(k + 1, self.match[k + 1]) for k, t in enumerate(self.tokens[:-1])
                          if t.value == "namespace" and self.tokens[k + 1].value == "{" and
                          k + 1 in self.match]
        self.functions = {}  # the name token of a definition → (body start, body end)
        self.params = {}  # the name token of a definition → its parameters' names
        self.names = {}  # the name token of a definition → the name its calls use
        toks = self.tokens
        opening = {close: open_ for open_, close in self.match.items()}
        for k, t in enumerate(toks[:-1]):
            if t.kind == "id" and t.value not in KEYWORDS and toks[k + 1].value == "(" and \
                    not (k > 0 and toks[k - 1].value in (".", "->", "=", "(", ",", "!", "return")):
                self.define(k, k + 1, t.value)
            elif t.value == "]" and k in opening and toks[k + 1].value in ("(", "{", "mutable"):
                # A lambda, named by the variable it is given to (`auto show = [&](…) {…}`);
                # not a subscript (`a[i](…)`).
                before = toks[opening[k] - 1] if opening[k] > 0 else None
                if before is None or before.kind != "id" or before.value == "return":
                    named = before is not None and before.value == "=" and \
                        toks[opening[k] - 2].kind == "id"
                    self.define(k, k + 1 if toks[k + 1].value == "(" else None,
                                toks[opening[k] - 2].value if named else None)

    def define(self, k, open_paren, name):
        """Takes the function whose name (or a lambda's ']') is token `k` and whose parameters
        open at `open_paren` (None: no parameters) for a definition where a body follows."""
        toks = self.tokens
        j = k + 1 if open_paren is None else self.match.get(open_paren, len(toks)) + 1
        while j < len(toks) and toks[j].value in ("const", "noexcept", "override", "final",
                                                   "&", "&&", "mutable"):
            j += 1
        if j < len(toks) and toks[j].value in ("->", ":"):  # trailing type, initialisers
            while j + 1 < len(toks) and toks[j].value not in ("{", ";"):
                j = self.match.get(j + 1, j) + 1 if toks[j + 1].value in "({" and \
                    toks[j].kind == "id" else j + 1
        if j < len(toks) and toks[j].value == "{" and j in self.match:
            self.functions[k] = (j, self.match[j])
            self.names[k] = name
            self.params[k] = []
            for a, b in self.arguments(open_paren) if open_paren is not None else []:
                names = [x.value for x in toks[a:b] if x.kind == "id"]
                if "=" in (x.value for x in toks[a:b]):
                    names = [x.value for x in toks[a:b][:[x.value for x in toks[a:b]]
                                                        .index("=")] if x.kind == "id"]
                self.params[k].append(names[-1] if names else None)

    def line(self, k):
        return self.text.count("\n", 0, self.tokens[k].pos) + 1

    def functions_around(self, k):
        """The name tokens of the functions (and lambdas) whose bodies hold token `k`, the
        innermost first."""
        around = [(start, name) for name, (start, end) in self.functions.items()
                  if start < k < end]
        return [name for _, name in sorted(around, reverse=True)]

    def function_around(self, k):
        """The name token of the innermost function whose body holds token `k`, or None."""
        around = self.functions_around(k)
        return around[0] if around else None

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
        """What the body of `function` gives its local `name`, each as (start, end, the members
        it gives: () for the whole, ("Messages",) for name.Messages): assignments to it, to its
        members (`name.Text = …`) and to its elements (`name[i] = …`), what it adds to it
        (`name.push_back(…)`), the list or table it is made with (`name[] = {…}`, `name{…}`),
        printf into it, the list a range-for takes it from."""
        toks = self.tokens
        start, end = self.functions[function]
        out = []
        for k in range(start + 1, end):
            if toks[k].value != name or toks[k].kind != "id" or \
                    toks[k - 1].value in (".", "->", "::"):
                continue
            j, members = k, ()
            while j + 3 < end:
                if toks[j + 1].value == "[" and j + 1 in self.match:
                    j = self.match[j + 1]
                elif toks[j + 1].value in (".", "->") and toks[j + 2].kind == "id" and \
                        toks[j + 3].value != "(":
                    members += (toks[j + 2].value,)
                    j += 2
                else:
                    break
            out += [(a, b, members) for a, b in self.given(j)]
            if toks[k - 1].value == "(" and toks[k - 2].value == "snprintf":
                out += [(a, b, ()) for a, b in self.arguments(k - 1)[2:3]]
            if toks[k + 1].value == ":" and self.in_for_head(k):  # for (… name : list)
                out.append((k + 2, self.statement_end(k + 2), ()))
        return out

    def in_for_head(self, k):
        """Whether token `k` stands in the head of a for statement, before its first ';'."""
        i = k - 1
        while i > 0 and self.tokens[i].value not in ("(", ";", "{", "}"):
            i -= 1
        return self.tokens[i].value == "(" and self.tokens[i - 1].value == "for"

    def members_after(self, k):
        """The data members named right after token `k`: ("Messages",) after `r` in
        `r.Messages` or after the ')' of `Validate(v).Messages`; () where none."""
        toks = self.tokens
        out = ()
        while k + 3 < len(toks) and toks[k + 1].value in (".", "->") and \
                toks[k + 2].kind == "id" and toks[k + 3].value != "(":
            out += (toks[k + 2].value,)
            k += 2
        return out

    def file_local(self, name_token):
        """Whether the function defined at `name_token` is seen in this file only: a .cpp
        file's function in a namespace without a name, or a static one."""
        if not self.path.endswith(".cpp"):
            return False
        toks = self.tokens
        for a, b in self.anonymous:
            if a < name_token < b:
                return True
        if toks[name_token].value == "]":  # a lambda
            return True
        i = name_token - 1
        while i >= 0 and toks[i].value not in (";", "{", "}", ")"):
            if toks[i].value == "static":
                return True
            i -= 1
        return False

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
        `k += …`, `k{…}`, `k.push_back(…)` and the like."""
        toks = self.tokens
        if k + 1 >= len(toks):
            return []
        nxt = toks[k + 1].value
        if nxt in ("=", "+=") and toks[k + 1].kind == "p":
            return [(k + 2, self.statement_end(k + 2))]
        if nxt == "{" and k + 1 in self.match and toks[k - 1].value not in DECLARERS:
            return [(k + 2, self.match[k + 1])]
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
        # name → [(source, body, seen in its file only)]
        self.functions = collections.defaultdict(list)
        self.calls = collections.defaultdict(list)  # name → [(source, its '(')]
        self.constants = collections.defaultdict(list)  # name → [(source, start, end)]
        self.throws = collections.defaultdict(list)  # class → [(source, its '(')]
        self.bases = collections.defaultdict(set)  # class → the classes derived from it
        self.steps = {}
        for s in self.sources:
            toks = s.tokens
            for k, body in s.functions.items():
                if s.names[k]:
                    self.functions[s.names[k]].append((s, body, s.file_local(k)))
            for k, t in enumerate(toks[:-2]):
                nxt = toks[k + 1].value
                if t.kind == "id" and nxt == "(" and k not in s.functions:
                    self.calls[t.value].append((s, k + 1))
                if t.kind == "id" and t.value not in KEYWORDS and \
                        toks[k - 1].value not in (".", "->") and s.function_around(k) is None:
                    j = s.match[k + 1] if nxt == "[" and k + 1 in s.match else k
                    for a, b in s.given(j) if toks[j + 1].value in ("=", "{") else []:
                        if any(x.kind == "str" for x in toks[a:b]):
                            self.constants[t.value].append((s, a, b))
                if t.value == "throw" and toks[k + 2].value in ("(", "{"):
                    self.throws[nxt].append((s, k + 2))
                if t.value in ("class", "struct") and toks[k + 2].value == ":":
                    j = k + 3
                    while j < len(toks) and toks[j].value not in ("{", ";"):
                        self.bases[toks[j].value].add(nxt)
                        j += 1

    def thrown(self, cls):
        """The arguments of the throws of `cls` and of the classes derived from it (of every
        class for a standard exception): (source, start, end)."""
        family, todo = set(), [cls]
        while todo:
            c = todo.pop()
            if c not in family:
                family.add(c)
                todo.extend(self.bases.get(c, ()))
        if cls in ("exception", "runtime_error"):
            family = set(self.throws)
        return [(s, a, b) for c in sorted(family) for s, paren in self.throws.get(c, [])
                for a, b in s.arguments(paren)]

    def definitions(self, source, name):
        """The bodies a call of `name` in `source` may run: its own file's where that file
        defines `name` for itself alone, otherwise every definition not kept to its file."""
        own = [(s, body) for s, body, local in self.functions.get(name, ()) if local and
               s is source]
        return own or [(s, body) for s, body, local in self.functions.get(name, ())
                       if not local]

    def callers(self, source, function):
        """The calls (source, '(') that may run the function whose name token is `function`
        in `source`."""
        name = source.names[function]
        if name is None:
            return []
        if source.file_local(function):
            return [(s, paren) for s, paren in self.calls.get(name, ()) if s is source]
        return [(s, paren) for s, paren in self.calls.get(name, ())
                if not any(local and d is s for d, _, local in self.functions[name])]

    def texts(self, source, start, end):
        """The literals that reach tokens start..end of `source`, each once, in the order
        found: the literals of every expression that reaches them however many steps back (see
        `step`)."""
        root = (source, start, end, None, (), False)
        seen, todo, out = {root}, [root], {}
        while todo:
            literals, following = self.step(todo.pop())
            out.update(dict.fromkeys(literals))
            for node in following:
                if node not in seen:
                    seen.add(node)
                    todo.append(node)
        return list(out)

    def step(self, node):
        """One step back from the expression `node`: its own literals, and the expressions
        (nodes) that give it values. A node is (source, start, end, the call that entered its
        function or None, the members of its value that are wanted, Cyrillic only). What
        gives an expression values:
        - a call of the program's own function (of a member function only when its name ends
          in "Text"): what its returns give, a parameter there being the call's argument; the
          arguments of a call that is not followed count where they stand;
        - a local it names (not one of a number type): what its function gives that local,
          or that local's member it names (`r.Messages`: only what is given to r.Messages or
          to r whole);
        - a parameter it names: the argument of the call that entered the function, or else
          of every call of the function;
        - a caught exception's what(): what every throw of its class and the classes derived
          from it gives, in the program's words (Cyrillic only): a text without a Cyrillic
          letter is a reader's note that its caller turns into the file's message;
        - the constants and tables it names.
        Each node is followed once however many ways reach it, so that following ends."""
        if node in self.steps:
            return self.steps[node]
        source, start, end, entered_by, wanted, cyrillic = node
        toks = source.tokens
        literals, following = [], []
        k = start
        while k < end:
            t = toks[k]
            k += 1
            if t.kind == "str" and (not cyrillic or CYRILLIC.search(t.value)):
                literals.append(t.value)
            if t.kind != "id" or t.value in KEYWORDS:
                continue
            accessed = toks[k - 2].value in (".", "->", "::") if k >= 2 else False
            bodies = self.definitions(source, t.value) if k < len(toks) and \
                toks[k].value == "(" and (not accessed or t.value.endswith("Text")) else []
            if bodies:
                close = source.match.get(k, k)
                members = (source.members_after(close) + wanted)[:MEMBERS]
                returns = [(s, r + 1, s.statement_end(r + 1, body_end))
                           for s, (body_start, body_end) in bodies
                           for r in range(body_start, body_end)
                           if s.tokens[r].value == "return" and s.tokens[r].kind == "id"]
                following += [(s, a, b, (source, k), members, cyrillic) for s, a, b in returns]
                if returns:
                    k = close + 1
                continue
            if accessed or t.value in PLACEHOLDERS:
                continue
            members = (source.members_after(k - 1) + wanted)[:MEMBERS]
            if not self.named(source, k - 1, node, members, following):
                following += [(s, a, b, None, (), cyrillic)
                              for s, a, b in self.constants.get(t.value, [])]
        self.steps[node] = (literals, following)
        return self.steps[node]

    def named(self, source, k, node, members, following):
        """Adds to `following` what gives the name at token `k` of `node` its value where it
        is a local, a caught exception or a parameter of a function (or lambda) around it, the
        innermost first; False where it is none of them."""
        toks = source.tokens
        name = toks[k].value
        entered_by, cyrillic = node[3], node[5]
        for function in source.functions_around(k):
            if source.declared_as(function, name) in NUMBERS:
                return True
            local = source.local_expressions(function, name)
            if local:
                for a, b, given in local:
                    n = min(len(given), len(members))
                    if given[:n] == members[:n]:
                        following.append((source, a, b, entered_by, members[len(given):],
                                          cyrillic))
                return True
            caught = source.caught(function, name)
            if caught:  # what it says, or its reason where it is handed on whole
                said = toks[k + 1].value == "." and toks[k + 2].value == "what"
                if said or caught not in ("exception", "runtime_error"):
                    following += [(s, a, b, None, (), True) for s, a, b in self.thrown(caught)]
                return True
            params = source.params[function]
            if name in params:
                index = params.index(name)
                calls = [entered_by] if entered_by and function == source.function_around(k) \
                    else self.callers(source, function)
                for s, paren in calls:
                    args = s.arguments(paren)
                    if index < len(args):
                        following.append((s, *args[index], None, members, cyrillic))
                return True
        return False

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
