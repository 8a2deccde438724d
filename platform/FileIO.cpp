#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

/// The error of the last system call as a WriteError with its reason.
WriteError ErrnoWriteError(const std::string& what, const std::string& path,
                           bool replacing = false) {
    const int error = errno;
    return WriteError(ErrnoText(what, path), WriteFailureOf(error, replacing));
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

}  // namespace

std::optional<Bytes> ReadWholeFile(const std::string& path, size_t maxSize,
                                   const std::function<bool(double done)>& progress) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw FileOpenError(ErrnoText("cannot open", path));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileOpenError("not a regular file: " + path);
    }
    Bytes data;
    const auto expected = static_cast<size_t>(st.st_size);
    if (expected > maxSize) {
        ::close(fd);
        throw FileOpenError("file too large: " + path);
    }
    data.reserve(expected);
    uint8_t chunk[65536];
    constexpr size_t kTellEvery = size_t(4) << 20;
    size_t tellAt = kTellEvery;
    for (;;) {
        if (progress && data.size() >= tellAt) {
            tellAt += kTellEvery;
            if (!progress(std::min(1.0, static_cast<double>(data.size()) /
                                            static_cast<double>(std::max<size_t>(expected, 1))))) {
                ::close(fd);
                return std::nullopt;
            }
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string msg = ErrnoText("cannot read", path);
            ::close(fd);
            throw FileOpenError(msg);
        }
        if (n == 0) break;
        if (data.size() + static_cast<size_t>(n) > maxSize) {
            ::close(fd);
            throw FileOpenError("file too large: " + path);
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    return data;
}

namespace {

/// Bytes after which a long file is handed to the disk while it is still being written.
constexpr size_t kHandOnBytes = size_t(1) << 20;
/// The size from which a file is also flushed beside the writing: below it, each flush costs
/// the disk more than the writing it lets go on saves.
constexpr size_t kFlushBesideBytes = size_t(16) << 20;

/// The end of a temporary file's name (before it a unique part, before that the target's name).
constexpr const char* kTempSuffix = ".tmp~";

/// Creates an empty file beside `path` of a name no other writer takes (mode 0600): its
/// descriptor and name, or -1 (errno set).
int CreateTemporaryBeside(const std::string& path, std::string& temp) {
    temp = path + ".XXXXXX" + kTempSuffix;
    return ::mkostemps(temp.data(), static_cast<int>(std::strlen(kTempSuffix)), O_CLOEXEC);
}

}  // namespace

std::string MakeTemporaryBeside(const std::string& path) {
    std::string temp;
    const int fd = CreateTemporaryBeside(path, temp);
    if (fd < 0) return {};
    ::fchmod(fd, 0644);
    ::close(fd);
    return temp;
}

int (*FlushWrittenData)(int fd) = ::fdatasync;

/// Flushes the file to the disk whenever asked, one flush at a time: what is asked while a flush
/// runs is met by the next. Keeps the first error for Commit: the system tells an error of the
/// disk to one flush of the file only.
class AtomicFileWriter::Flusher {
public:
    explicit Flusher(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~Flusher() { Stop(); }

    void Ask() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            asked_ = true;
        }
        changed_.notify_one();
    }

    /// Waits for the flush that runs, if any, and asks for no more; returns the first error
    /// (errno) of a flush, 0 when none failed.
    int Stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_one();
        if (thread_.joinable()) thread_.join();
        return error_;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return asked_ || stop_; });
            if (stop_) return;  // what is left is the flush of Commit
            asked_ = false;
            lock.unlock();
            const int error = FlushWrittenData(fd_) == 0 ? 0 : errno;
            lock.lock();
            if (error_ == 0) error_ = error;
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false, stop_ = false;
    int error_ = 0;
    std::thread thread_;  // last: it starts once the rest is made
};

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
    // The new file takes the mode of the one it replaces. A read-only file is refused as the
    // old system's write would have been, for root as well: its write bits are off on purpose.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode_ = st.st_mode & 07777;
        WriteFailure refused = WriteFailure::Other;
        if ((mode_ & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            refused = WriteFailure::ReadOnlyFile;
        } else if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) {
            // The disk is read-only, the file locked (immutable), or not this user's to write.
            refused = errno == EROFS ? WriteFailure::ReadOnlyDisk
                      : errno == EPERM || errno == EBUSY || errno == ETXTBSY
                          ? WriteFailure::Locked
                          : WriteFailure::ReadOnlyFile;
        }
        if (refused != WriteFailure::Other) {
            errno = refused == WriteFailure::ReadOnlyDisk ? EROFS : EACCES;
            throw WriteError(ErrnoText("cannot write the read-only file", path), refused);
        }
    }
    // A name of its own, so that another writer of the same file never takes it.
    fd_ = CreateTemporaryBeside(path, temp_);
    if (fd_ < 0) throw ErrnoWriteError("cannot create a temporary file beside", path);
}

AtomicFileWriter::~AtomicFileWriter() {
    flusher_.reset();
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
}

void AtomicFileWriter::Fail(const std::string& what, bool replacing) {
    WriteError error = ErrnoWriteError(what, replacing ? path_ : temp_, replacing);
    flusher_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    throw error;
}

