// Composite regimes: which steps take part, the preview synthesis with its step markers, the
// download stream of steady and waveform steps, the object stream, the step timeline and the
// run result cut by the trips, the protocol lines and page.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/markers/DataMarker.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/regimes/library/RegimeEntries.h"
#include "testsys/regimes/FormReportRegim.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

using namespace entries;

namespace {

// Checks composite regimes, lists of steps that refer to library entries, from the choice of steps
// through preview, download bytes and saved stream to the run result and the protocol. The fixture
// keeps the entries in a library that it also publishes through the global LibRegimsGeneral, and
// the steps hold plain pointers into it. Kind selects the active list, 0 for the AC steps and 1
// for the DC steps, and the builders work on that list only. Building a preview or a download also
// writes the length of self-timed steps back into their T. The small helpers here assemble the
// expected download bytes.
Bytes I32(int32_t v) {
    ByteWriter w;
    w.I32(v);
    return w.Take();
}

// Joins the parts in the order given. The initializer list lets a test write single marker bytes
// as {0x55} beside whole blocks.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Turns the fixed 36-byte end and trailer sequences into Bytes so that Cat can take them.
Bytes Seq(const std::array<uint8_t, 36>& a) {
    return Bytes(a.begin(), a.end());
}

// Gives each test an empty AC composite, a library and a preview pole. The library is declared
// before the composite and so is destroyed after it, which keeps the regimes alive as long as the
// steps that point to them.
class Composite : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        ConfigGraph.ContrastColor = RGB(224, 224, 224);
        config.RangeAC.URange.Max = 125;
        config.RangeAC.IRange.Max = 10;
        config.BinaryIn[1].Name = "Пуск";
        config.BinaryIn[3].Name = "Отключение";
        // Steps are resolved against this global library, so it has to be set before anything is
        // built, saved or read.
        LibRegimsGeneral = &lib;
        InitResultHead(6, 0);
        preview = CreateResultPole(nullptr);
        composite.Preview = preview.get();
        composite.FileName = "Составной";
    }
    // The library dies with the fixture; resetting the global keeps a later test from reaching a
    // destroyed object.
    void TearDown() override { LibRegimsGeneral = nullptr; }

    template <class T>
    T* Add(std::unique_ptr<T> entry) {
        // The raw pointer is taken before the move. It stays valid when Entries grows, because the
        // vector moves the owning pointers and not the entries.
        T* p = entry.get();
        lib.Entries.push_back(std::move(entry));
        return p;
    }
    // The dc flag only chooses the list that receives the step. It does not switch the composite
    // over, so a test of DC steps must also set composite.Kind to 1. The returned reference
    // survives later additions because each step lives on the heap.
    TRegimGeneral& AddStep(TGeneral* regime, double T, double dT = 0, int contact = -1,
                           bool dc = false) {
        auto s = std::make_unique<TRegimGeneral>();
        s->Regime = regime;
        s->T = T;
        s->dT = dT;
        s->Contact = contact;
        TRegimSteps& list = dc ? composite.StepsDC : composite.StepsAC;
        list.push_back(std::move(s));
        return *list.back();
    }
    // Reads the step ends from the preview, in the order in which the markers were placed.
    std::vector<double> MarkerTimes() const {
        std::vector<double> t;
        for (const auto& m : preview->FixedMarkers) t.push_back(m->Time);
        return t;
    }
    /// A recorded-waveform entry with a data file of n samples in the object folder.
    TNameDigram* Waveform(const std::string& name, size_t n, double peak = 100) {
        // The entry finds its samples by name, so the file must be called like the entry, with the
        // extension OGR, and lie in the folder later passed to the builders.
        WriteDigramFile(dir.File(name + ".OGR"), name, n, peak);
        return Add(DigramEntry(name));
    }

    ScriptedMessages messages;
    TConfigGeneral config;
    TLibRegimsGeneral lib;
    TListRegimsGeneral composite;
    std::unique_ptr<TPoleCreate> preview;
    TempDir dir;
};

}  // namespace

