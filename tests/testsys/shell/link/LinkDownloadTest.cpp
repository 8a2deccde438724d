// Waveform and composite downloads over the pseudo-terminal: pacing, end sequences, aborts,
// a stalled line and a vanished test set.

#include <algorithm>
#include <cmath>

#include "tests/testsys/shell/link/LinkFixture.h"

namespace {

/// n samples of a 50 Hz sine on all six outputs (the values as the regimes hand them over).
Bytes SineStream(size_t n, double amplitude = 10.0) {
    Bytes data;
    int pos = 0;
    for (size_t i = 0; i < n; ++i) {
        const double v = -amplitude * std::sin(2 * M_PI * 50 * i * DeviceSamplePeriod);
        PackSample(data, pos, v, v, v, v / 10, v / 10, v / 10);
    }
    return data;
}

Bytes EndSequence() {
    return Bytes(WaveformEndSequence().begin(), WaveformEndSequence().end());
}

struct Gauge {
    int max = -1;
    int steps = 0;
    TDownloadProgress progress{[this](int m) { max = m; }, [this] { ++steps; }};
};

class DownloadFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->ComTimer.SetEnabled(false);  // a run switches polling off
        Settle();
        mark = emulator.Received().size();
    }

    /// Runs `action` once, `afterMs` after now, from a timer (as a button would, during a wait).
    void At(int afterMs, std::function<void()> action) {
        once = std::make_unique<Timer>(afterMs, nullptr, &loop);
        once->OnTimer = [this, action] {
            once->SetEnabled(false);
            action();
        };
        once->SetEnabled(true);
    }

    void ExpectStoppedState() {
        EXPECT_TRUE(link->DownloadAborted);
        EXPECT_FALSE(link->Downloading);
        EXPECT_FALSE(link->RegimeActive);
        EXPECT_EQ(link->OutputKind, 0);
        EXPECT_TRUE(link->ComTimer.Enabled());
        EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
    }

    size_t mark = 0;
    std::unique_ptr<Timer> once;
};

}  // namespace

TEST_F(DownloadFixture, EmptyStreamsSendNothing) {
    EXPECT_TRUE(link->DownloadWaveform({}, CmdWaveform));
    EXPECT_TRUE(link->DownloadComposite({}));
    Settle();
    EXPECT_TRUE(ReceivedFrom(mark).empty());
    EXPECT_FALSE(link->Downloading);
}

TEST_F(DownloadFixture, WaveformIsPacedByTheLineAndEnded) {
    emulator.LineRate = 9600;  // 115200 baud, 12 bits per character
    const Bytes stream = SineStream(10000);
    Gauge gauge;
    const int64_t start = loop.NowMs();
    EXPECT_TRUE(link->DownloadWaveform(stream, CmdWaveform, &gauge.progress));
    const int64_t took = loop.NowMs() - start;
    EXPECT_FALSE(link->Downloading);
    EXPECT_FALSE(link->DownloadAborted);
    EXPECT_EQ(gauge.max, 10000);
    EXPECT_EQ(gauge.steps, 10000);
    // The link waited for the line: most of the 120 kB had to go at line speed (what the
    // kernel and the port's buffer hold went at once).
    EXPECT_GT(took, (120000 - 30000) * 1000 / 9600);

    // The test set reported its load as sent: launched, it plays.
    EXPECT_TRUE(emulator.Running());
    loop.Advance(50);
    EXPECT_EQ(ReceivedFrom(mark),
              Concat({{CmdWaveform}, stream, EndSequence(), {CmdLaunchPlayback}}));
    EXPECT_EQ(emulator.WaveformSamples(), 10000u);
    EXPECT_NEAR(emulator.Effective()[0], 10 / std::sqrt(2.0), 0.05);
}

TEST_F(DownloadFixture, TimedWaveformWaitsForItsLaunchAndPlaysOnce) {
    ASSERT_TRUE(link->DownloadWaveform(SineStream(2000), CmdWaveformTimed));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 4; }, 1000));  // loaded
    loop.Advance(500);
    EXPECT_FALSE(emulator.Running());
    int started = 0, ended = 0;
    link->OnRegimeStart = [&] { ++started; };
    link->OnRegimeEnd = [&] { ++ended; };
    link->RegimeActive = true;
    link->SendByte(CmdLaunchPlayback);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return ended > 0; }, 1000));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(link->CompletedPasses, 1);
    EXPECT_NEAR(link->RunEndTime, 2000 * DeviceSamplePeriod, 0.002);
    EXPECT_FALSE(link->RegimeActive);
}

