#pragma once
// What the readers of the record formats share around their parse cores: reading a record file
// whole with the messages the user gets when it cannot be, naming the file in an error,
// telling progress, the extension of a name, and little-endian fields of binary records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "graphlib/record/SampleColumn.h"
#include "oscillograph/readers/RecordReader.h"

/// A record file's bytes, read straight into memory that is not cleared first.
using TFileBytes = RawVector<uint8_t>;

/// Reads a record file whole (at most maxBytes). Nothing, with the error in res, when it does
/// not exist ("Файла с таким именем не существует!"), cannot be read or is larger.
std::optional<TFileBytes> ReadRecordFile(const std::string& path, size_t maxBytes,
                                         TReadResult& res);

/// "Ошибка в файле <name>: " before an error of the parse core (not before a cancel).
void NameFileInError(const std::string& path, TReadResult& res);

/// Tells the share done; false (with the cancel in res) when the caller says stop.
bool TellReadProgress(const TReadOptions& options, double share, TReadResult& res);

/// The extension of a name with its dot, upper case (".FLS"); empty without one.
std::string UpperExtension(std::string_view name);

/// A file's bytes as text.
inline std::string_view AsText(const TFileBytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

/// Copies n little-endian 16-bit samples from p.
void CopyLe16(const uint8_t* p, size_t n, int16_t* to);

// Little-endian fields.
inline uint16_t LoadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

/// The file beside `path` with its extension replaced by `ext` (with the dot): in the case of
/// path's own extension first, then in the other case, then in any mix of cases. Empty when
/// there is none.
std::string CompanionFileName(const std::string& path, std::string_view ext);