TEST_F(Composite, StepsTakePartByTheirTimeOrTheirOwnLength) {
    TVectDiagramGeneral* diagram = Add(Diagram(&config, "D"));
    TNameDigram* waveform = Add(DigramEntry("W"));
    TRegimGeneratorDC* rampDC = Add(RampDC("R"));
    TDataBeat* swing = Add(Swing("S"));
    struct Row {
        TGeneral* regime;
        double T;
        int kind;
        bool takesPart;
    };
    // Entries without a length of their own need T above 0, which also rules out NaN, since a
    // comparison with it is false. A waveform, a ramp or a swing takes part with T = 0, but only
    // in a list of its own kind: the DC ramp is accepted for kind 1 and refused for kind 0.
    const Row rows[] = {{diagram, 0.5, 0, true},  {diagram, 0, 0, false}, {diagram, -1, 0, false},
                        {diagram, NAN, 0, false}, {waveform, 0, 0, true}, {waveform, 0, 1, false},
                        {rampDC, 0, 1, true},     {rampDC, 0, 0, false},  {swing, 0, 0, true}};
    for (const Row& r : rows) {
        TRegimGeneral s;
        s.Regime = r.regime;
        s.T = r.T;
        EXPECT_EQ(TListRegimsGeneral::TakesPart(s, r.kind), r.takesPart) << r.T << " " << r.kind;
    }
}

TEST_F(Composite, PreviewChainsTheStepsWithNumberedMarkers) {
    config.RangeAC.IRange.Max = 2;  // the swing's current is drawn at 2 A x sqrt 2
    AddStep(Add(Diagram(&config, "D")), 0.02);
    AddStep(lib.Entries[0].get(), 0);  // takes no part: no samples, no marker
    TRegimGeneral& wave = AddStep(Waveform("Осц", 496), 0);
    TRegimGeneral& ramp = AddStep(Add(RampAC(&config, "R")), 0);
    AddStep(Add(Harmonic("H")), 0.04);
    TRegimGeneral& swing = AddStep(Add(Swing("S")), 0);
    // The steps added with T = 0 get their real length here, which is why their references were
    // kept.
    composite.BuildWaveform(dir.Path(), config, true);

    // 496 samples span 495 periods, as the first sample lies at time 0.
    EXPECT_NEAR(wave.T, 495 * DeviceSamplePeriod, 1e-12);
    EXPECT_NEAR(ramp.T, 0.1, 1e-9);
    EXPECT_NEAR(swing.T, 0.2, 1e-12);
    // Each marker stands at the end of its step, so the expected times are running sums: 0.02,
    // then the waveform's length on top, then 0.1, 0.04 and 0.2 s.
    const double t1 = 0.02, t2 = t1 + wave.T, t3 = t2 + ramp.T, t4 = t3 + 0.04, t5 = t4 + 0.2;
    const std::vector<double> want = {t1, t2, t3, t4, t5};
    ASSERT_EQ(MarkerTimes().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(MarkerTimes()[i], want[i], 1e-9) << i;
    std::vector<int> numbers;
    for (const auto& m : preview->FixedMarkers) {
        numbers.push_back(m->Number);
        EXPECT_EQ(m->Kind, 5);
        EXPECT_EQ(m->Colour, clBlack);  // an AC composite keeps the default colour
    }
    // Markers carry the step's position in the list and not a running count, so the skipped second
    // step leaves a gap after 1.
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4, 5, 6}));

    // One sequence, in time order, starting at 0 and ending at the last marker.
    ASSERT_FALSE(composite.Times.empty());
    EXPECT_DOUBLE_EQ(composite.Times.front(), 0);
    EXPECT_NEAR(composite.Times.back(), t5, 2e-3);
    EXPECT_TRUE(std::is_sorted(composite.Times.begin(), composite.Times.end()));
    // Values holds one row per channel, and all rows share the one time axis.
    for (const MasReal& v : composite.Values) EXPECT_EQ(v.size(), composite.Times.size());
    double swingPeak = 0;
    for (size_t j = 0; j < composite.Times.size(); ++j)
        if (composite.Times[j] > t4)
            swingPeak = std::max(swingPeak, std::fabs(composite.Values[3][j]));
    // The limit is an effective value, so the largest sample of the cut current is 2 x 1.414 =
    // 2.83 A.
    EXPECT_NEAR(swingPeak, 2 * std::sqrt(2.0), 1e-9);
    // The preview shows the sequence.
    EXPECT_EQ(preview->Head->SampleCount, static_cast<int32_t>(composite.Times.size()));
    EXPECT_EQ(preview->Head->Channels[0].Values, composite.Values[0]);
}