TEST_F(DownloadFixture, CancelledWaveformEndsWithTheEndSequenceAndStop) {
    emulator.LineRate = 9600;
    const Bytes stream = SineStream(10000);
    Gauge gauge;
    int stepsAtCancel = -1;
    At(2000, [&] {
        stepsAtCancel = gauge.steps;
        link->DownloadAborted = true;  // the progress window's Cancel
    });
    link->RegimeActive = true;
    EXPECT_FALSE(link->DownloadWaveform(stream, CmdWaveformTimed, &gauge.progress));
    ExpectStoppedState();
    EXPECT_TRUE(link->StopSent);
    EXPECT_LE(gauge.steps, stepsAtCancel + 1);  // at most one more portion after the cancel

    link->ComTimer.SetEnabled(false);  // no polls behind, to compare the bytes
    loop.Advance(5000);
    const Bytes got = ReceivedFrom(mark);
    const size_t sent = static_cast<size_t>(gauge.steps) * SampleSize;
    ASSERT_LT(sent, stream.size());
    EXPECT_EQ(got, Concat({{CmdWaveformTimed},
                           Bytes(stream.begin(), stream.begin() + long(sent)),
                           EndSequence(),
                           StopAsked()}));
    EXPECT_FALSE(emulator.Running());
    EXPECT_FALSE(emulator.Loaded());

    // The cancel was for that download: the next one runs to its end.
    emulator.LineRate = 0;
    const size_t again = emulator.Received().size();
    const Bytes next = SineStream(300);
    EXPECT_TRUE(link->DownloadWaveform(next, CmdWaveform));
    EXPECT_FALSE(link->DownloadAborted);
    Settle();
    EXPECT_EQ(ReceivedFrom(again),
              Concat({{CmdWaveform}, next, EndSequence(), {CmdLaunchPlayback}}));
}

TEST_F(DownloadFixture, StopButtonDuringAWaveformAbortsIt) {
    // The stop path sends 08 at once and clears Downloading; the download notices and sends
    // the end sequence and 08 again. The test set finds its way through the stray byte.
    emulator.LineRate = 9600;
    const Bytes stream = SineStream(10000);
    At(1500, [&] { link->StopOutput(); });
    EXPECT_FALSE(link->DownloadWaveform(stream, CmdWaveform));
    ExpectStoppedState();
    link->ComTimer.SetEnabled(false);
    loop.Advance(5000);
    const Bytes got = ReceivedFrom(mark);
    ASSERT_GE(got.size(), 39u);
    EXPECT_EQ(Bytes(got.end() - 39, got.end()), Concat({EndSequence(), StopAsked()}));
    EXPECT_FALSE(emulator.Running());
}

TEST_F(DownloadFixture, ConfigurationRequestWaitsForTheEndOfAStream) {
    // The link came up (again) in the middle of a download: E2 must not land in the samples.
    emulator.LineRate = 9600;
    link->ConfigurationReceived = false;
    const Bytes stream = SineStream(10000);
    At(1500, [&] { link->TimerGetConfig.SetEnabled(true); });
    EXPECT_TRUE(link->DownloadWaveform(stream, CmdWaveform));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 5000));
    const Bytes got = ReceivedFrom(mark);
    const Bytes download = Concat({{CmdWaveform}, stream, EndSequence()});
    ASSERT_GT(got.size(), download.size());
    EXPECT_EQ(Bytes(got.begin(), got.begin() + long(download.size())), download);
    EXPECT_EQ(got[download.size()], CmdGetConfig);
}

