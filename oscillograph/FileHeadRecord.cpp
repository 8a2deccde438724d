#include "oscillograph/FileHeadRecord.h"

#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/readers/RecordReaders.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

TFileHeadRecord::TFileHeadRecord(int32_t format) : format_(format) {}

const IRecordReader* TFileHeadRecord::Reader() const {
    return ReaderOfFormat(format_);
}

void TFileHeadRecord::Assign(const TFileHeadGraph& Source) {
    TFileHeadGraph::Assign(Source);
    if (const auto* s = dynamic_cast<const TFileHeadRecord*>(&Source); s && s != this)
        info_ = s->info_;
}

std::string TFileHeadRecord::WarningText(const TReadResult& result, const std::string& path) {
    std::string text = "Запись <" + ExtractFileName(path) + "> прочитана с замечаниями:";
    for (const std::string& w : result.Warnings) text += "\n- " + w;
    return text;
}

bool TFileHeadRecord::Report(const TReadResult& result, const std::string& path) {
    if (!result.Ok()) {
        if (!result.Cancelled) ShowError(result.Error);
        return false;
    }
    if (!result.Warnings.empty()) ShowWarning(WarningText(result, path));
    return true;
}

void TFileHeadRecord::ReadHead() {
    const IRecordReader* reader = Reader();
    if (!reader) return;
    TReadOptions options;
    options.HeaderOnly = true;
    TReadResult result = reader->Read(Path(), options);
    info_ = std::move(result.Record);
    TakeHeader(info_);
    Report(result, Path());
}

void TFileHeadRecord::TakeHeader(const TRecord& info) {
    RecordTitle = info.Title;
    FileType = info.FileType;
    AnalogCount = info.AnalogCount;
    DiscreteCount = info.DiscreteCount;
    SampleCount = static_cast<int32_t>(std::min<int64_t>(info.SampleCount, INT32_MAX));
    Channels.clear();
    Channels.reserve(info.Channels.size());
    for (size_t i = 0; i < info.Channels.size(); ++i) {
        const TRecordChannel& c = info.Channels[i];
        TData d;
        d.Selected = 0;
        d.Window = 1;
        d.Scale = 1.0;
        d.Colour = ConfigGraph.ChannelColors[i % ConfigGraph.ChannelColors.size()];
        d.Name = c.Name;
        d.Kind = c.Kind;
        d.TimeShift = c.TimeShift;
        d.Factor = c.Factor;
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
    try {
        return reader->Read(Path(), options);
    } catch (const std::bad_alloc&) {
        result.Error = "Недостаточно памяти для чтения записи";
    }
    return result;
}

void TFileHeadRecord::ReadChannel(int Index, MasReal& Times, MasReal& Values) {
    if (Index < 0 || Index >= static_cast<int>(Channels.size())) return;
    std::vector<bool> wanted(Channels.size(), false);
    wanted[static_cast<size_t>(Index)] = true;
    TReadResult result = ReadSamples(wanted);
    if (!result.Ok()) throw ReadError(result.Error);
    // The callers read channel after channel: what is wrong with the data is said once.
    if (!result.Warnings.empty() && warned_ != Path()) {
        warned_ = Path();
        ShowWarning(WarningText(result, Path()));
    }
    const TRecord& r = result.Record;
    const size_t i = static_cast<size_t>(Index);
    if (i >= r.Columns.size() || i >= r.Channels.size()) return;
    Times = r.TimesOf(i);
    r.Columns[i].ValuesInto(Values, r.Channels[i].A, r.Channels[i].B);
    Values.resize(Times.size(), 0.0);
}
