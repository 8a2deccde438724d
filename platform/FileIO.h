#pragma once
// Whole-file reads and safe writes of the own files.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ByteStream.h"

/// A file that exists but could not be opened or read.
class FileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a whole file. Returns nothing when the file does not exist; throws FileOpenError when
/// it exists but cannot be read. `maxSize` bounds what is read into memory. `progress`, where
/// given, is told the share read every few megabytes; nothing is returned when it says stop.
std::optional<Bytes> ReadWholeFile(const std::string& path, size_t maxSize = size_t(1) << 31,
                                   const std::function<bool(double done)>& progress = {});

/// A file written as its bytes come and put in place of its target whole, or not at all: the
/// bytes go to a temporary file beside the target of a name no other writer takes (path + "."
/// + six random characters + ".tmp~"), so that two programs writing one file at once each put
/// a whole file in its place, the later one staying; Commit flushes it to the disk, gives it the
/// mode of the file it replaces and renames it over the target. A writer that goes without
/// Commit (an error, an exception on the way) removes the temporary file and leaves the target
/// as it was. A read-only target is refused, for root as well.
///
/// Long files are handed to the disk while they are written, and the longest are flushed to it
/// on a thread of their own as they grow, one flush at a time, so that Commit waits only for what
/// came last. (A disk may write nothing it was handed before it is asked to flush, as a virtual
/// machine's disk does: then the whole flush would be left to Commit.) An error of such a flush
/// is Commit's.
class AtomicFileWriter {
public:
    /// Creates the temporary file; throws WriteError (a read-only target, a folder that does
    /// not exist or cannot be written). Every WriteError of the writer carries its reason.
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Appends bytes; throws WriteError.
    void Write(const void* data, size_t n);
    void Write(std::string_view s) { Write(s.data(), s.size()); }
    /// Puts the file in place of the target; throws WriteError (the target stays as it was).
    void Commit();
    /// Bytes written so far.
    size_t Size() const { return written_; }

private:
    /// Removes the temporary file and throws the error of the last system call.
    [[noreturn]] void Fail(const std::string& what, bool replacing = false);

    class Flusher;

    std::string path_, temp_;
    int fd_ = -1;
    unsigned mode_ = 0644;
    size_t written_ = 0;
    size_t handedOn_ = 0;               // bytes handed to the disk before Commit
    std::unique_ptr<Flusher> flusher_;  // once the file is long, where a thread can be had
    bool noFlusher_ = false;            // none could be had
};

/// How a file being written is flushed to the disk while it grows (fdatasync): 0, or -1 with
/// errno set. A program-wide value; a test puts one of its own in place.
extern int (*FlushWrittenData)(int fd);

/// Makes an empty file beside `path` of a name no other writer takes (as AtomicFileWriter names
/// its temporary files), for a writer that writes by name (a printer's file) and then puts it
/// in place of the target; empty when it cannot be made.
std::string MakeTemporaryBeside(const std::string& path);

/// The reason of a failed write told by the system's error number (errno), as the user can mend
/// it; `replacing`: the error came when the written file was put in place of the old one.
WriteFailure WriteFailureOf(int error, bool replacing = false);
/// The reason in the program's words ("Нет прав на запись в папку." ...); empty for Other.
std::string WriteFailureText(WriteFailure reason);
/// Why `path` cannot be written, for a writer that does not tell (a printer's file): a trial
/// write of a few kilobytes beside it, removed again; Other when the trial succeeds.
WriteFailure ProbeWriteFailure(const std::string& path);
/// A message with the reason of a write error as a second line (when `error` is a WriteError
/// that has one).
std::string WithWriteFailure(const std::string& message, const std::exception& error);
/// The reason of a write error in the program's words, or "Файл не записан." when the system
/// told none the user can act on (never the system's own text).
std::string WriteFailureSentence(const std::exception& error);

/// Writes a file so that a failure leaves the previous file intact (AtomicFileWriter).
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
