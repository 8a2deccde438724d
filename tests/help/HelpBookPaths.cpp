/*
 * Checks that what the manual's chapters quote of a program is really in that program. Chapters
 * are read whole as UTF-8 bytes, and their «…» quotes and picture links become ChapterQuote
 * records with line numbers. Menu paths are then looked up in a set the caller gathers from the
 * menus, pictures on disk, and titles and messages among string literals that a small scanner
 * lifts from the C++ sources. Both sides must be brought to the same form (escapes, accelerators
 * and spacing resolved) before comparing, since the lookup is by exact text or whole words. The
 * Missing functions return their findings as text, one line per quote, so an empty string means
 * nothing was reported.
 */
#include "tests/help/HelpBookPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// These marks take several bytes each in UTF-8, so the code steps over them by size() and never by
// one.
const std::string kOpen = "«";
const std::string kClose = "»";
const std::string kArrow = "→";

/// `s` with every run of white space as one space and none at the ends.
std::string Squeeze(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A run of white space is only remembered here and written before the next visible
            // character. Leading white space never sets the flag, and trailing white space stays
            // pending and is dropped.
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

/// `s` as the book shows it: a backslash before ASCII punctuation (\*.PRV) stands for that
/// character alone.
std::string Unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The cast matters: ispunct is undefined for negative values, which the bytes of Cyrillic
        // letters have where char is signed. A backslash before a letter or at the very end is
        // kept.
        if (s[i] == '\\' && i + 1 < s.size() && std::ispunct(static_cast<unsigned char>(s[i + 1])))
            ++i;
        out += s[i];
    }
    return out;
}

int LineAt(const std::string& text, size_t pos) {
    return 1 + int(std::count(text.begin(), text.begin() + long(pos), '\n'));
}

/// The quotes «…» of `text`: where each opens and what stands inside, a quote wrapped over lines
/// included; a quote left open ends the list.
std::vector<std::pair<size_t, std::string>> Quotes(const std::string& text) {
    std::vector<std::pair<size_t, std::string>> out;
    // The search goes on just after the opening mark, not after the closing one, so an inner quote
    // gets an entry of its own. «a «b» c» gives "a «b" and then "b", as each quote ends at the
    // first closing mark.
    for (size_t open = text.find(kOpen); open != std::string::npos;
         open = text.find(kOpen, open + kOpen.size())) {
        const size_t start = open + kOpen.size();
        const size_t close = text.find(kClose, start);
        // No closing mark from here on means that no later quote can be closed either.
        if (close == std::string::npos) break;
        out.emplace_back(open, text.substr(start, close - start));
    }
    return out;
}

}  // namespace

std::vector<ChapterQuote> QuotedMenuPaths(const std::string& text, const std::string& file) {
    std::vector<ChapterQuote> out;
    for (const auto& [open, inside] : Quotes(text)) {
        // A message that quotes a menu path itself («… командой «Меню → Команда».»): the
        // path is the inner quote, found on its own.
        if (inside.find(kArrow) == std::string::npos || inside.find(kOpen) != std::string::npos)
            continue;
        std::vector<std::string> parts;
        for (size_t from = 0;;) {
            const size_t arrow = inside.find(kArrow, from);
            // For the last part `arrow` is npos, and npos - from is still a huge count, which
            // substr clips to the end of the quote. Escapes go before spacing, so the part ends up
            // in the form MenuPath gives a caption.
            parts.push_back(Squeeze(Unescaped(inside.substr(from, arrow - from))));
            if (arrow == std::string::npos) break;
            from = arrow + kArrow.size();
        }
        std::string path;
        // Joining the cleaned parts again makes the spacing around the arrows uniform: "Файл→
        // Открыть" and a path wrapped after its arrow both come out as "Файл → Открыть", which the
        // set lookup in Unknown needs.
        for (const std::string& p : parts) path += (path.empty() ? "" : " " + kArrow + " ") + p;
        out.push_back({file, LineAt(text, open), path});
    }
    return out;
}

