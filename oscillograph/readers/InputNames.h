#pragma once
// The names of the binary inputs of a ZIRIZI recorder: the text file "<n>.fnb" of recorder n in
// the program folder, whose line k names input k (k = 1..62). A record file of the recorder is
// named "<n>_<stamp>.<ext>", so its name gives n.

#include <array>
#include <string>
#include <string_view>

class TInputNames {
public:
    static constexpr int kCount = 62;

    /// Takes the names from the file's text (code page 1251, or UTF-8); lines beyond 62 are
    /// not names, missing lines give empty names.
    void Parse(std::string_view text);
    /// Reads the names from a file; every name is emptied first, and a file that is missing or
    /// cannot be read leaves them empty.
    void Read(const std::string& fileName);

    /// Line k of the file (1..62); empty for any other k.
    const std::string& Line(int k) const;
    /// The name of input `number`: its line when that is not empty, else "DC" and the number.
    std::string NameOf(int number) const;
    /// The same with a line of blanks counted as empty.
    std::string NameOfNotBlank(int number) const;

private:
    std::array<std::string, kCount> lines_;
};

/// The recorder number of a record file: its name (without folder) up to the first "_"; empty
/// when the name has none.
std::string RecorderNumberOf(const std::string& recordFileName);

/// The names file of recorder `number` in a folder (with its trailing separator).
std::string InputNamesFileName(const std::string& folder, const std::string& number);
