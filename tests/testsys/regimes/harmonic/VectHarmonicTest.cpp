// The harmonic regime without a test set: the value of an output, synthesis by tables (units,
// limits, steps), frames, the stream with its library indexes, unit conversions, the run
// result, previews and the protocol page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/RecordingCanvas.h"
#include "testsys/regimes/FormReportHarmonic.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/report/ReportLayout.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/settings/Settings.h"

namespace {

const double kRoot2 = std::sqrt(2.0);

// Outputs refer to their signals by raw pointers into `lib`, and the stream code reaches the same
// library through the global `LibHarmonics`. The order of the five signals matters: tests pick
// them by index, and the stream test counts on there being five.
class VectHarmonicTest : public ::testing::Test {
protected:
    // Settings and calibration are globals that other tests may have changed, so they are set
    // again before each test.
    void SetUp() override {
        Settings = DefaultSettings();
        SetDefaultCalibration(Calibration);
        LibHarmonics = &lib;
        // A component is its order, its amplitude in percent of the output's, its phase in degrees
        // and its decay in 1/s. "fifth" and "sub" have no fundamental, which separates rules about
        // the order from rules about the first component.
        for (const auto& [name, comps] :
             std::vector<std::pair<std::string, std::vector<THarmonic>>>{
                 {"fundamental", {{1, 100, 0, 0}}},
                 {"third", {{1, 100, 0, 0}, {3, 20, 0, 0}}},
                 {"fifth", {{5, 10, 45, 0}}},
                 {"decay", {{1, 100, 0, 10}}},
                 {"sub", {{0.5, 100, 0, 0}}}}) {
            auto s = std::make_unique<TListHarmonic>();
            s->Name = name;
            s->Components = comps;
            lib.Signals.push_back(std::move(s));
        }
    }
    // Runs before the members are destroyed, so the global does not outlive the library it points
    // to.
    void TearDown() override { LibHarmonics = nullptr; }

    // The library keeps ownership. The pointer survives growth of the vector, since the signals
    // are held by unique_ptr, but not the erasing of its signal.
    TListHarmonic* Sig(int i) { return lib.Signals[static_cast<size_t>(i)].get(); }

    TLibHarmonics lib;
    TConfigGeneral config;
    TVectHarmonic h;
};

}  // namespace

TEST_F(VectHarmonicTest, DefaultsAreTheNominalOutputs) {
    EXPECT_DOUBLE_EQ(h.Frequency, 50);
    // 100 / sqrt(3), the phase value of a 100 V line voltage.
    EXPECT_DOUBLE_EQ(h.Ampl[0], 57.735026918962575);
    EXPECT_DOUBLE_EQ(h.Ampl[5], 5);
    EXPECT_EQ(h.RunMode, 0);
    EXPECT_EQ(h.Signal[2], nullptr);
    EXPECT_DOUBLE_EQ(h.GetMaxOrder(), 1);
    h.Signal[4] = Sig(2);
    EXPECT_DOUBLE_EQ(h.GetMaxOrder(), 5);
    h.Signal[4] = Sig(4);
    EXPECT_DOUBLE_EQ(h.GetMaxOrder(), 1);  // at least 1
}