TEST_F(Composite, DCPreviewMarkersTakeTheContrastColourAndAnEmptyListShowsZeros) {
    // From here on the DC list is the active one; the AC step added below must leave no marker and
    // no samples.
    composite.Kind = 1;
    AddStep(Add(DirectDiagram("DC")), 0.05, 0, -1, true);
    AddStep(Add(RampDC("R")), 0, 0, -1, true);
    AddStep(Add(Diagram(&config, "AC")), 1);  // the inactive list
    composite.BuildWaveform(dir.Path(), config, false);
    ASSERT_EQ(MarkerTimes().size(), 2u);
    EXPECT_EQ(preview->FixedMarkers[0]->Colour, ConfigGraph.ContrastColor);
    // The diagram ends at 0.05 s and the ramp adds its own 0.1 s.
    EXPECT_NEAR(MarkerTimes()[1], 0.15, 1e-9);
    EXPECT_NEAR(composite.Values[0][0], 100, 1e-12);
    EXPECT_NEAR(composite.Values[1][0], -100, 1e-12);

    // Rebuilding without steps must also remove the two old markers. The pole then keeps two
    // samples at time 0 instead of none.
    composite.StepsDC.clear();
    composite.BuildWaveform(dir.Path(), config, true);
    EXPECT_TRUE(preview->FixedMarkers.empty());
    EXPECT_EQ(preview->Head->SampleCount, 2);
    EXPECT_EQ(preview->Head->Channels[2].Times, (MasReal{0, 0}));
}

TEST_F(Composite, SteadyACStepDownloadsItsBlockTimesAndContactMask) {
    TVectDiagramGeneral* d = Add(Diagram(&config, "D"));
    AddStep(d, 0.5, 0.1, 3);
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);
    Bytes block;
    // The expected block comes from a second diagram with the same settings under another name, so
    // the comparison also shows that the name does not enter the block.
    Diagram(&config, "copy")->BuildOutputBlock(block, 0, true);
    ASSERT_EQ(block.size(), ACOutputBlockSize);
    // Times are sent as whole counts, about 9917 to the second and rounded to the nearest: 0.5 s
    // gives 4958 and 0.1 s gives 992. Contact 3 sets bit 3, 0x08, in a two-byte mask that is sent
    // twice.
    EXPECT_EQ(data, Cat({{0x55}, block, I32(4958), I32(992), {0x08, 0x00, 0x08, 0x00}}));

    // The block is cut at the configured maxima.
    config.RangeAC.URange.Max = 30;
    Bytes cut, limited;
    composite.BuildDownloadData(dir.Path(), config, cut);
    Diagram(&config, "copy", 30)->BuildOutputBlock(limited, 0, true);
    // The leading marker byte is skipped, so only the output block itself is compared.
    EXPECT_EQ(Bytes(cut.begin() + 1, cut.begin() + 1 + long(ACOutputBlockSize)), limited);
}

