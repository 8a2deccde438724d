// Both programs start, show their windows and keep running until they are told to end.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempDir.h"

namespace {

// A debug build with sanitizers starts slowly on a loaded machine: the limits only catch a
// program that hangs, never one that is slow.
constexpr int kLimitMs = 120000;

// Starts a program in its own folder; true when it is still running after `ms`. What it wrote
// to its standard error goes to `errors`.
bool RunsFor(const std::string& path, int ms, const std::string& errorFile, std::string& errors) {
    const pid_t pid = SpawnProgram(path, {}, errorFile);
    if (pid == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    int status = 0;
    const bool running = waitpid(pid, &status, WNOHANG) == 0;
    if (running) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    errors = FileText(errorFile);
    return running;
}

}  // namespace

TEST(Programs, StartAndStayUp) {
    TempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("TMPDIR", home.Path().c_str(), 1);  // a copy running elsewhere does not count as ours
    std::string errors;
    EXPECT_TRUE(RunsFor(DUZU_PATH, 1500, home.File("duzu.err"), errors)) << errors;
    EXPECT_TRUE(RunsFor(MIRVAS_PATH, 1500, home.File("mirvas.err"), errors)) << errors;
    unsetenv("TMPDIR");
}

namespace {

/// A running copy of a program, its standard output read line by line.
class ProgramCopy {
public:
    /// Its standard error goes to errorFile.
    ProgramCopy(const std::string& program, std::string errorFile,
                std::vector<std::string> args = {})
        : errorFile_(std::move(errorFile)) {
        pid_ = SpawnReadingOutput(program, std::move(args), errorFile_, out_);
    }
    ~ProgramCopy() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    pid_t Pid() const { return pid_; }
    /// What the copy wrote to its standard error so far.
    std::string Errors() const { return "standard error of the copy:\n" + FileText(errorFile_); }

    /// Reads output until a line containing every one of `parts` arrives; false after ms.
    bool WaitForLine(const std::vector<std::string>& parts, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                const std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                bool all = true;
                for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
                if (all) return true;
            }
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  end - std::chrono::steady_clock::now())
                                                  .count());
            if (left <= 0) return false;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) return false;
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    /// Waits for the copy to end; its exit status, or -1 when it still runs after ms.
    int WaitForExit(int ms) {
        for (int waited = 0; waited <= ms; waited += 20) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    std::string errorFile_;
    pid_t pid_ = 0;
    int out_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

std::string FileHead(const std::string& path, size_t n) {
    std::ifstream f(path, std::ios::binary);
    std::string s(n, '\0');
    f.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(f.gcount()));
    return s;
}

/// A copy of a program (DUZU_PATH or MIRVAS_PATH) with its stroke font in `dir`, which is also
/// its home, temporary and runtime folder (duzu's guard keeps its lock and socket in the test);
/// duzu reports its window state.
std::string ProgramInItsOwnFolder(const TempDir& dir, const std::string& path = DUZU_PATH) {
    namespace fs = std::filesystem;
    const std::string program = dir.File(fs::path(path).filename().string());
    fs::copy_file(path, program);
    fs::copy_file(fs::path(path).parent_path() / "small.chr", dir.File("small.chr"));
    const std::string runtime = dir.File("run");
    mkdir(runtime.c_str(), 0700);
    setenv("HOME", dir.Path().c_str(), 1);
    setenv("TMPDIR", dir.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("DUZU_REPORT_STATE", "1", 1);
    return program;
}

}  // namespace

