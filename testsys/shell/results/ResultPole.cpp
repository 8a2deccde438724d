/*
 * Builds the channel table of the in-memory header behind the result displays, and creates,
 * recolours and saves the settings of those displays. InitResultHead sizes the table that
 * CreateHead returns and NameResultChannels fills it; CreateResultPole then loads a display from
 * that header. The table holds the analog channels first and the discrete ones after them, an
 * order that the naming and recolouring both rely on. WriteResultPoleSettings and
 * ReadResultPoleSettings walk one fixed byte layout, so a change to either needs the same change
 * in the other.
 */
#include "testsys/shell/results/ResultPole.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr int kSignalCount = 6;
constexpr int kNamedAnalog = 12;
constexpr const char* kAnalogNames[kNamedAnalog] = {"ua", "ub", "uc", "ia", "ib", "ic",
                                                    "Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
constexpr int32_t kBinaryWindow = 3;
constexpr int kInputColorBase = 6;
constexpr int kOutputColorBase = 14;

/// The settings of one of the six channels as the block holds them.
struct TChannelSettings {
    bool Selected = false;
    TColor Colour = 0;
    int32_t Window = 0;
    double Scale = 0;
    double TimeShift = 0;
};

// The two samples per channel agree with the SampleCount of 2 that NameResultChannels sets.
void SetCommon(TData& d) {
    d.Scale = 1.0;
    d.TimeShift = 0;
    d.Times.assign(2, 0.0);
    d.Values.assign(2, 0.0);
}

}  // namespace

void NameResultChannels(TFileHeadGraph& Head) {
    const int size = static_cast<int>(Head.Channels.size());
    // The analog count is cut first and the discrete channels get what is left, so no index passes
    // the table: with 10 channels, 6 analog and 8 discrete, only 4 discrete ones are filled.
    const int analog = std::clamp(Head.AnalogCount, 0, size);
    const int discrete = std::clamp(Head.DiscreteCount, 0, size - analog);
    for (int k = 0; k < analog; ++k) {
        TData& d = Head.Channels[k];
        if (k < kNamedAnalog) {
            d.Name = kAnalogNames[k];
            // The remainder pairs an effective channel with its instantaneous one: k = 10 (Ib)
            // gives 4, so it takes the colour of ib and, as 4 is not below 3, window 2.
            d.Colour = Settings.DisplayColors[k % kSignalCount];
            d.Window = (k % kSignalCount) < 3 ? 1 : 2;
            d.Kind = 0;
            d.Selected = k < kSignalCount ? 1 : 0;
        }
        SetCommon(d);
    }
    for (int j = 0; j < discrete; ++j) {
        TData& d = Head.Channels[analog + j];
        d.Name.clear();
        d.Colour = clLime;
        d.Window = kBinaryWindow;
        d.Kind = 1;
        d.Selected = 1;
        SetCommon(d);
    }
    Head.SampleCount = 2;
}

void InitResultHead(int AnalogCount, int BinaryCount) {
    AnalogCount = std::max(AnalogCount, 0);
    BinaryCount = std::max(BinaryCount, 0);
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.RecordTitle = kResultHeadTitle;
    head.AnalogCount = AnalogCount;
    head.DiscreteCount = BinaryCount;
    head.ChannelCount = AnalogCount + BinaryCount;
    // The table must have its full size before the naming, which cuts its counts to the channels
    // present.
    head.Channels.assign(static_cast<size_t>(head.ChannelCount), TData{});
    NameResultChannels(head);
}

// The display is loaded from the shared header as it stands, so a caller that needs a certain
// layout runs InitResultHead first. The caller owns the result.
std::unique_ptr<TPoleCreate> CreateResultPole(IPoleGraphHost* host) {
    auto pole = std::make_unique<TPoleCreate>(host);
    pole->BorderDragEnabled = false;
    pole->Config = ConfigGraph;
    pole->LoadData();
    pole->ApplyXRange();
    pole->Arrange();
    return pole;
}

