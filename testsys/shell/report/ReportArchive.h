#pragma once
// The protocol archive (.QRP): a composite protocol as prepared sheets, so that the archive
// window shows it again exactly as it was printed. Layout in docs/protocol-archive.md.

#include <optional>
#include <string>

#include "graphlib/core/DataFileHeader.h"
#include "testsys/shell/report/ReportLayout.h"

inline constexpr const char* kArchiveExt = "QRP";
inline constexpr const char* kArchiveWriteError = "Ошибка записи файла протокола";
inline constexpr const char* kArchiveReadError = "Ошибка чтения файла протокола";

/// "QRP" "V1.0" "Protocol of tests DUZU".
const TDataFileHeader& ProtocolArchiveHeader();

/// The body after the header.
void WriteArchiveBody(ByteWriter& w, const TPreparedReport& report);
/// Reads what WriteArchiveBody wrote; anything out of range or left over is a ReadError.
TPreparedReport ReadArchiveBody(ByteReader& r);

/// Writes the archive; a failure shows "Ошибка записи файла протокола <name>!" and leaves an
/// older file of that name as it was.
bool SaveProtocolArchive(const std::string& path, const TPreparedReport& report);

/// Reads an archive file. Missing: nothing and no message (the window says "Файл не создан");
/// a foreign or damaged file shows "Ошибка чтения файла протокола <name>!" and gives nothing.
OwnFileRead LoadProtocolArchive(const std::string& path, TPreparedReport& report);
/// The same over the bytes of a file.
OwnFileRead LoadProtocolArchiveData(const Bytes& data, const std::string& path,
                                    TPreparedReport& report);
