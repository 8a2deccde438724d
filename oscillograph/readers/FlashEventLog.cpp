/*
 * Keeps a recorder's history of binary-input events in a text log and folds newly downloaded card
 * entries into it. Merge is the full path: input names, then the old log parsed into Inputs, then
 * the card's packed entries, then sorting, the bounce filter and the rewrite. The steps share
 * Names and Inputs, and their order matters: parsing and adding look names up, and the filter
 * compares neighbours only. Dates and times are doubles, so they are compared as whole days and
 * whole milliseconds, and a date of 0 stands for an invalid one.
 */
#include "oscillograph/readers/FlashEventLog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "graphlib/core/CivilDate.h"
#include "graphlib/files/RecordFiles.h"
#include "oscillograph/readers/ReaderText.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

constexpr double kMsPerDay = 86400000.0;

int64_t DayOf(TDateTime date) {
    return static_cast<int64_t>(std::floor(date));
}

// Takes the fraction of the day and rounds it to the nearest millisecond, so values differing only
// in their last bits compare equal. Rounding can reach 86400000 for a time just before midnight.
int64_t MsOf(TDateTime time) {
    return std::llround((time - std::floor(time)) * kMsPerDay);
}

/// Three or four numbers separated by `sep`, each of digits only.
bool SplitNumbers(std::string_view text, char sep, size_t count, int32_t* out) {
    const std::vector<std::string_view> f = SplitFields(TrimField(text), sep);
    if (f.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        int64_t v = 0;
        // At most four characters keep a value within 9999, so the narrowing below cannot
        // overflow. On failure part of `out` may already be written, and the callers then ignore
        // it.
        if (f[i].empty() || f[i].size() > 4 || !ParseInt64(f[i], v) || v < 0) return false;
        out[i] = static_cast<int32_t>(v);
    }
    return true;
}

/// The lines of a text without their line ends.
class TTextLines {
public:
    explicit TTextLines(std::string_view text) : rest_(text) {}
    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const size_t lf = rest_.find('\n');
        // Without a line feed the count is npos and the whole rest is taken, so an unterminated
        // last line is still returned. The lines are views into the caller's text, which must
        // outlive them.
        line = rest_.substr(0, lf);
        rest_ = lf == std::string_view::npos ? std::string_view() : rest_.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

private:
    std::string_view rest_;
};

/// The words of an event line split at runs of blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        // Blanks at the end of the line leave start equal to pos, and no empty word is added.
        if (pos > start) words.push_back(line.substr(start, pos - start));
    }
    return words;
}

/// A name for a copy of a damaged file that does not replace an earlier copy.
std::string BackupName(const std::string& fileName) {
    std::string name = fileName + ".bak";
    // Numbering starts at 2: x.flb.bak, then x.flb.2.bak, and so on up to x.flb.999.bak.
    for (int i = 2; FileExists(name) && i < 1000; ++i)
        name = fileName + "." + std::to_string(i) + ".bak";
    return name;
}

}  // namespace

bool DecodeEventEntry(const uint16_t w[4], int32_t& input, int32_t& state, TRecorderStamp& stamp) {
    if (w[0] == 0) return false;
    // Bits 5 to 7 of word 0 give multiples of 64 and the top six bits of word 3 give 0 to 63, so
    // inputs run from 0 to 511. With 0x20 in word 0 and 0x0C05 in word 3 the input is 64 + 3 = 67.
    input = (w[0] & 0xE0) * 2 + w[3] / 1024;
    state = (w[0] >> 15) & 1;
    const uint16_t clean[4] = {static_cast<uint16_t>(w[0] & 0x7F1F), w[1], w[2],
                               static_cast<uint16_t>(w[3] & 0x3FF)};
    // The low byte of each word goes first, whatever the byte order of the machine.
    for (size_t i = 0; i < 4; ++i) {
        stamp[2 * i] = static_cast<uint8_t>(clean[i] & 0xFF);
        stamp[2 * i + 1] = static_cast<uint8_t>(clean[i] >> 8);
    }
    return true;
}