std::vector<ChapterQuote> PictureLinks(const std::string& text, const std::string& file) {
    std::vector<ChapterQuote> out;
    for (size_t bang = text.find("!["); bang != std::string::npos;
         bang = text.find("![", bang + 2)) {
        const size_t mid = text.find("](", bang);
        if (mid == std::string::npos) break;
        // The target is what stands between "](" and the next ')': ![Окно](images/a.png) gives
        // images/a.png. The recorded line is that of the "![", even if the caption wraps.
        const size_t end = text.find(')', mid);
        if (end == std::string::npos) break;
        out.push_back({file, LineAt(text, bang), Squeeze(text.substr(mid + 2, end - mid - 2))});
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ReadChapters(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".md") {
            // Binary mode keeps the bytes as they are on disk, so offsets and line counts do not
            // depend on the platform's line ends. A '\r' left over is white space to Squeeze.
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.emplace_back(e.path().filename().string(), text.str());
        }
    // Directory iteration has no defined order; sorting by file name keeps the reports the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string MenuPath(const std::vector<std::string>& captions) {
    std::string out;
    for (const std::string& caption : captions) {
        std::string c;
        // A shortcut text follows a tab in the caption. Without a tab, find gives npos and the
        // whole caption is kept.
        const std::string shown = caption.substr(0, caption.find('\t'));
        for (size_t i = 0; i < shown.size(); ++i) {
            // Skipping the '&' and then copying the next character unconditionally is what keeps
            // one of a doubled pair. "&Файл\tCtrl+F" becomes "Файл", and a lone '&' at the end
            // stays.
            if (shown[i] == '&' && i + 1 < shown.size()) ++i;  // "&&" shows one '&'
            c += shown[i];
        }
        if (!out.empty()) out += " " + kArrow + " ";
        out += Squeeze(c);
    }
    return out;
}

std::string Unknown(const std::vector<ChapterQuote>& quotes, const std::set<std::string>& known) {
    std::string out;
    // The comparison is exact, so case, a closing "..." and every space count. Repeated quotes are
    // reported each time, with their own lines.
    for (const ChapterQuote& q : quotes)
        if (!known.count(q.text))
            out += q.file + ":" + std::to_string(q.line) + ": " + kOpen + q.text + kClose + "\n";
    return out;
}

std::string MissingMenuPaths(const std::string& folder, const std::set<std::string>& menuPaths) {
    std::vector<ChapterQuote> quotes;
    // The quotes are a temporary that lives as long as the loop over it, so its elements can be
    // moved out.
    for (const auto& [name, text] : ReadChapters(folder))
        for (ChapterQuote& q : QuotedMenuPaths(text, name)) quotes.push_back(std::move(q));
    return Unknown(quotes, menuPaths);
}

std::string MissingPictures(const std::string& folder) {
    std::string out;
    for (const auto& [name, text] : ReadChapters(folder))
        for (const ChapterQuote& q : PictureLinks(text, name)) {
            std::error_code ec;
            // The link is resolved against the chapters' folder. The error code makes a path that
            // cannot be examined count as missing instead of throwing.
            if (!fs::is_regular_file(fs::path(folder) / q.text, ec))
                out += q.file + ":" + std::to_string(q.line) + ": " + q.text + "\n";
        }
    return out;
}

std::pair<std::string, std::string> CheckPlantedPaths(const std::vector<PlantedPath>& planted,
                                                      const std::set<std::string>& menuPaths) {
    TempDir dir;
    std::string chapter = "# Проверка\n";
    std::string expected;
    for (size_t i = 0; i < planted.size(); ++i) {
        // The path goes in as given, escapes included, and is normalised when read back. The
        // expected text repeats it unchanged, so a path planted as not existing must already be in
        // normal form, without escapes or doubled spaces.
        chapter += "Команда " + kOpen + planted[i].path + kClose + ".\n";
        if (!planted[i].exists)
            expected += "01-planted.md:" + std::to_string(i + 2) + ": " + kOpen + planted[i].path +
                        kClose + "\n";
    }
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // MissingMenuPaths reads the chapter. Held in a named variable, the text could still sit in
    // the buffer.
    std::ofstream(dir.File("01-planted.md"), std::ios::binary) << chapter;
    return {MissingMenuPaths(dir.Path(), menuPaths), expected};
}

namespace {

/// The code point that starts at `s[i]` (a lead byte), or 0 past the ends.
char32_t CodePointAt(const std::string& s, size_t i) {
    if (i >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return b;
    // The lead byte tells how many continuation bytes follow, and the mask keeps its payload: 0x1F
    // for one, 0x0F for two, 0x07 for three. "П" is D0 9F: 0x10 shifted by 6, with 0x1F added,
    // gives 0x41F.
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = b & (0x3F >> extra);
    // A character cut off by the end of the string stops the loop early instead of reading past
    // it.
    for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    return c;
}

/// The code point that ends just before `s[end]`, or 0 at the start.
char32_t CodePointBefore(const std::string& s, size_t end) {
    if (end == 0) return 0;
    // Continuation bytes have the form 10xxxxxx; stepping back over them finds the lead byte that
    // CodePointAt needs.
    size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return CodePointAt(s, i);
}

// What counts as part of a word for HasWords: digits and '_' as well as Latin and Cyrillic
// letters. The 0 that stands for either end of a text is not among them, so the ends are word
// boundaries.
bool IsLetter(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 0xC0 && c <= 0x24F) || (c >= 0x400 && c <= 0x4FF);
}

/// `word` with a capital first letter (Latin or Cyrillic) made small.
std::string LowerFirst(std::string word) {
    if (word.empty()) return word;
    if (word[0] >= 'A' && word[0] <= 'Z') word[0] = char(word[0] - 'A' + 'a');
    const char32_t c = CodePointAt(word, 0);
    if (c >= 0x410 && c <= 0x42F) {  // А..Я, their small letters 0x20 further
        const char32_t small = c + 0x20;
        // Both letters take two bytes, so the word keeps its length. The lead byte can change too,
        // hence the full encoding: "Р" (0x420, D0 A0) becomes "р" (0x440, D1 80). "Ё" (0x401) lies
        // outside the range and stays as it is.
        std::string enc{char(0xC0 | (small >> 6)), char(0x80 | (small & 0x3F))};
        word.replace(0, 2, enc);
    }
    return word;
}

/// Whether `word` names a window, button, page or message, so that the quote after it is the
/// program's own text.
bool NamesProgramText(const std::string& word) {
    // Stems, matched at the start of the word, cover the case endings: "кнопк" takes "кнопка",
    // "кнопку" and "кнопкой".
    static const char* const kStems[] = {"окн",    "окон",    "диалог",   "кнопк",  "заголов",
                                         "вкладк", "страниц", "сообщени", "надпис", "флаж"};
    // These are compared whole, because as stems they would also take unrelated words such as
    // "полезный".
    static const char* const kWords[] = {"поле", "поля", "полю"};
    const std::string w = LowerFirst(word);
    for (const char* stem : kStems)
        if (w.rfind(stem, 0) == 0) return true;
    for (const char* whole : kWords)
        if (w == whole) return true;
    return false;
}

/// The string literal that starts at `text[open]` (its opening quote), escapes resolved; `pos`
/// is left after its closing quote.
std::string ReadLiteral(const std::string& text, size_t open, size_t& pos) {
    std::string out;
    if (open > 0 && text[open - 1] == 'R') {  // R"delim( ... )delim"
        const size_t paren = text.find('(', open);
        if (paren == std::string::npos) {
            pos = text.size();
            return out;
        }
        // The raw literal ends only at its own delimiter: for R"x(…)x" the text looked for is )x".
        // Quotes and backslashes inside are plain text.
        const std::string close = ")" + text.substr(open + 1, paren - open - 1) + "\"";
        const size_t end = text.find(close, paren);
        out =
            text.substr(paren + 1, end == std::string::npos ? std::string::npos : end - paren - 1);
        pos = end == std::string::npos ? text.size() : end + close.size();
        return out;
    }
    size_t i = open + 1;
    // An ordinary literal cannot run over a line end, so stopping there keeps an unpaired quote
    // from swallowing the rest of the source.
    for (; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char e = text[++i];
        // Only \n and \t are translated; after another backslash the next character is taken as it
        // is, which gives the right result for \" and \\.
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    pos = i + 1;
    return out;
}

/// Skips white space and comments from `pos`; returns where the next token starts.
size_t SkipSpace(const std::string& text, size_t pos) {
    while (pos < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        } else if (text.compare(pos, 2, "//") == 0) {
            // `pos` is left on the line break itself, which the next pass skips as white space.
            pos = text.find('\n', pos);
            if (pos == std::string::npos) return text.size();
        } else if (text.compare(pos, 2, "/*") == 0) {
            pos = text.find("*/", pos + 2);
            if (pos == std::string::npos) return text.size();
            pos += 2;
        } else {
            break;
        }
    }
    return pos;
}

// Walks the source token by token and appends its string literals to `out`. Comments are skipped
// before quotes are looked for, so a quote inside a comment starts no literal.
void AddLiterals(const std::string& text, std::vector<std::string>& out) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = SkipSpace(text, pos);
        if (next != pos) {
            pos = next;
            continue;
        }
        if (text[pos] == '\'') {  // a character literal: '"' is no string
            // The search for the closing quote starts past the character itself: 2 bytes on for
            // 'a', 3 for an escaped one, so that the middle quote of '\'' is not taken for the
            // end.
            pos = text.find('\'', pos + (text.compare(pos, 2, "'\\") == 0 ? 3 : 2));
            pos = pos == std::string::npos ? text.size() : pos + 1;
            continue;
        }
        if (text[pos] != '"') {
            ++pos;
            continue;
        }
        // `open` is passed by value, so `pos` can be both the start and the result.
        std::string literal = ReadLiteral(text, pos, pos);
        for (;;) {  // "a" "b" and "a" u8"b" are one text
            size_t after = SkipSpace(text, pos);
            // Steps over the u8 prefix to the quote, where ReadLiteral has to start.
            if (text.compare(after, 3, "u8\"") == 0) after += 2;
            if (after >= text.size() || text[after] != '"') break;
            literal += ReadLiteral(text, after, pos);
        }
        std::string shown;
        for (size_t i = 0; i < literal.size(); ++i) {
            // An '&' before a space is kept as a real ampersand: "R & X" is unchanged, while
            // "&Открыть" becomes "Открыть" and "&&" becomes one '&'.
            if (literal[i] == '&' && i + 1 < literal.size() && literal[i + 1] != ' ') ++i;
            shown += literal[i];
        }
        out.push_back(std::move(shown));
    }
}

