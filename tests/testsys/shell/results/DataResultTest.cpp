// The run result: binary channels from the configuration and the trips, the result picture in
// its display (cut at a device stop), and the effective values.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphlib/record/PoleCreate.h"
#include "platform/EventLoop.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Feeds hand-made trips and curves to a run result and checks the binary channels, the picture and
// the effective values that come out. BuildBinaryResults turns configuration and trips into
// channels with steps, and ShowResultGraph then writes the curves followed by those channels into
// the display's head, where the tests read them back as pairs of time and value. Channels must
// therefore be built before the picture is shown. Settings, calibration and graph configuration
// are shared by all tests, so the fixture sets them anew each time.
TTrip Trip(double t, int s) {
    return TTrip{s, t, t};
}

// Stops at the shorter of the two arrays, so a missing time or value shows up as a smaller number
// of points.
std::vector<std::pair<double, double>> Points(const TData& d) {
    std::vector<std::pair<double, double>> p;
    for (size_t k = 0; k < d.Times.size() && k < d.Values.size(); ++k)
        p.emplace_back(d.Times[k], d.Values[k]);
    return p;
}

class ResultFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        SetDefaultCalibration(Calibration);  // operate 4.8 ms, release 5.8 ms
        // Emptied before the defaults go in, so a field that the defaults leave alone cannot keep
        // a value from an earlier test.
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
        InitResultHead(6, 0);
        display = CreateResultPole(nullptr);
        result.Display = display.get();
    }

    /// A curve of n+1 points from 0 to `end` s.
    static TMasCoord Ramp(double end, int n = 20) {
        TMasCoord c;
        // The value is the point's index, which makes positions easy to check: with end 0.5 and n
        // 20 the step is 25 ms and point 10 is (0.25, 10).
        for (int k = 0; k <= n; ++k) c.push_back({end * k / n, double(k)});
        return c;
    }

    const TFileHeadGraph& Head() const { return *display->Head; }

    TConfigGeneral config;
    // The result keeps a raw pointer to this display; being declared first, it is destroyed last.
    std::unique_ptr<TPoleCreate> display;
    TDataResult result;
};

}  // namespace

TEST_F(ResultFixture, BinaryChannelsFollowTheEnabledContactsInOrder) {
    config.BinaryIn[1] = {true, "Пуск"};
    config.BinaryIn[1].Action = InputActionStopDevice;
    config.BinaryIn[1].State = 1;
    config.BinaryIn[4].Enabled = true;
    config.BinaryIn[4].Name = "Откл";
    config.BinaryOut[0].Enabled = true;
    config.BinaryOut[0].Name = "Вых";
    config.BinaryOut[0].State = 1;

    result.BuildBinaryResults(config, nullptr);
    // Enabled inputs come first, then enabled outputs, each in contact order. Names count contacts
    // from 1 and start again for outputs, so input index 1 is "2:" and output index 0 is "1:".
    ASSERT_EQ(result.Channels.size(), 3u);
    EXPECT_EQ(result.Channels[0].Name, "2: Пуск");
    // In the display colours the inputs start at index 6 and the outputs at 14, so this input
    // takes colour 7.
    EXPECT_EQ(result.Channels[0].Color, Settings.DisplayColors[6 + 1]);
    EXPECT_EQ(result.Channels[0].Action, InputActionStopDevice);
    EXPECT_EQ(result.Channels[0].StartState, 1);
    EXPECT_EQ(result.Channels[1].Name, "5: Откл");
    EXPECT_EQ(result.Channels[2].Name, "1: Вых");
    EXPECT_EQ(result.Channels[2].Color, Settings.DisplayColors[14 + 0]);
    EXPECT_EQ(result.Channels[2].Action, 0);
    EXPECT_EQ(result.Channels[2].StartState, 1);
    for (const TBinarInOut& ch : result.Channels) EXPECT_TRUE(ch.Steps.empty());
}