TEST_F(DownloadFixture, StalledLineAbortsTheDownloadLosingTheLinkAndKeepsTheLoopRunning) {
    // The line stops outright: a test set that holds it says nothing either, and is found
    // silent within 2 s of its last report; one that takes nothing more but reports on is
    // given up once the port's output has not moved for the stall time.
    for (const bool reporting : {false, true}) {
        SCOPED_TRACE(reporting ? "the test set reports" : "the test set silent");
        if (reporting)
            emulator.Paused = true;
        else
            emulator.StallLine(true);
        int ticks = 0;
        Timer alive(
            100, [&] { ++ticks; }, &loop);
        alive.SetEnabled(true);
        const int64_t start = loop.NowMs();
        EXPECT_FALSE(link->DownloadWaveform(SineStream(20000), CmdWaveform));
        const int64_t took = loop.NowMs() - start;
        if (reporting) {
            EXPECT_GE(took, link->StallTimeoutMs);
            EXPECT_LT(took, link->StallTimeoutMs + 1000);
        } else {
            EXPECT_LE(loop.NowMs() - emulator.LastSentMs(), 2000);
        }
        EXPECT_GE(ticks, took / 100 - 1);  // the windows stayed alive during the wait
        ExpectStoppedState();
        // The run that downloaded tells the user; the link only counts as lost.
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_FALSE(link->Connected);
        // Nothing stale left.
        EXPECT_EQ(link->dComPort.OutBuffFree(), link->dComPort.OutputBufferSize);
        if (reporting) break;
        emulator.StallLine(false);
        ASSERT_TRUE(Connect(10000));
        ASSERT_TRUE(RunBeforeSettled());
        link->ComTimer.SetEnabled(false);
    }
}

TEST_F(DownloadFixture, VanishingTestSetEndsTheDownloadWithoutSendingMore) {
    emulator.LineRate = 9600;
    At(1000, [&] { emulator.Vanish(); });
    EXPECT_FALSE(link->DownloadWaveform(SineStream(10000), CmdWaveform));
    ExpectStoppedState();
    EXPECT_TRUE(link->PortUnusable);
    // As a stalled line: the link lost, the box left to the run.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_FALSE(link->Connected);
}

namespace {

int32_t Ticks(double seconds) {
    return static_cast<int32_t>(std::lround(seconds / DeviceSamplePeriod));
}

void PutI32(Bytes& b, int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * k)));
}

/// The composite stream of three steps as the regimes build it: a vector diagram of 0.5 s
/// ending on input 4 plus 0.1 s, a DC diagram of 0.2 s, and a recorded waveform of 496 samples
/// ending on input 2.
Bytes ThreeStepComposite(size_t waveSamples = 496) {
    Bytes s;
    s.push_back(0x55);
    TOutputPhasors p;
    p.Magnitude = {57.735, 57.735, 57.735, 1, 1, 1};
    p.Angle = {0, -120, 120, 0, -120, 120};
    p.Frequency.fill(50);
    Bytes block;
    PackVectorOutput(TOutputScaling{}, false, 0, p, {}, block);
    s.insert(s.end(), block.begin(), block.end());
    PutI32(s, Ticks(0.5));
    PutI32(s, Ticks(0.1));
    s.insert(s.end(), {0x08, 0x00, 0x08, 0x00});

    s.push_back(0x5A);
    Bytes sample;
    int pos = 0;
    PackSample(sample, pos, -100, 0, 0, 0, 0, 0);
    s.insert(s.end(), sample.begin(), sample.end());
    PutI32(s, Ticks(0.2));
    PutI32(s, 0);
    PutI32(s, 0);

    s.push_back(0xAA);
    const Bytes wave = SineStream(waveSamples);
    s.insert(s.end(), wave.begin(), wave.end());
    const Bytes end = EndSequence();
    s.insert(s.end(), end.begin(), end.end());
    s.insert(s.end(), {0x02, 0x02});
    s.insert(s.end(), CompositeWaveTrailer().begin(), CompositeWaveTrailer().end());
    return s;
}

}  // namespace

