/*
 * Turns the evaluated signals of the synthesis list into curves. The constructor copies the
 * program's list into the display's own header, and LoadData lays out the windows from that copy.
 * Signals and selected channels are matched purely by order, so the selected channels must follow
 * the sequence of the valid signals.
 */
#include "oscillograph/PoleFun.h"

TPoleFun::TPoleFun(IPoleGraphHost* host) : TPoleGraph(host) {
    Kind = 1;
    SubKind = 1;
    SourceFormat = kSynthesisSourceFormat;
    auto head = std::make_unique<TFileHeadFun>();
    head->Assign(FileHeadFun());
    Head = std::move(head);
}

void TPoleFun::LoadData() {
    TFileHeadFun& head = FunHead();
    if (head.CountValid() == 0 || head.CountSelected() == 0) return;
    head.BuildSelectedChannels();
    BuildWindows(head, false);
    // The j-th signal shown fills the next free curve of the j-th selected channel's window.
    const MasData& sel = head.SelectedChannels;
    std::vector<size_t> next(Windows.size(), 0);
    size_t j = 0;
    for (const TFunctionData& f : head.Functions) {
        if (!f.Valid()) continue;
        if (j >= sel.size()) break;
        // Window counts from 1; a 0 becomes a huge unsigned index, which the next test rejects.
        const size_t w = static_cast<size_t>(sel[j++].Window - 1);
        if (w >= Windows.size() || next[w] >= Windows[w]->Curves.size()) continue;
        Windows[w]->Curves[next[w]++]->SetSamples(f.Times, f.Values);
    }
    head.SelectedChannels.clear();
    bool sameTimes = true, evenStep = true;
    CheckTimeArrays(sameTimes, evenStep);
    if (!sameTimes) Config.AxisX.TicksAtSamples = false;
}

std::string TPoleFun::GetFormulaList() const {
    std::string list;
    int n = 0;
    for (const TFunctionData& f : FunHead().Functions)
        if (f.Valid()) list += "  " + std::to_string(++n) + ". " + f.Formula;
    return list;
}
