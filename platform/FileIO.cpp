#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

}  // namespace

std::optional<Bytes> ReadWholeFile(const std::string& path, size_t maxSize) {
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
    for (;;) {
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

void WriteFileAtomic(const std::string& path, const Bytes& data) {
    // The new file takes the mode of the one it replaces. A read-only file is refused as the
    // old system's write would have been, for root as well: its write bits are off on purpose.
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            (::access(path.c_str(), W_OK) != 0 && errno != ENOENT)) {
            errno = EACCES;
            throw WriteError(ErrnoText("cannot write the read-only file", path));
        }
    }
    const std::string temp = path + ".tmp~";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw WriteError(ErrnoText("cannot create", temp));
    size_t done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    std::string msg;
    if (!ok) msg = ErrnoText("cannot write", temp);
    if (ok && ::fchmod(fd, mode) != 0) {
        ok = false;
        msg = ErrnoText("cannot set the mode of", temp);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        msg = ErrnoText("cannot flush", temp);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        msg = ErrnoText("cannot close", temp);
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        msg = ErrnoText("cannot replace", path);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        throw WriteError(msg);
    }
}

void WriteFileAtomic(const std::string& path, const std::string& data) {
    WriteFileAtomic(path, Bytes(data.begin(), data.end()));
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
