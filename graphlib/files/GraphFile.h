#pragma once
// The own graph file (.PRV): a record display saved exactly as it is shown, with its settings,
// visible range, sub-windows and curves, and opened again later. The file keeps the display,
// not the record it came from: no header, channel table or markers.
//
// Layout (little-endian, field primitives of DataFileHeader.h):
//   header      131 bytes: "PRV", "V1.2", "File of graphics DUZU" (checked exactly on reading)
//   Name        string
//   Kind        Int32: 1 graphs over time, 2 hodograph
//   SubKind     Int32: 1 record, 2 harmonic analysis; 101 hodograph, 102 impedance hodograph
//   Config      the display's TConfigGraph, 504 bytes
//   XStart      Double [s]
//   XEnd        Double [s]
//   n           Int32 window count
//   n blocks    one per sub-window, top to bottom, each written by the window's own Write
// The file written here holds one display; a reader takes displays until the end of the file
// and keeps the last complete one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/record/PoleGraph.h"

/// The header constant of the own graph file.
const TDataFileHeader& PrvHeader();

inline constexpr const char* kPrvReadErrorText = "Ошибка чтения с файла!";
inline constexpr const char* kPrvWriteErrorText = "Ошибка записи в файл";
inline constexpr const char* kOverwriteQuestionText =
    "Файл с таким именем уже существует. Переписать?";
inline constexpr const char* kNoFileNameText = "Не задано имя файла!";
inline constexpr const char* kNoFolderText = "Папка не существует";

/// The whole file of a display: header, then the display.
Bytes GraphFileBytes(const TPoleGraph& Display);

/// Writes the same bytes straight into the file (beside it, then put in its place whole);
/// throws WriteError and leaves an existing file as it was. Progress, where given, is told the
/// share written after each megabyte; false from it stops the write, which then leaves the
/// file as it was, and the result is false.
bool WriteGraphFile(const TPoleGraph& Display, const std::string& FileName,
                    const std::function<bool(double done)>& Progress = {});

/// Saves the display as an own graph file. An empty name or a folder that does not exist is
/// reported and nothing is written; an existing file is replaced only after "Переписать?" was
/// answered Yes. The file is replaced whole or not at all; a write error is reported. True
/// when the file was written. Progress, where given, is told 0 once the question is answered,
/// then as WriteGraphFile tells it; false from it stops the save without a message.
bool SaveToFile(const TPoleGraph& Display, const std::string& FileName,
                const std::function<bool(double done)>& Progress = {});

/// Reads an own graph file into a display (meant for a new one without sub-windows; windows
/// it has are replaced). A missing file gives false and changes nothing. Otherwise
/// SourceFormat becomes 100; a foreign header gives false silently; a read error (a short or
/// damaged file, an unreadable one, a display type without window classes) shows
/// "Ошибка чтения с файла!" with what is wrong with the file under it and, when whole
/// displays came before the damage, the last of them, which is shown. The display changes
/// only when a complete display was read, and the result says so. Every sub-window then takes
/// the window settings of the loaded Config. A file cut exactly where a display ends is a
/// whole file of the displays before it: nothing in the file tells them apart. The display's
/// Progress is told the share done as the file's bytes come in and after each curve read from
/// them; false from it stops the read as if the file were foreign (false, nothing changed, no
/// message).
bool LoadFromFile(TPoleGraph& Display, const std::string& FileName);

/// The same over the bytes of a file already read.
bool LoadFromData(TPoleGraph& Display, const Bytes& Data);

/// The sub-window of a stored display type, created for reading its window block: Kind 1 with
/// SubKind 1 or 2 gives a TWindowGraph (whose curves follow the display's SubKind), Kind 2
/// with SubKind 101 a TWindowGodograph and with 102 a TWindowGodographZ (the display must
/// carry that SubKind already). Null for any other type, which the reader treats as a read
/// error.
std::unique_ptr<TWindowGraph> NewGraphFileWindow(TPoleGraph& Display, int32_t Kind, int32_t SubKind,
                                                 int Index);
