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
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}
