// The link's rules, each alone: the count of streams, the awaited outputs, the stop's
// confirmation and the bring-back. The link class keeps the line and hands them its reports;
// LinkReportsTest tries them together against the emulated test set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsys/shell/link/AwaitedOutputs.h"
#include "testsys/shell/link/BringBack.h"
#include "testsys/shell/link/StopConfirmation.h"
#include "testsys/shell/link/StreamCount.h"

// ---- the count of streams ----

TEST(StreamCount, TheProgramsOwnStreamIsTheOneAfterTheNewestCount) {
    TStreamCount c;
    EXPECT_FALSE(c.Stray(41, false, false));
    c.OwnStreamBegun();
    EXPECT_EQ(c.Own(), 42);
    // A status the test set sent before it began the download is older: the count stays.
    EXPECT_FALSE(c.Stray(41, false, true));
    EXPECT_EQ(c.Known(), 42);
    // Its own stream, shown while the download runs and after it; noise's is another.
    EXPECT_FALSE(c.Stray(42, true, true));
    EXPECT_FALSE(c.Stray(42, true, false));
    EXPECT_TRUE(c.Stray(43, true, false));
    // The program's own stream is over: a stream a status shows now is none of its.
    c.ForgetOwnStream();
    EXPECT_TRUE(c.Stray(43, true, false));
    // The count wraps at 256.
    TStreamCount w;
    w.Stray(255, false, false);
    w.OwnStreamBegun();
    EXPECT_EQ(w.Own(), 0);
    EXPECT_FALSE(w.Stray(0, true, true));
}

TEST(StreamCount, BegunWithNoCountKnownTheFirstStreamShownDuringTheDownloadIsItsOwn) {
    TStreamCount c;
    c.OwnStreamBegun();
    EXPECT_FALSE(c.Stray(7, true, true));
    EXPECT_EQ(c.Own(), 7);
    EXPECT_TRUE(c.Stray(8, true, false));
    // Forgotten (the port opened afresh): a stream shown while no download of the program runs
    // is a stray one.
    TStreamCount f;
    f.Stray(3, false, false);
    f.Forget();
    EXPECT_EQ(f.Known(), -1);
    EXPECT_TRUE(f.Stray(9, true, false));
}

// ---- the awaited outputs ----

TEST(AwaitedOutputs, AReportNamesItsOutputAndPassesOverTheOnesSentBefore) {
    TAwaitedOutputs a;
    a.Add(0, {1, 0x1111, 100, 0, 0});
    a.Add(0, {2, 0x2222, 150, 0, 1});
    a.Add(1, {3, 0x3333, 160, 0, 0});
    a.Add(0, {4, 0x4444, 200, 0, 2});
    // The second AC output's report: the first never reached the test set; the DC one is of
    // another list and still awaited.
    auto m = a.Take(0, 0x2222, 450);
    ASSERT_EQ(m.What, TAwaitedOutputs::Match::Kind::Awaited);
    EXPECT_EQ(m.Output.Number, 2u);
    ASSERT_EQ(m.PassedOver.size(), 1u);
    EXPECT_EQ(m.PassedOver[0].Number, 1u);
    EXPECT_EQ(a.LineLoopMs(), 300);
    m = a.Take(0, 0x4444, 260);
    EXPECT_TRUE(m.PassedOver.empty());
    EXPECT_EQ(a.LineLoopMs(), 300);  // the longest of the last ones
    EXPECT_TRUE(a.Any());
    // Retired, the DC output waits no more; its report that still comes is late, an unknown
    // check a stray output (and so is the first AC output's: passed over, never taken).
    const auto retired = a.Retire();
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(retired[0].Number, 3u);
    EXPECT_FALSE(a.Any());
    EXPECT_EQ(a.Take(1, 0x3333, 500).What, TAwaitedOutputs::Match::Kind::Late);
    EXPECT_EQ(a.Take(1, 0x3333, 500).What, TAwaitedOutputs::Match::Kind::Stray);
    EXPECT_EQ(a.Take(0, 0x1111, 500).What, TAwaitedOutputs::Match::Kind::Stray);
}

TEST(AwaitedOutputs, TheLineLoopIsTheLongestOfTheLastEight) {
    TAwaitedOutputs a;
    for (int i = 0; i < 9; ++i) {
        const uint16_t check = static_cast<uint16_t>(i + 1);
        a.Add(0, {uint64_t(i), check, 0, 0, 0});
        a.Take(0, check, i == 0 ? 900 : 100 + i);
    }
    EXPECT_EQ(a.LineLoopMs(), 108);
}

