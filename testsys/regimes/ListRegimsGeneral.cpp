/*
 * Plays library regimes one after another and turns the sequence into preview curves, bytes for
 * the test set, result curves that end at contact trips, and report lines. These paths walk the
 * active steps and check each step's regime against the library before touching it; each preview
 * or result step starts where the one before it ended. Synthesis and download also write the real
 * length back into T for ramps, recorded waveforms and swings, and the timeline and report then
 * use that T. The object stream stores steps by their position in the saved library, so the
 * library must be loaded first.
 */
#include "testsys/regimes/ListRegimsGeneral.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/markers/DataMarker.h"
#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/regimes/FormReportRegim.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/service/AnalogInputs.h"

namespace {

/// Bytes of one step of the object stream: library index, T, dT, contact.
constexpr size_t kStoredStepSize = 4 + 8 + 8 + 4;

/// The samples of one step.
struct TStepWave {
    // Times and the six rows have equal length when filled through TakeRows; other sources may
    // give shorter rows, so readers take the smaller size or pad with zeros.
    MasReal Times;
    std::array<MasReal, 6> Values;
    bool Empty() const { return Times.empty(); }
};

/// The step's regime when it is still an entry of the program's library; null otherwise (a
/// freed entry is never looked at).
TGeneral* EntryOf(const TRegimGeneral& step) {
    // This check has to come before any dynamic_cast on the step's regime, because a cast reads
    // the object while the lookup only compares addresses.
    if (!LibRegimsGeneral || !LibRegimsGeneral->Contains(step.Regime)) return nullptr;
    return step.Regime;
}

/// Steady steps hold one output setting for T (and dT after their contact); every other step
/// is played as samples and lasts as long as they do.
bool IsSteady(const TGeneral* regime) {
    return dynamic_cast<const TVectDiagram*>(regime) || dynamic_cast<const TDiagramDirect*>(regime);
}

// Guards both the index into the contact arrays and the shifts that build the contact masks. The
// value -1 stands for a step without a contact.
bool ValidContact(int32_t c) {
    return c >= 0 && c < TTripContact::kContactCount;
}

double NonNegative(double x) {
    // NaN and both infinities become 0 as well, so an unusable time never reaches the sample loops
    // or the tick conversion.
    return std::isfinite(x) && x > 0 ? x : 0.0;
}

/// Round(x / the sample period) as the test set counts step times, within 0..INT32_MAX.
int32_t Ticks(double seconds) {
    const double t = std::round(NonNegative(seconds) / DeviceSamplePeriod);
    // The limit is compared as a double before the cast, since converting a value outside the
    // int32 range is undefined behaviour.
    return t >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(t);
}

/// The preview step of a steady step of `length` s: 1 ms, coarser for very long steps.
double PreviewStep(double length) {
    // Once a step is longer than kMaxCompositeStepPoints times the normal spacing, the spacing
    // grows with its length, which keeps the number of points near that limit.
    return std::max(PreviewSampleStep, length / static_cast<double>(kMaxCompositeStepPoints));
}

// Moves the samples out of the caller's arrays. Rows that the synthesis did not give become zeros
// and all six are brought to the length of the times, so a regime with fewer channels still yields
// a complete step.
void TakeRows(TStepWave& w, MasReal& times, MatrReal& rows) {
    w.Times = std::move(times);
    for (size_t k = 0; k < 6; ++k) w.Values[k] = k < rows.size() ? std::move(rows[k]) : MasReal();
    for (MasReal& v : w.Values) v.resize(w.Times.size(), 0.0);
}

/// The last time of a synthesis less its start; 0 without samples.
double LengthOf(const MasReal& times, double start) {
    return times.empty() ? 0.0 : times.back() - start;
}

/// A working copy of a library swing in the configuration's units (entries hold secondary
/// values), its duration computed.
void PrepareSwing(const TDataBeat& entry, const TConfigGeneral& config, TDataBeat& swing) {
    // The copy is needed because the conversion and the duration calculation change the object in
    // place; run on the library entry itself, they would scale it again at each preview.
    swing.Assign(entry);
    swing.ToPrimary(config);
    swing.CalcDuration();
}

/// The preview or result samples of one step from `start`; `length` is the time a steady step
/// (or a harmonic regime) lasts. Steps with their own length rewrite T. A damaged data file of a
/// recorded-waveform step shows its message and gives nothing.
void SynthesizeStep(TRegimGeneral& step, TGeneral& regime, double start, double length,
                    const std::string& folder, TConfigGeneral& config, TStepWave& w) {
    MasReal times;
    MatrReal rows;
    const double uMax = config.RangeDC.URange.Max, iMax = config.RangeDC.IRange.Max;
    if (auto* v = dynamic_cast<TVectDiagram*>(&regime)) {
        v->BuildSamples(start, start + length, PreviewStep(length), times, rows);
        TakeRows(w, times, rows);
    } else if (auto* d = dynamic_cast<TDiagramDirect*>(&regime)) {
        d->CalcSamples(start, start + length, PreviewStep(length), uMax, iMax, times, rows);
        TakeRows(w, times, rows);
    } else if (auto* h = dynamic_cast<TVectHarmonic*>(&regime)) {
        // Library amplitudes are secondary: shown in the configuration's units.
        h->CalcSamples(config, times, HarmonicPreviewStep, start, start + length, rows, false,
                       true);
        TakeRows(w, times, rows);
    } else if (auto* g = dynamic_cast<TRegimGeneratorAC*>(&regime)) {
        double tEnd = start;
        g->CalcSamples(tEnd, &config, false, rows, times, start, PreviewSampleStep);
        // The length comes from the samples actually produced: with start 2.0 and a last time of
        // 3.5, T becomes 1.5. When nothing was produced the old T stays.
        if (!times.empty()) step.T = LengthOf(times, start);
        TakeRows(w, times, rows);
    } else if (auto* g = dynamic_cast<TRegimGeneratorDC*>(&regime)) {
        double tEnd = start;
        g->CalcSamples(start, PreviewSampleStep, uMax, iMax, tEnd, times, rows);
        if (!times.empty()) step.T = LengthOf(times, start);
        TakeRows(w, times, rows);
    } else if (auto* n = dynamic_cast<TNameDigram*>(&regime)) {
        // An entry marked deleted is still in the library, so it gets this far. It adds no samples
        // but keeps its T, so a preview leaves a gap of that length before the next step.
        if (n->Deleted != 0) return;
        TDigramSamples samples;
        try {
            TNameDigram::ReadSamples(DigramPlayFile(folder, n->FileName), config, false, samples,
                                     times, start);
        } catch (const ReadError& e) {
            ShowError(e.what());
            return;
        }
        if (!times.empty()) step.T = LengthOf(times, start);
        w.Times = std::move(times);
        for (size_t k = 0; k < 6; ++k) w.Values[k] = std::move(samples[k]);
    } else if (auto* b = dynamic_cast<TDataBeat*>(&regime)) {
        TDataBeat swing;
        PrepareSwing(*b, config, swing);
        TSwingWaveforms values;
        swing.CalcWaveforms(times, values, swing.Duration, 0, PreviewSampleStep);
        TDataBeat::LimitWaveforms(config, values);
        // A swing with StartTime 0.2 and Duration 3.2 gives T = 3.0; placed at start = 5, its time
        // 0.2 moves to 5.0 and its end to 8.0.
        step.T = NonNegative(swing.Duration - swing.StartTime);
        // The first recorded point lies at the swing's start time: it plays from the step's start.
        for (double& t : times) t += start - swing.StartTime;
        w.Times = std::move(times);
        for (size_t k = 0; k < 6; ++k) w.Values[k] = std::move(values[k]);
    }
}

/// Keeps the samples up to the first one at or after t.
void CutAt(TStepWave& w, double t) {
    // One sample at or past t is kept so that the curve reaches the cut. With times 0, 1, 2 and 3
    // ms and t = 1.5 ms, the samples 0, 1 and 2 ms remain; a t beyond the last sample keeps
    // everything.
    const auto it = std::lower_bound(w.Times.begin(), w.Times.end(), t);
    const size_t keep =
        it == w.Times.end() ? w.Times.size() : static_cast<size_t>(it - w.Times.begin()) + 1;
    w.Times.resize(keep);
    for (MasReal& v : w.Values) v.resize(std::min(v.size(), keep));
}

/// Where one step that takes part ends when it starts at `start`.
TStepSpan SpanOf(const TRegimGeneral& step, const TGeneral* regime, size_t index, double start,
                 const TTripContact& trips, const TConfigGeneral& config) {
    // The trip time of -1 means that no trip ended the step; callers test it with >= 0, since a
    // trip at time 0 is valid.
    TStepSpan span{index, start, start + step.T, -1};
    if (!ValidContact(step.Contact)) return span;
    const auto c = static_cast<size_t>(step.Contact);
    const int32_t rest = config.BinaryIn[c].State;
    for (const TTrip& trip : trips.TripsIn[c]) {
        // Trip times count from the start of the whole composite, as `start` does, so spans must
        // be worked out in step order. The first listed trip in the window, both ends included,
        // that differs from the contact's configured state ends the step.
        if (trip.Time >= start && trip.Time <= start + step.T && trip.State != rest) {
            span.TripTime = trip.Time;
            // The test set ends a sampled step at once; a steady step goes on for dT.
            span.End = IsSteady(regime) ? trip.Time + PlayableStepTime(step.dT) : trip.Time;
            break;
        }
    }
    return span;
}

void AppendWave(const TStepWave& w, MasReal& times, std::array<MasReal, 6>& values) {
    // Times are joined as they are. If one step ends at the time the next begins, both samples
    // stay and the change of level is drawn as a vertical edge.
    times.insert(times.end(), w.Times.begin(), w.Times.end());
    for (size_t k = 0; k < 6; ++k)
        values[k].insert(values[k].end(), w.Values[k].begin(), w.Values[k].end());
}

std::unique_ptr<TDataMarker> StepMarker(double time, size_t index, int32_t kind) {
    auto m = std::make_unique<TDataMarker>(5);
    m->Time = time;
    // The number is the step's place in the whole list, counted from 1, so steps that take no part
    // leave gaps and the markers agree with the report's numbering.
    m->Number = static_cast<int32_t>(index + 1);
    m->Name = std::to_string(index + 1);
    m->LabelLeft = 1;  // the number stands inside the step it ends
    if (kind == 1) m->Colour = ConfigGraph.ContrastColor;
    return m;
}

// ---- download records ----

void SteadyRecord(Bytes& data, uint8_t marker, const Bytes& block, const TRegimGeneral& step) {
    // The record is the marker byte, the output block, T and dT in sample periods, then a 32-bit
    // contact mask, in that order.
    ByteWriter w;
    w.U8(marker);
    w.Raw(block);
    w.I32(Ticks(step.T));
    w.I32(Ticks(step.dT));
    const uint32_t c = static_cast<uint32_t>(step.Contact);
    // The contact sets one bit in each half of the mask: contact 2 gives 0x00040004. A step
    // without a contact sends 0.
    w.U32(ValidContact(step.Contact) ? (1u << c) | (1u << (c + 16)) : 0u);
    const Bytes& r = w.Data();
    data.insert(data.end(), r.begin(), r.end());
}

void WaveformRecord(Bytes& data, const Bytes& frames, const TRegimGeneral& step) {
    data.push_back(kCompositeWaveform);
    data.insert(data.end(), frames.begin(), frames.end());
    const auto& separator = WaveformEndSequence();
    data.insert(data.end(), separator.begin(), separator.end());
    const uint32_t c = static_cast<uint32_t>(step.Contact);
    // The same pairing in 16 bits, low byte first: contact 2 gives 0x0404. T and dT are not sent
    // here, because the frames themselves set the length.
    const uint16_t mask =
        ValidContact(step.Contact) ? static_cast<uint16_t>((1u << c) | (1u << (c + 8))) : 0;
    data.push_back(static_cast<uint8_t>(mask & 0xFF));
    data.push_back(static_cast<uint8_t>(mask >> 8));
    const auto& trailer = CompositeWaveTrailer();
    data.insert(data.end(), trailer.begin(), trailer.end());
}

/// A ramp longer than the synthesis takes would reach the test set cut short: it is refused.
void RefuseLongRamp(double duration, double limit, size_t stepIndex) {
    // A duration equal to the limit passes. The exception type matters: SendWaveform catches
    // ReadError, shows the text and sends nothing at all.
    if (duration <= limit) return;
    throw ReadError("Шаг " + std::to_string(stepIndex + 1) + ": изменение длится дольше " +
                    std::to_string(static_cast<long>(limit)) +
                    " с, столько установка не воспроизводит. Режим не передан!");
}

/// The frames of a step played as samples, at the test set's sample period in secondary values;
/// T rewritten for the steps with their own length. A ramp too long to play throws ReadError.
void StepFrames(TRegimGeneral& step, size_t stepIndex, TGeneral& regime, const std::string& folder,
                TConfigGeneral& config, Bytes& frames) {
    // Each step goes out as a record of its own, so its samples start at time 0 and the last time
    // is directly its length. If `frames` stays empty, the caller leaves the step out of the
    // download.
    MasReal times;
    MatrReal rows;
    if (auto* h = dynamic_cast<TVectHarmonic*>(&regime)) {
        // Library amplitudes are secondary already: with both flags set they are taken as they
        // are, with the secondary limits, at the given step.
        h->CalcSamples(config, times, DeviceSamplePeriod, 0, step.T, rows, true, true);
        PackWaveformSamples(rows, frames);
    } else if (auto* n = dynamic_cast<TNameDigram*>(&regime)) {
        if (n->Deleted != 0) return;
        TDigramSamples samples;
        TNameDigram::ReadSamples(DigramPlayFile(folder, n->FileName), config, true, samples, times,
                                 0);
        if (!times.empty()) step.T = times.back();
        TNameDigram::PackFrames(frames, samples);
    } else if (auto* g = dynamic_cast<TRegimGeneratorAC*>(&regime)) {
        // The duration is checked before the synthesis, because the samples alone would not show
        // that a ramp had been shortened.
        RefuseLongRamp(g->Duration(), kMaxRampDuration, stepIndex);
        double tEnd = 0;
        g->CalcSamples(tEnd, &config, true, rows, times, 0, DeviceSamplePeriod);
        if (!times.empty()) step.T = times.back();
        PackACRampSamples(frames, rows);
    } else if (auto* g = dynamic_cast<TRegimGeneratorDC*>(&regime)) {
        // N samples cover N - 1 intervals, hence the minus one: 1001 samples at 1 ms would span
        // exactly 1 s.
        RefuseLongRamp(g->Duration(), static_cast<double>(kMaxRampSamples - 1) * DeviceSamplePeriod,
                       stepIndex);
        double tEnd = 0;
        g->CalcSamples(0, DeviceSamplePeriod, config.RangeDC.URange.Max, config.RangeDC.IRange.Max,
                       tEnd, times, rows);
        if (!times.empty()) step.T = times.back();
        PackDCRampSamples(rows, frames);
    } else if (auto* b = dynamic_cast<TDataBeat*>(&regime)) {
        // The frames divide the configuration's units back to secondary values.
        TDataBeat swing;
        PrepareSwing(*b, config, swing);
        // The waveforms go into the swing's own arrays rather than the local ones, because
        // BuildFrames is not handed any samples.
        swing.CalcWaveforms(swing.Times, swing.Values, swing.Duration, 0, DeviceSamplePeriod);
        step.T = NonNegative(swing.Duration - swing.StartTime);
        swing.BuildFrames(frames, config);
    }
}

// ---- report ----

/// s padded with blanks to at least `width` characters, never cut.
std::string PadRight(const std::string& s, int width) {
    // FitToWidth cuts as well as pads. A result with fewer bytes than the input means text was
    // cut, and then the whole string is returned and the column is allowed to grow.
    std::string fitted = FitToWidth(s, width);
    return fitted.size() < s.size() ? s : fitted;
}

std::string Fixed(const char* format, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, x);
    return buf;
}

