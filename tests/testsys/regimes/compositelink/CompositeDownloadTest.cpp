// A composite regime downloaded into the emulated test set on virtual time: the bytes between
// 07 and A5 under the progress gauge, nothing for an empty list, a cancel (A5, four seconds,
// 08), a run whose contact-controlled step ends on the emulated device's trip, the step times
// the test set reports and the result built from the trips, and the analog-input step lists.

#include <gtest/gtest.h>

#include <cmath>

#include "graphlib/markers/DataMarker.h"
#include "graphlib/record/PoleCreate.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/regimes/library/RegimeEntries.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/service/AnalogInputs.h"

using namespace entries;

namespace {

class CompositeDownload : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->ComTimer.SetEnabled(false);  // a run switches polling off
        DataModuleCom = link.get();
        LibRegimsGeneral = &lib;
        config.RangeAC.URange.Max = 125;
        config.RangeAC.IRange.Max = 10;
        Settle();
        mark = emulator.Received().size();
    }
    void TearDown() override {
        DataModuleCom = nullptr;
        LibRegimsGeneral = nullptr;
        DownloadProgressGauge = nullptr;
    }

    template <class T>
    T* Add(std::unique_ptr<T> entry) {
        T* p = entry.get();
        lib.Entries.push_back(std::move(entry));
        return p;
    }
    TRegimGeneral& AddStep(TGeneral* regime, double T, double dT = 0, int contact = -1) {
        auto s = std::make_unique<TRegimGeneral>();
        s->Regime = regime;
        s->T = T;
        s->dT = dT;
        s->Contact = contact;
        composite.StepsAC.push_back(std::move(s));
        return *composite.StepsAC.back();
    }
    TNameDigram* Waveform(const std::string& name, size_t n) {
        WriteDigramFile(dir.File(name + ".OGR"), name, n);
        return Add(DigramEntry(name));
    }

    TConfigGeneral config;
    TLibRegimsGeneral lib;
    TListRegimsGeneral composite;
    TempDir dir;
    size_t mark = 0;
    int gaugeMax = -1, gaugeSteps = 0;
    TDownloadProgress gauge{[this](int m) { gaugeMax = m; }, [this] { ++gaugeSteps; }};
};

}  // namespace

TEST_F(CompositeDownload, StepsGoBetweenTheAnnouncementAndTheEndAndLoad) {
    emulator.LineRate = 9600;  // 115200 baud
    AddStep(Add(Diagram(&config, "D")), 0.5, 0.1, 3);
    AddStep(Waveform("Osc", 496), 0, 0, 1);
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);
    ASSERT_EQ(data.size(), 1 + 49 + 12 + 1 + 5952 + 36 + 2 + 36u);

    DownloadProgressGauge = &gauge;
    link->DownloadAborted = false;
    EXPECT_TRUE(composite.SendWaveform(dir.Path(), config));
    EXPECT_FALSE(link->DownloadAborted);
    EXPECT_FALSE(link->Downloading);
    EXPECT_EQ(gaugeMax, static_cast<int>(data.size() / 12));
    EXPECT_EQ(gaugeSteps, static_cast<int>((data.size() + 11) / 12));

    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 7; }, 3000));
    EXPECT_EQ(ReceivedFrom(mark), Concat({{CmdCompositeRegime}, data, {CmdCompositeEnd}}));
    ASSERT_EQ(emulator.Program().size(), 2u);
    EXPECT_EQ(emulator.Program()[0].Contact, 3);
    EXPECT_EQ(emulator.Program()[0].DurationTicks, 4958);
    EXPECT_EQ(emulator.Program()[0].AfterTicks, 992);
    EXPECT_EQ(emulator.Program()[1].Contact, 1);
    EXPECT_EQ(emulator.Program()[1].Samples.size(), 496u);
}

