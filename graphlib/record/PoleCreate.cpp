/*
 * Copies a shared template header into a new display, then hands each selected channel's arrays to
 * the next unfilled curve of its window, so the channels, the selected table and the curves must
 * agree in order.
 */
#include "graphlib/record/PoleCreate.h"

#include <algorithm>

TFileHeadCreate& CreateHead() {
    static TFileHeadCreate head;
    return head;
}

TPoleCreate::TPoleCreate(IPoleGraphHost* host) : TPoleGraph(host) {
    Kind = 1;
    SubKind = 1;
    SourceFormat = 255;
    auto head = std::make_unique<TFileHeadCreate>();
    head->Assign(CreateHead());
    Head = std::move(head);
}

void TPoleCreate::LoadData() {
    if (!Head || Head->CountSelected() == 0) return;
    Head->BuildSelectedChannels();
    BuildWindows(*Head, false);

    const MasData& sel = Head->SelectedChannels;
    // Curves already filled per window: channels with Window 1, 2, 1 go to curve 0, curve 0, then
    // curve 1 of the first window.
    std::vector<size_t> next(Windows.size(), 0);
    size_t k = 0;
    for (const TData& ch : Head->Channels) {
        if (!ch.Selected) continue;
        if (k >= sel.size()) break;
        // Window counts from 1; a 0 wraps to a huge index, which the next check skips.
        const size_t w = static_cast<size_t>(sel[k++].Window - 1);
        if (w >= Windows.size() || next[w] >= Windows[w]->Curves.size()) continue;
        TGraph& c = *Windows[w]->Curves[next[w]++];
        // The curve shares the channel's arrays; arrays of unequal length are cut to the
        // shorter, which takes a copy.
        const size_t n = std::min(ch.Times.size(), ch.Values.size());
        auto cut = [n](const TSharedReal& a) {
            return a.size() == n ? a : TSharedReal(a.begin(), a.begin() + static_cast<long>(n));
        };
        c.SetSamples(cut(ch.Times), cut(ch.Values));
    }
    // Cleared only now, because sel refers to this table throughout the loop.
    Head->SelectedChannels.clear();
}
