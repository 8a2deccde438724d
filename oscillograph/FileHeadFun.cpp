/*
 * Turns the list of synthesised signals into a channel table. The table does not follow the list
 * by itself, so BuildChannels has to run again after signals change.
 */
#include "oscillograph/FileHeadFun.h"

#include <algorithm>

void TFileHeadFun::Assign(const TFileHeadGraph& Source) {
    TFileHeadGraph::Assign(Source);
    if (const auto* fun = dynamic_cast<const TFileHeadFun*>(&Source); fun && fun != this)
        Functions.insert(Functions.end(), fun->Functions.begin(), fun->Functions.end());
}

int TFileHeadFun::CountValid() const {
    return static_cast<int>(std::count_if(Functions.begin(), Functions.end(),
                                          [](const TFunctionData& f) { return f.Valid(); }));
}

void TFileHeadFun::BuildChannels() {
    Clear();
    for (const TFunctionData& f : Functions) {
        // Skipped signals leave no gap, so a channel's index is not its index in Functions: with
        // the second of three signals invalid, channel 1 is Functions[2].
        if (!f.Valid()) continue;
        TData ch;
        ch.Selected = 1;
        ch.Colour = f.Colour;
        ch.Name = f.Name;
        ch.Window = f.Window;
        ch.Scale = f.Scale;
        ch.TimeShift = f.TimeShift;
        Channels.push_back(std::move(ch));
    }
    ChannelCount = AnalogCount = static_cast<int32_t>(Channels.size());
}

TFileHeadFun& FileHeadFun() {
    static TFileHeadFun head;
    return head;
}
