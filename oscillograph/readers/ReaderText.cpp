#include "oscillograph/readers/ReaderText.h"

#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\x1A';
}

/// The text without a leading '+' (from_chars takes only '-').
std::string_view WithoutPlus(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

}  // namespace

size_t ParsePlainDecimal(std::string_view s, double& value) {
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t kMaxExact = uint64_t(1) << 53;
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    uint64_t m = 0;
    const size_t intStart = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (m > (kMaxExact - 9) / 10) return 0;
        m = m * 10 + static_cast<uint64_t>(s[i] - '0');
    }
    if (i == intStart) return 0;
    size_t fracDigits = 0;
    if (i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++fracDigits) {
            if (m > (kMaxExact - 9) / 10 || fracDigits == 22) return 0;
            m = m * 10 + static_cast<uint64_t>(s[i] - '0');
        }
    }
    // The integer and the power of ten are exact doubles: their quotient is correctly rounded.
    const double v = static_cast<double>(m) / kPow10[fracDigits];
    value = negative ? -v : v;
    return i;
}

std::string_view TrimField(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> SplitFields(std::string_view line, char sep) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t p = line.find(sep);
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
    if (IsUtf8WithLetters(text)) return std::string(text);
    return DecodeCodePage(text, cp);
}