TEST_F(VectHarmonicTest, ValueOfAnOutputByTable) {
    // `amplitude` and `limit` are effective values, and `value` is instantaneous, so clipping
    // shows in it at sqrt(2) times the limit: 125 gives 176.78.
    struct Row {
        const char* what;
        int signal;  // -1 none
        double amplitude, phase, t, limit;
        double value, effective;
    };
    const double u = 57.735;
    // In the phase row, order 5 turns the output's 30 degrees into 150 and the signal adds 45,
    // giving 195; 10 % of 10 is the factor 1. In the third-harmonic row the effective parts 10 and
    // 2 add as squares: sqrt(104). In the decay row 0.105 s is 5.25 periods, so the sine is 1 and
    // the factor is exp(-10 x 0.105); the effective value ignores the decay and stays 10.
    const Row rows[] = {
        {"no signal", -1, u, 0, 0.005, 125, 0, 0},
        {"peak of a sine", 0, u, 0, 0.005, 125, u * kRoot2, u},
        {"clipped to sqrt(2) x the maximum", 0, 200, 0, 0.005, 125, 125 * kRoot2, 125},
        {"negative peak clipped too", 0, 200, 0, 0.015, 125, -125 * kRoot2, 125},
        {"output phase times the order", 2, 10, 30, 0, 125, kRoot2 * 1 * std::sin(195 * M_PI / 180),
         1},
        {"third harmonic adds to the effective value", 1, 10, 0, 0, 125, 0, std::sqrt(100 + 4)},
        {"decay", 3, 10, 0, 0.105, 125, kRoot2 * 10 * std::exp(-1.05), 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const THarmonicSample s = TVectHarmonic::SampleAt(
            r.t, r.amplitude, r.phase, r.signal < 0 ? nullptr : Sig(r.signal), 50, r.limit);
        EXPECT_NEAR(s.Value, r.value, 1e-9);
        EXPECT_NEAR(s.Effective, r.effective, 1e-9);
    }
    // Output phase 30 degrees, a third harmonic of phase 0: it starts at 90 degrees.
    TListHarmonic third;
    third.Components = {{3, 100, 0, 0}};
    EXPECT_NEAR(TVectHarmonic::SampleAt(0, 1, 30, &third, 50, 125).Value, kRoot2, 1e-12);
}

// Checks the three combinations of flags on the same stored amplitudes. For the device 100 kV / 2
// gives 50 V and 4 kA / 0.5 gives 8 A. With toPrimary the stored numbers are taken as secondary
// ones: 100 x 2 = 200 and 4 x 0.5 = 2. With neither flag they stay 100 and 4. The limits of 100 V
// and 10 A become 200 kV and 5 kA in the last two rows, so no row is clipped.
TEST_F(VectHarmonicTest, SynthesisStepsAndUnitsByTable) {
    config.Primary = true;
    config.KU = 2;    // kV per V
    config.KI = 0.5;  // kA per A
    config.RangeAC.URange.Max = 100;
    config.RangeAC.IRange.Max = 10;
    h.Ampl = {100, 100, 100, 4, 4, 4};  // stored in primary units: 100 kV, 4 kA
    h.Signal = {Sig(0), nullptr, nullptr, Sig(0), nullptr, nullptr};
    struct Row {
        bool forDevice, toPrimary;
        double step;        // what comes out
        double uEffective;  // Ua's effective value
        double iEffective;  // Ia's
    };
    const Row rows[] = {
        {true, false, DeviceSamplePeriod, 50, 8},  // secondary values, configured limits
        {false, true, 0.001, 200, 2},   // primary values of secondary ones, limits x ratio
        {false, false, 0.001, 100, 4},  // as stored, limits x ratio (200 kV, 5 kA)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.forDevice << r.toPrimary);
        MasReal times;
        MatrReal samples;
        // The device period is passed in each row, but only the device row keeps it. The others
        // get 1 ms, a twentieth of the 20 ms period.
        ASSERT_TRUE(h.CalcSamples(config, times, DeviceSamplePeriod, 0.1, 0.2, samples, r.forDevice,
                                  r.toPrimary));
        // Rows 0 to 5 are the instantaneous values of the six outputs, and rows 6 to 11 their
        // effective values in the same order.
        ASSERT_EQ(samples.size(), 12u);
        ASSERT_GE(times.size(), 2u);
        EXPECT_DOUBLE_EQ(times[0], 0.1);
        EXPECT_NEAR(times[1] - times[0], r.step, 1e-15);
        // Both ends of the interval are sampled: at 1 ms, trunc(100.001) + 1 = 101. The added
        // microsecond keeps a quotient rounded just below a whole number from losing the last
        // sample.
        EXPECT_EQ(times.size(), static_cast<size_t>(std::trunc((0.1 + 1e-6) / r.step)) + 1);
        EXPECT_NEAR(samples[6][0], r.uEffective, 1e-9);
        EXPECT_NEAR(samples[9][0], r.iEffective, 1e-9);
        EXPECT_DOUBLE_EQ(samples[0][0], 0);  // counted from tStart: sin(0)
        EXPECT_TRUE(
            std::all_of(samples[1].begin(), samples[1].end(), [](double v) { return v == 0; }));
        // The device step does not divide a period evenly, so a sample may miss the crest
        // slightly; hence the tolerance of 1 %.
        const double peak = *std::max_element(samples[0].begin(), samples[0].end());
        EXPECT_NEAR(peak, r.uEffective * kRoot2, r.uEffective * 0.01);
    }

    // Previews follow the highest order and the frequency: 20 samples per period of it.
    h.Signal[1] = Sig(2);
    h.Frequency = 100;
    MasReal times;
    MatrReal samples;
    h.CalcSamples(config, times, 0.001, 0, 0.01, samples, false, false);
    // Order 5 at 100 Hz is 500 Hz, and 1 / (20 x 500) = 0.0001 s, which replaces the 0.001 s
    // passed in. Over 0.01 s that makes 100 steps and 101 samples.
    EXPECT_NEAR(times[1], 0.0001, 1e-15);
    EXPECT_EQ(times.size(), 101u);
    // A frequency of 0 keeps the caller's step.
    h.Frequency = 0;
    h.CalcSamples(config, times, 0.002, 0, 0.01, samples, false, false);
    // 0.01 / 0.002 is 5 steps, so 6 samples.
    EXPECT_EQ(times.size(), 6u);
}

TEST_F(VectHarmonicTest, ALongSynthesisKeepsEverySampleOnItsValue) {
    // The components are turned on from sample to sample: after a minute the samples still
    // are what SampleAt gives for their time, decaying, shifted and fractional orders alike.
    config.RangeAC.URange.Max = 1000;
    config.RangeAC.IRange.Max = 1000;
    h.Ampl = {100, 57, 100, 5, 5, 5};
    h.Phase = {0, -120, 120, -30, 17.5, 200};
    h.Signal = {Sig(1), Sig(2), Sig(3), Sig(4), Sig(1), nullptr};
    MasReal times;
    MatrReal samples;
    ASSERT_TRUE(h.CalcSamples(config, times, DeviceSamplePeriod, 0, 60, samples, true, false));
    ASSERT_GT(times.size(), 100000u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const double lim = 1000;
        // The first thousand samples are checked one by one, then every 997th, which keeps the run
        // short while still landing on different points of the period. This stride can step over
        // the end, so the last sample, where accumulated error would have had the longest time to
        // grow, is checked separately below.
        for (size_t j = 0; j < times.size(); j += j + 1 < times.size() && j < 1000 ? 1 : 997) {
            const THarmonicSample s =
                TVectHarmonic::SampleAt(times[j], h.Ampl[i], h.Phase[i], h.Signal[i], 50, lim);
            ASSERT_NEAR(samples[i][j], s.Value, 1e-9) << j;
            // Compared exactly, while the value above is allowed a rounding difference of 1e-9.
            ASSERT_EQ(samples[i + 6][j], s.Effective) << j;
        }
        const size_t last = times.size() - 1;
        EXPECT_NEAR(
            samples[i][last],
            TVectHarmonic::SampleAt(times[last], h.Ampl[i], h.Phase[i], h.Signal[i], 50, lim).Value,
            1e-9);
    }
}

TEST_F(VectHarmonicTest, NoSignalsGiveAllZeroFramesAndFramesAreNegated) {
    MasReal times;
    MatrReal samples;
    h.CalcSamples(config, times, DeviceSamplePeriod, 0, 0.02, samples, true, false);
    Bytes data;
    PackWaveformSamples(samples, data);
    // One frame of 12 bytes for each sample time, also when no output has a signal.
    ASSERT_EQ(data.size(), times.size() * 12);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; }));

    h.Signal[0] = Sig(0);
    h.Signal[5] = Sig(0);
    h.Phase[5] = 90;
    h.CalcSamples(config, times, DeviceSamplePeriod, 0, 0.02, samples, true, false);
    PackWaveformSamples(samples, data);
    // 50 device periods are about 5.04 ms of a 20 ms period. Output 0 is then near its crest of
    // 81.65 V, so the negated frame must read below -80.
    const size_t j = 50;  // about a quarter period
    const auto v = UnpackSample(CurrentOutputScaling(), data.data() + 12 * j);
    // The tolerances leave room for rounding to the device's codes, which are coarser than the
    // computed samples.
    EXPECT_NEAR(v[0], -samples[0][j], 0.006);
    EXPECT_NEAR(v[5], -samples[5][j], 0.002);
    EXPECT_LT(v[0], -80);
}