TEST_F(CompositeDownload, RampsLongerThanTheTestSetPlaysAreRefusedNotCut) {
    auto* ac = Add(RampAC(&config, "AC"));
    ac->dUdt = 0.05;  // 10 V at 0.05 V/s: 200 s, beyond the 100 s an AC ramp may last
    auto* dc = Add(RampDC("DC"));
    dc->dUdt = 0.02;  // 10 V at 0.02 V/s: 500 s, beyond what one DC synthesis holds
    struct Case {
        int kind;
        std::string text;
    };
    AddStep(Add(Diagram(&config, "D")), 0.5);
    AddStep(ac, 0);
    auto dcStep = std::make_unique<TRegimGeneral>();
    dcStep->Regime = dc;
    composite.StepsDC.push_back(std::move(dcStep));
    for (const Case& c : {Case{0,
                               "Шаг 2: изменение длится дольше 100 с, столько установка не "
                               "воспроизводит. Режим не передан!"},
                          Case{1,
                               "Шаг 1: изменение длится дольше 403 с, столько установка не "
                               "воспроизводит. Режим не передан!"}}) {
        composite.Kind = c.kind;
        messages.Clear();
        link->DownloadAborted = false;
        EXPECT_FALSE(composite.SendWaveform(dir.Path(), config)) << c.kind;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(link->DownloadAborted);
    }
    loop.Advance(200);
    EXPECT_TRUE(ReceivedFrom(mark).empty());  // nothing cut reached the test set

    // Within the limits the same ramps go down whole.
    ac->dUdt = 2;  // 5 s
    composite.Kind = 0;
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);
    EXPECT_FALSE(data.empty());
}

TEST_F(CompositeDownload, AnEmptyListSendsNothing) {
    AddStep(Add(Diagram(&config, "D")), 0);  // takes no part
    composite.Kind = 1;                      // and the DC list is empty anyway
    EXPECT_TRUE(composite.SendWaveform(dir.Path(), config));
    loop.Advance(200);
    EXPECT_TRUE(ReceivedFrom(mark).empty());
    EXPECT_FALSE(emulator.Loaded());
}

TEST_F(CompositeDownload, CancelEndsWithA5ThenStopsFourSecondsLater) {
    emulator.LineRate = 9600;
    AddStep(Waveform("Long", 20000), 0);  // 240 kB: about 25 s on the line
    int stepsAtCancel = -1;
    int64_t cancelledAt = 0;
    TDownloadProgress cancelling{[this](int m) { gaugeMax = m; },
                                 [&] {
                                     if (++gaugeSteps == 500) {
                                         stepsAtCancel = gaugeSteps;
                                         cancelledAt = loop.NowMs();
                                         link->DownloadAborted = true;
                                     }
                                 }};
    DownloadProgressGauge = &cancelling;
    link->DownloadAborted = false;
    link->RegimeActive = true;
    EXPECT_FALSE(composite.SendWaveform(dir.Path(), config));
    const int64_t returned = loop.NowMs();
    EXPECT_TRUE(link->DownloadAborted);
    EXPECT_FALSE(link->Downloading);
    EXPECT_FALSE(link->RegimeActive);
    EXPECT_EQ(link->OutputKind, 0);
    EXPECT_TRUE(link->StopSent);
    EXPECT_EQ(gaugeSteps, stepsAtCancel);

    link->ComTimer.SetEnabled(false);
    loop.Advance(3000);
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);
    const Bytes got = ReceivedFrom(mark);
    const Bytes sent(data.begin(), data.begin() + 500 * 12);
    EXPECT_EQ(got, Concat({{CmdCompositeRegime}, sent, {CmdCompositeEnd}, StopAsked()}));
    // The stop follows the end byte after the test set's four seconds.
    EXPECT_GE(returned - cancelledAt, 4000);
    EXPECT_GE(emulator.ArrivalTime(mark + got.size() - StopAsked().size()), cancelledAt + 4000);
    EXPECT_FALSE(emulator.Loaded());
}

