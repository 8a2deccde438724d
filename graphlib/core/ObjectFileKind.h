#pragma once
// The test objects' own files judged by their header before their body is read: a file of the
// module in a version this program reads, or a file of something else, or a version older or
// newer than this program reads. Versions compare as versions (V1.5 < V1.20 < V2.0). A file the
// module does not take is said in a message that names the file and what is wrong with it, so
// that nothing opens as a new empty object without a word.

#include <compare>
#include <functional>
#include <string>

#include "graphlib/core/DataFileHeader.h"

/// Versions compare as versions: major first, then minor (V1.5 < V1.20 < V2.0).
inline std::strong_ordering operator<=>(const TFileVersion& a, const TFileVersion& b) {
    if (const auto major = a.Major <=> b.Major; major != 0) return major;
    return a.Minor <=> b.Minor;
}

/// The object files of one kind.
struct TObjectFileKind {
    /// The header this program writes: its tag and title, and its version, the newest read.
    const TDataFileHeader* Own = nullptr;
    /// The oldest version still read.
    TFileVersion Oldest;
    /// The first words of the module's read-error message ("Ошибка чтения данных токовой
    /// защиты").
    std::string ReadError;
};

/// How a file stands to the object files of a kind.
enum class TObjectFileFit {
    Own,      ///< tag and title the kind's, a version from Oldest to the Own header's
    Foreign,  ///< another tag or title, a version that does not parse, shorter than a header
    Older,    ///< the kind's, in a version older than Oldest
    Newer,    ///< the kind's, in a version newer than the Own header's
};

TObjectFileFit FitObjectHeader(const TDataFileHeader& header, const TObjectFileKind& kind);

/// "<ReadError> <name>!" and, on a line of its own, what is wrong: not a file of this module,
/// or the file's version and the versions this program reads. `header` is null for a file
/// shorter than a header.
std::string ObjectFileRefusalText(const std::string& path, const TDataFileHeader* header,
                                  const TObjectFileKind& kind);

/// "<ReadError> <name>!" and the line "Файл не является файлом данных этого модуля.": a file
/// that the module's extension or contents rule out.
std::string ForeignObjectFileText(const std::string& path, const std::string& readError);

/// ReadOwnData for an object file of `kind`: the body is read when the header is Own, with the
/// file's version. Any other file (one shorter than a header too) shows ObjectFileRefusalText
/// as an error and gives Mismatch; a damaged body shows the read error and gives Failed.
OwnFileRead ReadObjectFileData(const Bytes& data, const std::string& path,
                               const TObjectFileKind& kind,
                               const std::function<void(ByteReader&, TFileVersion)>& body);

/// Why the file at `path` cannot be opened as an object file of `kind` (the message to show),
/// or empty when it can, the whole file judged before anything open changes: after the header,
/// `body` reads it with the file's version into an object of its own (nothing is shown). A
/// missing file and one that cannot be read are said; a file of another kind or version as
/// ObjectFileRefusalText says it; a file that ends early, whose counts or lengths run past its
/// end or whose values the reader refuses with its read error and the reason on a line of its
/// own.
std::string ObjectFileRefusal(const std::string& path, const TObjectFileKind& kind,
                              const std::function<void(ByteReader&, TFileVersion)>& body);
