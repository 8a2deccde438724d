#pragma once
// A temporary folder that is removed with everything in it.

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, with a trailing '/'.
    const std::string& Path() const { return path_; }
    /// Path() + name.
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

/// True when a temporary file of a writer of `path` (path + "." + a unique part + ".tmp~",
/// AtomicFileWriter) is left beside it.
bool TemporaryLeftBeside(const std::string& path);
