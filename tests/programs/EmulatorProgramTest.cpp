// The emulator program as a tester starts it: its help names every device option that
// docs/emulators.md describes, a wrong option is refused, and an MRZS relay is served on two
// terminals reachable through the links asked for, which go when the program ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempDir.h"

namespace {

// Generous: the limit only catches a relay line that never answers.
constexpr int kLimitMs = 60000;

/// The emulator program with its arguments, its standard output read line by line. A program
/// that hangs is left to the test's own time limit.
class Emulator {
public:
    Emulator(const std::vector<std::string>& args, const std::string& errorFile) {
        int out = -1;
        pid_ = SpawnReadingOutput(EMULATOR_PATH, args, errorFile, out);
        if (out >= 0) out_ = fdopen(out, "r");
    }
    ~Emulator() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }

    /// The next line of its output without its end; empty at the end of the output.
    std::string Line() {
        std::string line;
        for (int c; out_ && (c = fgetc(out_)) != EOF && c != '\n';) line += char(c);
        return line;
    }
    /// The rest of its output.
    std::string Rest() {
        std::string all;
        for (int c; out_ && (c = fgetc(out_)) != EOF;) all += char(c);
        return all;
    }
    void Stop() { kill(pid_, SIGTERM); }
    /// Its exit status once it ended.
    int Exit() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = 0;
    FILE* out_ = nullptr;
    bool exited_ = false;
};

uint16_t Crc(const std::vector<uint8_t>& bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

/// Register `reg` of the relay at address 1 on the line at `path` (function 3); -1 without a
/// good reply.
int ReadRegister(const std::string& path, uint16_t reg) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::vector<uint8_t> q = {1, 3, uint8_t(reg >> 8), uint8_t(reg), 0, 1};
    const uint16_t crc = Crc(q);
    q.push_back(uint8_t(crc));
    q.push_back(uint8_t(crc >> 8));
    int value = -1;
    if (write(fd, q.data(), q.size()) == ssize_t(q.size())) {
        std::vector<uint8_t> reply;
        pollfd p{fd, POLLIN, 0};
        while (reply.size() < 7 && poll(&p, 1, kLimitMs) > 0) {
            uint8_t b[16];
            const ssize_t n = read(fd, b, sizeof b);
            if (n <= 0) break;
            reply.insert(reply.end(), b, b + n);
        }
        if (reply.size() == 7 && reply[2] == 2 &&
            Crc({reply.begin(), reply.begin() + 5}) == (reply[5] | reply[6] << 8))
            value = reply[3] << 8 | reply[4];
    }
    close(fd);
    return value;
}

}  // namespace

TEST(EmulatorProgram, HelpNamesEveryDeviceTheDocsDescribe) {
    TempDir dir;
    Emulator help({"--help"}, dir.File("err"));
    const std::string text = help.Rest();
    EXPECT_EQ(help.Exit(), 0);
    const std::string docs = FileText(std::string(SOURCE_DIR) + "/docs/emulators.md");
    for (const char* option :
         {"--rate", "--reply-delay", "--chatter", "--show-state", "--port", "--relay-port",
          "--trip", "--current-relay", "--overcurrent", "--differential", "--distance",
          "--power-relay", "--synchronizer", "--mrzs05m", "--mrzs05l"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
        EXPECT_NE(docs.find(std::string("`") + option), std::string::npos) << option;
    }

    Emulator wrong({"--overcurrent", "--distance"}, dir.File("err"));
    EXPECT_EQ(wrong.Exit(), 2);
    EXPECT_NE(FileText(dir.File("err")).find("one device under test at a time"), std::string::npos);
}

TEST(EmulatorProgram, ServesAnMrzsRelayOnItsOwnLineThroughTheLinksAskedFor) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string port = dir.File("ttyTestSet"), relayPort = dir.File("ttyRelay");
    Emulator e({"--mrzs05l", "--port", port, "--relay-port", relayPort}, dir.File("err"));
    const std::string testSet = e.Line(), relay = e.Line();
    ASSERT_FALSE(relay.empty()) << FileText(dir.File("err"));
    EXPECT_EQ(fs::read_symlink(port).string(), testSet);
    EXPECT_EQ(fs::read_symlink(relayPort).string(), relay);
    EXPECT_EQ(ReadRegister(relayPort, 10), 0x0203);  // the MRZS-05L's firmware 2.3
    e.Stop();
    EXPECT_EQ(e.Exit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(port)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(relayPort)));
}
