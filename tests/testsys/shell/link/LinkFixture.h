#pragma once
// The real link module against the emulated test set over a pseudo-terminal pair, both on one
// virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "tests/support/AwaitEvent.h"
#include "tests/support/ScopedValue.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/LinkCut.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The program reads these at start-up: defaults, port 1 at 115200 baud, neutral
        // coefficients.
        Settings = DefaultSettings();
        SetDefaultCalibration(Calibration);
        path = emulator.OpenPty();
        link = std::make_unique<TDataModuleCom>(&loop);
        link->PortDevice = [this](int) {
            ++deviceLookups;
            return path;
        };
    }

    /// Advances until the link reports the test set as answering.
    bool Connect(int64_t maxMs = 5000) {
        return loop.AdvanceUntil([&] { return link->Connected; }, maxMs);
    }

    /// The bytes the emulator received from `mark` on.
    Bytes ReceivedFrom(size_t mark) const {
        const Bytes& all = emulator.Received();
        return Bytes(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
    }

    /// Lets the bytes sent so far reach the emulator: `ms` pass, and the port's buffer has gone
    /// onto the line (what is on the line has arrived when Advance returns).
    void Settle(int64_t ms = 20) {
        loop.Advance(ms);
        EXPECT_TRUE(Await(
            loop, [&] { return link->dComPort.OutBuffUsed() == 0; }, "the bytes queued at the port",
            5000));
    }

    /// Waits until every report the test set sent before now has come in, however late the
    /// line brings them (a mark sent now comes behind them): between two runs on a slow line,
    /// so that the first run's last reports are in before the second starts.
    ::testing::AssertionResult ReportsIn(int64_t maxMs = 20000) {
        const std::string mark = "reports in " + std::to_string(++reportMarks_);
        emulator.Send(TDeviceInfoReply{mark});
        return Await(
            loop, [&] { return link->DeviceInfo == mark && link->Connected; },
            "the test set's reports sent so far", maxMs, 5);
    }

    /// Between two runs: the last stop has the test set's word (or its box) and every report
    /// the test set sent so far is in.
    ::testing::AssertionResult RunBeforeSettled(int64_t maxMs = 20000) {
        if (auto stopped = Await(
                loop, [&] { return !link->StopUnconfirmed(); }, "the stop's word", maxMs);
            !stopped)
            return stopped;
        return ReportsIn(maxMs);
    }

    /// The test set's reports held back `ms` from now on, the delay grown as a line's grows, by
    /// 400 ms at a time: a line whose delay jumped by more than a second at once would deliver
    /// nothing for as long, which is a test set fallen silent.
    void SlowLine(int ms) {
        while (emulator.ReplyDelayMs + 400 < ms) {
            emulator.ReplyDelayMs += 400;
            loop.Advance(400);
        }
        emulator.ReplyDelayMs = ms;
    }

    /// How the test set goes away in the middle of a run.
    enum class Cut {
        Stall,   ///< the line stops outright (flow control on the far side)
        Vanish,  ///< switched off, the cable pulled
    };
    void CutTestSet(Cut how) {
        if (how == Cut::Stall)
            emulator.StallLine(true);
        else
            emulator.Vanish();
    }
    /// The test set back after a cut (a vanished one on a new terminal), not heard yet.
    void Restore(Cut how) {
        if (how == Cut::Stall)
            emulator.StallLine(false);
        else
            path = emulator.OpenPty();
    }
    /// The same, answering again, and the stop the link owed it has its word (a regime the cut
    /// left on is stopped, and said).
    bool BringBack(Cut how) {
        Restore(how);
        if (!Connect(10000)) return false;
        const bool stopped = Await(
            loop, [&] { return !link->StopUnconfirmed(); }, "the owed stop's word", 10000);
        loop.Advance(50);  // its box, if any
        return stopped;
    }
    static const char* Name(Cut how) { return how == Cut::Stall ? "stall" : "vanish"; }

    /// How the line spoils an output command on its way to the test set, which then never
    /// applies it nor reports it: lost, or its code byte garbled (the data bytes become
    /// commands of their own, and the last waits for more data than ever comes: the test set
    /// drops it after a moment's silence), once; or lost twice, when the run sending it again
    /// must end as a cut link ends it.
    struct OutputSpoil {
        const char* Name;
        std::function<void()> Spoil;
        bool Cut;
    };
    std::vector<OutputSpoil> OutputSpoils(uint8_t code) {
        return {{"lost once", [this, code] { emulator.LoseCommands(code); }, false},
                {"garbled once", [this, code] { emulator.GarbleCommand(code); }, false},
                {"lost twice", [this, code] { emulator.LoseCommands(code, 2); }, true}};
    }

    /// Line noise on the way to the test set, as if the program had sent it: 300 bytes whose
    /// third is a download command (a waveform's unless said), so that the test set takes the
    /// rest, and whatever the program sends after it, for a stream being downloaded.
    void NoiseTowardsTheTestSet(unsigned seed = 57, uint8_t command = CmdWaveform) {
        std::mt19937 random(seed);
        Bytes noise{0x00, 0x0D, command};
        while (noise.size() < 300) noise.push_back(static_cast<uint8_t>(random()));
        link->dComPort.PutBytes(noise.data(), noise.size());
    }

    /// Waits for the box of a test set that did not stop (`text`), then for the test set stopped
    /// as the line lets it, within `idleMs` of the box, and that said: the only two boxes.
    void ExpectNotStoppedThenStopped(const std::string& text, int64_t idleMs = 2000) {
        ASSERT_TRUE(Await(
            loop, [&] { return !messages.Texts().empty(); }, "the box", 10000));
        EXPECT_EQ(messages.Texts().front(), text);
        const int64_t boxed = loop.NowMs();
        ASSERT_TRUE(Await(
            loop, [&] { return !emulator.Running(); }, "the test set stopped", 10000));
        EXPECT_LT(loop.NowMs() - boxed, idleMs);
        EXPECT_EQ(emulator.Effective(), (std::array<double, 6>{}));
        ASSERT_TRUE(Await(
            loop, [&] { return messages.Count() >= 2; }, "the word that it stopped", 3000));
        loop.Advance(3000);
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{text, kStoppedAfterAllText}));
        // Outputs that may be on are an error; the word that they are off is no warning.
        if (messages.Count() == 2) {
            EXPECT_EQ(messages.All()[1].kind, MsgKind::Information);
        }
    }

    /// The outputs (a new AC or DC output, not a change of the running one) and launches the
    /// test set took while it still ran a regime or an output: points, phases or steps begun
    /// over the one before (the log must be kept).
    int BegunOverRunning() const {
        int n = 0;
        for (const auto& c : emulator.Log()) {
            const bool output = (c.Cmd.Code == CmdACOutput || c.Cmd.Code == CmdDCStep) &&
                                !c.Cmd.Data.empty() && (c.Cmd.Data[0] & 1) == 0;
            const bool launch = c.Cmd.Code == CmdLaunch || c.Cmd.Code == CmdLaunchPlayback;
            n += c.Running && (output || launch);
        }
        return n;
    }

    /// The shortest time from a stop the test set took to an AC output it took after it (the
    /// log must be kept): the relay's rest before a point; -1 when no output followed a stop.
    int64_t ShortestRestAfterStop() const {
        int64_t stopMs = -1, shortest = -1;
        for (const auto& l : emulator.Log()) {
            if (l.Cmd.Code == CmdStop) stopMs = l.TimeMs;
            if (l.Cmd.Code == CmdACOutput && stopMs >= 0 &&
                (shortest < 0 || l.TimeMs - stopMs < shortest))
                shortest = l.TimeMs - stopMs;
        }
        return shortest;
    }

    /// The boxes shown once the last stop has its word and every report sent so far is in: a
    /// test set said not stopped and seen idle since is said stopped by then.
    std::vector<std::string> SettledBoxes() {
        EXPECT_TRUE(RunBeforeSettled());
        loop.Advance(50);
        return messages.Texts();
    }

    /// Waits for a box, and then long enough for another to follow: `text` is the only one.
    void ExpectTheOnlyBox(const std::string& text) {
        ASSERT_TRUE(Await(
            loop, [&] { return !messages.Texts().empty(); }, "the box", 10000));
        loop.Advance(3000);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{text});
    }

    /// A download so short that the test set begins and ends its stream between two of its
    /// statuses, as a one-period harmonic regime does (0.2 s at line speed): 20 samples with a
    /// waveform command (05 loads them, 06 plays them), or one step with the composite one;
    /// then the stop, and the test set's word that it took it.
    void ShortDownloadAndStop(uint8_t command) {
        Bytes stream;
        int pos = 0;
        if (command == CmdCompositeRegime) {
            stream.push_back(0x5A);  // a DC step of 0.1 s, no contact
            pos = 1;
            PackSample(stream, pos, -10, 0, 0, 0, 0, 0);
            for (const int32_t v : {992, 0, 0})
                for (int b = 0; b < 4; ++b) stream.push_back(static_cast<uint8_t>(v >> (8 * b)));
            EXPECT_TRUE(link->DownloadComposite(stream));
        } else {
            for (int i = 0; i < 20; ++i) PackSample(stream, pos, -10, 0, 0, 0, 0, 0);
            EXPECT_TRUE(link->DownloadWaveform(stream, command));
        }
        link->StopOutput();
        EXPECT_TRUE(Await(
            loop, [&] { return !link->StopUnconfirmed(); }, "the stop after the download", 5000));
    }