TEST(Programs, DuzuKeepsOneCopyAndWritesItsSettingsAtExit) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string program = ProgramInItsOwnFolder(dir);

    ProgramCopy first(program, dir.File("first.err"));
    ASSERT_GT(first.Pid(), 0);
    ASSERT_TRUE(first.WaitForLine({"title=DUZU ", "visible=1"}, kLimitMs)) << first.Errors();

    // A second copy asks the first to show itself and ends, writing nothing.
    {
        ProgramCopy second(program, dir.File("second.err"));
        EXPECT_EQ(second.WaitForExit(kLimitMs), 0) << second.Errors();
        EXPECT_TRUE(first.WaitForLine({"visible=1", "shown-for-other-copy"}, kLimitMs))
            << first.Errors();
    }
    EXPECT_FALSE(fs::exists(dir.File("Duzu.cft")));
    EXPECT_FALSE(fs::exists(dir.File("Duzu.cfn")));

    // A first copy that cannot answer (stopped) does not keep a second one waiting for ever.
    kill(first.Pid(), SIGSTOP);
    {
        ProgramCopy second(program, dir.File("third.err"));
        EXPECT_EQ(second.WaitForExit(kLimitMs), 0) << second.Errors();
    }
    kill(first.Pid(), SIGCONT);
    EXPECT_FALSE(fs::exists(dir.File("Duzu.cft")));

    // Ending the first copy runs its close sequence: both settings files, with their headers.
    kill(first.Pid(), SIGTERM);
    EXPECT_EQ(first.WaitForExit(kLimitMs), 0) << first.Errors();
    EXPECT_EQ(fs::file_size(dir.File("Duzu.cft")), 845u);
    EXPECT_EQ(FileHead(dir.File("Duzu.cft"), 32),
              std::string("CFT\0V3.1\0\0\0Configuration file\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32));
    EXPECT_EQ(FileHead(dir.File("Duzu.cfn"), 35),
              std::string("CFN\0V1.6\0\0\0Configuration file names", 35));
    unsetenv("DUZU_REPORT_STATE");
    unsetenv("TMPDIR");
}

TEST(Programs, DuzuKeepsARunsSettingsInTheFolderItIsGivenBesideTheUsersOwnCopy) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string program = ProgramInItsOwnFolder(dir);
    const std::string settings = dir.File("emulated");
    fs::create_directory(settings);

    ProgramCopy own(program, dir.File("own.err"));
    ASSERT_TRUE(own.WaitForLine({"title=DUZU ", "visible=1"}, kLimitMs)) << own.Errors();
    // A run with a settings folder of its own is no second copy of the user's.
    ProgramCopy run(program, dir.File("run.err"), {"--settings-folder", settings});
    ASSERT_TRUE(run.WaitForLine({"title=DUZU ", "visible=1"}, kLimitMs)) << run.Errors();
    kill(run.Pid(), SIGTERM);
    EXPECT_EQ(run.WaitForExit(kLimitMs), 0) << run.Errors();
    EXPECT_EQ(fs::file_size(settings + "/Duzu.cft"), 845u);
    EXPECT_TRUE(fs::exists(settings + "/Duzu.cfn"));
    EXPECT_FALSE(fs::exists(dir.File("Duzu.cft")));
    kill(own.Pid(), SIGTERM);
    EXPECT_EQ(own.WaitForExit(kLimitMs), 0) << own.Errors();
    EXPECT_TRUE(fs::exists(dir.File("Duzu.cft")));

    // An option it does not know, or a folder that is not there, starts nothing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--port", "/dev/ttyS0"},
          std::vector<std::string>{"--device-folder", dir.File("none")}}) {
        ProgramCopy wrong(program, dir.File("wrong.err"), args);
        EXPECT_EQ(wrong.WaitForExit(kLimitMs), 2) << args[0];
        EXPECT_NE(FileText(dir.File("wrong.err")).find("usage: duzu"), std::string::npos);
    }
    unsetenv("DUZU_REPORT_STATE");
    unsetenv("TMPDIR");
}

