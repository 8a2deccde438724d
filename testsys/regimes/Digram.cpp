/*
 * Holds a regime of six waveforms, three voltages and three currents, from loading through display
 * and editing to playback, result and report. Waveforms enter from a data file, an object stream
 * or a channel of a record and stay in Data as time and value arrays. UpdateGraph copies them,
 * padded and limited, into the preview header, where a channel's Scale and TimeShift then apply on
 * top of the stored samples. Resample folds both into Data for saving, while PlayFrames does the
 * same on copies. Data is in primary units while the configuration's Primary is set; data files
 * and played frames are in secondary units.
 */
#include "testsys/regimes/Digram.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/ReportDigram.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/report/ReportResult.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr const char* kReadErrorText = "Ошибка чтения файла";
constexpr const char* kWriteErrorText = "Ошибка записи файла";

// Channels 0 to 2 are voltages and 3 to 5 currents; the ratios applied to stored and played values
// depend on this order.
constexpr bool IsVoltageChannel(int channel) {
    return channel < 3;
}

/// The transformer ratio of a channel in primary mode, else 1.
double PrimaryRatio(const TConfigGeneral& config, int channel) {
    // Loading a data file multiplies by this ratio, while saving one and playing divide by it, so
    // both directions have to take it from here.
    if (!config.Primary) return 1.0;
    return IsVoltageChannel(channel) ? config.KU : config.KI;
}

/// n times k x the sample period, k = 0 .. n-1.
MasReal SampleTimes(size_t n, double start = 0) {
    // Each time is computed from its index, not by adding the period repeatedly, so rounding
    // errors do not build up over a long record.
    MasReal t(n);
    for (size_t k = 0; k < n; ++k) t[k] = start + static_cast<double>(k) * DeviceSamplePeriod;
    return t;
}

/// The display channel i of a preview header, or null.
TData* DisplayChannel(TFileHeadGraph* head, int i) {
    if (!head || i < 0 || static_cast<size_t>(i) >= head->Channels.size()) return nullptr;
    return &head->Channels[static_cast<size_t>(i)];
}

/// One display channel of a regime with data, padded with zeros to the common span and
/// limited to the channel's peak in the display's scale.
void FillDisplayChannel(TData& d, const MasReal& times, const MasReal& values, double start,
                        double end, double limit) {
    // The arrays may differ in length, and only complete pairs are kept. front() and back() below
    // need at least one pair, so the caller has to keep channels without samples out.
    const size_t n = std::min(times.size(), values.size());
    d.Times.assign(times.begin(), times.begin() + static_cast<long>(n));
    d.Values.assign(values.begin(), values.begin() + static_cast<long>(n));
    const double shift = d.TimeShift;
    const double first = d.Times.front(), last = d.Times.back();
    // start and end are in displayed time, while samples are stored unshifted, so the shift is
    // taken off again. Two zero points are added: one at the last sample's time for a vertical
    // drop, one at the end. With last = 0.5, shift = 0.1 and end = 1.0, the gap is 0.4 and the
    // points go to 0.5 and 0.9, the latter shown at 1.0.
    if (end - last - shift > kDigramEndTolerance) {
        d.Times.insert(d.Times.end(), {last, end - shift});
        d.Values.insert(d.Values.end(), {0.0, 0.0});
    }
    if (first + shift - start > kDigramEndTolerance) {
        d.Times.insert(d.Times.begin(), {start - shift, first});
        d.Values.insert(d.Values.begin(), {0.0, 0.0});
    }
    // The limit is compared with the value as displayed, so with a limit of 0 or more a zero Scale
    // cannot reach the division below.
    const double scale = d.Scale;
    for (double& v : d.Values.Edit())
        if (std::fabs(v) * std::fabs(scale) > limit) {
            const double s = (v < 0) != (scale < 0) ? -1.0 : 1.0;
            v = limit * s / std::fabs(scale);
        }
}

/// Rebuilds a preview from its header and lays it out.
void RebuildPreview(TPoleCreate& preview, bool resetZoom) {
    preview.ClearWindows();
    preview.LoadData();
    if (resetZoom)
        preview.SetFullXRange();
    else
        preview.ApplyXRange();
    preview.Arrange();
}

}  // namespace