std::string StepName(const TGeneral* regime) {
    // A step whose regime is gone gets an empty name. The name of a recorded waveform may carry a
    // folder, which is dropped for display.
    if (!regime) return {};
    return dynamic_cast<const TNameDigram*>(regime) ? ExtractFileName(regime->FileName)
                                                    : regime->FileName;
}

}  // namespace

double PlayableStepTime(double seconds) {
    // An infinite or NaN time gives 0, not the maximum; only finite values above kMaxStepTime are
    // brought down to it.
    return std::min(NonNegative(seconds), kMaxStepTime);
}

// ---- steps ----

bool TListRegimsGeneral::TakesPart(const TRegimGeneral& step, int32_t kind) {
    // Regimes with their own length take part even at T = 0, because synthesis is what sets their
    // T; a diagram or harmonic step at T = 0 is skipped. The casts read the regime, so callers
    // resolve it with EntryOf first.
    if (step.T > 0) return true;
    const TGeneral* r = step.Regime;
    if (kind == 1) return dynamic_cast<const TRegimGeneratorDC*>(r) != nullptr;
    return dynamic_cast<const TNameDigram*>(r) || dynamic_cast<const TRegimGeneratorAC*>(r) ||
           dynamic_cast<const TDataBeat*>(r);
}

int TListRegimsGeneral::IndexOfRegime(const TGeneral* entry) const {
    // Searches only the active list and gives the first of several steps that use the entry.
    const TRegimSteps& steps = ActiveSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i]->Regime == entry) return static_cast<int>(i);
    return -1;
}

