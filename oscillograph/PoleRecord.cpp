#include "oscillograph/PoleRecord.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "graphlib/files/SignalSelection.h"
#include "oscillograph/RecordFormats.h"
#include "platform/MessageService.h"

TSharedReal CurveValues(const TSampleColumn& column, double A, double B, size_t n) {
    // Block by block: each block of samples is converted and its extremes taken while it is
    // still in the cache, so that the samples are touched once. Samples the column lacks are 0.
    constexpr size_t kBlock = 64 * TMinMaxPyramid::kFirstBlock;
    MasReal values(n, 0.0);
    TMinMaxPyramid pyramid;
    pyramid.Begin(n);
    const size_t have = std::min(column.Size(), n);
    for (size_t s = 0; s < n; s += kBlock) {
        const size_t m = std::min(kBlock, n - s);
        if (s < have) column.ValuesInto(values.data() + s, s, std::min(m, have - s), A, B);
        pyramid.Add(values.data() + s, s, m);
    }
    pyramid.End();
    TSharedReal shared(std::move(values));
    shared.SetPyramid(std::move(pyramid));
    return shared;
}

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
        TSharedReal values;
        if (i < r.Columns.size() && i < r.Channels.size()) {
            values = CurveValues(r.Columns[i], r.Channels[i].A, r.Channels[i].B, times.size());
            r.Columns[i].Clear();  // the curve holds the samples from now on
        } else {
            values = MasReal(times.size(), 0.0);
        }
        c.SetSamples(times, std::move(values));
    }
    Head->SelectedChannels.clear();
    ClearFixedMarkers();  // a reload after the signals were edited marks the record once
    AddRecordMarkers(r);
    ApplyProcessing();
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
