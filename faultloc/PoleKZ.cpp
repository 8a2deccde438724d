/*
 * Connects record files to the fault-location data and to the in-memory preview. OpenRecordHeader
 * picks a header by file extension, through an installed factory or the built-in formats, and
 * MapDeviceChannels then reads a line end's channels through such a header. Separately,
 * PreparePreviewHeader resets the shared CreateHead object and fills its channels with
 * placeholders, after which ApplyPreviewChannelSettings sets scales and time shifts per line end.
 */
#include "faultloc/PoleKZ.h"

#include <array>
#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/RecordFiles.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/record/PoleCreate.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/readers/RecordReaders.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

// A function-local static is constructed on first use, so the factory can be set or queried
// regardless of static initialisation order in other files.
TRecordHeaderFactory& Factory() {
    static TRecordHeaderFactory factory;
    return factory;
}

struct TPreviewChannel {
    const char* Name;
    int32_t Window;
    size_t Colour;  // entry of the configuration's palette
};

// The position in this table is the channel index: six entries per line end, voltages before
// currents. ApplyPreviewChannelSettings computes its index from the same layout, so the order must
// not change.
constexpr std::array<TPreviewChannel, 18> kPreviewChannels{{
    {"ua_C1", 1, 0},
    {"ub_C1", 1, 1},
    {"uc_C1", 1, 3},
    {"ia_C1", 2, 0},
    {"ib_C1", 2, 1},
    {"ic_C1", 2, 2},
    {"ua_C2", 3, 0},
    {"ub_C2", 3, 1},
    {"uc_C2", 3, 2},
    {"ia_C2", 4, 0},
    {"ib_C2", 4, 1},
    {"ic_C2", 4, 2},
    {"ua_C3", 5, 0},
    {"ub_C3", 5, 1},
    {"uc_C3", 5, 2},
    {"ia_C3", 6, 0},
    {"ib_C3", 6, 1},
    {"ic_C3", 6, 2},
}};

}  // namespace

void SetRecordHeaderFactory(TRecordHeaderFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<TFileHeadGraph> OpenRecordHeader(const std::string& FileName) {
    const int32_t format = RecordFormatOfExtension(ExtractFileName(FileName));
    if (format < 0) return nullptr;
    // The built-in readers matter only when no factory is installed; an installed one decides
    // itself and may return null, which ends below without a message.
    if (!Factory() && !ReaderOfFormat(format)) {
        ShowError(RecordFormatNotReadText(format));
        return nullptr;
    }
    std::unique_ptr<TFileHeadGraph> head =
        Factory() ? Factory()(format) : std::unique_ptr<TFileHeadGraph>(NewFormatHead(format));
    if (!head) return nullptr;
    head->Folder = ExtractFilePath(FileName);
    head->FileName = ExtractFileName(FileName);
    return head;
}

void PreparePreviewHeader(int Count) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.RecordTitle = "Цифрограммы";
    head.Folder.clear();
    head.FileName.clear();
    head.ChannelCount = Count;
    head.AnalogCount = Count;
    head.DiscreteCount = 0;
    head.Channels.assign(static_cast<size_t>(std::max(Count, 0)), TData{});
    FillPreviewChannels(head);
}

void FillPreviewChannels(TFileHeadGraph& Header) {
    for (size_t i = 0; i < Header.Channels.size(); ++i) {
        TData& d = Header.Channels[i];
        // Channels beyond the table keep their name, window and colour but still get the neutral
        // settings and samples below.
        if (i < kPreviewChannels.size()) {
            d.Name = kPreviewChannels[i].Name;
            d.Window = kPreviewChannels[i].Window;
            d.Colour = ConfigGraph.ChannelColors[kPreviewChannels[i].Colour];
        }
        d.Selected = 1;
        d.Kind = 0;
        d.Scale = 1.0;
        d.TimeShift = 0;
        d.Times.assign(2, 0.0);
        d.Values.assign(2, 0.0);
    }
    Header.SampleCount = 2;
}

void ApplyPreviewChannelSettings(TFileHeadGraph& Header, int end, const TCfgSystem& System) {
    for (int m = 0; m < kzQuantityCount; ++m) {
        // For the second line end (end = 1) and m = 2, six quantities per end give index 8, which
        // is uc_C2.
        const size_t c = static_cast<size_t>(kzQuantityCount * end + m);
        if (c >= Header.Channels.size()) return;
        Header.Channels[c].Scale = System.Device.Coefficients[static_cast<size_t>(m)];
        Header.Channels[c].TimeShift = System.TimeShift;
    }
}

std::string MapDeviceChannels(TFileHeadGraph* Header, const TCfgDevice& Device,
                              TDataAvar& FaultData) {
    // Without a header the function returns before clearing anything, so FaultData keeps its
    // earlier contents.
    if (!Header) return {};
    std::string error;
    for (int m = 0; m < kzQuantityCount; ++m) {
        MasReal& times = FaultData.Times[static_cast<size_t>(m)];
        MasReal& values = FaultData.Values[static_cast<size_t>(m)];
        times.clear();
        values.clear();
        const int32_t n = Device.Channels[static_cast<size_t>(m)];
        // Once an error is set the loop still runs on, so that every later quantity is cleared
        // rather than left with samples of an earlier record.
        if (!error.empty() || n < 1 || n > Header->ChannelCount) continue;
        try {
            // Reading into temporaries keeps a half-read channel out of FaultData if ReadChannel
            // throws. Device numbers are 1-based and the reader's are 0-based, so channel 1 is
            // read as 0.
            MasReal t, v;
            Header->ReadChannel(n - 1, t, v);
            times = std::move(t);
            values = std::move(v);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    return error;
}
