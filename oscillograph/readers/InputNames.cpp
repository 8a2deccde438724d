/*
 * Fills a fixed table of names from a text file and answers lookups by 1-based input number, with
 * a "DC" name standing in for an empty line. Read hands the file's bytes to Parse, and both name
 * lookups go through Line. The free functions derive the names file's path from a record file's
 * name.
 */
#include "oscillograph/readers/InputNames.h"

#include <exception>

#include "oscillograph/readers/ReaderText.h"
#include "platform/FileIO.h"

void TInputNames::Parse(std::string_view text) {
    // A text with fewer lines than the table leaves no names of an earlier call behind.
    for (std::string& s : lines_) s.clear();
    for (size_t k = 0; k < lines_.size() && !text.empty(); ++k) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_[k] = DecodeRecordText(line);
        // A last line without a line feed is stored before the loop ends here.
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
}

void TInputNames::Read(const std::string& fileName) {
    Parse({});
    try {
        if (const auto bytes = ReadWholeFile(fileName, size_t(1) << 20))
            Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } catch (const std::exception&) {
        // A names file that cannot be read gives no names.
    }
}

const std::string& TInputNames::Line(int k) const {
    static const std::string none;
    // The static empty string keeps the returned reference valid for a number outside the table.
    return k >= 1 && k <= kCount ? lines_[static_cast<size_t>(k - 1)] : none;
}

std::string TInputNames::NameOf(int number) const {
    const std::string& line = Line(number);
    return line.empty() ? "DC" + std::to_string(number) : line;
}

std::string TInputNames::NameOfNotBlank(int number) const {
    const std::string& line = Line(number);
    return TrimField(line).empty() ? "DC" + std::to_string(number) : line;
}

std::string RecorderNumberOf(const std::string& recordFileName) {
    const std::string name = ExtractFileName(recordFileName);
    const size_t u = name.find('_');
    // "12_0304.FG" gives "12".
    return u == std::string::npos ? std::string() : name.substr(0, u);
}

std::string InputNamesFileName(const std::string& folder, const std::string& number) {
    return folder + number + ".fnb";
}