// With RunMode 0 the download is a block to be repeated, so it has to end on a whole number of
// both waveform periods and sample periods. With RunMode 1 it simply lasts `Duration`.
TEST_F(VectHarmonicTest, DownloadSamplesRepeatWholePeriodsOrLastTheDuration) {
    h.Signal[0] = Sig(0);
    MasReal times;
    MatrReal samples;
    ASSERT_TRUE(h.BuildDownloadSamples(config, times, samples));
    // One 50 Hz period is 198.33 sample periods, so three are needed to reach a whole number. The
    // sample at the end of the block is left out, as it would double the first one of the next
    // repetition.
    EXPECT_EQ(times.size(), 595u);  // 3 periods of 50 Hz are 595 sample periods exactly
    EXPECT_NEAR(times[1], DeviceSamplePeriod, 1e-15);
    h.Signal[1] = Sig(4);  // a half harmonic: the waveform repeats every 2 periods
    h.BuildDownloadSamples(config, times, samples);
    // The half harmonic repeats every 40 ms, and three of those are 0.12 s, or 1190 sample
    // periods.
    EXPECT_EQ(times.size() % 1190, 0u);
    h.RunMode = 1;
    h.Duration = 0.1;
    h.BuildDownloadSamples(config, times, samples);
    // 0.1 s is 991.67 sample periods: 991 whole steps and the sample at zero.
    EXPECT_EQ(times.size(), 992u);
    h.Duration = 1000;  // longer than a synthesis may be
    EXPECT_FALSE(h.BuildDownloadSamples(config, times, samples));
    // The refused call still leaves samples behind, cut at the limit, so a caller has to look at
    // the return value and not at whether the arrays are empty.
    EXPECT_EQ(times.size(), kMaxHarmonicSamples);
}