TEST_F(DownloadFixture, CompositeEndsWithA5AndRunsStepByStep) {
    const Bytes stream = ThreeStepComposite();
    EXPECT_EQ(Ticks(0.5), 4958);
    EXPECT_EQ(Ticks(0.1), 992);
    Gauge gauge;
    EXPECT_TRUE(link->DownloadComposite(stream, &gauge.progress));
    EXPECT_EQ(gauge.max, int(stream.size() / 12));
    EXPECT_EQ(gauge.steps, int((stream.size() + 11) / 12));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 7; }, 2000));
    EXPECT_EQ(ReceivedFrom(mark), Concat({{CmdCompositeRegime}, stream, {CmdCompositeEnd}}));

    const auto& program = emulator.Program();
    ASSERT_EQ(program.size(), 3u);
    EXPECT_EQ(program[0].DurationTicks, 4958);
    EXPECT_EQ(program[0].AfterTicks, 992);
    EXPECT_EQ(program[0].Contact, 3);
    EXPECT_EQ(program[2].Samples.size(), 496u);
    EXPECT_EQ(program[2].Contact, 1);

    // The launch: steps are reported as they begin, the end as the test set finishes.
    int ended = 0, started = 0;
    link->OnRegimeEnd = [&] { ++ended; };
    link->OnRegimeStart = [&] { ++started; };
    link->RegimeActive = link->DeviceRunning = link->RunLaunched = true;
    link->ArmWatchdog();
    link->SendByte(CmdLaunch);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return ended > 0; }, 3000));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_FALSE(link->DeviceRunning);
    EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
    EXPECT_EQ(link->CompletedPasses, 1);
    EXPECT_EQ(link->StepTimeCount, 3);
    EXPECT_NEAR(link->GetStepTime(2), 4958 * DeviceSamplePeriod, 0.002);
    EXPECT_NEAR(link->GetStepTime(3), (4958 + Ticks(0.2)) * DeviceSamplePeriod, 0.002);
    EXPECT_NEAR(link->RunEndTime, (4958 + Ticks(0.2) + 496) * DeviceSamplePeriod, 0.003);

    // The same program once more: the table starts again from its first entry.
    ASSERT_TRUE(link->DownloadComposite(stream));
    link->RegimeActive = true;
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 7; }, 2000));
    link->SendByte(CmdLaunch);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return ended > 1; }, 3000));
    EXPECT_EQ(link->StepTimeCount, 3);
    EXPECT_EQ(link->StepTimes[1].Step, 1);
}

TEST_F(DownloadFixture, CancelledCompositeSendsA5WaitsFourSecondsThenStops) {
    const Bytes stream = ThreeStepComposite(10000);
    int steps = 0;
    TDownloadProgress cancelAt100{nullptr, [&] {
                                      if (++steps == 100) link->DownloadAborted = true;
                                  }};
    EXPECT_FALSE(link->DownloadComposite(stream, &cancelAt100));
    EXPECT_EQ(steps, 100);
    ExpectStoppedState();

    link->ComTimer.SetEnabled(false);
    loop.Advance(3000);
    const Bytes got = ReceivedFrom(mark);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(Bytes(got.end() - 4, got.end()), Concat({{CmdCompositeEnd}, StopAsked()}));
    const size_t stop = emulator.Received().size() - 3;
    EXPECT_GE(emulator.ArrivalTime(stop) - emulator.ArrivalTime(stop - 1), 4000);
    // The test set dropped the cut program and took the stop as a command.
    EXPECT_FALSE(emulator.Loaded());
    const auto codes = emulator.Codes();
    EXPECT_EQ(Bytes(codes.end() - 3, codes.end()), StopAsked());
}

TEST_F(DownloadFixture, CompositeAfterACancelledOneIsLoadedWhole) {
    int steps = 0;
    TDownloadProgress cancelAt10{nullptr, [&] {
                                     if (++steps == 10) link->DownloadAborted = true;
                                 }};
    EXPECT_FALSE(link->DownloadComposite(ThreeStepComposite(), &cancelAt10));
    link->ComTimer.SetEnabled(false);
    EXPECT_TRUE(link->DownloadComposite(ThreeStepComposite()));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 7; }, 2000));
    EXPECT_EQ(emulator.Program().size(), 3u);
}