TDateTime ParseEventDate(std::string_view text) {
    int32_t f[3];
    TDateTime v = 0;
    if (!SplitNumbers(text, '.', 3, f) || f[2] > 99) return 0;
    return TryEncodeDateTime(2000 + f[2], f[1], f[0], 0, 0, 0, 0, v) ? v : 0;
}

TDateTime ParseEventTime(std::string_view text) {
    int32_t f[4];
    TDateTime v = 0;
    if (!SplitNumbers(text, ':', 4, f)) return 0;
    // 30 December 1899 is day 0 of TDateTime, so the result is the bare fraction of a day.
    // Midnight is therefore 0 as well, the same value as for an unreadable time.
    return TryEncodeDateTime(1899, 12, 30, f[0], f[1], f[2], f[3], v) ? v : 0;
}

std::string FormatEventDate(TDateTime date) {
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(DayOf(date) + kDateTimeEpochDays, year, month, day);
    if (year < 2000 || year > 2099) return "00.00.00";
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%02d", day, month, static_cast<int>(year - 2000));
    return text;
}

std::string FormatEventTime(TDateTime time) {
    // A time less than half a millisecond before midnight rounds to 86400000 and would print as
    // 24:00:00:000; the clamp makes it 23:59:59:999.
    const int64_t ms = std::clamp<int64_t>(MsOf(time), 0, int64_t(kMsPerDay) - 1);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    return text;
}

void TFlashEventLog::ReadInputNames(const std::string& fileName) {
    Names.Read(fileName);
}

void TFlashEventLog::ClearInputs() {
    Inputs.clear();
}

bool TFlashEventLog::ParseEventLog(std::string_view text) {
    ClearInputs();
    TTextLines lines(text);
    std::string_view line;
    auto fail = [this] {
        ClearInputs();
        return false;
    };
    while (lines.Next(line)) {
        // Blank lines are skipped only between groups; one among a group's event lines makes the
        // text damaged.
        if (TrimField(line).empty()) continue;
        int64_t number = 0, count = 0;
        const std::vector<std::string_view> head = Words(line);
        if (head.empty() || !ParseInt64(head[0], number) || number < 0 || number > INT32_MAX)
            return fail();
        std::string_view countLine;
        if (!lines.Next(countLine) || !ParseInt64(countLine, count) || count < 0) return fail();
        TDyscret input;
        input.Number = static_cast<int32_t>(number);
        input.Name = Names.NameOfNotBlank(input.Number);
        // Nothing is reserved from the declared count, so an absurdly large one merely runs out of
        // lines and fails.
        for (int64_t i = 0; i < count; ++i) {
            std::string_view eventLine;
            if (!lines.Next(eventLine)) return fail();
            const std::vector<std::string_view> w = Words(eventLine);
            int64_t state = 0;
            if (w.size() < 3 || !ParseInt64(w[2], state)) return fail();
            // An unreadable date or time does not fail the parse: the event is kept with 0 in that
            // field. Any state other than 0 becomes 1.
            input.Events.push_back(
                {ParseEventDate(w[0]), ParseEventTime(w[1]), state != 0 ? 1 : 0});
        }
        Inputs.push_back(std::move(input));
    }
    return true;
}

void TFlashEventLog::ReadEventLog(const std::string& fileName) {
    std::optional<Bytes> bytes;
    try {
        bytes = ReadWholeFile(fileName, size_t(64) << 20);
    } catch (const std::exception&) {
        ShowError(kEventLogDamaged);  // cannot be read: written anew as well
        ClearInputs();
        return;
    }
    if (!bytes) return;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (ParseEventLog(text)) return;
    ShowError(kEventLogDamaged);
    // A failed copy is swallowed so that the download can go on; the failed parse has already
    // emptied Inputs.
    try {
        WriteFileAtomic(BackupName(fileName), *bytes);  // the history is not lost with it
    } catch (const std::exception&) {
    }
}

std::string TFlashEventLog::FormatEventLog() const {
    std::string text;
    for (const TDyscret& input : Inputs) {
        // The bounce filter can leave an input without events, and such a group is not written.
        if (input.Events.empty()) continue;
        text += std::to_string(input.Number) + " " + ToCp1251(input.Name) + "\r\n";
        text += std::to_string(input.Events.size()) + "\r\n";
        for (const TDataDyscret& e : input.Events)
            text += FormatEventDate(e.Date) + " " + FormatEventTime(e.Time) + " " +
                    std::to_string(e.State) + "\r\n";
    }
    return text;
}