TEST_F(Composite, WaveformStepDownloadsFramesBetweenSeparatorAndTrailer) {
    TNameDigram* w = Waveform("Osc", 496);
    // The dT of 0.3 s appears nowhere in the expected bytes: a waveform step sends its contact
    // mask, here bit 1 as 0x02 twice, but no times.
    AddStep(w, 0, 0.3, 1);
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);
    TDigramSamples samples;
    MasReal times;
    TNameDigram::ReadSamples(dir.File("Osc.OGR"), config, true, samples, times, 0);
    Bytes frames;
    TNameDigram::PackFrames(frames, samples);
    // 12 bytes for each of the 496 samples.
    ASSERT_EQ(frames.size(), 5952u);
    EXPECT_EQ(data, Cat({{0xAA},
                         frames,
                         Seq(WaveformEndSequence()),
                         {0x02, 0x02},
                         Seq(CompositeWaveTrailer())}));
    EXPECT_NEAR(composite.StepsAC[0]->T, 495 * DeviceSamplePeriod, 1e-12);

    // The working copy is played when there is one.
    WriteDigramFile(dir.File("Osc.OGT"), "Osc", 10);
    composite.BuildDownloadData(dir.Path(), config, data);
    // The shorter file proves which one was read: marker byte, 10 samples of 12 bytes, end
    // sequence, two mask bytes and trailer.
    EXPECT_EQ(data.size(), 1 + 120 + 36 + 2 + 36u);
}

TEST_F(Composite, StepsWithoutDataOrTimeAddNothing) {
    AddStep(Add(Diagram(&config, "D")), 0, 0.1, 2);  // T = 0
    AddStep(Add(DigramEntry("NoFile")), 0);          // no data file
    TNameDigram* deleted = Waveform("Del", 20);
    deleted->Deleted = 1;
    AddStep(deleted, 0);
    // Its T of 1 s would let it take part, so membership in the library is the one thing that
    // keeps it out.
    TVectHarmonic stranger;  // not in the library
    AddStep(&stranger, 1);
    // Filled beforehand to show that the builder empties the buffer instead of appending to it,
    // even when no step has data.
    Bytes data{1, 2, 3};
    composite.BuildDownloadData(dir.Path(), config, data);
    EXPECT_TRUE(data.empty());
    composite.BuildWaveform(dir.Path(), config, true);
    EXPECT_TRUE(composite.Times.empty());
    EXPECT_TRUE(preview->FixedMarkers.empty());
}

TEST_F(Composite, TimesOutsideTheTestSetsRangeAreNotSentWrapped) {
    // 1e9 s would be some 9.9e12 counts, far beyond 32 bits. The time saturates at the largest
    // count, while a negative dT becomes 0.
    TRegimGeneral& s = AddStep(Add(Diagram(&config, "D")), 1e9, -0.5, -1);
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);
    ByteReader r(data);
    r.Skip(1 + ACOutputBlockSize);
    EXPECT_EQ(r.I32(), INT32_MAX);
    EXPECT_EQ(r.I32(), 0);
    // Without a contact both copies of the mask are 0; they are read here as one 32-bit value.
    EXPECT_EQ(r.I32(), 0);
    s.T = 1;
    s.dT = NAN;
    composite.BuildDownloadData(dir.Path(), config, data);
    ByteReader again(data);
    // The extra 4 bytes step over the count for T, so the next value read is the one for dT.
    again.Skip(1 + ACOutputBlockSize + 4);
    EXPECT_EQ(again.I32(), 0);
}

TEST_F(Composite, DCStepsDownloadAFrameOrTheRampsSamples) {
    composite.Kind = 1;
    // The expected frame is built with the same maxima as limits, so equality below shows that the
    // composite cuts the values too.
    TDiagramDirect* d = Add(DirectDiagram("DC", 200, 20));  // above the DC maxima
    TRegimGeneratorDC* ramp = Add(RampDC("R"));
    AddStep(d, 1, 0.2, 7, true);
    TRegimGeneral& rampStep = AddStep(ramp, 0, 0, -1, true);
    Bytes data;
    composite.BuildDownloadData(dir.Path(), config, data);

    const double uMax = config.RangeDC.URange.Max, iMax = config.RangeDC.IRange.Max;
    Bytes frame;
    d->BuildOutputFrame(frame, true, uMax, iMax);
    MasReal times;
    MatrReal rows;
    double tEnd = 0;
    ramp->CalcSamples(0, DeviceSamplePeriod, uMax, iMax, tEnd, times, rows);
    Bytes frames;
    PackDCRampSamples(rows, frames);
    // The steady DC step has the layout of the AC one behind another marker byte: 1 s gives 9917,
    // 0.2 s gives 1983, and contact 7 gives 0x80. The ramp is sent like a waveform, with an empty
    // mask because it has no contact.
    EXPECT_EQ(data, Cat({{0x5A},
                         frame,
                         I32(9917),
                         I32(1983),
                         {0x80, 0x00, 0x80, 0x00},
                         {0xAA},
                         frames,
                         Seq(WaveformEndSequence()),
                         {0x00, 0x00},
                         Seq(CompositeWaveTrailer())}));
    EXPECT_NEAR(rampStep.T, times.back(), 1e-12);
}