TEST_F(DownloadFixture, NoPollReachesACutCompositeDuringItsAbortPause) {
    // The poll runs on: the window did not switch it off. Nothing may follow A5 but the stop,
    // or the test set would take the stray bytes as more of the cut stream and the stop too.
    link->ComTimer.SetEnabled(true);
    link->TimerAInput.SetEnabled(true);
    const Bytes stream = ThreeStepComposite(10000);
    int steps = 0;
    TDownloadProgress cancelAt100{nullptr, [&] {
                                      if (++steps == 100) link->DownloadAborted = true;
                                  }};
    EXPECT_FALSE(link->DownloadComposite(stream, &cancelAt100));
    link->TimerAInput.SetEnabled(false);
    Settle();
    const Bytes got = ReceivedFrom(mark);
    const auto a5 = std::find(got.rbegin(), got.rend(), CmdCompositeEnd);
    ASSERT_NE(a5, got.rend());
    EXPECT_EQ(Bytes(a5.base() - 1, got.end()), Concat({{CmdCompositeEnd}, StopAsked()}));
    const auto codes = emulator.Codes();
    EXPECT_EQ(Bytes(codes.end() - 3, codes.end()), StopAsked());
    EXPECT_FALSE(emulator.Loaded());
    EXPECT_FALSE(emulator.Running());
}

TEST_F(DownloadFixture, EmulatorSeesTheFundamentalPhasorsOfAPlayingWaveform) {
    // Protection-device models read these: magnitude and the angle between outputs.
    ASSERT_TRUE(link->DownloadWaveform(SineStream(4000, 10.0), CmdWaveform));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 1000));
    loop.Advance(100);
    ASSERT_TRUE(emulator.Running());
    const auto p = emulator.Phasors();
    EXPECT_NEAR(std::abs(p[0]), 10.0 / std::sqrt(2.0), 0.1);
    EXPECT_NEAR(std::abs(p[3]), 1.0 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(std::abs(std::arg(p[3] / p[0])), 0, 0.02);
}

TEST_F(DownloadFixture, NoiseJustBeforeAHarmonicRegimesDownloadIsNeitherLoadedNorPlayed) {
    // Noise that opens a waveform stream reaches the test set 0, 50 or 100 ms before a
    // harmonic regime's download (a period that plays over and over), no status between: the
    // program's stream goes into the noise's, and the test set reports loading the noise with
    // it. That load never plays: it is dropped, the test set brought back, and the download
    // goes again. What the test set loaded and plays is the program's samples alone.
    const Bytes stream = SineStream(198);
    std::mt19937 random(67);
    for (const int beforeMs : {0, 50, 100}) {
        SCOPED_TRACE("noise " + std::to_string(beforeMs) + " ms before");
        const size_t loads = emulator.StreamsLoaded().size();
        int regimes = 0;
        link->OnRegimeStart = [&] { ++regimes; };
        emulator.ClearLog();
        Bytes noise{0x00, CmdWaveform};
        while (noise.size() < 300) noise.push_back(static_cast<uint8_t>(random()));
        link->dComPort.PutBytes(noise.data(), noise.size());
        if (beforeMs > 0) loop.Advance(beforeMs);
        EXPECT_TRUE(link->DownloadWaveform(stream, CmdWaveform));
        EXPECT_TRUE(emulator.Running());
        EXPECT_EQ(emulator.WaveformSamples(), stream.size() / SampleSize);
        EXPECT_NEAR(emulator.Effective()[0], 10 / std::sqrt(2.0), 0.05);
        const auto& loaded = emulator.StreamsLoaded();
        ASSERT_EQ(loaded.size() - loads, 2u);
        EXPECT_GT(loaded[loads].Size, stream.size());  // the noise and the program's stream
        EXPECT_EQ(loaded.back().Size, stream.size());
        EXPECT_EQ(loaded.back().Check, ReplyChecksum(stream.data(), stream.size()));
        // One regime began, the program's own, from the one launch.
        EXPECT_EQ(regimes, 1);
        const auto codes = emulator.Codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), CmdLaunchPlayback), 1);
        link->OnRegimeStart = nullptr;
        link->StopOutput();
        ASSERT_TRUE(RunBeforeSettled());
    }
}