// Inputs get no relay delay, in contrast to outputs: a trip at 0.25 s stays at 0.25 s.
TEST_F(ResultFixture, InputStepsAreTheTripsAsRecorded) {
    config.BinaryIn[0].Enabled = true;
    TTripContact trips;
    trips.TripsIn[0] = {Trip(0.25, 1), Trip(0.5, 0)};
    result.BuildBinaryResults(config, &trips);
    ASSERT_EQ(result.Channels.size(), 1u);
    ASSERT_EQ(result.Channels[0].Steps.size(), 2u);
    EXPECT_EQ(result.Channels[0].Steps[0].Time, 0.25);
    EXPECT_EQ(result.Channels[0].Steps[1].State, 0);
}

// Closing and opening are delayed by different amounts, so a pulse also changes its length: from
// 1.000 to 2.000 s it lasts 1 s, after the shift 1.001 s.
TEST_F(ResultFixture, OutputStepsMoveByTheRelayDelays) {
    config.BinaryOut[2].Enabled = true;
    TTripContact trips;
    trips.TripsOut[2] = {Trip(1.000, 1), Trip(2.000, 0)};
    result.BuildBinaryResults(config, &trips);
    ASSERT_EQ(result.Channels.size(), 1u);
    const auto& steps = result.Channels[0].Steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_DOUBLE_EQ(steps[0].Time, 1.0048);  // closing: operate time 4.8 ms
    EXPECT_EQ(steps[0].State, 1);
    EXPECT_DOUBLE_EQ(steps[1].Time, 2.0058);  // opening: release time 5.8 ms
}

// A switching to 0 is a change only if the contact was at 1 before. The recorded trip therefore
// wins over the configured start state of 0.
TEST_F(ResultFixture, FirstSwitchingToTheStartStateStartsTheChannelInverted) {
    config.BinaryOut[0].Enabled = true;
    config.BinaryOut[0].State = 0;
    TTripContact trips;
    trips.TripsOut[0] = {Trip(0.5, 0), Trip(1.0, 1)};
    result.BuildBinaryResults(config, &trips);
    EXPECT_EQ(result.Channels[0].StartState, 1);
}

TEST_F(ResultFixture, ShortOutputPulsesAreDroppedFromACopy) {
    config.BinaryOut[5].Enabled = true;
    TTripContact trips;
    // 3 ms closed: shorter than the release time less 0.8 ms. Then a real pulse.
    trips.TripsOut[5] = {Trip(1.000, 1), Trip(1.003, 0), Trip(1.5, 1), Trip(1.6, 0)};
    result.BuildBinaryResults(config, &trips);
    // The limit is 5.8 - 0.8 = 5 ms. The 3 ms pulse loses both its steps, the 100 ms pulse stays,
    // and its closing moves from 1.5 to 1.5048 s.
    ASSERT_EQ(result.Channels[0].Steps.size(), 2u);
    EXPECT_DOUBLE_EQ(result.Channels[0].Steps[0].Time, 1.5048);
    // The run's lists stay as recorded: building twice gives the same picture.
    EXPECT_EQ(trips.TripsOut[5].size(), 4u);
    result.BuildBinaryResults(config, &trips);
    EXPECT_EQ(result.Channels[0].Steps.size(), 2u);
}

TEST_F(ResultFixture, AResultWithoutSamplesShowsEveryChannelAtZero) {
    config.BinaryIn[0].Enabled = true;
    config.BinaryOut[0].Enabled = true;
    TTripContact trips;
    trips.TripsIn[0] = {Trip(0.3, 1)};
    result.BuildBinaryResults(config, &trips);
    result.ShowResultGraph(false);
    // Six curves, one input and one output; the effective curves are not asked for.
    ASSERT_EQ(Head().ChannelCount, 8);
    // Without samples the picture has no length, so even the input with a trip at 0.3 s is reduced
    // to two points at time zero.
    for (const TData& d : Head().Channels)
        EXPECT_EQ(Points(d), (std::vector<std::pair<double, double>>{{0, 0}, {0, 0}})) << d.Name;
    EXPECT_EQ(Head().RecordTitle, "Цифрограммы");
}

