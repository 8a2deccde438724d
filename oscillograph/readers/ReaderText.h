#pragma once
// Text fields of record files: trimming, splitting at a separator and reading numbers, fast
// enough for data files of millions of lines. Blanks are spaces, tabs, carriage returns and the
// end-of-file mark 0x1A that old programs leave at the end of a text file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

/// The text without blanks at either end.
std::string_view TrimField(std::string_view s);

/// The fields of a line split at sep (empty fields count; an empty line gives one field).
std::vector<std::string_view> SplitFields(std::string_view line, char sep = ',');

/// A decimal integer with an optional sign, blanks around it allowed.
bool ParseInt64(std::string_view s, int64_t& value);

/// A decimal real with an optional sign and exponent, blanks around it allowed; "inf" and
/// "nan" are not numbers.
bool ParseReal(std::string_view s, double& value);

/// Takes the decimal digits from p on into m (m * 10 + digit, each in turn); returns where they
/// end.
inline const char* TakeDigits(const char* p, const char* end, uint64_t& m) {
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned('0')) <= 9; ++p)
        m = m * 10 + d;
    return p;
}

/// The plain decimal at the start of s ("-12.345": at most 19 digits making an integer of at
/// most 2^53), read fast and correctly rounded: its value and its length, or 0 (value
/// unchanged) when s does not start with one or it is longer (ParseReal reads those). Inline:
/// a text reader reads every field of its file with it.
inline size_t ParsePlainDecimal(std::string_view s, double& value) {
    static constexpr double kPow10[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                          1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                          1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    constexpr size_t kMaxDigits = 19;  // 10^19 - 1 fits 64 bits
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    p += negative;
    const char* const intStart = p;
    uint64_t m = 0;
    p = TakeDigits(p, end, m);
    if (p == intStart) return 0;
    size_t digits = static_cast<size_t>(p - intStart), fracDigits = 0;
    if (end - p >= 2 && *p == '.' && static_cast<unsigned char>(p[1]) - unsigned('0') <= 9) {
        const char* const fracStart = ++p;
        p = TakeDigits(p, end, m);
        fracDigits = static_cast<size_t>(p - fracStart);
        digits += fracDigits;
    }
    if (digits > kMaxDigits || m > (uint64_t(1) << 53)) return 0;
    // The integer and the power of ten are exact doubles: their quotient is correctly rounded.
    const double v =
        fracDigits ? static_cast<double>(m) / kPow10[fracDigits] : static_cast<double>(m);
    value = negative ? -v : v;
    return static_cast<size_t>(p - begin);
}

/// The plain decimal integer at the start of s ("-12": at most 18 digits, so that it fits 64
/// bits): its value and its length, or 0 (value unchanged) when s does not start with one or
/// it is longer. Inline: a text reader of integer samples reads every field with it.
inline size_t ParsePlainInteger(std::string_view s, int64_t& value) {
    constexpr size_t kMaxDigits = 18;
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const bool negative = begin != end && *begin == '-';
    const char* const digitsStart = begin + negative;
    uint64_t m = 0;
    const char* const p = TakeDigits(digitsStart, end, m);
    const size_t digits = static_cast<size_t>(p - digitsStart);
    if (digits == 0 || digits > kMaxDigits) return 0;
    value = negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    return static_cast<size_t>(p - begin);
}

/// True when the text is valid UTF-8 and has a character beyond ASCII.
bool IsUtf8WithLetters(std::string_view text);

/// A text of a record file as UTF-8: kept when it is UTF-8 with letters beyond ASCII (a file
/// written by a newer program), otherwise decoded from the code page.
std::string DecodeRecordText(std::string_view text, CodePage cp = CodePage::Cp1251);
