/*
 * Resolves the /proc/self/exe link and cuts it after the last slash: /opt/app/run gives /opt/app/,
 * a failed readlink ./.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <climits>

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
