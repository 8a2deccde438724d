#pragma once
// What a RIO import took otherwise than the file gives it. Every reader of RIO files keeps its
// fallbacks (a value that is no number, lies outside its range or is a word the key does not
// know gives the key's fallback; a shape whose sides do not meet is dropped; a block the file
// ends inside is finished as the reader finishes it) and notes each of them here, with the line,
// the keyword, the file's value and the value taken, so that the window says them all in one
// box after the import. The readers share one collector per import.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// One value of a RIO file that an import did not take as it stands.
struct TRioReplacement {
    size_t Line = 0;        ///< line of the file, from 1
    std::string Key;        ///< the keyword ("TINDEX"), or "BEGIN <block>" for a block
    int Field = 0;          ///< the field of a value of several (from 1); 0: the whole value
    std::string FileValue;  ///< the value as the file gives it
    std::string Taken;      ///< what the import took instead, or what it did with the line

    /// "строка 12: TINDEX -0.1 → 1", "строка 3: ITOL, поле 2: -2 → 0.5".
    std::string Text() const;
    bool operator==(const TRioReplacement&) const = default;
};

/// The replacements of one import, noted on the line the readers are reading.
class TRioReplacements {
public:
    /// The line read now (from 1), as the reader sees it: its BEGIN and END lines are followed,
    /// so that the blocks the file ends inside are known (an END closes the innermost block of
    /// its name, or the innermost block when it names none that is open).
    void At(size_t number, const std::string& line);
    size_t Line() const { return line_; }

    /// Notes a replacement on the line read now; the same one twice (two readers of one line)
    /// counts once.
    void Add(const std::string& key, const std::string& fileValue, const std::string& taken,
             int field = 0);
    /// The same on line `line` (a block noted at its BEGIN line).
    void AddAt(size_t line, const std::string& key, const std::string& fileValue,
               const std::string& taken);

    /// `text` as a finite number within lo..hi (ends included); otherwise `fallback`, noted.
    double Number(const std::string& key, const std::string& text, double lo, double hi,
                  double fallback, int field = 0);
    /// A number already read from `text`: itself within lo..hi, otherwise `fallback`, noted.
    double Within(const std::string& key, double value, const std::string& text, double lo,
                  double hi, double fallback, int field = 0);
    /// A word the key compares with `known`: when it is none of them, what the reader takes
    /// for it (`taken`) is noted.
    void Word(const std::string& key, const std::string& word,
              std::initializer_list<std::string_view> known, const std::string& taken);

    /// At the end of the text: when it ends inside one of `blocks`, the innermost of them is
    /// noted on its BEGIN line with what the reader made of it.
    void TextEnded(std::initializer_list<std::string_view> blocks, const std::string& taken);

    const std::vector<TRioReplacement>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    /// The texts of the replacements, in the order of the lines (and of the fields on one).
    std::vector<std::string> Lines() const;

    /// A number as a replacement names it: up to 6 significant digits.
    static std::string Shown(double value);

private:
    size_t line_ = 0;
    size_t lastFilled_ = 0;                             // the last line that holds a word
    std::vector<std::pair<std::string, size_t>> open_;  // blocks open: name, line of BEGIN
    std::vector<TRioReplacement> items_;
};

/// The lines of a box that lists replacements: at most `shown` of them, then how many more.
std::vector<std::string> RioReplacementLinesShown(const std::vector<std::string>& lines,
                                                  size_t shown = 20);

/// The box of an import with replacements: "Значения файла <name> заменены или отброшены:"
/// and the lines (RioReplacementLinesShown); empty when there are none.
std::string RioReplacementsText(const std::string& fileName, const std::vector<std::string>& lines);
