#pragma once
// What the fault-location dialogs share beside the methods: the preview record of up to 18
// channels (six per line end), opening a record's header by the extension of its file, and
// reading a line end's six mapped channels out of its record.

#include <functional>
#include <memory>
#include <string>

#include "faultloc/CfgSystem.h"
#include "graphlib/record/FileHeadGraph.h"

/// Makes an empty header of a record format (0 text, 1 COMTRADE, 2 ZIRIZI, 3 RE,
/// 4 tap-changer); nullptr for a format without a reader.
using TRecordHeaderFactory = std::function<std::unique_ptr<TFileHeadGraph>(int32_t format)>;

/// Another maker of record headers than the oscillograph's record formats (tests); an empty
/// one restores the record formats.
void SetRecordHeaderFactory(TRecordHeaderFactory factory);

/// The header for a record file by its extension (".TGR", ".CFG", ".FLS", ".FA2", ".A32",
/// ".EPK", ".FG" in any case) from the oscillograph's record formats, with its folder and file
/// name set; nullptr for any other extension, and for a format this build has no reader for
/// (which is told: RecordFormatNotReadText). The file is not read.
std::unique_ptr<TFileHeadGraph> OpenRecordHeader(const std::string& FileName);

/// The number of channels of the preview of a method with `ends` line ends (6 per end).
inline int PreviewChannelCount(int ends) {
    return 6 * ends;
}

/// Prepares the program-wide in-memory header (CreateHead) for Count channels: title
/// "Цифрограммы", no file, Count analog channels filled by FillPreviewChannels.
void PreparePreviewHeader(int Count);
/// Names, windows and colours of the preview channels ("ua_C1" .. "ic_C3"); every channel
/// selected, analog, scale 1, no time shift, two zero samples.
void FillPreviewChannels(TFileHeadGraph& Header);
/// Gives line end `end` (0-based) of the preview its device factors as scales and its time
/// shift as the channels' time shift.
void ApplyPreviewChannelSettings(TFileHeadGraph& Header, int end, const TCfgSystem& System);

/// Reads the device's six channels from the record into the fault data (times and values as
/// recorded). A channel number outside 1..channel count empties its quantity. Nothing without
/// a header. A reader's failure empties the quantity and every later one, and its text is
/// returned (empty when all went well).
std::string MapDeviceChannels(TFileHeadGraph* Header, const TCfgDevice& Device,
                              TDataAvar& FaultData);
