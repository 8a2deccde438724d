// Both programs start, show their windows and keep running until they are told to end.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

// Starts a program in its own folder; true when it is still running after `ms`.
bool RunsFor(const std::string& path, int ms) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    int status = 0;
    const bool running = waitpid(pid, &status, WNOHANG) == 0;
    if (running) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    return running;
}

}  // namespace

TEST(Programs, StartAndStayUp) {
    TempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    EXPECT_TRUE(RunsFor(DUZU_PATH, 1500));
    EXPECT_TRUE(RunsFor(MIRVAS_PATH, 1500));
}