TEST_F(ResultFixture, PictureEndsTenMillisecondsAfterTheLastSample) {
    config.BinaryIn[0].Enabled = true;
    config.BinaryIn[0].Name = "A";
    config.BinaryOut[1].Enabled = true;
    TTripContact trips;
    trips.TripsIn[0] = {Trip(0.5, 1), Trip(0.7, 0)};
    // Curve 2 is the longest, so it alone sets the end of the picture: 1.0 + 0.01 = 1.01 s for
    // every channel. The effective curves are left empty.
    for (int k = 0; k < 6; ++k) result.Coords[k] = Ramp(k == 2 ? 1.0 : 0.5);
    result.Coords[4][7].X += 0.001;  // the same ends, one time between them not
    result.BuildBinaryResults(config, &trips);
    result.ShowResultGraph(true);

    // Passing true adds the six effective curves, which moves the two binary channels to indexes
    // 12 and 13.
    ASSERT_EQ(Head().AnalogCount, 12);
    ASSERT_EQ(Head().ChannelCount, 14);
    const auto uc = Points(Head().Channels[2]);
    // The 21 samples are followed by two closing points at zero, one at the time of the last
    // sample and one at the end of the picture.
    ASSERT_EQ(uc.size(), 23u);
    EXPECT_EQ(uc[21], std::make_pair(1.0, 0.0));
    EXPECT_DOUBLE_EQ(uc[22].first, 1.01);
    // An empty effective curve runs at zero from 0 to the end.
    const auto ua = Points(Head().Channels[6]);
    ASSERT_EQ(ua.size(), 2u);
    EXPECT_DOUBLE_EQ(ua[1].first, 1.01);
    EXPECT_EQ(Head().Channels[6].Selected, 0);
    // Channels on the same times share one array of them; a curve of as many points on other
    // times has its own.
    const auto ub = Points(Head().Channels[1]);
    ASSERT_EQ(ub.size(), 23u);
    EXPECT_EQ(ub[10], std::make_pair(0.25, 10.0));
    EXPECT_EQ(ub[21], std::make_pair(0.5, 0.0));
    EXPECT_DOUBLE_EQ(ub[22].first, 1.01);
    for (int k : {1, 3, 5})
        EXPECT_TRUE(Head().Channels[k].Times.SharesWith(Head().Channels[0].Times));
    // Curve 2 has other end times. Curve 4 has the same count and ends as curve 0 but one time
    // moved from 0.175 to 0.176 s, so sharing needs every time to be equal.
    for (int k : {2, 4})
        EXPECT_FALSE(Head().Channels[k].Times.SharesWith(Head().Channels[0].Times));
    EXPECT_EQ(uc[10], std::make_pair(0.5, 10.0));

    const auto in = Points(Head().Channels[12]);
    EXPECT_EQ(Head().Channels[12].Name, "1: A");
    // One point at the start, one for each of the two trips and one at the end of the picture.
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[0], std::make_pair(0.0, 0.0));  // the first step is to 1: the channel starts at 0
    EXPECT_EQ(in[1], std::make_pair(0.5, 1.0));
    EXPECT_EQ(in[3].second, 0.0);
    EXPECT_DOUBLE_EQ(in[3].first, 1.01);
    // An output without trips runs at its start state.
    const auto out = Points(Head().Channels[13]);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].second, config.BinaryOut[1].State);

    // The display shows ua..uc, ia..ic and the binary channels in three sub-windows.
    EXPECT_EQ(display->Windows.size(), 3u);
}