bool TListRegimsGeneral::RemoveMissingSteps() {
    const TLibRegimsGeneral* lib = LibRegimsGeneral;
    // Without a library nothing can be looked up, so the steps are kept rather than all being
    // taken for missing.
    if (!lib) return false;
    // Only the pointer is compared: a missing entry may have been freed.
    auto missing = [lib](const std::unique_ptr<TRegimGeneral>& s, bool ac) {
        const int i = lib->IndexOf(s->Regime);
        if (i < 0) return true;
        const auto* d =
            dynamic_cast<const TNameDigram*>(lib->Entries[static_cast<size_t>(i)].get());
        // A waveform marked deleted removes its steps from the AC list only; in the DC list a step
        // goes just when its entry is no longer in the library.
        return ac && d && d->Deleted != 0;
    };
    const size_t before = StepsAC.size() + StepsDC.size();
    std::erase_if(StepsAC, [&](const auto& s) { return missing(s, true); });
    std::erase_if(StepsDC, [&](const auto& s) { return missing(s, false); });
    return StepsAC.size() + StepsDC.size() != before;
}

// The steps are copied as new objects, but their Regime pointers still refer to the same library
// entries. The preview page and the built samples are not copied, so BuildWaveform has to run
// before they show the new steps.
void TListRegimsGeneral::Assign(const TListRegimsGeneral& source) {
    if (&source == this) return;
    FileName = source.FileName;
    Kind = source.Kind;
    auto copy = [](const TRegimSteps& from, TRegimSteps& to) {
        TRegimSteps steps;
        for (const auto& s : from) steps.push_back(std::make_unique<TRegimGeneral>(*s));
        to = std::move(steps);
    };
    copy(source.StepsAC, StepsAC);
    copy(source.StepsDC, StepsDC);
}

