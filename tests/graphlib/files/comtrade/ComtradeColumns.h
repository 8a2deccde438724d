#pragma once
// A line-by-line check of an exported COMTRADE record as a strict reader makes it: every data
// field as wide as its kind allows, and every analog column within the Min and Max its
// channel line gives, reaching both.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The fields of a line split at its commas.
inline std::vector<std::string> ComtradeFields(std::string_view line) {
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
        const size_t comma = line.find(',', at);
        f.emplace_back(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos) return f;
        at = comma + 1;
    }
}

/// The lines of a text ending in CR LF.
inline std::vector<std::string> ComtradeLines(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(at));
            break;
        }
        lines.emplace_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

/// The first thing a strict reader would refuse in the files: a data line with the wrong
/// number of fields, a field wider than its kind allows (number and time 10, analog 6 with
/// the sign, digital 1), or an analog number outside its channel's Min..Max; with `reached`,
/// also a channel whose numbers do not reach its Min and Max (on a grid that meets the
/// samples, the written values are the channel's own). The missing-sample mark 99999 of a
/// file naming the revision 1999 counts as no number. Empty when there is none.
inline std::string ComtradeColumnsProblem(std::string_view config, std::string_view data,
                                          bool reached = true) {
    const std::vector<std::string> cfg = ComtradeLines(config);
    if (cfg.size() < 2) return "no channel count";
    const bool marks = ComtradeFields(cfg[0]).size() > 2;
    const std::vector<std::string> counts = ComtradeFields(cfg[1]);
    if (counts.size() != 3) return "count line " + cfg[1];
    const size_t analog = std::stoul(counts[1]), digital = std::stoul(counts[2]);
    std::vector<int64_t> min(analog), max(analog), low(analog, INT64_MAX), high(analog, INT64_MIN);
    for (size_t i = 0; i < analog; ++i) {
        const std::vector<std::string> f = ComtradeFields(cfg[2 + i]);
        if (f.size() < 10) return "channel line " + cfg[2 + i];
        min[i] = std::stoll(f[8]);
        max[i] = std::stoll(f[9]);
    }
    const std::vector<std::string> lines = ComtradeLines(data);
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::vector<std::string> f = ComtradeFields(lines[k]);
        const std::string at = "line " + std::to_string(k + 1) + ": ";
        if (f.size() != 2 + analog + digital) return at + "fields " + std::to_string(f.size());
        if (f[0].size() > 10 || f[1].size() > 10) return at + "number or time too wide";
        for (size_t i = 0; i < analog; ++i) {
            const std::string& v = f[2 + i];
            if (v.size() > 6) return at + "analog " + std::to_string(i + 1) + " too wide: " + v;
            const int64_t code = std::stoll(v);
            if (marks && code == 99999) continue;
            if (code < min[i] || code > max[i])
                return at + "analog " + std::to_string(i + 1) + " = " + v + " outside " +
                       std::to_string(min[i]) + ".." + std::to_string(max[i]);
            low[i] = std::min(low[i], code);
            high[i] = std::max(high[i], code);
        }
        for (size_t i = 0; i < digital; ++i)
            if (f[2 + analog + i].size() != 1) return at + "digital too wide";
    }
    for (size_t i = 0; i < analog && reached; ++i)
        if (low[i] != INT64_MAX && (low[i] != min[i] || high[i] != max[i]))
            return "analog " + std::to_string(i + 1) + " holds " + std::to_string(low[i]) + ".." +
                   std::to_string(high[i]) + ", header says " + std::to_string(min[i]) + ".." +
                   std::to_string(max[i]);
    return {};
}
