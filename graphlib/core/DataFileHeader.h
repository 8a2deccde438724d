#pragma once
// The 131-byte header at the start of every own binary file, the version parser, the
// length-prefixed string, and the common read and write flow of an own file.
//
// Header layout (no padding):
//   0..2    tag, 3 characters ("LCG")
//   3       0
//   4..9    version text ("V1.7"), zero-padded
//   10      0
//   11..50  title, zero-padded
//   51..90  free text of the maker, zero-padded; never read back
//   91..130 zeros

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ByteStream.h"

constexpr size_t kDataFileHeaderSize = 131;

/// A parsed header version, or the layout pair (1, 0) / (2, 0) handed to nested block readers.
struct TFileVersion {
    int32_t Major = 0;
    int32_t Minor = 0;
    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

struct TDataFileHeader {
    std::array<uint8_t, kDataFileHeaderSize> Bytes{};

    /// Builds a header constant; the texts are UTF-8 and are stored in code page 1251.
    static TDataFileHeader Make(std::string_view tag, std::string_view version,
                                std::string_view title, std::string_view freeText = {});

    const uint8_t* VersionField() const { return Bytes.data() + 4; }
    std::string Tag() const;          // UTF-8
    std::string VersionText() const;  // UTF-8, up to the first zero
    std::string Title() const;        // UTF-8, up to the first zero
};

/// Tag (3 bytes), version (6 bytes) and title (40 bytes) equal byte for byte.
bool HeaderMatchesExact(const TDataFileHeader& read, const TDataFileHeader& own);
/// Tag and title equal; the version is not examined.
bool HeaderMatchesTagAndTitle(const TDataFileHeader& read, const TDataFileHeader& own);

/// Parses "V<major>.<minor>" from the 6-byte version field. A part that does not convert leaves
/// its number as it was.
void ParseVersion(const uint8_t* versionField, TFileVersion& version);
/// The parsed version of a header, starting from (0, 0), so that a field that does not parse
/// fails every minimum bound.
TFileVersion ParsedVersion(const TDataFileHeader& header);

/// Writes a string as its 32-bit length and its code-page-1251 bytes.
void WriteFileString(ByteWriter& w, std::string_view utf8);
/// Reads a string written by WriteFileString; a length of 0 or less gives the empty string.
/// A length that runs past the end is a ReadError.
std::string ReadFileString(ByteReader& r);

/// "<message> <<file name>>!", the text of a read or write error box.
std::string FileErrorText(const std::string& message, const std::string& path);
/// The text of a write error box: FileErrorText and, on a line of its own, the reason of the
/// failure in the program's words when the system told one (no permission, disk full ...).
std::string FileWriteErrorText(const std::string& message, const std::string& path,
                               const WriteError& error);

enum class OwnFileRead {
    Missing,   // no such file: the defaults stay
    Mismatch,  // the header is not the owner's: the defaults stay, no message
    Read,      // the body was read
    Failed,    // a read error: the message was shown (when the owner gave one)
};

/// The common reading flow: reads the file, checks its header with `check`, reads the body
/// with `body`. A file shorter than the header and a ReadError from `body` show
/// FileErrorText(readErrorMessage, path) when the message is not empty.
/// A file that exists but cannot be opened throws FileOpenError to the caller.
OwnFileRead ReadOwnFile(const std::string& path,
                        const std::function<bool(const TDataFileHeader&)>& check,
                        const std::function<void(ByteReader&, const TDataFileHeader&)>& body,
                        const std::string& readErrorMessage);

/// The same flow over the bytes of a file already read; `path` names the file in messages.
OwnFileRead ReadOwnData(const Bytes& data, const std::string& path,
                        const std::function<bool(const TDataFileHeader&)>& check,
                        const std::function<void(ByteReader&, const TDataFileHeader&)>& body,
                        const std::string& readErrorMessage);

/// The common writing flow: header, then the body written by `body`; the file is replaced
/// only when everything was written. On failure shows FileWriteErrorText(writeErrorMessage,
/// path) (when the message is not empty; `shownName` in place of the path when given) and
/// returns false.
bool WriteOwnFile(const std::string& path, const TDataFileHeader& header,
                  const std::function<void(ByteWriter&)>& body,
                  const std::string& writeErrorMessage, const std::string& shownName = {});