private:
    // What the link and its users change of the program's state goes back as it was however
    // the test ends (declared first: put back after the link is gone).
    ScopedValue<TSettings> settings_{Settings};
    ScopedValue<TCalibration> calibration_{Calibration};
    ScopedValue<int> analogInputs_{AnalogInputCount};
    ScopedValue<bool> analogFunctions_{AnalogFunctionsAvailable};
    ScopedValue<bool> linkEnabled_{LinkEnabled};
    ScopedValue<TDataModuleCom*> linkInUse_{DataModuleCom};

protected:
    /// A timer that cuts the test set `ms` after it is switched on, once.
    std::unique_ptr<Timer> CutLater(int ms, Cut how) {
        auto cut = std::make_unique<Timer>(ms, std::function<void()>{}, &loop);
        cut->OnTimer = [this, t = cut.get(), how] {
            t->SetEnabled(false);
            CutTestSet(how);
        };
        return cut;
    }

    /// How a run's second point meets the test set switched off and on (the line kept): 0.38 s
    /// after its output, before a relay that operates after 0.6 s has; again in the point that
    /// went again; or in the pause before it. The AC outputs the run sends in all.
    struct RestartCase {
        const char* Name;
        int Times;    // restarts, each 0.38 s after an output of the second point
        bool Pause;   // in the pause before the second point instead (0.1 s into it)
        int Outputs;  // AC outputs of the run
    };
    static std::vector<RestartCase> RestartCases() {
        return {{"in the point", 1, false, 3},
                {"twice in it", 2, false, 3},
                {"in the pause", 1, true, 2}};
    }
    /// Switches the test set off and on as `c` says while it lives: `secondPoint` tells that the
    /// run is at its second point, `firstJudged` that the first has its result.
    class RestartInSecondPoint {
    public:
        RestartInSecondPoint(LinkFixture& f, const RestartCase& c,
                             std::function<bool()> secondPoint, std::function<bool()> firstJudged)
            : restart_(380, {}, &f.loop), watch_(2, {}, &f.loop) {
            restart_.OnTimer = [this, &f] {
                restart_.SetEnabled(false);
                ++restarts_;
                f.emulator.Restart();
            };
            watch_.OnTimer = [this, &f, c, secondPoint, firstJudged] {
                if (c.Pause) {
                    if (restarts_ > 0 || restart_.Enabled() || !firstJudged()) return;
                    restart_.SetInterval(100);
                    restart_.SetEnabled(true);
                    return;
                }
                int n = 0;
                for (const auto& l : f.emulator.Log()) n += l.Cmd.Code == CmdACOutput;
                if (n == outputs_) return;
                outputs_ = n;
                if (secondPoint() && restarts_ < c.Times) restart_.SetEnabled(true);
            };
            watch_.SetEnabled(true);
        }
        int Restarts() const { return restarts_; }

    private:
        Timer restart_, watch_;
        int restarts_ = 0, outputs_ = 0;
    };

    VirtualEventLoop loop;
    ScriptedMessages messages;
    testset::Emulator emulator{&loop};
    std::string path;
    int deviceLookups = 0;
    std::unique_ptr<TDataModuleCom> link;

private:
    int reportMarks_ = 0;
};

/// A stop as it goes out: the stop, then the state requests that ask the test set whether it
/// took it.
inline Bytes StopAsked() {
    return {CmdStop, CmdStateRequest, CmdStateRequest};
}

/// The box of a test set that took none of the sends of a stop: the outputs that may be on,
/// then what a run's end cut, if anything.
inline std::string NotStoppedBox(const std::string& outputs, const std::string& what = {}) {
    const std::string box =
        std::string(kNotStoppedText) + "\n" + kOutputsMayBeOnText + outputs + ".";
    return what.empty() ? box : box + "\n" + what;
}

/// The box of a run that ended because the test set took none of the sends of its stop, though
/// it answered: the line's noise, then the link's box with the outputs that may be on, then
/// what was cut.
inline std::string StopNotTakenBox(const std::string& outputs, const std::string& what) {
    return std::string(kLineNoiseText) + "\n" + NotStoppedBox(outputs, what);
}

inline Bytes Repeat(uint8_t b, size_t n) {
    return Bytes(n, b);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
