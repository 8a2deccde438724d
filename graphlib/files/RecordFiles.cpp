/*
 * Builds the list of a folder's record files, newest first. ListRecordFiles collects the ordinary
 * files, puts them in file dialog order, picks them mask by mask and hands the result to
 * SortFileListByTime, whose stable sort keeps that order among equal times. A file's time comes
 * from its name or, when the name holds no valid moment, from the file system; both ways end in
 * TryEncodeDateTime. Separate helpers split filter lists and classify files by extension. No state
 * is kept between calls.
 */
#include "graphlib/files/RecordFiles.h"

#include "graphlib/core/CivilDate.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/CodePage.h"
#include "platform/FileIO.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Works on bytes: those of non-ASCII UTF-8 characters lie outside 'a'..'z' and pass unchanged.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

/// Folds Latin and Cyrillic capitals to small letters, so that masks ignore case.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    // The second Cyrillic block has its small letters 0x50 further on, not 0x20: U+0401 becomes
    // U+0451.
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    return c;
}

/// A name with its letters folded to small ones, for ordering names without regard to case.
std::u32string FoldedName(std::string_view name) {
    std::u32string s = Utf8ToUtf32(name);
    for (char32_t& c : s) c = FoldCase(c);
    return s;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

/// The order a file dialog lists names in: letters without regard to case, a run of digits by
/// the number it makes ("rec2" before "rec10"); names equal so far by their characters.
bool FileDialogLess(std::string_view a, std::string_view b) {
    const std::u32string fa = FoldedName(a), fb = FoldedName(b);
    size_t i = 0, j = 0;
    while (i < fa.size() && j < fb.size()) {
        // Digits are compared as numbers only when both names have one here; otherwise the folded
        // characters decide.
        if (!IsDigit(fa[i]) || !IsDigit(fb[j])) {
            if (fa[i] != fb[j]) return fa[i] < fb[j];
            ++i, ++j;
            continue;
        }
        // Two numbers: the one of fewer digits (leading zeros aside) is the smaller.
        size_t ei = i, ej = j;
        while (ei < fa.size() && IsDigit(fa[ei])) ++ei;
        while (ej < fb.size() && IsDigit(fb[ej])) ++ej;
        while (i + 1 < ei && fa[i] == U'0') ++i;
        while (j + 1 < ej && fb[j] == U'0') ++j;
        if (ei - i != ej - j) return ei - i < ej - j;
        // Runs of equal length compare as text just as they would as numbers, so no conversion is
        // needed and long runs cannot overflow.
        if (const int c = fa.compare(i, ei - i, fb, j, ej - j); c != 0) return c < 0;
        i = ei, j = ej;
    }
    // One name is used up here, and the one with nothing left goes first: "rec" before "rec1".
    // Names still equal, such as "a01" and "a1", are told apart by their bytes, so only identical
    // names tie in the sort.
    if (fa.size() - i != fb.size() - j) return fa.size() - i < fb.size() - j;
    return a < b;
}

/// Year, month and day from a field "YYYY-MM-DD" (or hour, minute, second from "hh-mm-ss").
bool ReadTriple(const std::string& field, int32_t (&out)[3]) {
    // Only the first three parts are looked at. On failure out may already hold the earlier ones,
    // so callers must not use it then.
    for (int i = 0; i < 3; ++i)
        if (!TryStrToInt(ExtractField(i + 1, '-', field), out[i])) return false;
    return true;
}

}  // namespace