// ---- object stream ----

void TListRegimsGeneral::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    f.I32(Kind);
    for (const TRegimSteps* list : {&StepsAC, &StepsDC}) {
        f.I32(static_cast<int32_t>(list->size()));
        for (const auto& s : *list) {
            // Entries marked deleted get no record in the library file, so the plain index would
            // be wrong after a reload: with A, a deleted B and C, C is stored as 1, not 2. A
            // missing entry is stored as -1.
            f.I32(LibRegimsGeneral ? LibRegimsGeneral->IndexOfSaved(s->Regime) : -1);
            f.F64(s->T);
            f.F64(s->dT);
            f.I32(s->Contact);
        }
    }
    if (Preview) {
        WriteResultPoleSettings(f, *Preview);
        return;
    }
    // Without a page the settings of a fresh preview are stored.
    TPoleCreate pole;
    TFileHeadGraph& head = *pole.Head;
    head.Clear();
    head.AnalogCount = head.ChannelCount = 6;
    head.Channels.assign(6, TData{});
    NameResultChannels(head);
    // The settings block is written even without a page, so the stream keeps one layout and Read
    // can skip a fixed number of bytes.
    WriteResultPoleSettings(f, pole);
}

// Everything is parsed into local variables and stored at the end, so a short stream that throws
// leaves the name, kind and steps as they were. Indexes are resolved at once, which is why the
// library has to be loaded before this runs.
void TListRegimsGeneral::Read(ByteReader& f) {
    std::string name = ReadFileString(f);
    const int32_t kind = f.I32() == 1 ? 1 : 0;
    TRegimSteps lists[2];
    for (TRegimSteps& list : lists) {
        const int32_t n = f.Count(kStoredStepSize);
        for (int32_t i = 0; i < n; ++i) {
            auto step = std::make_unique<TRegimGeneral>();
            const int32_t index = f.I32();
            step->T = PlayableStepTime(f.F64());
            step->dT = PlayableStepTime(f.F64());
            const int32_t contact = f.I32();
            step->Contact = ValidContact(contact) ? contact : -1;
            step->Regime = LibRegimsGeneral ? LibRegimsGeneral->EntryOfSavedIndex(index) : nullptr;
            // All four fields have been consumed by now, so a step whose entry cannot be found is
            // dropped without putting the stream out of step.
            if (step->Regime) list.push_back(std::move(step));
        }
    }
    if (Preview)
        ReadResultPoleSettings(f, *Preview);
    else
        f.Skip(kResultPoleSettingsSize);
    FileName = std::move(name);
    Kind = kind;
    StepsAC = std::move(lists[0]);
    StepsDC = std::move(lists[1]);
}