const TDataFileHeader& DigramFileHeader() {
    // Built once and used both for writing and for the exact match on reading, so changing any of
    // these strings makes existing files unrecognised.
    static const TDataFileHeader header =
        TDataFileHeader::Make("OGR", "V2.0", "File of oscylograms", "DUZU regimes");
    return header;
}

TOutputPeakLimits OutputPeakLimits(const TConfigGeneral& config, bool secondary) {
    // The configured maxima are effective values in secondary units. In primary mode they are
    // raised by the ratio, and the factor of root two turns them into peaks. A maximum of 100 with
    // KU = 10 gives 1414.2, or 141.4 when secondary is set.
    TOutputPeakLimits l{config.RangeAC.URange.Max, config.RangeAC.IRange.Max};
    if (config.Primary && !secondary) {
        l.Voltage *= config.KU;
        l.Current *= config.KI;
    }
    l.Voltage *= kSqrt2;
    l.Current *= kSqrt2;
    return l;
}

double LimitToPeak(double value, double limit) {
    // Expects a limit of 0 or more. A NaN fails the comparison and passes through unchanged.
    if (std::fabs(value) > limit) return value < 0 ? -limit : limit;
    return value;
}

// Two kinds of failure are kept apart: a short file or a different header gives nullopt, meaning
// another kind of file, while a body that breaks off after a matching header throws a ReadError
// naming the path.
std::optional<TDigramFile> ParseDigramFile(const Bytes& data, const std::string& path) {
    if (data.size() < kDataFileHeaderSize) return std::nullopt;
    TDataFileHeader header;
    std::copy_n(data.begin(), kDataFileHeaderSize, header.Bytes.begin());
    if (!HeaderMatchesExact(header, DigramFileHeader())) return std::nullopt;
    try {
        ByteReader r(data);
        r.Skip(kDataFileHeaderSize);
        TDigramFile file;
        file.Name = ReadFileString(r);
        for (int i = 0; i < kDigramChannelCount; ++i) {
            file.Names[static_cast<size_t>(i)] = ReadFileString(r);
            const int32_t n = r.Count(sizeof(double));
            MasReal& v = file.Values[static_cast<size_t>(i)];
            // The count is raised to 0 before use, because a negative one cast to size_t would
            // become a huge size.
            v.resize(static_cast<size_t>(std::max(n, 0)));
            for (double& x : v) {
                x = r.F64();
                // NaN and infinity become 0 here, since a NaN would slip past the peak limits,
                // whose comparisons are false for it.
                if (!std::isfinite(x)) x = 0;
            }
        }
        return file;
    } catch (const ReadError&) {
        throw ReadError(FileErrorText(kReadErrorText, path));
    }
}

std::optional<TDigramFile> ReadDigramFile(const std::string& path) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path);
    } catch (const FileOpenError&) {
        throw ReadError(FileErrorText(kReadErrorText, path));
    }
    // The caller gets the same nullopt here as for a header that does not match; only a failed
    // open or a damaged body throws.
    if (!data) return std::nullopt;
    return ParseDigramFile(*data, path);
}

// ---- TDataDigram ------------------------------------------------------------------------

void TDataDigram::Clear() {
    for (auto& n : Names) n.clear();
    EndTime = StartTime = 0;
    for (auto& t : Times) t.clear();
    for (auto& v : Values) v.clear();
}

void TDataDigram::CalcTimeSpan(const TFileHeadGraph* head) {
    // Start values from which the first channel with data takes over. If none has data, StartTime
    // stays huge and EndTime next to zero, so end - start is negative and the callers' tests see
    // an empty span.
    EndTime = std::numeric_limits<double>::denorm_min();
    StartTime = 1.7e308;
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (IsEmpty(i) || Times[k].empty()) continue;
        // The cast only lets the shared lookup be used; the header is read, not changed. Without a
        // header the shift counts as 0.
        const TData* d = DisplayChannel(const_cast<TFileHeadGraph*>(head), i);
        const double shift = d ? d->TimeShift : 0.0;
        EndTime = std::max(EndTime, Times[k].back() + shift);
        StartTime = std::min(StartTime, Times[k].front() + shift);
    }
}