TEST_F(VectHarmonicTest, StreamKeepsLibraryIndexesAndDropsUnknownOnes) {
    h.FileName = "Гармоники 1";
    h.Frequency = 60;
    h.Ampl[3] = 2.5;
    h.Phase[2] = -120;
    h.UMode = hmThreePhase;
    h.RunMode = 1;
    h.Duration = 1.5;
    h.Signal = {Sig(4), nullptr, Sig(1), nullptr, nullptr, Sig(3)};
    ByteWriter w;
    h.Write(w);
    // The length of the name, its 11 single-byte characters, then 148 bytes of fixed size that end
    // with the six signal indexes.
    EXPECT_EQ(w.Size(), 4 + 11 + 148u);

    TVectHarmonic back;
    ByteReader r(w.Data());
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    // The pointers can be equal because writing and reading use the same library; the stream
    // itself carries only positions in it.
    EXPECT_EQ(back.Signal, h.Signal);
    ByteWriter again;
    back.Write(again);
    EXPECT_EQ(again.Data(), w.Data());

    // Index 7 with a library of 5, and a negative one: no signal.
    Bytes bad = w.Data();
    // Six 4-byte little-endian indexes close the record. The first becomes 7 and the third, 8
    // bytes further on, becomes -2.
    const size_t indexes = bad.size() - 24;
    bad[indexes] = 7;
    bad[indexes + 8] = 0xFE;
    bad[indexes + 9] = bad[indexes + 10] = bad[indexes + 11] = 0xFF;
    ByteReader rb(bad);
    // `back` still holds the signals of the earlier read, so the bad indexes must overwrite them
    // with null and not just be skipped.
    back.Read(rb);
    EXPECT_EQ(back.Signal[0], nullptr);
    EXPECT_EQ(back.Signal[2], nullptr);
    EXPECT_EQ(back.Signal[5], Sig(3));

    // A cut stream changes nothing.
    TVectHarmonic untouched;
    // The missing byte belongs to the last index, so the 60 Hz and the name before it can be read.
    // That the object keeps 50 Hz and no name shows that `Read` changes nothing until the whole
    // record is in.
    Bytes cut = w.Data();
    cut.pop_back();
    ByteReader rc(cut);
    EXPECT_THROW(untouched.Read(rc), ReadError);
    EXPECT_DOUBLE_EQ(untouched.Frequency, 50);
    EXPECT_TRUE(untouched.FileName.empty());

    // A copy keeps the timed flag, so that it survives the library.
    TVectHarmonic copy;
    copy.Assign(h);
    EXPECT_EQ(copy.RunMode, 1);
    EXPECT_DOUBLE_EQ(copy.Duration, 1.5);
    EXPECT_EQ(copy.Signal, h.Signal);

    // Signals deleted from the library are dropped.
    lib.Signals.erase(lib.Signals.begin() + 1);
    copy.ClearMissingSignals();
    EXPECT_EQ(copy.Signal[2], nullptr);
    EXPECT_NE(copy.Signal[0], nullptr);
}