TEST_F(Composite, LibraryValuesAreSecondaryInDownloadsAndShownPrimary) {
    // A harmonic regime and a swing stored in secondary values.
    TVectHarmonic* h = Add(Harmonic("H"));
    h->Ampl = {50, 50, 50, 5, 5, 5};
    // One signal serves all channels. The regime gets plain pointers to it, so it must live until
    // the last build.
    auto signal = std::make_unique<TListHarmonic>();
    signal->Components = {{1, 100, 0, 0}};
    for (auto& s : h->Signal) s = signal.get();
    AddStep(h, 0.02);
    AddStep(Add(Swing("S")), 0);
    Bytes secondary, primary;
    composite.BuildDownloadData(dir.Path(), config, secondary);
    composite.BuildWaveform(dir.Path(), config, true);
    // A copy is needed because the next BuildWaveform overwrites Values.
    const MasReal shownSecondary = composite.Values[0];

    config.SetPrimaryMode(true);
    // With a ratio of 1 primary and secondary values would be equal, and the checks below would
    // prove nothing.
    ASSERT_GT(config.KU, 1.0);
    composite.BuildDownloadData(dir.Path(), config, primary);
    ASSERT_EQ(primary.size(), secondary.size());
    size_t differ = 0;
    for (size_t i = 0; i < primary.size(); ++i) differ += primary[i] != secondary[i];
    EXPECT_LE(differ, primary.size() / 100);  // the same samples, rounding aside
    composite.BuildWaveform(dir.Path(), config, true);
    ASSERT_EQ(composite.Values[0].size(), shownSecondary.size());
    const size_t j = 5;  // a quarter period of the harmonic step
    // Taken away from a zero crossing, where a missing factor KU would go unnoticed.
    EXPECT_NEAR(composite.Values[0][j], shownSecondary[j] * config.KU, 1e-6);
}

