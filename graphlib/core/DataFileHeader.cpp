/*
 * Builds, compares and parses the fixed header of the program's own binary files, and runs the
 * flow that reads or writes such a file around it. Reading goes from ReadOwnFile to ReadOwnData,
 * which takes the header, lets the caller's check judge it and only then hands the reader, now
 * just past the header, to the caller's body. Writing puts out the header, then the body, and
 * commits at the end. Text is UTF-8 in memory and code page 1251 in the file, so field widths and
 * string lengths count converted bytes.
 */
#include "graphlib/core/DataFileHeader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"

namespace {

// Cuts the text to the field after conversion, when each character is one byte, so no character is
// split. A shorter text leaves the rest of the field as it was, which is zero in a new header.
void CopyField(TDataFileHeader& h, size_t offset, size_t width, std::string_view utf8) {
    const std::string bytes = ToCp1251(utf8);
    std::memcpy(h.Bytes.data() + offset, bytes.data(), std::min(width, bytes.size()));
}

std::string FieldText(const TDataFileHeader& h, size_t offset, size_t width) {
    const auto* begin = reinterpret_cast<const char*>(h.Bytes.data() + offset);
    // A text that fills its field has no zero after it inside the field, so the search stops at
    // the width; a 40-byte title would otherwise run on into the free text at 51.
    const size_t len = strnlen(begin, width);
    return FromCp1251(std::string_view(begin, len));
}

// Compares the padding too: bytes after the first zero count, although FieldText would not show
// them.
bool SameBytes(const TDataFileHeader& a, const TDataFileHeader& b, size_t offset, size_t n) {
    return std::memcmp(a.Bytes.data() + offset, b.Bytes.data() + offset, n) == 0;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Converts a whole text to an integer as the original conversion does: optional sign,
// decimal digits, nothing else.
bool ToInt(std::string_view s, int32_t& out) {
    // std::from_chars takes a minus sign but no plus, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the text: "7a" converts to 7 but is refused. `out` is
    // written only on success, which ParseVersion relies on to keep old numbers.
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace

TDataFileHeader TDataFileHeader::Make(std::string_view tag, std::string_view version,
                                      std::string_view title, std::string_view freeText) {
    TDataFileHeader h;
    CopyField(h, 0, 3, tag);
    CopyField(h, 4, 6, version);
    CopyField(h, 11, 40, title);
    CopyField(h, 51, 40, freeText);
    return h;
}

std::string TDataFileHeader::Tag() const {
    return FieldText(*this, 0, 3);
}
std::string TDataFileHeader::VersionText() const {
    return FieldText(*this, 4, 6);
}
std::string TDataFileHeader::Title() const {
    return FieldText(*this, 11, 40);
}

bool HeaderMatchesExact(const TDataFileHeader& read, const TDataFileHeader& own) {
    return SameBytes(read, own, 0, 3) && SameBytes(read, own, 4, 6) && SameBytes(read, own, 11, 40);
}

bool HeaderMatchesTagAndTitle(const TDataFileHeader& read, const TDataFileHeader& own) {
    return SameBytes(read, own, 0, 3) && SameBytes(read, own, 11, 40);
}

// "V1.7" gives "V1", then "1", so Major 1, and "7", so Minor 7. "V2" has no dot: Major becomes 2,
// while the minor text is the whole "V2", does not convert and leaves Minor alone.
void ParseVersion(const uint8_t* field, TFileVersion& version) {
    const auto* chars = reinterpret_cast<const char*>(field);
    const std::string_view text(chars, strnlen(chars, 6));
    const size_t dot1 = text.find('.');
    // Field 1: before the first dot (the whole text without one), its first character dropped.
    std::string_view major = Trim(dot1 == std::string_view::npos ? text : text.substr(0, dot1));
    if (!major.empty()) major.remove_prefix(1);
    // A major part that fails ends the parse, so Minor keeps its old value even where its own text
    // would convert.
    if (!ToInt(major, version.Major)) return;
    // Field 2: between the first and the second dot; the whole text when there is no dot.
    std::string_view minor = text;
    if (dot1 != std::string_view::npos) {
        minor = text.substr(dot1 + 1);
        const size_t dot2 = minor.find('.');
        if (dot2 != std::string_view::npos) minor = minor.substr(0, dot2);
    }
    ToInt(Trim(minor), version.Minor);
}

TFileVersion ParsedVersion(const TDataFileHeader& header) {
    TFileVersion v{0, 0};
    ParseVersion(header.VersionField(), v);
    return v;
}

void WriteFileString(ByteWriter& w, std::string_view utf8) {
    const std::string bytes = ToCp1251(utf8);
    // The length is that of the converted bytes: six Cyrillic letters are 12 bytes in UTF-8 but
    // are written as 6.
    w.I32(static_cast<int32_t>(bytes.size()));
    w.Raw(bytes);
}

std::string ReadFileString(ByteReader& r) {
    const int32_t n = r.I32();
    // Tested before the cast, since a negative length would turn into a huge size_t.
    if (n <= 0) return {};
    return FromCp1251(r.RawString(static_cast<size_t>(n)));
}

std::string FileErrorText(const std::string& message, const std::string& path) {
    return message + " <" + ExtractFileName(path) + ">!";
}

std::string FileWriteErrorText(const std::string& message, const std::string& path,
                               const WriteError& error) {
    return WithWriteFailure(FileErrorText(message, path), error);
}

OwnFileRead ReadOwnFile(const std::string& path,
                        const std::function<bool(const TDataFileHeader&)>& check,
                        const std::function<void(ByteReader&, const TDataFileHeader&)>& body,
                        const std::string& readErrorMessage) {
    const auto data = ReadWholeFile(path);
    if (!data) return OwnFileRead::Missing;
    return ReadOwnData(*data, path, check, body, readErrorMessage);
}

OwnFileRead ReadOwnData(const Bytes& data, const std::string& path,
                        const std::function<bool(const TDataFileHeader&)>& check,
                        const std::function<void(ByteReader&, const TDataFileHeader&)>& body,
                        const std::string& readErrorMessage) {
    try {
        ByteReader r(data);
        TDataFileHeader header;
        r.Raw(header.Bytes.data(), header.Bytes.size());
        // On a mismatch the body never runs, so nothing of the owner's is touched.
        if (!check(header)) return OwnFileRead::Mismatch;
        body(r, header);
        return OwnFileRead::Read;
    } catch (const ReadError& e) {
        // An empty message only silences the box; the result is still Failed. What `body` stored
        // before the error is not undone here.
        if (!readErrorMessage.empty())
            ShowError(WithReadErrorReason(FileErrorText(readErrorMessage, path), e));
        return OwnFileRead::Failed;
    }
}

bool WriteOwnFile(const std::string& path, const TDataFileHeader& header,
                  const std::function<void(ByteWriter&)>& body,
                  const std::string& writeErrorMessage, const std::string& shownName) {
    try {
        // The bytes stream through a small buffer into the file beside the target, so that a
        // long body is neither gathered whole in memory nor copied as it grows.
        AtomicFileWriter file(path);
        // The writer's callback holds `file` by reference, so `file` is declared first and
        // outlives it.
        ByteWriter w([&file](const uint8_t* data, size_t n) { file.Write(data, n); });
        w.Raw(header.Bytes.data(), header.Bytes.size());
        body(w);
        // The writer's last buffered bytes must reach the file before Commit, or the committed
        // file would lack its end.
        w.Flush();
        file.Commit();
        return true;
    } catch (const WriteError& e) {
        if (!writeErrorMessage.empty())
            ShowError(
                FileWriteErrorText(writeErrorMessage, shownName.empty() ? path : shownName, e));
        return false;
    }
}
