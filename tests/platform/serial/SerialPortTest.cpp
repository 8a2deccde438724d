// The serial port over a pseudo-terminal pair: the test holds the master side, the port opens
// the slave by its path, as the programs open /dev/ttyS* or /dev/ttyUSB*.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/BytesInFlight.h"
#include "platform/EventLoop.h"
#include "platform/SerialPort.h"
#include "tests/support/AwaitEvent.h"

namespace {

/// The master side of a pseudo-terminal; its slave path is free for the port to open.
class PtyMaster {
public:
    PtyMaster() {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&fd_, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        ::close(slave);
        path_ = name;
    }
    ~PtyMaster() { CloseMaster(); }
    const std::string& SlavePath() const { return path_; }
    int Fd() const { return fd_; }
    /// Said to be sent, as the emulators say it: virtual time waits for the bytes.
    void Write(const std::vector<uint8_t>& b) {
        ASSERT_EQ(::write(fd_, b.data(), b.size()), ssize_t(b.size()));
        NoteBytesSent(fd_, b.size());
    }
    std::vector<uint8_t> ReadAll() {
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
        return out;
    }
    void CloseMaster() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::string path_;
};

/// A reader of the master side on the loop, as the emulators read: what arrives is said to be
/// received, so that virtual time waits for the bytes on their way to it.
class MasterReader {
public:
    MasterReader(VirtualEventLoop& loop, PtyMaster& master)
        : loop_(loop), id_(loop.WatchReadable(master.Fd(), [this, &master] {
              const auto part = master.ReadAll();
              NoteBytesReceived(master.Fd(), part.size());
              got.insert(got.end(), part.begin(), part.end());
          })) {}
    ~MasterReader() { loop_.Unwatch(id_); }
    MasterReader(const MasterReader&) = delete;
    MasterReader& operator=(const MasterReader&) = delete;

    /// Waits until `count` bytes have come, at most `maxMs` of virtual time.
    ::testing::AssertionResult Await(size_t count, int64_t maxMs) {
        return ::Await(
            loop_, [&] { return got.size() >= count; },
            std::to_string(count) + " bytes at the far end", maxMs);
    }