TEST_F(Composite, ObjectStreamRefersToSavedLibraryPositions) {
    TVectDiagramGeneral* a = Add(Diagram(&config, "A"));
    TNameDigram* gone = Add(DigramEntry("Gone"));
    TDataBeat* b = Add(Swing("B"));
    TDiagramDirect* dc = Add(DirectDiagram("DC"));
    // The analog input is set to show that it is not part of the stream: it comes back as -1
    // below.
    AddStep(a, 0.5, 0.1, 3).AnalogInput = 2;
    AddStep(gone, 0);
    AddStep(b, 0, 0, 7);
    AddStep(dc, 2, 0.25, 0, true);
    composite.Kind = 1;
    // Saved positions count only the entries that are not deleted. A stays 0, the deleted waveform
    // gets -1, and B moves from 2 to 1.
    gone->Deleted = 1;
    ByteWriter w;
    composite.Write(w);
    const Bytes stream = w.Take();
    ByteReader head(stream);
    EXPECT_EQ(ReadFileString(head), "Составной");
    EXPECT_EQ(head.I32(), 1);
    EXPECT_EQ(head.I32(), 3);
    EXPECT_EQ(head.I32(), 0);  // A
    // The rest of a step is T and dT with 8 bytes each and the contact with 4, so a step takes 24
    // bytes with its position.
    head.Skip(20);
    EXPECT_EQ(head.I32(), -1);  // the deleted waveform
    head.Skip(20);
    EXPECT_EQ(head.I32(), 1);  // B
    // Name length and name, Kind, the AC count with three steps, the DC count with one step, then
    // the settings of the result pole. Both lists are saved whatever Kind says.
    EXPECT_EQ(stream.size(), 4 + 9 + 4 + 4 + 3 * 24 + 4 + 24 + kResultPoleSettingsSize);

    TListRegimsGeneral back;
    ByteReader r(stream);
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.FileName, "Составной");
    EXPECT_EQ(back.Kind, 1);
    // The step saved with -1 is dropped on reading, and position 1 leads to B although the deleted
    // entry still sits before it in the library.
    ASSERT_EQ(back.StepsAC.size(), 2u);
    EXPECT_EQ(back.StepsAC[0]->Regime, a);
    EXPECT_EQ(back.StepsAC[0]->Contact, 3);
    EXPECT_DOUBLE_EQ(back.StepsAC[0]->dT, 0.1);
    EXPECT_EQ(back.StepsAC[0]->AnalogInput, -1);
    EXPECT_EQ(back.StepsAC[1]->Regime, b);
    ASSERT_EQ(back.StepsDC.size(), 1u);
    EXPECT_EQ(back.StepsDC[0]->Regime, dc);

    // Times past what the test set counts come back as the longest it counts, and a time
    // that is no number as 0: a preview started past them would never advance.
    Bytes huge = stream;
    // Offset of the first step's T, after the name length, the name, Kind, the step count and the
    // regime's position.
    const size_t t0 = 4 + 9 + 4 + 4 + 4;
    const double far = 1e300, nan = NAN;
    std::memcpy(&huge[t0], &far, 8);
    std::memcpy(&huge[t0 + 8], &nan, 8);
    TListRegimsGeneral clamped;
    ByteReader rh(huge);
    clamped.Read(rh);
    EXPECT_DOUBLE_EQ(clamped.StepsAC[0]->T, kMaxStepTime);
    EXPECT_EQ(clamped.StepsAC[0]->dT, 0.0);
    // The limit follows from the 32-bit count: 2147483647 at about 9917 counts per second.
    EXPECT_NEAR(kMaxStepTime, 216553.0, 1.0);

    // A short stream changes nothing.
    ByteReader cut(stream.data(), stream.size() - 1);
    // The missing byte is the very last one, so reading fails only after both lists were parsed;
    // the object must still hold its former contents.
    EXPECT_THROW(back.Read(cut), ReadError);
    EXPECT_EQ(back.StepsAC.size(), 2u);
    EXPECT_EQ(back.FileName, "Составной");
}

TEST_F(Composite, StepsAreFoundCopiedAndDroppedWithTheirRegimes) {
    TVectDiagramGeneral* a = Add(Diagram(&config, "A"));
    TNameDigram* w = Add(DigramEntry("W"));
    TDiagramDirect* dc = Add(DirectDiagram("DC"));
    AddStep(a, 1);
    AddStep(w, 0);
    AddStep(dc, 1, 0, -1, true);
    EXPECT_EQ(composite.IndexOfRegime(w), 1);
    // Kind is 0 here, so the search covers the AC steps alone.
    EXPECT_EQ(composite.IndexOfRegime(dc), -1);  // not in the active list

    TListRegimsGeneral copy;
    copy.Assign(composite);
    EXPECT_EQ(copy.FileName, composite.FileName);
    ASSERT_EQ(copy.StepsAC.size(), 2u);
    // The copy owns steps of its own but refers to the same regimes, so changing a copied step
    // leaves the original alone.
    EXPECT_NE(copy.StepsAC[0].get(), composite.StepsAC[0].get());
    EXPECT_EQ(copy.StepsAC[0]->Regime, a);

    // The return value tells whether a step was removed; with all regimes present it is false.
    EXPECT_FALSE(composite.RemoveMissingSteps());
    lib.DeleteEntry(1);  // marked deleted
    // Index 2 is still the DC diagram because the marked entry kept its place. After this call the
    // DC step points to freed memory, so that pointer must not be followed when missing steps are
    // sought.
    lib.DeleteEntry(2);  // freed: the inactive list must let go of it too
    EXPECT_TRUE(composite.RemoveMissingSteps());
    EXPECT_EQ(composite.StepsAC.size(), 1u);
    EXPECT_TRUE(composite.StepsDC.empty());
}

