/*
 * Collects the values an import replaced and turns them into the text of a message. A reader calls
 * At for each line before it checks that line's values, because Add files an entry under the line
 * At set last; Number, Within and Word call Add when a value fails their test. At also keeps a
 * stack of open blocks, which TextEnded searches once the text is read. Lines then sorts the
 * entries, and RioReplacementsText joins such lines under a heading.
 */
#include "graphlib/zones/RioReplacements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"

namespace {

/// A value of a hostile file stays short in the box.
constexpr size_t kMaxShownValue = 40;

std::string ShortValue(const std::string& value) {
    if (value.empty()) return "(нет значения)";
    if (value.size() <= kMaxShownValue) return value;
    // The limit counts bytes, so the loop below steps back to the start of a character. With one
    // ASCII letter followed by two-byte Cyrillic ones, byte 40 is the second half of a letter and
    // the cut moves to 39.
    size_t cut = kMaxShownValue;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    return value.substr(0, cut) + "…";
}

std::string Trimmed(std::string s) {
    TrimLeftSpaces(s);
    TrimRightSpaces(s);
    return s;
}

}  // namespace

std::string TRioReplacement::Text() const {
    std::string text = "строка " + std::to_string(Line) + ": " + Key;
    if (Field > 0) text += ", поле " + std::to_string(Field) + ":";
    // An empty field is shown by its placeholder, but an empty whole value is left out, as for the
    // blocks TextEnded notes with no value.
    if (!FileValue.empty() || Field > 0) text += " " + ShortValue(FileValue);
    return text + " → " + Taken;
}

void TRioReplacements::At(size_t number, const std::string& line) {
    line_ = number;
    const std::string word = ExtractFirstWord(line);
    // Blank lines at the end do not move this, so TextEnded names the last line with content.
    if (!word.empty()) lastFilled_ = number;
    if (word != "BEGIN" && word != "END") return;
    const std::string name = RemoveSpaces(ExtractAfterFirstWord(line));
    if (word == "BEGIN") {
        open_.emplace_back(name, number);
        return;
    }
    // An END closes the innermost block of its name and the blocks opened inside it; one that
    // names no open block (or none) closes the innermost.
    for (size_t k = open_.size(); k-- > 0;)
        if (open_[k].first == name) {
            // Drops the block and those above it: with A, B, C open, END B is found at k = 1 and
            // leaves only A.
            open_.resize(k);
            return;
        }
    if (!open_.empty()) open_.pop_back();
}

void TRioReplacements::Add(const std::string& key, const std::string& fileValue,
                           const std::string& taken, int field) {
    TRioReplacement r{line_, key, field, fileValue, taken};
    // Equal means all five members agree; the same value replaced by something else on the same
    // line is a second entry.
    if (std::find(items_.begin(), items_.end(), r) == items_.end()) items_.push_back(std::move(r));
}

void TRioReplacements::AddAt(size_t line, const std::string& key, const std::string& fileValue,
                             const std::string& taken) {
    // Add reads line_, so it is swapped for the call and then put back, and later notes stay on
    // the line being read.
    const size_t at = std::exchange(line_, line);
    Add(key, fileValue, taken);
    line_ = at;
}

double TRioReplacements::Number(const std::string& key, const std::string& text, double lo,
                                double hi, double fallback, int field) {
    double v = 0;
    // A text that parses to infinity or NaN is refused like one that is no number.
    if (!TryStrToFloat(text, v) || !std::isfinite(v)) {
        Add(key, Trimmed(text), Shown(fallback), field);
        return fallback;
    }
    // The original text goes along so that a note quotes the file's spelling, not the parsed
    // number.
    return Within(key, v, text, lo, hi, fallback, field);
}

double TRioReplacements::Within(const std::string& key, double value, const std::string& text,
                                double lo, double hi, double fallback, int field) {
    // NaN fails both comparisons and so gets the fallback. The fallback itself is not checked
    // against lo..hi.
    if (value >= lo && value <= hi) return value;
    Add(key, Trimmed(text), Shown(fallback), field);
    return fallback;
}

void TRioReplacements::Word(const std::string& key, const std::string& word,
                            std::initializer_list<std::string_view> known,
                            const std::string& taken) {
    // The comparison is exact, case included. Nothing is returned: the caller chooses the value
    // itself and must pass the same choice as `taken`.
    if (std::find(known.begin(), known.end(), word) == known.end()) Add(key, word, taken);
}

void TRioReplacements::TextEnded(std::initializer_list<std::string_view> blocks,
                                 const std::string& taken) {
    // Runs from the innermost block outwards and stops at the first listed one, so at most one
    // note is made even when outer listed blocks are open too.
    for (size_t k = open_.size(); k-- > 0;) {
        const std::string& name = open_[k].first;
        if (std::find(blocks.begin(), blocks.end(), name) == blocks.end()) continue;
        AddAt(open_[k].second, "BEGIN " + name, "",
              "нет END " + name + ", файл кончается на строке " + std::to_string(lastFilled_) +
                  "; " + taken);
        return;
    }
}

std::vector<std::string> TRioReplacements::Lines() const {
    std::vector<TRioReplacement> sorted = items_;
    // Entries are stored in the order they were noted, and AddAt can file a late one under an
    // early line. The stable sort keeps that order for equal line and field; field 0, the whole
    // value, comes first on its line.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TRioReplacement& a, const TRioReplacement& b) {
                         return a.Line != b.Line ? a.Line < b.Line : a.Field < b.Field;
                     });
    std::vector<std::string> lines;
    for (const TRioReplacement& r : sorted) lines.push_back(r.Text());
    return lines;
}

std::string TRioReplacements::Shown(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    double rounded = value;
    // Rounds through the text and formats the result again, so 0.12345678 is named as 0.123457; if
    // the text does not parse back, it is used as printed.
    return TryStrToFloat(buf, rounded) ? FormatFloatGeneral(rounded) : std::string(buf);
}

std::vector<std::string> RioReplacementLinesShown(const std::vector<std::string>& lines,
                                                  size_t shown) {
    // A list of exactly `shown` lines stays whole. With 23 lines and a limit of 20 the result has
    // 21: the first 20 and one saying 3 more of 23.
    if (lines.size() <= shown) return lines;
    std::vector<std::string> out(lines.begin(), lines.begin() + static_cast<long>(shown));
    out.push_back("… и ещё " + std::to_string(lines.size() - shown) + " (всего " +
                  std::to_string(lines.size()) + ")");
    return out;
}

std::string RioReplacementsText(const std::string& fileName,
                                const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    std::string text = "Значения файла <" + ExtractFileName(fileName) + "> заменены или отброшены:";
    // The break goes before each line, so the text has none at its end.
    for (const std::string& line : RioReplacementLinesShown(lines)) text += "\n" + line;
    return text;
}
