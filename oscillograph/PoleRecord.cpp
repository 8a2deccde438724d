#include "oscillograph/PoleRecord.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "graphlib/files/SignalSelection.h"
#include "oscillograph/RecordFormats.h"
#include "platform/MessageService.h"

namespace {

/// The values of a curve of n samples from a record's column: the column itself (value =
/// A * stored + B), or, for a column that lacks samples, its values as doubles with 0 for those
/// it lacks.
TCurveValues CurveValues(TSampleColumn& column, double A, double B, size_t n) {
    if (column.Size() >= n) return TCurveValues(std::move(column), A, B);
    MasReal values(n, 0.0);
    column.ValuesInto(values.data(), 0, column.Size(), A, B);
    column.Clear();
    return values;
}

}  // namespace

TPoleRecord::TPoleRecord(IPoleGraphHost* host, int32_t format, const TFileHeadRecord& head)
    : TPoleGraph(host) {
    Kind = 1;
    SubKind = 1;
    SourceFormat = format;
    Head = NewFormatHead(format);
    Head->Assign(head);
}

void TPoleRecord::LoadData() {
    if (!Head || Head->CountSelected() == 0) {
        ShowError(kNoSelectedSignalsText);
        return;
    }
    Head->BuildSelectedChannels();
    std::vector<bool> wanted(Head->Channels.size(), false);
    for (size_t i = 0; i < Head->Channels.size(); ++i) wanted[i] = Head->Channels[i].Selected != 0;
    TReadResult result = RecordHead().ReadSamples(wanted, Progress);
    if (!RecordHead().ReportData(result)) {
        ClearWindows();
        Head->SelectedChannels.clear();
        return;
    }
    TRecord& r = result.Record;
    TimeGrain = r.TimeGrain;
    size_t samples = r.Times.size();  // the longest of the curves when channels have own times
    for (size_t i = 0; i < Head->Channels.size(); ++i)
        if (Head->Channels[i].Selected) samples = std::max(samples, r.TimesOf(i).size());
    Head->SampleCount = static_cast<int32_t>(std::min<size_t>(samples, INT32_MAX));
    BuildWindows(*Head, false);

    // The selected channels fill the curves of their windows in table order. The curves of one
    // time base share one array of times: the record's common times are taken over, a group's
    // own times copied once for all its channels.
    std::map<const MasReal*, TSharedReal> timeBases;
    auto timesOf = [&](size_t i) -> const TSharedReal& {
        const MasReal* t = &r.TimesOf(i);
        auto it = timeBases.find(t);
        if (it == timeBases.end())
            it = timeBases
                     .emplace(t, t == &r.Times ? TSharedReal(std::move(r.Times)) : TSharedReal(*t))
                     .first;
        return it->second;
    };
    const MasData& sel = Head->SelectedChannels;
    std::vector<size_t> next(Windows.size(), 0);
    size_t k = 0;
    for (size_t i = 0; i < Head->Channels.size() && k < sel.size(); ++i) {
        if (!Head->Channels[i].Selected) continue;
        const size_t w = static_cast<size_t>(sel[k++].Window - 1);
        if (w >= Windows.size() || next[w] >= Windows[w]->Curves.size()) continue;
        TGraph& c = *Windows[w]->Curves[next[w]++];
        const TSharedReal& times = timesOf(i);
        // The curve takes the samples over as the reader keeps them.
        TCurveValues values;
        if (i < r.Columns.size() && i < r.Channels.size())
            values = CurveValues(r.Columns[i], r.Channels[i].A, r.Channels[i].B, times.size());
        else
            values = MasReal(times.size(), 0.0);
        c.SetSamples(times, std::move(values));
    }
    Head->SelectedChannels.clear();
    ClearFixedMarkers();  // a reload after the signals were edited marks the record once
    AddRecordMarkers(r);
    ApplyProcessing();
    PrepareCurveRanges();
}

void TPoleRecord::AddRecordMarkers(const TRecord& record) {
    if (!record.HasTrigger) return;
    TriggerTime = record.TriggerOffset;
    auto marker = std::make_unique<TDataMarker>(0);
    marker->Number = 0;
    marker->Time = TriggerTime;
    FixedMarkers.push_back(std::move(marker));
}

void TPoleRecord::ApplyProcessing() {
    ApplyZeroCorrection();
    ApplyDigitalFilter();
    ApplySpline();
    CalcEffectiveValues();
}