/// Whether `part` stands in `text` as whole words.
bool HasWords(const std::string& text, const std::string& part) {
    // An occurrence inside a longer word does not end the search, as a later one may stand alone.
    // "Реле" is not found in "Релейная", but is in "Релейная: Реле тока".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        if (!IsLetter(CodePointBefore(text, at)) && !IsLetter(CodePointAt(text, at + part.size())))
            return true;
    return false;
}

/// `s` without the characters of `chars` at its ends.
std::string Trim(const std::string& s, const std::string& chars) {
    // `chars` is a set of bytes, so it must hold ASCII only; a multi-byte character in it could
    // cut other letters apart.
    const size_t first = s.find_first_not_of(chars);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(chars) - first + 1);
}

}  // namespace

std::vector<std::string> ProgramTexts(const std::vector<std::string>& folders) {
    std::vector<std::string> out;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that cannot be opened gives the end iterator and adds no texts; increment(ec)
        // likewise reports an error without throwing.
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            AddLiterals(text.str(), out);
        }
    }
    return out;
}

std::vector<ChapterQuote> QuotedTitlesAndMessages(const std::string& text,
                                                  const std::string& file) {
    const bool messagesChapter = file.size() >= 11 && file.ends_with("messages.md");
    std::vector<ChapterQuote> out;
    for (const auto& [open, quoted] : Quotes(text)) {
        const std::string inside = Squeeze(quoted);
        // Quotes with an arrow are menu paths, which QuotedMenuPaths handles.
        if (inside.find(kArrow) != std::string::npos) continue;
        // Walks back from the opening mark over white space, line breaks included, and then over
        // one word. A '|' also bounds the word, as in a table cell, and leading '(' or '*' marks
        // are dropped: "(**окно** «…»" leaves "окно**", which still matches its stem.
        size_t end = open;
        while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
        size_t begin = end;
        while (begin > 0 && !std::isspace(static_cast<unsigned char>(text[begin - 1])) &&
               text[begin - 1] != '|')
            --begin;
        while (begin < end && (text[begin] == '(' || text[begin] == '*')) ++begin;
        const std::string word = text.substr(begin, end - begin);
        // A messages chapter names other chapters: «...» after "главе".
        if (messagesChapter ? LowerFirst(word).rfind("глав", 0) == 0 : !NamesProgramText(word))
            continue;
        std::string shown;  // Markdown's escapes as the reader sees them
        for (size_t i = 0; i < inside.size(); ++i) {
            if (inside[i] == '\\' && i + 1 < inside.size()) ++i;
            shown += inside[i];
        }
        out.push_back({file, LineAt(text, open), shown});
    }
    return out;
}

