/*
 * Turns numbers into display text and back, and cuts, trims and pads the lines and fields they
 * stand in. Fixed-point output takes a value to decimal digits, rounds those digits as text and
 * writes them out; the width, alignment and automatic formats build on that result. Rounding a
 * number goes through the same text and is read back, so a rounded value agrees with what is
 * displayed. Widths of padded and fitted texts count UTF-8 characters, not bytes. The readers
 * check the whole text first and leave the caller's value untouched when they return false.
 */
#include "graphlib/core/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "graphlib/core/NumericUtils.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr int kSignificantDigits = 15;  // digits a Double carries reliably
// A value with more integer digits than this is written in exponent form by FormatFixed: 1e17 has
// 18 and stays fixed, 1e18 has 19 and does not.
constexpr int kMaxFixedIntegerDigits = 18;

bool IsContinuationByte(char c) {
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so counting the
    // other bytes counts characters.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of characters of a UTF-8 text.
int CharCount(std::string_view s) {
    int n = 0;
    for (char c : s)
        if (!IsContinuationByte(c)) ++n;
    return n;
}

// The byte offset just past the first `count` characters.
size_t ByteOffsetOfChar(std::string_view s, int count) {
    int seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsContinuationByte(s[i])) {
            // Stops at the first byte of the next character, so the continuation bytes of the last
            // one counted are kept. For "КЗ" and a count of 1 this is offset 2. A text with fewer
            // characters gives its full size.
            if (seen == count) return i;
            ++seen;
        }
    }
    return s.size();
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string RemoveChars(std::string_view s, std::string_view chars) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (chars.find(c) == std::string_view::npos) out += c;
    return out;
}

// A non-negative finite number as decimal digits d1 d2 ... with the value 0.d1d2... * 10^point.
struct DecimalDigits {
    std::string digits;
    // 123.45 has the digits 12345 and point 3; 0.05 has the digit 5 and point -1. A point of 0 or
    // less means that there is no integer part.
    int point = 0;
};

DecimalDigits ToDecimal(double absValue, int significant) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific,
                                   significant - 1);
    const std::string_view s(buf, static_cast<size_t>(res.ptr - buf));  // "d.ddde+XX"
    const size_t e = s.find('e');
    DecimalDigits d;
    d.digits += s[0];
    // With one significant digit there is no '.', and 'e' follows the first digit directly.
    if (e > 2) d.digits.append(s.substr(2, e - 2));
    std::string_view exp = s.substr(e + 1);
    // from_chars does not accept a leading '+', and would leave the exponent at 0.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // The text has one digit before its point, while DecimalDigits has none, so the exponent grows
    // by one.
    d.point = exponent + 1;
    return d;
}

// Rounds half away from zero so that `decimals` digits stay after the point.
void RoundDecimal(DecimalDigits& d, int decimals) {
    // The number of leading digits that survive. With 2.345 (point 1) and two decimals it is 3,
    // the digit after them is 5, and 234 becomes 235, that is 2.35.
    const int keep = d.point + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The value is below a tenth of the last place kept, so it cannot round up to it. A `keep` of
    // 0 still can: 0.05 to one decimal drops every digit, then gains a '1' and gives 0.1.
    if (keep < 0) {
        d.digits = "0";
        d.point = 1;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    // The carry runs left through the nines. When it passes the first digit, a new '1' goes in
    // front and the point moves: 9.99 to one decimal goes from 99 to 00 to 100 with point 2, which
    // is 10.0.
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
        d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
        ++d.digits[static_cast<size_t>(i)];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
}

char DigitAt(const DecimalDigits& d, int index) {
    // Positions outside the stored digits read as '0'. That supplies the zeros between the point
    // and the first digit of a small number as well as the trailing ones.
    return index >= 0 && index < static_cast<int>(d.digits.size())
               ? d.digits[static_cast<size_t>(index)]
               : '0';
}

std::string NonFiniteText(double x) {
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

// "1.2E+08" style from to_chars, with a capital E.
std::string ExponentText(double x, int precision) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision);
    std::string s(buf, res.ptr);
    std::replace(s.begin(), s.end(), 'e', 'E');
    return s;
}

// Drops the '+' and the leading zeros of the exponent of "...E+008" (one digit stays).
std::string ShortenExponent(const std::string& s) {
    const size_t e = s.find('E');
    if (e == std::string::npos) return s;
    std::string out = s.substr(0, e + 1);
    std::string_view exp(s);
    exp.remove_prefix(e + 1);
    if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
        if (exp.front() == '-') out += '-';
        exp.remove_prefix(1);
    }
    while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
    out.append(exp);
    return out;
}

}  // namespace

// ---- conversion and folders ----

std::string OemToAnsiString(std::string_view oemBytes) {
    // The text ends at the first NUL; without one, `zero` is npos and substr takes all bytes.
    const size_t zero = oemBytes.find('\0');
    return FromCp866(oemBytes.substr(0, zero));
}

std::string GetProgramFolder() {
    return ExecutableFolder();
}

std::string AddTrailingBackslash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

