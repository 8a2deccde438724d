#include "oscillograph/readers/ReaderFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "platform/FileIO.h"

std::optional<Bytes> ReadRecordFile(const std::string& path, size_t maxBytes, TReadResult& res) {
    std::optional<Bytes> bytes;
    try {
        bytes = ReadWholeFile(path, maxBytes);
    } catch (const FileOpenError&) {
        res.Error = "Не удаётся прочитать файл <" + ExtractFileName(path) + ">";
        return std::nullopt;
    }
    if (!bytes) res.Error = kRecordFileMissing;
    return bytes;
}

void NameFileInError(const std::string& path, TReadResult& res) {
    if (!res.Ok() && !res.Cancelled)
        res.Error = "Ошибка в файле <" + ExtractFileName(path) + ">: " + res.Error;
}

bool TellReadProgress(const TReadOptions& options, double share, TReadResult& res) {
    if (!options.Progress || options.Progress(std::clamp(share, 0.0, 1.0))) return true;
    res.Cancelled = true;
    res.Error = kRecordReadCancelled;
    return false;
}

std::string UpperExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    std::string ext(name.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string CompanionFileName(const std::string& path, std::string_view ext) {
    namespace fs = std::filesystem;
    std::string upper(ext), lower(ext);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string own = ExtractFileExt(path);
    const bool lowerFirst = !own.empty() && std::islower(static_cast<unsigned char>(own.back()));
    for (const std::string& candidate :
         lowerFirst ? std::array{lower, upper} : std::array{upper, lower}) {
        const std::string p = ChangeFileExt(path, candidate);
        if (FileExists(p)) return p;
    }
    // Any mix of cases ("Fault.Dat").
    const std::string folder = ExtractFilePath(path);
    const std::string stem = ExtractFileName(ChangeFileExt(path, ""));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0)
            continue;
        if (UpperExtension(name) == upper && entry.is_regular_file(ec)) return folder + name;
    }
    return {};
}