// ---- preview ----

void TListRegimsGeneral::BuildWaveform(const std::string& folder, TConfigGeneral& config,
                                       bool resetZoom) {
    if (Preview) Preview->ClearFixedMarkers();
    Times.clear();
    for (MasReal& v : Values) v.clear();
    {
        BusyCursor busy;
        double start = 0;
        const TRegimSteps& steps = ActiveSteps();
        for (size_t i = 0; i < steps.size(); ++i) {
            TRegimGeneral& step = *steps[i];
            TGeneral* regime = EntryOf(step);
            if (!regime || !TakesPart(step, Kind)) continue;
            TStepWave w;
            // T must be read again after this call, since it may have been rewritten; the end, the
            // marker and the next start all rest on the new value.
            SynthesizeStep(step, *regime, start, NonNegative(step.T), folder, config, w);
            if (!(step.T > 0)) continue;
            const double end = start + step.T;
            if (Preview) Preview->FixedMarkers.push_back(StepMarker(end, i, Kind));
            AppendWave(w, Times, Values);
            start = end;
        }
    }
    UpdateGraph(resetZoom);
}

void TListRegimsGeneral::UpdateGraph(bool resetZoom) {
    if (!Preview || !Preview->Head) return;
    BusyCursor busy;
    TFileHeadGraph& head = *Preview->Head;
    const bool any = !Times.empty();
    head.SampleCount = any ? static_cast<int32_t>(Times.size()) : 2;
    for (size_t k = 0; k < 6 && k < head.Channels.size(); ++k) {
        TData& d = head.Channels[k];
        if (any) {
            d.Times = Times;
            d.Values = Values[k];
            // Short rows are filled with zeros so that each channel has as many values as times.
            d.Values.resize(Times.size(), 0.0);
        } else {
            // An empty composite is shown as two zero points, matching the sample count of 2 set
            // above.
            d.Times = {0, 0};
            d.Values = {0, 0};
        }
    }
    Preview->ClearWindows();
    Preview->LoadData();
    if (resetZoom)
        Preview->SetFullXRange();
    else
        Preview->ApplyXRange();
    Preview->Arrange();
}