TEST_F(ResultFixture, StopDeviceInputCutsThePictureWhileARunWasTimed) {
    VirtualEventLoop loop;
    // The result is never handed this link, yet the first two cases differ only in its
    // ElapsedTime. The value is reached through shared state, so the link has to exist while the
    // picture is built.
    TDataModuleCom link(&loop);
    config.BinaryIn[3].Enabled = true;
    config.BinaryIn[3].Action = InputActionStopDevice;
    for (int k = 0; k < 6; ++k) result.Coords[k] = Ramp(2.0);  // points every 0.1 s

    struct Case {
        const char* what;
        double elapsed;
        double trip;
        double end;     // expected last time of the picture
        size_t points;  // of a curve before the two closing points
    };
    // With samples every 0.1 s, a cut at 0.8 s keeps the points from 0 to 0.8, nine in all, and
    // the picture ends 10 ms later. Without a cut all 21 points stay and it ends at 2.01 s.
    const Case cases[] = {
        {"trip at 0.8 s during a timed run", 1.0, 0.8, 0.81, 9},
        {"no elapsed time: nothing is cut", 0.0, 0.8, 2.01, 21},
        {"trip after the curves end", 3.0, 2.5, 2.01, 21},
    };
    for (const Case& c : cases) {
        // Each case gets its own result and its own copy of the curves, so a cut in one case
        // cannot shorten the curves of the next.
        TDataResult r;
        r.Display = display.get();
        r.Coords = result.Coords;
        link.ElapsedTime = c.elapsed;
        TTripContact trips;
        trips.TripsIn[3] = {Trip(c.trip, 1)};
        r.BuildBinaryResults(config, &trips);
        r.ShowResultGraph(false);
        const auto ua = Points(Head().Channels[0]);
        ASSERT_EQ(ua.size(), c.points + 2) << c.what;
        EXPECT_NEAR(ua.back().first, c.end, 1e-12) << c.what;
        EXPECT_NEAR(ua[c.points - 1].first, c.end - 0.01, 1e-12) << c.what;  // the last sample kept
        // Only six curves are shown, so channel 6 is the stop input itself; it must end together
        // with the curves.
        EXPECT_NEAR(Points(Head().Channels[6]).back().first, c.end, 1e-12) << c.what;
    }
}

TEST_F(ResultFixture, KeptRangeSurvivesARebuild) {
    for (int k = 0; k < 6; ++k) result.Coords[k] = Ramp(2.0);
    result.ShowResultGraph(true, false);
    display->SetXStart(0.5);
    display->SetXEnd(1.0);
    display->ApplyXRange();
    // The second argument false keeps the chosen range, even though this rebuild also drops the
    // effective curves. The call below leaves it at its default and gets the whole record back, 0
    // to 2.01 s.
    result.ShowResultGraph(false, false);
    EXPECT_DOUBLE_EQ(display->XStart, 0.5);
    EXPECT_DOUBLE_EQ(display->XEnd, 1.0);
    result.ShowResultGraph(false);
    EXPECT_DOUBLE_EQ(display->XStart, 0.0);
    EXPECT_DOUBLE_EQ(display->XEnd, 2.01);
}

TEST_F(ResultFixture, NoDisplayNoPicture) {
    result.Display = nullptr;
    result.Coords[0] = Ramp(1.0);
    result.ShowResultGraph(true);  // nothing to show it in; nothing happens
    // The end time comes from the curves, so it needs no display, and it lacks the 10 ms that the
    // picture adds.
    EXPECT_EQ(result.GetEndTime(), 1.0);
}

TEST_F(ResultFixture, EffectiveValuesOfASineOverOnePeriod) {
    TMasCoord sine;
    for (int k = 0; k <= 100; ++k) {
        const double t = k * 0.001;
        // A 50 Hz sine with 20 points per period over five periods. Its peak of 10 * sqrt(2) makes
        // the effective value 10.
        sine.push_back({t, 10 * std::sqrt(2.0) * std::sin(2 * M_PI * 50 * t)});
    }
    result.Coords[3] = sine;
    result.CalcEffectiveValues();
    ASSERT_FALSE(result.Coords[9].empty());
    // Effective curves sit six places after their source, so curve 3 gives 9. The last point is
    // used because it has full periods behind it.
    EXPECT_NEAR(result.Coords[9].back().Y, 10.0, 0.05);
    EXPECT_TRUE(result.Coords[6].empty());  // nothing from an empty curve
}

TEST_F(ResultFixture, ClearEmptiesEverything) {
    result.Name = "x";
    result.Coords[11] = Ramp(1.0);
    config.BinaryIn[0].Enabled = true;
    result.BuildBinaryResults(config, nullptr);
    result.Clear();
    EXPECT_TRUE(result.Name.empty());
    EXPECT_TRUE(result.Coords[11].empty());
    EXPECT_TRUE(result.Channels.empty());
    // Clearing drops the data but not the display, so the same result can be filled and shown
    // again without attaching one.
    EXPECT_EQ(result.Display, display.get());
}