void ApplyResultPoleColors(TPoleGraph& Pole, const TConfigGeneral& Config, bool ForReport) {
    if (!Pole.Head) return;
    const TSignalColors& colors = ForReport ? Settings.ReportColors : Settings.DisplayColors;
    MasData& ch = Pole.Head->Channels;
    const int size = static_cast<int>(ch.size());
    // With fewer than six channels no colour changes, but the display is still rebuilt below.
    if (size >= kSignalCount) {
        const int analog = std::clamp(Pole.Head->AnalogCount, 0, size);
        for (int k = 0; k < kSignalCount; ++k) ch[k].Colour = colors[k];
        if (analog >= kNamedAnalog)
            for (int k = 0; k < kSignalCount; ++k) ch[k + kSignalCount].Colour = colors[k];
        // The table has no entries for disabled contacts, so next moves on only for enabled ones.
        // With 6 analog channels, inputs 2 and 5 and output 1 enabled, channels 6, 7 and 8 take
        // colours 7, 10 and 14.
        int next = analog;
        for (int i = 0; i < 8 && next < size; ++i)
            if (Config.BinaryIn[i].Enabled) ch[next++].Colour = colors[kInputColorBase + i];
        for (int j = 0; j < 8 && next < size; ++j)
            if (Config.BinaryOut[j].Enabled) ch[next++].Colour = colors[kOutputColorBase + j];
    }
    Pole.ClearWindows();
    Pole.LoadData();
}

// The sizes add up to 358 bytes: 6 channels of 25 are 150, the range 16, the two axes 176, the
// background 4 and the grid 12.
void WriteResultPoleSettings(ByteWriter& F, const TPoleGraph& Pole) {
    for (int k = 0; k < kSignalCount; ++k) {
        const TData* d = (Pole.Head && k < static_cast<int>(Pole.Head->Channels.size()))
                             ? &Pole.Head->Channels[k]
                             : nullptr;
        F.Bool(d && d->Selected != 0);
        F.U32(d ? d->Colour : 0);
        F.I32(d ? d->Window : 0);
        F.F64(d ? d->Scale : 0);
        F.F64(d ? d->TimeShift : 0);
    }
    F.F64(Pole.XStart);
    F.F64(Pole.XEnd);
    WriteConfigAxis(F, Pole.Config.AxisX);
    WriteConfigAxis(F, Pole.Config.AxisY);
    F.U32(Pole.Config.BackgroundColor);
    F.Bool(Pole.Config.GridVisible);
    // The zeros after the one-byte switch and the one-byte style fill each up to four bytes, which
    // makes the 12 grid bytes that the reader skips.
    F.Zeros(3);
    F.U32(Pole.Config.GridColor);
    F.U8(static_cast<uint8_t>(Pole.Config.GridStyle));
    F.Zeros(3);
}

void ReadResultPoleSettings(ByteReader& F, TPoleGraph& Pole) {
    // Everything is read before anything is applied: a short block changes nothing.
    std::array<TChannelSettings, kSignalCount> channels;
    for (TChannelSettings& c : channels) {
        c.Selected = F.U8() != 0;
        c.Colour = F.U32();
        c.Window = F.I32();
        c.Scale = F.F64();
        c.TimeShift = F.F64();
    }
    const double xStart = F.F64();
    const double xEnd = F.F64();
    // Colours come from the colour sets and the axes from the program's graph configuration:
    // the two axis blocks, the background and the grid bytes are passed over.
    F.Skip(2 * kConfigAxisSize + 4 + 12);

    // Without a header the channel settings are dropped, but the block has been consumed and the
    // visible range is still applied.
    if (Pole.Head) {
        MasData& ch = Pole.Head->Channels;
        const int n = std::min<int>(kSignalCount, static_cast<int>(ch.size()));
        for (int k = 0; k < n; ++k) {
            const TChannelSettings& c = channels[k];
            ch[k].Selected = c.Selected ? 1 : 0;
            ch[k].Window = c.Window;
            if (std::isfinite(c.Scale)) ch[k].Scale = c.Scale;
            if (std::isfinite(c.TimeShift)) ch[k].TimeShift = c.TimeShift;
        }
    }
    // The range is taken as a pair: if either end is not finite, both keep their present values.
    if (std::isfinite(xStart) && std::isfinite(xEnd)) {
        Pole.SetXStart(xStart);
        Pole.SetXEnd(xEnd);
    }
}
