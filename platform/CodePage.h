#pragma once
// Single-byte code pages at the file and port boundary.
//
// Inside the programs every text is UTF-8. Files and the test set speak code page 1251
// (Windows Cyrillic); the stroke font and the recorders' texts use code page 866 (DOS
// Cyrillic). Each table maps all 256 bytes to distinct code points, so a byte string that is
// decoded and encoded again comes back unchanged, byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

enum class CodePage { Cp1251, Cp866 };

/// Decodes single-byte text of the given code page into UTF-8.
std::string DecodeCodePage(std::string_view bytes, CodePage cp);

/// Encodes UTF-8 text into the code page. A character the code page lacks, and a byte
/// sequence that is not valid UTF-8, become '?'.
std::string EncodeCodePage(std::string_view utf8, CodePage cp);

inline std::string FromCp1251(std::string_view b) {
    return DecodeCodePage(b, CodePage::Cp1251);
}
inline std::string ToCp1251(std::string_view s) {
    return EncodeCodePage(s, CodePage::Cp1251);
}
inline std::string FromCp866(std::string_view b) {
    return DecodeCodePage(b, CodePage::Cp866);
}
inline std::string ToCp866(std::string_view s) {
    return EncodeCodePage(s, CodePage::Cp866);
}

/// The code point of one byte in the code page.
char32_t CodePageToUnicode(uint8_t byte, CodePage cp);

/// The byte of a code point in the code page, or -1 when the code page has no such character.
int UnicodeToCodePage(char32_t cp32, CodePage cp);

/// Splits UTF-8 into code points; invalid sequences give U+FFFD per bad byte.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);

/// The number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view utf8);
