#pragma once
// Starting a program from a test: its standard error in a file, its standard output where the
// test reads it.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

/// Spawns `path` with `args` (argv[0] is `path`), its standard error in `errorFile` and, when
/// `outFd` is not -1, its standard output in `outFd`. Returns its pid; 0 when it could not be
/// started.
inline pid_t SpawnProgram(const std::string& path, std::vector<std::string> args,
                          const std::string& errorFile, int outFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// The same with its standard output in a pipe whose reading end comes back in `out` (-1 when
/// none could be made).
inline pid_t SpawnReadingOutput(const std::string& path, std::vector<std::string> args,
                                const std::string& errorFile, int& out) {
    out = -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 0;
    const pid_t pid = SpawnProgram(path, std::move(args), errorFile, fds[1]);
    close(fds[1]);
    out = fds[0];
    return pid;
}