TEST_F(Composite, ContactEndsASteadyStepDTAfterItsTrip) {
    TVectDiagramGeneral* d = Add(Diagram(&config, "D"));
    AddStep(d, 1.0);
    AddStep(d, 1.0, 0.2, 1);  // binary input 2
    AddStep(d, 0.5, 0.1, 1);
    TTripContact trips;
    // Each trip lists the contact state first and then the time in seconds from the start of the
    // run.
    trips.TripsIn[1] = {{1, 0.5, 0}, {0, 1.1, 0}, {1, 1.234, 0}, {0, 1.5, 0}};
    // 0.5 lies in the first step (no contact); 1.1 has the contact's rest state.
    const auto spans = composite.StepTimeline(trips, config);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_DOUBLE_EQ(spans[0].End, 1.0);
    EXPECT_DOUBLE_EQ(spans[1].TripTime, 1.234);
    // Trip plus dT, 1.234 + 0.2, replaces the planned end at 2.0 s. The third step moves forward
    // with it and, having no trip of its own, runs its full 0.5 s.
    EXPECT_NEAR(spans[1].End, 1.434, 1e-12);
    EXPECT_NEAR(spans[2].Start, 1.434, 1e-12);
    EXPECT_DOUBLE_EQ(spans[2].TripTime, -1);  // the open contact at 1.5 is its rest state
    EXPECT_NEAR(spans[2].End, 1.934, 1e-12);

    TDataResult result;
    // FillResult places the markers in the pole set here, so the result must have its display
    // first.
    result.Display = preview.get();
    composite.FillResult(config, result, trips, dir.Path());
    std::vector<double> markers = MarkerTimes();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_NEAR(markers[1], 1.434, 1e-12);
    EXPECT_NEAR(markers[2], 1.934, 1e-12);
    EXPECT_NEAR(result.Coords[0].back().X, 1.934, 1e-9);
    EXPECT_FALSE(result.Coords[6].empty());  // effective values of an AC composite
    // The second step is synthesised up to 1.434 s, where the third one starts.
    const auto at1434 =
        std::count_if(result.Coords[0].begin(), result.Coords[0].end(),
                      [](const TCoord& c) { return std::fabs(c.X - 1.434) < 1e-9; });
    // One point closes the second step and one opens the third, both at the same time.
    EXPECT_EQ(at1434, 2);
}

TEST_F(Composite, ContactEndsAWaveformStepAtItsTripWithoutDT) {
    TNameDigram* w = Waveform("Osc", 1000);  // about 0.1 s
    TVectDiagramGeneral* d = Add(Diagram(&config, "D"));
    // dT is set to 0.5 s on purpose: if it were added, the step would not end at the trip.
    AddStep(w, 0, 0.5, 0);
    AddStep(d, 0.2);
    TTripContact trips;
    trips.TripsIn[0] = {{1, 0.03, 0}};
    TDataResult result;
    result.Display = preview.get();
    composite.FillResult(config, result, trips, dir.Path());
    ASSERT_EQ(MarkerTimes().size(), 2u);
    EXPECT_DOUBLE_EQ(MarkerTimes()[0], 0.03);
    // The diagram counts its 0.2 s from the trip and not from the waveform's planned end.
    EXPECT_NEAR(MarkerTimes()[1], 0.23, 1e-12);
    // The waveform's samples go up to the first one at or after the trip (sample 298); the
    // diagram follows from the trip on.
    const auto& ua = result.Coords[0];
    const auto second =
        std::find_if(ua.begin(), ua.end(), [](const TCoord& c) { return c.X == 0.03; });
    ASSERT_NE(second, ua.end());
    ASSERT_NE(second, ua.begin());
    EXPECT_NEAR(second[-1].X, 298 * DeviceSamplePeriod, 1e-12);
    // Samples 0 to 298 make 299 points. Sample 298 lies just after 0.03 s, so the time steps back
    // slightly where the diagram begins.
    EXPECT_EQ(second - ua.begin(), 299);
}

