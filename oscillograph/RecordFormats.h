#pragma once
// The record formats as the program knows them: the program-wide header of each format that
// has a reader, which the record dialogs fill, and the display classes a record of each format
// is shown by. A new format adds its header class and displays here, beside its reader in
// readers/RecordReaders.cpp.
//
//   format  extensions           header         display / hodograph
//   0       .TGR                 FileHeadTxt    TPoleTxt / TPoleTxtGod
//   1       .CFG                 FileHeadCom    TPoleCom / TPoleComGod
//   2       .FLS, .FA2, .A32     FileHeadIMS    TPoleIMS / TPoleIMSGod
//   3       .FG                  FileHeadRE     TPoleRE / TPoleREGod
//   4       .EPK                 FileHeadRPN    TPoleRPN / none

#include <cstdint>
#include <memory>

#include "graphlib/record/PoleGraph.h"
#include "oscillograph/FileHeadRecord.h"

/// Creates the program-wide header of every format with a reader and registers it for the
/// record dialogs (RecordFormatHead). Both programs call it at start-up; a second call
/// changes nothing.
void InitRecordFormats();

/// A new empty header of the class of record format `format`.
std::unique_ptr<TFileHeadRecord> NewFormatHead(int32_t format);

/// The program-wide header of a format as its record class; nullptr for a format without one.
TFileHeadRecord* ProgramFormatHead(int32_t format);

/// The display of the record in the format's program-wide header; nullptr for a format that
/// has none.
std::unique_ptr<TPoleGraph> NewRecordDisplay(int32_t format, IPoleGraphHost* host);

/// The hodograph display (subkind 101 or 102) of that record; nullptr for a format that has
/// none.
std::unique_ptr<TPoleGraph> NewHodographDisplay(int32_t format, int32_t subKind,
                                                IPoleGraphHost* host);
