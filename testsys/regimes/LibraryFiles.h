#pragma once
// The library files kept next to a test object (regimes, composite regimes, harmonics) and the
// waveform files of its diagrams: read and written by the object's commands, which say what
// failed in the program's words, naming the file, and go on.

#include <functional>
#include <optional>
#include <string>

#include "platform/ByteStream.h"
#include "platform/ReadErrorReason.h"

inline constexpr const char* kLibraryReadErrorText = "Ошибка чтения файла";
inline constexpr const char* kLibraryWriteErrorText = "Ошибка записи файла";
inline constexpr const char* kLibraryDeleteErrorText = "Ошибка удаления файла";

/// The bytes of a file; nothing when it does not exist. A file that exists but cannot be read
/// is a ReadError "Ошибка чтения файла <name>!".
std::optional<Bytes> ReadLibraryFile(const std::string& path);
/// Puts the bytes in place of the file whole (a failure leaves the old file); a WriteError
/// "Ошибка записи файла <name>!" with the system's reason.
void WriteLibraryFile(const std::string& path, const Bytes& data);
/// Deletes the file when it exists; a WriteError "Ошибка удаления файла <name>!" with the
/// reason when it stays. A library file that could not be read (LoadShowingErrors) stays: an
/// empty library has nothing to put in its place, and what the file holds may still be saved.
void RemoveLibraryFile(const std::string& path);

/// The read error of a library file that is damaged: "Ошибка чтения файла <name>!", and what
/// is wrong with it (`reason`, may be empty) on a line of its own when shown.
[[noreturn]] void ThrowLibraryReadError(const std::string& path, const std::string& reason);

/// Runs a library's load from `path`. A ReadError it throws is shown as "Ошибка чтения файла
/// <name>!" with what is wrong with the file on a line of its own; false when it threw.
bool LoadShowingErrors(const std::string& path, const std::function<void()>& load);
/// Runs a library's save. A WriteError it throws (each names its file in the program's words)
/// is shown with its reason; false when it threw.
bool SaveShowingErrors(const std::function<void()>& save);
