#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/BytesInFlight.h"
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
        if (n <= 0) return;
        NoteBytesReceived(master, static_cast<size_t>(n));
        got.append(buf, static_cast<size_t>(n));
    });
    ASSERT_EQ(write(slave, "abc", 3), 3);
    NoteBytesSent(slave, 3);
    EXPECT_TRUE(loop.AdvanceUntil([&] { return got.size() >= 3; }, 100));
    EXPECT_EQ(got, "abc");
    loop.Unwatch(id);
    close(master);
    close(slave);
}

namespace {

/// A raw, non-blocking pseudo-terminal pair.
struct Pty {
    Pty() {
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return;
        for (int fd : {master, slave}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    int master = -1, slave = -1;
};

/// Writes `block` from the master, said to be sent already, and waits until all of it lies
/// unread at the slave: the bytes arrive behind the loop's back. A terminal that has not moved
/// them within a minute hangs.
void WriteUntilItLiesUnread(const Pty& pty, const std::vector<char>& block) {
    ASSERT_EQ(write(pty.master, block.data(), block.size()), ssize_t(block.size()));
    for (int n = 0; n < int(block.size());) {
        pollfd p{pty.slave, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 60000), 1);
        ASSERT_EQ(ioctl(pty.slave, FIONREAD, &n), 0);
        if (n < int(block.size())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Sends `block` from the master and waits until all of it lies unread at the slave.
void SendUntilItLiesUnread(const Pty& pty, const std::vector<char>& block) {
    NoteBytesSent(pty.master, block.size());
    WriteUntilItLiesUnread(pty, block);
}

/// A pipe whose reading end a handler watches: what is written into it is there at once, with
/// no line's time to cross.
struct Pipe {
    Pipe() {
        if (pipe(fds) != 0) return;
        for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void Kick() const { EXPECT_EQ(write(fds[1], "k", 1), 1); }
    /// Whether it was kicked since the last time.
    bool Kicked() const {
        char c;
        bool any = false;
        while (read(fds[0], &c, 1) > 0) any = true;
        return any;
    }
    int fds[2] = {-1, -1};
};

/// Watches `fd` with a reader that counts in `got` what it reads, as the port does.
int WatchCounting(VirtualEventLoop& loop, int fd, size_t& got) {
    return loop.WatchReadable(fd, [fd, &got] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
            NoteBytesReceived(fd, static_cast<size_t>(n));
            got += static_cast<size_t>(n);
        }
    });
}

/// A pseudo-terminal whose slave a counting reader watches, and a timer that notes every
/// millisecond how much the reader has got.
/// The hung-line handler of a test that waits for bytes with an arrival limit cut short on
/// purpose: the lines it names are kept (a test program's own handler fails the test), and the
/// handler before is put back.
struct HeardHungLines {
    std::vector<std::string> lines;
    HungLineHandler previous =
        SetHungLineHandler([this](const std::string& what) { lines.push_back(what); });
    ~HeardHungLines() { SetHungLineHandler(previous); }
};

struct TimedReader {
    explicit TimedReader(VirtualEventLoop& loop)
        : loop_(loop), id_(WatchCounting(loop, pty.slave, got)) {
        answer.SetEnabled(true);
    }
    ~TimedReader() { loop_.Unwatch(id_); }

    Pty pty;
    size_t got = 0;
    std::vector<size_t> seenByTimer;

private:
    VirtualEventLoop& loop_;
    int id_;
    Timer answer{1, [this] { seenByTimer.push_back(got); }};
};

}  // namespace

TEST(VirtualEventLoop, TimersFireOnlyAfterBytesInFlightArrived) {
    // Virtual time passes in microseconds, bytes cross a pseudo-terminal in real time: a timer
    // that waits for an answer must not fire before the bytes sent ahead of it are there.
    VirtualEventLoop loop;
    TimedReader r(loop);
    Pty& pty = r.pty;
    ASSERT_GE(pty.slave, 0);
    // The kernel moves bytes on in real time, later the more loaded the machine is: here a
    // writer that is a few milliseconds late stands for it, deterministically.
    const std::vector<char> block(3000, 'x');
    std::vector<size_t> sent;
    for (int round = 1; round <= 10; ++round) {
        NoteBytesSent(pty.master, block.size());
        std::thread late([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(write(pty.master, block.data(), block.size()), ssize_t(block.size()));
        });
        sent.push_back(round * block.size());
        loop.Advance(1);
        late.join();
    }
    EXPECT_EQ(r.seenByTimer, sent);
    EXPECT_EQ(BytesInFlightTowards(pty.slave), 0u);
}

TEST(VirtualEventLoop, BytesThatArriveAfterTheLastDispatchAreReadBeforeTheTimer) {
    // The bytes come between the loop's look at its descriptors and the timer: here another
    // watched descriptor's handler sends them and waits until they lie unread at the far end.
    VirtualEventLoop loop;
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    int kick[2];
    ASSERT_EQ(pipe(kick), 0);
    const std::vector<char> block(3000, 'x');
    const int sender = loop.WatchReadable(kick[0], [&] {
        char c;
        if (read(kick[0], &c, 1) != 1) return;
        SendUntilItLiesUnread(pty, block);
    });
    size_t got = 0;
    const int receiver = WatchCounting(loop, pty.slave, got);
    std::vector<size_t> seenByTimer;
    Timer answer(1, [&] { seenByTimer.push_back(got); });
    answer.SetEnabled(true);
    ASSERT_EQ(write(kick[1], "k", 1), 1);
    loop.Advance(1);
    EXPECT_EQ(seenByTimer, std::vector<size_t>{block.size()});
    loop.Unwatch(sender);
    loop.Unwatch(receiver);
    close(kick[0]);
    close(kick[1]);
}

TEST(VirtualEventLoop, BytesThatNeverComeHoldTheLoopOnlyForTheArrivalLimit) {
    VirtualEventLoop loop;
    const int limit = ArrivalLimitMs();
    SetArrivalLimitMs(20);
    HeardHungLines hung;  // the line is named to the handler
    Pty pty, unwatched;
    const int id = loop.WatchReadable(pty.slave, [&] {
        char buf[64];
        while (read(pty.slave, buf, sizeof buf) > 0) {
        }
    });
    NoteBytesSent(pty.master, 10);  // said to be sent, never written: lost on the way
    NoteBytesSent(unwatched.master, 10);
    int fired = 0;
    Timer t(5, [&] { ++fired; });
    t.SetEnabled(true);
    loop.Advance(50);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(BytesInFlightTowards(pty.slave), 0u);  // given up after the limit
    ASSERT_EQ(hung.lines.size(), 1u);                // once: the bytes are given up then
    EXPECT_NE(hung.lines[0].find("10 bytes in flight towards " + std::string(ptsname(pty.master)) +
                                 " (slave side)"),
              std::string::npos)
        << hung.lines[0];
    // Nobody watches the other terminal: nothing waits for it, and it stays in flight.
    EXPECT_EQ(BytesInFlightTowards(unwatched.slave), 10u);
    // Flushing the input (or opening the end afresh) forgets it.
    NoteInputFlushed(unwatched.slave);
    EXPECT_EQ(BytesInFlightTowards(unwatched.slave), 0u);
    loop.Unwatch(id);
    SetArrivalLimitMs(limit);
}

TEST(VirtualEventLoop, BytesThatKeepComingAreAllLetArriveHoweverLongTheyTake) {
    // The limit is for a line on which nothing moves: a transfer whose pieces keep coming is
    // let finish before the timer fires, though it takes longer than the limit in all.
    VirtualEventLoop loop;
    const int limit = ArrivalLimitMs();
    SetArrivalLimitMs(1000);
    TimedReader r(loop);
    Pty& pty = r.pty;
    ASSERT_GE(pty.slave, 0);
    // 24 pieces 50 ms apart: at least 1.2 s in all.
    const std::vector<char> piece(100, 'x');
    const size_t pieces = 24;
    NoteBytesSent(pty.master, pieces * piece.size());
    std::thread writer([&] {
        for (size_t k = 0; k < pieces; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(write(pty.master, piece.data(), piece.size()), ssize_t(piece.size()));
        }
    });
    loop.Advance(1);
    writer.join();
    EXPECT_EQ(r.seenByTimer, std::vector<size_t>{pieces * piece.size()});
    EXPECT_EQ(BytesInFlightTowards(pty.slave), 0u);
    SetArrivalLimitMs(limit);
}

TEST(VirtualEventLoop, TheTimeAHandlerTakesIsNoLinesTimeToDeliver) {
    // While the loop waits for a byte in flight, another descriptor's handler runs the loop
    // itself (a run's wait inside it) for longer than the arrival limit and its last resort (a
    // loaded machine), and sends another byte just before it returns. Neither line hangs, and
    // neither byte is given up: both are taken in when the loop's run returns, and what the
    // handler took is not counted against the lines.
    // Each step is set off by the one before it through a pipe, whose handler runs on the
    // loop's next pass over its descriptors: the order holds however late the machine lets
    // anything run, and every byte crosses its terminal within a handler's time.
    VirtualEventLoop loop;
    const int limit = ArrivalLimitMs();
    SetArrivalLimitMs(500);  // the last resort after 6 s
    HeardHungLines hung;
    Pty line;
    ASSERT_GE(line.slave, 0);
    Pipe start, slow, last;
    size_t got = 0;
    const int reader = WatchCounting(loop, line.slave, got);
    // On the loop's first pass, before it waits for the first byte: the slow handler runs on
    // a pass of its wait.
    const int starter = loop.WatchReadable(start.fds[0], [&] {
        if (start.Kicked()) slow.Kick();
    });
    bool handled = false;
    const int handler = loop.WatchReadable(slow.fds[0], [&] {
        if (!slow.Kicked() || std::exchange(handled, true)) return;
        // The byte the loop waited for comes; the run waits 100 ms on the loop, while the
        // program gets the processor seldom: 6.5 s.
        WriteUntilItLiesUnread(line, {'x'});
        Timer busy(1, [] { std::this_thread::sleep_for(std::chrono::milliseconds(65)); });
        busy.SetEnabled(true);
        AppLoop().Delay(100);
        busy.SetEnabled(false);
        // A byte on its way, still missing when the loop looks again after the handler: it
        // arrives on the pass after that look.
        NoteBytesSent(line.master, 1);
        last.Kick();
    });
    const int sender = loop.WatchReadable(last.fds[0], [&] {
        if (last.Kicked()) WriteUntilItLiesUnread(line, {'y'});
    });
    NoteBytesSent(line.master, 1);
    start.Kick();
    loop.Advance(1);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(hung.lines.empty()) << hung.lines.front();
    EXPECT_EQ(got, 2u);
    for (int id : {reader, starter, handler, sender}) loop.Unwatch(id);
    SetArrivalLimitMs(limit);
}

TEST(VirtualEventLoop, AnExchangeThatNeverEndsIsCutAfterALastResort) {
    // Every second byte read is answered by two more on their way, and the answers keep
    // coming: bytes always arrive, yet the wait must end some time (twelve times the arrival
    // limit).
    VirtualEventLoop loop;
    const int limit = ArrivalLimitMs();
    SetArrivalLimitMs(50);
    // A loaded machine may hold the answering thread back for longer than this short limit:
    // that too ends the wait, as the last resort would.
    HeardHungLines hung;
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    size_t got = 0;
    const int id = loop.WatchReadable(pty.slave, [&] {
        char buf[64];
        ssize_t n;
        while ((n = read(pty.slave, buf, sizeof buf)) > 0) {
            NoteBytesReceived(pty.slave, size_t(n));
            for (ssize_t k = 0; k < n; ++k)
                if (++got % 2 == 0) NoteBytesSent(pty.master, 2);  // answered
        }
    });
    std::atomic<bool> stop{false};
    const size_t pieces = 4000;  // 5 ms apart: 20 s and more
    NoteBytesSent(pty.master, 2);
    std::thread answers([&] {
        for (size_t k = 0; k < pieces && !stop; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(write(pty.master, "x", 1), 1);
        }
    });
    int fired = 0;
    Timer t(1, [&] { ++fired; });  // waits for the bytes in flight before it fires
    t.SetEnabled(true);
    loop.Advance(1);
    const size_t atReturn = got;
    EXPECT_EQ(fired, 1);
    stop = true;
    answers.join();
    EXPECT_LT(atReturn, pieces);
    EXPECT_EQ(BytesInFlightTowards(pty.slave), 0u);  // forgotten when cut
    loop.Unwatch(id);
    SetArrivalLimitMs(limit);
}

TEST(VirtualEventLoop, AnAnswerToBytesThatCameLateIsLetArriveBeforeTheTimerAndTheReturn) {
    // Bytes reach a terminal between the loop's look at it and the timer; their reader answers
    // at once over another terminal, and the answer takes a while: the timer and the return of
    // Advance come after the answer arrived, not one tick later or never.
    VirtualEventLoop loop;
    Pty pty, back;
    ASSERT_GE(pty.slave, 0);
    ASSERT_GE(back.slave, 0);
    int kick[2];
    ASSERT_EQ(pipe(kick), 0);
    const std::vector<char> block(100, 'x');
    const int sender = loop.WatchReadable(kick[0], [&] {
        char c;
        if (read(kick[0], &c, 1) != 1) return;
        SendUntilItLiesUnread(pty, block);
    });
    std::thread late;
    size_t got = 0;
    const int reader = loop.WatchReadable(pty.slave, [&] {
        char buf[256];
        ssize_t n;
        while ((n = read(pty.slave, buf, sizeof buf)) > 0) {
            NoteBytesReceived(pty.slave, static_cast<size_t>(n));
            got += static_cast<size_t>(n);
        }
        if (got < block.size() || late.joinable()) return;
        NoteBytesSent(back.master, 1);  // the answer, on its way for some milliseconds
        late = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(write(back.master, "a", 1), 1);
        });
    });
    size_t answers = 0;
    const int answerReader = WatchCounting(loop, back.slave, answers);
    std::vector<size_t> seenByTimer;
    Timer tick(1, [&] { seenByTimer.push_back(answers); });
    tick.SetEnabled(true);
    ASSERT_EQ(write(kick[1], "k", 1), 1);
    loop.Advance(1);
    EXPECT_EQ(seenByTimer, std::vector<size_t>{1});
    tick.SetEnabled(false);
    late.join();

