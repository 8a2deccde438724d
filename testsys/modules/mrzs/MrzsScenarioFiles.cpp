/*
 * Turns the scenario's texts into values and back, with parsing and formatting kept apart from the
 * disk so that each can work on a plain string. Reading goes through ReadText, where a file that
 * does not open gives no text and no message; writing goes through Write, which shows the failure
 * itself and returns false. The code page changes only at this border: FromCp1251 as a line is
 * taken in, ToCp1251 as it is put out.
 */
#include "testsys/modules/mrzs/MrzsScenarioFiles.h"

#include <charconv>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/mrzs/MrzsTables.h"

namespace {

/// The files are small: anything beyond this is not one of them.
constexpr size_t kMaxTextFile = size_t(4) << 20;
constexpr int kCommentWidth = 68;

// The last line gets its CR LF too, so an empty list gives an empty text. A line that holds a line
// break of its own would come back from the readers as two.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += ToCp1251(line) + "\r\n";
    return text;
}

// Only a failed opening is turned into "no text"; any other exception goes on to the caller.
std::optional<std::string> ReadText(const std::string& path) {
    try {
        const auto bytes = ReadWholeFile(path, kMaxTextFile);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    } catch (const FileOpenError&) {
        return std::nullopt;
    }
}

bool Write(const std::string& path, const std::string& text) {
    try {
        WriteFileAtomic(path, text);
        return true;
    } catch (const std::exception& e) {
        ShowError(WithWriteFailure(FileErrorText("Ошибка записи файла", path), e));
        return false;
    }
}

/// A decimal integer, spaces around it allowed.
std::optional<int> Number(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    int v = 0;
    // from_chars takes a minus but no plus, and stops at the first foreign character: "9600 8"
    // gives 9600 with the end not reached, which the next line refuses. A number too large for int
    // comes back as an error.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace

std::string MrzsSettingsFileName(int variant) {
    return variant == kMrzsVariant05L ? "MRZS_05L.ini" : "MRZS_05M.ini";
}

std::string MrzsDefaultListFileName(int variant) {
    return variant == kMrzsVariant05L ? "noname.lml" : "noname.lfm";
}

void ParseMrzsSettings(std::string_view text, TMrzsScenarioSettings& s) {
    const auto lines = SplitLines(text);
    if (lines.size() < 1) return;
    s.ListFile = FromCp1251(lines[0]);
    if (lines.size() < 2) return;
    const auto port = Number(lines[1]);
    // A bad port stops the reading before the speed: "a.lfm", "COM3", "9600" changes ListFile
    // alone, although the third line is a good number.
    if (!port) return;
    s.PortNumber = *port;
    if (lines.size() < 3) return;
    if (const auto speed = Number(lines[2])) s.PortSpeed = *speed;
}

std::string FormatMrzsSettings(const TMrzsScenarioSettings& s) {
    return Lines({s.ListFile, std::to_string(s.PortNumber), std::to_string(s.PortSpeed)});
}

bool ReadMrzsSettingsFile(const std::string& path, TMrzsScenarioSettings& s) {
    const auto text = ReadText(path);
    if (!text) return false;
    ParseMrzsSettings(*text, s);
    return true;
}

bool WriteMrzsSettingsFile(const std::string& path, const TMrzsScenarioSettings& s) {
    return Write(path, FormatMrzsSettings(s));
}

// Blanks are looked at only to skip a line: a name keeps the spaces around it, and a name listed
// twice stays twice, in the file's order.
std::vector<std::string> ParseMrzsObjectList(std::string_view text) {
    std::vector<std::string> list;
    for (std::string_view line : SplitLines(text))
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            list.push_back(FromCp1251(line));
    return list;
}

std::string FormatMrzsObjectList(const std::vector<std::string>& list) {
    return Lines(list);
}

std::vector<std::string> ReadMrzsObjectList(const std::string& path) {
    const auto text = ReadText(path);
    return text ? ParseMrzsObjectList(*text) : std::vector<std::string>{};
}

bool WriteMrzsObjectList(const std::string& path, const std::vector<std::string>& list) {
    // This false comes without a message, unlike that of a failed write.
    if (RemoveSpaces(path).empty()) return false;
    return Write(path, FormatMrzsObjectList(list));
}

std::string MrzsCommentFileName(const std::string& objectFile) {
    return objectFile + ".cmm";
}

std::string MrzsSharedCommentFileName(const std::string& objectFile) {
    // The empty extension takes the dot away with it, so a.mrz and a.mrl both give "acmm".
    return ChangeFileExt(objectFile, "") + "cmm";
}

std::optional<std::vector<std::string>> ReadMrzsComment(const std::string& objectFile) {
    // The object's own file wins whenever it can be read. As WriteMrzsComment writes only that
    // one, a first save hides the shared comment for this object and leaves it to the others.
    auto text = ReadText(MrzsCommentFileName(objectFile));
    if (!text) text = ReadText(MrzsSharedCommentFileName(objectFile));
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(*text)) lines.push_back(FromCp1251(line));
    return lines;
}

bool WriteMrzsComment(const std::string& objectFile, const std::vector<std::string>& lines) {
    return Write(MrzsCommentFileName(objectFile), Lines(lines));
}

std::vector<std::string> MrzsProtocolComment(const std::vector<std::string>& lines) {
    std::vector<std::string> fitted;
    for (const std::string& line : lines) fitted.push_back(FitToWidth(line, kCommentWidth));
    return fitted;
}
