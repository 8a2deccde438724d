#pragma once
// The list of record readers, one per format, and the look-ups the program makes in it. The
// list is written out in RecordReaders.cpp: a new format's reader is added there.

#include <string_view>
#include <vector>

#include "oscillograph/readers/RecordReader.h"

/// Every reader, in the order of the record formats.
const std::vector<const IRecordReader*>& RecordReaders();

/// The reader of record format `format` (0 text, 1 COMTRADE ...); nullptr while that format
/// has no reader.
const IRecordReader* ReaderOfFormat(int32_t format);

/// The reader a file name's extension (any case) belongs to; nullptr for none.
const IRecordReader* ReaderOfExtension(std::string_view fileName);

/// The reader most sure of a file from its first bytes and its name; nullptr when none
/// claims it.
const IRecordReader* SniffReader(std::string_view head, std::string_view fileName);
