// The link's rules, each alone: the count of streams, the awaited outputs, the stop's
// confirmation, the bring-back, the settings the test set holds and the restart. The link class
// keeps the line and hands them its reports; LinkReportsTest tries them together against the
// emulated test set.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/emulators/testset/TestSetEmulator.h"
#include "testsys/shell/link/AwaitedOutputs.h"
#include "testsys/shell/link/BringBack.h"
#include "testsys/shell/link/ConfigurationHeld.h"
#include "testsys/shell/link/ReportCount.h"
#include "testsys/shell/link/StateRequests.h"
#include "testsys/shell/link/StopConfirmation.h"
#include "testsys/shell/link/StreamCount.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetReplies.h"
#include "testsys/shell/link/TestSetRestart.h"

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

TEST(StreamCount, ATestSetSwitchedOffAndOnIsFollowed) {
    // It counts from 0 again. During the program's download the stream a status shows is that
    // download's; before it, the program's next stream is the one after the new count.
    for (const bool downloading : {true, false}) {
        TStreamCount c;
        c.Stray(7, false, false);
        c.OwnStreamBegun();
        c.TestSetRestarted(downloading);
        if (downloading) {
            EXPECT_FALSE(c.Stray(1, true, true));
            EXPECT_EQ(c.Own(), 1);
        } else {
            EXPECT_FALSE(c.Stray(0, false, false));
            c.OwnStreamBegun();
            EXPECT_FALSE(c.Stray(1, true, true));
            EXPECT_TRUE(c.Stray(2, true, false));
        }
    }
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

// ---- the count of reports ----

TEST(ReportCount, AGapInTheNumbersIsAReportTheLineLost) {
    TReportCount c;
    EXPECT_EQ(c.Event(7), 0);  // the first number known
    EXPECT_EQ(c.Event(8), 0);
    EXPECT_EQ(c.Event(10), 1);        // 9 lost
    EXPECT_EQ(c.EventsSoFar(12), 2);  // an output's report: 11 and 12 lost
    EXPECT_EQ(c.EventsSoFar(12), 0);
    // The status of the test set's counts: one more lost, the count wrapping at 256.
    TStatusReply s{0, 0, 0, 0, 3, 13, 5};
    EXPECT_EQ(c.Status(s).Lost, 1);
    EXPECT_EQ(c.Stops(), 5);
    TReportCount w;
    w.Event(254);
    EXPECT_EQ(w.Event(1), 2);  // 255 and 0 lost
    // Nothing known after Forget: the next count is taken as it comes.
    w.Forget();
    EXPECT_EQ(w.EventsSoFar(90), 0);
    EXPECT_EQ(w.Stops(), -1);
}

TEST(ReportCount, AnotherStartMarkIsATestSetSwitchedOffAndOnWhateverItsCounts) {
    // The statuses before it carried mark 7; a fresh test set counts from 0 and carries
    // another mark. Its counts tell nothing by themselves: they wrap at 256, so from 200
    // streams and 150 reports a fresh 0 and 1 read as gone on, and from small counts a fresh
    // test set may have counted up to them again. It is no gap: the counts are followed from
    // there.
    struct Case {
        const char* name;
        TStatusReply before, after;
        bool restarted;
        int lost;
    };
    const Case cases[] = {
        {"counts back", {0, 0, 0, 0, 4, 20, 6, 7}, {0, 0, 0, 0, 0, 2, 0, 9}, true, 0},
        {"from 200/150/0 to a fresh 0/1/0",
         {0, 0, 0, 0, 200, 150, 0, 7},
         {0, 0, 0, 0, 0, 1, 0, 9},
         true,
         0},
        {"counts as before", {0, 0, 0, 0, 4, 20, 6, 7}, {0, 0, 0, 0, 4, 20, 6, 9}, true, 0},
        {"the same mark, two reports lost",
         {0, 0, 0, 0, 200, 150, 0, 7},
         {0, 0, 0, 0, 200, 152, 0, 7},
         false,
         2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TReportCount c;
        c.Status(k.before);
        const auto counts = c.Status(k.after);
        EXPECT_EQ(counts.Restarted, k.restarted);
        EXPECT_EQ(counts.Lost, k.lost);
        EXPECT_EQ(c.Stops(), k.after.Stops);
        EXPECT_EQ(c.Event(static_cast<uint8_t>(k.after.Events + 1)), 0);
    }
    // The counts forgotten (the port opened afresh), the mark is not: a test set switched off
    // and on meanwhile is known by its first status.
    TReportCount f;
    f.Status({0, 0, 0, 0, 4, 20, 6, 7});
    f.Forget();
    EXPECT_TRUE(f.Status({0, 0, 0, 0, 0, 0, 0, 8}).Restarted);
    // A number that went back says nothing lost either (the status after it tells).
    TReportCount n;
    n.Event(40);
    EXPECT_EQ(n.Event(1), 0);
    EXPECT_EQ(n.Event(2), 0);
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

TStatusReply Status(bool runs, uint8_t stops) {
    return runs ? TStatusReply{StatusRegimeRunning, 1, 0, 0, 0, 0, stops}
                : TStatusReply{0, 0, 0, 0, 0, 0, stops};
}

using Stop = TStopConfirmation::Stop;

/// Three sends of a stop that the test set never takes, each answered by a status of its state
/// with `stops` taken, from the stop's tick at `t` on.
void NotTaken(TStopConfirmation& s, int64_t& t, bool runs, uint8_t stops) {
    for (int send = 0; send < 3; ++send) {
        s.Tick(At(t += 10));
        s.OnStatus(Status(runs, stops), t += 10, 1, false, false);
        if (s.Tick(At(t += 10)) == TStopConfirmation::Step::SendStop) s.StopSent(t, stops);
    }
}

}  // namespace

TEST(StopConfirmation, OnlyAStatusSentAfterTheTestSetTookTheStopConfirmsIt) {
    // The statuses had shown 4 stops taken when the stop went out; the requests went out at
    // 20 ms. A status that counts them is their answer, one that does not left the test set
    // before it took them (on a slow line it may come long after), whenever it comes.
    struct Case {
        const char* name;
        TStatusReply status;
        bool answers;       // it counts the check's requests
        bool startAwaited;  // an output of the program's still awaits its report
        bool confirmed;
        bool sentAgain;  // the tick sends the stop again
    };
    const Case cases[] = {
        {"idle, the stop counted", Status(false, 5), false, false, true, false},
        {"idle, older than the stop (a slow line's)", Status(false, 4), false, false, false, false},
        {"idle, not counted, as the answer: never taken", Status(false, 4), true, false, false,
         true},
        {"running, older than the stop", Status(true, 4), false, false, false, false},
        {"running after the stop: something else runs", Status(true, 5), false, false, false, true},
        // Sent before the test set took an output the program sent before the stop.
        {"counted, before an output's report", Status(false, 5), false, true, false, false},
        {"running, before an output's report, as the answer", Status(true, 4), true, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStopConfirmation s;
        s.RegimeSent();
        s.StopSent(0, 4);
        TStopConfirmation::Now asked = At(20);
        asked.RequestMark = 6;
        ASSERT_EQ(s.Tick(asked), TStopConfirmation::Step::Ask);
        EXPECT_EQ(s.OnStatus(c.status, 3000, c.answers ? 7 : 6, false, c.startAwaited), Stop::None);
        EXPECT_EQ(s.Pending(), !c.confirmed);
        EXPECT_EQ(s.Tick(At(30)) == TStopConfirmation::Step::SendStop, c.sentAgain);
    }
    // The answer came while the output's report was awaited: the output never reached the
    // test set, and the requests go again. Before the answer nothing is judged, however long
    // it takes.
    TStopConfirmation a;
    a.StopSent(0, 4);
    a.Tick(At(20));
    a.OnStatus(Status(false, 4), 3000, 0, false, true);
    EXPECT_EQ(a.Tick(At(3010, 2)), TStopConfirmation::Step::Ask);  // asked again, not lost
    a.OnStatus(Status(false, 4), 4000, 1, false, true);
    EXPECT_EQ(a.Tick(At(4010, 3)), TStopConfirmation::Step::StartsLost);
    EXPECT_EQ(a.Tick(At(4020, 3)), TStopConfirmation::Step::Ask);
    // The count wraps at 256.
    TStopConfirmation w;
    w.StopSent(0, 255);
    w.Tick(At(20));
    w.OnStatus(Status(false, 0), 40, 1, false, false);
    EXPECT_FALSE(w.Pending());
    // With no count known yet (the port opened a moment before) the answer tells.
    TStopConfirmation u;
    u.StopSent(0, -1);
    u.Tick(At(20));
    u.OnStatus(Status(false, 7), 10, 0, false, false);
    EXPECT_TRUE(u.Pending());
    u.OnStatus(Status(false, 7), 330, 1, false, false);
    EXPECT_FALSE(u.Pending());
}

TEST(StopConfirmation, AStopNotTakenGoesAgainTwiceThenOneBoxNamesTheOutputs) {
    for (const bool runs : {true, false}) {
        SCOPED_TRACE(runs ? "the test set runs on" : "the test set is idle");
        TStopConfirmation s;
        s.RegimeSent();
        s.OutputsOn(0x38);
        int64_t t = 0;
        s.StopSent(t, 4);
        for (int send = 0; send < 3; ++send) {
            ASSERT_EQ(s.Tick(At(t += 10)), TStopConfirmation::Step::Ask);
            s.OnStatus(Status(runs, 4), t += 10, 1, false, false);
            const auto step = s.Tick(At(t += 10));
            if (send < 2) {
                ASSERT_EQ(step, TStopConfirmation::Step::SendStop);
                s.StopSent(t, 4);
            } else {
                EXPECT_EQ(step, TStopConfirmation::Step::None);
            }
        }
        EXPECT_FALSE(s.Pending());
        if (!runs) {
            // Nothing is on: nothing to say.
            EXPECT_EQ(s.BoxDue(), TStopConfirmation::Box::None);
            EXPECT_FALSE(s.NotStoppedTold());
            continue;
        }
        ASSERT_EQ(s.BoxDue(), TStopConfirmation::Box::NotStopped);
        EXPECT_EQ(s.TakeBoxText(),
                  "Установка не остановилась!\nМогут оставаться включёнными выходы: Ia, Ib, Ic.");
        EXPECT_TRUE(s.NotStoppedTold());
    }
}

TEST(StopConfirmation, ATestSetSaidNotStoppedGetsTheStopAgainAsTheLineLetsItAndIsSaidStopped) {
    TStopConfirmation s;
    s.RegimeSent();
    s.OutputsOn(0x07);
    int64_t t = 0;
    s.StopSent(t, 2);
    NotTaken(s, t, true, 2);
    ASSERT_EQ(s.BoxDue(), TStopConfirmation::Box::NotStopped);
    s.TakeBoxText();
    // Its statuses show the regime on: the stop goes again, once a second at most, and its
    // not taking it says nothing more.
    EXPECT_EQ(s.OnStatus(Status(true, 2), t += 100, 1, false, false), Stop::None);
    EXPECT_EQ(s.OnStatus(Status(true, 2), t = 1100, 1, false, false), Stop::Again);
    for (int round = 0; round < 2; ++round) {
        s.StopSent(t, 2);
        NotTaken(s, t, true, 2);
        EXPECT_FALSE(s.Pending());
        EXPECT_EQ(s.BoxDue(), TStopConfirmation::Box::None);
        EXPECT_EQ(s.OnStatus(Status(true, 2), t += 500, 1, false, false), Stop::None);
        EXPECT_EQ(s.OnStatus(Status(true, 2), t += 500, 1, false, false), Stop::Again);
    }
    // The line lets it through: taken, confirmed, and said once.
    s.StopSent(t, 2);
    s.Tick(At(t += 10));
    s.OnStatus(Status(false, 3), t += 10, 1, false, false);
    EXPECT_FALSE(s.Pending());
    ASSERT_EQ(s.BoxDue(), TStopConfirmation::Box::Stopped);
    EXPECT_EQ(s.TakeBoxText(), "Установка остановлена.");
    s.OnStatus(Status(false, 3), t += 500, 1, false, false);
    EXPECT_EQ(s.BoxDue(), TStopConfirmation::Box::None);
    // A run of the program's own is no regime to stop again.
    TStopConfirmation r;
    r.RegimeSent();
    r.StopSent(0, 2);
    NotTaken(r, t, true, 2);
    r.RegimeSent();
    EXPECT_EQ(r.OnStatus(Status(true, 2), t += 2000, 1, false, false), Stop::None);
}

TEST(StopConfirmation, ARegimeNoRunBeganIsStoppedAndSaidOnceItIsOff) {
    struct Case {
        const char* name;
        bool stopFirst;  // the program's own stop went out before any status showed the regime
        bool cut;        // the link was lost with a run of the program's on
        TStopConfirmation::Box box;
    };
    for (const Case& c :
         {Case{"found by a status", false, false, TStopConfirmation::Box::Stray},
          Case{"found during a stop sent while nothing ran", true, false,
               TStopConfirmation::Box::Stray},
          Case{"found when the lost link is back", true, true, TStopConfirmation::Box::CutRun}}) {
        SCOPED_TRACE(c.name);
        TStopConfirmation s;
        if (c.cut) {
            s.RegimeSent();
            s.LinkLost();
        }
        if (c.stopFirst) {
            s.StopSent(0, -1);
            ASSERT_EQ(s.Tick(At(10)), TStopConfirmation::Step::Ask);
            EXPECT_EQ(s.OnStatus(Status(true, 3), 12, 1, false, false), Stop::None);
            EXPECT_TRUE(s.Pending());
            if (s.Tick(At(15)) == TStopConfirmation::Step::SendStop) s.StopSent(15, 3);
        } else {
            // Nothing of the program's own runs: a status showing a regime is a stray one, but
            // not while a download or a bring-back holds the line.
            EXPECT_EQ(s.OnStatus(Status(true, 3), 0, 1, true, false), Stop::None);
            ASSERT_EQ(s.OnStatus(Status(true, 3), 0, 1, false, false), Stop::Stray);
            s.StopSent(0, 3);
            s.StrayStopSent();
        }
        s.Tick(At(20));
        s.OnStatus(Status(false, 4), 30, 1, false, false);
        EXPECT_FALSE(s.Pending());
        ASSERT_EQ(s.BoxDue(), c.box);
        EXPECT_EQ(s.TakeBoxText(),
                  c.cut ? "Установка выполняла режим, прерванный потерей связи!\nРежим остановлен."
                        : "Установка выполняла режим, которого программа не "
                          "запускала!\nРежим остановлен.");
    }
    // The program's own regime is no stray one, nor one it found idle.
    TStopConfirmation s;
    s.RegimeSent();
    EXPECT_EQ(s.OnStatus(Status(true, 3), 30, 1, false, false), Stop::None);
    TStopConfirmation q;
    q.StopSent(0, 3);
    q.Tick(At(10));
    q.OnStatus(Status(false, 4), 20, 1, false, false);
    EXPECT_EQ(q.BoxDue(), TStopConfirmation::Box::None);
}

TEST(StopConfirmation, ASilentTestSetIsLostAndAGonePortOwesTheStop) {
    TStopConfirmation s;
    s.OutputsOn(0x38);  // Ia, Ib, Ic
    s.StopSent(0, 1);
    // Still queued at the port: statuses meanwhile left the test set before it.
    EXPECT_EQ(s.Tick(At(0, 5, 1)), TStopConfirmation::Step::None);
    ASSERT_EQ(s.Tick(At(0, 5)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(1999, 5)), TStopConfirmation::Step::None);
    EXPECT_EQ(s.Tick(At(2000, 5)), TStopConfirmation::Step::LinkLost);
    EXPECT_FALSE(s.Pending());
    // The outputs it had on may be on still, until it is seen idle.
    EXPECT_EQ(s.OutputsMayBeOnText(), "Могут оставаться включёнными выходы: Ia, Ib, Ic.");
    s.OnStatus(Status(false, 1), 2500, 1, false, false);
    EXPECT_EQ(s.OutputsMayBeOnText(), "");
    // Reports came but not the answer: asked again, at least twice, and until no line the
    // program serves could still bring it (12 s after the first ask).
    s.StopSent(3000, 1);
    ASSERT_EQ(s.Tick(At(3000, 5)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(5000, 6)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(7000, 7)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(9000, 8)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(13000, 9)), TStopConfirmation::Step::Ask);
    EXPECT_EQ(s.Tick(At(15000, 10)), TStopConfirmation::Step::LinkLost);
    s.StopSent(10000, 1);
    TStopConfirmation::Now gone = At(10010);
    gone.PortUsable = false;
    EXPECT_EQ(s.Tick(gone), TStopConfirmation::Step::PortGone);
    EXPECT_FALSE(s.Pending());
}

TEST(StopConfirmation, NothingAtAllFromTheTestSetIsLossSoonerThanALostAnswer) {
    // With a silence limit of 1.2 s on a line whose loop time is 300 ms: a test set that sent
    // nothing at all since it was asked is lost 1.5 s after; one whose bytes wait to be read,
    // or that reported without answering, has the answer's 2 s.
    struct Case {
        const char* name;
        uint64_t replies;  // at the ticks after the ask
        bool arriving;
        TStopConfirmation::Step at1500;
    };
    for (const Case& c : {Case{"silent", 5, false, TStopConfirmation::Step::LinkLost},
                          Case{"bytes waiting", 5, true, TStopConfirmation::Step::None},
                          Case{"reports, no answer", 6, false, TStopConfirmation::Step::None}}) {
        SCOPED_TRACE(c.name);
        TStopConfirmation s;
        s.StopSent(0, 1);
        ASSERT_EQ(s.Tick(At(0, 5)), TStopConfirmation::Step::Ask);
        const auto at = [&](int64_t ms) {
            TStopConfirmation::Now n = At(ms, c.replies);
            n.SilenceLimitMs = 1200;
            n.LoopMs = 300;
            n.Arriving = c.arriving;
            return n;
        };
        EXPECT_EQ(s.Tick(at(1499)), TStopConfirmation::Step::None);
        EXPECT_EQ(s.Tick(at(1500)), c.at1500);
        if (c.at1500 == TStopConfirmation::Step::None) {
            EXPECT_NE(s.Tick(at(2300)), TStopConfirmation::Step::None);
        }
    }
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

// ---- the answer to a state request ----

TEST(StateRequests, OnlyAStatusPastTheMarkAnswersWhateverItsTime) {
    // The test set had taken 40 requests. Two go after a send: the statuses that count 40 left
    // it before it took them, however late they come; 41 answers. One of the two lost on the
    // line costs nothing; both lost, the count stays behind, and asked again the link sends as
    // many as may have been lost.
    TStateRequests q;
    q.OnStatus(40, false, 0);
    const uint64_t mark = q.Mark();
    q.Sent(10);
    q.Sent(10);
    EXPECT_EQ(q.Batch(), 3);
    q.OnStatus(40, false, 3000);  // a slow line's status, sent before the requests came
    EXPECT_FALSE(q.AnsweredPast(mark));
    q.OnStatus(41, false, 3010);  // the first answer (the second request lost)
    EXPECT_TRUE(q.AnsweredPast(mark));
    // The lost one keeps the count one too high: the next two still get past it.
    const uint64_t next = q.Mark();
    q.Sent(4000);
    q.Sent(4000);
    q.OnStatus(42, false, 4100);
    EXPECT_FALSE(q.AnsweredPast(next));
    q.OnStatus(43, false, 4100);
    EXPECT_TRUE(q.AnsweredPast(next));
    // Nothing sent for longer than the slowest line takes: the count is the test set's own.
    EXPECT_EQ(q.Batch(), 2);
    q.OnStatus(43, false, 4000 + TStateRequests::kQuietMs);
    EXPECT_EQ(q.Mark(), q.Answered());
    // The count wraps; a test set switched off and on counts from 0 again.
    TStateRequests w;
    w.OnStatus(0xFFFF, false, 0);
    const uint64_t m = w.Mark();
    w.Sent(10);
    w.OnStatus(0, false, 20);
    EXPECT_TRUE(w.AnsweredPast(m));
    w.Sent(30);
    w.OnStatus(0, true, 40);   // its first status: the request still on its way
    w.OnStatus(1, false, 50);  // which it counts
    const uint64_t r = w.Mark();
    w.Sent(60);
    w.OnStatus(1, false, 70);
    EXPECT_FALSE(w.AnsweredPast(r));
    w.OnStatus(2, false, 80);
    EXPECT_TRUE(w.AnsweredPast(r));
}

// ---- the settings the test set holds ----

namespace {

/// A test set's settings, kept as it takes commands (by its own account of them), and its
/// statuses: what they show of them, and the requests they count.
struct HeldBy {
    testset::KeptSettings settings{};
    uint8_t flags = 0;
    void Take(const Bytes& message) {
        testset::CommandParser parser;
        parser.Feed(message.data(), message.size(), 0);
        testset::Command c;
        while (parser.Next(c)) {
            testset::KeepSetting(settings, c);
            if (c.Code == CmdSoundOn) flags |= StatusSoundOn;
            if (c.Code == CmdSoundOff) flags &= ~StatusSoundOn;
        }
    }
    TStatusReply Status() const {
        const testset::SettingsRegisters registers = testset::RegistersOf(settings);
        TStatusReply r;
        r.Flags = flags;
        r.Holds = registers.Holds;
        r.Kept = registers.Kept;
        return r;
    }
};

const Bytes kInputs = {CmdStopDeviceInputs, 1, 1, CmdStartDeviceInputs, 4, 4};
constexpr unsigned kInputsBit = TConfigurationHeld::Bit(TConfigGroup::Inputs);

}  // namespace

TEST(ConfigurationHeld, TheLastSettingOfEachKindGoesAgainInTheOrderLastSent) {
    // An analog input's function and angle are switched on and off by two commands: each
    // function and each angle is a kind of its own, and so is each switch of the sound. The
    // binary inputs sent twice, the last time cleared, its two kinds in the other order: that
    // is what goes again, last. What the test set holds of it all, by its own account, is what
    // the program expects it to show, the order of the sends whatever it was.
    TConfigurationHeld h;
    Bytes outputs = EmptyBinaryOutputConfig();
    outputs[1] = 0x02;
    const Bytes part = {AnalogInputCommand(0, AnalogInputOutputs), 0, 0, 0, 0, 0};
    outputs.insert(outputs.end(), part.begin(), part.end());
    outputs.resize(outputs.size() + 35, 0);
    const Bytes functionOn = {AnalogInputCommand(2, AnalogInputOn), 1};
    const Bytes functionOff = {AnalogInputCommand(2, AnalogInputOff), 1};
    const Bytes otherFunction = {AnalogInputCommand(2, AnalogInputOn), 3};
    const Bytes angle = {AnalogInputCommand(2, AnalogInputOn), 0x05, 1};
    const Bytes otherInput = {AnalogInputCommand(3, AnalogInputOff), 1};
    const Bytes stopCondition = {AnalogInputCommand(4, AnalogInputStopCondition), 1, 0x40, 0x81};
    const Bytes steps = {AnalogInputCommand(1, AnalogInputSteps), 1, 2, 1, 0x40, 0x81};
    const Bytes soundOn = {CmdSoundOn}, soundOff = {CmdSoundOff}, sync = {CmdNetworkSyncOn};
    const Bytes start = {CmdStartDeviceInputs, 0, 0}, stop = {CmdStopDeviceInputs, 0, 0};
    HeldBy testSet;
    for (const Bytes& m : {kInputs, outputs, soundOn, functionOn, angle, sync, otherFunction,
                           otherInput, stopCondition, steps, GpsStartTimeCommand(12, 52, 20),
                           functionOff, soundOff, start, stop}) {
        h.Sent(m, 0);
        testSet.Take(m);
    }
    Bytes expected;
    for (const Bytes& m : {outputs, angle, sync, otherFunction, otherInput, stopCondition, steps,
                           GpsStartTimeCommand(12, 52, 20), functionOff, soundOff, start, stop})
        expected.insert(expected.end(), m.begin(), m.end());
    EXPECT_EQ(h.Kept(), expected);
    EXPECT_EQ(h.Kept(kInputsBit), (Bytes{CmdStartDeviceInputs, 0, 0, CmdStopDeviceInputs, 0, 0}));
    EXPECT_EQ(h.Kept(TConfigurationHeld::kService),
              (Bytes{CmdNetworkSyncOn, CmdGpsStartTime, 20, 52, 12, CmdSoundOff}));
    EXPECT_EQ(TConfigurationHeld::Names(h.KeptGroups() & TConfigurationHeld::kService),
              "звук, синхронизация от сети, время старта по GPS");
    const TStatusReply shown = testSet.Status();
    EXPECT_EQ(shown.Holds, 0x1F);
    for (int g = 0; g < kConfigRegisters; ++g)
        EXPECT_EQ(shown.Kept[static_cast<size_t>(g)], h.Register(static_cast<TConfigGroup>(g)))
            << g;
}

TEST(ConfigurationHeld, OnlyTheAnswerToARequestAfterTheSendSaysASettingLost) {
    // The binary inputs sent to a test set known to hold nothing: a status that left the test
    // set before it took the request sent after the send (its count not past the send's mark)
    // says nothing, whatever it shows; the answer decides. Lost: the inputs go again, at most
    // twice, then one box names them; taken: held. A send taken late, after the one sent again,
    // changes nothing held. A later status with another register (the test set lost them with
    // nothing on the way) makes them go again and the point with them.
    struct Row {
        const char* name;
        int lostSends;  // sends the test set does not take
        bool failed;
    };
    for (const Row row : {Row{"taken", 0, false}, Row{"lost once", 1, false},
                          Row{"lost twice", 2, false}, Row{"lost every time", 3, true}}) {
        SCOPED_TRACE(row.name);
        TConfigurationHeld h;
        HeldBy testSet;
        uint64_t requests = 0;  // requests sent, and so the mark of a send now
        EXPECT_EQ(h.OnStatus(testSet.Status(), 0).Taken, 0u);
        h.Sent(kInputs, requests);
        EXPECT_FALSE(h.Settled());
        TConfigurationHeld::Word word;
        for (int send = 0;; ++send) {
            EXPECT_TRUE(h.AskDue(requests));
            ++requests;
            EXPECT_FALSE(h.AskDue(requests));
            // A status that left the test set before it took the request.
            if (send >= row.lostSends) testSet.Take(send == 0 ? kInputs : h.Kept(kInputsBit));
            word = h.OnStatus(testSet.Status(), requests - 1);
            EXPECT_EQ(word.Taken | word.Failed, 0u);
            EXPECT_EQ(h.Owed(), 0u);
            // Its answer.
            word = h.OnStatus(testSet.Status(), requests);
            if (word.Taken || word.Failed) break;
            ASSERT_EQ(h.Owed(), kInputsBit);
            h.SentAgain(h.Owed(), requests);
        }
        EXPECT_TRUE(h.Settled());
        EXPECT_EQ(h.Holds(), !row.failed);
        if (row.lostSends > 0 && !row.failed) {
            // The first send was late, not lost: it comes now, behind the one sent again.
            testSet.Take(kInputs);
            word = h.OnStatus(testSet.Status(), ++requests);
            EXPECT_EQ(word.Changed, 0u);
            EXPECT_TRUE(h.Holds());
        }
        EXPECT_EQ(word.Failed, row.failed ? kInputsBit : 0u);
        EXPECT_EQ(h.BoxDue(), row.failed);
        EXPECT_EQ(h.TakeBoxText(),
                  row.failed ? "Установка не приняла настройки: бинарные входы." : "");
        EXPECT_FALSE(h.BoxDue());
        if (row.failed) {
            // A run about to begin tries once more, as often as at first.
            h.TryAgain();
            EXPECT_EQ(h.Owed(), kInputsBit);
            continue;
        }
        // Held: the test set loses them (noise taken for a command, with nothing on its way).
        testSet.Take(EmptyBinaryInputConfig());
        word = h.OnStatus(testSet.Status(), ++requests);
        EXPECT_EQ(word.Changed, kInputsBit);
        EXPECT_EQ(h.Owed(), kInputsBit);
        h.SentAgain(h.Owed(), requests);
        testSet.Take(h.Kept(kInputsBit));
        EXPECT_EQ(h.OnStatus(testSet.Status(), ++requests).Taken, kInputsBit);
    }
}

TEST(ConfigurationHeld, AStatusBeforeTheAnswerProvesNothingThoughItShowsTheSetting) {
    // The inputs held (A), changed (B, taken), changed back (A, lost on the line): a status that
    // left the test set before it took the change back shows A, as the program sent it last,
    // and proves nothing; the answer shows B: A goes again. And "holds nothing" is a flag of
    // its own: a status that does not hold the GPS start time proves nothing held, whatever
    // its register.
    const Bytes a = kInputs, b = {CmdStopDeviceInputs, 2, 2, CmdStartDeviceInputs, 4, 4};
    TConfigurationHeld h;
    HeldBy testSet;
    h.Sent(a, 0);
    testSet.Take(a);
    ASSERT_EQ(h.OnStatus(testSet.Status(), 1).Taken, kInputsBit);
    h.Sent(b, 1);
    const TStatusReply beforeB = testSet.Status();
    testSet.Take(b);
    h.Sent(a, 1);
    EXPECT_EQ(h.OnStatus(beforeB, 1).Taken, 0u);
    EXPECT_EQ(h.OnStatus(testSet.Status(), 2).Lost, kInputsBit);
    EXPECT_EQ(h.Kept(h.Owed()), a);

    TConfigurationHeld gps;
    const Bytes time = GpsStartTimeCommand(12, 52, 20);
    gps.Sent(time, 0);
    TStatusReply forged;
    forged.Kept[static_cast<size_t>(TConfigGroup::GpsStart)] = gps.Register(TConfigGroup::GpsStart);
    const TConfigurationHeld::Word word = gps.OnStatus(forged, 1);
    EXPECT_EQ(word.Taken, 0u);
    EXPECT_EQ(word.Lost, TConfigurationHeld::Bit(TConfigGroup::GpsStart));
}

TEST(ConfigurationHeld, ASendAfterTheRequestWaitsForTheNextAnswer) {
    // The outputs go after the state request that the inputs' send asked: the answer to that
    // request says nothing of them, however it shows them; the inputs are judged by it.
    TConfigurationHeld h;
    HeldBy testSet;
    h.OnStatus(testSet.Status(), 0);
    h.Sent(kInputs, 0);
    testSet.Take(kInputs);
    const Bytes outputs = EmptyBinaryOutputConfig();
    h.Sent(outputs, 1);  // after the request
    const unsigned outputsBit = TConfigurationHeld::Bit(TConfigGroup::Outputs);
    TConfigurationHeld::Word word = h.OnStatus(testSet.Status(), 1);
    EXPECT_EQ(word.Taken, kInputsBit);
    EXPECT_EQ(h.Owed(), 0u);
    EXPECT_TRUE(h.AskDue(1));
    word = h.OnStatus(testSet.Status(), 2);
    EXPECT_EQ(h.Owed(), outputsBit);
    // A restart (or a new session): the test set shows nothing, and everything kept goes again.
    h.Restarted();
    EXPECT_EQ(h.Owed(), kInputsBit | outputsBit);
    HeldBy fresh;
    EXPECT_EQ(h.OnStatus(fresh.Status(), 3).Taken, 0u);
    h.SentAgain(h.Owed(), 3);
    fresh.Take(h.Kept());
    EXPECT_EQ(h.OnStatus(fresh.Status(), 3).Taken, 0u);
    EXPECT_EQ(h.OnStatus(fresh.Status(), 4).Taken, kInputsBit | outputsBit);
    EXPECT_TRUE(h.Holds());
}

TEST(TestSetRestart, WhatARestartEndsAndWhatItsNoticeSays) {
    // A download's wait for its load loads again; a point goes again; between points nothing
    // ends. The notice names what went again and was taken, and a password, which the program
    // does not keep; it is said once.
    using Cut = TTestSetRestart::Cut;
    TTestSetRestart r;
    EXPECT_EQ(r.Restarted({true, true}), Cut::Load);
    EXPECT_EQ(r.Restarted({false, true}), Cut::Point);
    EXPECT_EQ(r.Restarted({}), Cut::None);
    EXPECT_EQ(r.Count(), 3u);
    EXPECT_TRUE(r.Pending());
    EXPECT_EQ(r.TakeNotice(false, ""), kRestartNoticeText);
    EXPECT_FALSE(r.Pending());
    EXPECT_EQ(r.TakeNotice(true, ""), "");
    r.PasswordSent();
    r.Restarted({});
    EXPECT_EQ(r.TakeNotice(true, "звук"), std::string(kRestartNoticeText) + " " +
                                              kConfigurationAgainText + " " + kServiceAgainText +
                                              "звук. " + kPasswordNotKeptText);
    r.Restarted({});
    EXPECT_EQ(r.TakeNotice(true, ""),
              std::string(kRestartNoticeText) + " " + kConfigurationAgainText);
}
