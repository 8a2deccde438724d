#pragma once
// A record header read through the reader of its format (readers/RecordReaders.h): the record
// dialogs fill it, the record displays copy it and read their samples through it, the
// hodograph, signal-choice and fault-location dialogs read single channels through it.
//
// This is the glue between a reader and the user: what the reader reports (an error, its
// warnings) is shown here through the message service, never by the reader itself. One
// problem gives one message: a header that cannot be read leaves no channel to choose (the
// open stops there), and a remark shown when the header was read is not shown again when the
// samples are read.

#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/record/FileHeadGraph.h"
#include "oscillograph/readers/RecordReader.h"

class TFileHeadRecord : public TFileHeadGraph {
public:
    /// The header of record format `format` (0 text, 1 COMTRADE ...).
    explicit TFileHeadRecord(int32_t format);

    int32_t Format() const { return format_; }
    /// The format's reader; nullptr while the format has none.
    const IRecordReader* Reader() const;
    /// The record file: Folder + FileName.
    std::string Path() const { return Folder + FileName; }
    /// What the last ReadHead found: the record without its samples.
    const TRecord& Info() const { return info_; }

    /// Copies the base header and the record found by ReadHead.
    void Assign(const TFileHeadGraph& Source) override;
    /// Reads the header of Folder + FileName: title, type, counts and the channel table
    /// (every channel not selected, in sub-window 1, scale 1.0, coloured by its index from the
    /// program-wide palette). An error or warnings of the reader are shown; after an error the
    /// channel table is empty (nothing of a damaged header is offered).
    void ReadHead() override;
    /// Reads one channel: its times [s] and values. A record that cannot be read throws
    /// ReadError with the reader's message (the arrays stay); warnings on the data are shown,
    /// once for a record and not when the header showed them.
    void ReadChannel(int Index, MasReal& Times, MasReal& Values) override;

    /// Reads the samples of the channels flagged in `channels` (all when empty) and the
    /// times, in one pass over the data. A record without any sample of those channels is an
    /// error (RecordWithoutSamplesText), and so is one whose channels' samples all have one
    /// time (RecordWithoutTimesText). Shows nothing; the caller shows what the result says
    /// (ReportData). `progress` is told 0 before the file is opened, then the reader's share
    /// done; false from it cancels the read (TReadResult::Cancelled).
    TReadResult ReadSamples(const std::vector<bool>& channels,
                            const std::function<bool(double)>& progress = {}) const;
    /// Shows what a read of the samples reported: the error, or else the warnings the header
    /// did not show; false on an error.
    bool ReportData(const TReadResult& result) const;

    /// The reader's warnings on a record as one message.
    static std::string WarningText(const std::vector<std::string>& warnings,
                                   const std::string& path);
    /// Shows what a read reported: the error, or else the warnings; false on an error.
    static bool Report(const TReadResult& result, const std::string& path);

protected:
    /// Fills the base fields from the record's header; a format with fields of its own adds
    /// them.
    virtual void TakeHeader(const TRecord& info);

    TRecord info_;

private:
    /// The warnings of a data read that the header did not show.
    std::vector<std::string> NewWarnings(const TReadResult& result) const;

    int32_t format_;
    std::vector<std::string> headWarnings_;  // what ReadHead showed
    std::string warned_;                     // the record whose data warnings were shown
};