double TimeToSeconds(TDateTime t) {
    if (!std::isfinite(t)) return 0;
    // The day number and the sign are dropped, so -1.25 gives the same 21600 seconds as 0.25.
    // Rounding to whole milliseconds removes the noise of the day fraction; a fraction within half
    // a millisecond of a full day gives 86400, not 0.
    const double fraction = std::fabs(t - std::trunc(t));
    const long long ms = std::llround(fraction * 86400000.0);
    return static_cast<double>(ms / 1000) + static_cast<double>(ms % 1000) / 1000.0;
}

// ---- field splitting ----

std::string ExtractField(int index, char sep, std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t pos = line.find(sep, start);
        fields.push_back(line.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    const size_t n = fields.size();
    // `index` counts from 1, and empty fields count as well. An index out of range takes the last
    // field; there is one even for an empty line, because the loop stores a field before it can
    // end.
    const std::string_view f = index >= 1 && static_cast<size_t>(index) <= n
                                   ? fields[static_cast<size_t>(index) - 1]
                                   : fields.back();
    return std::string(TrimSpaces(f));
}

std::string ExtractFieldSkipEmpty(int index, char sep1, char sep2, std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        // The loop goes one position past the end so that the last field is closed like the
        // others; the size test comes first and keeps line[i] from being read there.
        if (i == line.size() || line[i] == sep1 || line[i] == sep2) {
            if (i > start) fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (index >= 1 && static_cast<size_t>(index) <= fields.size())
        return std::string(TrimSpaces(fields[static_cast<size_t>(index) - 1]));
    // An index out of range falls back to the last field unless the line ends in a separator: for
    // index 5, "a,,b" gives "b" but "a,b," gives an empty text.
    const bool endsWithSep = !line.empty() && (line.back() == sep1 || line.back() == sep2);
    if (endsWithSep || fields.empty()) return {};
    return std::string(TrimSpaces(fields.back()));
}

std::string ExtractFirstWord(std::string_view line) {
    const size_t begin = line.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    const size_t end = line.find(' ', begin);
    return std::string(line.substr(begin, end == std::string_view::npos ? end : end - begin));
}

std::string ExtractAfterFirstWord(std::string_view line) {
    size_t pos = line.find_first_not_of(' ');
    if (pos == std::string_view::npos) return {};
    pos = line.find(' ', pos);
    if (pos == std::string_view::npos) return {};
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) return {};
    std::string rest(line.substr(pos));
    TrimRightSpaces(rest);
    return rest;
}

// ---- trimming and removing ----

std::string RemoveSpaces(std::string_view s) {
    return RemoveChars(s, " ");
}
std::string RemovePoints(std::string_view s) {
    return RemoveChars(s, ".");
}
std::string RemoveCommas(std::string_view s) {
    return RemoveChars(s, ",");
}
std::string RemoveBrackets(std::string_view s) {
    return RemoveChars(s, "[]");
}

std::string RemoveQuotes(std::string_view s) {
    // Each end is handled on its own, so an unpaired quote goes too, and at most one is taken per
    // end. A text of a single '"' is already empty at the second test.
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

void TrimLeftSpaces(std::string& s) {
    // For a text of spaces alone the search gives npos, and min turns that into the whole size, so
    // everything is erased.
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
}

void TrimRightSpaces(std::string& s) {
    const size_t last = s.find_last_not_of(' ');
    s.erase(last == std::string::npos ? 0 : last + 1);
}

// ---- width and number formatting ----

std::string PadLeft(std::string_view s, int width) {
    const int n = CharCount(s);
    if (n >= width) return std::string(s);
    return std::string(static_cast<size_t>(width - n), ' ') + std::string(s);
}

std::string FitToWidth(std::string_view s, int width) {
    if (width <= 0) return {};
    const int n = CharCount(s);
    if (n >= width) return std::string(s.substr(0, ByteOffsetOfChar(s, width)));
    return std::string(s) + std::string(static_cast<size_t>(width - n), ' ');
}

std::string FormatFixed(double x, int digits) {
    if (!std::isfinite(x)) return NonFiniteText(x);
    digits = std::clamp(digits, 0, 18);
    // Rounding starts from 15 significant digits rather than the exact binary value. 1.005 is
    // stored slightly below itself, but its 15 digits are 1.00500000000000, so two decimals give
    // 1.01.
    DecimalDigits d = ToDecimal(std::fabs(x), kSignificantDigits);
    if (d.point > kMaxFixedIntegerDigits) return ExponentText(x, kSignificantDigits - 1);
    RoundDecimal(d, digits);

    std::string out;
    if (d.point <= 0) {
        out = "0";
    } else {
        for (int i = 0; i < d.point; ++i) out += DigitAt(d, i);
    }
    if (digits > 0) {
        out += '.';
        // For 0.05 with two digits the point is -1, so the indexes are -1 and 0, which read '0'
        // and '5'.
        for (int i = 0; i < digits; ++i) out += DigitAt(d, d.point + i);
    }
    // The sign is decided after rounding, so -0.004 to two digits is "0.00" and not "-0.00".
    const bool nonZero = out.find_first_of("123456789") != std::string::npos;
    if (x < 0 && nonZero) out.insert(out.begin(), '-');
    return out;
}

std::string FormatFloatGeneral(double x) {
    if (!std::isfinite(x)) return NonFiniteText(x);
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, kSignificantDigits);
    std::string s(buf, res.ptr);
    std::replace(s.begin(), s.end(), 'e', 'E');
    // 1e20 comes out as "1E20" and 0.00001 as "1E-5".
    return ShortenExponent(s);
}

double RoundToDigits(double x, int digits) {
    if (!std::isfinite(x)) return x;
    // Stays the result if the text cannot be read back, as for the largest doubles, whose 15-digit
    // form rounds up beyond the range of a double.
    double value = x;
    TryStrToFloat(FormatFixed(x, digits), value);
    return value;
}

double RoundAnglePositiveOpen(double degrees, int digits) {
    const double a = RoundToDigits(NormalizeAnglePositiveOpen(degrees), digits);
    // Rounding can reach the full turn again: 359.996 to two digits is 360, which has to become 0.
    return a >= 360 ? 0 : a + 0.0;  // + 0.0: no sign on a zero
}

std::string FormatFloatAligned(double x, int digits, int intWidth) {
    const std::string s = FormatFixed(x, digits);
    const size_t dot = s.find('.');
    // Only the part before the point is measured, sign included, so that points line up in a
    // column: 5.25 with an `intWidth` of 3 gets two spaces in front.
    const int intLen = static_cast<int>(dot == std::string::npos ? s.size() : dot);
    if (intLen >= intWidth) return s;
    return std::string(static_cast<size_t>(intWidth - intLen), ' ') + s;
}

std::string FormatFloatWidth(double x, int width, int decimals) {
    const int w = std::max(width, 0);
    std::string s = PadLeft(FormatFixed(x, std::max(decimals, 0)), w);
    // The fixed form did not fit. For 123456.7 in width 6 with one decimal, "123456.7" has 8
    // characters, so "1.2E+05" is shortened to "1.2E5" and padded to 6.
    if (static_cast<int>(s.size()) > w && std::isfinite(x)) {
        // Two significant digits in exponent form, then every '0' between '.' and 'E' dropped.
        std::string e = ShortenExponent(ExponentText(x, 1));
        const size_t dot = e.find('.');
        const size_t exp = e.find('E');
        if (dot != std::string::npos && exp != std::string::npos) {
            std::string mantissa = e.substr(dot + 1, exp - dot - 1);
            mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '0'), mantissa.end());
            e = e.substr(0, dot + 1) + mantissa + e.substr(exp);
        }
        s = PadLeft(e, w);
    }
    // A number that fits in neither form fills the field with '#', so that a cut number cannot be
    // taken for a value.
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<size_t>(w), '#');
    return s;
}

