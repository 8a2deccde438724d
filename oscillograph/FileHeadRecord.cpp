/*
 * Connects a record header to the reader of its format. ReadHead keeps the record without its
 * samples in info_, fills the channel table through the virtual TakeHeader and remembers the
 * warnings it shows. ReadSamples goes back to the file on each call and keeps nothing, while
 * ReadChannel and ReportData leave out the remembered warnings. ReadHead comes before ReadChannel,
 * which checks its index against the channel table.
 */
#include "oscillograph/FileHeadRecord.h"

#include <algorithm>
#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/readers/ReaderFiles.h"
#include "oscillograph/readers/RecordReaders.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

bool Flagged(const std::vector<bool>& channels, size_t i) {
    // An empty list means every channel; in a list that is not empty, a channel past its end
    // counts as not wanted.
    return channels.empty() || (i < channels.size() && channels[i]);
}

/// True when the record has a sample of one of the channels (all when none is flagged).
bool HasSamples(const TRecord& r, const std::vector<bool>& channels) {
    for (size_t i = 0; i < r.Channels.size(); ++i)
        if (Flagged(channels, i) && !r.TimesOf(i).empty()) return true;
    // A record without a channel table is judged by its common times alone.
    return r.Channels.empty() && !r.Times.empty();
}

/// True when one of the channels has a time axis: one sample, or times that differ.
bool HasTimes(const TRecord& r, const std::vector<bool>& channels) {
    for (size_t i = 0; i < r.Channels.size(); ++i) {
        if (!Flagged(channels, i)) continue;
        const MasReal& t = r.TimesOf(i);
        if (t.size() == 1) return true;
        // For an empty axis minmax_element returns the end iterator, so lo is tested before it is
        // dereferenced. Times 0, 0, 0 are no axis; 0, 0, 0.001 are one.
        const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
        if (lo != t.end() && *lo < *hi) return true;
    }
    return r.Channels.empty();
}

}  // namespace

TFileHeadRecord::TFileHeadRecord(int32_t format) : format_(format) {}

const IRecordReader* TFileHeadRecord::Reader() const {
    return ReaderOfFormat(format_);
}

void TFileHeadRecord::Assign(const TFileHeadGraph& Source) {
    TFileHeadGraph::Assign(Source);
    if (const auto* s = dynamic_cast<const TFileHeadRecord*>(&Source); s && s != this) {
        info_ = s->info_;
        headWarnings_ = s->headWarnings_;
    }
}

std::string TFileHeadRecord::WarningText(const std::vector<std::string>& warnings,
                                         const std::string& path) {
    std::string text = "Запись <" + ExtractFileName(path) + "> прочитана с замечаниями:";
    for (const std::string& w : warnings) text += "\n- " + w;
    return text;
}

bool TFileHeadRecord::Report(const TReadResult& result, const std::string& path) {
    if (!result.Ok()) {
        if (!result.Cancelled) ShowError(result.Error);
        return false;
    }
    if (!result.Warnings.empty()) ShowWarning(WarningText(result.Warnings, path));
    return true;
}

std::vector<std::string> TFileHeadRecord::NewWarnings(const TReadResult& result) const {
    std::vector<std::string> out;
    // Warnings are matched by their exact text: one that differs in a single number between the
    // header read and the data read counts as new.
    for (const std::string& w : result.Warnings)
        if (std::find(headWarnings_.begin(), headWarnings_.end(), w) == headWarnings_.end())
            out.push_back(w);
    return out;
}

bool TFileHeadRecord::ReportData(const TReadResult& result) const {
    if (!result.Ok()) return Report(result, Path());
    const std::vector<std::string> warnings = NewWarnings(result);
    if (!warnings.empty()) ShowWarning(WarningText(warnings, Path()));
    return true;
}

void TFileHeadRecord::ReadHead() {
    const IRecordReader* reader = Reader();
    // Without a reader the header keeps what it held before.
    if (!reader) return;
    TReadOptions options;
    options.HeaderOnly = true;
    TReadResult result = reader->Read(Path(), options);
    // Only the record is moved out of the result; its error and warnings are still needed by
    // Report at the end. A failed read stores an empty record, so TakeHeader clears the old
    // channel table before the message appears.
    info_ = result.Ok() ? std::move(result.Record) : TRecord{};
    headWarnings_ = result.Ok() ? result.Warnings : std::vector<std::string>{};
    warned_.clear();  // a new open tells the remarks on its data again
    TakeHeader(info_);
    Report(result, Path());
}