void AtomicFileWriter::Write(const void* data, size_t n) {
    if (fd_ < 0) throw WriteError("cannot write " + temp_ + ": the file is closed");
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t k = ::write(fd_, p + done, n - done);
        if (k < 0 && errno == EINTR) continue;
        if (k == 0) errno = ENOSPC;  // nothing taken and no error: the disk is full
        if (k <= 0) Fail("cannot write");
        done += static_cast<size_t>(k);
    }
    written_ += n;
    if (written_ - handedOn_ >= kHandOnBytes) {
#ifdef __linux__
        // Start the disk writes of what has gathered without waiting for them.
        ::sync_file_range(fd_, static_cast<off_t>(handedOn_),
                          static_cast<off_t>(written_ - handedOn_), SYNC_FILE_RANGE_WRITE);
#endif
        try {
            if (!flusher_ && !noFlusher_ && written_ >= kFlushBesideBytes)
                flusher_ = std::make_unique<Flusher>(fd_);
        } catch (const std::system_error&) {
            noFlusher_ = true;  // no thread: Commit flushes the whole file
        }
        if (flusher_) flusher_->Ask();
        handedOn_ = written_;
    }
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0) throw WriteError("cannot write " + temp_ + ": the file is closed");
    if (flusher_) {
        const int error = flusher_->Stop();
        flusher_.reset();
        if (error != 0) {
            errno = error;
            Fail("cannot flush");
        }
    }
    if (::fchmod(fd_, mode_) != 0) Fail("cannot set the mode of");
    if (::fsync(fd_) != 0) Fail("cannot flush");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("cannot close");
    if (std::rename(temp_.c_str(), path_.c_str()) == 0) return;
    // Gone from a folder that is still there: someone else removed the temporary file.
    const std::string folder = ExtractFilePath(path_);
    if (errno == ENOENT && DirectoryExists(folder.empty() ? "." : folder) && !FileExists(temp_))
        throw WriteError("the temporary file " + temp_ + " was removed before it replaced " + path_,
                         WriteFailure::TemporaryRemoved);
    Fail("cannot replace", true);
}

WriteFailure WriteFailureOf(int error, bool replacing) {
    switch (error) {
        case EACCES:
            return WriteFailure::NoPermission;
        case EPERM:
            // Replacing: the old file is protected (immutable, or another user's in a shared
            // folder); creating: the folder is.
            return replacing ? WriteFailure::Locked : WriteFailure::NoPermission;
        case EROFS:
            return WriteFailure::ReadOnlyDisk;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return WriteFailure::DiskFull;
        case EBUSY:
        case ETXTBSY:
            return WriteFailure::Locked;
        case ENOENT:
        case ENOTDIR:
            return WriteFailure::NoFolder;
        case EISDIR:
            return WriteFailure::FolderInTheWay;
        default:
            return WriteFailure::Other;
    }
}

WriteFailure ProbeWriteFailure(const std::string& path) {
    try {
        AtomicFileWriter probe(path);
        const std::string block(4096, '\0');
        probe.Write(block);  // gone again without Commit
    } catch (const WriteError& e) {
        return e.Reason;
    }
    return WriteFailure::Other;
}

std::string WriteFailureText(WriteFailure reason) {
    switch (reason) {
        case WriteFailure::NoPermission:
            return "Нет прав на запись в папку.";
        case WriteFailure::ReadOnlyFile:
            return "Файл только для чтения.";
        case WriteFailure::ReadOnlyDisk:
            return "Диск защищён от записи.";
        case WriteFailure::DiskFull:
            return "Недостаточно места на диске.";
        case WriteFailure::Locked:
            return "Файл заблокирован.";
        case WriteFailure::NoFolder:
            return "Папка не найдена.";
        case WriteFailure::FolderInTheWay:
            return "На месте файла папка с тем же именем.";
        case WriteFailure::TemporaryRemoved:
            return "Временный файл записи удалён другой программой.";
        case WriteFailure::Other:
            break;
    }
    return {};
}

namespace {

/// The reason of a write error in the program's words; empty when it told none.
std::string ReasonOf(const std::exception& error) {
    const auto* write = dynamic_cast<const WriteError*>(&error);
    return write ? WriteFailureText(write->Reason) : std::string();
}

}  // namespace

std::string WithWriteFailure(const std::string& message, const std::exception& error) {
    const std::string reason = ReasonOf(error);
    return reason.empty() ? message : message + "\n" + reason;
}

std::string WriteFailureSentence(const std::exception& error) {
    const std::string reason = ReasonOf(error);
    return reason.empty() ? "Файл не записан." : reason;
}

void WriteFileAtomic(const std::string& path, const Bytes& data) {
    AtomicFileWriter w(path);
    w.Write(data.data(), data.size());
    w.Commit();
}

void WriteFileAtomic(const std::string& path, const std::string& data) {
    AtomicFileWriter w(path);
    w.Write(data);
    w.Commit();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExtractFileName(const std::string& path) {
    const size_t p = LastSeparator(path);
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFilePath(const std::string& path) {
    const size_t p = LastSeparator(path);
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileExt(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::string name = ExtractFileName(path);
    const size_t dot = name.find_last_of('.');
    const std::string stem =
        dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
    return stem + ext;
}