TEST_F(VectHarmonicTest, UnitConversionsFollowTheConfiguration) {
    config.KU = 2;
    config.KI = 0.5;
    config.Primary = true;
    // The switch converts towards the unit the configuration has now, so the flag is changed
    // first. Voltages are multiplied by KU and currents by KI: 5 A x 0.5 = 2.5 kA. With the flag
    // off again, the last call below divides: 2.5 / 0.5 = 5.
    h.SwitchPrimarySecondary(config);
    EXPECT_DOUBLE_EQ(h.Ampl[0], 57.735026918962575 * 2);
    EXPECT_DOUBLE_EQ(h.Ampl[3], 2.5);
    h.ToSecondary(config);
    EXPECT_DOUBLE_EQ(h.Ampl[3], 5);
    h.ToPrimary(config);
    EXPECT_DOUBLE_EQ(h.Ampl[3], 2.5);
    config.Primary = false;
    h.ToSecondary(config);  // secondary configuration: nothing
    EXPECT_DOUBLE_EQ(h.Ampl[3], 2.5);
    h.SwitchPrimarySecondary(config);
    EXPECT_DOUBLE_EQ(h.Ampl[3], 5);
}

TEST_F(VectHarmonicTest, ResultHasInstantaneousAndEffectiveCurves) {
    h.Signal[0] = Sig(0);
    TDataResult result;
    h.FillResult(config, result, 0.04);
    // 0.04 s at a step of 1 ms, both ends included. Index 5 is a quarter period, where the sine is
    // at its crest.
    ASSERT_EQ(result.Coords[0].size(), 41u);
    EXPECT_NEAR(result.Coords[0][5].Y, 57.735 * kRoot2, 0.01);
    EXPECT_NEAR(result.Coords[6][5].Y, 57.735, 0.001);
    EXPECT_DOUBLE_EQ(result.Coords[6][40].X, 0.04);
    // An output without a signal still gets curves of full length, filled with zeros.
    EXPECT_EQ(result.Coords[1].size(), 41u);
    EXPECT_DOUBLE_EQ(result.Coords[7][3].Y, 0);
}

TEST_F(VectHarmonicTest, AResultFilledAgainLongerOrShorterHoldsExactlyItsSynthesis) {
    h.Signal = {Sig(1), nullptr, Sig(2), Sig(3), nullptr, Sig(4)};
    TDataResult result;
    // One result is used again as the duration grows, shrinks and stays the same, so points left
    // from a longer run or missing from a shorter one would show.
    for (const double duration : {0.5, 3.0, 0.1, 0.1}) {
        SCOPED_TRACE(duration);
        h.FillResult(config, result, duration);
        MasReal times;
        MatrReal samples;
        // The reference is a synthesis with the preview step and the values as stored. The points
        // are compared exactly, so `FillResult` has to use the same step and flags.
        h.CalcSamples(config, times, HarmonicPreviewStep, 0, duration, samples, false, false);
        // Keeps the comparison from passing on two empty curves.
        ASSERT_GT(times.size(), 10u);
        for (size_t r = 0; r < kHarmonicRows; ++r) {
            const TMasCoord& curve = result.Coords[r];
            ASSERT_EQ(curve.size(), times.size()) << r;
            for (size_t j = 0; j < times.size(); ++j)
                ASSERT_EQ(curve[j], (TCoord{times[j], samples[r][j]})) << r << " " << j;
        }
    }
}

