/*
 * Loads and saves the graph configuration and a two-entry text file in a given folder. Paths are
 * plain joins of folder and file name, so the folder must bring its own trailing separator. At
 * start LoadConfigGraphFile goes before LoadAnalysisSettings: when no configuration is read it
 * resets auto-save and the working folder, and the text file may then set them again. A file that
 * cannot be opened for reading ends here as a message, not as an exception to the caller.
 */
#include "analysis/AnalysisSettings.h"

#include <vector>

#include "graphlib/core/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

// Size limit handed to ReadWholeFile: 1048576 bytes, far more than the four lines
// FormatAnalysisSettings writes.
constexpr size_t kMaxIniSize = size_t(1) << 20;

/// "true" in any letter case: a file edited by hand says "True" as often.
bool IsTrueText(std::string_view s) {
    constexpr std::string_view kTrue = "true";
    if (s.size() != kTrue.size()) return false;
    // Bit 0x20 separates the ASCII cases: 'T' (0x54) becomes 't' (0x74). All four letters of
    // "true" carry that bit, so only their two cases match. The length test above keeps kTrue[i]
    // in range and makes "true " with a trailing blank false.
    for (size_t i = 0; i < s.size(); ++i)
        if ((s[i] | 0x20) != kTrue[i]) return false;
    return true;
}

}  // namespace

OwnFileRead LoadConfigGraphFile(const std::string& folder, TConfigGraph& config, bool& autoSave,
                                std::string& workingDirectory) {
    const std::string path = folder + kGraphConfigFileName;
    // Stays Failed when the reader throws, so the catch path also runs the reset below.
    OwnFileRead read = OwnFileRead::Failed;
    try {
        read = ReadConfigGraphFile(path, GcfHeader(), config);
    } catch (const FileOpenError&) {
        // A settings file that cannot be opened (a folder in its place, no access) must not
        // stop the program's start: the read error and the defaults.
        ShowError(FileErrorText(kConfigReadError, path));
        SetDefaultConfigGraph(config);
    }
    if (read != OwnFileRead::Read) {
        autoSave = true;
        workingDirectory.clear();
    }
    return read;
}

bool SaveConfigGraphFile(const std::string& folder, const TConfigGraph& config) {
    return WriteConfigGraphFile(folder + kGraphConfigFileName, GcfHeader(), config);
}

void ParseAnalysisSettings(std::string_view text, bool& autoSave, std::string& workingDirectory) {
    const auto lines = SplitLines(text);
    // Stopping one short of the end keeps each ++i below inside the list; written as i + 1 it also
    // holds for an empty list.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "[AutoSaveConfig]") {
            // ++i uses up the value line, so it is not tested as a section itself: in
            // "[AutoSaveConfig]", "[WorkingDirectory]", "x" the second line is read as a value,
            // giving false, and "x" sets nothing.
            autoSave = IsTrueText(lines[++i]);
        } else if (lines[i] == "[WorkingDirectory]") {
            workingDirectory = FromCp1251(lines[++i]);
        }
    }
}

std::string FormatAnalysisSettings(bool autoSave, const std::string& workingDirectory) {
    return std::string("[AutoSaveConfig]\r\n") + (autoSave ? "true" : "false") +
           "\r\n[WorkingDirectory]\r\n" + ToCp1251(workingDirectory) + "\r\n";
}

void LoadAnalysisSettings(const std::string& folder, bool& autoSave,
                          std::string& workingDirectory) {
    const std::string path = folder + kAnalysisSettingsFileName;
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path, kMaxIniSize);
    } catch (const FileOpenError&) {
        ShowError(FileErrorText(kConfigReadError, path));
        // Leaves before the parser runs, so both values keep what they held on entry.
        return;
    }
    if (!data) return;
    ParseAnalysisSettings(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), autoSave,
        workingDirectory);
}

bool SaveAnalysisSettings(const std::string& folder, bool autoSave,
                          const std::string& workingDirectory) {
    const std::string path = folder + kAnalysisSettingsFileName;
    try {
        WriteFileAtomic(path, FormatAnalysisSettings(autoSave, workingDirectory));
        return true;
    } catch (const WriteError& e) {
        // Only WriteError becomes a message and false; another exception type would pass on to the
        // caller.
        ShowError(FileWriteErrorText(kConfigWriteError, path, e));
        return false;
    }
}