void TFlashEventLog::WriteEventLog(const std::string& fileName) const {
    // The test is on inputs, not events: if the filter removed every event, an empty file is
    // written, which parses as a log without inputs.
    if (Inputs.empty()) return;
    WriteFileAtomic(fileName, FormatEventLog());
}

// The state is not compared, so two entries of one input in the same millisecond count as one
// event. The search goes on past the first match of the number, as a parsed text may hold several
// groups for it.
bool TFlashEventLog::HasEvent(int32_t number, TDateTime date, TDateTime time) const {
    for (const TDyscret& input : Inputs) {
        if (input.Number != number) continue;
        for (const TDataDyscret& e : input.Events)
            if (DayOf(e.Date) == DayOf(date) && MsOf(e.Time) == MsOf(time)) return true;
    }
    return false;
}

// The reference holds only until Inputs next grows, since the vector may then move its elements.
TFlashEventLog::TDyscret& TFlashEventLog::InputOf(int32_t number) {
    for (TDyscret& input : Inputs)
        if (input.Number == number) return input;
    TDyscret input;
    input.Number = number;
    input.Name = Names.NameOf(number);
    Inputs.push_back(std::move(input));
    return Inputs.back();
}

void TFlashEventLog::AddCardEvents(const uint16_t* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int32_t number = 0, state = 0;
        TRecorderStamp stamp{};
        if (!DecodeEventEntry(entries + 4 * i, number, state, stamp)) continue;
        TDateTime date = 0, time = 0;
        DecodeFlashStamp(stamp, date, time);
        // Events added earlier in this loop are searched too, so repeats within the card's own log
        // are dropped as well.
        if (date == 0 || HasEvent(number, date, time)) continue;
        InputOf(number).Events.push_back({date, time, state});
    }
}

void TFlashEventLog::SortEvents() {
    // Stable sorting keeps events of the same millisecond in the order they were met, the log's
    // before the card's.
    std::stable_sort(Inputs.begin(), Inputs.end(),
                     [](const TDyscret& a, const TDyscret& b) { return a.Number < b.Number; });
    for (TDyscret& input : Inputs)
        std::stable_sort(input.Events.begin(), input.Events.end(),
                         [](const TDataDyscret& a, const TDataDyscret& b) {
                             if (DayOf(a.Date) != DayOf(b.Date))
                                 return DayOf(a.Date) < DayOf(b.Date);
                             return MsOf(a.Time) < MsOf(b.Time);
                         });
}

void TFlashEventLog::FilterBounce(int milliseconds) {
    for (TDyscret& input : Inputs) {
        auto& e = input.Events;
        size_t i = 0;
        // After a removal i stays, so the next two events are compared. With a limit of 5, events
        // at 0, 3, 4 and 20 ms lose 0 and 3, then 4 and 20 are 16 apart and stay. A gap of exactly
        // 5 is kept, as is a pair on either side of midnight. Writing the condition as i + 1 <
        // size also covers an empty list.
        while (i + 1 < e.size()) {
            const bool sameDate = DayOf(e[i].Date) == DayOf(e[i + 1].Date);
            const int64_t gap = std::llabs(MsOf(e[i + 1].Time) - MsOf(e[i].Time));
            if (sameDate && gap < milliseconds)
                e.erase(e.begin() + static_cast<std::ptrdiff_t>(i),
                        e.begin() + static_cast<std::ptrdiff_t>(i + 2));
            else
                ++i;
        }
    }
}

void TFlashEventLog::Merge(const std::string& programFolder, const std::string& recordFolder,
                           const std::string& recorder, const uint16_t* entries, size_t count) {
    ReadInputNames(InputNamesFileName(programFolder, recorder));
    // The names are joined without a separator, so recordFolder must already end with one.
    const std::string log = recordFolder + recorder + ".flb";
    ReadEventLog(log);
    // The old log has to be loaded by now, because HasEvent recognises known card entries by
    // looking in Inputs.
    AddCardEvents(entries, count);
    SortEvents();
    FilterBounce(5);
    WriteEventLog(log);
}
