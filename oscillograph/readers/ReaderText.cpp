/*
 * Parses the text fields of record files and brings their text to one encoding. The number parsers
 * trim a field, drop a leading plus and accept it only if all that remains is a number; on failure
 * they return false. DecodeRecordText keeps text that passes the UTF-8 check and converts the rest
 * from the given code page.
 */
#include "oscillograph/readers/ReaderText.h"

#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\x1A';
}

/// The text without a leading '+' (from_chars takes only '-').
std::string_view WithoutPlus(std::string_view s) {
    // "+-5" keeps its plus, so that from_chars rejects it rather than reading -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

}  // namespace

std::string_view TrimField(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> SplitFields(std::string_view line, char sep) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t p = line.find(sep);
        // Empty fields are kept: "a,,b" gives three fields, and an empty line gives one empty
        // field.
        fields.push_back(line.substr(0, p));
        if (p == std::string_view::npos) break;
        line.remove_prefix(p + 1);
    }
    return fields;
}

bool ParseInt64(std::string_view s, int64_t& value) {
    s = WithoutPlus(TrimField(s));
    if (s.empty()) return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing characters fail the parse, as in "12x", and value is written only after this check.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool ParseReal(std::string_view s, double& value) {
    s = WithoutPlus(TrimField(s));
    if (s.empty()) return false;
    if (ParsePlainDecimal(s, value) == s.size()) return true;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also takes "inf" and "nan", hence the test for a finite value.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool IsUtf8WithLetters(std::string_view text) {
    bool beyondAscii = false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        beyondAscii = true;
        const size_t len = c >= 0xF0 && c < 0xF5   ? 4
                           : c >= 0xE0             ? 3
                           : c >= 0xC2 && c < 0xE0 ? 2
                                                   : 0;
        if (len == 0 || i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return beyondAscii;
}

std::string DecodeRecordText(std::string_view text, CodePage cp) {
    // Plain ASCII does not count as UTF-8 here and goes through the code page too.
    if (IsUtf8WithLetters(text)) return std::string(text);
    return DecodeCodePage(text, cp);
}