TEST_F(DownloadFixture, ALongDownloadsStreamThatTheStatusesShowIsTheProgramsOwn) {
    // A download long enough that the test set's statuses show its stream being received, after
    // a short one that no status showed: on its own, and with the test set switched off and on
    // within a poll just before it (its count of streams begins at 0 again, the link never
    // lost). The stream the statuses show is the program's own: no bring-back, the waveform
    // loaded and playing, and the test set asked afterwards, as a run asks, plays on.
    const Bytes stream = SineStream(5000);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted before it" : "on its own");
        ShortDownloadAndStop(CmdWaveformTimed);
        if (restarted) emulator.Restart();
        emulator.LineRate = 9600;
        const size_t from = emulator.Received().size();
        const size_t loads = emulator.StreamsLoaded().size();
        EXPECT_TRUE(link->DownloadWaveform(stream, CmdWaveform));
        EXPECT_FALSE(link->OffCourse());
        EXPECT_TRUE(link->ConfirmAnswering());
        EXPECT_TRUE(emulator.Running());
        EXPECT_EQ(emulator.WaveformSamples(), 5000u);
        EXPECT_EQ(emulator.StreamsLoaded().size() - loads, 1u);
        // No silence of a bring-back on the line.
        for (size_t i = from + 1; i < emulator.Received().size(); ++i)
            ASSERT_LT(emulator.ArrivalTime(i) - emulator.ArrivalTime(i - 1), link->StreamDropMs);
        emulator.LineRate = 0;
        link->StopOutput();
        ASSERT_TRUE(RunBeforeSettled());
    }
}

TEST_F(DownloadFixture, ALoadThatDoesNotFitGoesOnceMoreAndTwiceFailsWithTheTestSetAnswering) {
    // What the test set loaded is not the program's stream: a byte of it spoilt on the line,
    // the length kept (only the check tells); its load report lost (the gap shows at the next
    // status); a repeated waveform's launch answered by a run reset (the load dropped at the
    // test set) or its regime start lost; the test set switched off and on once it reported
    // the load. Once, the test set is brought back and the download goes again: the program's
    // own stream is loaded, and a repeated waveform plays it. Twice, the download fails, the
    // test set answering: nothing loaded or playing, no third download, the link not lost and
    // nothing said (the run's box says it, LoadSpoiled).
    const Bytes wave = SineStream(198);
    const Bytes composite = ThreeStepComposite();
    struct Case {
        const char* name;
        uint8_t command;
        std::function<void(int times)> spoil;
    };
    std::unique_ptr<Timer> restartAtLoad;
    const auto restartOnceLoaded = [&](int times) {
        // The emulator reports its load as it takes the stream's end: its next report is the
        // fresh status.
        restartAtLoad = std::make_unique<Timer>(1, nullptr, &loop);
        restartAtLoad->OnTimer = [&, loads = emulator.StreamsLoaded().size(), times]() mutable {
            if (emulator.StreamsLoaded().size() == loads) return;
            loads = emulator.StreamsLoaded().size();
            emulator.Restart();
            if (--times == 0) restartAtLoad->SetEnabled(false);
        };
        restartAtLoad->SetEnabled(true);
    };
    const Case cases[] = {
        {"06, a byte spoilt", CmdWaveform, [&](int n) { emulator.SpoilStreams(n); }},
        {"05, a byte spoilt", CmdWaveformTimed, [&](int n) { emulator.SpoilStreams(n); }},
        {"07, a byte spoilt", CmdCompositeRegime, [&](int n) { emulator.SpoilStreams(n); }},
        {"06, its load report lost", CmdWaveform,
         [&](int n) { emulator.LoseReports(ReplyType::StreamLoaded, n); }},
        {"07, its load report lost", CmdCompositeRegime,
         [&](int n) { emulator.LoseReports(ReplyType::StreamLoaded, n); }},
        {"06, its launch reset", CmdWaveform, [&](int n) { emulator.ResetLaunches(n); }},
        {"06, its regime start lost", CmdWaveform,
         [&](int n) { emulator.LoseReports(ReplyType::RegimeStart, n); }},
        {"06, switched off and on once loaded", CmdWaveform, restartOnceLoaded},
    };
    for (const Case& c : cases)
        for (const int times : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (times == 1 ? ", once" : ", twice"));
            const Bytes& stream = c.command == CmdCompositeRegime ? composite : wave;
            emulator.ClearLog();
            c.spoil(times);
            const bool loaded = c.command == CmdCompositeRegime
                                    ? link->DownloadComposite(stream)
                                    : link->DownloadWaveform(stream, c.command);
            if (restartAtLoad) restartAtLoad->SetEnabled(false);
            const auto codes = emulator.Codes();
            EXPECT_EQ(std::count(codes.begin(), codes.end(), c.command), 2);
            EXPECT_TRUE(link->Connected);
            EXPECT_TRUE(messages.Texts().empty());
            if (times == 2) {
                EXPECT_FALSE(loaded);
                EXPECT_TRUE(link->LoadSpoiled());
                EXPECT_TRUE(link->NoiseMet());
                EXPECT_FALSE(emulator.Running());
                EXPECT_FALSE(emulator.Loaded());
            } else {
                EXPECT_TRUE(loaded);
                EXPECT_FALSE(link->LoadSpoiled());
                ASSERT_FALSE(emulator.StreamsLoaded().empty());
                EXPECT_EQ(emulator.StreamsLoaded().back().Size, stream.size());
                EXPECT_EQ(emulator.StreamsLoaded().back().Check,
                          ReplyChecksum(stream.data(), stream.size()));
                EXPECT_EQ(emulator.Running(), c.command == CmdWaveform);
                EXPECT_TRUE(emulator.Running() || emulator.Loaded());
            }
            link->StopOutput();
            ASSERT_TRUE(RunBeforeSettled());
        }
}