// ---- download ----

void TListRegimsGeneral::BuildDownloadData(const std::string& folder, TConfigGeneral& config,
                                           Bytes& data) {
    // If a step throws, the buffer holds only the records before it, so the caller must not send
    // it.
    data.clear();
    const TRegimSteps& steps = ActiveSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        TRegimGeneral& step = *steps[i];
        TGeneral* regime = EntryOf(step);
        if (!regime || !TakesPart(step, Kind)) continue;
        Bytes block;
        if (auto* v = dynamic_cast<TVectDiagram*>(regime)) {
            // An empty block means the regime has nothing to output, and the step then adds no
            // record, not even its times.
            v->BuildOutputBlock(block, 0, true);
            if (!block.empty()) SteadyRecord(data, kCompositeSteadyAC, block, step);
        } else if (auto* d = dynamic_cast<TDiagramDirect*>(regime)) {
            d->BuildOutputFrame(block, true, config.RangeDC.URange.Max, config.RangeDC.IRange.Max);
            if (!block.empty()) SteadyRecord(data, kCompositeSteadyDC, block, step);
        } else {
            StepFrames(step, i, *regime, folder, config, block);
            if (!block.empty()) WaveformRecord(data, block, step);
        }
    }
}

bool TListRegimsGeneral::SendWaveform(const std::string& folder, TConfigGeneral& config) {
    Bytes data;
    try {
        // The whole download is built before the link is used, so a step that is refused cannot
        // leave the test set with half a composite.
        BuildDownloadData(folder, config, data);
    } catch (const ReadError& e) {
        ShowError(e.what());
        if (DataModuleCom) DataModuleCom->DownloadAborted = true;
        return false;
    }
    // Having nothing to send counts as success, even without a connection.
    if (data.empty()) return true;
    if (!DataModuleCom) return false;
    return DataModuleCom->DownloadComposite(data, DownloadProgressGauge);
}