std::vector<TFileFilter> ParseFilterList(std::string_view filter) {
    std::vector<TFileFilter> entries;
    // Each pass takes a label and its masks: "A|*.a|B" gives A with "*.a", then B with empty
    // masks. After a trailing '|' the rest is empty and the loop ends.
    while (!filter.empty()) {
        const size_t bar = filter.find('|');
        TFileFilter e;
        e.Label = std::string(filter.substr(0, bar));
        if (bar == std::string_view::npos) {
            filter = {};
        } else {
            filter.remove_prefix(bar + 1);
            const size_t next = filter.find('|');
            e.Masks = std::string(filter.substr(0, next));
            filter = next == std::string_view::npos ? std::string_view() : filter.substr(next + 1);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<std::string> SplitMaskList(std::string_view masks) {
    std::vector<std::string> out;
    for (;;) {
        const size_t semi = masks.find(';');
        const std::string_view m = Trim(masks.substr(0, semi));
        if (!m.empty()) out.emplace_back(m);
        // Tested only after the piece is stored, so the text behind the last ';' is not lost.
        if (semi == std::string_view::npos) break;
        masks.remove_prefix(semi + 1);
    }
    return out;
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
    const std::u32string n = Utf8ToUtf32(name);
    const std::u32string m = Utf8ToUtf32(mask);
    // Greedy matching with one back-track point (the last '*'): linear in practice, never
    // worse than n * m.
    size_t i = 0, j = 0;
    size_t starJ = std::u32string::npos, starI = 0;
    while (i < n.size()) {
        // The '*' of the mask is tested before the literal comparison, so it stays a wildcard even
        // where the name itself has a '*'. At first it takes no characters.
        if (j < m.size() && m[j] == U'*') {
            starJ = j++;
            starI = i;
        } else if (j < m.size() && (m[j] == U'?' || FoldCase(m[j]) == FoldCase(n[i]))) {
            ++i;
            ++j;
        } else if (starJ != std::u32string::npos) {
            // On a mismatch the last '*' takes one character more and the mask resumes behind it.
            // For "ab.cfg.cfg" and "*.cfg" the first ".cfg" matches but leaves text over, so the
            // star grows until it covers "ab.cfg".
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (j < m.size() && m[j] == U'*') ++j;
    // The name is used up, so only stars may be left in the mask. "*.*" therefore needs a dot in
    // the name, and an empty mask matches only an empty name.
    return j == m.size();
}

int32_t RecordFormatOfExtension(std::string_view fileName) {
    const std::string ext = UpperAscii(ExtractFileExt(std::string(fileName)));
    if (ext == ".TGR") return 0;
    if (ext == ".CFG") return 1;
    if (ext == ".FLS" || ext == ".FA2" || ext == ".A32") return 2;
    if (ext == ".FG") return 3;
    if (ext == ".EPK") return 4;
    return -1;
}

bool IsOwnGraphFile(std::string_view fileName) {
    return UpperAscii(ExtractFileExt(std::string(fileName))) == ".PRV";
}

bool TryEncodeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, int32_t millisecond, TDateTime& result) {
    // The month is checked before DaysInMonth is called with it. A rejected moment leaves result
    // untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        return false;
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kDateTimeEpochDays;
    // Time of day in milliseconds, which becomes a fraction of a day below: 12:00:00.000 is
    // 43200000 ms, or 0.5.
    const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    result = static_cast<double>(days) + ms / 86400000.0;
    return true;
}

bool ParseRecordFileNameTime(std::string_view fileName, TDateTime& time) {
    const std::string name = ExtractFileName(std::string(fileName));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string base = name.substr(0, dot);
    // For "st_2021-03-04_05-06-07_250.cfg" the fields are "2021-03-04", "05-06-07" and "250". A
    // further '_' in the leading part shifts them, the parse fails, and GetRecordFileTime falls
    // back to the modification time.
    const std::string date = ExtractField(2, '_', base);
    const std::string clock = ExtractField(3, '_', base);
    const std::string msText = ExtractField(4, '_', base);
    if (date.empty() || clock.empty() || msText.empty()) return false;
    int32_t ymd[3], hms[3], ms = 0;
    if (!ReadTriple(date, ymd) || !ReadTriple(clock, hms) || !TryStrToInt(msText, ms)) return false;
    return TryEncodeDateTime(ymd[0], ymd[1], ymd[2], hms[0], hms[1], hms[2], ms, time);
}

TDateTime FileModificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    struct tm local {};
    const time_t seconds = st.st_mtim.tv_sec;
    if (!localtime_r(&seconds, &local)) return 0;
    TDateTime t = 0;
    // struct tm counts years from 1900 and months from 0. Its seconds can reach 60 at a leap
    // second, which TryEncodeDateTime would reject, so they are capped at 59.
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, std::min(local.tm_sec, 59), 0, t))
        return 0;
    return t;
}

TDateTime GetRecordFileTime(const std::string& path) {
    TDateTime t = 0;
    if (ParseRecordFileNameTime(path, t)) return t;
    return FileModificationTime(path);
}

void SortFileListByTime(std::vector<std::string>& names, const std::string& folder) {
    const std::string prefix = AddTrailingBackslash(folder);
    std::vector<std::pair<TDateTime, std::string>> timed;
    timed.reserve(names.size());
    for (std::string& n : names) {
        // The path is built before the name is moved away in the next statement. Taking times up
        // front also keeps file access out of the comparisons.
        const TDateTime t = GetRecordFileTime(prefix + n);
        timed.emplace_back(t, std::move(n));
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < names.size(); ++i) names[i] = std::move(timed[i].second);
}

std::vector<std::string> ListRecordFiles(const std::string& folder, std::string_view masks) {
    std::vector<std::string> files;
    if (folder.empty()) return files;
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code the iterator does not throw: a folder that cannot be opened leaves the
    // list empty, and a later failure keeps the names found so far.
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, which ends the loop: an entry whose type cannot be read is merely
        // skipped.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path().filename().string());
    }
    // Names as a file dialog orders them, so that names of equal time read in that order.
    std::sort(files.begin(), files.end(), FileDialogLess);

    std::vector<std::string> list;
    // The masks form the outer loop, so names of equal time stay grouped by mask. A name that
    // matches two masks is entered for each.
    for (const std::string& mask : SplitMaskList(masks))
        for (const std::string& f : files)
            if (MatchesFileMask(f, mask)) list.push_back(f);
    SortFileListByTime(list, folder);
    return list;
}