TEST_F(DownloadFixture, ATestSetSwitchedOffAndOnInAStreamGetsItsConfigurationOnceTheLineIsFree) {
    // The test set is switched off and on while a download's stream is on its way: the fresh
    // test set takes the rest of the stream for commands, and the link brings it back. The
    // binary inputs the program sent go again, but never into a stream: after the bring-back's
    // silence, right before its stop, and the download goes again, loaded and playing on a test
    // set that holds the configuration once more. The line losing the inputs sent again twice
    // more, the second stream waits for the test set's word that it holds them.
    const Bytes inputs = {CmdStopDeviceInputs, 1, 1, CmdStartDeviceInputs, 0, 0};
    link->SendConfiguration(inputs);
    Settle();
    const Bytes stream = SineStream(3000);
    for (const int lost : {0, 2}) {
        SCOPED_TRACE(lost);
        emulator.LineRate = 9600;
        emulator.ClearLog();
        size_t restartedAt = 0;
        At(1000, [&] {
            emulator.Restart();
            emulator.LoseCommands(CmdStopDeviceInputs, lost);
            restartedAt = emulator.Received().size();
        });
        EXPECT_TRUE(link->DownloadWaveform(stream, CmdWaveform));
        emulator.LineRate = 0;
        EXPECT_TRUE(emulator.Running());
        ASSERT_FALSE(emulator.StreamsLoaded().empty());
        EXPECT_EQ(emulator.StreamsLoaded().back().Check,
                  ReplyChecksum(stream.data(), stream.size()));
        EXPECT_EQ(emulator.StopMask(), 1);
        // The inputs the test set took last were proven held before the stream went: a state
        // request went after them, and its answer came before the stream.
        const auto codes = emulator.Codes();
        const auto lastInputs = std::find(codes.rbegin(), codes.rend(), CmdStopDeviceInputs);
        const auto lastStream = std::find(codes.rbegin(), codes.rend(), CmdWaveform);
        ASSERT_NE(lastInputs, codes.rend());
        EXPECT_NE(std::find(lastStream, lastInputs, CmdStateRequest), lastInputs);
        EXPECT_TRUE(messages.Texts().empty());
        if (lost == 0) {
            ASSERT_GT(restartedAt, 0u);
            const Bytes& r = emulator.Received();
            const auto again = std::search(r.begin() + static_cast<long>(restartedAt), r.end(),
                                           inputs.begin(), inputs.end());
            ASSERT_NE(again, r.end());
            const size_t at = static_cast<size_t>(again - r.begin());
            // Nothing came for longer than the test set takes to drop a stream (2 s).
            EXPECT_GT(emulator.ArrivalTime(at) - emulator.ArrivalTime(at - 1),
                      testset::CommandParser{}.StreamTimeoutMs);
            EXPECT_EQ(r[at + inputs.size()], CmdStop);
        }
        link->StopOutput();
        ASSERT_TRUE(RunBeforeSettled());
        EXPECT_FALSE(link->Restart().Pending());
    }
}

