#pragma once
// The COMTRADE export of a record display: the configuration file (.CFG) and the data file
// (.DAT) of the 1991 ASCII form, written from the display's curves and the parameters of a
// TDataComtrade.
//
// Every curve is sampled onto one grid t(k) = GetMinX + k / SampleRate, k = 0 .. N - 1, with
// N = Trunc((GetMaxX + 0.000001 - GetMinX) * SampleRate) + 1 (the data range of the whole
// display). A grid time at a sample's time (time shift applied) writes that sample with its own
// value, analog or discrete: the two times are one time when they lie within the reach
// SampleAtTime (NumericUtils.h) allows, that is within the grain of the record's times (a stamp
// of whole microseconds, a time written with six decimals, a single-precision time), never
// closer than times computed two ways differ and never as far as a quarter step. So an export
// on the record's own grid writes every sample as it is, at its own line, also where the record
// is timed by stamps that jitter or by a clock that runs fast. Between samples, analog curves
// are interpolated linearly and discrete curves (Kind 1) hold the value of the sample before the
// grid time, the channel's State before their first sample; the display scale is applied to
// both. A grid time outside a curve's samples takes the value at the nearer end of the curve,
// so that every data line has every field.
//
// Every analog value is written as Round((value - B) / A) in a field of six characters with
// the sign, and the configuration file's Min and Max of the channel cover every number its
// column holds: coefficients under which a channel's values would not fit either are
// refused with a message before anything is written (a file whose own header does not
// describe its values is a corrupted file). The prefilled coefficients (FitComtradeChannel)
// spread each channel's values over the whole field.
//
// A sample the record does not have (a grid time on a gap, or between a gap and its
// neighbour; never a sample the record has) is written as 99999, the missing-sample mark of the
// ASCII form. The 1991 form has no such mark (a 1991 reader would take it for a value), so such an
// export is written in the layout of the revision 1999, which has: the revision on the station
// line, 13 fields on an analog channel line (primary and secondary 1, values as shown: "P") and 5
// on a digital one, the stamps as dd/mm/yyyy and the time multiplier 1 after the file type. Values
// then stay below the mark.
//
// Both files are text lines ending in CR LF; the configuration texts are written in code page
// 1251 as they are, the data file is plain ASCII.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphlib/files/DataComtrade.h"

class TGraph;
class TPoleGraph;

inline constexpr const char* kComtradeTooLongText =
    "Слишком много отсчётов для экспорта! Уменьшите частоту дискретизации.";
inline constexpr const char* kComtradeChannelsText =
    "Параметры экспорта не соответствуют сигналам графика!";
inline constexpr const char* kComtradeTimesText =
    "Время записи не помещается в поле меток времени файла данных (10 знаков, в микросекундах)!";
/// The name filters of the export's save dialog (the toolkit's form), COMTRADE files first.
inline constexpr const char* kComtradeFileFilters = "COMTRADE (*.cfg *.CFG);;Все файлы (*)";
/// The largest data file an export builds [bytes].
inline constexpr double kMaxComtradeDataBytes = 1024.0 * 1024 * 1024;

/// A real in the default text form of an extended real: 23 characters, a blank or '-', one
/// digit, '.', 14 digits, 'E', the exponent's sign and four digits (" 1.00000000000000E-0003").
std::string FormatComtradeReal(double x);

/// The value written for a missing sample.
inline constexpr int64_t kComtradeMissingValue = 99999;

/// The numbers of the data field: six characters with the sign; where the file marks missing
/// samples, below the mark.
inline constexpr int64_t kComtradeLowestCode = -99999;
constexpr int64_t ComtradeHighestCode(bool marksGaps) {
    return marksGaps ? kComtradeMissingValue - 1 : kComtradeMissingValue;
}
/// The prefilled coefficients spread a channel's values over -kComtradeFitCode ..
/// kComtradeFitCode (the field in either revision).
inline constexpr int64_t kComtradeFitCode = 99998;

/// The number the data file holds for an analog value: Round((value - B) / A), halves to the
/// even one; the missing-sample mark for a value that is no number.
int64_t ComtradeAnalogCode(double value, const TAnalog& a);

/// The smallest and the largest value an analog curve exports (display scale applied, missing
/// samples left out); no number for both when it has only missing samples, 0 for both when it
/// has none at all (its column is written as 0).
void ComtradeValueRange(const TGraph& curve, double& lowest, double& highest);

/// Coefficients for the values a.Lowest .. a.Highest: B their middle and A half their span /
/// kComtradeFitCode (one value: B that value and A 1), Min and Max the numbers of the two ends.
/// A channel without values (or with an infinite one) keeps its coefficients, Min and Max.
void FitComtradeChannel(TAnalog& a);

/// Why channel a cannot be written: an infinite value, or under its A and B its values
/// lowest .. highest give numbers beyond the data field, or beyond its Min .. Max. Empty when
/// they fit or there is no value.
std::string ComtradeChannelProblem(const TAnalog& a, double lowest, double highest, bool marksGaps);

/// The names of the two files of an export to FileName. A name ending in ".cfg" or ".dat" in
/// any case keeps it, and the other file's extension takes its case letter by letter
/// (f.cfg and f.dat, F.CFG and F.DAT); any other name gets ".CFG" and ".DAT" in place of its
/// extension.
void ComtradeFileNames(const std::string& FileName, std::string& Config, std::string& Data);

/// True when an analog curve of the display holds a gap (a value that is no number).
bool ComtradeExportHoldsGaps(const TPoleGraph& Display);

/// The number of grid points N of an export of the data range MinX..MaxX [s] at Rate [Hz].
/// Its value is a long double so that a grid too large for any file is seen as such.
long double ComtradeGridCount(double MinX, double MaxX, double Rate);

/// Why the display cannot be exported with these parameters (a line frequency the reader would
/// not believe, a sample rate that is not positive, an A of 0, channels that are not those of
/// the display, a data file too large, times beyond the time-stamp field, values beyond the
/// data field or a channel's Min .. Max); empty when it can.
std::string CheckComtradeExport(const TPoleGraph& Display, const TDataComtrade& Data);

/// The configuration file, in code page 1251. The parameters must pass CheckComtradeExport.
std::string ComtradeConfigText(const TPoleGraph& Display, const TDataComtrade& Data);

/// The data file. The parameters must pass CheckComtradeExport.
std::string ComtradeDataText(const TPoleGraph& Display, const TDataComtrade& Data);

/// The same text handed to Sink in pieces of whole lines as it is made, so that a long data
/// file streams into its file through a small buffer.
void WriteComtradeData(const TPoleGraph& Display, const TDataComtrade& Data,
                       const std::function<void(std::string_view)>& Sink);

/// Writes the two files named by ComtradeFileNames. An existing configuration file is
/// replaced only after "Переписать?" was answered Yes; the data file is replaced without
/// asking. Parameters that fail CheckComtradeExport are reported and nothing is written. Each
/// file is replaced whole or not at all (the data file first); a write error is reported.
/// True when both files were written.
///
/// Progress, where given, is told 0 once the question is answered, before the data is made,
/// then the share of the data file written after each piece of it. False from it stops the
/// export without a message: nothing is written, files of that name stay as they were.
bool ExportComtrade(const TPoleGraph& Display, const TDataComtrade& Data,
                    const std::string& FileName,
                    const std::function<bool(double done)>& Progress = {});
