#pragma once
// The COMTRADE export of a record display: the configuration file (.CFG) and the data file
// (.DAT) of the 1991 ASCII form, written from the display's curves and the parameters of a
// TDataComtrade.
//
// Every curve is sampled onto one grid t(k) = GetMinX + k / SampleRate, k = 0 .. N - 1, with
// N = Trunc((GetMaxX + 0.000001 - GetMinX) * SampleRate) + 1 (the data range of the whole
// display). Analog curves are interpolated linearly between the samples around each grid time
// (time shift and display scale applied); discrete curves (Kind 1) hold the value of the
// sample before each grid time, the channel's State before their first sample. A grid time
// outside a curve's samples takes the value at the nearer end of the curve, so that every
// data line has every field.
//
// A sample the record does not have (a grid time on a gap, or between a gap and its
// neighbour) is written as 99999, the missing-sample mark of the ASCII form, and the station
// line then names the revision 1999, in which that mark exists (a 1991 reader would take it
// for a value).
//
// Both files are text lines ending in CR LF; the configuration texts are written in code page
// 1251 as they are, the data file is plain ASCII.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphlib/files/DataComtrade.h"

class TPoleGraph;

inline constexpr const char* kComtradeTooLongText =
    "Слишком много отсчётов для экспорта! Уменьшите частоту дискретизации.";
inline constexpr const char* kComtradeChannelsText =
    "Параметры экспорта не соответствуют сигналам графика!";
/// The largest data file an export builds [bytes].
inline constexpr double kMaxComtradeDataBytes = 1024.0 * 1024 * 1024;

/// A real in the default text form of an extended real: 23 characters, a blank or '-', one
/// digit, '.', 14 digits, 'E', the exponent's sign and four digits (" 1.00000000000000E-0003").
std::string FormatComtradeReal(double x);

/// The value written for a missing sample.
inline constexpr int64_t kComtradeMissingValue = 99999;

/// True when an analog curve of the display holds a gap (a value that is no number).
bool ComtradeExportHoldsGaps(const TPoleGraph& Display);

/// The number of grid points N of an export of the data range MinX..MaxX [s] at Rate [Hz].
/// Its value is a long double so that a grid too large for any file is seen as such.
long double ComtradeGridCount(double MinX, double MaxX, double Rate);

/// Why the display cannot be exported with these parameters (a sample rate that is not
/// positive, an A of 0, channels that are not those of the display, a data file too large);
/// empty when it can.
std::string CheckComtradeExport(const TPoleGraph& Display, const TDataComtrade& Data);

/// The configuration file, in code page 1251. The parameters must pass CheckComtradeExport.
std::string ComtradeConfigText(const TPoleGraph& Display, const TDataComtrade& Data);

/// The data file. The parameters must pass CheckComtradeExport.
std::string ComtradeDataText(const TPoleGraph& Display, const TDataComtrade& Data);

/// The same text handed to Sink in pieces of whole lines as it is made, so that a long data
/// file streams into its file through a small buffer.
void WriteComtradeData(const TPoleGraph& Display, const TDataComtrade& Data,
                       const std::function<void(std::string_view)>& Sink);

/// Writes FileName with the extensions ".CFG" and ".DAT". An existing configuration file is
/// replaced only after "Переписать?" was answered Yes; the data file is replaced without
/// asking. Parameters that fail CheckComtradeExport are reported and nothing is written. Each
/// file is replaced whole or not at all (the data file first); a write error is reported.
/// True when both files were written.
bool ExportComtrade(const TPoleGraph& Display, const TDataComtrade& Data,
                    const std::string& FileName);
