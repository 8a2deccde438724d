#pragma once
// Whole-file reads and safe writes of the own files.

#include <optional>
#include <string>

#include "platform/ByteStream.h"

/// A file that exists but could not be opened or read.
class FileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a whole file. Returns nothing when the file does not exist; throws FileOpenError when
/// it exists but cannot be read. `maxSize` bounds what is read into memory.
std::optional<Bytes> ReadWholeFile(const std::string& path, size_t maxSize = size_t(1) << 31);

/// Writes a file so that a failure leaves the previous file intact: the data go to a
/// temporary file beside it, which is flushed and then renamed over the target.
/// Throws WriteError on failure; the temporary file is removed.
void WriteFileAtomic(const std::string& path, const Bytes& data);
void WriteFileAtomic(const std::string& path, const std::string& data);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

/// The name of a file without its folder ("C:\a\b.lcg" and "/a/b.lcg" both give "b.lcg").
std::string ExtractFileName(const std::string& path);
/// The folder of a path with its trailing separator, or empty.
std::string ExtractFilePath(const std::string& path);
/// The extension with its dot (".lcg"), or empty.
std::string ExtractFileExt(const std::string& path);
/// The path with its extension replaced (ext with its dot, or empty to remove it).
std::string ChangeFileExt(const std::string& path, const std::string& ext);