TEST(Programs, DuzuStartsOnTheFaultLocationWorkingFilesAndLeavesThem) {
    // The program folder holds a working file of each method: a sound one, one of another
    // version (read as the defaults, silently) and one of another kind.
    TempDir dir;
    const std::string program = ProgramInItsOwnFolder(dir);
    auto header = [](const char* tag, const char* version, const char* title) {
        std::string h(131, '\0');
        h.replace(0, 3, tag);
        h.replace(4, std::string(version).size(), version);
        h.replace(11, std::string(title).size(), title);
        return h;
    };
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto f64 = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
    std::string device = i32(0);
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 3; ++c) device += i32(1 + c + 4 * k);
        for (int c = 0; c < 3; ++c) device += f64(1);
    }
    device += i32(0) + i32(0);
    const std::string common = i32(0) + f64(50) + f64(0.1) + f64(0) + f64(0);
    const std::string substation = i32(0) + f64(0) + device;
    const std::map<std::string, std::string> files = {
        {"mirvas.kz1", header("KZ1", "V1.2", "Data of KZ1") + common + f64(0) + f64(1) + f64(0) +
                           f64(2) + substation},
        {"mirvas.kz2", header("KZ2", "V1.0", "Data of KZ2") + common + substation + substation},
        {"mirvas.kz3", header("LK3", "V1.1", "Lib of KZ3") + "\x01\x02"},
    };
    for (const auto& [name, bytes] : files)
        std::ofstream(dir.File(name), std::ios::binary) << bytes;

    ProgramCopy copy(program, dir.File("duzu.err"));
    ASSERT_GT(copy.Pid(), 0);
    EXPECT_TRUE(copy.WaitForLine({"title=DUZU ", "visible=1"}, kLimitMs)) << copy.Errors();
    kill(copy.Pid(), SIGTERM);
    EXPECT_EQ(copy.WaitForExit(kLimitMs), 0) << copy.Errors();
    for (const auto& [name, bytes] : files) {
        std::ifstream in(dir.File(name), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << name;
    }
    unsetenv("DUZU_REPORT_STATE");
    unsetenv("TMPDIR");
}

namespace {

/// True once the process handles SIGTERM itself (its handler is installed), false after ms.
bool HandlesTheEndSignal(pid_t pid, int ms) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (int waited = 0; waited <= ms; waited += 20) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("SigCgt:", 0) == 0 &&
                (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(Programs, TheEndOfTheSessionWithASettingsFileThatCannotBeWrittenWaitsOnNoBox) {
    // A folder stands where the program writes its settings at close: the write fails, and no
    // one is there to answer a box. Each program says so on its standard error, writes what it
    // can, and ends.
    namespace fs = std::filesystem;
    const struct {
        const char* path;
        const char* settings;  // the file whose write fails
        const char* other;     // a settings file still written
        const char* told;
    } programs[] = {
        {DUZU_PATH, "Duzu.cft", "Duzu.cfn",
         "Ошибка записи файла конфигурации <duzu.cft>!\nНа месте файла папка с тем же именем."},
        {MIRVAS_PATH, "mirvas.gcf", "mirvas.ini",
         "Ошибка записи файла конфигурации <mirvas.gcf>!\nНа месте файла папка с тем же именем."},
    };
    for (const auto& p : programs) {
        TempDir dir;
        const std::string program = ProgramInItsOwnFolder(dir, p.path);
        ProgramCopy copy(program, dir.File("program.err"));
        ASSERT_GT(copy.Pid(), 0);
        ASSERT_TRUE(HandlesTheEndSignal(copy.Pid(), kLimitMs)) << p.path << copy.Errors();
        ASSERT_TRUE(fs::create_directory(dir.File(p.settings)));
        kill(copy.Pid(), SIGTERM);
        EXPECT_EQ(copy.WaitForExit(kLimitMs), 0) << p.path << copy.Errors();
        EXPECT_NE(FileText(dir.File("program.err")).find(p.told), std::string::npos)
            << p.path << copy.Errors();
        EXPECT_TRUE(fs::is_regular_file(dir.File(p.other))) << p.path;
        unsetenv("DUZU_REPORT_STATE");
        unsetenv("TMPDIR");  // the folder goes with this copy
    }
}
