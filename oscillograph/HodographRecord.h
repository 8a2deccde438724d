#pragma once
// The record a hodograph dialog reads: the file filter of the hodograph dialogs (every record
// format that has a hodograph display: no tap-changer records) and the reading of a chosen file
// into the program-wide header of its format.

#include <string>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/FileHeadGraph.h"

/// The filter list: text, COMTRADE, ZIRIZI, RE, then "Все форматы" (entry 5).
std::string HodographOpenFilter();
inline constexpr int kHodographAllFormatsIndex = 5;

/// Reads the file chosen under filter entry filterIndex (from 1) into the program-wide header of
/// its format, as the record dialogs do: the header held so far (current) is emptied first,
/// config's RecordFormat and AllFormats follow the choice. Under "Все форматы" a file of a
/// format without a hodograph (.EPK) or of an unknown extension reads nothing. Returns the header
/// read (nullptr when nothing was read; a missing file changes nothing).
TFileHeadGraph* ReadHodographRecord(TFileHeadGraph* current, const std::string& path,
                                    int filterIndex, TConfigGraph& config);