bool ProgramShows(const std::string& quote, const std::vector<std::string>& texts) {
    std::vector<std::string> parts;
    std::string rest = quote;
    for (;;) {  // cut at the placeholders <…> and …
        // Cuts at whichever placeholder comes first. "Файл <имя> не найден" gives "Файл " and " не
        // найден", checked separately because the program fills in the middle at run time. With
        // neither left, `cut` is npos and the rest is the last part.
        const size_t angle = rest.find('<');
        const size_t dots = rest.find("…");
        const size_t cut = std::min(angle, dots);
        parts.push_back(rest.substr(0, cut));
        if (cut == std::string::npos) break;
        const size_t end = cut == angle ? rest.find('>', angle) : dots;
        if (end == std::string::npos) break;
        // Steps over the '>' or over all the bytes of "…".
        rest = rest.substr(end + (cut == angle ? 1 : std::string("…").size()));
    }
    for (const std::string& part : parts)
        for (size_t from = 0;;) {  // "Окно: подпись" joins two texts of the program
            // When no ": " is left, npos - from again runs to the end of the part.
            const size_t colon = part.find(": ", from);
            std::string piece = Trim(part.substr(from, colon - from), " .,;");
            if (piece.ends_with("...")) piece.resize(piece.size() - 3);
            piece = Trim(piece, " :");
            // A piece with no letter or digit, such as a bare bracket, has nothing to look up and
            // is passed over, so a quote made only of placeholders counts as shown. Bytes from
            // 0x80 up are tested first, so isalnum sees only ASCII.
            if (std::any_of(piece.begin(), piece.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(c);
                })) {
                // Each piece may be found in a different text, since a title and a label are
                // separate literals in the sources.
                const bool found =
                    std::any_of(texts.begin(), texts.end(),
                                [&](const std::string& t) { return HasWords(t, piece); });
                if (!found) return false;
            }
            if (colon == std::string::npos) break;
            from = colon + 2;
        }
    return true;
}

std::string MissingTitlesAndMessages(const std::string& folder,
                                     const std::vector<std::string>& texts) {
    // A quote is reported once, whole, even if only one of its pieces is not found.
    std::string out;
    for (const auto& [name, text] : ReadChapters(folder))
        for (const ChapterQuote& q : QuotedTitlesAndMessages(text, name))
            if (!ProgramShows(q.text, texts))
                out +=
                    q.file + ":" + std::to_string(q.line) + ": " + kOpen + q.text + kClose + "\n";
    return out;
}