TEST_F(DownloadFixture, ATestSetSilentDuringALongDownloadIsFoundWithin2sAndTheStreamStops) {
    // 240 kB at 115200 baud take 25 s. The test set falls silent (its reports stop) 2 s into
    // the stream, into a composite's, or as the stream ends and its load is awaited: the link
    // is lost within 2 s of its last report, the stream stops then (what the port and the line
    // held goes on, nothing more), the download fails for its run to say so, and no box of the
    // link's own comes. Back, the test set gets the stop owed it and holds nothing of it.
    struct Case {
        const char* name;
        uint8_t command;
        int silentAfterMs;  // -1: once the stream has ended
    };
    for (const Case c : {Case{"in a waveform's stream", CmdWaveform, 2000},
                         Case{"in a composite's stream", CmdCompositeRegime, 2000},
                         Case{"awaiting the load", CmdWaveform, -1}}) {
        SCOPED_TRACE(c.name);
        emulator.LineRate = 9600;
        const Bytes stream =
            c.command == CmdCompositeRegime ? ThreeStepComposite(20000) : SineStream(20000);
        int64_t lostAt = -1;
        link->OnLinkState = [&] {
            if (!link->Connected && lostAt < 0) lostAt = loop.NowMs();
        };
        int model = 0;
        if (c.silentAfterMs >= 0)
            At(c.silentAfterMs, [&] { emulator.Mute = true; });
        else
            model = emulator.AddModel([&] {
                if (!emulator.Receiving() && emulator.StreamsLoaded().size() > 0)
                    emulator.Mute = true;
            });
        const size_t loads = emulator.StreamsLoaded().size();
        const int64_t start = loop.NowMs();
        link->RegimeActive = true;
        const bool loaded = c.command == CmdCompositeRegime
                                ? link->DownloadComposite(stream)
                                : link->DownloadWaveform(stream, c.command);
        if (model) emulator.RemoveModel(model);
        const int64_t silentFrom = emulator.LastSentMs();
        EXPECT_FALSE(loaded);
        ASSERT_GE(lostAt, 0);
        EXPECT_LE(lostAt - silentFrom, 2000);
        EXPECT_LE(loop.NowMs() - lostAt, 100);
        if (c.silentAfterMs >= 0) {
            EXPECT_LT(loop.NowMs() - start, 6000);
        }
        ExpectStoppedState();
        EXPECT_FALSE(link->Connected);
        EXPECT_FALSE(link->LoadSpoiled());
        EXPECT_EQ(link->dComPort.OutBuffUsed(), 0u);
        const uint64_t taken = emulator.Received().size();
        loop.Advance(3000);
        EXPECT_TRUE(messages.Texts().empty());
        if (c.silentAfterMs >= 0) {
            // What the kernel held of the stream arrived; nothing went after it.
            EXPECT_LT(emulator.Received().size() - taken, 8192u);
            EXPECT_EQ(emulator.StreamsLoaded().size(), loads);
        }
        emulator.Mute = false;
        ASSERT_TRUE(Connect(10000));
        ASSERT_TRUE(RunBeforeSettled());
        EXPECT_FALSE(emulator.Running());
        EXPECT_FALSE(emulator.Loaded());
        link->OnLinkState = nullptr;
        link->ComTimer.SetEnabled(false);
    }
}

TEST_F(DownloadFixture, AHarmonicRegimeCutBySilenceNamesOnlyTheOutputsItDrives) {
    // A harmonic regime on Ua and Ib plays, launched by the link; the test set falls silent:
    // the outputs it may hold are those two, not the six.
    Bytes stream;
    int pos = 0;
    for (size_t i = 0; i < 2000; ++i) {
        const double v = -50 * std::sin(2 * M_PI * 50 * i * DeviceSamplePeriod);
        PackSample(stream, pos, v, 0, 0, 0, v / 10, 0);
    }
    link->RegimeActive = true;
    ASSERT_TRUE(link->DownloadWaveform(stream, CmdWaveform));
    ASSERT_TRUE(emulator.Running());
    emulator.Mute = true;
    ASSERT_TRUE(Await(
        loop, [&] { return messages.Count() > 0; }, "the box", 5000));
    loop.Advance(1000);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nМогут оставаться включёнными выходы: Ua, Ib."});
}