// ---- the stop's confirmation ----

namespace {

TStopConfirmation::Now At(int64_t ms, uint64_t replies = 1, size_t queued = 0) {
    TStopConfirmation::Now n;
    n.Ms = ms;
    n.AnswerLimitMs = 2000;
    n.StallTimeoutMs = 5000;
    n.PortUsable = true;
    n.Queued = queued;
    n.Replies = replies;
    return n;
}

const TStatusReply kIdle{0, 0, 0, 0, 0};
const TStatusReply kRunning{StatusRegimeRunning, 1, 0, 0, 0};

}  // namespace

TEST(StopConfirmation, AskedOnceTheStopLeftThePortAndConfirmedByTheAnswerAfterIt) {
    TStopConfirmation s;
    s.RegimeSent();
    s.OutputsOn(0x38);
    s.StopSent(0);
    EXPECT_TRUE(s.Pending());
    // Still queued at the port: statuses meanwhile left the test set before it.
    EXPECT_EQ(s.Tick(At(10, 1, 1)), TStopConfirmation::Step::None);
    EXPECT_FALSE(s.OnStatus(kRunning, 15, 0, false));
    EXPECT_EQ(s.Tick(At(20)), TStopConfirmation::Step::Ask);
    // A status sooner than the line's loop time after the requests is no answer.
    s.OnStatus(kRunning, 100, 300, false);
    EXPECT_EQ(s.Tick(At(110)), TStopConfirmation::Step::None);
    s.OnStatus(kIdle, 330, 300, false);
    EXPECT_FALSE(s.Pending());
    EXPECT_EQ(s.BoxDue(), TStopConfirmation::Box::None);
    // An output, launch or download ends a wait.
    s.StopSent(400);
    s.RegimeSent();
    EXPECT_FALSE(s.Pending());
}

TEST(StopConfirmation, AStopNotTakenGoesAgainTwiceThenOneBoxNamesTheOutputs) {
    TStopConfirmation s;
    s.RegimeSent();
    s.OutputsOn(0x38);
    int64_t t = 0;
    s.StopSent(t);
    for (int send = 0; send < 3; ++send) {
        ASSERT_EQ(s.Tick(At(t += 10)), TStopConfirmation::Step::Ask);
        s.OnStatus(kRunning, t += 10, 0, false);
        const auto step = s.Tick(At(t += 10));
        if (send < 2) {
            ASSERT_EQ(step, TStopConfirmation::Step::SendStop);
            s.StopSent(t);
        } else {
            EXPECT_EQ(step, TStopConfirmation::Step::None);
        }
    }
    EXPECT_FALSE(s.Pending());
    ASSERT_EQ(s.BoxDue(), TStopConfirmation::Box::NotStopped);
    EXPECT_EQ(s.TakeBoxText(),
              "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.");
    EXPECT_TRUE(s.NotStoppedTold());
    // Its running regime is no stray one, and the box is not said again until it is seen idle.
    EXPECT_FALSE(s.OnStatus(kRunning, t += 500, 0, false));
    s.StopSent(t);
    for (int send = 0; send < 3; ++send) {
        s.Tick(At(t += 10));
        s.OnStatus(kRunning, t += 10, 0, false);
        if (s.Tick(At(t += 10)) == TStopConfirmation::Step::SendStop) s.StopSent(t);
    }
    EXPECT_EQ(s.BoxDue(), TStopConfirmation::Box::None);
    s.OnStatus(kIdle, t += 500, 0, false);
    EXPECT_FALSE(s.NotStoppedTold());
}

TEST(StopConfirmation, ARegimeNoRunBeganIsStoppedAndSaidOnceItIsOff) {
    TStopConfirmation s;
    // Nothing of the program's own runs: a status showing a regime is a stray one, but not
    // while a download or a bring-back holds the line.
    EXPECT_FALSE(s.OnStatus(kRunning, 0, 0, true));
    ASSERT_TRUE(s.OnStatus(kRunning, 0, 0, false));
    s.StopSent(0);
    s.StrayStopSent();
    ASSERT_EQ(s.Tick(At(10)), TStopConfirmation::Step::Ask);
    s.OnStatus(kIdle, 20, 0, false);
    ASSERT_EQ(s.BoxDue(), TStopConfirmation::Box::Stray);
    EXPECT_EQ(s.TakeBoxText(),
              "Установка выполняла режим, которого программа не запускала!\nРежим остановлен.");
    // The program's own regime is no stray one.
    s.RegimeSent();
    EXPECT_FALSE(s.OnStatus(kRunning, 30, 0, false));
}

