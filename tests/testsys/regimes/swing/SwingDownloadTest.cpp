// The power swing downloaded through the real link to the emulated test set over a
// pseudo-terminal, on virtual time: the timed announcement, the frames in secondary values,
// the end sequence, the loaded regime played once after its launch, and a cancelled download.

#include <cmath>

#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

class SwingDownload : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->ComTimer.SetEnabled(false);  // a run switches polling off
        Settle();
        mark = emulator.Received().size();
        DataModuleCom = link.get();

        config.Primary = true;  // kV and kA on the page, volts and amperes on the wire
        config.KU = 1.1;
        config.KI = 0.2;
        config.KZ = 5.5;
        swing.System1 = {63.5, 0, 50, 2.75, 11};
        swing.System2 = {63.5, 0, 50, 2.75, 11};
        swing.X1 = 22;
        swing.Slip = 0.05;
        swing.AutoDuration = false;
        swing.Duration = 0.5;
        // What the page does before a download: the waveforms at the test set's sample period.
        swing.CalcWaveforms(swing.Times, swing.Values, swing.Duration, 0, DeviceSamplePeriod);
    }
    void TearDown() override { DataModuleCom = nullptr; }

    TConfigGeneral config;
    TDataBeat swing;
    size_t mark = 0;
};

Bytes EndSequence() {
    return Bytes(WaveformEndSequence().begin(), WaveformEndSequence().end());
}

}  // namespace

TEST_F(SwingDownload, TimedDownloadOfSecondaryFramesThenPlaybackOnLaunch) {
    emulator.LineRate = 9600;  // 115200 baud
    Bytes frames;
    swing.BuildFrames(frames, config);
    const size_t n = swing.Times.size();
    ASSERT_EQ(frames.size(), n * SampleSize);
    int gaugeMax = -1, gaugeSteps = 0;
    TDownloadProgress progress{[&](int m) { gaugeMax = m; }, [&] { ++gaugeSteps; }};

    DownloadProgressGauge = &progress;  // the progress window is open
    EXPECT_TRUE(swing.SendWaveform(config));
    DownloadProgressGauge = nullptr;
    EXPECT_FALSE(link->DownloadAborted);
    EXPECT_EQ(gaugeMax, static_cast<int>(n));
    EXPECT_EQ(gaugeSteps, static_cast<int>(n));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 4; }, 10000));  // loaded
    EXPECT_EQ(ReceivedFrom(mark), Concat({{CmdWaveformTimed}, frames, EndSequence()}));
    EXPECT_EQ(emulator.WaveformSamples(), n);

    // The test set holds secondary values: sample k of Ia is -ia / KI.
    const size_t k = n / 2;
    const auto sample = UnpackSample(emulator.Scaling, frames.data() + k * SampleSize);
    EXPECT_NEAR(sample[3], -swing.Values[3][k] / 0.2, 0.002);
    EXPECT_NEAR(sample[0], -swing.Values[0][k] / 1.1, 0.005);

    int ended = 0;
    link->OnRegimeEnd = [&] { ++ended; };
    link->RegimeActive = true;
    link->SendByte(CmdLaunchPlayback);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return emulator.Running(); }, 500));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return ended > 0; }, 2000));
    EXPECT_NEAR(link->RunEndTime, n * DeviceSamplePeriod, 0.002);
}

TEST_F(SwingDownload, CancelEndsWithTheEndSequenceAndStop) {
    emulator.LineRate = 9600;
    Timer cancel(1000, nullptr, &loop);
    cancel.OnTimer = [&] {
        cancel.SetEnabled(false);
        link->DownloadAborted = true;  // the progress window's Cancel
    };
    cancel.SetEnabled(true);
    link->RegimeActive = true;
    EXPECT_FALSE(swing.SendWaveform(config));
    EXPECT_TRUE(link->DownloadAborted);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_EQ(link->OutputKind, 0);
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
    const Bytes got = ReceivedFrom(mark);
    ASSERT_GE(got.size(), 40u);
    EXPECT_EQ(got[0], CmdWaveformTimed);
    EXPECT_EQ(Bytes(got.end() - 39, got.end()), Concat({EndSequence(), StopAsked()}));
    EXPECT_FALSE(emulator.Loaded());
}
