/*
 * Gives the record readers their file access and shared helpers. Failures are reported through the
 * caller's TReadResult rather than thrown by these functions' own code: ReadRecordFile and
 * TellReadProgress fill in the error, and NameFileInError later adds the file name to it.
 * CompanionFileName finds a second file of a record by trying likely spellings before it scans the
 * folder.
 */
#include "oscillograph/readers/ReaderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/FileIO.h"

std::optional<TFileBytes> ReadRecordFile(const std::string& path, size_t maxBytes,
                                         TReadResult& res) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        res.Error = errno == ENOENT || errno == ENOTDIR
                        ? std::string(kRecordFileMissing)
                        : "Не удаётся прочитать файл <" + ExtractFileName(path) + ">";
        return std::nullopt;
    }
    struct stat st {};
    std::optional<TFileBytes> bytes;
    // The check is made on the open descriptor, so it concerns the very file that is read, and the
    // size limit is applied before memory is taken.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        res.Error = "<" + ExtractFileName(path) + "> не файл";
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        res.Error = "Файл <" + ExtractFileName(path) + "> слишком велик для записи этого формата";
    } else {
        // One read into memory of the file's size; a file that grows meanwhile is read as it
        // was, one that shrinks as it is.
        bytes.emplace(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            // A read broken off by a signal is repeated; the bytes already got stay counted.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                res.Error = "Не удаётся прочитать файл <" + ExtractFileName(path) + ">";
                bytes.reset();
                break;
            }
            // End of file before the expected size: the buffer is cut to the bytes got below, so
            // its uninitialised tail is not handed out.
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (bytes) bytes->resize(got);
    }
    ::close(fd);
    return bytes;
}

void CopyLe16(const uint8_t* p, size_t n, int16_t* to) {
    if (n == 0) return;  // an empty column has no memory
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, p, 2 * n);
    } else {
        for (size_t k = 0; k < n; ++k) to[k] = static_cast<int16_t>(LoadLe16(p + 2 * k));
    }
}

void NameFileInError(const std::string& path, TReadResult& res) {
    // A cancel also sets Error, so it is excluded here to keep its message without the prefix.
    if (!res.Ok() && !res.Cancelled)
        res.Error = "Ошибка в файле <" + ExtractFileName(path) + ">: " + res.Error;
}

bool TellReadProgress(const TReadOptions& options, double share, TReadResult& res) {
    // Without a callback reading just goes on; the callback gets the share clamped to 0..1.
    if (!options.Progress || options.Progress(std::clamp(share, 0.0, 1.0))) return true;
    res.Cancelled = true;
    res.Error = kRecordReadCancelled;
    return false;
}

std::string UpperExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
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
    // The last letter of the path's extension decides: "x.fg" tries ".rec" first, "x.FG" tries
    // ".REC".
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
        // The stem must match in its exact case, and the length check keeps out longer names: for
        // "Fault" and ".dat", "Fault.x.dat" has 11 characters, not 9.
        if (name.size() != stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0)
            continue;
        if (UpperExtension(name) == upper && entry.is_regular_file(ec)) return folder + name;
    }
    return {};
}