void TListRegimsGeneral::SendAnalogInputSteps() const {
    const int count = std::min(AnalogInputCount, 6);
    if (count <= 0) return;
    // Steps are numbered as the test set received them: only those that take part.
    std::array<std::vector<int>, 6> lists;
    // With three steps of which the second takes no part, the third gets number 1, unlike the
    // markers and the report, where it is 3.
    int number = 0;
    for (const auto& s : ActiveSteps()) {
        if (!EntryOf(*s) || !TakesPart(*s, Kind)) continue;
        if (s->AnalogInput >= 0 && s->AnalogInput < count)
            lists[static_cast<size_t>(s->AnalogInput)].push_back(number);
        ++number;
    }
    // Inputs without steps are sent an empty list as well.
    for (int c = 0; c < count; ++c) SendAnalogInputStepList(c, lists[static_cast<size_t>(c)]);
}

// ---- result ----

std::vector<TStepSpan> TListRegimsGeneral::StepTimeline(const TTripContact& trips,
                                                        const TConfigGeneral& config) const {
    std::vector<TStepSpan> spans;
    double start = 0;
    const TRegimSteps& steps = ActiveSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const TRegimGeneral& step = *steps[i];
        const TGeneral* regime = EntryOf(step);
        // Nothing is synthesized here, so a ramp, waveform or swing whose T is still 0 is left out
        // until a preview, download or result has set it.
        if (!regime || !(step.T > 0)) continue;
        spans.push_back(SpanOf(step, regime, i, start, trips, config));
        start = spans.back().End;
    }
    return spans;
}

void TListRegimsGeneral::FillResult(TConfigGeneral& config, TDataResult& result,
                                    const TTripContact& trips, const std::string& folder) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    {
        BusyCursor busy;
        double start = 0;
        const TRegimSteps& steps = ActiveSteps();
        for (size_t i = 0; i < steps.size(); ++i) {
            TRegimGeneral& step = *steps[i];
            TGeneral* regime = EntryOf(step);
            if (!regime || !TakesPart(step, Kind)) continue;
            TStepWave w;
            // The full step is built first because SpanOf needs the T that this call may rewrite.
            SynthesizeStep(step, *regime, start, NonNegative(step.T), folder, config, w);
            if (!(step.T > 0)) continue;
            const TStepSpan span = SpanOf(step, regime, i, start, trips, config);
            if (span.TripTime >= 0) {
                if (IsSteady(regime)) {
                    w = TStepWave{};
                    // A steady step is built again rather than cut, since dT can carry it past its
                    // planned end: T = 5 with a trip at 4.9 and dT = 0.3 needs samples up to 5.2.
                    SynthesizeStep(step, *regime, start, span.End - start, folder, config, w);
                } else {
                    CutAt(w, span.TripTime);
                }
            }
            if (result.Display)
                result.Display->FixedMarkers.push_back(StepMarker(span.End, i, Kind));
            for (size_t k = 0; k < 6; ++k) {
                TMasCoord& curve = result.Coords[k];
                const size_t n = std::min(w.Times.size(), w.Values[k].size());
                for (size_t j = 0; j < n; ++j) curve.push_back({w.Times[j], w.Values[k][j]});
            }
            start = span.End;
        }
    }
    // The effective values are worked out from the finished curves, and only for AC composites.
    if (Kind != 1) result.CalcEffectiveValues();
    result.BuildBinaryResults(config, &trips);
    result.ShowResultGraph(true, true);
}

