#include "oscillograph/PoleRecord.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "graphlib/files/SignalSelection.h"
#include "oscillograph/RecordFormats.h"
#include "platform/MessageService.h"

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
    if (!TFileHeadRecord::Report(result, RecordHead().Path())) {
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

    // The selected channels fill the curves of their windows in table order.
    const MasData& sel = Head->SelectedChannels;
    std::vector<size_t> next(Windows.size(), 0);
    size_t k = 0;
    for (size_t i = 0; i < Head->Channels.size() && k < sel.size(); ++i) {
        if (!Head->Channels[i].Selected) continue;
        const size_t w = static_cast<size_t>(sel[k++].Window - 1);
        if (w >= Windows.size() || next[w] >= Windows[w]->Curves.size()) continue;
        TGraph& c = *Windows[w]->Curves[next[w]++];
        MasReal values;
        if (i < r.Columns.size() && i < r.Channels.size()) {
            r.Columns[i].ValuesInto(values, r.Channels[i].A, r.Channels[i].B);
            r.Columns[i].Clear();  // the curve holds the samples from now on
        }
        const MasReal& times = r.TimesOf(i);
        values.resize(times.size(), 0.0);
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
