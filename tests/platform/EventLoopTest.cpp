#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <vector>

#include "platform/EventLoop.h"

TEST(VirtualEventLoop, TimersFireAtTheirTimesInOrder) {
    VirtualEventLoop loop;
    std::vector<std::pair<char, int64_t>> fired;
    Timer fast(55, [&] { fired.push_back({'f', loop.NowMs()}); });
    Timer slow(100, [&] { fired.push_back({'s', loop.NowMs()}); });
    fast.SetEnabled(true);
    slow.SetEnabled(true);
    loop.Advance(200);
    const std::vector<std::pair<char, int64_t>> expected = {
        {'f', 55}, {'s', 100}, {'f', 110}, {'f', 165}, {'s', 200}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(loop.NowMs(), 200);
}

TEST(VirtualEventLoop, FifteenSecondWatchdogPassesInstantly) {
    VirtualEventLoop loop;
    int fired = 0;
    Timer watchdog(15000, [&] { ++fired; });
    watchdog.SetEnabled(true);
    loop.Advance(14999);
    EXPECT_EQ(fired, 0);
    loop.Advance(1);
    EXPECT_EQ(fired, 1);
}

TEST(VirtualEventLoop, EnablingAgainDoesNotRestartButIntervalChangeDoes) {
    VirtualEventLoop loop;
    int fired = 0;
    Timer t(100, [&] { ++fired; });
    t.SetEnabled(true);
    loop.Advance(60);
    t.SetEnabled(true);  // no restart
    loop.Advance(40);
    EXPECT_EQ(fired, 1);
    loop.Advance(60);
    t.SetInterval(200);  // restarts the period at 160
    loop.Advance(199);
    EXPECT_EQ(fired, 1);
    loop.Advance(1);
    EXPECT_EQ(fired, 2);
    t.SetEnabled(false);
    loop.Advance(1000);
    EXPECT_EQ(fired, 2);
}

TEST(VirtualEventLoop, DelayInsideAHandlerLetsOtherTimersRunButNotItself) {
    VirtualEventLoop loop;
    int outer = 0, inner = 0;
    Timer other(10, [&] { ++inner; });
    Timer t(100, [&] {
        ++outer;
        Delay(50);  // the code under test waits; the other timer keeps running
    });
    other.SetEnabled(true);
    t.SetEnabled(true);
    loop.Advance(100);
    EXPECT_EQ(outer, 1);
    EXPECT_GE(inner, 14);
    EXPECT_EQ(loop.NowMs(), 150);
}

TEST(VirtualEventLoop, StoppingATimerFromItsOwnHandler) {
    VirtualEventLoop loop;
    int fired = 0;
    Timer t(10);
    t.OnTimer = [&] {
        ++fired;
        t.SetEnabled(false);
    };
    t.SetEnabled(true);
    loop.Advance(100);
    EXPECT_EQ(fired, 1);
}

TEST(VirtualEventLoop, ReadableDescriptorsAreDispatched) {
    VirtualEventLoop loop;
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::string got;
    const int id = loop.WatchReadable(master, [&] {
        char buf[64];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
    });
    ASSERT_EQ(write(slave, "abc", 3), 3);
    EXPECT_TRUE(loop.AdvanceUntil([&] { return got.size() >= 3; }, 100));
    EXPECT_EQ(got, "abc");
    loop.Unwatch(id);
    close(master);
    close(slave);
}

TEST(PollEventLoop, DelayWaitsInRealTime) {
    PollEventLoop loop;
    const int64_t start = loop.NowMs();
    loop.Delay(20);
    EXPECT_GE(loop.NowMs() - start, 20);
}