TEST_F(VectHarmonicTest, PreviewDrawsTheOutputsWithSignalsOnly) {
    h.Signal[0] = Sig(0);
    h.Signal[2] = Sig(1);
    RecordingCanvas screen(300, 200);
    h.DrawPreview('U', config, 300, 200, screen, false);
    ASSERT_FALSE(screen.OpsOf(RecordingCanvas::OpKind::FillRect).empty());
    const auto curves = screen.OpsOf(RecordingCanvas::OpKind::Polyline);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].pen.color, Settings.DisplayColors[0]);
    // The colour follows the number of the output, not that of the curve: the second curve drawn
    // belongs to output 2.
    EXPECT_EQ(curves[1].pen.color, Settings.DisplayColors[2]);
    EXPECT_EQ(curves[0].points.size(), 100u);
    const auto texts = screen.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // 57.735 x sqrt(2), the crest of output 0. The third harmonic flattens output 2 to about 0.87
    // of that, so this is the larger of the two peaks.
    EXPECT_EQ(texts[0], "81.65");

    RecordingCanvas report(300, 200);
    h.DrawPreview('U', config, 300, 200, report, true);
    // A report preview leaves the background unpainted and takes its pens from the report colours.
    EXPECT_TRUE(report.OpsOf(RecordingCanvas::OpKind::FillRect).empty());
    EXPECT_EQ(report.OpsOf(RecordingCanvas::OpKind::Polyline)[0].pen.color,
              Settings.ReportColors[0]);

    // No current has a signal: only the background.
    RecordingCanvas currents(300, 200);
    h.DrawPreview('I', config, 300, 200, currents, false);
    EXPECT_EQ(currents.Ops().size(), 1u);
}

TEST_F(VectHarmonicTest, ProtocolPageListsValuesSignalsAndComponents) {
    h.Frequency = 50;
    h.Phase[1] = -120;
    h.IMode = hmThreePhase;
    // "third" is used by outputs 0 and 5 but is listed once below. The signals appear in the order
    // in which the outputs first use them.
    h.Signal = {Sig(1), Sig(2), nullptr, nullptr, nullptr, Sig(1)};
    TReportPages pages;
    h.AddReport(nullptr, "Независимый источник", pages, config);
    ASSERT_EQ(pages.size(), 1u);
    // The page belongs to `pages`; this pointer is dead once `pages` is cleared further down.
    auto* page = static_cast<TFormReportHarmonic*>(pages[0].get());
    EXPECT_EQ(page->rlbFrequency->Text, "50.00 Гц");
    EXPECT_EQ(page->rlbAmpl[0]->Text, "57.74 В");
    EXPECT_EQ(page->rlbAmpl[3]->Text, "5.000 А");
    EXPECT_EQ(page->rlbPhase[1]->Text, "-120.00°");
    EXPECT_EQ(page->rlbSignal[0]->Text, "third      ");
    EXPECT_EQ(page->rlbSignal[2]->Text, "");
    EXPECT_EQ(page->rlbModeU->Text, "Независимый");
    EXPECT_EQ(page->rlbModeI->Text, "3 - фазный");
    ASSERT_TRUE(page->rimU->Picture && page->rimI->Picture);
    // The dash takes several bytes in UTF-8, so the line is built by appending and not from a
    // repeated char.
    std::string dashes;
    for (int i = 0; i < 36; ++i) dashes += "—";
    // Each row gives order, percent, phase and decay. The dashes stand between two signals, with
    // none after the last.
    const std::vector<std::string> components = {
        " Наименование: third               ", "   1.00|    100.00|   0.00|   0.00",
        "   3.00|     20.00|   0.00|   0.00",  dashes,
        " Наименование: fifth               ", "   5.00|     10.00|  45.00|   0.00",
    };
    EXPECT_EQ(page->rmComponents->Lines, components);

    // Only the units change: the stored number 57.74 is printed as it is, now as kV, because the
    // configuration tells which unit the amplitudes are in.
    config.Primary = true;
    pages.clear();
    h.AddReport(nullptr, "m", pages, config);
    auto* primary = static_cast<TFormReportHarmonic*>(pages[0].get());
    EXPECT_EQ(primary->rlbAmpl[0]->Text, "57.74 кВ");
    EXPECT_EQ(primary->rlbAmpl[4]->Text, "5.000 кА");
    const auto texts = PrepareReports({pages[0].get()}).Pages.at(0).Texts();
    for (const char* t :
         {"\"Гармоники\"", "Координаты режима:", "Осциллограммы режима:", "Гармонический состав:",
          "По напряжению", "По току", "№", "A, %", "Phi, °", "K, 1/c"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}
