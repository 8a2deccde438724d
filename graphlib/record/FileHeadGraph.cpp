/*
 * Copies, empties and condenses the header of a record. The Selected flags in Channels decide what
 * CountSelected counts and what BuildSelectedChannels puts into SelectedChannels, whose window
 * numbers then pass through RenumberWindows. That second table is a snapshot, so later changes to
 * Channels show in it only after another build.
 */
#include "graphlib/record/FileHeadGraph.h"

#include <algorithm>

#include "graphlib/config/ConfigGraph.h"

// The colour is read once, here; a later change in ConfigGraph does not reach this header.
TFileHeadGraph::TFileHeadGraph()
    : HodographColour(ConfigGraph.ChannelColors[0]), Zones(std::make_unique<TZonaData>()) {}

TFileHeadGraph::~TFileHeadGraph() = default;

void TFileHeadGraph::Assign(const TFileHeadGraph& Source) {
    // Without this, Channels.assign would get iterators into the very vector it is replacing,
    // which the standard library forbids.
    if (&Source == this) return;
    FileType = Source.FileType;
    RecordTitle = Source.RecordTitle;
    Folder = Source.Folder;
    FileName = Source.FileName;
    ChannelCount = Source.ChannelCount;
    AnalogCount = Source.AnalogCount;
    DiscreteCount = Source.DiscreteCount;

    // A count beyond the entries really there copies only what exists.
    const size_t n = std::min<size_t>(std::max(Source.ChannelCount, 0), Source.Channels.size());
    // A count of 5 over 3 entries copies 3; a negative count leaves the table empty.
    Channels.assign(Source.Channels.begin(), Source.Channels.begin() + static_cast<long>(n));

    SampleCount = Source.SampleCount;
    HodographX = Source.HodographX;
    HodographY = Source.HodographY;
    HodographColour = Source.HodographColour;
    StartStamp = Source.StartStamp;
    TriggerStamp = Source.TriggerStamp;
    Origin = Source.Origin;
    // The zones are copied into the own set, so that whoever holds it keeps a valid one.
    if (Source.Zones) {
        if (!Zones) Zones = std::make_unique<TZonaData>();
        Zones->Assign(*Source.Zones);
    }
}

void TFileHeadGraph::Clear() {
    Channels.clear();
    Folder.clear();
    FileName.clear();
    ChannelCount = 0;
    AnalogCount = 0;
    DiscreteCount = 0;
    SampleCount = 0;
    CommonTimes.clear();
    HodographX = -1;
    HodographY = -1;
    StartStamp = {};
    TriggerStamp = {};
    Origin = {};
}

int TFileHeadGraph::CountSelected() const {
    return static_cast<int>(std::count_if(Channels.begin(), Channels.end(),
                                          [](const TData& d) { return d.Selected != 0; }));
}

void RenumberWindows(std::vector<int32_t>& windows) {
    std::vector<int32_t> distinct;
    distinct.reserve(windows.size());
    for (int32_t& w : windows) {
        // Written back as well as collected, since the search below must find each number in
        // distinct.
        if (w < 1) w = 1;
        distinct.push_back(w);
    }
    // Both unique, which drops only adjacent repeats, and lower_bound need sorted numbers. With 7,
    // 0, 3, 7 distinct becomes 1, 3, 7 and the result is 3, 1, 2, 3.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int32_t& w : windows)
        w = static_cast<int32_t>(std::lower_bound(distinct.begin(), distinct.end(), w) -
                                 distinct.begin()) +
            1;
}

void TFileHeadGraph::BuildSelectedChannels() {
    if (CountSelected() == 0) return;
    SelectedChannels.clear();
    for (const TData& c : Channels) {
        if (!c.Selected) continue;
        // Times, Values and Factor keep their defaults, so an entry carries no samples.
        TData e;
        e.Selected = 0;
        e.Name = c.Name;
        e.Window = c.Window;
        e.Colour = c.Colour;
        e.Scale = c.Scale;
        e.TimeShift = c.TimeShift;
        e.Kind = c.Kind;
        e.Flag = c.Flag;
        e.Labels = c.Labels;
        SelectedChannels.push_back(std::move(e));
    }
    // Only the selected channels' numbers are ranked, so a window used solely by unselected ones
    // leaves no gap.
    std::vector<int32_t> windows;
    windows.reserve(SelectedChannels.size());
    for (const TData& e : SelectedChannels) windows.push_back(e.Window);
    RenumberWindows(windows);
    for (size_t i = 0; i < windows.size(); ++i) SelectedChannels[i].Window = windows[i];
}