TEST_F(CompositeDownload, ContactStepAdvancesOnTheDevicesTripAndTheResultFollowsTheStepTimes) {
    // Step 1 drives 5 A; the device closes binary input 3 (contact 2) 0.3 s after Ia passes
    // 4 A; the step goes on 0.1 s and step 2 (no current) follows for 0.5 s.
    TVectDiagramGeneral* fault = Add(Diagram(&config, "Fault", 57.74, 5));
    TVectDiagramGeneral* quiet = Add(Diagram(&config, "Quiet", 57.74, 0));
    AddStep(fault, 1.0, 0.1, 2);
    AddStep(quiet, 0.5);
    emulator.Device.AddElement({2, 3, 4.0, false, 0.3, 0.95, 0});

    TTripContact trips;
    link->OnBinaryInputEvents = [&] {
        for (const TBinaryInputEvent& e : link->BinaryInputEvents)
            trips.TripsIn[static_cast<size_t>(e.Input)].push_back(
                {e.State > 0 ? 1 : 0, link->BinaryInputEventTime, link->BinaryInputEventTime});
    };
    bool ended = false;
    link->OnRegimeEnd = [&] { ended = true; };
    ASSERT_TRUE(composite.SendWaveform(dir.Path(), config));
    ASSERT_TRUE(loop.AdvanceUntil([&] { return link->OutputKind == 7; }, 3000));
    link->SendByte(CmdLaunch);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return ended; }, 5000));

    ASSERT_FALSE(trips.TripsIn[2].empty());
    const double trip = trips.TripsIn[2][0].Time;
    EXPECT_GT(trip, 0.3);
    EXPECT_LT(trip, 0.35);
    // The test set reported where step 2 began: 0.1 s after the trip.
    ASSERT_EQ(link->StepTimeCount, 2);
    EXPECT_EQ(link->StepTimes[2].Step, 2);
    const double step2 = link->StepTimes[2].Time;
    EXPECT_NEAR(step2, trip + 0.1, 0.002);
    EXPECT_NEAR(link->RunEndTime, step2 + 0.5, 0.002);
    EXPECT_DOUBLE_EQ(link->GetStepStartBefore(step2 + 0.2), step2);

    // The result is built from the trips: its step boundaries lie where the test set's did.
    const auto spans = composite.StepTimeline(trips, config);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].End, step2, 0.002);
    InitResultHead(6, 0);
    auto display = CreateResultPole(nullptr);
    TDataResult result;
    result.Display = display.get();
    composite.FillResult(config, result, trips, dir.Path());
    ASSERT_EQ(display->FixedMarkers.size(), 2u);
    EXPECT_NEAR(display->FixedMarkers[0]->Time, step2, 0.002);
    EXPECT_NEAR(display->FixedMarkers[1]->Time, link->RunEndTime, 0.002);
    // Ia carries 5 A up to the boundary and nothing after it.
    double before = 0, after = 0;
    for (const TCoord& c : result.Coords[3]) {
        if (c.X < step2 - 0.01) before = std::max(before, std::fabs(c.Y));
        if (c.X > step2 + 0.01) after = std::max(after, std::fabs(c.Y));
    }
    EXPECT_NEAR(before, 5 * std::sqrt(2.0), 0.05);  // 1 ms samples miss the crest
    EXPECT_EQ(after, 0);
}

TEST_F(CompositeDownload, AnalogInputsHearWhichStepsTheyEnd) {
    ASSERT_EQ(AnalogInputCount, 6);
    TVectDiagramGeneral* d = Add(Diagram(&config, "D"));
    AddStep(d, 1).AnalogInput = 1;
    AddStep(d, 0).AnalogInput = 1;  // takes no part: the test set never sees it
    AddStep(d, 1).AnalogInput = 1;
    AddStep(d, 1).AnalogInput = 4;
    composite.SendAnalogInputSteps();
    Settle(100);
    Bytes want;
    const std::vector<int> lists[6] = {{}, {0, 1}, {}, {}, {2}, {}};
    for (int c = 0; c < 6; ++c) {
        const Bytes m = AnalogStepListMessage(AnalogInputConfig, c, lists[c]);
        want.insert(want.end(), m.begin(), m.end());
    }
    // Then the link asks whether the test set took them.
    want.insert(want.end(), {CmdStateRequest, CmdStateRequest});
    EXPECT_EQ(ReceivedFrom(mark), want);
    EXPECT_EQ(want[0], 0x38);

    AnalogInputCount = 0;
    const size_t again = emulator.Received().size();
    composite.SendAnalogInputSteps();
    Settle(100);
    EXPECT_TRUE(ReceivedFrom(again).empty());
    AnalogInputCount = 6;
}
