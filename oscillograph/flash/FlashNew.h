#pragma once
// One download of a ZIRIZI recorder's flash card through the parallel-port link.
//
// Main recorder: ReadCard reads the configuration (pages 1 and 2, which must agree), the record
// being written (page 16), the directory (pages 17 to 16 + N), the event log (pages 128-191)
// and every new record (from page 256, B * 256 pages each) into memory; WriteRecords writes
// them as .fls files into the record folder (the program folder followed by the recorder
// number), with the binary inputs merged into the folder's event log <n>.flb; WriteEventFile
// merges only the event log. A record whose .fls is there already is neither read nor counted.
// Mini recorder: ReadWholeCard reads the 4096 pages as 32 blocks, WriteMiniRecords writes them
// as 32 numbered .fa2 files.
//
// Failures are told as they are: a configuration whose two copies differ or that cannot be a
// card's, a page of the configuration or of the record being written that fails its sum after
// the retries, a chip that never reports ready, a port that goes away, a file that cannot be
// written. The reason is left in Error for the caller's message. Pages of a record or of the
// event log that fail their sum are used as read (a record) or left out (log entries), and
// Warnings tells which. Cancelling (the progress window's Aborted) or a failed write removes
// every file the write had made: no partial file stays behind.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "oscillograph/flash/DataFlashLink.h"
#include "oscillograph/flash/FlashFiles.h"
#include "oscillograph/flash/FlashProgress.h"
#include "oscillograph/readers/FlashEventLog.h"
#include "platform/ParallelPort.h"

// Captions of the progress window.
inline constexpr const char* kReadConfigCaption = "Считывание конфигурации с флеш памяти...";
inline constexpr const char* kReadRecordsCaption = "Считывание осцилограмм с флеш памяти...";
inline constexpr const char* kWriteRecordsCaption = "Запись осцилограмм на диск...";
inline constexpr const char* kWriteEventsCaption =
    "Запись срабатываний дискретных входов на диск...";
inline constexpr const char* kReadWholeCardCaption = "Считывание флеш карты...";

class TFlashNew {
public:
    static constexpr size_t kLogEntries = 4095;
    static constexpr int kMiniBlocks = 32;
    static constexpr int kMiniPagesPerBlock = 128;

    /// A download on `port`, shown in `progress`, with the program folder (with its trailing
    /// separator) where the record folders and the input names live.
    TFlashNew(ParallelPort& port, IFlashProgress& progress, std::string programFolder);

    /// Main recorder: everything new of the card into memory; newCount the records to write.
    bool ReadCard(int& newCount);
    /// Writes the records read and merges the event log; `folder` gives the record folder.
    /// False after a cancel or a failed write (no file of this write is left).
    bool WriteRecords(std::string& folder);
    /// Merges the card's event log into the record folder's .flb only.
    void WriteEventFile(std::string& folder);
    /// Mini recorder: the 32 blocks into memory.
    bool ReadWholeCard();
    /// Writes the 32 blocks as files named after `fileName` with the block number.
    bool WriteMiniRecords(const std::string& fileName);

    /// The record folder of this card's recorder, with its trailing separator.
    std::string RecordFolder() const;

    TFlashConfig Config;
    std::vector<TFlashRecord> Records;  // one entry per directory record, in card order
    std::vector<uint16_t> LogEntries;   // the card's event log, 4 words an entry
    TFlashEventLog Inputs;              // the binary inputs once merged
    std::array<std::array<std::vector<uint16_t>, 4>, kMiniBlocks> MiniBlocks;

    /// Why the last operation failed, when it knows (empty after a cancel).
    std::string Error;
    /// What was damaged but is used or left out all the same.
    std::vector<std::string> Warnings;
    bool Aborted() const { return progress_.Aborted(); }

private:
    bool ReadConfiguration();
    bool ReadDirectory(int& newCount);
    bool ReadEventLog();
    bool ReadRecordPages();
    bool ReadMetaPage(uint16_t page, const char* what);
    bool PortOrChipFailed();
    void FinishRead();
    void MergeEvents();
    bool WriteFiles(const std::vector<std::pair<std::string, Bytes>>& files,
                    std::vector<std::string>& written);

    ParallelPort& port_;
    IFlashProgress& progress_;
    TDataFlashLink link_;
    std::string programFolder_;
    std::vector<bool> badLogPages_;
};