    std::vector<uint8_t> got;

private:
    VirtualEventLoop& loop_;
    int id_;
};

std::vector<uint8_t> AllByteValues() {
    std::vector<uint8_t> v(256);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

}  // namespace

TEST(SerialPortDevicePath, MapsPortNumbersToLinuxDevices) {
    const struct {
        int number;
        const char* path;
    } rows[] = {{1, "/dev/ttyS0"},
                {4, "/dev/ttyS3"},
                {99, "/dev/ttyS98"},
                {101, "/dev/ttyUSB0"},
                {102, "/dev/ttyUSB1"},
                {201, "/dev/ttyACM0"},
                {0, ""},
                {-1, ""},
                {100, ""},
                {200, ""},
                {300, ""}};
    for (const auto& r : rows) EXPECT_EQ(SerialPortDevicePath(r.number), r.path) << r.number;
}

TEST(SerialPort, CarriesEveryByteValueBothWays) {
    VirtualEventLoop loop;
    PtyMaster master;
    SerialPort port(&loop);
    std::vector<uint8_t> received;
    port.OnData = [&](const uint8_t* d, size_t n) { received.insert(received.end(), d, d + n); };
    port.Open(master.SlavePath(), TestSetLineSettings(921600));
    ASSERT_TRUE(port.IsOpen());

    const auto all = AllByteValues();
    MasterReader reader(loop, master);
    port.PutBytes(all.data(), all.size());
    ASSERT_TRUE(reader.Await(all.size(), 1000));
    EXPECT_EQ(reader.got, all);

    master.Write(all);
    ASSERT_TRUE(Await(
        loop, [&] { return received.size() >= all.size(); }, "every byte back", 1000));
    EXPECT_EQ(received, all);
}

TEST(SerialPort, OpensWithEitherLineAndAgainWithTheSameSettings) {
    // A pseudo-terminal refuses modem lines and answers EINVAL to an unchanged request.
    VirtualEventLoop loop;
    PtyMaster master;
    SerialPort port(&loop);
    EXPECT_NO_THROW(port.Open(master.SlavePath(), RelayLineSettings(9600)));
    EXPECT_NO_THROW(port.Open(master.SlavePath(), TestSetLineSettings(115200)));
    EXPECT_NO_THROW(port.SetBaud(115200));
    EXPECT_NO_THROW(port.SetBaud(460800));
    EXPECT_EQ(port.Settings().Baud, 460800);
    EXPECT_EQ(port.Settings().Parity, SerialParity::Odd);
    EXPECT_EQ(port.Settings().StopBits, 2);
    EXPECT_THROW(port.SetBaud(12345), SerialPortError);
    EXPECT_EQ(port.Settings().Baud, 460800);
}

TEST(SerialPort, DropsWhatWaitedInThePseudoTerminalBeforeOpening) {
    VirtualEventLoop loop;
    PtyMaster master;
    {
        // A first user leaves unread input behind.
        SerialPort first(&loop);
        first.Open(master.SlavePath(), TestSetLineSettings());
        master.Write({1, 2, 3});
        first.Close();
    }
    SerialPort port(&loop);
    std::vector<uint8_t> received;
    port.OnData = [&](const uint8_t* d, size_t n) { received.insert(received.end(), d, d + n); };
    port.Open(master.SlavePath(), TestSetLineSettings());
    loop.Advance(10);
    EXPECT_TRUE(received.empty());
    master.Write({7});
    ASSERT_TRUE(Await(
        loop, [&] { return !received.empty(); }, "the byte sent after opening", 1000));
    EXPECT_EQ(received, std::vector<uint8_t>{7});
}

TEST(SerialPort, OutputBufferFillsWhileNobodyReadsAndDrainsAfterwards) {
    VirtualEventLoop loop;
    PtyMaster master;
    SerialPort port(&loop);
    port.Open(master.SlavePath(), TestSetLineSettings());
    EXPECT_EQ(port.OutBuffFree(), port.OutputBufferSize);

    // The kernel takes some kilobytes, then the port's own buffer fills up.
    const std::vector<uint8_t> block(12, 0x5A);
    size_t sent = 0;
    while (port.OutBuffFree() >= block.size() && sent < 1000000) {
        port.PutBytes(block.data(), block.size());
        sent += block.size();
    }
    ASSERT_LT(sent, 1000000u);
    EXPECT_LT(port.OutBuffFree(), block.size());
    EXPECT_THROW(port.PutBytes(block.data(), block.size()), SerialPortError);  // nothing queued

    // The reader comes back: everything arrives once, in order, and the buffer empties.
    MasterReader reader(loop, master);
    ASSERT_TRUE(reader.Await(sent, 5000));
    loop.Advance(10);
    EXPECT_EQ(reader.got.size(), sent);
    EXPECT_EQ(reader.got, std::vector<uint8_t>(sent, 0x5A));
    EXPECT_EQ(port.OutBuffFree(), port.OutputBufferSize);
}

TEST(SerialPort, PurgeDropsQueuedOutput) {
    VirtualEventLoop loop;
    PtyMaster master;
    SerialPort port(&loop);
    port.Open(master.SlavePath(), TestSetLineSettings());
    std::vector<uint8_t> big(64 * 1024, 1);
    size_t put = 0;
    while (port.OutBuffFree() > 0 && put < big.size()) {
        const size_t n = std::min(port.OutBuffFree(), big.size() - put);
        port.PutBytes(big.data() + put, n);
        put += n;
    }
    ASSERT_LT(port.OutBuffFree(), port.OutputBufferSize);
    port.FlushOutBuffer();
    EXPECT_EQ(port.OutBuffFree(), port.OutputBufferSize);
}

TEST(SerialPort, FlushedOutputIsNoLongerInFlight) {
    // Flushing the output drops what the pseudo-terminal had not yet moved to the master;
    // what reached it stays to be read. A wait for bytes in flight waits for that and for what
    // is sent afterwards, no more and no less.
    VirtualEventLoop loop;
    PtyMaster master;
    SerialPort port(&loop);
    port.OutputBufferSize = 64 * 1024;
    port.Open(master.SlavePath(), TestSetLineSettings());
    std::vector<uint8_t> got;
    const int watch = loop.WatchReadable(master.Fd(), [&] {
        const std::vector<uint8_t> part = master.ReadAll();
        NoteBytesReceived(master.Fd(), part.size());
        got.insert(got.end(), part.begin(), part.end());
    });
    const std::vector<uint8_t> dropped(32 * 1024, 0x11), after(3000, 0x22);
    port.PutBytes(dropped.data(), dropped.size());  // more than the line holds: nobody reads
    port.FlushOutBuffer();
    EXPECT_EQ(BytesInFlightTowards(master.Fd()), 0u);
    int left = 0;
    ASSERT_EQ(::ioctl(master.Fd(), FIONREAD, &left), 0);

    std::vector<size_t> seenByTimer;
    Timer answer(
        1, [&] { seenByTimer.push_back(got.size()); }, &loop);
    answer.SetEnabled(true);
    port.PutBytes(after.data(), after.size());
    loop.Advance(1);
    ASSERT_EQ(seenByTimer, std::vector<size_t>{size_t(left) + after.size()});
    EXPECT_EQ(std::vector<uint8_t>(got.end() - long(after.size()), got.end()), after);
    EXPECT_EQ(BytesInFlightTowards(master.Fd()), 0u);
    loop.Unwatch(watch);
}

TEST(SerialPort, ClosedPortRefusesToSendAndHasNoRoom) {
    VirtualEventLoop loop;
    SerialPort port(&loop);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OutBuffFree(), 0u);
    EXPECT_THROW(port.PutString("\x0D"), SerialPortError);
    EXPECT_THROW(port.Open("", TestSetLineSettings()), SerialPortError);
    EXPECT_THROW(port.Open("/dev/no-such-serial-device", TestSetLineSettings()), SerialPortError);
    EXPECT_THROW(port.Open("/dev/null", TestSetLineSettings()), SerialPortError);  // not a tty
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, VanishingOtherEndClosesThePortAndReportsIt) {
    VirtualEventLoop loop;
    auto master = std::make_unique<PtyMaster>();
    SerialPort port(&loop);
    std::string reason;
    port.OnFailure = [&](const std::string& r) { reason = r; };
    port.Open(master->SlavePath(), TestSetLineSettings());
    master->CloseMaster();
    loop.Advance(10);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(reason.empty());
    // Sending now raises, as the senders expect.
    EXPECT_THROW(port.PutString("\x08"), SerialPortError);
}

TEST(SerialPort, AvailabilityTest) {
    PtyMaster master;
    EXPECT_TRUE(SerialPort::IsPortAvailable(master.SlavePath()));
    VirtualEventLoop loop;
    SerialPort port(&loop);
    port.Open(master.SlavePath(), TestSetLineSettings());
    EXPECT_TRUE(SerialPort::IsPortAvailable(master.SlavePath()));  // taken, but there
    EXPECT_FALSE(SerialPort::IsPortAvailable("/dev/no-such-serial-device"));
    EXPECT_FALSE(SerialPort::IsPortAvailable(""));
}
