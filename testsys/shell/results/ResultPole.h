#pragma once
// The in-memory record displays of the test modules (the result oscillogram and the previews of
// recorded-waveform and composite regimes): the layout of their shared header, their creation,
// their colours, and the block of their display settings inside object files.

#include <cstddef>
#include <memory>

#include "platform/ByteStream.h"

class IPoleGraphHost;
class TConfigGeneral;
class TFileHeadGraph;
class TPoleCreate;
class TPoleGraph;

/// Title of the shared header of result displays.
inline constexpr const char* kResultHeadTitle = "Цифрограммы";

/// Resets the shared in-memory header (CreateHead) for AnalogCount analog and BinaryCount
/// discrete channels and names them with NameResultChannels. Negative counts count as 0.
void InitResultHead(int AnalogCount, int BinaryCount);

/// Fills the channel table of Head: analog channels 0..5 "ua" .. "ic" (sub-windows 1 and 2,
/// selected), 6..11 "Ua" .. "Ic" (not selected), in the display colours; discrete channels
/// green, unnamed, in sub-window 3, selected. Analog channels beyond the twelfth keep their
/// name, colour, sub-window and kind. Every channel gets scale 1, no time shift and the two
/// points (0, 0), (0, 0); the sample count becomes 2. Counts beyond the table are cut to it.
void NameResultChannels(TFileHeadGraph& Head);

/// A display of the shared header on `host` (may be null): no border dragging, the program's
/// graph configuration, loaded, its range applied and laid out.
std::unique_ptr<TPoleCreate> CreateResultPole(IPoleGraphHost* host);

/// Recolours a result display from the screen colour set, or with ForReport from the protocol
/// set: the six analog channels (and the effective ones when present) by signal, the binary
/// channels after them by the enabled inputs and then the enabled outputs of Config; then the
/// display is rebuilt from its header.
void ApplyResultPoleColors(TPoleGraph& Pole, const TConfigGeneral& Config, bool ForReport);

/// Size of the display-settings block of a preview display inside an object file.
constexpr size_t kResultPoleSettingsSize = 358;

/// Writes the 358-byte block: per channel 0..5 of the header selected (1 byte), colour,
/// sub-window (Int32 each), scale, time shift (Double each); the visible range start and end
/// (s); the display's abscissa and ordinate blocks (88 bytes each); its background colour; its
/// grid switch, colour and style with their padding (12 bytes). Channels the header lacks are
/// written as zeros.
void WriteResultPoleSettings(ByteWriter& F, const TPoleGraph& Pole);
/// Reads the block and applies only the selection, sub-window, scale and time shift of the
/// channels the header has, and the visible range; colours, axes and grid bytes are passed
/// over. Values that are not finite are not applied. A short block throws ReadError and applies
/// nothing.
void ReadResultPoleSettings(ByteReader& F, TPoleGraph& Pole);
