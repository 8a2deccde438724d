#pragma once
// The configuration file (.CFG) of a COMTRADE record: the 1991 layout of IEEE C37.111, read
// from files of the 1999 and 2013 revisions as far as their 1991 fields go (plus the time
// multiplier, which gives the 1991 time stamps their unit).
//
//   station_name,rec_dev_id[,rev_year]
//   TT,nnA,nnD
//   An,ch_id,ph,ccbm,uu,a,b,skew,min,max[,primary,secondary,PS]     nnA lines
//   Dn,ch_id[,ph,ccbm],y                                            nnD lines
//   lf
//   nrates
//   samp,endsamp                                nrates lines (one "0,endsamp" line for 0)
//   dd/mm/yyyy,hh:mm:ss.ssssss                  first sample (1991: mm/dd/yy)
//   dd/mm/yyyy,hh:mm:ss.ssssss                  trigger
//   ft                                          ASCII, BINARY, BINARY32 or FLOAT32
//   timemult                                    1999 and later
//
// Fields are separated by commas and trimmed of blanks; an empty field counts. A channel field
// that cannot be read and an implausible value (line frequency, rates, sample numbers) each
// give a warning naming the line; a field the reader uses then keeps its default (multiplier 1,
// offset 0, skew 0). A channel line is counted against the layout of the revision the station
// line names (analog 10 fields, digital 3 in 1991; 13 and 5 later): a shorter or longer line is
// told with its field count, and since the fields after a lost or an added one stand one place
// off, an analog line gives no multiplier, offset or skew at all (the defaults) and is named by
// its number and identifier alone, unless its ends show that its fields stand at their places:
// a later revision's line that lacks only P/S, one of the 1991 layout, one whose field 13 is
// P/S, or one whose extra fields are empty. A count line that disagrees with the number of
// channel lines before the line frequency refuses the file, naming the count line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "oscillograph/readers/RecordReader.h"

/// The data-file types.
enum class TComtradeDataType { Ascii, Binary, Binary32, Float32 };

/// One sample-rate line.
struct TComtradeRate {
    double Rate = 0;         // [Hz]; 0: times come from the stamps
    int64_t LastSample = 0;  // number (from 1) of the last sample taken at this rate
};

/// A day and a time of day of a stamp line.
struct TComtradeStamp {
    bool HasDay = false;
    int64_t Day = 0;  // days from 1970-01-01 when HasDay
    bool HasTime = false;
    int64_t Nanoseconds = 0;  // [ns] time of day, to the stamp's last digit (at most 9)

    double Seconds() const { return static_cast<double>(Nanoseconds) / 1e9; }
};

/// A parsed configuration file.
struct TComtradeConfig {
    std::string Title;    // station line, a blank and the first-sample stamp line (fields unpadded)
    std::string Station;  // the station line's station name, trimmed
    std::string Device;   // the station line's recording device identification, trimmed
    int32_t Revision = 1991;
    std::vector<TRecordChannel> Channels;  // analog ones, then digital ones
    int32_t AnalogCount = 0;
    int32_t DigitalCount = 0;
    double LineFrequency = 0;  // [Hz] as the file gives it; 0 when not given or implausible
                               // (PlausibleLineFrequency)
    std::vector<TComtradeRate> Rates;
    int64_t SampleCount = 0;  // the last sample number of the last rate line
    TComtradeStamp Start, Trigger;
    std::string FileType;  // as written, trimmed
    TComtradeDataType DataType = TComtradeDataType::Ascii;
    double TimeMultiplier = 1;  // stamps are in units of TimeMultiplier microseconds

    /// True when every rate line has a rate above 0 (the times follow from the rates).
    bool TimesFromRates() const;
    /// True when the data file marks missing samples (revision 1999 and later): an ASCII
    /// value 99999 or an empty field, a BINARY value 0x8000, a BINARY32 value 0x80000000, a
    /// FLOAT32 NaN. A 1991 file has no such mark: every value is a value.
    bool MarksMissingSamples() const { return Revision >= 1999; }
    /// The bytes of one sample of a binary data file: number, stamp, the analog values, the
    /// status words; 0 for ASCII.
    uint64_t BinaryRecordSize() const;
    /// The status words of a binary sample: 16 digital channels each.
    int32_t StatusWords() const { return (DigitalCount + 15) / 16; }
};

/// The character set of the names in a configuration file.
enum class TComtradeCharset { Oem = 0, Windows = 1 };

/// Parses a configuration file. A text that is valid UTF-8 with letters beyond ASCII is read
/// as UTF-8 (the 2013 revision allows it); otherwise the names are in the given code page
/// (866 for Oem, 1251 for Windows). What cannot be read at all goes into error (the parse
/// stops and returns false); what can be read past goes into warnings.
bool ParseComtradeConfig(std::string_view text, TComtradeCharset charset, TComtradeConfig& config,
                         std::string& error, std::vector<std::string>& warnings);

/// A stamp line "dd/mm/yyyy,hh:mm:ss.ssssss" (day and month swapped for revision 1991). A
/// field that is not a date or a time leaves its part unknown.
TComtradeStamp ParseComtradeStamp(std::string_view line, int32_t revision);

/// The name of an analog channel: identifier, "-" and phase when there is a phase, "," and
/// units; trimmed.
std::string ComtradeAnalogName(std::string_view id, std::string_view phase, std::string_view units);

// Messages of the reader.
inline constexpr const char* kComtradeFileNotFound = "Файл не найден!";
