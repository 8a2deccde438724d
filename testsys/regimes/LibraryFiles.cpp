/*
 * Wraps reading, atomic writing and deleting of files so that a failure names the file, and runs
 * load and save callbacks whose exceptions become an error box and a false result. Loading,
 * writing and deleting share a set of paths whose load failed: a failed load adds the path, a
 * successful load or write takes it out, and deletion leaves the paths in it alone.
 */
#include "testsys/regimes/LibraryFiles.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

/// The library files whose load failed: an empty library saved over one does not delete it.
std::set<std::string>& UnreadFiles() {
    // Paths are compared as text, so loading, writing and removing must spell the same file the
    // same way.
    static std::set<std::string> files;
    return files;
}

}  // namespace

std::optional<Bytes> ReadLibraryFile(const std::string& path) {
    try {
        return ReadWholeFile(path);
    } catch (const FileOpenError&) {
        throw ReadError(FileErrorText(kLibraryReadErrorText, path));
    }
}

void WriteLibraryFile(const std::string& path, const Bytes& data) {
    try {
        WriteFileAtomic(path, data);
        UnreadFiles().erase(path);
    } catch (const WriteError& e) {
        throw WriteError(FileErrorText(kLibraryWriteErrorText, path), e.Reason);
    }
}

void RemoveLibraryFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || UnreadFiles().count(path) != 0) return;
    std::filesystem::remove(path, ec);
    // A file that vanished after the existence check leaves the code clear and counts as deleted.
    if (ec)
        throw WriteError(FileErrorText(kLibraryDeleteErrorText, path),
                         WriteFailureOf(ec.value(), true));
}

void ThrowLibraryReadError(const std::string& path, const std::string& reason) {
    throw ExplainedReadError(FileErrorText(kLibraryReadErrorText, path), reason);
}

bool LoadShowingErrors(const std::string& path, const std::function<void()>& load) {
    try {
        load();
        UnreadFiles().erase(path);
        return true;
    } catch (const ReadError& e) {
        UnreadFiles().insert(path);
        ShowError(WithReadErrorReason(FileErrorText(kLibraryReadErrorText, path), e));
    }
    return false;
}

bool SaveShowingErrors(const std::function<void()>& save) {
    try {
        save();
        return true;
    } catch (const WriteError& e) {
        ShowError(WithWriteFailure(e.what(), e));
    }
    return false;
}