    // Without a timer: Advance returns once the answer is in.
    late = std::thread();
    got = 0;
    ASSERT_EQ(write(kick[1], "k", 1), 1);
    loop.Advance(1);
    EXPECT_EQ(answers, 2u);
    if (late.joinable()) late.join();
    for (int id : {sender, reader, answerReader}) loop.Unwatch(id);
    close(kick[0]);
    close(kick[1]);
}

TEST(VirtualEventLoop, ATimerThatOutlivesItsLoopStopsAndRunsOnTheNextOne) {
    // A window made on one loop may outlive it (a test's loop, the program's at exit): its
    // timers never reach the loop that is gone.
    auto first = std::make_unique<VirtualEventLoop>();
    int fired = 0;
    Timer t(10, [&] { ++fired; });
    t.SetEnabled(true);
    first->Advance(10);
    EXPECT_EQ(fired, 1);
    first.reset();
    EXPECT_FALSE(t.Enabled());
    t.SetEnabled(false);  // nothing to stop any more
    VirtualEventLoop second;
    t.SetEnabled(true);
    EXPECT_EQ(second.ActiveTimers(), 1u);
    second.Advance(10);
    EXPECT_EQ(fired, 2);
}

TEST(VirtualEventLoop, ALoopThatWentFirstIsNotPutBackAsTheProgramsLoop) {
    EventLoop* before = &AppLoop();
    auto outer = std::make_unique<VirtualEventLoop>();
    auto inner = std::make_unique<VirtualEventLoop>();
    EXPECT_EQ(&AppLoop(), inner.get());
    outer.reset();  // out of order
    inner.reset();
    EXPECT_TRUE(EventLoop::Alive(&AppLoop()));
    EXPECT_EQ(&AppLoop() == before, EventLoop::Alive(before));
}

TEST(PollEventLoop, DelayWaitsInRealTime) {
    // Measured on a finer clock than the loop's milliseconds: the wait must not end early when
    // it starts just before a millisecond ticks.
    PollEventLoop loop;
    const auto start = std::chrono::steady_clock::now();
    loop.Delay(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
