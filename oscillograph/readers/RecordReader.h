#pragma once
// A record file as a reader hands it over, and the one small interface every record format's
// reader implements (the list of readers is in RecordReaders.h).
//
// A reader takes a path and returns the record with a list of warnings; it never shows a
// message itself. What went wrong is told in words the user understands, and the caller (the
// format's record header) decides how to show it.
//
// Samples are kept once, channel by channel, in the width the file stores them (TSampleColumn):
// a record of 24 analog and 64 binary channels by a million samples holds 48 MB of analog
// samples and 8 MB of binary ones instead of 700 MB of doubles. A channel's physical value is
// A * stored + B.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/record/RecordLabels.h"
#include "graphlib/record/SampleColumn.h"

class TConfigGraph;

/// One channel of a record, as its file describes it.
struct TRecordChannel {
    std::string Name;      // UTF-8, as shown in the channel lists
    int32_t Kind = 0;      // 0 analog, 1 discrete (on/off)
    double TimeShift = 0;  // [s] the channel's own sampling skew
    double A = 1.0;        // value = A * stored + B
    double B = 0;
    double Factor = 1.0;    // recorder samples: the shown unit over the recorded one (0: codes)
    TChannelLabels Labels;  // identifier, phase, component, units where the format gives them
};

/// What a format knows of a record beyond the common fields (the recorder's stamp, codes and
/// blocks of a ZIRIZI record ...); the format's record header takes it over.
struct TRecordFormatInfo {
    virtual ~TRecordFormatInfo() = default;
};

/// A record: what its files say of it and, when they were read, its samples.
struct TRecord {
    std::string Title;     // the record's title line(s)
    std::string FileType;  // data-file type as the file names it ("ASCII", "BINARY" ...)
    std::vector<TRecordChannel> Channels;  // analog channels first, then discrete ones
    int32_t AnalogCount = 0;
    int32_t DiscreteCount = 0;
    /// Samples: as the header declares them, then as many as the data held.
    int64_t SampleCount = 0;
    MasReal Times;  // [s] one per sample; empty until samples are read
    /// How finely the file gives the times: the unit of its stamps, the last decimal of its
    /// text times, the spacing of its single-precision times; none for times made from rates.
    TTimeGrain TimeGrain;
    std::vector<TSampleColumn> Columns;  // one per channel; empty for channels not read
    double StartTime = 0;                // [s] time of day of the first sample; 0 unknown
    double TriggerTime = 0;              // [s] time of day of the trigger; 0 unknown
    TRecordStamp StartStamp;             // date and time of the first sample, where given
    TRecordStamp TriggerStamp;           // date and time of the trigger, where given
    TRecordOrigin Origin;                // station, device and line frequency, where given
    bool HasTrigger = false;             // TriggerOffset is known
    double TriggerOffset = 0;            // [s] the trigger on the samples' time axis
    /// The times of the channels not sampled on Times (an RE group of its own rate, the step
    /// points of a binary input), by channel index: such a channel's column has as many
    /// samples as its own times, shared by the channels of one group. No entry, or none in it:
    /// the channel is on Times.
    std::vector<std::shared_ptr<const MasReal>> ChannelTimes;
    /// The format's own fields; nullptr for a format without any.
    std::shared_ptr<const TRecordFormatInfo> FormatInfo;

    /// The times of channel i: its own, or the common ones.
    const MasReal& TimesOf(size_t i) const {
        return i < ChannelTimes.size() && ChannelTimes[i] ? *ChannelTimes[i] : Times;
    }
};

/// What to read.
struct TReadOptions {
    /// Only the header: channels, counts, title, times of day; no samples.
    bool HeaderOnly = false;
    /// The channels whose samples are wanted (index in the channel table); empty: all. The
    /// times are always read.
    std::vector<bool> Channels;
    /// The settings a format takes its options from (character set of names, units ...);
    /// nullptr gives the program-wide ones.
    const TConfigGraph* Config = nullptr;
    /// Called now and then with the share done (0..1); false cancels the read.
    std::function<bool(double done)> Progress;

    /// True when channel i is wanted.
    bool Wants(size_t i) const { return Channels.empty() || (i < Channels.size() && Channels[i]); }
};

/// What a read gives: the record (as far as it could be read), why it could not be read at
/// all, and what was wrong but could be read past.
struct TReadResult {
    TRecord Record;
    std::string Error;  // empty when the record was read
    std::vector<std::string> Warnings;
    bool Cancelled = false;  // Progress said stop (Error says so as well)

    bool Ok() const { return Error.empty(); }
};

/// The message of a read the user cancelled.
inline constexpr const char* kRecordReadCancelled = "Чтение записи прервано пользователем.";
/// The message of a record file that does not exist (every format but COMTRADE).
inline constexpr const char* kRecordFileMissing = "Файла с таким именем не существует!";
/// The message of a record (file name) that has no sample to show.
inline std::string RecordWithoutSamplesText(const std::string& fileName) {
    return "В записи <" + fileName + "> нет ни одного отсчёта: показывать нечего.";
}
/// The message of a record (file name) whose samples all have one time: no time axis to draw.
inline std::string RecordWithoutTimesText(const std::string& fileName) {
    return "Запись <" + fileName + "> не открыта: у всех её отсчётов одно и то же время.";
}

/// A record format's reader.
class IRecordReader {
public:
    virtual ~IRecordReader() = default;

    /// The format's name as the users know it.
    virtual std::string_view Name() const = 0;
    /// The code of the format in the settings and the file dialog (0 text, 1 COMTRADE, 2
    /// ZIRIZI, 3 RE, 4 tap-changer).
    virtual int32_t RecordFormat() const = 0;
    /// The extensions of the file a record is opened by, upper case with the dot (".CFG").
    virtual std::vector<std::string> Extensions() const = 0;
    /// How sure the reader is that a file is its own, from its first bytes and its name:
    /// 0 not at all .. 100 certain.
    virtual int Sniff(std::string_view head, std::string_view fileName) const = 0;
    /// Reads the record opened by path.
    virtual TReadResult Read(const std::string& path, const TReadOptions& options) const = 0;
};