TEST_F(Composite, ReportLinesInBothLayouts) {
    TVectDiagramGeneral* d = Add(Diagram(&config, "Диаграмма КЗ"));
    AddStep(d, 0.5, 0.1, 3);
    // The name is a path, of which the report shows only the last part. An analog input does not
    // count as a contact in that column.
    AddStep(Add(DigramEntry("/records/Авария")), 0.0123).AnalogInput = 0;
    const auto ac = composite.ReportLines(config);
    ASSERT_EQ(ac.size(), 2u);
    // Inputs are numbered from 1 in the text, so contact 3 prints as №4 with its configured name.
    EXPECT_EQ(ac[0],
              "  1|Диаграмма КЗ        |Диаграмма    |   0.5000|№4: Отключение   |   0.1000");
    EXPECT_EQ(ac[1],
              "  2|Авария              |Цифрограммы  |   0.0123|Без контакта     |   0.0000");

    composite.Kind = 1;
    AddStep(Add(DirectDiagram("Постоянный 1")), 2, 0.25, 1, true);
    AddStep(Add(RampDC("Очень длинное название шага")), 12.5, 0, -1, true);
    const auto dc = composite.ReportLines(config);
    ASSERT_EQ(dc.size(), 2u);
    EXPECT_EQ(dc[0], " 1 | Постоянный 1       | Постоянный |   2.0000 | №2: Пуск       |   0.2500");
    // A name longer than its column is printed whole and pushes the rest of the line to the right.
    EXPECT_EQ(
        dc[1],
        " 2 | Очень длинное название шага | Изменение DC |  12.5000 | Без контакта   |   0.0000");

    EXPECT_EQ(GetContactText(-1, config), "Без контакта");
    // 8 is past the last input index, 7, and is treated like no contact.
    EXPECT_EQ(GetContactText(8, config), "Без контакта");
    EXPECT_EQ(GetContactText(1, config), "№2: Пуск");
    TDataBeat swing;
    TRegimGeneratorAC ramp(&config);
    TVectHarmonic harmonic;
    EXPECT_EQ(GetRegimeTypeName(&swing), "Качания");
    EXPECT_EQ(GetRegimeTypeName(&ramp), "Изменение AC");
    EXPECT_EQ(GetRegimeTypeName(&harmonic), "Гармоники");
    EXPECT_EQ(GetRegimeTypeName(nullptr), "");
}

TEST_F(Composite, ProtocolPageHoldsTheStepsThePictureAndTheInputs) {
    AddStep(Add(Diagram(&config, "D")), 0.5, 0.1, 3);
    // Builds the sequence before the report is made, so that the preview has something to show.
    composite.BuildWaveform(dir.Path(), config, true);
    config.BinaryIn[3].Enabled = true;
    composite.Trips.TripsIn[3] = {{1, 0.25, 0.25}};
    TReportPages pages;
    const std::vector<std::string> comment = {"Проверка"};
    composite.AddReport(&comment, "Независимый источник", pages, config);
    ASSERT_EQ(pages.size(), 1u);
    auto* page = dynamic_cast<TFormReportRegim*>(pages[0].get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rlbNameRegim->Text, "\"Составной режим\"");
    EXPECT_EQ(page->rlbNameModul->Text, "Независимый источник");
    EXPECT_EQ(page->rlbFormingRegim->Text, "Формирование режима:");
    EXPECT_EQ(page->rlbCoord->Text, "Осциллограммы режима:");
    EXPECT_EQ(page->rlbNamen->Text, "Наименование");
    EXPECT_EQ(page->rmRegims->Lines, composite.ReportLines(config));
    EXPECT_EQ(page->rmRegims->Font.Name, "Courier New");
    EXPECT_TRUE(page->rimDigram->Picture);
    EXPECT_TRUE(page->rbandBinarTrip->NewPageAfter);
    // The row is the input's index, and the single trip recorded above gives the count of 1.
    EXPECT_EQ(page->rtabBinaryInputs->Cell(3, TFormReport::biCount), "1");
}
