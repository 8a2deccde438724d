#pragma once
// The COMTRADE reader: a configuration file (.CFG, ComtradeConfig.h) and its data file (.DAT)
// in one of the four layouts:
//   ASCII     one line per sample: number, time stamp, the analog values, the digital ones
//   BINARY    little-endian records: uint32 number, int32 stamp, int16 per analog channel,
//             then 16-bit status words, digital channel d in bit d % 16 of word d / 16
//   BINARY32  the same with int32 analog values
//   FLOAT32   the same with IEEE single analog values
// The data file is read once, front to back, and each sample goes straight into its channel's
// column in the file's own width; an ASCII channel's column holds 16-bit integers until a value
// needs 32 bits, and doubles once one is no such integer (a fraction, a larger number), each
// value as the file gives it.
//
// Missing samples (revision 1999 and later, see TComtradeConfig::MarksMissingSamples) are
// kept as gaps of their columns (SampleColumn.h) and counted per channel in the warnings.
//
// Times: with a rate above 0 on every rate line the samples follow the rates from the first
// sample's stamp; otherwise (a rate count of 0) every sample's stamp is its time. Stamps count
// in units of the time multiplier [us] and may be negative (files that count from the
// trigger).
//
// Refused, already when the header is read (before channels are chosen): a missing data file,
// a data file without a sample, and samples whose times cannot be made (no rate and stamps that
// do not grow). The header read looks at no more of the data file than tells: its size, its
// first sample, and for stamped times the stamps up to the first that differs.
//
// Told: a record whose line frequency is not the main frequency of the settings (the analyses
// take the settings'); bytes after the last whole binary sample (also of a file shorter than
// declared), or binary samples beyond those the configuration declares (not read); ASCII lines
// after the declared samples (not read), blank lines between samples, lines of too few or too
// many fields (the extra ones not read), a last line without its end of line that may be cut
// (in a file short of the declared samples or of no declared count: not read, as its last field
// may have lost digits); values taken as 0 (absent or no number, where the revision has no mark
// of a missing sample), and digital values taken as 1 (numbers other than 0 and 1), by channel;
// stamps that are no number. An ASCII remark names the data file's line (the first of its kind).
//
// Tolerated: upper- or lower-case names of both files, the DOS end-of-file mark 0x1A after the
// last record, blank lines at the end of an ASCII file, a data file shorter than declared (its
// complete samples are read, with a warning).

#include <cstddef>
#include <string>
#include <string_view>

#include "oscillograph/readers/ComtradeConfig.h"
#include "oscillograph/readers/RecordReader.h"

class TComtradeReader : public IRecordReader {
public:
    std::string_view Name() const override { return "COMTRADE"; }
    int32_t RecordFormat() const override { return 1; }
    std::vector<std::string> Extensions() const override { return {".CFG"}; }
    int Sniff(std::string_view head, std::string_view fileName) const override;
    TReadResult Read(const std::string& path, const TReadOptions& options) const override;
};

/// The data file beside a configuration file: its name with the extension ".DAT" in the case
/// of the configuration's own extension first, then in the other case, then in any mix of
/// cases. Empty when there is none.
std::string ComtradeDataFileName(const std::string& configPath);

/// [bytes] Binary samples of this many bytes and more make a large record: not in the processor's
/// caches any more by the time its first samples are looked at. Its columns are written past
/// the caches in whole lines, so that no line is fetched from memory only to be overwritten,
/// and its two halves are read at once, the second on a thread of its own. A program-wide
/// value; a test sets its own.
extern size_t ComtradeLargeRecordBytes;

/// The same read from the two files' bytes (tests and fuzzing).
TReadResult ReadComtradeBytes(std::string_view configText, std::string_view data,
                              const TReadOptions& options);

// Messages (besides those of ComtradeConfig.h).
inline constexpr const char* kComtradeCancelled = kRecordReadCancelled;
/// Why a record is refused; a read of the files puts "Запись <name> не открыта: " before them.
inline constexpr const char* kComtradeNoSamples =
    "в файле данных нет ни одного отсчёта, показывать нечего.";
inline constexpr const char* kComtradeNoTimes =
    "время отсчётов неизвестно: частота дискретизации 0, а метки времени отсчётов в файле данных "
    "не растут.";