void TDataDigram::Resample(TFileHeadGraph& head, double start, double end) {
    // Written as a negation so that a NaN end is refused too.
    if (!(end > 0)) return;
    for (int i = 0; i < kDigramChannelCount; ++i) {
        if (IsEmpty(i)) continue;
        const auto k = static_cast<size_t>(i);
        MasReal& t = Times[k];
        MasReal& v = Values[k];
        if (TData* d = DisplayChannel(&head, i)) {
            // Scale and shift are worked into the samples and then reset to 1 and 0; otherwise the
            // next display or playback would apply them a second time.
            if (d->Scale != 1.0) {
                for (double& x : v) x *= d->Scale;
                d->Scale = 1.0;
            }
            if (d->TimeShift != 0) {
                for (double& x : t) x += d->TimeShift;
                d->TimeShift = 0;
            }
        }
        // The test set plays the waveform: where a channel has no data it stays silent rather
        // than holding its last instantaneous value as a constant output.
        MasReal gridTimes, gridValues;
        ResampleSignal(t, v, start, end, DeviceSamplePeriod, 0, 1, gridTimes, gridValues,
                       TResampleOutside::Zero);
        v = std::move(gridValues);
        // The grid's own times are dropped and the samples are numbered from 0, so the chosen
        // section begins at time 0 afterwards. Data files hold no times, and loading rebuilds them
        // in the same way.
        t = SampleTimes(v.size());
    }
}

// ---- TDigram ------------------------------------------------------------------------------

void TDigram::UpdateGraph(const TConfigGeneral& config, bool resetZoom) {
    if (!Preview || !Preview->Head) return;
    TFileHeadGraph& head = *Preview->Head;
    // The span comes first, because padding brings all channels to it. Apart from the span, Data
    // is left alone: limiting and padding touch only the copies in the header.
    Data.CalcTimeSpan(&head);
    const TOutputPeakLimits limits = OutputPeakLimits(config);
    const double start = Data.StartTime, end = Data.EndTime;
    for (int i = 0; i < kDigramChannelCount; ++i) {
        TData* d = DisplayChannel(&head, i);
        // Channels are looked up by index, so once one is absent the later ones are absent as
        // well.
        if (!d) break;
        const auto k = static_cast<size_t>(i);
        // Without a usable span a channel gets two zero points instead of empty arrays; a channel
        // without data in a valid span becomes a zero line.
        if (!(end - start > 0)) {
            d->Times = {0, 0};
            d->Values = {0, 0};
        } else if (Data.IsEmpty(i) || Data.Times[k].empty()) {
            d->Times = {start, end};
            d->Values = {0, 0};
        } else {
            FillDisplayChannel(*d, Data.Times[k], Data.Values[k], start, end, limits.ForChannel(i));
        }
    }
    RebuildPreview(*Preview, resetZoom);
}

void TDigram::SwitchPrimarySecondary(const TConfigGeneral& config) {
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const double ratio = IsVoltageChannel(i) ? config.KU : config.KI;
        // Primary must already hold the new mode when this is called. With KU = 100, switching to
        // primary turns 1.5 into 150, and switching back multiplies by 0.01. A second call without
        // a mode change would scale the values again.
        const double factor = config.Primary ? ratio : 1.0 / ratio;
        for (double& v : Data.Values[static_cast<size_t>(i)]) v *= factor;
    }
    // Only the units changed, not the times, so the zoom is kept.
    UpdateGraph(config, false);
}

void TDigram::Write(ByteWriter& f) const {
    WriteFileString(f, FileName);
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        WriteFileString(f, Data.Names[k]);
        const MasReal& t = Data.Times[k];
        const MasReal& v = Data.Values[k];
        // The stream holds time and value pairs in the units Data has now, unlike the data file,
        // which holds bare values in secondary units. The value count rules, and a value without a
        // time gets time 0.
        f.I32(static_cast<int32_t>(v.size()));
        for (size_t j = 0; j < v.size(); ++j) {
            f.F64(j < t.size() ? t[j] : 0.0);
            f.F64(v[j]);
        }
    }
    if (Preview) {
        WriteResultPoleSettings(f, *Preview);
        return;
    }
    // Without a page the settings of a fresh preview are stored.
    TPoleCreate pole;
    // The fresh header needs its six named channels before the settings are written. Read skips a
    // block of fixed size when it has no page, so this block must be as long as the one written
    // from a real preview.
    TFileHeadGraph& head = *pole.Head;
    head.Clear();
    head.AnalogCount = head.ChannelCount = kDigramChannelCount;
    head.Channels.assign(kDigramChannelCount, TData{});
    NameResultChannels(head);
    WriteResultPoleSettings(f, pole);
}

