#pragma once
// What the downloads make of the pages of a recorder's card once the link has read them: the
// main recorder's configuration, directory entries, record pages and event log, the mini
// recorder's blocks and the tap-changer recorder's dump. Nothing here touches the port; the
// downloads (FlashNew.h, FlashRPN.h) read the pages and hand them over, the fuzz targets hand
// over pages of their own.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "oscillograph/flash/DataFlashLink.h"
#include "oscillograph/flash/FlashFiles.h"
#include "platform/ByteStream.h"

/// The data words of the event log's 64 pages (128-191) hold, after 4 words, this many entries
/// of 4 words.
inline constexpr size_t kFlashLogPages = 64;
inline constexpr size_t kFlashLogEntries = 4095;
/// A main recorder's card: its first record page and the pages a record block takes.
inline constexpr uint16_t kFlashFirstRecordPage = 256;
inline constexpr size_t kFlashPagesPerBlock = 256;

/// Why a configuration cannot be a card's (the line of the message), or empty: its records of
/// their blocks must fit on the 8192 pages after page 256 and their directory before the event
/// log, and records need a block.
std::string FlashConfigFault(const TFlashConfig& config);

/// The directory entry of record `number` (from 1) from its directory page: its trigger
/// source and stamp, and its file `<folder><recorder>_<stamp>.fls`. An entry without a stamp
/// (the recorder never wrote it) is Skip and has no file.
TFlashRecord FlashDirectoryEntry(int number, const TFlashPage& page, const std::string& folder,
                                 uint16_t recorder);

/// Room for the samples (B * 4096 of each channel) and page stamps of a record; the
/// configuration's descriptors go with it.
void StartFlashRecord(TFlashRecord& record, const TFlashConfig& config);
/// Page `p` (from 0) of the record: sample s of channel c is word 16 s + c, the page's stamp
/// words 256-259.
void TakeFlashRecordPage(TFlashRecord& record, size_t p, const TFlashPage& page);
/// The record's start: the date and time of its first page's stamp.
void FinishFlashRecord(TFlashRecord& record);

/// The log entries (4 words each) of the log pages' data words, 256 a page.
std::vector<uint16_t> FlashLogEntries(const std::vector<uint16_t>& logWords);

/// Page `p` (0..127) of a mini recorder's block: frame s of channel c is word 4 s + c.
void TakeMiniPage(std::array<std::vector<uint16_t>, 4>& block, size_t p, const TFlashPage& page);

/// Appends one page of the tap-changer recorder (256 words) to its dump, as little-endian
/// words.
void AppendTapChangerPage(ByteWriter& dump, const std::array<uint16_t, 256>& page);
