#include "testsys/regimes/LibraryFiles.h"

#include <filesystem>
#include <system_error>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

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
    } catch (const WriteError& e) {
        throw WriteError(FileErrorText(kLibraryWriteErrorText, path), e.Reason);
    }
}

void RemoveLibraryFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::filesystem::remove(path, ec);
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
        return true;
    } catch (const ReadError& e) {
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