void TDigram::Read(ByteReader& f) {
    // Name and channels are read into locals, so a ReadError leaves FileName and Data as they
    // were.
    std::string name = ReadFileString(f);
    TDataDigram data;
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        data.Names[k] = ReadFileString(f);
        // Each sample takes 16 bytes, a time and a value.
        const auto n = static_cast<size_t>(std::max(f.Count(2 * sizeof(double)), 0));
        data.Times[k].resize(n);
        data.Values[k].resize(n);
        for (size_t j = 0; j < n; ++j) {
            data.Times[k][j] = f.F64();
            data.Values[k][j] = f.F64();
        }
    }
    if (Preview)
        ReadResultPoleSettings(f, *Preview);
    else
        f.Skip(kResultPoleSettingsSize);
    // The graph is not rebuilt here; the new data shows after the next UpdateGraph.
    FileName = std::move(name);
    Data = std::move(data);
}

Bytes TDigram::DataFileBytes(const TConfigGeneral& config) const {
    ByteWriter w;
    // This sum only sizes the buffer. The 8 per channel stands for the name length and the sample
    // count, 4 bytes each.
    size_t size = kDataFileHeaderSize + 4 + FileName.size();
    for (int i = 0; i < kDigramChannelCount; ++i)
        size += 8 + Data.Names[static_cast<size_t>(i)].size() +
                8 * Data.Values[static_cast<size_t>(i)].size();
    w.Reserve(size);
    w.Raw(DigramFileHeader().Bytes.data(), kDataFileHeaderSize);
    WriteFileString(w, FileName);
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        WriteFileString(w, Data.Names[k]);
        const double ratio = PrimaryRatio(config, i);
        w.I32(static_cast<int32_t>(Data.Values[k].size()));
        // Only values are written, so sample k is taken to lie at k sample periods when the file
        // is loaded; Data should be on that grid beforehand, as SaveDataFile ensures. With KU =
        // 100 in primary mode, 150 is stored as 1.5.
        for (double v : Data.Values[k]) w.F64(ratio != 1.0 ? v / ratio : v);
    }
    return w.Take();
}

void TDigram::SaveDataFile(const std::string& path, const TConfigGeneral& config) {
    if (!Preview || !Preview->Head || !(Preview->XEnd > 0)) return;
    // The error is held back until the preview has been rebuilt and the busy cursor is gone.
    // Resampling has already changed Data by then, so the graph must be refreshed even if writing
    // failed.
    std::optional<WriteError> failed;
    {
        BusyCursor busy;
        // Saving narrows the regime in memory as well: Data keeps just the section between XStart
        // and XEnd, on the device grid.
        Data.Resample(*Preview->Head, Preview->XStart, Preview->XEnd);
        try {
            WriteFileAtomic(path, DataFileBytes(config));
        } catch (const WriteError& e) {
            failed = e;
        }
        UpdateGraph(config, true);
    }
    if (failed) throw WriteError(FileErrorText(kWriteErrorText, path), failed->Reason);
}

bool TDigram::LoadDataFile(const std::string& path, const TConfigGeneral& config) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path);
    } catch (const FileOpenError&) {
        throw ReadError(FileErrorText(kReadErrorText, path));
    }
    if (!data) return false;
    return LoadDataBytes(*data, path, config);
}

bool TDigram::LoadDataBytes(const Bytes& data, const std::string& path,
                            const TConfigGeneral& config) {
    std::optional<TDigramFile> file = ParseDigramFile(data, path);
    // Up to here nothing has been changed, so a foreign or damaged file leaves the present regime
    // intact.
    if (!file) return false;
    FileName = std::move(file->Name);
    Data.Clear();
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        const double ratio = PrimaryRatio(config, i);
        Data.Names[k] = std::move(file->Names[k]);
        Data.Values[k] = std::move(file->Values[k]);
        if (ratio != 1.0)
            for (double& v : Data.Values[k]) v *= ratio;
        // Every channel gets times of its own length, so that times and values always pair.
        Data.Times[k] = SampleTimes(Data.Values[k].size());
    }
    if (Preview && Preview->Head) NameResultChannels(*Preview->Head);
    UpdateGraph(config, true);
    return true;
}

