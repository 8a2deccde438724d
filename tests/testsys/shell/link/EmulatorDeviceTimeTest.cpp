// The emulated test set keeps its own time: a loop that comes to it late, as the real-time loop
// of a loaded machine does, changes no time it reports. Its devices under test operate at their
// settings' times to the millisecond, not at the next moment the loop happened to run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <variant>

#include "platform/BytesInFlight.h"
#include "platform/EventLoop.h"
#include "tests/emulators/testset/DifferentialRelay.h"
#include "tests/emulators/testset/OvercurrentRelay.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "tests/support/AwaitEvent.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/link/TestSetReplies.h"

namespace {

/// Virtual time whose timers come late: a 1 ms timer runs every 25 ms, as on a machine so
/// loaded that the emulator's process gets the processor that seldom.
class LateLoop : public VirtualEventLoop {
public:
    static constexpr int kLateMs = 25;
    int StartTimer(int intervalMs, Callback cb) override {
        return VirtualEventLoop::StartTimer(std::max(intervalMs, kLateMs), std::move(cb));
    }
};

/// The program's end of the line: commands written as they are, the reports read back.
class ProgramEnd {
public:
    ProgramEnd(EventLoop& loop, const std::string& path) : loop_(loop) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return;
        NoteInputFlushed(fd_);
        watch_ = loop_.WatchReadable(fd_, [this] {
            uint8_t buf[256];
            ssize_t n;
            while ((n = ::read(fd_, buf, sizeof buf)) > 0) {
                NoteBytesReceived(fd_, size_t(n));
                reader_.Feed(buf, size_t(n));
            }
            TTestSetReply r;
            while (reader_.Next(r))
                if (const auto* e = std::get_if<TInputEventsReply>(&r))
                    for (int input = 0; input < 8; ++input)
                        if ((e->Changed >> input) & 1 && (e->Inputs >> input) & 1)
                            closed.emplace(input, e->Time * ReplyTimeUnit);
        });
    }
    ~ProgramEnd() {
        if (watch_) loop_.Unwatch(watch_);
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open() const { return fd_ >= 0; }
    void Send(const Bytes& bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        NoteBytesSent(fd_, bytes.size());
    }

    /// The test set's time of each binary input's first closing, s.
    std::map<int, double> closed;

private:
    EventLoop& loop_;
    int fd_ = -1;
    int watch_ = 0;
    TestSetReplyReader reader_;
};

}  // namespace

TEST(EmulatorDeviceTime, ALateLoopChangesNoTimeTheTestSetReports) {
    LateLoop loop;
    testset::Emulator emulator(&loop);
    // Three devices on Ia and Ib, each closing its own input: an element of 45 ms above 2 A;
    // the emulator program's differential relay at the point (2, 1.1), 40 ms; an overcurrent
    // stage, IEC normal inverse from 1 A, time multiplier 0.1.
    emulator.Device.AddElement({.Input = 0, .Output = 3, .Threshold = 2, .OperateDelay = 0.045});
    testset::DifferentialRelay differential(emulator);
    differential.Input = 1;
    differential.BaseCurrent = {2, 1.5};
    differential.Characteristic = {{0, 0.2}, {1, 0.2}, {3, 1.2}, {11, 5.2}};
    differential.IdiffMin = 0.2;
    differential.TdiffMin = 0.04;
    testset::OvercurrentRelay overcurrent(emulator);
    overcurrent.Input = 2;
    overcurrent.Stages = {{testset::OcCurve::IecNormalInverse, 1, 0.1}};

    ProgramEnd program(loop, emulator.OpenPty());
    ASSERT_TRUE(program.Open());
    loop.Advance(103);  // the run starts between two of the loop's late turns
    // Arm 1 3.1 A, arm 2 0.675 A against it: 1.1 p.u. differential at a bias of 2 p.u.
    TOutputPhasors p;
    p.Magnitude = {0, 0, 0, 3.1, 0.675, 0};
    p.Angle = {0, 0, 0, 0, 180, 0};
    p.Frequency.fill(50);
    std::array<double, 6> running{};
    Bytes block;
    PackVectorOutput(TOutputScaling{}, false, 0, p,
                     {&running[0], &running[1], &running[2], &running[3], &running[4], &running[5]},
                     block);
    block.insert(block.begin(), CmdACOutput);
    program.Send(block);
    ASSERT_TRUE(Await(
        loop, [&] { return program.closed.size() == 3; }, "the three contacts' closings", 2000));
    const double inverse = testset::OcCurveTime(testset::OcCurve::IecNormalInverse, 3.1, 0.1);
    EXPECT_NEAR(program.closed[0], 0.045, 0.0005);
    EXPECT_NEAR(program.closed[1], 0.040, 0.0005);
    EXPECT_NEAR(program.closed[2], inverse, 0.0012);  // integrated in steps of 1 ms
}