std::string FormatFloatAuto(double x, bool autoDigits, int digits, int minDigits) {
    if (!autoDigits || !std::isfinite(x)) return FormatFixed(x, digits);
    const double a = std::fabs(x);
    int n;
    if (a == 0 || a >= 100) {
        n = 1;
    } else if (a >= 10) {
        n = 2;
    } else if (a >= 1) {
        n = 3;
    } else {
        n = 10;
        // Below 1 the digits grow from 4 until the rounded value is no longer zero: 0.00002
        // vanishes at 4 and shows at 5, while 0.00005 already rounds up to 0.0001 at 4.
        for (int k = 4; k <= 10; ++k) {
            if (RoundToDigits(a, k) != 0) {
                n = k;
                break;
            }
        }
    }
    n = std::max(n, minDigits);
    std::string s = FormatFixed(x, n);
    if (n >= 2) {
        const size_t dot = s.find('.');
        while (s.size() > dot + 2 && s.back() == '0') s.pop_back();
    }
    return s;
}

// ---- reading numbers ----

bool TryStrToFloat(std::string_view text, double& value) {
    // The form is checked by hand first because from_chars would also take "inf" and "nan" and
    // would stop quietly at trailing text. "5." and ".5" pass, while a lone sign, a decimal comma
    // or an exponent without digits fails.
    std::string_view s = TrimSpaces(text);
    const std::string_view whole = s;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissaDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;

    // from_chars takes no '+' of the number (it does take the exponent's).
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // `whole` and `s` end at the same byte even after the '+' is removed, so this asks that all
    // the text was used. A number too large for a double, such as 1e999, fails here.
    if (res.ec != std::errc() || res.ptr != whole.data() + whole.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    std::string_view s = TrimSpaces(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this test "+-5" would lose its '+' and be read as -5.
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    int32_t v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // Fails on trailing characters and on values outside int32_t, such as 2147483648.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    value = v;
    return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    // The lines are views into `text`, so its characters must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // A line feed at the very end adds no empty line, because the loop then finds `text`
        // empty; empty lines in between are kept. "a\r\n\nb\n" gives "a", "" and "b".
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}