void TDigram::SetChannelFromRecord(int channel, TFileHeadGraph* head, int index,
                                   const TConfigGeneral& config) {
    if (channel < 0 || channel >= kDigramChannelCount) return;
    const auto k = static_cast<size_t>(channel);
    std::string name;
    MasReal times, values;
    // Without a valid source channel the locals stay empty, and the assignments below then clear
    // the target channel together with its name.
    if (head && index >= 0 && static_cast<size_t>(index) < head->Channels.size()) {
        name = head->Channels[static_cast<size_t>(index)].Name;
        head->ReadChannel(index, times, values);
        const size_t n = std::min(times.size(), values.size());
        times.resize(n);
        values.resize(n);
    }
    Data.Names[k] = std::move(name);
    Data.Times[k] = std::move(times);
    Data.Values[k] = std::move(values);
    UpdateGraph(config, true);
}

Bytes TDigram::PlayFrames(const TConfigGeneral& config) const {
    TFileHeadGraph* head = Preview ? Preview->Head.get() : nullptr;
    double start = 0, end = 0;
    // The section visible in the preview is what gets played; without a usable one, the whole span
    // of the data is taken.
    if (Preview && Preview->XEnd > Preview->XStart) {
        start = Preview->XStart;
        end = Preview->XEnd;
    } else {
        // CalcTimeSpan stores its result in the object, so it runs on a copy to keep this method
        // const.
        TDataDigram span = Data;
        span.CalcTimeSpan(head);
        start = span.StartTime;
        end = span.EndTime;
    }
    if (!(end > start)) return {};
    TDigramFile file;
    file.Name = FileName;
    for (int i = 0; i < kDigramChannelCount; ++i) {
        // A channel without data stays empty in the file structure passed on to SamplesOf.
        if (Data.IsEmpty(i)) continue;
        const auto k = static_cast<size_t>(i);
        MasReal t = Data.Times[k], v = Data.Values[k];
        if (const TData* d = DisplayChannel(head, i)) {
            // The same steps as in Resample, but on copies: playing must not alter Data or reset
            // the channel's Scale and TimeShift.
            for (double& x : v) x *= d->Scale;
            for (double& x : t) x += d->TimeShift;
        }
        MasReal gridTimes, gridValues;
        ResampleSignal(t, v, start, end, DeviceSamplePeriod, 0, 1, gridTimes, gridValues,
                       TResampleOutside::Zero);
        const double ratio = PrimaryRatio(config, i);
        if (ratio != 1.0)
            for (double& x : gridValues) x /= ratio;
        // Divided by the ratio, the samples are in the same secondary units as those of a parsed
        // data file.
        file.Values[k] = std::move(gridValues);
    }
    TDigramSamples samples;
    MasReal times;
    TNameDigram::SamplesOf(std::move(file), config, true, samples, times, 0);
    Bytes frames;
    TNameDigram::PackFrames(frames, samples);
    return frames;
}

void TDigram::FillResult(const TConfigGeneral& config, TDataResult& result) {
    if (result.Display) result.Display->ClearFixedMarkers();
    result.Clear();
    const TOutputPeakLimits limits = OutputPeakLimits(config);
    for (int i = 0; i < kDigramChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        const MasReal& t = Data.Times[k];
        const MasReal& v = Data.Values[k];
        const size_t n = std::min(t.size(), v.size());
        TMasCoord& out = result.Coords[k];
        out.resize(n);
        // Limited in the units Data is in, since the limits follow the same Primary setting; Data
        // itself keeps the unlimited values.
        for (size_t j = 0; j < n; ++j) out[j] = {t[j], LimitToPeak(v[j], limits.ForChannel(i))};
    }
    // Runs after the coordinates are filled, because Clear has emptied the result and the
    // effective values are derived from the new curves.
    result.CalcEffectiveValues();
    result.BuildBinaryResults(config, &Trips);
    result.ShowResultGraph(true, true);
}

void TDigram::AddReport(TReportComment comment, const std::string& moduleName,
                        TReportPages& reports, const TConfigGeneral& config) {
    auto page = std::make_unique<TFormReportDigram>();
    page->rlbNameModul->Text = moduleName;
    page->SetComment(comment);
    page->StampDateTime();
    // Without a preview the page is still added, just without its picture.
    if (Preview)
        DrawPoleToReportImage(*Preview, config, *page->rimDigram, kDigramPictureWidth,
                              kDigramPictureHeight);
    FillReportBinaryInputs(*page, config, &Trips);
    reports.push_back(std::move(page));
}
