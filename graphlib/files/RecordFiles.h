#pragma once
// The record files of a folder as the record open dialog lists them: the filter list of record
// formats, file masks, the time a record stands for (read from its name, else its modification
// time) and the list of a folder's records sorted newest first.
//
// Paths and names are UTF-8 (on this system: the bytes of the file system). Nothing here
// depends on the process's current folder: every folder is passed as a value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/TextUtils.h"

/// One entry of a filter list: its label and its masks ("*.FLS;*.FA2;*.A32").
struct TFileFilter {
    std::string Label;
    std::string Masks;
};

/// Splits a filter list "label|masks|label|masks..." into entries; an entry without masks gets
/// empty masks, a trailing '|' adds nothing.
std::vector<TFileFilter> ParseFilterList(std::string_view filter);

/// Splits a mask list at ';' into its masks (blanks around each removed, empty ones dropped).
std::vector<std::string> SplitMaskList(std::string_view masks);

/// True when a file name matches a mask with '*' (any run of characters) and '?' (one
/// character); letters are compared without regard to case.
bool MatchesFileMask(std::string_view name, std::string_view mask);

/// The record format 0..4 (text, COMTRADE, ZIRIZI, RE, tap-changer) of a file by its extension
/// (".TGR" 0, ".CFG" 1, ".FLS", ".FA2", ".A32" 2, ".FG" 3, ".EPK" 4, any case); -1 for any other.
int32_t RecordFormatOfExtension(std::string_view fileName);

/// True for the own graph file (extension ".PRV" in any case), which never gets a channel file.
bool IsOwnGraphFile(std::string_view fileName);

/// A date and time as TDateTime; false when they do not form a valid moment (year 1..9999).
bool TryEncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, int32_t millisecond, TDateTime& result);

/// The moment a recorder wrote into a file name: "<any>_YYYY-MM-DD_hh-mm-ss_ms.<ext>" (the
/// name without folder and last extension split at '_', fields 2, 3 and 4). False for a name
/// without a dot or without such fields, or when they are not a valid date and time.
bool ParseRecordFileNameTime(std::string_view fileName, TDateTime& time);

/// The last-modification time of a file as local TDateTime, to the second (the parts of a
/// second only tell apart the files of one copy, not records: files copied together stand for
/// the same time); 0 when it cannot be read.
TDateTime FileModificationTime(const std::string& path);

/// The time a record file stands for: the moment in its name, else its modification time.
TDateTime GetRecordFileTime(const std::string& path);

/// Sorts file names of a folder by GetRecordFileTime, newest first; names of equal time keep
/// their order. Each file's time is taken once.
void SortFileListByTime(std::vector<std::string>& names, const std::string& folder);

/// The record files of a folder for a mask list: for each mask in order, the names of the
/// ordinary files (hidden ones too; no folders, no devices or pipes) that match it, in name
/// order as a file dialog lists them (without regard to case, numbers by their value), and
/// then the whole list sorted by SortFileListByTime. An unreadable folder gives what could be
/// read (nothing at worst).
std::vector<std::string> ListRecordFiles(const std::string& folder, std::string_view masks);
