/*
 * Reads a stroke font file into tables of offsets, widths and strokes and answers questions about
 * single characters from them. Loading from disk reports its own failures and leaves the parsing
 * to LoadFromBytes, which checks the sizes before it copies the tables and sets Loaded last. The
 * character queries all go through HasChar, so an unloaded font or an unknown code never indexes
 * the tables.
 */
#include "graphlib/drawing/CHRFont.h"

#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

constexpr size_t kHeaderStart = 128;
constexpr size_t kTablesStart = 144;
constexpr size_t kMaxFontFile = size_t(1) << 20;  // offsets are 16-bit: a font is far smaller
const char* const kNoBreakSpace = "\xC2\xA0";

// Drops the flag bit and extends the sign of the other seven: 0x85 gives 5, 0x7F gives -1 and 0x40
// gives -64.
int Signed7(uint8_t v) {
    v &= 0x7F;
    return v >= 64 ? v - 128 : v;
}

std::string MessageText(const char* what, const std::string& path) {
    return std::string(what) + kNoBreakSpace + " <" + path + ">!";
}

std::string FileText(const char* what, const std::string& path) {
    return std::string(what) + " <" + path + ">!";
}

}  // namespace

std::string StrokeFontMissingText(const std::string& path) {
    return MessageText("Not found file", path);
}

TCHRFont::TCHRFont(const std::string& fileName) : FileName(fileName) {
    LoadFromFile();
}

void TCHRFont::LoadFromFile() {
    Loaded = false;
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(FileName, kMaxFontFile);
    } catch (const FileOpenError&) {
        ShowError(FileText("Ошибка чтения файла", FileName));
        return;
    }
    if (!data) {
        ShowInfo(StrokeFontMissingText(FileName));
        return;
    }
    if (!LoadFromBytes(*data))
        ShowError(FileText("Неверный формат файла векторного шрифта", FileName));
}

bool TCHRFont::LoadFromBytes(const Bytes& data) {
    // A failed reload leaves the font unloaded even if an earlier load succeeded; the header
    // fields may by then hold the new file's values.
    Loaded = false;
    Offsets.clear();
    Widths.clear();
    Strokes.clear();
    if (data.size() < kTablesStart) return false;
    Signature = data[128];
    CharCount = data[129];
    FirstChar = data[132];
    StrokeOffset = static_cast<uint16_t>(data[133] | (data[134] << 8));
    ScanFlag = data[135];
    Top = static_cast<int8_t>(data[136]);
    Baseline = static_cast<int8_t>(data[137]);
    Descender = static_cast<int8_t>(data[138]);
    const size_t n = static_cast<size_t>(CharCount);
    const size_t strokeStart = kHeaderStart + StrokeOffset;
    // Each character takes 3 table bytes, so 100 characters need 144 + 300 = 444 bytes. Stroke
    // data that start exactly at the end of the file are accepted and are empty.
    if (kTablesStart + 3 * n > data.size() || strokeStart > data.size()) return false;
    Offsets.resize(n);
    for (size_t i = 0; i < n; ++i)
        Offsets[i] = static_cast<uint16_t>(data[kTablesStart + 2 * i] |
                                           (data[kTablesStart + 2 * i + 1] << 8));
    Widths.assign(data.begin() + kTablesStart + 2 * n, data.begin() + kTablesStart + 3 * n);
    Strokes.assign(data.begin() + strokeStart, data.end());
    Loaded = true;
    return true;
}

bool TCHRFont::HasChar(uint8_t code) const {
    // The difference is computed as int: with FirstChar 32 and CharCount 224 the codes 32 to 255
    // pass.
    return Loaded && code >= FirstChar && code - FirstChar < CharCount &&
           static_cast<size_t>(code - FirstChar) < Offsets.size();
}

int TCHRFont::CharWidth(uint8_t code) const {
    return HasChar(code) ? Widths[code - FirstChar] : 0;
}

std::vector<TCHRStroke> TCHRFont::CharStrokes(uint8_t code) const {
    std::vector<TCHRStroke> out;
    if (!HasChar(code)) return out;
    // Offsets are not checked when loading; this bound stops one that lies past the data, and a
    // lone last byte. The pair 0x85, 0x8A gives a line to (5, 10).
    for (size_t k = Offsets[code - FirstChar]; k + 1 < Strokes.size(); k += 2) {
        const uint8_t b1 = Strokes[k], b2 = Strokes[k + 1];
        if (!(b1 & 0x80)) break;
        out.push_back({Signed7(b1), Signed7(b2), (b2 & 0x80) != 0});
    }
    return out;
}
