/*
 * Switches the thread's file-access identity and mounts a tmpfs; each destructor undoes just what
 * its constructor achieved.
 */
#include "tests/support/UnwritableFolders.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

FilesAsOrdinaryUser::FilesAsOrdinaryUser() {
    // setfsuid returns the previous id; for an ordinary user saved_ stays -1 and nothing is
    // restored.
    if (geteuid() == 0) saved_ = setfsuid(kNobody);
}

FilesAsOrdinaryUser::~FilesAsOrdinaryUser() {
    if (saved_ >= 0) setfsuid(static_cast<uid_t>(saved_));
}

SmallDisk::SmallDisk(size_t bytes, bool readOnly) {
    std::string pattern = "/tmp/small-disk-XXXXXX";
    // path_ stays empty here, which tells the destructor there is nothing to remove.
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern + "/";
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ =
        mount("tmpfs", pattern.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (path_.empty()) return;
    // Detaching works even with files still open, and must precede rmdir, which cannot remove a
    // mount point.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    rmdir(path_.c_str());
}

void SmallDisk::Fill() {
    const int fd = open(File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(65536, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}
