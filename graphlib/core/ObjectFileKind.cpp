/*
 * Decides whether a file belongs to a given kind of object file and builds the message shown when
 * it does not. FitObjectHeader sorts a header into one of four fits, and ObjectFileRefusalText
 * turns a fit into words. ReadObjectFileData works on bytes already loaded and shows its refusals,
 * while ObjectFileRefusal starts from a path and returns the text. Both check the size, then the
 * header, and only then let the caller's body reader run.
 */
#include "graphlib/core/ObjectFileKind.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ReadErrorReason.h"

namespace {

constexpr const char* kForeignText = "Файл не является файлом данных этого модуля.";

std::string VersionText(TFileVersion v) {
    return "V" + std::to_string(v.Major) + "." + std::to_string(v.Minor);
}

/// The versions this program reads, as the end of a sentence.
std::string ReadVersionsText(const TObjectFileKind& kind) {
    const std::string newest = kind.Own->VersionText();
    // With Oldest equal to the written version the range has one member, so the sentence names a
    // single version instead of "from X to X".
    if (ParsedVersion(*kind.Own) == kind.Oldest) return "только версию " + newest;
    return "версии от " + VersionText(kind.Oldest) + " до " + newest;
}

/// Why `path` is no file to read at all (missing, a folder, a device), or empty.
std::string NoFileRefusal(const std::string& path, const TObjectFileKind& kind) {
    // With an error_code the query does not throw; a failure shows in the returned status, which
    // the two tests below judge.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return FileErrorText(kind.ReadError, path) + "\nФайл не найден.";
    if (!std::filesystem::is_regular_file(status))
        return ForeignObjectFileText(path, kind.ReadError);
    return {};
}

}  // namespace

TObjectFileFit FitObjectHeader(const TDataFileHeader& header, const TObjectFileKind& kind) {
    if (!HeaderMatchesTagAndTitle(header, *kind.Own)) return TObjectFileFit::Foreign;
    // A part that does not parse keeps its -1: such a version is nobody's.
    TFileVersion v{-1, -1};
    ParseVersion(header.VersionField(), v);
    // Must come before the comparisons: a leftover -1 sorts below any real version and would be
    // reported as Older.
    if (v.Major < 0 || v.Minor < 0) return TObjectFileFit::Foreign;
    // Both bounds are inclusive: with Oldest V1.5 and Own V2.0, V1.4 is Older, V1.5 and V1.20 are
    // Own, V2.1 is Newer.
    if (v < kind.Oldest) return TObjectFileFit::Older;
    if (v > ParsedVersion(*kind.Own)) return TObjectFileFit::Newer;
    return TObjectFileFit::Own;
}

std::string ForeignObjectFileText(const std::string& path, const std::string& readError) {
    return FileErrorText(readError, path) + "\n" + kForeignText;
}

std::string ObjectFileRefusalText(const std::string& path, const TDataFileHeader* header,
                                  const TObjectFileKind& kind) {
    // A null header becomes Foreign, so the Newer and Older cases below can dereference it.
    const TObjectFileFit fit = header ? FitObjectHeader(*header, kind) : TObjectFileFit::Foreign;
    const std::string head = FileErrorText(kind.ReadError, path) + "\n";
    switch (fit) {
        case TObjectFileFit::Newer:
            return head + "Файл записан более новой версией программы: версия файла " +
                   header->VersionText() + ", эта программа читает " + ReadVersionsText(kind) + ".";
        case TObjectFileFit::Older:
            return head + "Версия файла " + header->VersionText() +
                   " не читается: эта программа читает " + ReadVersionsText(kind) + ".";
        default:
            return head + kForeignText;
    }
}

OwnFileRead ReadObjectFileData(const Bytes& data, const std::string& path,
                               const TObjectFileKind& kind,
                               const std::function<void(ByteReader&, TFileVersion)>& body) {
    // Checked before the copy, which takes kDataFileHeaderSize bytes unconditionally.
    if (data.size() < kDataFileHeaderSize) {
        ShowError(ObjectFileRefusalText(path, nullptr, kind));
        return OwnFileRead::Mismatch;
    }
    TDataFileHeader header;
    std::copy_n(data.begin(), kDataFileHeaderSize, header.Bytes.begin());
    if (FitObjectHeader(header, kind) != TObjectFileFit::Own) {
        ShowError(ObjectFileRefusalText(path, &header, kind));
        return OwnFileRead::Mismatch;
    }
    // The header has already been judged, so the predicate accepts any.
    return ReadOwnData(
        data, path, [](const TDataFileHeader&) { return true; },
        [&](ByteReader& r, const TDataFileHeader& h) { body(r, ParsedVersion(h)); },
        kind.ReadError);
}

std::string ObjectFileRefusal(const std::string& path, const TObjectFileKind& kind,
                              const std::function<void(ByteReader&, TFileVersion)>& body) {
    // Runs before the read so that a folder or device gets the foreign-file text, not an open
    // error.
    if (std::string refusal = NoFileRefusal(path, kind); !refusal.empty()) return refusal;
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path);
    } catch (const FileOpenError&) {
        return FileErrorText(kind.ReadError, path);
    }
    // Still possible after NoFileRefusal passed, since the file can vanish between the two steps.
    if (!data) return FileErrorText(kind.ReadError, path) + "\nФайл не найден.";
    if (data->size() < kDataFileHeaderSize) return ObjectFileRefusalText(path, nullptr, kind);
    TDataFileHeader header;
    std::copy_n(data->begin(), kDataFileHeaderSize, header.Bytes.begin());
    if (FitObjectHeader(header, kind) != TObjectFileFit::Own)
        return ObjectFileRefusalText(path, &header, kind);
    // Only ReadError becomes a refusal text; any other exception from the body reaches the caller.
    try {
        ByteReader r(*data);
        // The body starts at the first byte after the header and gets the version as an argument.
        r.Skip(kDataFileHeaderSize);
        body(r, ParsedVersion(header));
    } catch (const ReadError& e) {
        return WithReadErrorReason(FileErrorText(kind.ReadError, path), e);
    }
    return {};
}
