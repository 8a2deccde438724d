#pragma once
// Write failures as the user meets them, made in a test: a folder without write permission
// (also when the test runs as root, who ignores permissions), and a small disk that fills up or
// is mounted read-only.

#include <string>

/// For the lifetime of the object, this thread's file accesses are checked as those of the user
/// "nobody" (setfsuid) when the test runs as root; an ordinary user is checked as itself. A
/// folder with mode 0555 is then read-only for the test in either case.
class FilesAsOrdinaryUser {
public:
    FilesAsOrdinaryUser();
    ~FilesAsOrdinaryUser();
    FilesAsOrdinaryUser(const FilesAsOrdinaryUser&) = delete;
    FilesAsOrdinaryUser& operator=(const FilesAsOrdinaryUser&) = delete;

private:
    int saved_ = -1;
};

/// A small RAM disk (tmpfs) mounted on a temporary folder and removed with the object. Mounting
/// needs root's right to mount: without it Mounted() is false and the test skips.
class SmallDisk {
public:
    /// `bytes`: the size of the disk; `readOnly`: mounted read-only.
    explicit SmallDisk(size_t bytes, bool readOnly = false);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    /// The mount point, with a trailing '/'.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    /// Fills the free room with one file, so that the next write fails.
    void Fill();

private:
    std::string path_;
    bool mounted_ = false;
};