void TFileHeadRecord::TakeHeader(const TRecord& info) {
    RecordTitle = info.Title;
    FileType = info.FileType;
    AnalogCount = info.AnalogCount;
    DiscreteCount = info.DiscreteCount;
    // The reader counts in 64 bits, the header in 32: a count of 3000000000 is stored as
    // 2147483647 instead of wrapping to a negative number.
    SampleCount = static_cast<int32_t>(std::min<int64_t>(info.SampleCount, INT32_MAX));
    StartStamp = info.StartStamp;
    TriggerStamp = info.TriggerStamp;
    Origin = info.Origin;
    Channels.clear();
    Channels.reserve(info.Channels.size());
    for (size_t i = 0; i < info.Channels.size(); ++i) {
        const TRecordChannel& c = info.Channels[i];
        TData d;
        d.Selected = 0;
        d.Window = 1;
        d.Scale = 1.0;
        // The palette repeats when there are more channels than colours: with 8 colours channel 9
        // takes colour 1. It must hold at least one colour, since the remainder by zero is
        // undefined.
        d.Colour = ConfigGraph.ChannelColors[i % ConfigGraph.ChannelColors.size()];
        d.Name = c.Name;
        d.Kind = c.Kind;
        d.TimeShift = c.TimeShift;
        d.Factor = c.Factor;
        d.Labels = c.Labels;
        Channels.push_back(std::move(d));
    }
    ChannelCount = static_cast<int32_t>(Channels.size());
}

TReadResult TFileHeadRecord::ReadSamples(const std::vector<bool>& channels,
                                         const std::function<bool(double)>& progress) const {
    TReadResult result;
    const IRecordReader* reader = Reader();
    if (!reader) {
        result.Error = "Формат записи не поддерживается";
        return result;
    }
    TReadOptions options;
    options.Channels = channels;
    options.Progress = progress;
    if (!TellReadProgress(options, 0, result)) return result;  // the sign before the first byte
    try {
        result = reader->Read(Path(), options);
    } catch (const std::bad_alloc&) {
        result = {};
        result.Error = "Недостаточно памяти для чтения записи";
    }
    // The order picks the message: channels without any sample have no time axis either, so the
    // test for times comes second.
    if (result.Ok() && !HasSamples(result.Record, channels))
        result.Error = RecordWithoutSamplesText(ExtractFileName(Path()));
    else if (result.Ok() && !HasTimes(result.Record, channels))
        result.Error = RecordWithoutTimesText(ExtractFileName(Path()));
    return result;
}

void TFileHeadRecord::ReadChannel(int Index, MasReal& Times, MasReal& Values) {
    // An index outside the table returns quietly and leaves both arrays as they were, unlike a
    // failed read, which throws.
    if (Index < 0 || Index >= static_cast<int>(Channels.size())) return;
    // Flags this one channel only. Each call reads the file again, so for several channels one
    // ReadSamples call with all their flags saves passes over the data.
    std::vector<bool> wanted(Channels.size(), false);
    wanted[static_cast<size_t>(Index)] = true;
    TReadResult result = ReadSamples(wanted);
    if (!result.Ok()) throw ReadError(result.Error);
    // The callers read channel after channel: what is wrong with the data is said once.
    if (const std::vector<std::string> warnings = NewWarnings(result);
        !warnings.empty() && warned_ != Path()) {
        warned_ = Path();
        ShowWarning(WarningText(warnings, Path()));
    }
    const TRecord& r = result.Record;
    const size_t i = static_cast<size_t>(Index);
    // The file is read anew and may yield fewer channels than the header's table, so the index is
    // checked again before it is used.
    if (i >= r.Columns.size() || i >= r.Channels.size()) return;
    Times = r.TimesOf(i);
    r.Columns[i].ValuesInto(Values, r.Channels[i].A, r.Channels[i].B);
    // Gives each time exactly one value: 100 times with 98 values get two zeros at the end, and
    // surplus values are cut off.
    Values.resize(Times.size(), 0.0);
}
