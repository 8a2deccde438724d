// A harmonic regime downloaded into the emulated test set on virtual time: the announcement,
// frames paced by the line under the progress gauge, the end sequence and the output it plays;
// a cancel from the gauge between two frames; a test set that vanishes.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

Bytes EndSequence() {
    return Bytes(WaveformEndSequence().begin(), WaveformEndSequence().end());
}

class HarmonicDownloadTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->ComTimer.SetEnabled(false);  // a run switches polling off
        DataModuleCom = link.get();
        LibHarmonics = &lib;
        auto s = std::make_unique<TListHarmonic>();
        s->Name = "3rd";
        s->Components = {{1, 100, 0, 0}, {3, 30, 0, 0}};
        lib.Signals.push_back(std::move(s));
        regime.Signal = {lib.At(0), lib.At(0), lib.At(0), lib.At(0), nullptr, nullptr};
        regime.Phase = {0, -120, 120, 0, 0, 0};
        Settle();
        mark = emulator.Received().size();
    }
    void TearDown() override {
        DataModuleCom = nullptr;
        LibHarmonics = nullptr;
        DownloadProgressGauge = nullptr;
    }

    void ExpectStoppedState() {
        EXPECT_TRUE(link->DownloadAborted);
        EXPECT_FALSE(link->Downloading);
        EXPECT_FALSE(link->RegimeActive);
        EXPECT_EQ(link->OutputKind, 0);
        EXPECT_TRUE(link->ComTimer.Enabled());
        EXPECT_FALSE(link->TimerControlConnectInActiveRegim.Enabled());
    }

    TLibHarmonics lib;
    TConfigGeneral config;
    TVectHarmonic regime;
    size_t mark = 0;
    int gaugeMax = -1, gaugeSteps = 0;
    TDownloadProgress gauge{[this](int m) { gaugeMax = m; }, [this] { ++gaugeSteps; }};
};

}  // namespace

TEST_F(HarmonicDownloadTest, FramesArePacedByTheLineEndedAndPlayed) {
    emulator.LineRate = 9600;  // 115200 baud
    MasReal times;
    MatrReal samples;
    ASSERT_TRUE(regime.BuildDownloadSamples(config, times, samples));
    Bytes frames;
    PackWaveformSamples(samples, frames);
    ASSERT_EQ(frames.size(), 595u * 12);

    DownloadProgressGauge = &gauge;  // the progress window is open
    link->DownloadAborted = false;
    const int64_t start = loop.NowMs();
    EXPECT_TRUE(regime.SendWaveform(regime.RunMode, samples));
    const int64_t took = loop.NowMs() - start;
    EXPECT_FALSE(link->DownloadAborted);
    EXPECT_FALSE(link->Downloading);
    EXPECT_EQ(gaugeMax, 595);
    EXPECT_EQ(gaugeSteps, 595);
    EXPECT_GE(took, 55);  // the pause before the end sequence at least

    ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 5000));
    loop.Advance(100);
    // The test set's load the frames as sent: launched, they play.
    EXPECT_EQ(ReceivedFrom(mark),
              Concat({{CmdWaveform}, frames, EndSequence(), {CmdLaunchPlayback}}));
    EXPECT_EQ(emulator.WaveformSamples(), 595u);
    // The test set plays what was synthesised: sqrt(57.735^2 + 17.32^2) V and A effective.
    const double effectiveU = std::hypot(57.735, 0.3 * 57.735);
    EXPECT_NEAR(emulator.Effective()[0], effectiveU, 0.2);
    EXPECT_NEAR(emulator.Effective()[2], effectiveU, 0.2);
    EXPECT_NEAR(emulator.Effective()[3], std::hypot(5.0, 1.5), 0.02);
    EXPECT_NEAR(emulator.Effective()[4], 0, 1e-9);
}

TEST_F(HarmonicDownloadTest, TimedRegimeIsAnnouncedAsTimedAndLoadsForItsLaunch) {
    regime.RunMode = 1;
    regime.Duration = 0.2;
    MasReal times;
    MatrReal samples;
    regime.BuildDownloadSamples(config, times, samples);
    EXPECT_TRUE(regime.SendWaveform(regime.RunMode, samples));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 4; }, 2000));
    const Bytes got = ReceivedFrom(mark);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], CmdWaveformTimed);
    EXPECT_EQ(emulator.WaveformSamples(), times.size());
}

TEST_F(HarmonicDownloadTest, CancelBetweenFramesEndsWithTheEndSequenceAndStop) {
    emulator.LineRate = 9600;
    regime.RunMode = 1;
    regime.Duration = 2;  // 19835 frames: about 25 s on the line
    MasReal times;
    MatrReal samples;
    regime.BuildDownloadSamples(config, times, samples);
    Bytes frames;
    PackWaveformSamples(samples, frames);
    // The progress window's Cancel after frame 3000, between two frames.
    int stepsAtCancel = -1;
    TDownloadProgress cancelling{[this](int m) { gaugeMax = m; },
                                 [&] {
                                     if (++gaugeSteps == 3000) {
                                         stepsAtCancel = gaugeSteps;
                                         link->DownloadAborted = true;
                                     }
                                 }};
    DownloadProgressGauge = &cancelling;
    link->DownloadAborted = false;
    link->RegimeActive = true;
    EXPECT_FALSE(regime.SendWaveform(regime.RunMode, samples));
    ExpectStoppedState();
    EXPECT_TRUE(link->StopSent);
    EXPECT_LE(gaugeSteps, stepsAtCancel + 1);  // at most one further frame

    link->ComTimer.SetEnabled(false);
    // What the link's buffer and the terminal held at the cancel (about 28 kB here, as the
    // kernel packed it) drains at line speed: the stop is waited for, not a time.
    ASSERT_TRUE(loop.AdvanceUntil(
        [&] {
            return std::any_of(emulator.Log().begin(), emulator.Log().end(),
                               [](const auto& taken) { return taken.Cmd.Code == CmdStop; });
        },
        10000));
    Settle();
    const size_t sent = static_cast<size_t>(gaugeSteps) * 12;
    EXPECT_EQ(ReceivedFrom(mark), Concat({{CmdWaveformTimed},
                                          Bytes(frames.begin(), frames.begin() + long(sent)),
                                          EndSequence(),
                                          StopAsked()}));
    EXPECT_FALSE(emulator.Loaded());
    EXPECT_FALSE(emulator.Running());
}

TEST_F(HarmonicDownloadTest, AVanishedTestSetEndsTheDownloadAsFailed) {
    emulator.LineRate = 9600;
    regime.RunMode = 1;
    regime.Duration = 1;
    MasReal times;
    MatrReal samples;
    regime.BuildDownloadSamples(config, times, samples);
    Timer once(1000, nullptr, &loop);
    once.OnTimer = [&] {
        once.SetEnabled(false);
        emulator.Vanish();
    };
    once.SetEnabled(true);
    link->DownloadAborted = false;
    EXPECT_FALSE(regime.SendWaveform(regime.RunMode, samples));
    ExpectStoppedState();
}

TEST_F(HarmonicDownloadTest, NothingIsSentForNoSamplesOrWithoutALink) {
    EXPECT_TRUE(regime.SendWaveform(0, MatrReal(12)));
    Settle();
    EXPECT_TRUE(ReceivedFrom(mark).empty());
    DataModuleCom = nullptr;
    MasReal times;
    MatrReal samples;
    regime.BuildDownloadSamples(config, times, samples);
    EXPECT_FALSE(regime.SendWaveform(0, samples));
}
