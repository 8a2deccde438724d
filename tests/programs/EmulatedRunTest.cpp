// scripts/run-emulated as `scripts/run duzu --emulated` runs it after the build, on the test
// build's programs as on a clean checkout: the emulators come up on terminals of the user's, the
// program started in duzu's place gets a settings folder and a folder of ports, its link comes
// up, a point runs and ends as the device's settings say, and the emulators and the ports' folder
// go when the program ends or the script is ended. Nothing is written to the program folder.
//
// In duzu's place the script starts emulated_run_check, which builds duzu as its main does and
// does what a tester would do first.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempDir.h"

namespace {

// The sanitizer build on a loaded machine: the limits only catch a setup that never comes up.
constexpr int kLimitMs = 300000;

/// The script with its arguments, its standard output read as it comes.
class Script {
public:
    Script(const std::vector<std::string>& args, const std::string& errorFile) {
        std::vector<std::string> all = {RUN_EMULATED_PATH};
        all.insert(all.end(), args.begin(), args.end());
        pid_ = SpawnReadingOutput("/bin/bash", std::move(all), errorFile, out_);
    }
    ~Script() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    /// Reads its output until a line that holds `part`; false at its end or after ms.
    bool WaitFor(const std::string& part, int ms = kLimitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (Output().find(part) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            output_.append(chunk, static_cast<size_t>(n));
        }
    }
    const std::string& Output() const { return output_; }
    /// The number after `label` in its output; 0 when it is not there.
    int NumberAfter(const std::string& label) const {
        const size_t at = output_.find(label);
        return at == std::string::npos ? 0 : std::atoi(output_.c_str() + at + label.size());
    }
    void Stop() { kill(pid_, SIGTERM); }
    /// Its exit status once it ended.
    int Exit() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        // What it wrote last: the pipe ends with the last of its writers.
        char chunk[512];
        for (ssize_t n; (n = read(out_, chunk, sizeof chunk)) > 0;)
            output_.append(chunk, static_cast<size_t>(n));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    bool exited_ = false;
    std::string output_;
};

/// The folder the script made for the ports: the path of its first link, without the link.
std::string PortsFolder(const std::string& output) {
    const std::string mark = "port 1 (COM1, ";
    const size_t at = output.find(mark);
    if (at == std::string::npos) return {};
    const size_t end = output.find("/ttyS0", at);
    return end == std::string::npos ? std::string()
                                    : output.substr(at + mark.size(), end - at - mark.size());
}

bool Gone(pid_t pid) {
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

/// The modification time of a file, 0 when there is none.
long long MTime(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0
               ? static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
               : 0;
}

}  // namespace

TEST(EmulatedRun, APointRunsOnTheEmulatedTestSetAndTheEmulatorsEndWithTheProgram) {
    namespace fs = std::filesystem;
    TempDir home;
    setenv("TMPDIR", home.Path().c_str(), 1);
    const std::string settings = home.File("emulated");
    const std::string programSettings = std::string(PROGRAM_FOLDER) + "/Duzu.cft";
    const long long programSettingsTime = MTime(programSettings);

    Script script({"--bin", PROGRAM_FOLDER, "--settings-folder", settings, "--program", CHECK_PATH,
                   "overcurrent", "--", "--check", "point"},
                  home.File("script.err"));
    EXPECT_TRUE(script.WaitFor("ok point of 8 A operated after 0.1"))
        << script.Output() << FileText(home.File("script.err"));
    EXPECT_EQ(script.Exit(), 0) << script.Output() << FileText(home.File("script.err"));
    // What it told the user: the port, the device and where to go next.
    const std::string& out = script.Output();
    EXPECT_NE(out.find("device under test: overcurrent protection"), std::string::npos) << out;
    EXPECT_NE(out.find("Next: switch the link on («Конфигурация → Без связи»), then open "
                       "«Модуль → Токовая защита»"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ok link up on " + PortsFolder(out) + "/ttyS0"), std::string::npos) << out;
    // The emulator and the ports' folder went with the program; this run's settings stayed in
    // its own folder, the program folder's untouched.
    EXPECT_TRUE(Gone(script.NumberAfter("emulator pid "))) << out;
    EXPECT_FALSE(PortsFolder(out).empty());
    EXPECT_FALSE(fs::exists(PortsFolder(out))) << out;
    EXPECT_EQ(fs::file_size(settings + "/Duzu.cft"), 845u);
    EXPECT_EQ(MTime(programSettings), programSettingsTime);
    unsetenv("TMPDIR");
}

TEST(EmulatedRun, TheDefaultRelayAnswersOnItsOwnLineAndEndingTheScriptEndsEverything) {
    namespace fs = std::filesystem;
    TempDir home;
    setenv("TMPDIR", home.Path().c_str(), 1);
    // No device named: the MRZS-05M relay, which every module can run against.
    Script script({"--bin", PROGRAM_FOLDER, "--settings-folder", home.File("emulated"), "--program",
                   CHECK_PATH, "--", "--check", "relay"},
                  home.File("script.err"));
    ASSERT_TRUE(script.WaitFor("ok relay read on COM2 ("))
        << script.Output() << FileText(home.File("script.err"));
    const std::string out = script.Output();
    EXPECT_NE(out.find("the relay's own line: port 2 (COM2, " + PortsFolder(out) + "/ttyS1"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("«Модуль → Специализированные программы → МРЗС-05М»"), std::string::npos);
    const pid_t emulator = script.NumberAfter("emulator pid ");
    EXPECT_GT(emulator, 0) << out;
    script.Stop();
    EXPECT_EQ(script.Exit(), 143);
    EXPECT_TRUE(Gone(emulator));
    EXPECT_FALSE(fs::exists(PortsFolder(out)));
    unsetenv("TMPDIR");
}

TEST(EmulatedRun, AnUnknownDeviceIsRefusedWithTheNamesItTakes) {
    TempDir home;
    Script script({"--bin", PROGRAM_FOLDER, "--settings-folder", home.File("emulated"), "--program",
                   CHECK_PATH, "relay-of-mine"},
                  home.File("script.err"));
    EXPECT_EQ(script.Exit(), 2);
    const std::string err = FileText(home.File("script.err"));
    EXPECT_NE(err.find("no emulated device \"relay-of-mine\""), std::string::npos) << err;
    EXPECT_NE(err.find("mrzs05m (the default"), std::string::npos) << err;
}