TEST(StopConfirmation, ARegimeEndConfirmsUnlessAStartOfTheProgramIsStillAwaited) {
    TStopConfirmation s;
    s.StopSent(0);
    s.OnRegimeEnd(true);
    EXPECT_TRUE(s.Pending());
    s.OnRegimeEnd(false);
    EXPECT_FALSE(s.Pending());
}

TEST(StopConfirmation, ASilentTestSetIsLostAndAGonePortOwesTheStop) {
    TStopConfirmation s;
    s.StopSent(0);
    ASSERT_EQ(s.Tick(At(0, 5)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(1999, 5)), TStopConfirmation::Step::None);
    EXPECT_EQ(s.Tick(At(2000, 5)), TStopConfirmation::Step::LinkLost);
    EXPECT_FALSE(s.Pending());
    // Reports came but not the answer: asked again, twice.
    s.StopSent(3000);
    ASSERT_EQ(s.Tick(At(3000, 5)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(5000, 6)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(7000, 7)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(9000, 8)), TStopConfirmation::Step::LinkLost);
    s.StopSent(10000);
    TStopConfirmation::Now gone = At(10010);
    gone.PortUsable = false;
    EXPECT_EQ(s.Tick(gone), TStopConfirmation::Step::PortGone);
    EXPECT_FALSE(s.Pending());
}

// ---- the bring-back ----

namespace {

struct FakeLine {
    std::vector<std::string> steps;
    int receivingAnswers = 0;  // answers that still show a stream
    bool answers = true;
    TBringBack::Steps Steps() {
        TBringBack::Steps s;
        s.SilenceThenStop = [this] {
            steps.push_back("silence, stop");
            return true;
        };
        s.Stopped = [this] { steps.push_back("stopped"); };
        s.Ask = [this] {
            steps.push_back("ask");
            return answers;
        };
        s.Receiving = [this] { return receivingAnswers-- > 0; };
        s.GivenUp = [this] { steps.push_back("given up"); };
        return s;
    }
};

}  // namespace

TEST(BringBack, ATestSetStillReceivingGetsASecondBringBackNeverAThird) {
    using V = std::vector<std::string>;
    const V once{"silence, stop", "stopped", "ask"};
    const V twice{"silence, stop", "stopped", "ask", "silence, stop", "stopped", "ask"};
    struct Case {
        int receiving;
        bool back;
        V steps;
    };
    for (const Case& c :
         {Case{0, true, once}, Case{1, true, twice}, Case{2, false, [&] {
                                                              V v = twice;
                                                              v.push_back("given up");
                                                              return v;
                                                          }()}}) {
        SCOPED_TRACE(std::to_string(c.receiving) + " answers still receiving");
        TBringBack b;
        b.NoteOffCourse();
        ASSERT_TRUE(b.DueFromPoll(false, true));
        FakeLine line;
        line.receivingAnswers = c.receiving;
        EXPECT_EQ(b.Run(line.Steps()), c.back);
        EXPECT_EQ(line.steps, c.steps);
        EXPECT_FALSE(b.OffCourse());
        EXPECT_EQ(b.Failed(), !c.back);
        // Given up, the poll tries no more until a status shows no stray stream.
        b.NoteOffCourse();
        EXPECT_EQ(b.DueFromPoll(false, true), c.back);
        b.NoteNoStrayStream();
        EXPECT_TRUE(b.DueFromPoll(false, true));
        // Not while a run's regime runs (it asks), nor with the link down.
        EXPECT_FALSE(b.DueFromPoll(true, true));
        EXPECT_FALSE(b.DueFromPoll(false, false));
    }
}

TEST(BringBack, WhatComesWhileItRunsIsNoNewCourseAndItNeverNests) {
    TBringBack b;
    b.NoteOffCourse();
    FakeLine line;
    TBringBack::Steps steps = line.Steps();
    bool nested = true;
    steps.Ask = [&] {
        // The answer's own reports (the noise being dropped) and an asker within the wait.
        b.NoteOffCourse();
        nested = b.Run(line.Steps());
        return true;
    };
    EXPECT_TRUE(b.Run(steps));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(b.OffCourse());
    EXPECT_FALSE(b.Active());
    // A port gone or an answer missing ends it at once.
    b.NoteOffCourse();
    FakeLine silent;
    silent.answers = false;
    EXPECT_FALSE(b.Run(silent.Steps()));
    EXPECT_EQ(silent.steps, (std::vector<std::string>{"silence, stop", "stopped", "ask"}));
    EXPECT_FALSE(b.Failed());
}
