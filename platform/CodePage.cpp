/*
 * Converts text between UTF-8 and two single-byte code pages, with Unicode code points as the step
 * between. Decoding looks up each byte in a 128-entry table and appends the result as UTF-8;
 * encoding splits the UTF-8 into code points and finds their bytes in hash maps built from the
 * same tables. Bytes below 0x80 are ASCII in both pages and bypass the tables. The string
 * conversions report no failure: malformed UTF-8 turns into U+FFFD, and a character without a byte
 * is encoded as '?'.
 */
#include "platform/CodePage.h"

#include <array>
#include <unordered_map>

namespace {

// Code points of the bytes 0x80..0xFF. The byte 0x98 of code page 1251 is unassigned; it keeps
// its own value as a C1 control so that it survives a round trip.
constexpr std::array<char16_t, 128> kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Same layout: entry i belongs to byte 0x80 + i. The small Cyrillic letters are not contiguous
// here: U+043F is byte 0xAF and U+0440 is byte 0xE0, with the box-drawing characters between them,
// so a fixed offset could not replace the table.
constexpr std::array<char16_t, 128> kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

const std::array<char16_t, 128>& Table(CodePage cp) {
    return cp == CodePage::Cp1251 ? kCp1251 : kCp866;
}

// Both maps are built once, on the first call for either page, and live as static locals, so the
// returned reference stays valid after the call.
const std::unordered_map<char32_t, uint8_t>& ReverseTable(CodePage cp) {
    static const auto build = [](const std::array<char16_t, 128>& t) {
        std::unordered_map<char32_t, uint8_t> m;
        for (size_t i = 0; i < t.size(); ++i) m.emplace(t[i], static_cast<uint8_t>(0x80 + i));
        return m;
    };
    static const auto r1251 = build(kCp1251);
    static const auto r866 = build(kCp866);
    return cp == CodePage::Cp1251 ? r1251 : r866;
}

}  // namespace

char32_t CodePageToUnicode(uint8_t byte, CodePage cp) {
    if (byte < 0x80) return byte;
    return Table(cp)[byte - 0x80];
}

// The result needs an int: 0 to 255 are all valid bytes, which leaves -1 free to mean "not found".
int UnicodeToCodePage(char32_t c, CodePage cp) {
    if (c < 0x80) return static_cast<int>(c);
    const auto& r = ReverseTable(cp);
    auto it = r.find(c);
    return it == r.end() ? -1 : it->second;
}

// Makes no range check, so the caller has to pass a valid code point. Example: U+0416 takes the
// two-byte branch, 0xC0 | 0x10 = 0xD0 and then 0x80 | 0x16 = 0x96.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string Utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // Unsigned, because a negative char would pass the b < 0x80 test as ASCII.
        const auto b = static_cast<uint8_t>(s[i]);
        int len = 0;
        char32_t c = 0;
        if (b < 0x80) {
            len = 1;
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        }
        // len is still 0 for a stray continuation byte or a lead byte of 0xF8 and above. The
        // bounds test must precede the loop, which reads up to s[i + len - 1].
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<uint8_t>(s[i + k]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        if (ok && len > 1) {
            // Smallest code point allowed for each length, indexed by len. It rejects overlong
            // forms: C1 81 would decode to 0x41, which is below 0x80. Surrogates and values above
            // 0x10FFFF are refused too.
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            out += U'\uFFFD';
            // Skips one byte only, so a valid character right after a broken sequence is kept: E2
            // 82 41 gives U+FFFD, U+FFFD, 'A'.
            ++i;
            continue;
        }
        out += c;
        i += len;
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

// Counts the bytes that are not continuation bytes, without validating. On malformed text it can
// differ from the length of Utf8ToUtf32: a stray continuation byte counts 0 here but yields one
// U+FFFD there.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char ch : s)
        if ((static_cast<uint8_t>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

std::string DecodeCodePage(std::string_view bytes, CodePage cp) {
    std::string out;
    // Two bytes per character fits Cyrillic letters; symbols such as U+20AC need three, and the
    // string then grows.
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) AppendUtf8(out, CodePageToUnicode(static_cast<uint8_t>(ch), cp));
    return out;
}

std::string EncodeCodePage(std::string_view utf8, CodePage cp) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : Utf8ToUtf32(utf8)) {
        const int b = UnicodeToCodePage(c, cp);
        // The sign is tested before the cast, since -1 would otherwise become byte 0xFF, a real
        // letter in code page 1251. U+FFFD is in neither table, so malformed input also ends up as
        // '?'.
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}