// ---- report ----

std::vector<std::string> TListRegimsGeneral::ReportLines(const TConfigGeneral& config) const {
    std::vector<std::string> lines;
    const TRegimSteps& steps = ActiveSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const TRegimGeneral& s = *steps[i];
        // A step whose regime is gone still gets its line, with blank name and type, so the
        // numbering stays that of the list.
        const TGeneral* regime = EntryOf(s);
        const int n = static_cast<int>(i + 1);
        const std::string name = StepName(regime), type = GetRegimeTypeName(regime);
        const std::string contact = GetContactText(s.Contact, config);
        if (Kind == 1) {
            char number[16];
            std::snprintf(number, sizeof number, "%2d", n);
            // Long texts widen the columns here, while the AC lines below cut them to a fixed
            // width.
            lines.push_back(std::string(number) + " | " + PadRight(name, 18) + " | " +
                            PadRight(type, 10) + " | " + Fixed("%8.4f", s.T) + " | " +
                            PadRight(contact, 14) + " | " + Fixed("%8.4f", s.dT));
        } else {
            lines.push_back(FormatFloatWidth(n, 3, 0) + "|" + FitToWidth(name, 20) + "|" +
                            FitToWidth(type, 13) + "|" + FormatFloatWidth(s.T, 9, 4) + "|" +
                            FitToWidth(contact, 17) + "|" + FormatFloatWidth(s.dT, 9, 4));
        }
    }
    return lines;
}

void TListRegimsGeneral::AddReport(TReportComment comment, const std::string& moduleName,
                                   TReportPages& pages, const TConfigGeneral& config) {
    auto page = std::make_unique<TFormReportRegim>();
    page->rlbNameModul->Text = moduleName;
    page->SetComment(comment);
    page->StampDateTime();
    // Without a preview page the report is still added, just with no picture drawn.
    if (Preview)
        DrawPoleToReportImage(*Preview, config, *page->rimDigram, kRegimPictureWidth,
                              kRegimPictureHeight);
    page->rmRegims->Lines = ReportLines(config);
    FillReportBinaryInputs(*page, config, &Trips);
    pages.push_back(std::move(page));
}

// ---- texts ----

std::string GetRegimeTypeName(const TGeneral* entry) {
    // A null entry fails all the casts and ends in the empty text, so callers need not test for
    // it.
    if (dynamic_cast<const TVectDiagram*>(entry)) return "Диаграмма";
    if (dynamic_cast<const TRegimGeneratorAC*>(entry)) return "Изменение AC";
    if (dynamic_cast<const TVectHarmonic*>(entry)) return "Гармоники";
    if (dynamic_cast<const TNameDigram*>(entry)) return "Цифрограммы";
    if (dynamic_cast<const TDiagramDirect*>(entry)) return "Постоянный";
    if (dynamic_cast<const TDataBeat*>(entry)) return "Качания";
    if (dynamic_cast<const TRegimGeneratorDC*>(entry)) return "Изменение DC";
    return {};
}

std::string GetContactText(int contact, const TConfigGeneral& config) {
    if (!ValidContact(contact)) return kNoContactText;
    // Contacts are stored from 0 and shown from 1: contact 0 reads "№1: " followed by its
    // configured name.
    return "№" + std::to_string(contact + 1) + ": " +
           config.BinaryIn[static_cast<size_t>(contact)].Name;
}
